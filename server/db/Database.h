#pragma once
// One database connection of one session (or tool), on SQLite or PostgreSQL.
// A Database belongs to the thread that opened it, as Qt Sql connections do.

#include <QSqlDatabase>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class QSqlError;
struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;

namespace fleet::db {

class CancelWhenGone;
class PgQuery;
class RowSink;

enum class Engine { SQLite, PostgreSQL };

struct ConnectionSettings {
    Engine engine = Engine::SQLite;
    QString sqliteFile; // SQLite: the database file (created when missing)
    QString host;       // PostgreSQL
    int port = 5432;
    QString database;
    QString user;
    QString password;       // plain here; enciphered only in the settings file
    bool localAuth = false; // the engine's own local authentication, no password
};

/// A statement or connection failure, carrying the engine's message.
struct SharedFile;

class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit DbError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

/// A statement stopped by a limit of the server (its time budget, its client gone, an
/// answer too large); the message says which, for the client to show.
class LimitError : public DbError {
public:
    using DbError::DbError;
};

/// The engine's own text of a Qt Sql error (Qt's generic wrapper text only when the
/// engine gave none).
QString EngineMessage(const QSqlError& error);
/// Throws DbError with the engine's text of `error`.
[[noreturn]] void ThrowSqlError(const QSqlError& error);

class Database {
public:
    /// Opens a new connection (WAL, foreign keys, busy timeout on SQLite).
    /// Throws DbError with the engine's message when it cannot.
    static std::unique_ptr<Database> open(const ConnectionSettings& settings);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Engine engine() const { return engine_; }
    QSqlDatabase& sql() { return db_; }
    bool isOpen() const { return db_.isOpen(); }

    /// The signed-in user of the session that owns this connection; procedures read it.
    /// Empty while nobody is signed in.
    const QString& userId() const { return userId_; }
    void setUserId(const QString& userId) { userId_ = userId; }
    /// The address of that session's client, for the audit log.
    const QString& clientAddress() const { return clientAddress_; }
    void setClientAddress(const QString& address) { clientAddress_ = address; }

    /// Runs one statement without parameters or result (DDL, pragmas, transaction control).
    void execRaw(const QString& sql);

    /// The time a statement of a client may run (zero: no limit) and the largest text or
    /// blob a statement may make (zero: the engine's own). SQLite stops a statement from
    /// its progress handler, PostgreSQL with statement_timeout.
    void setStatementLimits(std::chrono::milliseconds budget, std::size_t valueLength = 0);
    std::chrono::milliseconds statementBudget() const { return budget_; }
    /// Asked now and then while a statement runs on SQLite: true stops it (its client has
    /// gone).
    void setClientGoneProbe(std::function<bool()> probe) { clientGone_ = std::move(probe); }
    /// Held while a client's statement or procedure runs: the budget counts from the
    /// outermost one.
    class BudgetScope {
    public:
        explicit BudgetScope(Database& db);
        ~BudgetScope();
        BudgetScope(const BudgetScope&) = delete;
        BudgetScope& operator=(const BudgetScope&) = delete;

    private:
        Database& db_;
    };
    /// Throws LimitError when the last statement was stopped by a limit.
    void throwIfStopped() const;

    /// For the connections of client sessions. SQLite: an authorizer refuses ATTACH (and so
    /// VACUUM), virtual tables, PRAGMA writable_schema and any function not on its
    /// allow-list; inside a free statement it also refuses every PRAGMA and temporary
    /// object, and the credential columns read as NULL.
    void restrictSql();
    /// Held while a statement text that a client wrote runs (ResultData, operations 5, 6,
    /// 110, 200, 201); a procedure it calls runs as trusted code again.
    class FreeStatement {
    public:
        explicit FreeStatement(Database& db, bool free = true);
        ~FreeStatement();
        FreeStatement(const FreeStatement&) = delete;
        FreeStatement& operator=(const FreeStatement&) = delete;

