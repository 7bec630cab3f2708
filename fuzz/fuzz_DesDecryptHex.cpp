// DesDecryptHex reads settings files an administrator may have edited by hand:
// any text must give a text or DesError, never a crash.

#include "Des.h"
#include "Keys.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        (void)fleet::DesDecryptHex(text, fleet::DefaultConfigurationKey());
    } catch (const fleet::DesError&) {
    }
    // Whatever does not end in a zero byte must come back unchanged.
    if (!text.empty() && text.back() != '\0') {
        std::string hex = fleet::DesEncryptHex(text, "k");
        if (fleet::DesDecryptHex(hex, "k") != text) __builtin_trap();
    }
    return 0;
}
