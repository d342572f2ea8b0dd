// Writes the three firmware images the simulator, the tests and the demo use.
// They are made-up data in the installed-image container, deterministic, and
// say in their "VER" line that they are test images: never for a real panel.
//   make_test_images DIR          image1.fw, image2.fw, image3.fw in DIR
//   make_test_images --bin FILE N N pseudo-random bytes (for objcopy tests)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Rng
{
    uint32_t state;
    uint8_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return uint8_t(state >> 24);
    }
};

bool writeImage(const std::string &path, int id, const char *version, int records)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "VER %s TEST IMAGE, simulator only\r\n", version);
    Rng rng{0x9E3779B9u * uint32_t(id)};
    for (int r = 0; r < records; ++r) {
        uint8_t data[16];
        if (r == 0) {
            // The simulator reads the version of an image it receives from here.
            std::memset(data, 0, sizeof data);
            std::memcpy(data, "TEST", 4);
            std::memcpy(data + 4, version, std::min<size_t>(10, std::strlen(version)));
        } else {
            for (uint8_t &b : data)
                b = rng.next();
        }
        const unsigned address = unsigned(r * 16) & 0xFFFF;
        unsigned sum = 0x10 + (address >> 8) + (address & 0xFF);
        std::fprintf(f, ":10%04X00", address);
        for (uint8_t b : data) {
            std::fprintf(f, "%02X", b);
            sum += b;
        }
        std::fprintf(f, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
    }
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--bin") == 0) {
        FILE *f = std::fopen(argv[2], "wb");
        if (!f)
            return 1;
        Rng rng{12345u};
        for (long i = 0, n = std::atol(argv[3]); i < n; ++i)
            std::fputc(rng.next(), f);
        return std::fclose(f) == 0 ? 0 : 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR | --bin FILE SIZE\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const bool ok = writeImage(dir + "/image1.fw", 1, "14.010.053", 7864) &&
                    writeImage(dir + "/image2.fw", 2, "14.010.059", 7864) &&
                    writeImage(dir + "/image3.fw", 3, "14.010.053", 7856);
    return ok ? 0 : 1;
}
