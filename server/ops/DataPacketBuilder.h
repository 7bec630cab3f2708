#pragma once
// Turns database results into wire values: the data packet of ResultData and
// the texts of operation 200.

#include "DataPacket.h"
#include "StatementRunner.h"
#include "Variant.h"

#include <QVariant>

#include <optional>

namespace fleet::ops {

/// A database value as a wire variant (dates as "YYYY-MM-DD[ HH:MM:SS]" texts).
Variant ToWireValue(const QVariant& value);
/// A database value as text, as a client reads a column "as text" (null = "").
QString ValueText(const QVariant& value);
/// Builds a data packet from rows as they are read. A column whose type the
/// engine did not say takes the type of its first value that is not null.
class DataPacketSink : public db::RowSink {
public:
    /// `limit` above 0: the rows stop with db::LimitError as soon as their encoded size
    /// passes it (a fair upper estimate), long before a whole answer is held.
    explicit DataPacketSink(std::size_t limit = 0) : limit_(limit) {}
    void columns(const std::vector<db::Column>& columns) override;
    void row(const db::ResultRow& row) override;
    rpc::DataPacket take() { return std::move(packet_); }

private:
    /// A value the engine gave in a common form, straight into the packet; nothing when it
    /// needs the general conversion.
    std::optional<Variant> direct(const db::ResultRow& row, std::size_t column);
    /// The general conversion, from the value as the Qt drivers give it.
    Variant converted(const QVariant& value, std::size_t column);

    rpc::DataPacket packet_;
    std::vector<bool> typeKnown_;
    std::size_t limit_ = 0;
    std::size_t size_ = 0;
};

/// All rows of a result with its column names and types.
rpc::DataPacket BuildDataPacket(const db::ResultSet& rows);

} // namespace fleet::ops
