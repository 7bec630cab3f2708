#include "Database.h"

#include "TableFunctions.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <atomic>

namespace fleet::db {

QString EngineMessage(const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    if (text.isEmpty()) text = error.text().trimmed();
    if (text.isEmpty()) text = QStringLiteral("database error");
    return text;
}

void ThrowSqlError(const QSqlError& error) {
    throw DbError(EngineMessage(error));
}

namespace {

QString NextConnectionName() {
    static std::atomic<quint64> counter{0};
    return QStringLiteral("fleet_db_%1").arg(++counter);
}

void Pragma(QSqlDatabase& db, const QString& statement) {
    QSqlQuery q(db);
    if (!q.exec(statement)) ThrowSqlError(q.lastError());
}

} // namespace

std::unique_ptr<Database> Database::open(const ConnectionSettings& settings) {
    const QString name = NextConnectionName();
    const bool sqlite = settings.engine == Engine::SQLite;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(
            sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), name);
        if (!db.isValid()) {
            QSqlDatabase::removeDatabase(name);
            throw DbError(QStringLiteral("database driver not available: %1")
                              .arg(sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL")));
        }
        if (sqlite) {
            const QString file = settings.sqliteFile;
            if (file.isEmpty()) {
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(name);
                throw DbError(QStringLiteral("no SQLite database file given"));
            }
            if (file != QStringLiteral(":memory:")) QDir().mkpath(QFileInfo(file).absolutePath());
            db.setDatabaseName(file);
        } else {
            // localAuth: no host means the local socket, where the server's peer or
            // trust authentication applies; a host starting with '/' is a socket folder.
            if (!settings.localAuth || settings.host.startsWith(QLatin1Char('/')))
                db.setHostName(settings.host);
            db.setPort(settings.port);
            db.setDatabaseName(settings.database);
            db.setUserName(settings.user);
            if (!settings.localAuth) db.setPassword(settings.password);
            db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        }
        if (!db.open()) {
            const QString message = EngineMessage(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw DbError(message);
        }
    }
    std::unique_ptr<Database> result(
        new Database(QSqlDatabase::database(name, false), settings.engine, name));
    if (sqlite) {
        // Acknowledged writes must outlive a crash of the server process and, as the
        // office writes little, a power cut too: synchronous=FULL syncs the WAL on
        // every commit (NORMAL would only survive the process crash).
        Pragma(result->db_, QStringLiteral("PRAGMA busy_timeout = 10000"));
        Pragma(result->db_, QStringLiteral("PRAGMA journal_mode = WAL"));
        Pragma(result->db_, QStringLiteral("PRAGMA synchronous = FULL"));
        Pragma(result->db_, QStringLiteral("PRAGMA foreign_keys = ON"));
        sqlite3* handle = result->sqliteHandle();
        if (!handle) throw DbError(QStringLiteral("SQLite handle not available"));
        RegisterSqliteFunctions(handle);
    } else {
        Pragma(result->db_, QStringLiteral("SET client_min_messages TO warning"));
        // Values are written into statements as quoted literals; this makes a
        // backslash inside one an ordinary character whatever the server default.
        Pragma(result->db_, QStringLiteral("SET standard_conforming_strings TO on"));
    }
    return result;
}

Database::Database(QSqlDatabase db, Engine engine, QString connectionName)
    : db_(std::move(db)), engine_(engine), connectionName_(std::move(connectionName)) {}

Database::~Database() {
    if (db_.isOpen()) db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

void Database::execRaw(const QString& sql) {
    QSqlQuery q(db_);
    if (!q.exec(sql)) ThrowSqlError(q.lastError());
}

sqlite3* Database::sqliteHandle() const {
    if (engine_ != Engine::SQLite || !db_.driver()) return nullptr;
    const QVariant v = db_.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

} // namespace fleet::db
