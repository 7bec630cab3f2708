#pragma once
// The variant that travels between client and server: the value kinds of the
// remote-data platform (empty, null, integer, double, boolean, text, byte array,
// variant array). Records, the wire codec and the data packet all share it.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace fleet {

using ByteArray = std::vector<std::uint8_t>;
class Variant;
using VariantArray = std::vector<Variant>;

class Variant {
public:
    enum class Kind { Empty, Null, Integer, Double, Boolean, Text, Bytes, Array };

    Variant() = default; // Empty (unassigned)
    Variant(int v) : v_(std::int64_t{v}) {}
    Variant(std::int64_t v) : v_(v) {}
    Variant(double v) : v_(v) {}
    Variant(bool v) : v_(v) {}
    Variant(std::string v) : v_(std::move(v)) {}
    Variant(std::string_view v) : v_(std::string(v)) {}
    Variant(const char* v) : v_(std::string(v)) {}
    Variant(ByteArray v) : v_(std::move(v)) {}
    Variant(VariantArray v) : v_(std::move(v)) {}

    static Variant null() {
        Variant r;
        r.v_ = NullTag{};
        return r;
    }

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isEmpty() const { return kind() == Kind::Empty; }
    bool isNull() const { return kind() == Kind::Null; }
    bool isInteger() const { return kind() == Kind::Integer; }
    bool isDouble() const { return kind() == Kind::Double; }
    bool isBoolean() const { return kind() == Kind::Boolean; }
    bool isText() const { return kind() == Kind::Text; }
    bool isBytes() const { return kind() == Kind::Bytes; }
    bool isArray() const { return kind() == Kind::Array; }

    // Checked access: throws std::bad_variant_access on the wrong kind.
    std::int64_t integer() const { return std::get<std::int64_t>(v_); }
    double dbl() const { return std::get<double>(v_); }
    bool boolean() const { return std::get<bool>(v_); }
    const std::string& text() const { return std::get<std::string>(v_); }
    const ByteArray& bytes() const { return std::get<ByteArray>(v_); }
    ByteArray& bytes() { return std::get<ByteArray>(v_); }
    const VariantArray& array() const { return std::get<VariantArray>(v_); }
    VariantArray& array() { return std::get<VariantArray>(v_); }

    // Loose conversions as the platform's variant does them; empty and null give
    // 0 / "" / false, texts are parsed, unparsable texts give 0.
    std::int64_t toInt() const;
    double toDouble() const;
    bool toBool() const;
    std::string toText() const;

    bool operator==(const Variant& other) const = default;

private:
    struct EmptyTag {
        bool operator==(const EmptyTag&) const = default;
    };
    struct NullTag {
        bool operator==(const NullTag&) const = default;
    };
    std::variant<EmptyTag, NullTag, std::int64_t, double, bool, std::string, ByteArray,
                 VariantArray>
        v_;
};

const char* KindName(Variant::Kind kind);

} // namespace fleet
