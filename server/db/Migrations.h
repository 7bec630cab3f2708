#pragma once
// Versioned schema migrations, applied at server start. The table SchemaVersion
// records what ran; each migration runs in its own transaction.

#include "Database.h"

#include <span>

namespace fleet::db {

struct Migration {
    int version;
    const char* name;
    void (*apply)(QSqlDatabase& db, Engine engine); // throws DbError
};

std::span<const Migration> AllMigrations();

/// Brings the database to the newest version; answers the version it reached. Also
/// creates the case-insensitive collation first and the table functions last.
/// Several servers may start on one PostgreSQL database at once: each step holds an
/// advisory lock (SQLite: the write lock of BEGIN IMMEDIATE). Call it outside any
/// transaction.
int Migrate(Database& db);
/// The same with another list of migrations (ordered by version).
int Migrate(Database& db, std::span<const Migration> migrations);

/// The newest version recorded in SchemaVersion; 0 when none ran.
int CurrentSchemaVersion(Database& db);

/// Version 1: every table and column the system uses (SchemaV1.cpp).
void ApplySchemaV1(QSqlDatabase& db, Engine engine);
/// Version 2: approval rounds (`TCLSQ.SPLC`, `TCLSPQZ.SPLC`) and one open dispatch order
/// per vehicle (MigrationV2.cpp).
void ApplyApprovalRounds(QSqlDatabase& db, Engine engine);
/// Version 3: `TSysSet.SysYHBL`, the refuelling list's consumption mark (MigrationV3.cpp).
void ApplyConsumptionLimit(QSqlDatabase& db, Engine engine);
/// Version 9: the attempts of a queued text message (`TSendMessage.Tries`).
void ApplySmsAttempts(QSqlDatabase& db, Engine engine);
/// Version 10: covering indexes of the reports' period queries (MigrationV10.cpp).
void ApplyReportIndexes(QSqlDatabase& db, Engine engine);
/// Version 12: the index of vehicles by their folded plate (MigrationV12.cpp).
void ApplyPlateKeyIndex(QSqlDatabase& db, Engine engine);
/// Version 14: the audit log `TAuditLog` (MigrationV14.cpp).
void ApplyAuditLog(QSqlDatabase& db, Engine engine);
/// Version 16: an index of each vehicle's consumption totals for the refuelling list
/// (MigrationV16.cpp).
void ApplyConsumptionIndex(QSqlDatabase& db, Engine engine);

} // namespace fleet::db
