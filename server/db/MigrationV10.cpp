// Version 10: indexes of the reports' full-year queries. Each holds what its report reads of
// a record beside the date (or card) that selects it, so that a year of records is read from
// the index alone instead of visiting each row of the table (on SQLite a year of refuellings
// of 540 vehicles took 100 to 170 ms through the date index, 25 ms through its own).

#include "Migrations.h"

#include <QSqlError>
#include <QSqlQuery>

namespace fleet::db {

void ApplyReportIndexes(QSqlDatabase& db, Engine) {
    const struct {
        const char *name, *table, *columns;
    } indexes[] = {
        // Refuellings of the period per vehicle; a card's charges before and in a month.
        {"IX_TJY_Report", "TJY", "JYDT, CLID, SL, JYJE, SCXC, SCJY"},
        {"IX_TJY_CardReport", "TJY", "YKID, JYDT, SL, JYJE"},
        {"IX_TYKCZ_CardReport", "TYKCZ", "YKID, ZDDT, CZJE"},
        // Returned dispatch orders of the period with their readings, money and people.
        {"IX_TCLPC_Report", "TCLPC",
         "YCBedt, ISCLZT, PCCL, YCDW, SJID, PCSJMC, SCBeLC, SCEnLC, SCZCJE, SCSRJE, SCDT"},
    };
    for (const auto& index : indexes) {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                            .arg(QLatin1String(index.name), QLatin1String(index.table),
                                 QLatin1String(index.columns))))
            throw DbError(QStringLiteral("schema version 10: %1").arg(query.lastError().text()));
    }
}

} // namespace fleet::db
