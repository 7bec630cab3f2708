/*
 * Encodes and decodes a query result as a CBOR map of a column list and a row list, written with
 * definite lengths. The strict reader path accepts the two keys in either order. It reads columns
 * and rows directly into the packet under a nesting-depth limit, then runs validate() on the
 * result. The stream reader path hands the bytes of the current item to a strict reader, then
 * moves the stream past the item. validate() checks column types, row widths and value kinds, and
 * reports only the first problem it finds.
 */
#include "DataPacket.h"

#include <QLatin1String>

#include <algorithm>
#include <string_view>

namespace fleet::rpc {

namespace {

// The allowed names. IsColumnType compares them exactly, so "Text" is not a column type.
constexpr QStringView kColumnTypes[] = {kColumnInteger, kColumnFloat, kColumnText,
                                        kColumnBoolean, kColumnDate,  kColumnDateTime,
                                        kColumnBlob};

// The kinds a cell may hold; validate() refuses a packet with any other kind.
bool IsPacketValue(const fleet::Variant& v) {
    using Kind = fleet::Variant::Kind;
    switch (v.kind()) {
    case Kind::Integer:
    case Kind::Double:
    case Kind::Text:
    case Kind::Boolean:
    case Kind::Bytes:
    case Kind::Null:
        return true;
    default:
        return false;
    }
}

// Folds only A–Z. Example: "Plate" equals "PLATE", but "Ä" and "ä" stay different.
char16_t AsciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

bool EqualsIgnoringAsciiCase(QStringView a, QStringView b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i].unicode()) != AsciiLower(b[i].unicode())) return false;
    return true;
}

using Major = StrictCborReader::Major;

// The kind is checked before the depth, so a non-map reports its kind first. Each key may appear
// once, in either order, and any other key fails. The type text is not checked here; validate()
// checks it after the whole packet is read.
bool ReadColumn(StrictCborReader& in, DataPacket::Column& column, int depth) {
    if (!in.expect(Major::Map, QStringLiteral("a column is not a map"))) return false;
    if (depth <= 0)
        return in.fail(QStringLiteral("containers nested deeper than %1").arg(kMaxNesting));
    std::uint64_t pairs;
    if (!in.readMapHead(pairs)) return false;
    bool haveName = false;
    bool haveType = false;
    for (std::uint64_t i = 0; i < pairs; ++i) {
        std::string_view key;
        if (!in.readText(key)) return false;
        if (key == "name" && !haveName) {
            haveName = true;
            if (!in.readText(column.name)) return false;
        } else if (key == "type" && !haveType) {
            haveType = true;
            if (!in.readText(column.type)) return false;
        } else {
            return in.fail(QStringLiteral("unexpected or repeated key \"%1\" in a column")
                               .arg(QString::fromUtf8(key.data(), qsizetype(key.size()))));
        }
    }
    // When a key is missing, fail records the reason and its result is returned.
    return (haveName && haveType) || in.fail(QStringLiteral("a column without name or type"));
}

// Columns sit one level below the array, hence depth - 1 for each column. The reservation goes
// through reserveHint rather than the count the payload claims.
bool ReadColumns(StrictCborReader& in, std::vector<DataPacket::Column>& columns, int depth) {
    if (!in.expect(Major::Array, QStringLiteral("\"columns\" is not an array"))) return false;
    if (depth <= 0)
        return in.fail(QStringLiteral("containers nested deeper than %1").arg(kMaxNesting));
    std::uint64_t count;
    if (!in.readArrayHead(count)) return false;
    columns.reserve(in.reserveHint(count));
    for (std::uint64_t i = 0; i < count; ++i)
        if (!ReadColumn(in, columns.emplace_back(), depth - 1)) return false;
    return true;
}

// `width` is the number of columns when they came first (as the writer puts them), so that a
// row of another length stops the reading at once; -1 otherwise (validate() says it later).
bool ReadRows(StrictCborReader& in, std::vector<std::vector<fleet::Variant>>& rows, int depth,
              qint64 width) {
    // The rows array needs two levels, one for itself and one for each row array. Depth 1 is
    // refused here because every row would then be at depth 0.
    if (!in.expect(Major::Array, QStringLiteral("\"rows\" is not an array"))) return false;
    if (depth <= 1)
        return in.fail(QStringLiteral("containers nested deeper than %1").arg(kMaxNesting));
    std::uint64_t count;
    if (!in.readArrayHead(count)) return false;
    rows.reserve(in.reserveHint(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        Major next;
        // Peeking first skips the expect call on the normal path. Without the peek, the row-number
        // message would be formatted for every row, since arguments are evaluated before the call.
        if (!(in.peekMajor(next) && next == Major::Array) &&
            !in.expect(Major::Array, QStringLiteral("row %1 is not an array").arg(i)))
            return false;
        std::uint64_t values;
        if (!in.readArrayHead(values)) return false;
        // Example: with 3 columns read first, a 4-value row fails at once instead of after the
        // whole packet.
        if (width >= 0 && values != std::uint64_t(width))
            return in.fail(QStringLiteral("row %1 has %2 values for %3 columns")
                               .arg(i)
                               .arg(values)
                               .arg(width));
        std::vector<fleet::Variant>& row = rows.emplace_back();
        row.reserve(in.reserveHint(values));
        // Cells are read directly into the row. On failure, the position is added to the reader's
        // error.
        for (std::uint64_t c = 0; c < values; ++c)
            if (!in.appendCell(row))
                return in.addContext(QStringLiteral("row %1, column %2").arg(i).arg(c));
    }
    return true;
}

} // namespace

