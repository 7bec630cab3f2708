// Version 16: the refuelling list's per-vehicle consumption totals read from an index of their
// own. With it the totals are summed vehicle by vehicle along the index instead of hashing
// every refuelling by its vehicle code, which on PostgreSQL goes through the case-insensitive
// collation for each row.

#include "Migrations.h"

#include <QSqlError>
#include <QSqlQuery>

namespace fleet::db {

void ApplyConsumptionIndex(QSqlDatabase& db, Engine) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS IX_TJY_Consumption ON TJY (CLID, SCXC, SCJY)")))
        throw DbError(QStringLiteral("schema version 16: %1").arg(query.lastError().text()));
}

} // namespace fleet::db
