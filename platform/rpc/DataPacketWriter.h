#pragma once
// A data packet written as its rows are read, straight into the bytes that carry it to the
// client: a large answer is held once, encoded, and never as values first.

#include "DataPacket.h"
#include "Frame.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <string_view>
#include <vector>

namespace fleet::rpc {

/// Writes the rows of a packet as they come, in blocks of about a megabyte (a growing array
/// would copy itself as it grows, and a sent block can go before the rest). Room is kept in
/// front of the rows for what must precede them but is known only at the end (the row
/// count, the column types still to be learnt from the rows) and for the message the packet
/// travels in; `finish` writes all of it there. The bytes are exactly those WriteDataPacket
/// writes for the same packet, so the reader keeps its definite lengths.
class DataPacketWriter {
public:
    /// Starts a packet with these columns; `before` is what the message in front of the
    /// packet is expected to take at most (more is still written, by moving the rows).
    void start(std::vector<DataPacket::Column> columns, std::size_t before = 0);
    bool started() const { return started_; }
    const std::vector<DataPacket::Column>& columns() const { return columns_; }
    void setColumnType(std::size_t column, QStringView type);

    /// One row: beginRow, then one value per column in order, then endRow.
    void beginRow();
    void addNull();
    void addInteger(std::int64_t value);
    void addReal(double value);
    void addBoolean(bool value);
    /// The engine's bytes; any that are not valid UTF-8 go out as U+FFFD.
    void addText(std::string_view utf8);
    void addBytes(std::string_view bytes);
    /// A packet value (integer, double, text, boolean, bytes or null); throws
    /// std::invalid_argument for another kind.
    void add(const fleet::Variant& value);
    /// Throws std::logic_error when the row has not one value per column.
    void endRow();

    std::uint64_t rowCount() const { return rows_; }
    /// The packet's size as encoded now, head included: what it adds to its message.
    std::size_t size() const;
    /// Empty when the column types are those a packet may name, otherwise what is wrong.
    QString validate() const;

    /// Writes `before` and the packet's head in front of the rows and hands over the bytes.
    /// The writer is empty afterwards.
    OutgoingFrame finish(const QByteArray& before);
    /// The packet read back from its bytes, for a caller in the same process; the writer
    /// is empty afterwards.
    DataPacket take();

private:
    std::size_t columnsSize() const;
    QByteArray head() const;
    QByteArray& block() { return blocks_.back(); }

    std::vector<DataPacket::Column> columns_;
    std::vector<std::size_t> nameSizes_; // UTF-8 bytes of each column name
    std::vector<QByteArray> blocks_;     // the first begins with the room
    qsizetype room_ = 0;
    std::size_t fullBlocks_ = 0; // bytes of the blocks before the last
    std::uint64_t rows_ = 0;
    std::size_t valuesInRow_ = 0;
    mutable std::size_t columnsSize_ = 0; // 0: to be counted again
    bool started_ = false;
};

} // namespace fleet::rpc
