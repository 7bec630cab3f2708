#pragma once
// Failed sign-ins slow down per login name and per peer address: each failure makes the
// answer wait longer, and after enough of them the name or the address is locked for some
// minutes, whatever password comes. Process-wide and thread-safe.

#include <QString>

#include <chrono>

namespace fleet::ops {

struct SignInPolicy {
    std::chrono::milliseconds firstDelay{250}; // after the first failure; doubles after each
    std::chrono::milliseconds maxDelay{8000};
    int lockAfterName = 10;    // failures of one login name
    int lockAfterAddress = 30; // failures from one address, whatever the names
    std::chrono::seconds lockTime{std::chrono::minutes(5)};
    std::chrono::seconds forgetAfter{std::chrono::minutes(30)}; // quiet time that clears a count
};

class SignInThrottle {
public:
    static void setPolicy(const SignInPolicy& policy);
    static SignInPolicy policy();
    /// Forgets every count and lock (tests).
    static void reset();

    /// True while the name or the address is locked; the message is then for the client.
    static bool locked(const QString& name, const QString& address, QString* message);
    /// A refused sign-in; answers how long to wait before answering it.
    static std::chrono::milliseconds failed(const QString& name, const QString& address);
    /// A granted sign-in clears the counts of the name and the address.
    static void succeeded(const QString& name, const QString& address);
};

} // namespace fleet::ops
