#pragma once
// The password digest kept instead of passwords, and the enciphered form of values in
// the server's settings files. Both are the DES hex cipher under a fixed key.

#include <string>
#include <string_view>

#include "Keys.h"

namespace fleet {

// MD5 digest text of the DES hex text of the trimmed password: 32 lowercase digits.
// Leading and trailing blanks and control characters (bytes up to 0x20) do not count.
// The password is taken as the bytes given.
std::string PasswordDigest(std::string_view password,
                           std::string_view passwordKey = DefaultPasswordKey());

// A settings value in its stored, unreadable form (DES hex text under the configuration key).
std::string EncipherSetting(std::string_view plain,
                            std::string_view key = DefaultConfigurationKey());

// The inverse of EncipherSetting; throws DesError for a text that is not hexadecimal.
std::string DecipherSetting(std::string_view enciphered,
                            std::string_view key = DefaultConfigurationKey());

} // namespace fleet
