#include "DataPacketWriter.h"

#include "Frame.h"

#include <QLatin1String>

#include <cstring>
#include <stdexcept>

namespace fleet::rpc {

namespace {

/// Bytes of a CBOR head carrying `value`.
std::size_t HeadSize(std::uint64_t value) {
    return value < 24 ? 1 : value <= 0xFF ? 2 : value <= 0xFFFF ? 3 : value <= 0xFFFFFFFFu ? 5 : 9;
}

std::size_t TextSize(std::size_t bytes) {
    return HeadSize(bytes) + bytes;
}

// Map head and key of "columns", key of "rows"; the longest type a column may name.
constexpr std::size_t kColumnsKey = 1 + 8;
constexpr std::size_t kRowsKey = 5;
constexpr std::size_t kLongestType = 8;

} // namespace

void DataPacketWriter::start(std::vector<DataPacket::Column> columns, std::size_t before) {
    *this = DataPacketWriter();
    columns_ = std::move(columns);
    std::size_t room = before + kColumnsKey + HeadSize(columns_.size()) + kRowsKey + 9;
    for (const DataPacket::Column& c : columns_) {
        nameSizes_.push_back(static_cast<std::size_t>(c.name.toUtf8().size()));
        // The map head, "name", the name, "type" and a type of the longest kind.
        room += 1 + 5 + TextSize(nameSizes_.back()) + 5 + TextSize(kLongestType);
    }
    room_ = static_cast<qsizetype>(room);
    bytes_.resize(room_);
    started_ = true;
}

void DataPacketWriter::setColumnType(std::size_t column, QStringView type) {
    columns_.at(column).type = type.toString();
    columnsSize_ = 0;
}

void DataPacketWriter::beginRow() {
    if (valuesInRow_ != 0 || !started_)
        throw std::logic_error("a data packet row begun inside another or before the columns");
    CborWriter(&bytes_).startArray(columns_.size());
}

void DataPacketWriter::addNull() {
    CborWriter(&bytes_).append(nullptr);
    ++valuesInRow_;
}

void DataPacketWriter::addInteger(std::int64_t value) {
    CborWriter(&bytes_).append(qint64{value});
    ++valuesInRow_;
}

void DataPacketWriter::addReal(double value) {
    CborWriter(&bytes_).append(value);
    ++valuesInRow_;
}

void DataPacketWriter::addBoolean(bool value) {
    CborWriter(&bytes_).append(value);
    ++valuesInRow_;
}

void DataPacketWriter::addText(std::string_view utf8) {
    CborWriter out(&bytes_);
    WriteText(out, utf8);
    ++valuesInRow_;
}

void DataPacketWriter::addBytes(std::string_view bytes) {
    CborWriter(&bytes_).appendByteString(bytes.data(), static_cast<qsizetype>(bytes.size()));
    ++valuesInRow_;
}

void DataPacketWriter::add(const fleet::Variant& value) {
    using Kind = fleet::Variant::Kind;
    switch (value.kind()) {
    case Kind::Integer:
    case Kind::Double:
    case Kind::Text:
    case Kind::Boolean:
    case Kind::Bytes:
    case Kind::Null: {
        CborWriter out(&bytes_);
        WriteVariant(out, value);
        ++valuesInRow_;
        return;
    }
    default:
        throw std::invalid_argument(std::string("a value of kind ") +
                                    fleet::KindName(value.kind()) + " cannot be in a data packet");
    }
}

void DataPacketWriter::endRow() {
    if (valuesInRow_ != columns_.size())
        throw std::logic_error("a data packet row without one value per column");
    valuesInRow_ = 0;
    ++rows_;
}

std::size_t DataPacketWriter::columnsSize() const {
    if (columnsSize_ == 0) {
        std::size_t size = kColumnsKey + HeadSize(columns_.size());
        for (std::size_t c = 0; c < columns_.size(); ++c)
            size += 1 + 5 + TextSize(nameSizes_[c]) + 5 +
                    TextSize(static_cast<std::size_t>(columns_[c].type.toUtf8().size()));
        columnsSize_ = size;
    }
    return columnsSize_;
}

std::size_t DataPacketWriter::size() const {
    return columnsSize() + kRowsKey + HeadSize(rows_) +
           static_cast<std::size_t>(bytes_.size() - room_);
}

QString DataPacketWriter::validate() const {
    for (std::size_t c = 0; c < columns_.size(); ++c)
        if (!IsColumnType(columns_[c].type))
            return QStringLiteral("column %1 (%2) has the unknown type \"%3\"")
                .arg(c)
                .arg(columns_[c].name, columns_[c].type);
    return {};
}

QByteArray DataPacketWriter::head() const {
    QByteArray head;
    CborWriter out(&head);
    out.startMap(2);
    out.append(QLatin1String("columns"));
    out.startArray(columns_.size());
    for (const DataPacket::Column& column : columns_) {
        out.startMap(2);
        out.append(QLatin1String("name"));
        out.append(QStringView(column.name));
        out.append(QLatin1String("type"));
        out.append(QStringView(column.type));
    }
    out.append(QLatin1String("rows"));
    out.startArray(rows_);
    return head;
}

QByteArray DataPacketWriter::finish(const QByteArray& before, qsizetype* offset) {
    if (!started_ || valuesInRow_ != 0)
        throw std::logic_error("a data packet finished without columns or inside a row");
    const QByteArray front = before + head();
    if (front.size() <= room_) {
        *offset = room_ - front.size();
        std::memcpy(bytes_.data() + *offset, front.constData(), std::size_t(front.size()));
    } else {
        bytes_.replace(0, room_, front);
        *offset = 0;
    }
    QByteArray out = std::move(bytes_);
    *this = DataPacketWriter();
    return out;
}

DataPacket DataPacketWriter::take() {
    qsizetype offset = 0;
    const QByteArray bytes = finish({}, &offset);
    DataPacket packet;
    QString error;
    if (!DecodeDataPacket(AsBytes(bytes).subspan(static_cast<std::size_t>(offset)), packet, &error))
        throw std::logic_error("a written data packet does not read back: " + error.toStdString());
    return packet;
}

} // namespace fleet::rpc
