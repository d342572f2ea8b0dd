// A firmware file the installer picks in the file dialog: HEX or an image.
// fuzz-libs: velmar_firmware
// fuzz-seeds: tests/firmware/test_firmware_file.cpp
#include "FuzzInput.h"
#include "firmware/FirmwareFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FirmwareFile file = readFirmwareFile(rawBytes(data, size));
    // Only a file read whole goes out, and then as whole 16-byte rows.
    FUZZ_CHECK(file.usable() || file.blocks().isEmpty());
    for (const FirmwareBlock &b : file.blocks())
        FUZZ_CHECK(b.rows >= 1 && b.rows <= 4 && b.data.size() % 32 == 0);
    return 0;
}
