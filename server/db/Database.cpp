/*
 * Wraps one Qt SQL connection to SQLite or PostgreSQL and the limits placed on the statements it
 * runs. `open` registers a uniquely named Qt connection, opens it and applies engine settings. The
 * statement budget is armed by the outermost `BudgetScope`: SQLite interrupts from `onProgress`,
 * while PostgreSQL uses `statement_timeout` plus a `CancelWhenGone` watcher. `throwIfStopped`
 * turns a stop into `LimitError`. `FreeStatement` marks a client-written statement: it takes a
 * process turn and makes the SQLite authorizer stricter while it lives. Connections to the same
 * SQLite file share a `SharedFile` that holds a writer mutex and the grouped WAL sync done by
 * `syncCommits` after write commits.
 */
#include "Database.h"

#include "ClientStatements.h"
#include "PgQuery.h"
#include "TableFunctions.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>

namespace fleet::db {

// Tries the engine's text first, then Qt's, then a fixed phrase, so the message is never empty.
QString EngineMessage(const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    if (text.isEmpty()) text = error.text().trimmed();
    if (text.isEmpty()) text = QStringLiteral("database error");
    return text;
}

// The budget in seconds, fraction kept: 2500 ms reads "2.5 s".
QString BudgetMessage(std::chrono::milliseconds budget) {
    return QStringLiteral("the statement ran longer than its time budget of %1 s and was stopped")
        .arg(budget.count() / 1000.0);
}

void ThrowSqlError(const QSqlError& error) {
    // PostgreSQL's query_canceled: statement_timeout (the server cancels nothing else).
    if (error.nativeErrorCode() == QLatin1String("57014"))
        throw LimitError(QStringLiteral("the statement ran longer than its time budget and was "
                                        "stopped (%1)")
                             .arg(EngineMessage(error)));
    // Every other failure becomes a DbError with the engine's message.
    throw DbError(EngineMessage(error));
}

// What this process's connections to one SQLite file share.
struct SharedFile {
    // One writer turn. Recursive, so that a thread holding two connections to one file
    // meets SQLite's own busy handling as before, not a deadlock.
    std::recursive_timed_mutex writerTurn;
    // The group sync of the WAL: commits counted once they have returned, and how many of
    // them a finished sync covers.
    std::mutex syncMutex;
    // Woken when a sync finishes, successful or not.
    std::condition_variable syncDone;
    // Number handed to the last commit that asked for a sync.
    std::uint64_t commits = 0;
    // Highest commit number covered by a successful sync; it never decreases.
    std::uint64_t synced = 0;
    // True while one thread leads a sync; others wait instead of syncing as well.
    bool syncing = false;
    // Syncs attempted, failed ones included; read without syncMutex by walSyncCount.
    std::atomic<std::uint64_t> syncCount{0};
};

namespace {

// Qt keys connections by name, so each Database gets its own; the atomic counter keeps concurrent
// opens apart. The first name is fleet_db_1.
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

// The driver hands its handle in a QVariant tagged with a type name; any other type gives nullptr.
sqlite3* DriverHandle(const QSqlDatabase& db) {
    if (!db.driver()) return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

// Keyed by absolute path, so different spellings of one file share an entry. Entries are never
// removed, so the returned reference stays valid for the whole process.
SharedFile& SharedFileOf(const QString& file) {
    static std::mutex guard;
    static std::map<QString, std::unique_ptr<SharedFile>> files;
    std::lock_guard lock(guard);
    auto& shared = files[QFileInfo(file).absoluteFilePath()];
    if (!shared) shared = std::make_unique<SharedFile>();
    return *shared;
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
                // The local QSqlDatabase copy is dropped before removeDatabase, since Qt treats a
                // connection with live copies as still in use; the same order is kept on each
                // error path.
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(name);
                throw DbError(QStringLiteral("no SQLite database file given"));
            }
            // Creates the file's folder first; ":memory:" has no folder.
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
            // libpq gives up connecting after 10 seconds.
            db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        }
        if (!db.open()) {
            const QString message = EngineMessage(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw DbError(message);
        }
    }
    // Fetches the connection opened above without opening it again.
    std::unique_ptr<Database> result(
        new Database(QSqlDatabase::database(name, false), settings.engine, name));
    if (sqlite) {
        // Acknowledged writes must outlive a crash of the server process and a power cut
        // too. The engine syncs the WAL only at checkpoints (NORMAL); every write commit
        // is followed by syncCommits(), which the commits of many sessions share.
        Pragma(result->db_, QStringLiteral("PRAGMA busy_timeout = 10000"));
        Pragma(result->db_, QStringLiteral("PRAGMA journal_mode = WAL"));
        Pragma(result->db_, QStringLiteral("PRAGMA synchronous = NORMAL"));
        Pragma(result->db_, QStringLiteral("PRAGMA foreign_keys = ON"));
        sqlite3* handle = result->sqliteHandle();
        // Throwing here destroys the new Database, which removes its Qt connection.
        if (!handle) throw DbError(QStringLiteral("SQLite handle not available"));
        RegisterSqliteFunctions(handle);
    } else {
        // Notices below warning level are not sent to the client.
        Pragma(result->db_, QStringLiteral("SET client_min_messages TO warning"));
        // Values are written into statements as quoted literals; this makes a
        // backslash inside one an ordinary character whatever the server default.
        Pragma(result->db_, QStringLiteral("SET standard_conforming_strings TO on"));
    }
    return result;
}

Database::Database(QSqlDatabase db, Engine engine, QString connectionName)
    : db_(std::move(db)), engine_(engine), connectionName_(std::move(connectionName)) {}

// The statement cache and the kept control statements are released before the close.
Database::~Database() {
    // Prepared statements first: a connection closes only without them.
    cache_.reset();
    finalizeControl();
    if (db_.isOpen()) db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

void Database::setStatementLimits(std::chrono::milliseconds budget, std::size_t valueLength) {
    // A negative budget becomes 0, which means no deadline: onProgress checks only positive
    // budgets, and PostgreSQL reads a statement_timeout of 0 as no timeout.
    budget_ = std::max(budget, std::chrono::milliseconds(0));
    if (sqlite3* handle = sqliteHandle()) {
        // Often enough to stop within a fraction of a second, rarely enough to cost nothing.
        sqlite3_progress_handler(handle, 4000, &Database::onProgress, this);
        // A length of 0 leaves the engine's limit; larger values are capped at 1000000000 to fit
        // an int.
        if (valueLength > 0)
            sqlite3_limit(handle, SQLITE_LIMIT_LENGTH,
                          static_cast<int>(std::min<std::size_t>(valueLength, 1000000000)));
    } else if (engine_ == Engine::PostgreSQL) {
        execRaw(QStringLiteral("SET statement_timeout = %1").arg(budget_.count()));
    }
}

// A nonzero return makes SQLite abort the running statement; stopped_ records why, for
// throwIfStopped.
int Database::onProgress(void* self) {
    auto* db = static_cast<Database*>(self);
    // Outside any BudgetScope a statement is never interrupted.
    if (db->budgetDepth_ == 0) return 0;
    const auto now = std::chrono::steady_clock::now();
    if (db->budget_.count() > 0 && now > db->deadline_) {
        db->stopped_ = Stop::Budget;
        return 1;
    }
    // The client probe runs at most once per 250 ms, however often the handler fires.
    if (db->clientGone_ && now - db->lastProbe_ > std::chrono::milliseconds(250)) {
        db->lastProbe_ = now;
        if (db->clientGone_()) {
            db->stopped_ = Stop::ClientGone;
            return 1;
        }
    }
    return 0;
}

// Only the outermost scope starts the clock; nested scopes share its deadline. With a 5000 ms
// budget the deadline is five seconds after the outer scope opened.
Database::BudgetScope::BudgetScope(Database& db) : db_(db) {
    if (db_.budgetDepth_++ == 0) {
        db_.stopped_ = Stop::None;
        db_.lastProbe_ = std::chrono::steady_clock::now();
        db_.deadline_ = db_.lastProbe_ + db_.budget_;
        // SQLite asks from its progress handler; libpq blocks until the answer comes.
        if (db_.clientGone_)
            if (pg_conn* link = db_.pgHandle())
                db_.cancelWhenGone_ = std::make_unique<CancelWhenGone>(link, db_.clientGone_);
    }
}

Database::BudgetScope::~BudgetScope() {
    // When the outermost scope ends, a cancel by the watcher becomes Stop::ClientGone, so
    // throwIfStopped still reports it once the watcher is gone.
    if (--db_.budgetDepth_ == 0 && db_.cancelWhenGone_) {
        if (db_.cancelWhenGone_->fired()) db_.stopped_ = Stop::ClientGone;
        db_.cancelWhenGone_.reset();
    }
}

void Database::throwIfStopped() const {
    // The live watcher is checked before stopped_, which is only updated when the outermost scope
    // ends.
    if (cancelWhenGone_ && cancelWhenGone_->fired())
        throw LimitError(QStringLiteral("the statement was stopped: its client has gone"));
    switch (stopped_) {
    case Stop::Budget:
        throw LimitError(BudgetMessage(budget_));
    case Stop::ClientGone:
        throw LimitError(QStringLiteral("the statement was stopped: its client has gone"));
    case Stop::None:
        break;
    }
}

namespace {

// What sessions' statements may call: the core, date, aggregate, window, math and JSON
// functions of SQLite and our own; not fts3_tokenizer, load_extension and the like.
bool IsAllowedFunction(const char* name) {
    // Built once, on the first call.
    static const QSet<QByteArray> allowed = [] {
        QSet<QByteArray> set;
        for (const char* n : {"abs",
                              "changes",
                              "char",
                              "coalesce",
                              "concat",
                              "concat_ws",
                              "format",
                              "glob",
                              "hex",
                              "ifnull",
                              "iif",
                              "instr",
                              "last_insert_rowid",
                              "length",
                              "like",
                              "likelihood",
                              "likely",
                              "lower",
                              "ltrim",
                              "max",
                              "min",
                              "nullif",
                              "octet_length",
                              "printf",
                              "quote",
                              "random",
                              "randomblob",
                              "replace",
                              "round",
                              "rtrim",
                              "sign",
                              "soundex",
                              "substr",
                              "substring",
                              "total_changes",
                              "trim",
                              "typeof",
                              "unhex",
                              "unicode",
                              "unlikely",
                              "upper",
                              "zeroblob",
                              "avg",
                              "count",
                              "group_concat",
                              "string_agg",
                              "sum",
                              "total",
                              "date",
                              "time",
                              "datetime",
                              "julianday",
                              "unixepoch",
                              "strftime",
                              "timediff",
                              "current_date",
                              "current_time",
                              "current_timestamp",
                              "row_number",
                              "rank",
                              "dense_rank",
                              "percent_rank",
                              "cume_dist",
                              "ntile",
                              "lag",
                              "lead",
                              "first_value",
                              "last_value",
                              "nth_value",
                              "acos",
                              "acosh",
                              "asin",
                              "asinh",
                              "atan",
                              "atan2",
                              "atanh",
                              "ceil",
                              "ceiling",
                              "cos",
                              "cosh",
                              "degrees",
                              "exp",
                              "floor",
                              "ln",
                              "log",
                              "log10",
                              "log2",
                              "mod",
                              "pi",
                              "pow",
                              "power",
                              "radians",
                              "sin",
                              "sinh",
                              "sqrt",
                              "tan",
                              "tanh",
                              "trunc",
                              "json",
                              "jsonb",
                              "json_array",
                              "json_array_length",
                              "json_extract",
                              "json_insert",
                              "json_object",
                              "json_patch",
                              "json_remove",
                              "json_replace",
                              "json_set",
                              "json_type",
                              "json_valid",
                              "json_quote",
                              "json_group_array",
                              "json_group_object",
                              "json_each",
                              "json_tree",
                              "funsex"})
            set.insert(QByteArray(n));
        return set;
    }();
    // Names are compared in lower case, so "ABS" passes; a null name is refused.
    return name && allowed.contains(QByteArray(name).toLower());
}

// Only TLogin.Pass, TLogin.Salt and TSendSet.SendPass count, whatever their case.
bool IsCredentialColumn(const char* table, const char* column) {
    if (!table || !column) return false;
    const QByteArray t = QByteArray(table).toLower(), c = QByteArray(column).toLower();
    return (t == "tlogin" && (c == "pass" || c == "salt")) || (t == "tsendset" && c == "sendpass");
}

} // namespace

int Database::authorize(void* self, int action, const char* a1, const char* a2, const char*,
                        const char*) {
    // free_ is true while a FreeStatement marks the running statement as written by a client.
    const bool free = static_cast<Database*>(self)->free_;
    switch (action) {
    case SQLITE_ATTACH: // VACUUM too, which attaches its copy
    case SQLITE_DETACH:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
        // Refused for every statement, client-written or not.
        return SQLITE_DENY;
    case SQLITE_PRAGMA: {
        const QByteArray name = QByteArray(a1).toLower();
        if (name == "query_only") return SQLITE_OK; // the read-only transaction's own
        if (free || name == "writable_schema") return SQLITE_DENY;
        return SQLITE_OK;
    }
    case SQLITE_FUNCTION:
        // The function list applies to every statement, not only client-written ones.
        return IsAllowedFunction(a2) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_READ:
        // IGNORE makes SQLite read the credential column as NULL, so a client's query still runs
        // but shows no credentials.
        return free && IsCredentialColumn(a1, a2) ? SQLITE_IGNORE : SQLITE_OK;
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
        // Temporary objects may be made and dropped only by the server's own statements.
        return free ? SQLITE_DENY : SQLITE_OK;
    default:
        return SQLITE_OK;
    }
}

void Database::restrictSql() {
    if (sqlite3* handle = sqliteHandle()) {
        // The callback gets this Database, through which it reads free_. On PostgreSQL nothing is
        // installed.
        sqlite3_set_authorizer(handle, &Database::authorize, this);
        // Belt and braces: the two-argument form of fts3_tokenizer stays off.
        sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    }
}

// The previous mode is saved and restored, so scopes nest. A turn is taken only when moving from
// server to client mode, so nested client scopes share one turn.
Database::FreeStatement::FreeStatement(Database& db, bool free) : db_(db), saved_(db.free_) {
    if (free && !saved_) {
        // Waiting counts against the same budget as running would.
        const auto now = std::chrono::steady_clock::now();
        // Without a budget the wait has no deadline and ends only with a turn or the client's
        // leaving.
        TakeClientStatementTurn(db_.budget_.count() > 0
                                    ? now + db_.budget_
                                    : std::chrono::steady_clock::time_point::max(),
                                db_.clientGone_);
        // Set only after a turn was granted. If TakeClientStatementTurn throws, the constructor
        // ends before free_ changes and no turn is given back.
        turn_ = true;
    }
    db_.free_ = free;
}

Database::FreeStatement::~FreeStatement() {
    db_.free_ = saved_;
    if (turn_) GiveBackClientStatementTurn();
}

void Database::execRaw(const QString& sql) {
    if (engine_ == Engine::PostgreSQL) {
        // PostgreSQL statements go to PgExec as UTF-8; SQLite ones run through QSqlQuery.
        PgExec(*this, sql.toUtf8());
        return;
    }
    QSqlQuery q(db_);
    if (!q.exec(sql)) ThrowSqlError(q.lastError());
}

sqlite3* Database::sqliteHandle() const {
    return engine_ == Engine::SQLite && db_.isOpen() ? DriverHandle(db_) : nullptr;
}

pg_conn* Database::pgHandle() const {
    if (engine_ != Engine::PostgreSQL || !db_.isOpen() || !db_.driver()) return nullptr;
    const QVariant handle = db_.driver()->handle();
    // The driver names libpq's struct by its typedef or by its tag.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<pg_conn* const*>(handle.constData());
}

// Only PostgreSQL connections can be lost. A connection without a usable libpq handle counts as
// lost.
bool Database::connectionLost(bool probe) const {
    if (engine_ != Engine::PostgreSQL) return false;
    pg_conn* link = pgHandle();
    if (!link) return true;
    // A server that ends its sessions sends the error first and closes afterwards; libpq
    // only sees the close when it reads again, which this non-blocking read does.
    if (probe && PQstatus(link) == CONNECTION_OK) PQconsumeInput(link);
    return PQstatus(link) == CONNECTION_BAD;
}

// Only SQLite caches prepared control statements; other engines run the text each time.
void Database::execControl(const std::string& sql) {
    sqlite3* handle = sqliteHandle();
    if (!handle) {
        execRaw(QString::fromStdString(sql));
        return;
    }
    // The cache belongs to one handle; once the handle differs, the old statements are finalized
    // before any is reused.
    if (handle != controlHandle_) {
        finalizeControl();
        controlHandle_ = handle;
    }
    sqlite3_stmt* stmt = nullptr;
    // A linear scan over at most 16 texts.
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
    // Any result other than DONE or ROW is an error. Its text is read before reset or finalize can
    // change the handle's error state.
    if (step != SQLITE_DONE && step != SQLITE_ROW)
        message = QString::fromUtf8(sqlite3_errmsg(handle));
    // Kept statements are reset so they can run again.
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
    // Clearing the handle makes the next execControl start a fresh cache.
    controlHandle_ = nullptr;
}

SharedFile& Database::shared() {
    // Looked up once and then reused.
    if (!shared_) shared_ = &SharedFileOf(db_.databaseName());
    return *shared_;
}

std::recursive_timed_mutex& Database::writerTurn() {
    return shared().writerTurn;
}

// Group commit: commit 1 leads a sync covering 1. Meanwhile commits 2 and 3 wait. When it ends,
// commit 2 leads one sync covering 3, and commit 3 then finds itself covered and returns without
// syncing.
void Database::syncCommits() {
    sqlite3* handle = sqliteHandle();
    // Only SQLite connections sync here.
    if (!handle) return;
    SharedFile& file = shared();
    std::unique_lock lock(file.syncMutex);
    const std::uint64_t mine = ++file.commits;
    while (file.synced < mine) {
        if (file.syncing) {
            file.syncDone.wait(lock);
            continue;
        }
        // Lead a sync: it covers every commit counted so far, all of which have returned.
        file.syncing = true;
        const std::uint64_t covers = file.commits;
        // The mutex is released during the sync, so further commits can count themselves and wait
        // for the next one.
        lock.unlock();
        // Without a WAL (a file system that cannot share memory keeps the rollback
        // journal) there is nothing to sync here; the engine syncs the journal itself.
        sqlite3_file* wal = nullptr;
        // Fetches the journal file, which is the WAL in WAL mode; without one, nothing is synced
        // and rc stays as returned.
        int rc = sqlite3_file_control(handle, "main", SQLITE_FCNTL_JOURNAL_POINTER, &wal);
        if (rc == SQLITE_OK && wal && wal->pMethods)
            rc = wal->pMethods->xSync(wal, SQLITE_SYNC_NORMAL);
        // Counted whether or not the sync succeeded.
        file.syncCount.fetch_add(1, std::memory_order_relaxed);
        lock.lock();
        file.syncing = false;
        // max keeps synced from going backwards.
        if (rc == SQLITE_OK) file.synced = std::max(file.synced, covers);
        file.syncDone.notify_all();
        // The waiters covered by a failed sync lead the next one themselves.
        if (rc != SQLITE_OK)
            throw DbError(QStringLiteral("the write-ahead log could not be synced: %1")
                              .arg(QString::fromUtf8(sqlite3_errstr(rc))));
    }
}

std::uint64_t Database::walSyncCount() {
    // Always 0 for PostgreSQL.
    return engine_ == Engine::SQLite ? shared().syncCount.load() : 0;
}

} // namespace fleet::db
