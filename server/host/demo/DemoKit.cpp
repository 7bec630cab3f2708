/*
 * Runs the demo's procedure calls with parameters bound by name and reads single columns. Call
 * treats a first cell of "-1" as a refusal and throws DbError carrying the procedure name and the
 * third cell. Otherwise it returns the second cell as the assigned key.
 */
#include "DemoKit.h"

namespace fleet::host::demo {

QString Call(db::Database& db, const char* callForm, const Values& values) {
    db::Statement st(db, QString::fromLatin1(callForm));
    for (const auto& [name, value] : values)
        st.bind(QString::fromLatin1(name), value);
    const db::ResultSet answer = st.open();
    if (answer.value(0, 0).toString() == QLatin1String("-1"))
        throw db::DbError(QStringLiteral("%1: %2").arg(
            QString::fromLatin1(callForm).section(u' ', 0, 0), answer.value(0, 2).toString()));
    return answer.value(0, 1).toString();
}

QStringList Column(db::Database& db, const QString& sql) {
    QStringList out;
    // Reads every row's first column as text, in the order the select returns them.
    const db::ResultSet rows = db::Statement(db, sql).open();
    for (int r = 0; r < rows.rowCount(); ++r)
        out << rows.value(r, 0).toString();
    return out;
}

} // namespace fleet::host::demo
