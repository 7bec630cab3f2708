// Version 3: the system parameter of the refuelling list's consumption mark.

#include "Migrations.h"

#include <QSqlError>
#include <QSqlQuery>

namespace fleet::db {

void ApplyConsumptionLimit(QSqlDatabase& db, Engine) {
    // SysYHBL: a refuelling whose litres per 100 km lie more than this many percent above
    // the vehicle's own average is marked in the refuelling list.
    const QString statement =
        QStringLiteral("ALTER TABLE TSysSet ADD COLUMN SysYHBL INTEGER NOT NULL DEFAULT 30");
    QSqlQuery query(db);
    if (!query.exec(statement))
        throw DbError(QStringLiteral("schema version 3: %1").arg(query.lastError().text()));
}

} // namespace fleet::db
