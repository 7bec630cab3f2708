/*
 * Reads CBOR items from a byte span through a cursor p_ that only moves forward and never past
 * end_. Every read starts with readHead, which splits the initial byte into a major type and
 * additional info and assembles the big-endian argument. The typed reads check the major type
 * before using the argument. readVariant and appendCell dispatch on it and share readScalar for
 * numbers, strings and simple values. On the first failure, fail() stores the message and each
 * method returns false so callers unwind. addContext prefixes a location, and finish rejects
 * trailing bytes.
 */
#include "StrictCbor.h"

#include "VariantCbor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace fleet::rpc {

namespace {

// Arguments above this cannot become an int64, whether taken as n or as -1-n.
constexpr std::uint64_t kInt64Max = std::uint64_t(std::numeric_limits<std::int64_t>::max());
// Beyond this a container grows as it is filled.
constexpr std::uint64_t kMaxReserve = 1 << 16;

// Bit layout: 5 exponent bits and 10 mantissa bits. 0x3C00 has exponent 15 and mantissa 0, giving
// 1024·2^-10 = 1.0. 0x0001 is subnormal, giving 2^-24. The sign is applied last, so 0x8000 yields
// -0.0.
double HalfToDouble(std::uint16_t half) {
    const int exponent = (half >> 10) & 0x1F;
    const int mantissa = half & 0x3FF;
    double value;
    if (exponent == 0)
        value = std::ldexp(mantissa, -24);
    else if (exponent != 31)
        value = std::ldexp(mantissa + 1024, exponent - 25);
    else
        value = mantissa == 0 ? std::numeric_limits<double>::infinity()
                              : std::numeric_limits<double>::quiet_NaN();
    return half & 0x8000 ? -value : value;
}

/// The simple values and floats of major type 7 that a variant may be; `out` is assigned
/// through `set` so that the caller decides where the value goes.
template <class Set>
bool ReadSimple(StrictCborReader& in, unsigned info, std::uint64_t argument, bool allowUndefined,
                Set&& set) {
    // Info 20–23 are false, true, null and undefined; 25–27 are half, single and double floats
    // whose raw bits sit in `argument`. For info 24 the message names the one-byte simple value
    // itself rather than 24.
    switch (info) {
    case 20:
        set(fleet::Variant(false));
        return true;
    case 21:
        set(fleet::Variant(true));
        return true;
    case 22:
        set(fleet::Variant::null());
        return true;
    case 23:
        // Undefined becomes a default Variant, distinct from null; appendCell passes false, so
        // cells never hold it.
        if (!allowUndefined) return in.fail(QStringLiteral("undefined where a value is expected"));
        set(fleet::Variant());
        return true;
    case 25:
        set(fleet::Variant(HalfToDouble(static_cast<std::uint16_t>(argument))));
        return true;
    case 26: {
        const auto bits = static_cast<std::uint32_t>(argument);
        // The bits are copied rather than cast, and float widens to double exactly.
        float f;
        std::memcpy(&f, &bits, sizeof f);
        set(fleet::Variant(double(f)));
        return true;
    }
    case 27: {
        double d;
        std::memcpy(&d, &argument, sizeof d);
        set(fleet::Variant(d));
        return true;
    }
    default:
        return in.fail(QStringLiteral("simple value %1 where a variant is expected")
                           .arg(info == 24 ? argument : info));
    }
}

} // namespace

bool StrictCborReader::fail(const QString& message) {
    // Later failures are usually consequences of the first, so only the first is kept.
    if (error_.isEmpty()) error_ = message;
    return false;
}

bool StrictCborReader::peekMajor(Major& major) const {
    if (p_ >= end_) return false;
    major = static_cast<Major>(*p_ >> 5);
    return true;
}

// Does not consume the item; the caller reads it afterwards.
bool StrictCborReader::expect(Major major, const QString& otherwise) {
    Major next;
    if (!peekMajor(next)) return fail(QStringLiteral("the data ends where an item is expected"));
    return next == major || fail(otherwise);
}

bool StrictCborReader::readHead(unsigned& major, unsigned& info, std::uint64_t& argument) {
    if (p_ >= end_) return fail(QStringLiteral("the data ends where an item is expected"));
    // For example 0x83 splits into major 4 and info 3: an array of three.
    const unsigned initial = *p_++;
    major = initial >> 5;
    info = initial & 0x1F;
    if (info < 24) {
        argument = info;
        return true;
    }
    // Info 31 means an indefinite length, or a break code under major 7; neither is produced by
    // the matching writer.
    if (info == 31)
        return fail(major == Simple ? QStringLiteral("a break code outside an indefinite item")
                                    : QStringLiteral("an indefinite length (only definite "
                                                     "lengths are accepted)"));
    // Info 28–30 are reserved.
    if (info > 27)
        return fail(QStringLiteral("the reserved head 0x%1").arg(initial, 2, 16, QLatin1Char('0')));
    // Info 24–27 take 1, 2, 4 or 8 argument bytes; 0x19 0x01 0x00 gives 256.
    const std::size_t size = std::size_t{1} << (info - 24);
    if (left() < size) return fail(QStringLiteral("the data ends inside the head of an item"));
    argument = 0;
    for (std::size_t i = 0; i < size; ++i)
        argument = argument << 8 | p_[i];
    p_ += size;
    return true;
}

bool StrictCborReader::readSized(std::uint64_t length, const std::uint8_t*& data,
                                 const char* what) {
    // Compared with the bytes left before the pointer moves, so no length can push p_ past end_.
    if (length > left())
        return fail(QStringLiteral("%1 of %2 bytes where %3 are left")
                        .arg(QLatin1String(what))
                        .arg(length)
                        .arg(left()));
    data = p_;
    p_ += length;
    return true;
}

