// Installed firmware image files: the "VER" line and the 16-byte records.
// fuzz-libs: velmar_firmware
// fuzz-seeds: tests/firmware/test_firmware_codec.cpp
#include "FuzzInput.h"
#include "firmware/FirmwareImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FirmwareImage image;
    if (readImageContainer(rawBytes(data, size), image)) {
        // A container that was taken holds whole records only.
        for (int k = 1; k <= image.recordCount(); ++k)
            FUZZ_CHECK(image.recordData(k).size() == 32);
    }
    return 0;
}
