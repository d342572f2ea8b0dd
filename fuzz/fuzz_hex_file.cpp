// Intel HEX firmware files the installer picks.
// fuzz-libs: velmar_firmware
// fuzz-seeds: tests/firmware/test_firmware_codec.cpp
#include "FuzzInput.h"
#include "firmware/HexFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const HexReadResult result = readHexFile(rawBytes(data, size));
    // Every row the grid shows is at most one 16-byte record.
    for (const HexRow &row : result.rows)
        FUZZ_CHECK(row.data.size() <= 32);
    return 0;
}