bool StrictCborReader::readArrayHead(std::uint64_t& count) {
    unsigned major, info;
    if (!readHead(major, info, count)) return false;
    if (major != Array) return fail(QStringLiteral("an array expected"));
    // Every element takes at least one byte.
    if (count > left())
        return fail(QStringLiteral("an array of %1 elements where %2 bytes are left")
                        .arg(count)
                        .arg(left()));
    return true;
}

bool StrictCborReader::readMapHead(std::uint64_t& count) {
    unsigned major, info;
    if (!readHead(major, info, count)) return false;
    if (major != Map) return fail(QStringLiteral("a map expected"));
    // Each pair needs at least one byte for the key and one for the value.
    if (count > left() / 2)
        return fail(
            QStringLiteral("a map of %1 pairs where %2 bytes are left").arg(count).arg(left()));
    return true;
}

bool StrictCborReader::readUnsigned(std::uint64_t& value) {
    unsigned major, info;
    if (!readHead(major, info, value)) return false;
    return major == Unsigned || fail(QStringLiteral("an unsigned integer expected"));
}

bool StrictCborReader::readText(std::string_view& utf8) {
    unsigned major, info;
    std::uint64_t length;
    if (!readHead(major, info, length)) return false;
    if (major != Text) return fail(QStringLiteral("a text expected"));
    const std::uint8_t* data;
    if (!readSized(length, data, "a text")) return false;
    utf8 = std::string_view(reinterpret_cast<const char*>(data), length);
    return IsValidUtf8(utf8) || fail(QStringLiteral("text is not valid UTF-8"));
}

bool StrictCborReader::readText(QString& out) {
    std::string_view utf8;
    if (!readText(utf8)) return false;
    out = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    return true;
}

template <class Set>
bool StrictCborReader::readScalar(unsigned major, unsigned info, std::uint64_t argument,
                                  bool allowUndefined, Set&& set) {
    switch (major) {
    case Unsigned:
        // Values are held as int64, so 2^63 and above are refused.
        if (argument > kInt64Max)
            return fail(QStringLiteral("integer %1 out of the 64-bit signed range").arg(argument));
        set(fleet::Variant(static_cast<std::int64_t>(argument)));
        return true;
    case Negative:
        // The item is -1 - argument.
        if (argument > kInt64Max)
            return fail(QStringLiteral("negative integer out of the 64-bit signed range"));
        set(fleet::Variant(-1 - static_cast<std::int64_t>(argument)));
        return true;
    case Bytes: {
        const std::uint8_t* data;
        if (!readSized(argument, data, "a byte string")) return false;
        set(fleet::Variant(fleet::ByteArray(data, data + argument)));
        return true;
    }
    case Text: {
        const std::uint8_t* data;
        if (!readSized(argument, data, "a text")) return false;
        const std::string_view text(reinterpret_cast<const char*>(data), argument);
        if (!IsValidUtf8(text)) return fail(QStringLiteral("text is not valid UTF-8"));
        set(fleet::Variant(text));
        return true;
    }
    default:
        // Callers handle arrays, maps and tags first, so only major 7 reaches here.
        return ReadSimple(*this, info, argument, allowUndefined, set);
    }
}

bool StrictCborReader::readVariant(fleet::Variant& out, int depth) {
    unsigned major, info;
    std::uint64_t argument;
    if (!readHead(major, info, argument)) return false;
    switch (major) {
    case Array: {
        // Depth counts the levels still allowed. With depth 1 an array of scalars passes, but an
        // array inside it meets depth 0 and fails.
        if (depth <= 0)
            return fail(QStringLiteral("containers nested deeper than %1").arg(kMaxNesting));
        if (argument > left())
            return fail(QStringLiteral("an array of %1 elements where %2 bytes are left")
                            .arg(argument)
                            .arg(left()));
        fleet::VariantArray items;
        items.reserve(reserveHint(argument));
        for (std::uint64_t i = 0; i < argument; ++i)
            if (!readVariant(items.emplace_back(), depth - 1)) return false;
        out = fleet::Variant(std::move(items));
        return true;
    }
    case Map:
        return fail(QStringLiteral("a map where a variant is expected"));
    case Tag:
        return fail(QStringLiteral("a tagged item where a variant is expected"));
    default:
        return readScalar(major, info, argument, true,
                          [&](fleet::Variant&& v) { out = std::move(v); });
    }
}

bool StrictCborReader::appendCell(std::vector<fleet::Variant>& row) {
    unsigned major, info;
    std::uint64_t argument;
    if (!readHead(major, info, argument)) return false;
    switch (major) {
    case Array:
        return fail(QStringLiteral("an array as a value"));
    case Map:
        return fail(QStringLiteral("a map as a value"));
    case Tag:
        return fail(QStringLiteral("a tagged item as a value"));
    default:
        return readScalar(major, info, argument, false,
                          [&](fleet::Variant&& v) { row.push_back(std::move(v)); });
    }
}

std::size_t StrictCborReader::reserveHint(std::uint64_t count) const {
    // For example, a count of 1,000,000 with 300 bytes left gives 300; with a million bytes left
    // it gives 65536.
    return static_cast<std::size_t>(std::min<std::uint64_t>({count, left(), kMaxReserve}));
}

bool StrictCborReader::addContext(const QString& where) {
    // Called as the failure unwinds, so outer callers add their prefixes in front of inner ones.
    error_ = where + QStringLiteral(": ") + error_;
    return false;
}

bool StrictCborReader::finish() {
    // A stored error makes the read fail even when the cursor sits exactly at the end.
    if (!error_.isEmpty()) return false;
    return p_ == end_ || fail(QStringLiteral("%1 bytes after the item").arg(left()));
}

} // namespace fleet::rpc
