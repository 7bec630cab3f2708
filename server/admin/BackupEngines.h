/*
 * Declares, for SQLite and for PostgreSQL, a backup to a target file, a check of a backup file and
 * a restore from one. PostgreSQL alone adds a count of other sessions and a call to end them.
 */
#pragma once
// The engine-specific halves of DatabaseBackup (internal).

#include "Database.h"

#include <QString>

namespace fleet::admin::detail {

void SqliteBackup(const db::ConnectionSettings& settings, const QString& target);
void SqliteCheck(const QString& path);
void SqliteRestore(const db::ConnectionSettings& settings, const QString& path);

void PostgresBackup(const db::ConnectionSettings& settings, const QString& target);
void PostgresCheck(const QString& path);
void PostgresRestore(const db::ConnectionSettings& settings, const QString& path);
int PostgresOtherSessions(const db::ConnectionSettings& settings);
void PostgresEndOtherSessions(const db::ConnectionSettings& settings);

} // namespace fleet::admin::detail
