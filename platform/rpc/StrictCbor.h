#pragma once
// A strict reader for the CBOR that our own writer produces: definite lengths and nothing
// else. It reads the answers of the server (responses and the data packet of ResultData)
// straight from the bytes, without a stream reader's per-item bookkeeping. Indefinite lengths,
// tags, reserved heads, lengths beyond the bytes left and truncation are refused with a
// reason; nothing is read past the end of the input, and no container is reserved for more
// elements than the bytes left could hold.

#include "Variant.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace fleet::rpc {

class StrictCborReader {
public:
    /// CBOR major types.
    enum Major : unsigned {
        Unsigned = 0,
        Negative = 1,
        Bytes = 2,
        Text = 3,
        Array = 4,
        Map = 5,
        Tag = 6,
        Simple = 7
    };

    /// The input must outlive the reader and every view it hands out.
    explicit StrictCborReader(std::span<const std::uint8_t> input)
        : p_(input.data()), end_(input.data() + input.size()) {}

    const QString& error() const { return error_; }
    /// Records the first error (later ones are its consequences); always answers false.
    bool fail(const QString& message);
    /// Puts where it happened in front of the recorded error; always answers false.
    bool addContext(const QString& where);

    std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }
    /// The major type of the next item without reading it; false at the end of the input.
    bool peekMajor(Major& major) const;
    /// Whether the next item is of that major type; fails with `otherwise` if it is not, or
    /// for truncation at the end of the input.
    bool expect(Major major, const QString& otherwise);

    /// The head of an array or map: its element (pair) count, checked against the bytes left.
    bool readArrayHead(std::uint64_t& count);
    bool readMapHead(std::uint64_t& count);
    bool readUnsigned(std::uint64_t& value);
    /// A text, checked to be valid UTF-8; the view points into the input.
    bool readText(std::string_view& utf8);
    bool readText(QString& out);
    /// One variant (arrays nested at most `depth` deep; maps and tags refused).
    bool readVariant(fleet::Variant& out, int depth);
    /// Appends one value of a data packet's row: integer, float, text, boolean, byte string
    /// or null; arrays, maps and undefined are refused.
    bool appendCell(std::vector<fleet::Variant>& row);

    /// Elements worth reserving for a container of `count`: never more than the bytes left
    /// could hold, nor so many that a lying head costs much before the elements are read.
    std::size_t reserveHint(std::uint64_t count) const;
    /// After the top item: whether it ended exactly at the end of the input.
    bool finish();

private:
    /// Reads the head of the next item: major type and argument (for major 7 the additional
    /// information, or the raw bits of a float). Refuses indefinite lengths and reserved heads.
    bool readHead(unsigned& major, unsigned& info, std::uint64_t& argument);
    bool readSized(std::uint64_t length, const std::uint8_t*& data, const char* what);
    /// A number, text, byte string or simple value whose head has been read, handed to `set`.
    template <class Set>
    bool readScalar(unsigned major, unsigned info, std::uint64_t argument, bool allowUndefined,
                    Set&& set);

    const std::uint8_t* p_;
    const std::uint8_t* end_;
    QString error_;
};

} // namespace fleet::rpc
