#pragma once
// Turns database results into wire values: the data packet of ResultData and
// the texts of operation 200.

#include "DataPacket.h"
#include "StatementRunner.h"
#include "Variant.h"

#include <QVariant>

namespace fleet::ops {

/// A database value as a wire variant (dates as "YYYY-MM-DD[ HH:MM:SS]" texts).
Variant ToWireValue(const QVariant& value);
/// A database value as text, as a client reads a column "as text" (null = "").
QString ValueText(const QVariant& value);
/// Builds a data packet from rows as they are read. A column whose type the
/// engine did not say takes the type of its first value that is not null.
class DataPacketSink : public db::RowSink {
public:
    void columns(const std::vector<db::Column>& columns) override;
    void row(const QVariantList& values) override;
    rpc::DataPacket take() { return std::move(packet_); }

private:
    rpc::DataPacket packet_;
    std::vector<bool> typeKnown_;
};

/// All rows of a result with its column names and types.
rpc::DataPacket BuildDataPacket(const db::ResultSet& rows);

} // namespace fleet::ops
