// Version 12: vehicles found by plate through an index. Plates are compared in their folded
// form (PlateKey), which no index of CLPH serves; TCar.CLPHKey holds that form, indexed, so
// the check of a plate when a vehicle is saved and the lookups by plate read one entry
// instead of every vehicle. The engine keeps the column right for every writer: PostgreSQL
// as a generated column, SQLite through triggers (built-in functions only, so that any
// tool may still write the table).

#include "Migrations.h"
#include "PlateKey.h"

#include <QSqlError>
#include <QSqlQuery>

namespace fleet::db {

namespace {

QString Literal(QString text) {
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

/// PostgreSQL: one translate() makes every replacement (characters without a counterpart
/// are dropped); upper() folds ASCII letters only under the C collation.
QString PostgresKey() {
    QString from, to, dropped;
    for (const PlateFold& fold : PlateFolds()) {
        if (fold.to.isEmpty()) {
            dropped += fold.from;
        } else {
            from += fold.from;
            to += fold.to;
        }
    }
    return QStringLiteral("upper(translate(CLPH, %1, %2) COLLATE \"C\")")
        .arg(Literal(from + dropped), Literal(to));
}

/// SQLite: nested replace() calls, in updates of a few dozen each (its parser takes no
/// deeper nesting), then upper(), which folds ASCII letters only. `where` picks the rows.
QStringList SqliteKeyUpdates(const QString& where) {
    const std::vector<PlateFold> folds = PlateFolds();
    const QString column = QLatin1String(kPlateKeyColumn);
    QStringList updates;
    constexpr std::size_t kPerUpdate = 20;
    for (std::size_t first = 0; first < folds.size(); first += kPerUpdate) {
        QString value = first == 0 ? QStringLiteral("CLPH") : column;
        for (std::size_t i = first; i < std::min(folds.size(), first + kPerUpdate); ++i)
            value = QStringLiteral("replace(%1, %2, %3)")
                        .arg(value, Literal(folds[i].from), Literal(folds[i].to));
        if (first + kPerUpdate >= folds.size()) value = QStringLiteral("upper(%1)").arg(value);
        updates << QStringLiteral("UPDATE TCar SET %1 = %2 WHERE %3").arg(column, value, where);
    }
    return updates;
}

QStringList Statements(Engine engine) {
    const QString column = QLatin1String(kPlateKeyColumn);
    const QString index =
        QStringLiteral("CREATE INDEX %1 ON TCar (%2)").arg(QLatin1String(kPlateKeyIndex), column);
    if (engine == Engine::PostgreSQL)
        return {QStringLiteral("ALTER TABLE TCar ADD COLUMN %1 TEXT COLLATE \"C\" GENERATED "
                               "ALWAYS AS (%2) STORED")
                    .arg(column, PostgresKey()),
                index};
    QStringList statements = {QStringLiteral("ALTER TABLE TCar ADD COLUMN %1 TEXT").arg(column)};
    statements << SqliteKeyUpdates(QStringLiteral("1 = 1"));
    const QString body =
        SqliteKeyUpdates(QStringLiteral("rowid = new.rowid")).join(QStringLiteral("; "));
    statements << QStringLiteral("CREATE TRIGGER TR_TCar_PlateKey_Insert AFTER INSERT ON TCar "
                                 "BEGIN %1; END")
                      .arg(body)
               << QStringLiteral("CREATE TRIGGER TR_TCar_PlateKey_Update AFTER UPDATE OF CLPH ON "
                                 "TCar BEGIN %1; END")
                      .arg(body)
               << index;
    return statements;
}

} // namespace

void ApplyPlateKeyIndex(QSqlDatabase& db, Engine engine) {
    for (const QString& statement : Statements(engine)) {
        QSqlQuery query(db);
        if (!query.exec(statement))
            throw DbError(QStringLiteral("schema version 12: %1").arg(query.lastError().text()));
    }
}

} // namespace fleet::db
