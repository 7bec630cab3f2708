#include "DataPacketBuilder.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace fleet::ops {

namespace {

QString ColumnType(QMetaType type) {
    switch (type.id()) {
    case QMetaType::Bool:
        return rpc::kColumnBoolean.toString();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return rpc::kColumnInteger.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return rpc::kColumnFloat.toString();
    case QMetaType::QDate:
        return rpc::kColumnDate.toString();
    case QMetaType::QDateTime:
        return rpc::kColumnDateTime.toString();
    case QMetaType::QByteArray:
        return rpc::kColumnBlob.toString();
    default:
        return rpc::kColumnText.toString();
    }
}

} // namespace

Variant ToWireValue(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return Variant::null();
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return Variant(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return Variant(static_cast<std::int64_t>(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return Variant(value.toDouble());
    case QMetaType::QByteArray: {
        QByteArray b = value.toByteArray();
        return Variant(ByteArray(b.begin(), b.end()));
    }
    default:
        return Variant(ValueText(value).toStdString());
    }
}

QString ValueText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return {};
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

void DataPacketSink::columns(const std::vector<db::Column>& columns) {
    packet_.columns.clear();
    typeKnown_.clear();
    for (const db::Column& c : columns) {
        packet_.columns.push_back(
            {c.name, ColumnType(c.type.isValid() ? c.type : QMetaType::fromType<QString>())});
        typeKnown_.push_back(c.type.isValid());
    }
}

std::optional<Variant> DataPacketSink::direct(const db::ResultRow& row, std::size_t column) {
    using Kind = db::ResultRow::Kind;
    const int c = int(column);
    const Kind kind = row.kind(c);
    const auto learn = [&](QStringView type) {
        if (typeKnown_[column]) return;
        packet_.columns[column].type = type.toString();
        typeKnown_[column] = true;
    };
    switch (kind) {
    case Kind::Null:
        return Variant::null();
    case Kind::Integer:
        learn(rpc::kColumnInteger);
        return Variant(row.integer(c));
    case Kind::Real:
        learn(rpc::kColumnFloat);
        return Variant(row.real(c));
    case Kind::Date:
        learn(rpc::kColumnDate);
        return Variant(row.text(c));
    case Kind::DateTime:
        learn(rpc::kColumnDateTime);
        return Variant(row.text(c));
    case Kind::Text: {
        // A text in a numeric column takes the general way. Damaged UTF-8 is mended when the
        // packet is written.
        if (typeKnown_[column] && (packet_.columns[column].type == rpc::kColumnFloat ||
                                   packet_.columns[column].type == rpc::kColumnInteger))
            return std::nullopt;
        learn(rpc::kColumnText);
        return Variant(row.text(c));
    }
    case Kind::Other:
        break;
    }
    return std::nullopt;
}

Variant DataPacketSink::converted(const QVariant& value, std::size_t c) {
    if (!typeKnown_[c] && !value.isNull()) {
        packet_.columns[c].type = ColumnType(value.metaType());
        typeKnown_[c] = true;
    }
    Variant v = ToWireValue(value);
    // Keep each column to its type: numeric texts from the driver become
    // numbers; anything else stays text.
    const QString& type = packet_.columns[c].type;
    bool ok = false;
    if (v.isText() && type == rpc::kColumnFloat) {
        double d = value.toDouble(&ok);
        if (ok) v = Variant(d);
    } else if (v.isText() && type == rpc::kColumnInteger) {
        qlonglong n = value.toLongLong(&ok);
        if (ok) v = Variant(static_cast<std::int64_t>(n));
    }
    return v;
}

void DataPacketSink::row(const db::ResultRow& row) {
    std::vector<Variant> out;
    out.reserve(packet_.columns.size());
    for (std::size_t c = 0; c < packet_.columns.size(); ++c) {
        std::optional<Variant> value = direct(row, c);
        Variant v = value ? std::move(*value) : converted(row.value(int(c)), c);
        // CBOR: a head of at most 9 bytes, then the text or bytes.
        size_ += 9 + (v.isText() ? v.text().size() : 0) +
                 (v.kind() == Variant::Kind::Bytes ? v.bytes().size() : 0);
        out.push_back(std::move(v));
    }
    size_ += 9;
    if (limit_ > 0 && size_ > limit_)
        throw db::LimitError(QStringLiteral("the answer passes the frame limit of %1 bytes after "
                                            "%2 rows and was stopped; select fewer rows or "
                                            "columns")
                                 .arg(limit_)
                                 .arg(packet_.rows.size()));
    packet_.rows.push_back(std::move(out));
}

rpc::DataPacket BuildDataPacket(const db::ResultSet& rows) {
    DataPacketSink sink;
    sink.columns(rows.columns);
    for (const QVariantList& row : rows.rows)
        sink.row(db::VariantRow(row));
    return sink.take();
}

} // namespace fleet::ops
