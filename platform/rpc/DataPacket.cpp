#include "DataPacket.h"

#include <QLatin1String>

namespace fleet::rpc {

namespace {

constexpr QStringView kColumnTypes[] = {kColumnInteger, kColumnFloat, kColumnText,
                                        kColumnBoolean, kColumnDate,  kColumnDateTime,
                                        kColumnBlob};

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

char16_t AsciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

bool EqualsIgnoringAsciiCase(QStringView a, QStringView b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i].unicode()) != AsciiLower(b[i].unicode())) return false;
    return true;
}

bool ReadColumn(CborReader& in, DataPacket::Column& column, int depth) {
    QCborStreamReader& r = in.stream();
    if (!r.isMap()) return in.fail(QStringLiteral("a column is not a map"));
    if (!in.enterContainer(depth)) return false;
    bool haveName = false;
    bool haveType = false;
    while (r.hasNext()) {
        QString key;
        if (!in.readText(key)) return false;
        if (key == QLatin1String("name") && !haveName) {
            haveName = in.readText(column.name);
            if (!haveName) return false;
        } else if (key == QLatin1String("type") && !haveType) {
            haveType = in.readText(column.type);
            if (!haveType) return false;
        } else {
            return in.fail(
                QStringLiteral("unexpected or repeated key \"%1\" in a column").arg(key));
        }
    }
    if (!in.leaveContainer()) return false;
    return (haveName && haveType) || in.fail(QStringLiteral("a column without name or type"));
}

bool ReadColumns(CborReader& in, std::vector<DataPacket::Column>& columns, int depth) {
    QCborStreamReader& r = in.stream();
    if (!r.isArray()) return in.fail(QStringLiteral("\"columns\" is not an array"));
    columns.reserve(in.reserveHint());
    if (!in.enterContainer(depth)) return false;
    while (r.hasNext()) {
        columns.emplace_back();
        if (!ReadColumn(in, columns.back(), depth - 1)) return false;
    }
    return in.leaveContainer();
}

bool ReadRows(CborReader& in, std::vector<std::vector<fleet::Variant>>& rows, int depth) {
    QCborStreamReader& r = in.stream();
    if (!r.isArray()) return in.fail(QStringLiteral("\"rows\" is not an array"));
    rows.reserve(in.reserveHint());
    if (!in.enterContainer(depth)) return false;
    while (r.hasNext()) {
        if (!r.isArray()) return in.fail(QStringLiteral("row %1 is not an array").arg(rows.size()));
        std::vector<fleet::Variant>& row = rows.emplace_back();
        row.reserve(in.reserveHint());
        if (!in.enterContainer(depth - 1)) return false;
        while (r.hasNext()) {
            if (r.isArray())
                return in.fail(
                    QStringLiteral("row %1 holds an array as a value").arg(rows.size() - 1));
            if (!ReadVariant(in, row.emplace_back(), 0)) return false;
        }
        if (!in.leaveContainer()) return false;
    }
    return in.leaveContainer();
}

} // namespace

bool IsColumnType(QStringView type) {
    for (QStringView t : kColumnTypes)
        if (type == t) return true;
    return false;
}

int DataPacket::columnIndex(QStringView name) const {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (EqualsIgnoringAsciiCase(columns[i].name, name)) return static_cast<int>(i);
    return -1;
}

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

bool ReadDataPacket(CborReader& in, DataPacket& out, int depth) {
    QCborStreamReader& r = in.stream();
    if (!r.isMap()) return in.fail(QStringLiteral("the data packet is not a map"));
    if (!in.enterContainer(depth)) return false;
    out = DataPacket{};
    bool haveColumns = false;
    bool haveRows = false;
    while (r.hasNext()) {
        QString key;
        if (!in.readText(key)) return false;
        if (key == QLatin1String("columns") && !haveColumns) {
            haveColumns = ReadColumns(in, out.columns, depth - 1);
            if (!haveColumns) return false;
        } else if (key == QLatin1String("rows") && !haveRows) {
            haveRows = ReadRows(in, out.rows, depth - 1);
            if (!haveRows) return false;
        } else {
            return in.fail(
                QStringLiteral("unexpected or repeated key \"%1\" in the data packet").arg(key));
        }
    }
    if (!in.leaveContainer()) return false;
    if (!haveColumns || !haveRows)
        return in.fail(QStringLiteral("the data packet lacks \"columns\" or \"rows\""));
    const QString problem = out.validate();
    return problem.isEmpty() || in.fail(problem);
}

QByteArray EncodeDataPacket(const DataPacket& packet) {
    QByteArray bytes;
    CborWriter writer(&bytes);
    WriteDataPacket(writer, packet);
    return bytes;
}

bool DecodeDataPacket(std::span<const std::uint8_t> payload, DataPacket& out, QString* error) {
    CborReader in(payload);
    const bool good = ReadDataPacket(in, out) && in.finish();
    if (!good && error) *error = in.error();
    return good;
}

} // namespace fleet::rpc
