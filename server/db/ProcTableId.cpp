/*
 * Issues per-table identifiers from the TTableID counter. NextTableId either proposes the stored
 * counter plus one without writing, or reserves it with a single upsert, and EnsureTableIdAtLeast
 * lifts the counter past fixed codes. PrTableID_Sel wraps NextTableId as a one-row TableID answer.
 */
#include "ProcTableId.h"

#include "Procedures.h"
#include "StatementRunner.h"

namespace fleet::db {

namespace {

/// The flag as the client sends it: a boolean, a number or a text.
bool FlagValue(const QVariant& v) {
    // Null or absent is false. Text is true for "true", "t" or "yes" (any case, spaces trimmed) or
    // for a nonzero integer, e.g. "2" gives true and "0.5" gives false.
    if (!v.isValid() || v.isNull()) return false;
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("true") || s == QLatin1String("t") || s == QLatin1String("yes") ||
               (s.toLongLong() != 0);
    }
    if (v.metaType().id() == QMetaType::Double) return v.toDouble() != 0;
    return v.toLongLong() != 0 || v.toBool();
}

ResultSet PrTableIDSel(ProcedureContext& context) {
    const QString table = context.text(0);
    const bool reserve = FlagValue(context.arg(1));
    ResultSet result(QStringList{QStringLiteral("TableID")});
    result.addRow({NextTableId(context.db, table, reserve)});
    return result;
}

} // namespace

QString NextTableId(Database& db, const QString& table, bool reserve) {
    // Blank names are refused before any statement runs. Names are trimmed for every lookup, so "
    // TCar " and "TCar" share one counter.
    if (table.trimmed().isEmpty()) throw DbError(QStringLiteral("PrTableID_Sel: no table name"));
    if (reserve) {
        // One statement: the row lock (PostgreSQL) or the write lock (SQLite) makes the
        // increment and the read one step.
        Statement st(
            db, QStringLiteral("INSERT INTO TTableID (TableName, LastID) VALUES (:T, 1) "
                               "ON CONFLICT (TableName) DO UPDATE SET LastID = TTableID.LastID + 1 "
                               "RETURNING LastID"));
        st.bind(QStringLiteral("T"), table.trimmed());
        const ResultSet rs = st.open();
        // The first reservation for a table inserts LastID 1 and answers "1"; later reservations
        // answer "2", "3" and so on.
        if (rs.isEmpty()) throw DbError(QStringLiteral("PrTableID_Sel: no identifier"));
        return QString::number(rs.value(0, 0).toLongLong());
    }
    Statement st(db, QStringLiteral("SELECT LastID FROM TTableID WHERE TableName = :T"));
    st.bind(QStringLiteral("T"), table.trimmed());
    const ResultSet rs = st.open();
    // No row means a counter of 0, so the proposal is "1". Nothing is stored, so concurrent
    // callers may get the same proposal.
    const qint64 last = rs.isEmpty() ? 0 : rs.value(0, 0).toLongLong();
    return QString::number(last + 1);
}

void EnsureTableIdAtLeast(Database& db, const QString& table, qint64 lastId) {
    // Keeps the larger of the stored and the given value: stored 5 with lastId 3 stays 5, and
    // stored 3 with lastId 8 becomes 8.
    Statement st(db, QStringLiteral("INSERT INTO TTableID (TableName, LastID) VALUES (:T, :V) "
                                    "ON CONFLICT (TableName) DO UPDATE SET LastID = CASE WHEN "
                                    "TTableID.LastID < excluded.LastID THEN excluded.LastID "
                                    "ELSE TTableID.LastID END"));
    st.bind(QStringLiteral("T"), table.trimmed());
    st.bind(QStringLiteral("V"), QVariant(lastId));
    st.exec();
}

void RegisterTableIdProcedures() {
    RegisterProcedure(QStringLiteral("PrTableID_Sel"), PrTableIDSel, ProcedureAccess::Write);
}

} // namespace fleet::db
