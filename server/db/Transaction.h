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
    bool restoreQueryOnly_ = false; // SQLite: query_only was off before a ReadOnly transaction
    // SQLite: the turn of this process's writers of the same file, held from BEGIN to the
    // end. Writers queue on it instead of in SQLite's busy handler, which sleeps and retries.
    std::unique_lock<std::recursive_timed_mutex> writerTurn_;
};

} // namespace fleet::db
