#pragma once
// Identifiers per table name, handed out by the procedure `PrTableID_Sel`: the
// decimal text of a counter kept in TTableID(TableName, LastID), starting at 1.

#include "Database.h"

namespace fleet::db {

/// The next identifier of `table`. `reserve` consumes it (concurrent callers never
/// get the same one); otherwise it is only proposed and the counter stays.
QString NextTableId(Database& db, const QString& table, bool reserve);

/// Raises the counter of `table` to at least `lastId`, so that rows written with
/// fixed codes (seeded or imported) are never handed out again.
void EnsureTableIdAtLeast(Database& db, const QString& table, qint64 lastId);

/// Registers `PrTableID_Sel`; the procedure registry calls it.
void RegisterTableIdProcedures();

} // namespace fleet::db
