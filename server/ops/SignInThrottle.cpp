/*
 * Keeps process-wide failure counts under one mutex, in two hashes: one keyed by the trimmed,
 * case-folded login name and one keyed by peer address. Login calls locked first and then either
 * failed or succeeded. failed counts the attempt, starts a lock once a threshold is reached and
 * answers a doubling delay. locked reports a running lock and clears one that has run out.
 * succeeded removes only the name's entry. Old entries are pruned only when the two hashes
 * together grow past kMaxEntries.
 */
#include "SignInThrottle.h"

#include <QHash>
#include <QLoggingCategory>

#include <algorithm>
#include <mutex>

namespace fleet::ops {

Q_LOGGING_CATEGORY(lcSignIn, "fleet.signin")

namespace {

using Clock = std::chrono::steady_clock;

// Failures since the last quiet gap, the time of the last failure, and the end of a lock; a zero
// lockedUntil means no lock.
struct Count {
    int failures = 0;
    Clock::time_point last{};
    Clock::time_point lockedUntil{};
};

// Bounds the memory a flood of made-up names can take; quiet entries go first.
constexpr qsizetype kMaxEntries = 20000;

struct State {
    std::mutex mutex;
    SignInPolicy policy;
    QHash<QString, Count> names;
    QHash<QString, Count> addresses;
};

State& Shared() {
    static State state;
    return state;
}

// "Admin " and "admin" share one count.
QString NameKey(const QString& name) {
    return name.trimmed().toCaseFolded();
}

// Drops entries that have been quiet longer than forgetAfter and are not locked; only failed calls
// it, and only when over the bound.
void Forget(QHash<QString, Count>& map, const SignInPolicy& policy, Clock::time_point now) {
    for (auto it = map.begin(); it != map.end();)
        if (now - it->last > policy.forgetAfter && now >= it->lockedUntil)
            it = map.erase(it);
        else
            ++it;
}

/// Whether the entry is locked now; logs the end of a lock that has run out.
bool IsLocked(QHash<QString, Count>& map, const QString& key, const char* what,
              Clock::time_point now) {
    auto it = map.find(key);
    if (it == map.end() || it->lockedUntil == Clock::time_point{}) return false;
    if (now < it->lockedUntil) return true;
    qCInfo(lcSignIn).noquote() << "sign-in lock of" << what << key << "ended";
    // Clearing the failures as the lock ends gives the entry the full threshold again.
    it->lockedUntil = {};
    it->failures = 0;
    return false;
}

} // namespace

void SignInThrottle::setPolicy(const SignInPolicy& policy) {
    std::lock_guard lock(Shared().mutex);
    Shared().policy = policy;
}

SignInPolicy SignInThrottle::policy() {
    std::lock_guard lock(Shared().mutex);
    return Shared().policy;
}

void SignInThrottle::reset() {
    std::lock_guard lock(Shared().mutex);
    Shared().names.clear();
    Shared().addresses.clear();
}

bool SignInThrottle::locked(const QString& name, const QString& address, QString* message) {
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    const auto now = Clock::now();
    const bool byName = IsLocked(s.names, NameKey(name), "the login name", now);
    // An empty address is never checked or counted.
    const bool byAddress = !address.isEmpty() && IsLocked(s.addresses, address, "address", now);
    if (!byName && !byAddress) return false;
    if (message)
        *message = QStringLiteral("登录失败次数过多,请%1分钟后再试！")
                       .arg(std::max<qint64>(1, s.policy.lockTime.count() / 60));
    return true;
}

std::chrono::milliseconds SignInThrottle::failed(const QString& name, const QString& address) {
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    const auto now = Clock::now();
    if (s.names.size() + s.addresses.size() > kMaxEntries) {
        Forget(s.names, s.policy, now);
        Forget(s.addresses, s.policy, now);
    }
    const auto count = [&](QHash<QString, Count>& map, const QString& key, int lockAfter,
                           const char* what) {
        Count& c = map[key];
        // A quiet gap longer than forgetAfter restarts the count, so this failure counts as the
        // first.
        if (now - c.last > s.policy.forgetAfter) c.failures = 0;
        c.last = now;
        ++c.failures;
        // A lockTime of zero disables locking, and a lock still running is not extended; a zero
        // lockedUntil always passes the time test.
        if (s.policy.lockTime.count() > 0 && c.failures >= lockAfter && now >= c.lockedUntil) {
            c.lockedUntil = now + s.policy.lockTime;
            qCWarning(lcSignIn).noquote()
                << "sign-in locked for" << s.policy.lockTime.count() << "s:" << what << key
                << "after" << c.failures << "failed attempts";
        }
        return c.failures;
    };
    // The larger of the name and address counts drives the delay.
    int failures = count(s.names, NameKey(name), s.policy.lockAfterName, "login name");
    if (!address.isEmpty())
        failures =
            std::max(failures, count(s.addresses, address, s.policy.lockAfterAddress, "address"));
    auto delay = s.policy.firstDelay;
    // With the defaults, 1 failure gives 250 ms, 2 give 500 ms, 3 give 1000 ms, and 6 or more give
    // 8000 ms; doubling stops once maxDelay is reached and min caps any overshoot.
    for (int i = 1; i < failures && delay < s.policy.maxDelay; ++i)
        delay *= 2;
    return std::min(delay, s.policy.maxDelay);
}

void SignInThrottle::succeeded(const QString& name, const QString& address) {
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    // The address keeps its count: signing in with one's own login must not clear the
    // guesses made at others' from the same place.
    (void)address;
    s.names.remove(NameKey(name));
}

} // namespace fleet::ops
