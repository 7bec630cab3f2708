#pragma once
// The rights functions `FunIsdwNew`, `FunIsdwSee`, `FunIsbmSee` (what units and
// departments a user may see, from TURSel) and the scalar `FunSex` (sex code -> text).
// A row whose code is NULL means "all of them": the administrator "1000" and the
// head-office administrators (TLogin.BZ "0" or "1") get only that row.

#include "Database.h"

struct sqlite3;

namespace fleet::db {

/// SQLite: registers the three table functions (eponymous virtual tables taking the
/// user as hidden argument) and FunSex on one connection. Every connection needs it.
void RegisterSqliteFunctions(sqlite3* handle);

/// PostgreSQL: creates or replaces the four SQL functions (after the tables exist).
/// Nothing to do on SQLite.
void InstallTableFunctions(QSqlDatabase& db, Engine engine);

} // namespace fleet::db
