// Version 2: approval rounds and one open dispatch order per vehicle.

#include "Migrations.h"

#include <QSqlError>
#include <QSqlQuery>

namespace fleet::db {

void ApplyApprovalRounds(QSqlDatabase& db, Engine) {
    // SPLC numbers the rounds of a request's approval: a request returned for changes and
    // sent again starts a new round, and only the signatures of its current round count.
    // The partial index keeps a second open order of one vehicle out of the table whatever
    // the procedures do.
    const char* statements[] = {
        "ALTER TABLE TCLSQ ADD COLUMN SPLC INTEGER NOT NULL DEFAULT 1",
        "ALTER TABLE TCLSPQZ ADD COLUMN SPLC INTEGER NOT NULL DEFAULT 1",
        "CREATE UNIQUE INDEX TCLPC_OpenOrder ON TCLPC (PCCL) WHERE ISCLZT = 1",
    };
    for (const char* statement : statements) {
        QSqlQuery query(db);
        if (!query.exec(QString::fromLatin1(statement)))
            throw DbError(QStringLiteral("schema version 2: %1").arg(query.lastError().text()));
    }
}

} // namespace fleet::db
