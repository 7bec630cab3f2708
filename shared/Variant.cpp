#include "Variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace fleet {

namespace {

// Strips only spaces and tabs at both ends. A newline or other whitespace stays and makes the text
// unparsable.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

std::int64_t Variant::toInt() const {
    switch (kind()) {
    case Kind::Integer:
        return integer();
    case Kind::Double: {
        double d = dbl();
        // NaN and infinities give 0. Finite values round half away from zero, so 2.5 gives 3 and
        // -2.5 gives -3.
        if (!std::isfinite(d)) return 0;
        return static_cast<std::int64_t>(std::llround(d));
    }
    case Kind::Boolean:
        return boolean() ? 1 : 0;
    case Kind::Text: {
        std::string_view s = Trimmed(text());
        std::int64_t v = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // Only a fully consumed text counts: "12abc" stops early and falls through.
        if (ec == std::errc() && p == s.data() + s.size()) return v;
        // Fallback for texts like "2.5": the integer parse stops at the dot, the double parse
        // gives 2.5, and that rounds to 3. An unparsable text gives 0.0 and so 0.
        return Variant(toDouble()).toInt();
    }
    default:
        return 0;
    }
}

double Variant::toDouble() const {
    switch (kind()) {
    case Kind::Integer:
        return static_cast<double>(integer());
    case Kind::Double:
        return dbl();
    case Kind::Boolean:
        return boolean() ? 1.0 : 0.0;
    case Kind::Text: {
        std::string_view s = Trimmed(text());
        double v = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec == std::errc() && p == s.data() + s.size()) return v;
        return 0.0;
    }
    default:
        return 0.0;
    }
}

bool Variant::toBool() const {
    switch (kind()) {
    case Kind::Boolean:
        return boolean();
    case Kind::Text: {
        std::string_view s = Trimmed(text());
        if (s == "true" || s == "True" || s == "TRUE") return true;
        return toDouble() != 0.0;
    }
    default:
        return toDouble() != 0.0;
    }
}

std::string Variant::toText() const {
    switch (kind()) {
    case Kind::Integer:
        return std::to_string(integer());
    case Kind::Double: {
        char buf[64];
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, dbl());
        return ec == std::errc() ? std::string(buf, p) : std::string();
    }
    case Kind::Boolean:
        return boolean() ? "True" : "False";
    case Kind::Text:
        return text();
    default:
        return {};
    }
}

const char* KindName(Variant::Kind kind) {
    switch (kind) {
    case Variant::Kind::Empty:
        return "empty";
    case Variant::Kind::Null:
        return "null";
    case Variant::Kind::Integer:
        return "integer";
    case Variant::Kind::Double:
        return "double";
    case Variant::Kind::Boolean:
        return "boolean";
    case Variant::Kind::Text:
        return "text";
    case Variant::Kind::Bytes:
        return "bytes";
    case Variant::Kind::Array:
        return "array";
    }
    return "?";
}

} // namespace fleet
