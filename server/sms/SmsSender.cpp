/*
 * Runs the text-message queue on a background thread. run waits on changed_ until it is woken,
 * stopped or the poll interval passes, then calls SendPendingMessages for one round and counts it
 * in finished_, which waitForRounds watches. Each round rereads the connection and gateway
 * settings from the source callback and opens its own database. It then takes one waiting message
 * at a time and either records its result or, when the gateway gave no answer and attempts remain,
 * raises the message's Tries count and ends the round. lock_ guards woken_, stopping_, finished_
 * and poll_, which the thread shares with the callers of start, stop, wake and the round queries.
 */
#include "SmsSender.h"

#include "SmsAccount.h"
#include "StatementRunner.h"
#include "Transaction.h"

#include <QLoggingCategory>
#include <QThread>

namespace fleet::sms {

Q_LOGGING_CATEGORY(lcSms, "fleet.sms")

namespace {

QString NetworkFailed() {
    return QStringLiteral("网络出错!");
}

// Writes the result text as the remark of message id; in a round this runs inside the claim
// transaction when there is one, so the commit after it releases the row with its result.
void Record(db::Database& db, const QString& id, const QString& result) {
    db::Statement st(db, QStringLiteral("prTSendMessage_Add :SMid,:Remark"));
    st.bind(QStringLiteral("SMid"), id);
    st.bind(QStringLiteral("Remark"), result);
    st.exec();
}

} // namespace

// Empty numbers or texts get a final result without contacting the gateway. An exception from send
// also becomes the final "网络出错!". Nothing is answered only when the gateway itself did not reply,
// which is the one case the round retries.
std::optional<QString> SendOneMessage(SmsGateway& gateway, const AccountKeys& account,
                                      const QString& mobile, const QString& text) {
    if (mobile.trimmed().isEmpty()) return QStringLiteral("手机号无效！");
    if (text.trimmed().isEmpty()) return QStringLiteral("缺少短信内容！");
    try {
        const GatewayReply reply = gateway.send(account, mobile, text);
        if (!reply) return std::nullopt;
        return SendResultText(*reply);
    } catch (const std::exception&) {
        // The stored password cannot be deciphered: no attempt can do better.
        return NetworkFailed();
    }
}

SmsSender::SmsSender(std::function<Source()> source) : source_(std::move(source)) {}

SmsSender::~SmsSender() {
    stop();
}

// woken_ is set so that the thread's first wait returns at once; a second start while the thread
// exists does nothing.
void SmsSender::start() {
    if (thread_) return;
    {
        std::lock_guard lock(lock_);
        stopping_ = false;
        woken_ = true;
    }
    thread_ = QThread::create([this] { run(); });
    thread_->start();
}

// The notify wakes a waiting thread at once; a round in progress sees stopping_ between messages,
// so wait returns after the current message. The destructor relies on this so the thread never
// outlives the this it captured.
void SmsSender::stop() {
    if (!thread_) return;
    {
        std::lock_guard lock(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
}

// Setting woken_ under the lock means a wake that arrives during a round is not lost: the next
// wait returns at once and another round runs.
void SmsSender::wake() {
    {
        std::lock_guard lock(lock_);
        woken_ = true;
    }
    changed_.notify_all();
}

std::uint64_t SmsSender::rounds() const {
    std::lock_guard lock(lock_);
    return finished_;
}

// Example: rounds() is 2, and waitForRounds(3, 5s) returns true when the next round ends, or false
// after five seconds.
bool SmsSender::waitForRounds(std::uint64_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(lock_);
    return changed_.wait_for(lock, limit, [&] { return finished_ >= count; });
}

void SmsSender::run() {
    for (;;) {
        {
            std::unique_lock lock(lock_);
            // A time-out without a wake still runs a round, which is how messages queued by
            // another server or left for a retry are found; poll_ is whatever the last round read.
            changed_.wait_for(lock, poll_, [&] { return woken_ || stopping_; });
            if (stopping_) return;
            woken_ = false;
        }
        // The round runs without the lock, so wake, rounds and stop are not blocked while the
        // gateway is slow.
        SendPendingMessages();
        {
            std::lock_guard lock(lock_);
            ++finished_;
        }
        changed_.notify_all();
    }
}

int SmsSender::SendPendingMessages() {
    // poll_ is updated before the usable check, so PollSeconds applies even while the address is
    // unusable and no database is opened.
    const Source source = source_();
    const GatewaySettings settings = GatewaySettings::read(source.home);
    {
        std::lock_guard lock(lock_);
        poll_ = settings.pollInterval;
    }
    if (!settings.usable()) return 0;
    int recorded = 0;
    // Any exception from opening the database or running a statement ends the round with a
    // warning; results already recorded stay counted.
    try {
        const auto db = db::Database::open(source.connection);
        SmsGateway gateway(settings);
        for (;;) {
            {
                std::lock_guard lock(lock_);
                if (stopping_) break;
            }
            // PostgreSQL: the claimed row stays locked until its result is written, so a
            // second server skips it. SQLite has one server, and a write transaction would
            // hold every other writer for the whole request.
            std::optional<db::Transaction> claim;
            if (db->engine() == db::Engine::PostgreSQL) claim.emplace(*db);
            const db::ResultSet next =
                db::Statement(*db, QStringLiteral("prTSendMessage_Sel '1'")).open();
            if (next.isEmpty()) {
                if (claim) claim->commit(); // what the selection recorded (switched off)
                break;
            }
            const QString id = next.value(0, QStringLiteral("SMid")).toString();
            // The account is loaded for each message, so a newly saved account applies from the
            // next message.
            const AccountKeys account = SmsAccount::load(*db);
            const std::optional<QString> result = SendOneMessage(
                gateway, account, next.value(0, QStringLiteral("Mobile")).toString().trimmed(),
                next.value(0, QStringLiteral("Content")).toString().trimmed());
            // Example with attempts 3: an unanswered row with Tries 0 stores 1 and ends the round;
            // the next time it stores 2; on the third unanswered send, tries is 3, not below 3, so
            // "网络出错!" is recorded.
            const int tries = next.value(0, QStringLiteral("Tries")).toInt() + 1;
            if (!result && tries < settings.attempts) {
                db::Statement count(*db, QStringLiteral("UPDATE TSendMessage SET Tries = :T "
                                                        "WHERE SMid = :S"));
                count.bind(QStringLiteral("T"), tries);
                count.bind(QStringLiteral("S"), id);
                count.exec();
                if (claim) claim->commit();
                qCWarning(lcSms).noquote()
                    << "text message" << id << "not answered by the gateway; attempt" << tries
                    << "of" << settings.attempts;
                // Ending the round instead of moving to the next message spares the other queued
                // messages a gateway that is not answering.
                break; // the gateway is away: the next round tries again
            }
            const QString text = result.value_or(NetworkFailed());
            Record(*db, id, text);
            if (claim) claim->commit();
            ++recorded;
            qCInfo(lcSms).noquote() << "text message" << id << ":" << text;
        }
    } catch (const std::exception& e) {
        qCWarning(lcSms).noquote() << "text messages not sent:" << e.what();
    }
    return recorded;
}

} // namespace fleet::sms
