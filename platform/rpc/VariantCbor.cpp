/*
 * Converts fleet::Variant values to and from CBOR in three ways: CborWriter writes bytes straight
 * into an array, CborReader and ReadVariant read a stream, and VariantToCbor/CborToVariant work
 * with QCborValue trees. Each payload gets one CborReader, which every read helper shares. It
 * keeps only the first error through fail(), and ok() takes over errors from the stream.
 * ReadVariant recurses with a depth that enterContainer checks, and each item it reads spends one
 * unit of the budget that takeItem counts. DecodeVariant and CheckPayload both end with finish(),
 * so trailing bytes fail. Readers refuse text that IsValidUtf8 rejects, while WriteText repairs
 * it.
 */
#include "VariantCbor.h"

#include <cstring>

#include <QCborArray>

#include <algorithm>
#include <limits>

namespace fleet::rpc {

namespace {

// ReadVariant accepts a negative magnitude up to this value and maps exactly this one to
// INT64_MIN, because negating 2^63 as an int64 would overflow.
constexpr std::uint64_t kInt64Magnitude = std::uint64_t{1} << 63; // |INT64_MIN|
// Beyond this a container grows as it is filled.
constexpr quint64 kMaxReserve = 1 << 16;

// Wording for the stream types that fall into ReadVariant's default branch. Only Map and Tag get
// words; any other type prints its enum value as two zero-padded hex digits.
QString KindText(QCborStreamReader::Type type) {
    switch (type) {
    case QCborStreamReader::Map:
        return QStringLiteral("a map");
    case QCborStreamReader::Tag:
        return QStringLiteral("a tagged item");
    default:
        return QStringLiteral("an item of type 0x%1").arg(int(type), 2, 16, QLatin1Char('0'));
    }
}

// The recursive worker behind CborToVariant. Depth starts at kMaxNesting and drops by one per
// array level, so an array met at depth 0 fails. Scalars convert at any depth. `error` is written
// only on failure.
bool CborToVariantAt(const QCborValue& value, fleet::Variant& out, int depth, QString& error) {
    switch (value.type()) {
    case QCborValue::Undefined:
        out = fleet::Variant();
        return true;
    case QCborValue::Null:
        out = fleet::Variant::null();
        return true;
    // toInteger() yields a qint64, so no range check is needed here, unlike the stream path in
    // ReadVariant.
    case QCborValue::Integer:
        out = fleet::Variant(std::int64_t{value.toInteger()});
        return true;
    case QCborValue::Double:
        out = fleet::Variant(value.toDouble());
        return true;
    case QCborValue::False:
    case QCborValue::True:
        out = fleet::Variant(value.toBool());
        return true;
    case QCborValue::String: {
        // The text comes back as a QString and is re-encoded to UTF-8 to fit the Variant's
        // std::string.
        const QByteArray utf8 = value.toString().toUtf8();
        out = fleet::Variant(std::string(utf8.constData(), static_cast<std::size_t>(utf8.size())));
        return true;
    }
    case QCborValue::ByteArray: {
        const QByteArray bytes = value.toByteArray();
        out = fleet::Variant(fleet::ByteArray(bytes.begin(), bytes.end()));
        return true;
    }
    case QCborValue::Array: {
        if (depth <= 0) {
            error = QStringLiteral("arrays nested deeper than %1").arg(kMaxNesting);
            return false;
        }
        const QCborArray array = value.toArray();
        // The vector is sized to the element count and filled in place. If any element fails, the
        // partial vector is dropped and `out` keeps its old value, because it is assigned only
        // after the loop.
        fleet::VariantArray items(static_cast<std::size_t>(array.size()));
        for (qsizetype i = 0; i < array.size(); ++i)
            if (!CborToVariantAt(array.at(i), items[static_cast<std::size_t>(i)], depth - 1, error))
                return false;
        out = fleet::Variant(std::move(items));
        return true;
    }
    // Maps are refused here, as ReadVariant refuses them, so both paths accept the same kinds.
    case QCborValue::Map:
        error = QStringLiteral("a map where a variant is expected");
        return false;
    // This branch catches tags and every type not listed above, for example simple values other
    // than false, true, null and undefined.
    default:
        error = value.isTag() ? QStringLiteral("a tagged item where a variant is expected")
                              : QStringLiteral("a CBOR value of type 0x%1 where a variant is "
                                               "expected")
                                    .arg(int(value.type()), 0, 16);
        return false;
    }
}

} // namespace

// ---- CborReader ----

CborReader::CborReader(std::span<const std::uint8_t> payload)
    : payload_(payload), stream_(payload.data(), static_cast<qsizetype>(payload.size())),
      size_(static_cast<qint64>(payload.size())) {}

// Always returns false, so callers can write `return fail(...)`. The pattern `ok() && fail(...)`
// lets an error from the stream reader win over the more general message.
bool CborReader::fail(const QString& message) {
    if (error_.isEmpty()) error_ = message;
    return false;
}

// Returns false when the stream has an error, and also when an earlier fail() has already recorded
// one, even if the stream itself is fine.
bool CborReader::ok() {
    const QCborError e = stream_.lastError();
    if (e != QCborError::NoError) return fail(e.toString());
    return error_.isEmpty();
}

// Reads a definite or chunked string one chunk at a time. Each chunk's size is checked against the
// bytes left before `out` grows, so a header claiming 1 GiB inside a 10-byte payload fails without
// allocating. After each copy, `out` is trimmed to r.data, the number of bytes the chunk really
// delivered.
template <class Out> bool CborReader::readChunks(Out& out) {
    out.clear();
    for (;;) {
        const qsizetype n = stream_.currentStringChunkSize();
        // A negative size means the reader cannot report one (for example an error or truncated
        // data), so it is treated the same as an oversize chunk.
        if (n < 0 || n > size_ - stream_.currentOffset())
            return ok() && fail(QStringLiteral("string longer than the data that holds it"));
        const std::size_t old = out.size();
        out.resize(old + static_cast<std::size_t>(n));
        const auto r = stream_.readStringChunk(reinterpret_cast<char*>(out.data()) + old, n);
        if (r.status == QCborStreamReader::Error) {
            // Drops the space reserved for the failed chunk, so `out` holds only the chunks
            // already read.
            out.resize(old);
            return ok() && fail(QStringLiteral("unreadable string"));
        }
        out.resize(old + static_cast<std::size_t>(r.data));
        if (r.status == QCborStreamReader::EndOfString) return ok();
    }
}

// The check runs only after every chunk has been joined, because a multi-byte character may span a
// chunk boundary.
bool CborReader::readUtf8(std::string& out) {
    if (!stream_.isString()) return fail(QStringLiteral("a text expected"));
    if (!readChunks(out)) return false;
    return IsValidUtf8(out) || fail(QStringLiteral("text is not valid UTF-8"));
}

bool CborReader::readText(QString& out) {
    std::string utf8;
    if (!readUtf8(utf8)) return false;
    out = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    return true;
}

// Byte strings carry no encoding, so nothing is validated beyond the length check in readChunks.
bool CborReader::readBytes(fleet::ByteArray& out) {
    if (!stream_.isByteArray()) return fail(QStringLiteral("a byte string expected"));
    return readChunks(out);
}

// Both checks run before the stream moves, so a refused container leaves the reader at the
// container's head.
bool CborReader::enterContainer(int depth) {
    if (!stream_.isContainer()) return fail(QStringLiteral("an array or map expected"));
    if (depth <= 0)
        return fail(QStringLiteral("containers nested deeper than %1").arg(kMaxNesting));
    if (!stream_.enterContainer()) return ok() && fail(QStringLiteral("unreadable container"));
    return ok();
}

bool CborReader::leaveContainer() {
    // An error inside ends hasNext() as well; it must not pass for the container's end.
    if (!ok()) return false;
    // A container with elements still unread is an error. A caller that reads a fixed number of
    // fields therefore rejects extra ones.
    if (stream_.hasNext()) return fail(QStringLiteral("container has more elements than expected"));
    if (!stream_.leaveContainer()) return ok() && fail(QStringLiteral("unreadable container end"));
    return ok();
}

// Example: an array announces 1,000,000 elements with 100 bytes left in the payload. Each element
// needs at least one byte, so the hint is min(1,000,000, 100, 65536) = 100. Indefinite lengths and
// non-containers give 0.
std::size_t CborReader::reserveHint() const {
    if (!stream_.isContainer() || !stream_.isLengthKnown()) return 0;
    const quint64 left = static_cast<quint64>(std::max<qint64>(0, size_ - stream_.currentOffset()));
    return static_cast<std::size_t>(std::min({stream_.length(), left, kMaxReserve}));
}

// The budget starts at SIZE_MAX, so it never runs out unless setItemBudget lowers it. Once it
// reaches 0, every further item fails.
bool CborReader::takeItem() {
    if (itemsLeft_ == 0) return fail(QStringLiteral("more values than a message may hold"));
    --itemsLeft_;
    return true;
}

// Example: the payload is 10 bytes and the item ends at offset 7, which reports "3 bytes after the
// item".
bool CborReader::finish() {
    if (!ok()) return false;
    if (stream_.currentOffset() != size_)
        return fail(QStringLiteral("%1 bytes after the item").arg(size_ - stream_.currentOffset()));
    return true;
}

// ---- payload check ----

bool CheckPayload(std::span<const std::uint8_t> payload, QString* error) {
    CborReader in(payload);
    QCborStreamReader& r = in.stream();
    // At the top level a tag is an item of its own that the tagged item follows.
    while (r.isTag() && r.next())
        ;
    // While skipping tags, a stream error ends the loop as well. ok() records that error before
    // the other checks run.
    bool good = in.ok();
    if (good && !r.isValid()) good = in.fail(QStringLiteral("no CBOR item"));
    // next(kMaxNesting) skips the whole item and fails if it nests deeper than kMaxNesting. A
    // stream error found during the skip is reported in place of the generic message.
    if (good && !r.next(kMaxNesting))
        good = in.ok() && in.fail(QStringLiteral("malformed CBOR item"));
    good = good && in.finish();
    // `*error` is written only on failure, and only when the caller passes a pointer.
    if (!good && error) *error = in.error();
    return good;
}

// ---- writing ----

void WriteText(CborWriter& out, std::string_view utf8) {
    // Valid text goes out unchanged. Otherwise QString::fromUtf8 replaces each invalid sequence
    // with U+FFFD, and the result is encoded again.
    if (IsValidUtf8(utf8)) {
        out.appendTextString(utf8.data(), static_cast<qsizetype>(utf8.size()));
        return;
    }
    const QByteArray repaired =
        QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toUtf8();
    out.appendTextString(repaired.constData(), repaired.size());
}

// Mirrors ReadVariant kind for kind, and arrays are written with a definite count. The recursion
// has no depth limit of its own.
void WriteVariant(CborWriter& out, const fleet::Variant& value) {
    using Kind = fleet::Variant::Kind;
    switch (value.kind()) {
    case Kind::Empty:
        out.appendUndefined();
        break;
    case Kind::Null:
        out.append(nullptr);
        break;
    case Kind::Integer:
        out.append(qint64{value.integer()});
        break;
    case Kind::Double:
        out.append(value.dbl()); // always the 8-byte form
        break;
    case Kind::Boolean:
        out.append(value.boolean());
        break;
    case Kind::Text:
        WriteText(out, value.text());
        break;
    case Kind::Bytes: {
        const fleet::ByteArray& bytes = value.bytes();
        out.appendByteString(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<qsizetype>(bytes.size()));
        break;
    }
    case Kind::Array:
        // The count is written up front, so endArray() has nothing left to write.
        out.startArray(static_cast<quint64>(value.array().size()));
        for (const fleet::Variant& item : value.array())
            WriteVariant(out, item);
        out.endArray();
        break;
    }
}

// Writes into a fresh array, so the result is exactly one CBOR item.
QByteArray EncodeVariant(const fleet::Variant& value) {
    QByteArray bytes;
    CborWriter writer(&bytes);
    WriteVariant(writer, value);
    return bytes;
}

// ---- reading ----

bool ReadVariant(CborReader& in, fleet::Variant& out, int depth) {
    // The budget is spent before the kind is known, so each array costs one unit as well as its
    // elements.
    if (!in.takeItem()) return false;
    QCborStreamReader& r = in.stream();
    switch (r.type()) {
    case QCborStreamReader::UnsignedInteger: {
        const quint64 v = r.toUnsignedInteger();
        // Example: 2^63 arrives as an unsigned integer one above INT64_MAX and is refused.
        if (v > quint64{std::numeric_limits<std::int64_t>::max()})
            return in.fail(QStringLiteral("integer %1 out of the 64-bit signed range").arg(v));
        out = fleet::Variant(static_cast<std::int64_t>(v));
        break;
    }
    case QCborStreamReader::NegativeInteger: {
        // The item is -1 - n; toNegativeInteger() gives n + 1, which wraps to 0 at -2^64.
        const auto magnitude = static_cast<quint64>(r.toNegativeInteger());
        // Examples: -1 gives magnitude 1 and becomes -1. -2^63 gives magnitude 2^63 and becomes
        // INT64_MIN. -2^63-1 gives 2^63+1 and is refused.
        if (magnitude == 0 || magnitude > kInt64Magnitude)
            return in.fail(QStringLiteral("negative integer out of the 64-bit signed range"));
        out = fleet::Variant(magnitude == kInt64Magnitude ? std::numeric_limits<std::int64_t>::min()
                                                          : -static_cast<std::int64_t>(magnitude));
        break;
    }
    case QCborStreamReader::Float16:
        // Half and single floats convert to double exactly, so the value is widened without loss.
        out = fleet::Variant(double(float(r.toFloat16())));
        break;
    case QCborStreamReader::Float:
        out = fleet::Variant(double(r.toFloat()));
        break;
    case QCborStreamReader::Double:
        out = fleet::Variant(r.toDouble());
        break;
    case QCborStreamReader::SimpleType:
        switch (r.toSimpleType()) {
        case QCborSimpleType::False:
            out = fleet::Variant(false);
            break;
        case QCborSimpleType::True:
            out = fleet::Variant(true);
            break;
        case QCborSimpleType::Null:
            out = fleet::Variant::null();
            break;
        case QCborSimpleType::Undefined:
            out = fleet::Variant();
            break;
        default:
            return in.fail(QStringLiteral("simple value %1 where a variant is expected")
                               .arg(int(r.toSimpleType())));
        }
        break;
    // String reads already move past the item, so these branches return rather than break. Calling
    // r.next() afterwards would skip the following item.
    case QCborStreamReader::ByteArray: {
        fleet::ByteArray bytes;
        if (!in.readBytes(bytes)) return false;
        out = fleet::Variant(std::move(bytes));
        return true;
    }
    case QCborStreamReader::String: {
        std::string text;
        if (!in.readUtf8(text)) return false;
        out = fleet::Variant(std::move(text));
        return true;
    }
    case QCborStreamReader::Array: {
        fleet::VariantArray items;
        // The reserve happens before entering the container, because reserveHint reads the length
        // only while the stream is at the array's head.
        items.reserve(in.reserveHint());
        if (!in.enterContainer(depth)) return false;
        while (r.hasNext()) {
            items.emplace_back();
            // A failing element leaves `items` partly filled, but `out` is assigned only after the
            // array closes cleanly.
            if (!ReadVariant(in, items.back(), depth - 1)) return false;
        }
        if (!in.leaveContainer()) return false;
        out = fleet::Variant(std::move(items));
        return true;
    }
    case QCborStreamReader::Invalid:
        // Invalid means the data has ended or the stream has failed. ok() reports a stream error
        // ahead of the generic message.
        return in.ok() && in.fail(QStringLiteral("a variant expected"));
    default:
        return in.fail(KindText(r.type()) + QStringLiteral(" where a variant is expected"));
    }
    // Only scalar kinds reach this point. next() moves past the item just read.
    r.next();
    return in.ok();
}

bool DecodeVariant(std::span<const std::uint8_t> payload, fleet::Variant& out, QString* error) {
    CborReader in(payload);
    // Both functions use the default depth kMaxNesting, and finish() runs only if the read
    // succeeded.
    const bool good = ReadVariant(in, out) && in.finish();
    if (!good && error) *error = in.error();
    return good;
}

// ---- QCborValue ----

QCborValue VariantToCbor(const fleet::Variant& value) {
    using Kind = fleet::Variant::Kind;
    switch (value.kind()) {
    case Kind::Empty:
        return QCborValue(QCborSimpleType::Undefined);
    case Kind::Null:
        return QCborValue(nullptr);
    case Kind::Integer:
        return QCborValue(qint64{value.integer()});
    case Kind::Double:
        return QCborValue(value.dbl());
    case Kind::Boolean:
        return QCborValue(value.boolean());
    case Kind::Text: {
        const std::string& text = value.text();
        return QCborValue(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    case Kind::Bytes: {
        const fleet::ByteArray& bytes = value.bytes();
        return QCborValue(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                     static_cast<qsizetype>(bytes.size())));
    }
    case Kind::Array: {
        QCborArray array;
        for (const fleet::Variant& item : value.array())
            array.append(VariantToCbor(item));
        return QCborValue(std::move(array));
    }
    }
    // Reached only if kind() returns a value outside the cases listed. It gives a default
    // QCborValue, whose type is Undefined.
    return QCborValue();
}

bool CborToVariant(const QCborValue& value, fleet::Variant& out, QString* error) {
    QString message;
    // The message goes into a local first, so `*error` stays untouched on success.
    if (CborToVariantAt(value, out, kMaxNesting, message)) return true;
    if (error) *error = message;
    return false;
}

// ---- writing ----

void CborWriter::head(unsigned major, quint64 value) {
    // Writes a head with the major type in the top three bits. A value up to 23 fits in the same
    // byte; otherwise additional info 24 to 27 announces 1, 2, 4 or 8 big-endian bytes. Example:
    // head(3, 300) writes 0x79 0x01 0x2C.
    const char m = static_cast<char>(major << 5);
    if (value < 24) {
        out_->append(char(m | char(value)));
        return;
    }
    char buf[9];
    int n;
    if (value <= 0xFF) {
        buf[0] = char(m | 24);
        n = 1;
    } else if (value <= 0xFFFF) {
        buf[0] = char(m | 25);
        n = 2;
    } else if (value <= 0xFFFFFFFFu) {
        buf[0] = char(m | 26);
        n = 4;
    } else {
        buf[0] = char(m | 27);
        n = 8;
    }
    for (int i = 0; i < n; ++i)
        buf[1 + i] = char(value >> (8 * (n - 1 - i)));
    out_->append(buf, n + 1);
}

void CborWriter::append(double value) {
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    char buf[9];
    buf[0] = char(0xFB);
    for (int i = 0; i < 8; ++i)
        buf[1 + i] = char(bits >> (8 * (7 - i)));
    out_->append(buf, 9);
}

void CborWriter::append(QStringView text) {
    // Converts from UTF-16 to UTF-8 first, because a CBOR text string is UTF-8.
    const QByteArray utf8 = text.toUtf8();
    appendTextString(utf8.constData(), utf8.size());
}

// ---- UTF-8 ----

bool IsValidUtf8(std::string_view text) {
    // Walks the text one character at a time and returns false at the first bad or truncated
    // sequence. Empty text is valid.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            // Runs of ASCII eight bytes at a time: most texts are mostly ASCII.
            while (end - p >= 8) {
                std::uint64_t word;
                std::memcpy(&word, p, sizeof word);
                // If any byte in the word has its top bit set, the loop breaks and that byte is
                // handled on its own.
                if (word & 0x8080808080808080ULL) break;
                p += 8;
            }
            continue;
        }
        // Three-byte characters whose lead allows any continuation bytes: most Chinese.
        if (c >= 0xE1 && c <= 0xEF && c != 0xED) {
            // Needs the lead byte plus two continuation bytes, each of the form 10xxxxxx.
            if (end - p < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return false;
            p += 3;
            continue;
        }
        // Lead bytes and the ranges of their first continuation byte (RFC 3629), which
        // excludes overlong forms, surrogates and code points above U+10FFFF.
        int follow;
        // By default the first continuation byte may be anything from 0x80 to 0xBF; some lead
        // bytes narrow this range below.
        unsigned low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
        } else if (c == 0xE0 || c == 0xED) {
            follow = 2;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // A sequence needs follow + 1 bytes. Fewer bytes left means the text ends mid-character.
        if (end - p <= follow) return false;
        if (p[1] < low || p[1] > high) return false;
        for (int i = 2; i <= follow; ++i)
            if ((p[i] & 0xC0) != 0x80) return false;
        p += follow + 1;
    }
    return true;
}

} // namespace fleet::rpc
