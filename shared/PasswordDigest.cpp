/*
 * Builds the stored password digest and the enciphered settings form, all through the DES hex
 * routines; only the digest trims its input and adds MD5 on top.
 */
#include "PasswordDigest.h"

#include "Des.h"
#include "MD5.h"

namespace fleet {

std::string PasswordDigest(std::string_view password, std::string_view passwordKey) {
    // Bytes up to 0x20 count as blank, so " pw\t\n" digests the same as "pw".
    const auto isTrimmed = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!password.empty() && isTrimmed(password.front()))
        password.remove_prefix(1);
    while (!password.empty() && isTrimmed(password.back()))
        password.remove_suffix(1);
    return sMD5::DigestText(DesEncryptHex(password, passwordKey), true);
}

std::string EncipherSetting(std::string_view plain, std::string_view key) {
    return DesEncryptHex(plain, key);
}

std::string DecipherSetting(std::string_view enciphered, std::string_view key) {
    return DesDecryptHex(enciphered, key);
}

} // namespace fleet
