/*
 * Turns database results into wire data packets. ColumnType maps a Qt value type to a column type
 * name, and ToWireValue and ValueText convert single values. DataPacketSink takes the column list
 * first, then one row at a time. For each cell it tries the engine's own typed value and falls
 * back to converting the QVariant. A column of unknown type keeps the type of its first non-null
 * value, and the sink throws db::LimitError once the answer would pass its byte limit.
 * BuildDataPacket drives a sink with no limit over a result already held.
 */
#include "DataPacketBuilder.h"

#include "Messages.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace fleet::ops {

namespace {

// Every type not listed, such as QTime, QString or an unknown type, is declared as text.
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

// Dates, times and every other unlisted type fall to the default case and become texts through
// ValueText, so a QDate arrives as a "yyyy-MM-dd" text.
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
        // Fifteen significant digits in the general form: 0.1 gives "0.1" and 1e20 gives "1e+20".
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
    std::vector<rpc::DataPacket::Column> out;
    // Clearing the flags lets a sink be given a new result. A column the engine gives no type for
    // is declared text for now and marked unknown, so its first non-null value can still retype
    // it.
    typeKnown_.clear();
    for (const db::Column& c : columns) {
        out.push_back(
            {c.name, ColumnType(c.type.isValid() ? c.type : QMetaType::fromType<QString>())});
        typeKnown_.push_back(c.type.isValid());
    }
    out_.start(std::move(out), rpc::kFrameHeaderSize + rpc::kResultDataEnvelope);
}

void DataPacketSink::learn(std::size_t column, QStringView type) {
    // The first type learned sticks: a column learned as integer stays integer even if a later
    // value is real.
    if (typeKnown_[column]) return;
    out_.setColumnType(column, type);
    typeKnown_[column] = true;
}

bool DataPacketSink::direct(const db::ResultRow& row, std::size_t column) {
    using Kind = db::ResultRow::Kind;
    const int c = int(column);
    switch (row.kind(c)) {
    // A null teaches no type, so a column that starts with nulls stays unknown until a value
    // arrives.
    case Kind::Null:
        out_.addNull();
        return true;
    case Kind::Integer:
        learn(column, rpc::kColumnInteger);
        out_.addInteger(row.integer(c));
        return true;
    case Kind::Real:
        learn(column, rpc::kColumnFloat);
        out_.addReal(row.real(c));
        return true;
    case Kind::Date:
        learn(column, rpc::kColumnDate);
        out_.addText(row.text(c));
        return true;
    case Kind::DateTime:
        learn(column, rpc::kColumnDateTime);
        out_.addText(row.text(c));
        return true;
    case Kind::Text: {
        // A text in a numeric column takes the general way. Damaged UTF-8 is mended as it
        // is written.
        const QString& type = out_.columns()[column].type;
        // Returning false hands the text to converted(), which turns a numeric text into a number
        // so the column keeps its declared type.
        if (typeKnown_[column] && (type == rpc::kColumnFloat || type == rpc::kColumnInteger))
            return false;
        learn(column, rpc::kColumnText);
        const std::string_view text = row.text(c);
        // The size is checked before addText copies the text, so an oversized value throws before
        // it is held a second time.
        if (passes(text.size())) stop(out_.rowCount());
        out_.addText(text);
        return true;
    }
    case Kind::Other:
        // Other kinds fall through to return false and take the general conversion.
        break;
    }
    return false;
}

Variant DataPacketSink::converted(const QVariant& value, std::size_t c) {
    // A null value is not used to learn a type, and ToWireValue turns it into a wire null.
    if (!typeKnown_[c] && !value.isNull()) learn(c, ColumnType(value.metaType()));
    Variant v = ToWireValue(value);
    // Keep each column to its type: numeric texts from the driver become
    // numbers; anything else stays text.
    const QString& type = out_.columns()[c].type;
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

void DataPacketSink::stop(std::uint64_t rows) const {
    throw db::LimitError(QStringLiteral("the answer passes the frame limit of %1 bytes after %2 "
                                        "rows and was stopped; select fewer rows or columns")
                             .arg(limit_)
                             .arg(rows));
}

bool DataPacketSink::passes(std::size_t more) const {
    // A limit of 0 turns the check off. With a limit of 1000, 900 bytes written and 50 more, the
    // answer passes as soon as 950 plus the envelope size exceeds 1000.
    return limit_ > 0 && out_.size() + more + rpc::kResultDataEnvelope > limit_;
}

void DataPacketSink::row(const db::ResultRow& row) {
    out_.beginRow();
    for (std::size_t c = 0; c < typeKnown_.size(); ++c) {
        if (direct(row, c)) continue;
        const Variant v = converted(row.value(int(c)), c);
        // Numbers count as 0 here; their bytes are caught by the check after endRow.
        const std::size_t size = v.isText()                         ? v.text().size()
                                 : v.kind() == Variant::Kind::Bytes ? v.bytes().size()
                                                                    : 0;
        if (passes(size)) stop(out_.rowCount());
        out_.add(v);
    }
    out_.endRow();
    // This check covers bytes added by numbers and row framing. The row just ended is not reported
    // as whole, hence rowCount() - 1.
    if (passes(0)) stop(out_.rowCount() - 1);
}

rpc::DataPacket BuildDataPacket(const db::ResultSet& rows) {
    rpc::DataPacketWriter out;
    // No limit is given, so this sink never stops the rows with db::LimitError.
    DataPacketSink sink(out);
    sink.columns(rows.columns);
    for (const QVariantList& row : rows.rows)
        sink.row(db::VariantRow(row));
    return out.take();
}

} // namespace fleet::ops
