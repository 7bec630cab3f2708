#include "Transaction.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <chrono>
#include <map>
#include <memory>

namespace fleet::db {

namespace {

QString SavepointName(int level) {
    return QStringLiteral("fleet_sp%1").arg(level);
}

bool QueryOnly(Database& db) {
    QSqlQuery q(db.sql());
    if (!q.exec(QStringLiteral("PRAGMA query_only")) || !q.next()) ThrowSqlError(q.lastError());
    return q.value(0).toInt() != 0;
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

// As long as SQLite's own busy timeout: past it the writer goes ahead and meets that.
constexpr std::chrono::seconds kWriterTurnWait{10};

} // namespace

Transaction::Transaction(Database& db, Mode mode)
    : db_(db), mode_(mode), level_(db.transactionDepth_ + 1) {
    const bool pg = db_.engine() == Engine::PostgreSQL;
    if (level_ == 1) {
        if (pg)
            db_.execRaw(mode_ == Mode::ReadOnly ? QStringLiteral("BEGIN READ ONLY")
                                                : QStringLiteral("BEGIN"));
        else {
            if (mode_ == Mode::Write) {
                writerTurn_ = std::unique_lock(WriterTurnOf(db_.sql().databaseName()),
                                               std::defer_lock);
                (void)writerTurn_.try_lock_for(kWriterTurnWait);
            }
            db_.execRaw(mode_ == Mode::Write ? QStringLiteral("BEGIN IMMEDIATE")
                                             : QStringLiteral("BEGIN"));
        }
    } else {
        db_.execRaw(QStringLiteral("SAVEPOINT ") + SavepointName(level_));
        if (pg && mode_ == Mode::ReadOnly) {
            try {
                db_.execRaw(QStringLiteral("SET TRANSACTION READ ONLY"));
            } catch (...) {
                db_.execRaw(QStringLiteral("ROLLBACK TO SAVEPOINT ") + SavepointName(level_));
                db_.execRaw(QStringLiteral("RELEASE SAVEPOINT ") + SavepointName(level_));
                throw;
            }
        }
    }
    db_.transactionDepth_ = level_;
    active_ = true;
    if (!pg && mode_ == Mode::ReadOnly && !QueryOnly(db_)) {
        restoreQueryOnly_ = true;
        db_.execRaw(QStringLiteral("PRAGMA query_only = ON"));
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
        db_.execRaw(QStringLiteral("PRAGMA query_only = OFF"));
    }
    // Whatever happens below, this level is over: a failed COMMIT leaves the engine
    // to end the transaction, and the next level up rolls back.
    active_ = false;
    db_.transactionDepth_ = level_ - 1;
    if (level_ == 1) {
        // The writer turn ends with the transaction, whichever way it ends.
        struct EndTurn {
            std::unique_lock<std::recursive_timed_mutex>& turn;
            ~EndTurn() {
                if (turn.owns_lock()) turn.unlock();
            }
        } endTurn{writerTurn_};
        if (commit) {
            QSqlQuery q(db_.sql());
            if (!q.exec(QStringLiteral("COMMIT"))) {
                const QSqlError error = q.lastError();
                QSqlQuery undo(db_.sql());
                undo.exec(QStringLiteral("ROLLBACK"));
                ThrowSqlError(error);
            }
        } else {
            db_.execRaw(QStringLiteral("ROLLBACK"));
        }
    } else {
        const QString name = SavepointName(level_);
        if (!commit) db_.execRaw(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
        db_.execRaw(QStringLiteral("RELEASE SAVEPOINT ") + name);
    }
}

} // namespace fleet::db
