// Encoded lists arrive from the network (operations 200, 201 and 301) and
// ReadStreamValue reads files: neither may crash on any bytes, and whatever a
// decoder accepts must survive a round trip.

#include "QkFuction.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace fleet;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    DecodeList(lines, text);
    // Decoded lines hold no line breaks, so encoding them and decoding again is exact.
    std::vector<std::string> again;
    DecodeList(again, EncodeList(lines));
    if (again != lines) __builtin_trap();
    if (DecodeLetters(EncodeLetters(text)) != text) __builtin_trap();
    MemoryStream stream(text);
    (void)ReadStreamValue(stream, "NAME");
    return 0;
}
