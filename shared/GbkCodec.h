#pragma once
// GBK exists only inside record images and what goes to the SMS gateway;
// everything else in the system is UTF-8. These are the only crossings.

#include <cstddef>
#include <string>
#include <string_view>

namespace fleet {

// UTF-8 to GBK. A character GBK cannot hold becomes '?'; invalid UTF-8 bytes too.
std::string Utf8ToGbk(std::string_view utf8);

// GBK to UTF-8. A byte sequence that is not GBK becomes U+FFFD.
std::string GbkToUtf8(std::string_view gbk);

// The longest prefix of a GBK text that fits in maxBytes without splitting a
// double-byte character (a lead byte 0x81..0xFE takes the next byte with it).
std::size_t GbkCutLength(std::string_view gbk, std::size_t maxBytes);

} // namespace fleet
