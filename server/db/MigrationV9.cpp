// Version 9: how often the sender has tried a queued text message without an answer from
// the gateway, so that a dead gateway ends in a recorded failure after a bounded number of
// attempts instead of a message retried for ever.

#include "Migrations.h"

#include <QSqlError>
#include <QSqlQuery>

namespace fleet::db {

void ApplySmsAttempts(QSqlDatabase& db, Engine) {
    QSqlQuery query(db);
    if (!query.exec(
            QStringLiteral("ALTER TABLE TSendMessage ADD COLUMN Tries INTEGER NOT NULL DEFAULT 0")))
        throw DbError(QStringLiteral("schema version 9: %1").arg(query.lastError().text()));
}

} // namespace fleet::db
