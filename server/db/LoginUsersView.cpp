/*
 * Creates the view VLoginUser over TLogin's ZYID column, and throws DbError carrying the engine's
 * message if the statement fails.
 */
#include "LoginUsersView.h"

#include <QSqlError>
#include <QSqlQuery>

namespace fleet::db {

void ApplyLoginUsersView(QSqlDatabase& db, Engine) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("CREATE VIEW VLoginUser AS SELECT ZYID FROM TLogin")))
        throw DbError(q.lastError().text());
}

} // namespace fleet::db
