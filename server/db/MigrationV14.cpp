// Version 14: the audit log. Rows are only ever added; the identifier orders rows of one
// second.

#include "Migrations.h"

#include <QSqlError>
#include <QSqlQuery>

namespace fleet::db {

// Runs the table statement and then the index statement. The first failure throws DbError with the
// version in its text, and the second statement is not run.
void ApplyAuditLog(QSqlDatabase& db, Engine engine) {
    const bool pg = engine == Engine::PostgreSQL;
    // PostgreSQL gets an identity key and a real timestamp. SQLite stores Dt as text whose GLOB
    // check admits only the 'YYYY-MM-DD HH:MM:SS' shape, so ordering the text also orders the
    // times. Result is held to 0 or 1.
    const QString table =
        pg ? QStringLiteral("CREATE TABLE TAuditLog (AuditID bigint GENERATED ALWAYS AS IDENTITY "
                            "PRIMARY KEY, Dt timestamp NOT NULL, ZYID text NOT NULL DEFAULT '', "
                            "UserName text NOT NULL DEFAULT '', Address text NOT NULL DEFAULT '', "
                            "Action text NOT NULL, Detail text NOT NULL DEFAULT '', "
                            "Result integer NOT NULL)")
           : QStringLiteral("CREATE TABLE TAuditLog (AuditID INTEGER PRIMARY KEY AUTOINCREMENT, "
                            "Dt TEXT NOT NULL CHECK (Dt GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-"
                            "[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'), "
                            "ZYID TEXT NOT NULL DEFAULT '', UserName TEXT NOT NULL DEFAULT '', "
                            "Address TEXT NOT NULL DEFAULT '', Action TEXT NOT NULL, "
                            "Detail TEXT NOT NULL DEFAULT '', Result INTEGER NOT NULL "
                            "CHECK (Result IN (0, 1)))");
    // The table statement must come before the index, because the index names the table.
    for (const QString& statement :
         {table, QStringLiteral("CREATE INDEX TAuditLog_Dt ON TAuditLog (Dt)")}) {
        QSqlQuery query(db);
        if (!query.exec(statement))
            throw DbError(QStringLiteral("schema version 14: %1").arg(query.lastError().text()));
    }
}

} // namespace fleet::db
