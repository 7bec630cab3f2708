#pragma once
// MD5 (RFC 1321) as lowercase hexadecimal: the second half of the password digest.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fleet {

// The padded message: 16 words per 64-byte block, bytes packed least significant first.
using arrlongword = std::vector<std::uint32_t>;

// MD5 digest of a byte text.
class sMD5 {
public:
    // 32 lowercase hexadecimal digits: the state words A, B, C, D, each least
    // significant byte first. With `whole` false only digits 9..24 (the common 16-digit
    // short form); every caller in the system asks for the whole digest.
    // The text is taken as bytes: the texts digested here are ASCII.
    static std::string DigestText(std::string_view text, bool whole = true);

private:
    static arrlongword PadMessage(std::string_view text);
};

} // namespace fleet
