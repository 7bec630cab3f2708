#pragma once
// Backups of the server's database and their restore, on either engine. SQLite: the
// engine's online backup, one consistent snapshot while clients write. PostgreSQL: pg_dump
// in its custom format, restored with pg_restore through psql in one transaction. The
// PostgreSQL programs get the connection's password through their environment, never on
// their command line.

#include "Database.h"

#include <QString>

namespace fleet::admin {

/// Writes a backup of the database to `path` (a temporary file beside it, renamed when
/// complete; an existing file is replaced). Answers its size in bytes. Throws AdminError.
qint64 BackupDatabase(const db::ConnectionSettings& settings, const QString& path);

/// Checks that `path` is a whole backup of a fleet database for this engine, reading all
/// of it (SQLite: integrity_check; PostgreSQL: pg_restore --list and a full read), without
/// touching the database. Throws AdminError saying what is wrong.
void CheckBackup(const db::ConnectionSettings& settings, const QString& path);

/// Replaces the database's content with the backup at `path` in one step: the database
/// holds either its old content or the backup's, never a mix. Check the file first; bring
/// the schema up to date afterwards. Throws AdminError.
void RestoreDatabase(const db::ConnectionSettings& settings, const QString& path);

/// Other sessions on the database than this process's own (PostgreSQL: other backends of
/// the database, e.g. another server's clients; SQLite: 0).
int OtherDatabaseSessions(const db::ConnectionSettings& settings);
/// Ends those sessions (PostgreSQL: the backends of the same login).
void EndOtherDatabaseSessions(const db::ConnectionSettings& settings);

} // namespace fleet::admin
