#pragma once
// Built-in keys are settings: these are only their defaults. The programs read
// the effective key from their settings and pass it in.

#include <string>

namespace fleet {

// Password key of the client's password digest (18 bytes; the cipher uses 8).
inline std::string DefaultPasswordKey() {
    return std::string("\x5E\xC3\x7A\x91\xD2\x40\xB8\x6F\x13\xE7\xA5\x2C\x99\x04\xF1\x6D\x38\xCA",
                       18);
}

// Configuration key of the server's enciphered settings and scrambled files (28 bytes).
inline std::string DefaultConfigurationKey() {
    return std::string("\x4D\x7A\x57\x71\x4C\x64\xC3\x9E\xD5\x27\xB0\xE1\x3A\x96\xF8\x0C\x7D\x44"
                       "\xE9\xB2\x15\x6A\x8F\xD0\x2C\x73\x5E\x91",
                       28);
}

} // namespace fleet
