/*
 * Limits how many client-written statements run at once, and cancels PostgreSQL statements whose
 * client has left. The turn counter is one process-wide `Turns`, guarded by a mutex and a
 * condition variable. Every successful `TakeClientStatementTurn` must be matched by exactly one
 * `GiveBackClientStatementTurn`. `CancelWhenGone` hands an `Entry` (a libpq cancel object plus the
 * `gone` probe) to a single `Watcher` thread when constructed and takes it back when destroyed.
 * The watcher polls each entry's probe, cancels, sets `fired` and drops the entry once the probe
 * answers true.
 */
#include "ClientStatements.h"

#include "Database.h"

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace fleet::db {

namespace {

// How often a waiting statement or the watcher asks whether a client has gone.
constexpr std::chrono::milliseconds kProbeEvery{250};

// running may exceed limit for a while after the limit is lowered, until enough turns are given
// back.
struct Turns {
    std::mutex mutex;
    std::condition_variable freed;
    int limit = 8;
    int running = 0;
    int waiting = 0;
};

Turns& SharedTurns() {
    static Turns turns;
    return turns;
}

} // namespace

void SetClientStatementTurns(int turns) {
    Turns& t = SharedTurns();
    {
        std::lock_guard lock(t.mutex);
        // A limit of 0 or below becomes 1, so some statement can always run.
        t.limit = std::max(1, turns);
    }
    // All waiters are woken because a raised limit can free several turns at once.
    t.freed.notify_all();
}

int ClientStatementTurns() {
    Turns& t = SharedTurns();
    std::lock_guard lock(t.mutex);
    return t.limit;
}

int ClientStatementsRunning() {
    Turns& t = SharedTurns();
    std::lock_guard lock(t.mutex);
    return t.running;
}

int ClientStatementsWaiting() {
    Turns& t = SharedTurns();
    std::lock_guard lock(t.mutex);
    return t.waiting;
}

void TakeClientStatementTurn(std::chrono::steady_clock::time_point until,
                             const std::function<bool()>& gone) {
    Turns& t = SharedTurns();
    std::unique_lock lock(t.mutex);
    if (t.running < t.limit) {
        ++t.running;
        return;
    }
    // Counted so ClientStatementsWaiting can report it; each way out of the loop below takes it
    // back.
    ++t.waiting;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) {
            --t.waiting;
            throw LimitError(QStringLiteral("the server is busy with %1 other statements and "
                                            "this one got no turn within its time budget")
                                 .arg(t.running));
        }
        // Sleeps at most 250 ms or until the deadline, whichever is sooner: with 100 ms left it
        // waits 100 ms. This is how the client is probed even if no turn is freed.
        t.freed.wait_for(lock,
                         std::min<std::chrono::steady_clock::duration>(kProbeEvery, until - now));
        if (t.running < t.limit) break;
        if (gone) {
            // The probe runs without the mutex, so a slow probe does not hold up threads taking or
            // giving back turns; the limit is checked again after relocking.
            lock.unlock();
            const bool left = gone();
            lock.lock();
            if (left) {
                --t.waiting;
                throw LimitError(QStringLiteral("the statement was stopped: its client has gone"));
            }
            if (t.running < t.limit) break;
        }
    }
    --t.waiting;
    ++t.running;
}

void GiveBackClientStatementTurn() {
    Turns& t = SharedTurns();
    {
        std::lock_guard lock(t.mutex);
        // Must only follow a successful TakeClientStatementTurn, or running drops below the real
        // count.
        --t.running;
    }
    // One turn freed lets one waiter through.
    t.freed.notify_one();
}

// ---- the cancel watcher ----

struct CancelWhenGone::Entry {
    PGcancel* cancel = nullptr;
    std::function<bool()> gone;
    // Atomic because the watcher thread sets it while the owning thread reads it through fired().
    std::atomic<bool> fired{false};
};

namespace {

/// One thread for the process, asleep while no statement is watched.
class Watcher {
public:
    static Watcher& get() {
        static Watcher watcher;
        return watcher;
    }
    void add(const std::shared_ptr<CancelWhenGone::Entry>& entry) {
        {
            std::lock_guard lock(mutex_);
            // The thread is started by the first add, so a process without watched statements
            // never runs it.
            if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
            entries_.push_back(entry);
        }
        wake_.notify_one();
    }
    void remove(const std::shared_ptr<CancelWhenGone::Entry>& entry) {
        // Under the mutex, so that no cancel reaches a connection whose statement has ended.
        std::lock_guard lock(mutex_);
        std::erase(entries_, entry);
    }

private:
    Watcher() = default;
    // Runs at static destruction: stop_ is set under the mutex and the thread is joined.
    ~Watcher() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }
    // The mutex is held throughout except while waiting, so each probe and cancel runs under it
    // and remove() waits for a pass to finish.
    void run() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            // With nothing to watch it sleeps until add() or the destructor notifies.
            if (entries_.empty())
                wake_.wait(lock);
            else
                wake_.wait_for(lock, kProbeEvery);
            for (auto it = entries_.begin(); it != entries_.end();) {
                CancelWhenGone::Entry& e = **it;
                if (!e.gone()) {
                    ++it;
                    continue;
                }
                char why[256] = {};
                // Set before the cancel is sent, so the owner sees fired() as true when its
                // statement fails from the cancel.
                e.fired = true;
                // libpq writes its error text into why; the text is not used.
                PQcancel(e.cancel, why, static_cast<int>(sizeof why));
                // Dropping the entry means each statement is cancelled at most once.
                it = entries_.erase(it);
            }
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<CancelWhenGone::Entry>> entries_;
    std::thread thread_;
    bool stop_ = false;
};

} // namespace

CancelWhenGone::CancelWhenGone(void* connection, std::function<bool()> gone) {
    // Without a connection or a probe nothing is watched, and fired() stays false.
    if (!connection || !gone) return;
    PGcancel* cancel = PQgetCancel(static_cast<PGconn*>(connection));
    if (!cancel) return;
    entry_ = std::make_shared<Entry>();
    entry_->cancel = cancel;
    entry_->gone = std::move(gone);
    Watcher::get().add(entry_);
}

CancelWhenGone::~CancelWhenGone() {
    if (!entry_) return;
    Watcher::get().remove(entry_);
    // Freed only after remove(), which waits on the watcher's mutex, so the watcher no longer uses
    // it.
    PQfreeCancel(entry_->cancel);
}

bool CancelWhenGone::fired() const {
    return entry_ && entry_->fired;
}

} // namespace fleet::db