bool IsColumnType(QStringView type) {
    for (QStringView t : kColumnTypes)
        if (type == t) return true;
    return false;
}

// Linear search; the first matching column wins when names repeat.
int DataPacket::columnIndex(QStringView name) const {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (EqualsIgnoringAsciiCase(columns[i].name, name)) return static_cast<int>(i);
    return -1;
}

// Checks column types first, then each row's width, then the kinds of its values. It stops at the
// first problem. Example: a 2-column packet whose row 0 has 3 values gives "row 0 has 3 values for
// 2 columns".
QString DataPacket::validate() const {
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (!IsColumnType(columns[c].type))
            return QStringLiteral("column %1 (%2) has the unknown type \"%3\"")
                .arg(c)
                .arg(columns[c].name, columns[c].type);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].size() != columns.size())
            return QStringLiteral("row %1 has %2 values for %3 columns")
                .arg(i)
                .arg(rows[i].size())
                .arg(columns.size());
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (!IsPacketValue(rows[i][c]))
                return QStringLiteral("row %1, column %2: a value of kind %3 cannot be in a data "
                                      "packet")
                    .arg(i)
                    .arg(c)
                    .arg(QString::fromUtf8(fleet::KindName(rows[i][c].kind())));
    }
    return {};
}

// Columns are written before rows, so a reader knows the width before it reads any row. All
// lengths are definite and taken from the vectors' sizes.
void WriteDataPacket(CborWriter& out, const DataPacket& packet) {
    out.startMap(2);
    out.append(QLatin1String("columns"));
    out.startArray(packet.columns.size());
    for (const DataPacket::Column& column : packet.columns) {
        out.startMap(2);
        out.append(QLatin1String("name"));
        out.append(QStringView(column.name));
        out.append(QLatin1String("type"));
        out.append(QStringView(column.type));
        out.endMap();
    }
    out.endArray();
    out.append(QLatin1String("rows"));
    out.startArray(packet.rows.size());
    for (const auto& row : packet.rows) {
        out.startArray(row.size());
        for (const fleet::Variant& value : row)
            WriteVariant(out, value);
        out.endArray();
    }
    out.endArray();
    out.endMap();
}

// `out` is reset first; after a failure it holds whatever was read before the error. When "rows"
// comes before "columns", the width is -1 and only validate() catches mismatched rows.
bool ReadDataPacket(StrictCborReader& in, DataPacket& out, int depth) {
    out = DataPacket{};
    if (!in.expect(Major::Map, QStringLiteral("the data packet is not a map"))) return false;
    if (depth <= 0)
        return in.fail(QStringLiteral("containers nested deeper than %1").arg(kMaxNesting));
    std::uint64_t pairs;
    if (!in.readMapHead(pairs)) return false;
    bool haveColumns = false;
    bool haveRows = false;
    for (std::uint64_t i = 0; i < pairs; ++i) {
        std::string_view key;
        if (!in.readText(key)) return false;
        if (key == "columns" && !haveColumns) {
            haveColumns = true;
            if (!ReadColumns(in, out.columns, depth - 1)) return false;
        } else if (key == "rows" && !haveRows) {
            haveRows = true;
            if (!ReadRows(in, out.rows, depth - 1,
                          haveColumns ? qint64(out.columns.size()) : qint64(-1)))
                return false;
        } else {
            return in.fail(QStringLiteral("unexpected or repeated key \"%1\" in the data packet")
                               .arg(QString::fromUtf8(key.data(), qsizetype(key.size()))));
        }
    }
    if (!haveColumns || !haveRows)
        return in.fail(QStringLiteral("the data packet lacks \"columns\" or \"rows\""));
    const QString problem = out.validate();
    return problem.isEmpty() || in.fail(problem);
}

// The strict reader starts at the stream's current offset. std::min keeps the subspan inside the
// payload.
bool ReadDataPacket(CborReader& in, DataPacket& out, int depth) {
    QCborStreamReader& r = in.stream();
    if (!r.isMap()) return in.fail(QStringLiteral("the data packet is not a map"));
    const auto at = static_cast<std::size_t>(r.currentOffset());
    StrictCborReader strict(in.payload().subspan(std::min(at, in.payload().size())));
    if (!ReadDataPacket(strict, out, depth)) return in.fail(strict.error());
    // The stream reader steps over what was just read.
    if (!r.next()) return in.ok() && in.fail(QStringLiteral("malformed data packet"));
    return in.ok();
}

// Writes one packet into a fresh byte array.
QByteArray EncodeDataPacket(const DataPacket& packet) {
    QByteArray bytes;
    CborWriter writer(&bytes);
    WriteDataPacket(writer, packet);
    return bytes;
}

// Succeeds only when the packet reads and in.finish() also succeeds. The error is filled in only
// on failure, and only when a pointer is given.
bool DecodeDataPacket(std::span<const std::uint8_t> payload, DataPacket& out, QString* error) {
    StrictCborReader in(payload);
    const bool good = ReadDataPacket(in, out) && in.finish();
    if (!good && error) *error = in.error();
    return good;
}

} // namespace fleet::rpc
