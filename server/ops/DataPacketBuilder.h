#pragma once
// Turns database results into wire values: the data packet of ResultData and
// the texts of operation 200.

#include "DataPacket.h"
#include "DataPacketWriter.h"
#include "StatementRunner.h"
#include "Variant.h"

#include <QVariant>

namespace fleet::ops {

/// A database value as a wire variant (dates as "YYYY-MM-DD[ HH:MM:SS]" texts).
Variant ToWireValue(const QVariant& value);
/// A database value as text, as a client reads a column "as text" (null = "").
QString ValueText(const QVariant& value);
/// Writes the rows of a data packet as they are read, encoded, into the bytes of the answer.
/// A column whose type the engine did not say takes the type of its first value that is
/// not null.
class DataPacketSink : public db::RowSink {
public:
    /// `limit` above 0: the rows stop with db::LimitError as soon as the answer around them
    /// (its packet encoded, with the most the message adds) passes it.
    explicit DataPacketSink(rpc::DataPacketWriter& out, std::size_t limit = 0)
        : out_(out), limit_(limit) {}
    void columns(const std::vector<db::Column>& columns) override;
    void row(const db::ResultRow& row) override;

private:
    /// A value the engine gave in a common form, straight into the packet; false when it
    /// needs the general conversion.
    bool direct(const db::ResultRow& row, std::size_t column);
    /// The general conversion, from the value as the Qt drivers give it.
    Variant converted(const QVariant& value, std::size_t column);
    void learn(std::size_t column, QStringView type);
    /// Whether `more` bytes take the answer past the limit; asked before a text is copied,
    /// so that a value alone too large is refused before it is held twice.
    bool passes(std::size_t more) const;
    /// Throws the db::LimitError of an answer stopped after `rows` whole rows.
    [[noreturn]] void stop(std::uint64_t rows) const;

    rpc::DataPacketWriter& out_;
    std::vector<bool> typeKnown_;
    std::size_t limit_ = 0;
};

/// All rows of a result with its column names and types, as a client reads them.
rpc::DataPacket BuildDataPacket(const db::ResultSet& rows);

} // namespace fleet::ops