    private:
        Database& db_;
        bool saved_;
        bool turn_ = false; // holds one of the process's turns of client statements
    };
    bool inFreeStatement() const { return free_; }

    /// While a procedure answers a caller that reads rows as they come (ResultData): where
    /// the procedure's list may go straight, once (`Statement::answer`); nullptr otherwise.
    RowSink* answerSink() const { return answerSink_; }
    void setAnswerSink(RowSink* sink) { answerSink_ = sink; }

    /// Depth of the transactions opened with `Transaction` (0 = autocommit).
    int transactionDepth() const { return transactionDepth_; }

    /// The engine handle of an SQLite connection, nullptr on PostgreSQL or when closed.
    sqlite3* sqliteHandle() const;
    /// The libpq connection of a PostgreSQL connection, nullptr on SQLite or when closed.
    pg_conn* pgHandle() const;
    /// PostgreSQL: the server is gone from under the connection (restarted, unreachable);
    /// the connection is of no further use. `probe` (after a failure) reads the socket once
    /// to notice a close that came after the error. Always false on SQLite.
    bool connectionLost(bool probe = false) const;

    /// What a layer above keeps for this connection between statements (the statement
    /// runner's parsed texts and prepared statements). It is dropped before the connection
    /// closes, so it may hold the engine's statement handles.
    class Cache {
    public:
        virtual ~Cache() = default;
    };
    Cache* cache() const { return cache_.get(); }
    void setCache(std::unique_ptr<Cache> cache) { cache_ = std::move(cache); }

    /// SQLite: returns once every write committed on this file so far, by any connection of
    /// the process, is on disk. Commits that return meanwhile share one sync of the WAL.
    /// A no-op on PostgreSQL, which syncs its own commits.
    void syncCommits();
    /// SQLite: how many syncs of the WAL syncCommits() has made on this file in this process.
    std::uint64_t walSyncCount();

private:
    friend class Transaction;
    friend class WithoutSavepoints;
    friend class PgQuery;
    friend void PgExec(Database& db, const QByteArray& sql);
    Database(QSqlDatabase db, Engine engine, QString connectionName);
    /// SQLite: runs transaction control or a pragma straight on the engine handle, without a
    /// query object, prepared once per connection; PostgreSQL: as execRaw.
    void execControl(const std::string& sql);
    void finalizeControl();
    /// SQLite: the turn that this process's writers of the same file take (Transaction).
    std::recursive_timed_mutex& writerTurn();
    SharedFile& shared();

    static int onProgress(void* self);
    static int authorize(void* self, int action, const char* a1, const char* a2, const char* a3,
                         const char* a4);

    bool free_ = false;

    QSqlDatabase db_;
    Engine engine_;
    QString connectionName_;
    std::chrono::milliseconds budget_{0};
    std::function<bool()> clientGone_;
    int budgetDepth_ = 0;
    std::chrono::steady_clock::time_point deadline_{};
    std::chrono::steady_clock::time_point lastProbe_{};
    std::unique_ptr<CancelWhenGone> cancelWhenGone_; // PostgreSQL, while a budget scope runs
    enum class Stop { None, Budget, ClientGone } stopped_ = Stop::None;
    QString userId_;
    QString clientAddress_;
    int transactionDepth_ = 0;
    int flatFrom_ = 0;         // WithoutSavepoints: levels deeper than this make no savepoint
    bool flatSpoiled_ = false; // one of those levels ended without commit
    // SQLite: prepared transaction control and pragmas, with the connection they belong to.
    std::vector<std::pair<std::string, sqlite3_stmt*>> control_;
    sqlite3* controlHandle_ = nullptr;
    SharedFile* shared_ = nullptr;
    std::unique_ptr<Cache> cache_;
    PgQuery* pgReading_ = nullptr; // PostgreSQL: the statement whose rows are being read
    RowSink* answerSink_ = nullptr;
};

} // namespace fleet::db
