#include "Database.h"

#include "TableFunctions.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <atomic>
#include <map>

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

// Transaction control texts kept prepared per connection.
constexpr std::size_t kMaxControl = 16;

void Pragma(QSqlDatabase& db, const QString& statement) {
    QSqlQuery q(db);
    if (!q.exec(statement)) ThrowSqlError(q.lastError());
}

sqlite3* DriverHandle(const QSqlDatabase& db) {
    if (!db.driver()) return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

// One writer turn per SQLite file of this process. Recursive, so that a thread holding
// two connections to one file meets SQLite's own busy handling as before, not a deadlock.
std::recursive_timed_mutex& WriterTurnOf(const QString& file) {
    static std::mutex guard;
    static std::map<QString, std::unique_ptr<std::recursive_timed_mutex>> turns;
    std::lock_guard lock(guard);
    auto& turn = turns[QFileInfo(file).absoluteFilePath()];
    if (!turn) turn = std::make_unique<std::recursive_timed_mutex>();
    return *turn;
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
    // Prepared statements first: a connection closes only without them.
    cache_.reset();
    finalizeControl();
    if (db_.isOpen()) db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

void Database::execRaw(const QString& sql) {
    QSqlQuery q(db_);
    if (!q.exec(sql)) ThrowSqlError(q.lastError());
}

sqlite3* Database::sqliteHandle() const {
    return engine_ == Engine::SQLite && db_.isOpen() ? DriverHandle(db_) : nullptr;
}

void Database::execControl(const std::string& sql) {
    sqlite3* handle = sqliteHandle();
    if (!handle) {
        execRaw(QString::fromStdString(sql));
        return;
    }
    if (handle != controlHandle_) {
        finalizeControl();
        controlHandle_ = handle;
    }
    sqlite3_stmt* stmt = nullptr;
    for (const auto& [text, prepared] : control_)
        if (text == sql) stmt = prepared;
    bool kept = stmt != nullptr;
    if (!stmt) {
        if (sqlite3_prepare_v3(handle, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                               &stmt, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
        // A handful of texts: the savepoints of the levels in use, not every deep one.
        kept = control_.size() < kMaxControl;
        if (kept) control_.emplace_back(sql, stmt);
    }
    const int step = sqlite3_step(stmt);
    QString message;
    if (step != SQLITE_DONE && step != SQLITE_ROW)
        message = QString::fromUtf8(sqlite3_errmsg(handle));
    if (kept)
        sqlite3_reset(stmt);
    else
        sqlite3_finalize(stmt);
    if (!message.isEmpty()) throw DbError(message);
}

void Database::finalizeControl() {
    for (const auto& entry : control_)
        sqlite3_finalize(entry.second);
    control_.clear();
    controlHandle_ = nullptr;
}

std::recursive_timed_mutex& Database::writerTurn() {
    if (!writerTurn_) writerTurn_ = &WriterTurnOf(db_.databaseName());
    return *writerTurn_;
}

} // namespace fleet::db
