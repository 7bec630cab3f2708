#pragma once
// What the statements that clients write share across the process: a number of turns, so that
// a few heavy reads cannot take every core and all the memory at once, and (PostgreSQL) a
// watcher that cancels a running statement once its client has gone.

#include <chrono>
#include <functional>
#include <memory>

namespace fleet::db {

/// The turns of client statements in the process (at least 1).
void SetClientStatementTurns(int turns);
int ClientStatementTurns();
/// Statements holding a turn, and those waiting for one (for tests and the log).
int ClientStatementsRunning();
int ClientStatementsWaiting();

/// Waits for a turn until `until`, asking `gone` (when set) now and then whether the client
/// has left. Throws LimitError when no turn came or the client left.
void TakeClientStatementTurn(std::chrono::steady_clock::time_point until,
                             const std::function<bool()>& gone);
void GiveBackClientStatementTurn();

/// PostgreSQL: while this lives, a watcher thread asks `gone` a few times a second and
/// cancels the statement running on `connection` (a PGconn) once it answers true.
class CancelWhenGone {
public:
    CancelWhenGone(void* connection, std::function<bool()> gone);
    ~CancelWhenGone();
    CancelWhenGone(const CancelWhenGone&) = delete;
    CancelWhenGone& operator=(const CancelWhenGone&) = delete;
    /// Whether the watcher has cancelled (the client had gone).
    bool fired() const;

    struct Entry; // what the watcher holds

private:
    std::shared_ptr<Entry> entry_;
};

} // namespace fleet::db
