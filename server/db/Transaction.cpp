#include "Transaction.h"

#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace fleet::db {

namespace {

bool QueryOnly(Database& db) {
    if (sqlite3* handle = db.sqliteHandle()) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(handle, "PRAGMA query_only", -1, &stmt, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
        const bool on = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) != 0;
        sqlite3_finalize(stmt);
        return on;
    }
    QSqlQuery q(db.sql());
    if (!q.exec(QStringLiteral("PRAGMA query_only")) || !q.next()) ThrowSqlError(q.lastError());
    return q.value(0).toInt() != 0;
}

// As long as SQLite's own busy timeout: past it the writer goes ahead and meets that.
constexpr std::chrono::seconds kWriterTurnWait{10};

} // namespace

void Transaction::savepoint(const char* verb) {
    db_.execControl(std::string(verb) + " fleet_sp" + std::to_string(level_));
}

Transaction::Transaction(Database& db, Mode mode)
    : db_(db), mode_(mode), level_(db.transactionDepth_ + 1) {
    const bool pg = db_.engine() == Engine::PostgreSQL;
    if (level_ == 1) {
        if (pg)
            db_.execControl(mode_ == Mode::ReadOnly ? "BEGIN READ ONLY" : "BEGIN");
        else {
            if (mode_ == Mode::Write) {
                writerTurn_ = std::unique_lock(db_.writerTurn(), std::defer_lock);
                (void)writerTurn_.try_lock_for(kWriterTurnWait);
            }
            db_.execControl(mode_ == Mode::Write ? "BEGIN IMMEDIATE" : "BEGIN");
        }
    } else if (db_.flatFrom_ > 0 && level_ > db_.flatFrom_ && mode_ != Mode::ReadOnly) {
        flat_ = true;
    } else {
        savepoint("SAVEPOINT");
        if (pg && mode_ == Mode::ReadOnly) {
            try {
                db_.execControl("SET TRANSACTION READ ONLY");
            } catch (...) {
                savepoint("ROLLBACK TO SAVEPOINT");
                savepoint("RELEASE SAVEPOINT");
                throw;
            }
        }
    }
    db_.transactionDepth_ = level_;
    active_ = true;
    if (!pg && mode_ == Mode::ReadOnly && !QueryOnly(db_)) {
        restoreQueryOnly_ = true;
        db_.execControl("PRAGMA query_only = ON");
    }
}

Transaction::~Transaction() {
    if (!active_) return;
    try {
        finish(false);
    } catch (...) {
        // Nothing can be reported from a destructor; the engine ends a broken
        // transaction when the connection closes.
    }
}

void Transaction::commit() {
    finish(mode_ != Mode::ReadOnly || level_ == 1);
}

void Transaction::rollback() {
    finish(false);
}

void Transaction::finish(bool commit) {
    if (!active_) throw DbError(QStringLiteral("transaction already ended"));
    if (db_.transactionDepth_ != level_)
        throw DbError(QStringLiteral("transactions must end in the reverse order of opening"));
    if (restoreQueryOnly_) {
        restoreQueryOnly_ = false;
        db_.execControl("PRAGMA query_only = OFF");
    }
    // Whatever happens below, this level is over: a failed COMMIT leaves the engine
    // to end the transaction, and the next level up rolls back.
    active_ = false;
    db_.transactionDepth_ = level_ - 1;
    if (level_ == 1) {
        endTransaction(commit);
        // Outside the writer turn, so that the next writer goes on while this one waits
        // for the disk.
        if (commit && mode_ == Mode::Write) db_.syncCommits();
    } else if (flat_) {
        if (!commit) db_.flatSpoiled_ = true;
    } else {
        if (!commit) savepoint("ROLLBACK TO SAVEPOINT");
        savepoint("RELEASE SAVEPOINT");
    }
}

WithoutSavepoints::WithoutSavepoints(Database& db)
    : db_(db), savedFrom_(db.flatFrom_), savedSpoiled_(db.flatSpoiled_) {
    if (db_.flatFrom_ == 0) {
        db_.flatFrom_ = std::max(db_.transactionDepth_, 1);
        db_.flatSpoiled_ = false;
    }
}

WithoutSavepoints::~WithoutSavepoints() {
    // An enclosing WithoutSavepoints keeps what happened under this one.
    const bool spoiled = db_.flatSpoiled_;
    db_.flatFrom_ = savedFrom_;
    db_.flatSpoiled_ = savedFrom_ > 0 ? savedSpoiled_ || spoiled : savedSpoiled_;
}

void Transaction::endTransaction(bool commit) {
    // The writer turn ends with the transaction, whichever way it ends.
    struct EndTurn {
        std::unique_lock<std::recursive_timed_mutex>& turn;
        ~EndTurn() {
            if (turn.owns_lock()) turn.unlock();
        }
    } endTurn{writerTurn_};
    if (commit) {
        try {
            db_.execControl("COMMIT");
        } catch (const DbError&) {
            try {
                db_.execControl("ROLLBACK");
            } catch (const DbError&) {
                // The engine may have ended the transaction itself; the COMMIT's error
                // is the one to report.
            }
            throw;
        }
    } else {
        db_.execControl("ROLLBACK");
    }
}

} // namespace fleet::db
