// Stands in for libFuzzer where the compiler has none: feeds the target a fixed
// number of inputs from a seeded generator, mixing pure noise with inputs built
// from printable and high bytes, and returns non-zero only if the target crashes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    long runs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10000;
    std::mt19937 rng(1);
    std::vector<std::uint8_t> buf;
    for (long i = 0; i < runs; ++i) {
        std::size_t len = rng() % (i % 10 == 0 ? 8192 : 300);
        buf.resize(len);
        unsigned mode = rng() % 3;
        for (auto& b : buf) {
            unsigned r = rng();
            if (mode == 0)
                b = static_cast<std::uint8_t>(r);
            else if (mode == 1)
                b = static_cast<std::uint8_t>('A' +
                                              r % 17); // letters of encoded lists, and one beyond
            else
                b = static_cast<std::uint8_t>(r % 4 == 0 ? 0x80 + r % 0x7F : 0x20 + r % 0x5F);
        }
        LLVMFuzzerTestOneInput(buf.data(), buf.size());
    }
    return 0;
}
