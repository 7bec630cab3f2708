#pragma once
// The data packet that `ResultData` answers in place of `StrSql`: the result's columns and
// all its rows, as a CBOR map {"columns": [{"name", "type"}...], "rows": [[value...]...]}.

#include "StrictCbor.h"
#include "VariantCbor.h"

#include <QString>
#include <QStringView>

#include <span>
#include <vector>

namespace fleet::rpc {

/// Column types a packet may name.
inline constexpr QStringView kColumnInteger = u"integer";
inline constexpr QStringView kColumnFloat = u"float";
inline constexpr QStringView kColumnText = u"text";
inline constexpr QStringView kColumnBoolean = u"boolean";
inline constexpr QStringView kColumnDate = u"date";         // values are text YYYY-MM-DD
inline constexpr QStringView kColumnDateTime = u"datetime"; // text YYYY-MM-DD HH:MM:SS
inline constexpr QStringView kColumnBlob = u"blob";

bool IsColumnType(QStringView type);

/// All rows of one select. Values are integer, double, text, boolean, byte array or null;
/// names are the statement's own (Chinese aliases included).
struct DataPacket {
    struct Column {
        QString name;
        QString type;
        bool operator==(const Column&) const = default;
    };
    std::vector<Column> columns;
    std::vector<std::vector<fleet::Variant>> rows;

    /// The column of that name regardless of ASCII case; -1 if none.
    int columnIndex(QStringView name) const;
    /// Empty if the packet is as the protocol allows, otherwise what is wrong with it.
    QString validate() const;

    bool operator==(const DataPacket&) const = default;
};

void WriteDataPacket(CborWriter& out, const DataPacket& packet);
/// Reads the next item as a packet, rows straight into the packet's cells, and validates it;
/// on failure the reader holds why. Only definite lengths, as the writer writes them.
bool ReadDataPacket(StrictCborReader& in, DataPacket& out, int depth = kMaxNesting);
/// The same for the current item of a stream reader, which is then moved past the packet.
bool ReadDataPacket(CborReader& in, DataPacket& out, int depth = kMaxNesting);

QByteArray EncodeDataPacket(const DataPacket& packet);
bool DecodeDataPacket(std::span<const std::uint8_t> payload, DataPacket& out,
                      QString* error = nullptr);

} // namespace fleet::rpc
