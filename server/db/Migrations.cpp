/*
 * Applies the listed schema migrations in version order and records each applied version in
 * SchemaVersion, so later starts skip it. Migrate first creates the collation and SchemaVersion in
 * one transaction. It then gives each migration its own transaction, in which it takes the lock,
 * checks Applied, applies and records. Last it installs the table functions. CurrentSchemaVersion
 * reports the highest recorded version, or 0 before any run.
 */
#include "Migrations.h"

#include "Dialect.h"
#include "LoginUsersView.h"
#include "StatementRunner.h"
#include "TableFunctions.h"
#include "Transaction.h"

#include <QDateTime>

namespace fleet::db {

namespace {

// Versions must ascend, because Migrate applies them in this order. Each number is also
// SchemaVersion's primary key, so two entries must never share one.
const Migration kMigrations[] = {
    {1, "initial schema", &ApplySchemaV1},
    {2, "approval rounds, one open order per vehicle", &ApplyApprovalRounds},
    {3, "consumption mark limit", &ApplyConsumptionLimit},
    {6, "login users view", &ApplyLoginUsersView},
    {9, "text message attempts", &ApplySmsAttempts},
    {10, "report indexes", &ApplyReportIndexes},
    {12, "vehicles by folded plate", &ApplyPlateKeyIndex},
    {14, "audit log", &ApplyAuditLog},
    {16, "consumption totals index", &ApplyConsumptionIndex},
};

/// Serialises migrations of servers sharing one PostgreSQL database; released when
/// the transaction ends.
void LockMigrations(Database& db) {
    // Every server uses this same key, which is what makes the lock exclude the others. SQLite
    // needs nothing here.
    if (db.engine() == Engine::PostgreSQL)
        db.execRaw(QStringLiteral("SELECT pg_advisory_xact_lock(7310595113513644338)"));
}

bool Applied(Database& db, int version) {
    Statement st(db, QStringLiteral("SELECT 1 FROM SchemaVersion WHERE version = :V"));
    st.bind(QStringLiteral("V"), version);
    // An empty answer means the version has no row yet.
    return !st.open().isEmpty();
}

} // namespace

std::span<const Migration> AllMigrations() {
    return kMigrations;
}

int Migrate(Database& db) {
    return Migrate(db, AllMigrations());
}

int CurrentSchemaVersion(Database& db) {
    const QString exists =
        db.engine() == Engine::SQLite
            ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                             "name = 'SchemaVersion'")
            : QStringLiteral("SELECT count(*) FROM pg_class WHERE oid = "
                             "to_regclass('schemaversion')");
    // A fresh database has no SchemaVersion, and the max query would fail on it, so 0 is answered
    // first. PostgreSQL folds unquoted names to lower case, hence 'schemaversion'.
    if (Statement(db, exists).open().value(0, 0).toInt() == 0) return 0;
    Statement st(db, QStringLiteral("SELECT coalesce(max(version), 0) FROM SchemaVersion"));
    return st.open().value(0, 0).toInt();
}

int Migrate(Database& db, std::span<const Migration> migrations) {
    // Required because each step below begins and commits a Transaction of its own.
    if (db.transactionDepth() != 0)
        throw DbError(QStringLiteral("migrations must run outside a transaction"));
    {
        Transaction t(db);
        LockMigrations(db);
        EnsureCollation(db.sql(), db.engine());
        db.execRaw(QStringLiteral("CREATE TABLE IF NOT EXISTS SchemaVersion (version INTEGER "
                                  "PRIMARY KEY, name TEXT NOT NULL, applied_at TEXT NOT NULL)"));
        t.commit();
    }
    for (const Migration& m : migrations) {
        Transaction t(db);
        LockMigrations(db);
        // The check runs under the lock in the same transaction as the apply. A server that waited
        // for the lock therefore sees the version another server recorded, and skips it.
        if (!Applied(db, m.version)) {
            m.apply(db.sql(), db.engine());
            Statement record(db, QStringLiteral("INSERT INTO SchemaVersion (version, name, "
                                                "applied_at) VALUES (:V, :N, :A)"));
            record.bind(QStringLiteral("V"), m.version);
            record.bind(QStringLiteral("N"), QString::fromUtf8(m.name));
            record.bind(QStringLiteral("A"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
            record.exec();
        }
        t.commit();
    }
    {
        Transaction t(db);
        LockMigrations(db);
        // Runs on every call, whether or not any migration was applied.
        InstallTableFunctions(db.sql(), db.engine());
        t.commit();
    }
    return CurrentSchemaVersion(db);
}

} // namespace fleet::db
