#pragma once
// DES (FIPS 46-3) in electronic code book mode over byte texts, and its hexadecimal
// form. Used for the password digest and for the enciphered values in the server's
// settings files, so the padding and error rules below are part of stored data.

#include <stdexcept>
#include <string>
#include <string_view>

namespace fleet {

// Raised by the DES text routines; what() is exactly the message the callers show.
class DesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Encrypts each 8-byte block of `text` under the first 8 bytes of `key` (a shorter key
// is padded with bytes 0). The text is padded with bytes 0 to a multiple of 8, so it
// must not itself end in a byte 0: that throws DesError("Error: the last char is NULL
// char."). The empty text gives the empty result.
std::string DesEncryptBytes(std::string_view text, std::string_view key);

// Decrypts every complete 8-byte block (a trailing partial block is ignored) and removes
// the padding, i.e. all bytes 0 at the end.
std::string DesDecryptBytes(std::string_view bytes, std::string_view key);

// DesEncryptBytes written as uppercase hexadecimal, two digits per byte.
std::string DesEncryptHex(std::string_view text, std::string_view key);

// Reads `hex` in pairs (either letter case; a trailing odd digit is ignored) and
// decrypts. A pair holding a non-hex character throws DesError("Error: not a Hex String").
std::string DesDecryptHex(std::string_view hex, std::string_view key);

} // namespace fleet
