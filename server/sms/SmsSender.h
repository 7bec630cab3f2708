#pragma once
// The sender: one per server process, on a thread of its own, drains the message queue one
// message at a time and records each result. The operations that queue messages only wake
// it, so a slow or dead gateway never delays a user's request. It also looks now and then
// for messages queued by another server on the same database or left for another attempt.

#include "Database.h"
#include "SmsGateway.h"

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

class QThread;

namespace fleet::sms {

/// The result text of one message, or nothing when the gateway never answered
/// (`SendOneMessage`).
std::optional<QString> SendOneMessage(SmsGateway& gateway, const AccountKeys& account,
                                      const QString& mobile, const QString& text);

class SmsSender {
public:
    /// Where the queue lives and the home folder of the gateway settings, asked anew at
    /// every round.
    struct Source {
        db::ConnectionSettings connection;
        QString home;
    };
    explicit SmsSender(std::function<Source()> source);
    ~SmsSender();
    SmsSender(const SmsSender&) = delete;
    SmsSender& operator=(const SmsSender&) = delete;

    /// Starts the thread, which begins with a round.
    void start();
    /// Ends the thread after the message being sent.
    void stop();
    /// Asks for a round soon.
    void wake();

    /// One round on the calling thread (`SendPendingMessages`): sends every waiting message
    /// it can claim, each with the account loaded just before, and records its result; a
    /// message the gateway did not answer counts an attempt and ends the round, and after
    /// the last allowed attempt it is recorded "网络出错!". Answers how many results were
    /// recorded. Nothing is sent without a usable gateway address or database.
    int SendPendingMessages();

    /// Rounds the thread has finished.
    std::uint64_t rounds() const;
    /// Waits until the thread has ended `count` rounds in all; false when `limit` passes
    /// first.
    bool waitForRounds(std::uint64_t count, std::chrono::milliseconds limit);

private:
    void run();

    std::function<Source()> source_;
    QThread* thread_ = nullptr;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    bool woken_ = true;
    bool stopping_ = false;
    std::uint64_t finished_ = 0; // rounds ended
    std::chrono::milliseconds poll_{std::chrono::seconds(60)};
};

} // namespace fleet::sms
