#pragma once
// fleet::Variant in CBOR, kind for kind as the wire protocol's table says: undefined = Empty,
// null, integers, float64, booleans, UTF-8 text, byte strings, arrays (definite lengths).
// Also the reading blocks that the message and data packet codecs are built from.

#include "Variant.h"

#include <QByteArray>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fleet::rpc {

/// How many containers may nest in one payload. Every reader is recursive, so this is what
/// keeps hostile input from exhausting the stack.
inline constexpr int kMaxNesting = 64;

/// One payload being read: the stream reader, the payload size (lengths taken from the input
/// are checked against the bytes really there before anything is allocated) and the first
/// error met. The payload must outlive the reader.
class CborReader {
public:
    explicit CborReader(std::span<const std::uint8_t> payload);

    QCborStreamReader& stream() { return stream_; }
    std::span<const std::uint8_t> payload() const { return payload_; }
    const QString& error() const { return error_; }

    /// Records the first error (later ones are its consequences); always answers false.
    bool fail(const QString& message);
    /// Takes over an error of the stream reader; answers whether all is still well.
    bool ok();

    /// The current text / byte string, definite or in chunks; moves past it.
    bool readText(QString& out);
    bool readUtf8(std::string& out); // refuses invalid UTF-8
    bool readBytes(fleet::ByteArray& out);

    /// Enters the current array or map if `depth` allows one more level.
    bool enterContainer(int depth);
    bool leaveContainer();
    /// Elements worth reserving for the current container: what it announces, but never more
    /// than the bytes left could hold, nor so many that a lying header costs much.
    std::size_t reserveHint() const;
    /// Caps how many variants this payload may decode to. Each takes far more memory than its
    /// one byte on the wire, so a peer that is not trusted gets a budget.
    void setItemBudget(std::size_t items) { itemsLeft_ = items; }
    /// Counts one decoded variant against the budget.
    bool takeItem();
    /// After the top item: answers whether it ended exactly at the end of the payload.
    bool finish();

private:
    template <class Out> bool readChunks(Out& out);

    std::span<const std::uint8_t> payload_;
    QCborStreamReader stream_;
    qint64 size_;
    QString error_;
    std::size_t itemsLeft_ = SIZE_MAX;
};

/// The CBOR encoder of the protocol: definite lengths and the shortest heads, written
/// straight into a byte array. It writes the same bytes as QCborStreamWriter for the
/// items the protocol uses, without a device between it and the array.
class CborWriter {
public:
    explicit CborWriter(QByteArray* out) : out_(out) {}
    void startArray(quint64 count) { head(4, count); }
    void startMap(quint64 count) { head(5, count); }
    void endArray() {}
    void endMap() {}
    void append(quint64 value) { head(0, value); }
    void append(qint64 value) {
        if (value >= 0)
            head(0, static_cast<quint64>(value));
        else
            head(1, static_cast<quint64>(-1 - value));
    }
    void append(double value);
    void append(bool value) { out_->append(char(value ? 0xF5 : 0xF4)); }
    void append(std::nullptr_t) { out_->append(char(0xF6)); }
    void appendUndefined() { out_->append(char(0xF7)); }
    void append(QLatin1String text) { appendTextString(text.data(), text.size()); }
    void append(QStringView text);
    void appendTextString(const char* utf8, qsizetype size) {
        head(3, static_cast<quint64>(size));
        out_->append(utf8, size);
    }
    void appendByteString(const char* data, qsizetype size) {
        head(2, static_cast<quint64>(size));
        out_->append(data, size);
    }

private:
    void head(unsigned major, quint64 value);
    QByteArray* out_;
};

/// Whether `payload` is exactly one well-formed CBOR item (valid UTF-8 texts, at most
/// kMaxNesting containers deep) with nothing after it. Says nothing about its shape.
bool CheckPayload(std::span<const std::uint8_t> payload, QString* error = nullptr);

/// Appends a text; bytes that are not valid UTF-8 go out as U+FFFD.
void WriteText(CborWriter& out, std::string_view utf8);
/// Appends one variant. A text that is not valid UTF-8 goes out with U+FFFD in place of the
/// bad bytes: the receiver would refuse the whole frame otherwise.
void WriteVariant(CborWriter& out, const fleet::Variant& value);

/// Reads the current item as a variant (half and single floats become doubles). Maps, tags,
/// simple values other than false/true/null/undefined, integers outside the 64-bit signed
/// range and arrays deeper than `depth` are refused.
bool ReadVariant(CborReader& in, fleet::Variant& out, int depth = kMaxNesting);

/// One variant as a whole payload, and back (exactly one item, nothing after it).
QByteArray EncodeVariant(const fleet::Variant& value);
bool DecodeVariant(std::span<const std::uint8_t> payload, fleet::Variant& out,
                   QString* error = nullptr);

/// The same mapping for code that works with QCborValue trees.
QCborValue VariantToCbor(const fleet::Variant& value);
bool CborToVariant(const QCborValue& value, fleet::Variant& out, QString* error = nullptr);

/// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

} // namespace fleet::rpc
