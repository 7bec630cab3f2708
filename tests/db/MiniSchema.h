#pragma once
// A small schema of the tables the database core itself reads (identifier counters,
// rights, logins) plus two tables to select from, so that the core is tested apart
// from the full schema.

#include "Dialect.h"
#include "Migrations.h"

#include <QSqlError>
#include <QSqlQuery>

namespace fleet::db::test {

inline void ApplyMiniSchema(QSqlDatabase& db, Engine engine) {
    const QString ci = CaseInsensitiveTextType(engine);
    const QString big =
        engine == Engine::SQLite ? QStringLiteral("INTEGER") : QStringLiteral("bigint");
    const QStringList statements = {
        QStringLiteral("CREATE TABLE TCode (ZDCode %1 PRIMARY KEY, LB %1, ZDMC %1, ZJM %1)")
            .arg(ci),
        QStringLiteral("CREATE TABLE TLogin (ZYID %1 PRIMARY KEY, Pass TEXT, BZ TEXT)").arg(ci),
        QStringLiteral("CREATE TABLE TURSel (ZYID %1, BMID %1, BMID1 %1)").arg(ci),
        QStringLiteral("CREATE TABLE TJSY (JSCode %1 PRIMARY KEY, JSMC %1, Sex INTEGER)").arg(ci),
        QStringLiteral("CREATE TABLE TTableID (TableName %1 PRIMARY KEY, LastID %2 NOT NULL "
                       "DEFAULT 0)")
            .arg(ci, big),
    };
    for (const QString& sql : statements) {
        QSqlQuery q(db);
        if (!q.exec(sql)) ThrowSqlError(q.lastError());
    }
}

inline const Migration kMiniMigrations[] = {{1, "mini schema", &ApplyMiniSchema}};

} // namespace fleet::db::test
