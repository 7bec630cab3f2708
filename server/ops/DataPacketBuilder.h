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
/// All rows of a result with its column names and types.
rpc::DataPacket BuildDataPacket(const db::ResultSet& rows);

} // namespace fleet::ops
