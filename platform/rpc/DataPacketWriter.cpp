/*
 * Streams a data packet's encoding row by row into 1 MiB blocks, with room reserved at the front
 * of the first block for the packet head. The head holds the row count and the final column types,
 * which are known only at the end. finish() writes the real head right-aligned into that room and
 * returns the blocks as pieces of a frame, with the first piece starting where the head begins.
 * size() reports the packet's encoded length at any point without joining the blocks.
 */
#include "DataPacketWriter.h"

#include <QLatin1String>

#include <cstring>
#include <stdexcept>

namespace fleet::rpc {

namespace {

/// Bytes of a CBOR head carrying `value`.
std::size_t HeadSize(std::uint64_t value) {
    // Examples: 23 takes 1 byte, 24 takes 2, 300 takes 3, 70000 takes 5.
    return value < 24 ? 1 : value <= 0xFF ? 2 : value <= 0xFFFF ? 3 : value <= 0xFFFFFFFFu ? 5 : 9;
}

std::size_t TextSize(std::size_t bytes) {
    return HeadSize(bytes) + bytes;
}

// Map head and key of "columns", key of "rows"; the longest type a column may name.
constexpr std::size_t kColumnsKey = 1 + 8;
// "rows" is a 1-byte head plus 4 bytes. The longest allowed type is "datetime", at 8 bytes.
constexpr std::size_t kRowsKey = 5;
constexpr std::size_t kLongestType = 8;
// A block of rows is closed at the end of the row that fills it this far.
constexpr qsizetype kBlock = qsizetype{1} << 20;

} // namespace

// Room is an upper bound: `before`, the "columns" key, the array head, the "rows" key and the
// largest 9-byte row-count head, plus each column at the longest type. Example: one column "车牌" (6
// UTF-8 bytes) with before = 0 needs 1+5+7+5+9 = 27 bytes, so the room is 9+1+5+9+27 = 51. The
// first block starts as that many zero bytes, and rows follow them.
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
    blocks_.emplace_back(room_, '\0');
    started_ = true;
}

// A type may change after rows are written, since the head is built only at finish. The cached
// columns size is cleared.
void DataPacketWriter::setColumnType(std::size_t column, QStringView type) {
    columns_.at(column).type = type.toString();
    columnsSize_ = 0;
}

// Each row array is written with the column count as its length; endRow enforces that count.
void DataPacketWriter::beginRow() {
    if (valuesInRow_ != 0 || !started_)
        throw std::logic_error("a data packet row begun inside another or before the columns");
    CborWriter(&block()).startArray(columns_.size());
}

void DataPacketWriter::addNull() {
    CborWriter(&block()).append(nullptr);
    ++valuesInRow_;
}

void DataPacketWriter::addInteger(std::int64_t value) {
    CborWriter(&block()).append(qint64{value});
    ++valuesInRow_;
}

void DataPacketWriter::addReal(double value) {
    CborWriter(&block()).append(value);
    ++valuesInRow_;
}

void DataPacketWriter::addBoolean(bool value) {
    CborWriter(&block()).append(value);
    ++valuesInRow_;
}

void DataPacketWriter::addText(std::string_view utf8) {
    CborWriter out(&block());
    WriteText(out, utf8);
    ++valuesInRow_;
}

void DataPacketWriter::addBytes(std::string_view bytes) {
    CborWriter(&block()).appendByteString(bytes.data(), static_cast<qsizetype>(bytes.size()));
    ++valuesInRow_;
}

// Accepts the same kinds as IsPacketValue and throws before writing anything for the rest.
void DataPacketWriter::add(const fleet::Variant& value) {
    using Kind = fleet::Variant::Kind;
    switch (value.kind()) {
    case Kind::Integer:
    case Kind::Double:
    case Kind::Text:
    case Kind::Boolean:
    case Kind::Bytes:
    case Kind::Null: {
        CborWriter out(&block());
        WriteVariant(out, value);
        ++valuesInRow_;
        return;
    }
    default:
        throw std::invalid_argument(std::string("a value of kind ") +
                                    fleet::KindName(value.kind()) + " cannot be in a data packet");
    }
}

// A block is closed after the row that brings it to 1 MiB or more, so a row never spans two
// blocks.
void DataPacketWriter::endRow() {
    if (valuesInRow_ != columns_.size())
        throw std::logic_error("a data packet row without one value per column");
    valuesInRow_ = 0;
    ++rows_;
    if (block().size() >= kBlock) {
        fullBlocks_ += static_cast<std::size_t>(block().size());
        blocks_.emplace_back();
    }
}

// Zero means not yet known. A real size is never zero, since even an empty column list takes 10
// bytes.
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

// The packet alone, without `before`. The reserved room is subtracted once: when the first block
// is the last, the subtraction happens there; otherwise the room's bytes are counted in
// fullBlocks_ and subtracted from the last block.
std::size_t DataPacketWriter::size() const {
    return columnsSize() + kRowsKey + HeadSize(rows_) + fullBlocks_ +
           static_cast<std::size_t>(blocks_.back().size() - room_);
}

QString DataPacketWriter::validate() const {
    for (std::size_t c = 0; c < columns_.size(); ++c)
        if (!IsColumnType(columns_[c].type))
            return QStringLiteral("column %1 (%2) has the unknown type \"%3\"")
                .arg(c)
                .arg(columns_[c].name, columns_[c].type);
    return {};
}

// Produces the actual head, with the current types and the final row count.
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

// A trailing empty block, left after the last full block, is not sent. When the head fits, it is
// copied to the end of the room and `from` skips the unused bytes before it. Example: room 51 and
// a 40-byte front give from = 11. Otherwise the room is replaced by the whole front. The writer is
// reset afterwards, so the blocks now belong to the frame.
OutgoingFrame DataPacketWriter::finish(const QByteArray& before) {
    if (!started_ || valuesInRow_ != 0)
        throw std::logic_error("a data packet finished without columns or inside a row");
    const QByteArray front = before + head();
    OutgoingFrame frame;
    for (QByteArray& b : blocks_)
        if (!b.isEmpty()) frame.pieces.push_back({std::move(b), 0});
    QByteArray& first = frame.pieces.front().bytes;
    if (front.size() <= room_) {
        frame.pieces.front().from = room_ - front.size();
        std::memcpy(first.data() + frame.pieces.front().from, front.constData(),
                    std::size_t(front.size()));
    } else {
        first.replace(0, room_, front);
    }
    *this = DataPacketWriter();
    return frame;
}

// Builds the packet by reading its own bytes back, and throws a logic_error when they do not
// decode.
DataPacket DataPacketWriter::take() {
    const QByteArray bytes = finish({}).joined();
    DataPacket packet;
    QString error;
    if (!DecodeDataPacket(AsBytes(bytes), packet, &error))
        throw std::logic_error("a written data packet does not read back: " + error.toStdString());
    return packet;
}

} // namespace fleet::rpc
