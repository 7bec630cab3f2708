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

void DataPacketSink::row(const QVariantList& values) {
    std::vector<Variant> out;
    out.reserve(packet_.columns.size());
    for (std::size_t c = 0; c < packet_.columns.size(); ++c) {
        const QVariant& value = values.at(static_cast<qsizetype>(c));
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
        sink.row(row);
    return sink.take();
}

} // namespace fleet::ops
