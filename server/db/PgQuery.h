#pragma once
// PostgreSQL read straight through libpq, on the connection the Qt driver opened, as SQLite is
// read through its C API: a statement's rows come one at a time (single-row mode), so a large
// answer is never held whole, and each value is taken from the engine's text without the
// driver's result objects in between. Values read as QVariant are those the Qt driver gives.

#include "StatementRunner.h"

#include <QByteArray>

#include <deque>
#include <memory>
#include <vector>

struct pg_result;

namespace fleet::db {

class PgRow;

/// One statement sent on a PostgreSQL connection. While its rows are unread the connection is
/// its own; a statement started meanwhile (from a row sink) first reads them into memory.
class PgQuery {
public:
    /// Sends `sql` (UTF-8, values written in as literals) and waits for its first result.
    /// Throws DbError with the engine's message when it fails.
    PgQuery(Database& db, const QByteArray& sql);
    /// A query whose rows were not all read is cancelled and its results dropped.
    ~PgQuery();
    PgQuery(const PgQuery&) = delete;
    PgQuery& operator=(const PgQuery&) = delete;

    /// True when the statement answers rows (a select, or a write with RETURNING).
    bool isSelect() const { return select_; }
    std::vector<Column> columns() const;
    /// Rows a write changed (0 for a select).
    int affected() const { return affected_; }

    /// Steps to the next row; false after the last. Throws DbError when the engine fails
    /// midway (a cancel, the time budget, a failing expression).
    bool next();
    /// The current row, valid until the next step.
    const ResultRow& row() const;
    /// Reads the remaining results, checking them for an error.
    void finish();

    /// Reads what is left of the statement into memory, so that another statement may use
    /// the connection.
    void buffer();

private:
    struct ResultFree {
        void operator()(pg_result* result) const;
    };
    using Result = std::unique_ptr<pg_result, ResultFree>;

    Result take(); // the next result of the statement (buffered or from the connection)
    void check(const Result& result);
    void release(); // the connection is free again
    void abandon();

    Database& db_;
    std::deque<Result> buffered_;
    Result current_;
    std::unique_ptr<PgRow> row_;
    bool select_ = false;
    bool complete_ = false; // the statement's last result has come (no rows are pending)
    bool ownsLink_ = false; // results are still due on the connection
    bool started_ = false;  // the first row of current_ is not yet stepped to
    int affected_ = 0;
};

/// Runs statements without rows (transaction control, settings) on a PostgreSQL connection.
/// Throws DbError (LimitError for a statement stopped by its time budget).
void PgExec(Database& db, const QByteArray& sql);

} // namespace fleet::db
