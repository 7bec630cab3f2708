#pragma once
// A scoped transaction: commits on commit(), rolls back in its destructor otherwise.
// Inside an open transaction of the same Database it becomes a savepoint, on both
// engines, so a procedure called by another procedure can fail alone.

#include "Database.h"

#include <mutex>

namespace fleet::db {

class Transaction {
public:
    enum class Mode {
        Write,   // SQLite takes the write lock at once (BEGIN IMMEDIATE): no upgrade deadlock
        Read,    // a plain deferred transaction
        ReadOnly // the engine refuses every change (PostgreSQL READ ONLY, SQLite query_only)
    };

    explicit Transaction(Database& db, Mode mode = Mode::Write);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    /// Makes the work permanent (or part of the enclosing transaction). A read-only
    /// savepoint is rolled back instead: it changed nothing and must not leave its
    /// read-only mode to the enclosing transaction.
    void commit();
    /// Undoes the work now; the destructor then does nothing.
    void rollback();

    bool isNested() const { return level_ > 1; }
    bool isActive() const { return active_; }

private:
    void finish(bool commit);
    /// The outermost level: COMMIT or ROLLBACK, and the writer turn handed on.
    void endTransaction(bool commit);
    /// Runs `verb` on this level's savepoint ("SAVEPOINT", "RELEASE SAVEPOINT" ...).
    void savepoint(const char* verb);
    Database& db_;
    Mode mode_;
    int level_;
    bool active_ = false;
    bool flat_ = false;             // opened under WithoutSavepoints: no savepoint of its own
    bool restoreQueryOnly_ = false; // SQLite: query_only was off before a ReadOnly transaction
    // SQLite: the turn of this process's writers of the same file, held from BEGIN to the
    // end. Writers queue on it instead of in SQLite's busy handler, which sleeps and retries.
    std::unique_lock<std::recursive_timed_mutex> writerTurn_;
};

/// While held, the transactions opened inside the current one make no savepoints: their work
/// is the current transaction's, and one that ends without commit (an error, a rollback)
/// spoils the whole. For all-or-nothing work that is done again with savepoints when it
/// fails (the workbook import): on PostgreSQL a savepoint costs two round trips, and a row
/// changed under many savepoints (a code counter) grows slower to change each time.
/// Read-only transactions keep their savepoints.
class WithoutSavepoints {
public:
    explicit WithoutSavepoints(Database& db);
    ~WithoutSavepoints();
    WithoutSavepoints(const WithoutSavepoints&) = delete;
    WithoutSavepoints& operator=(const WithoutSavepoints&) = delete;

    /// True once a transaction opened under it ended without commit.
    bool spoiled() const { return db_.flatSpoiled_; }

private:
    Database& db_;
    int savedFrom_;
    bool savedSpoiled_;
};

} // namespace fleet::db
