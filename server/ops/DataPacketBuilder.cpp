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

// A column whose type the engine did not say takes the type of its first value.
QMetaType EffectiveType(const db::ResultSet& rows, int column) {
    QMetaType type = rows.columns[static_cast<std::size_t>(column)].type;
    if (type.isValid())
        return type;
    for (const QVariantList& row : rows.rows) {
        const QVariant& v = row.value(column);
        if (!v.isNull())
            return v.metaType();
    }
    return QMetaType::fromType<QString>();
}

} // namespace

Variant ToWireValue(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return Variant::null();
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
    if (!value.isValid() || value.isNull())
        return {};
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

rpc::DataPacket BuildDataPacket(const db::ResultSet& rows) {
    rpc::DataPacket packet;
    packet.columns.reserve(rows.columns.size());
    std::vector<QString> types;
    for (int c = 0; c < rows.columnCount(); ++c) {
        QString type = ColumnType(EffectiveType(rows, c));
        packet.columns.push_back({rows.columns[static_cast<std::size_t>(c)].name, type});
        types.push_back(type);
    }
    packet.rows.reserve(rows.rows.size());
    for (const QVariantList& row : rows.rows) {
        std::vector<Variant> values;
        values.reserve(types.size());
        for (int c = 0; c < rows.columnCount(); ++c) {
            Variant v = ToWireValue(row.value(c));
            // Keep each column to its declared type: numeric texts from the
            // driver become numbers, anything else in a typed column stays text.
            const QString& type = types[static_cast<std::size_t>(c)];
            bool ok = false;
            if (v.isText() && type == rpc::kColumnFloat) {
                double d = row.value(c).toDouble(&ok);
                if (ok)
                    v = Variant(d);
            } else if (v.isText() && type == rpc::kColumnInteger) {
                qlonglong n = row.value(c).toLongLong(&ok);
                if (ok)
                    v = Variant(static_cast<std::int64_t>(n));
            }
            values.push_back(std::move(v));
        }
        packet.rows.push_back(std::move(values));
    }
    return packet;
}

} // namespace fleet::ops
