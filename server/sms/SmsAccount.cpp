/*
 * Holds the process-wide SMS account behind one mutex. load reads the sender ID and password from
 * the first row of prTSenMesg_Sel, trims them and caps them at 40 and 200 characters, and stores
 * only those two fields.
 */
#include "SmsAccount.h"

#include "StatementRunner.h"

#include <mutex>

namespace fleet::sms {

namespace {
std::mutex gLock;
SmsAccountValues gAccount;
} // namespace

SmsAccountValues SmsAccount::get() {
    std::lock_guard lock(gLock);
    return gAccount;
}

void SmsAccount::set(const SmsAccountValues& values) {
    std::lock_guard lock(gLock);
    gAccount = values;
}

AccountKeys SmsAccount::load(db::Database& db) {
    const db::ResultSet rows = db::Statement(db, QStringLiteral("prTSenMesg_Sel ")).open();
    AccountKeys keys;
    // With no row, both stored fields are replaced by empty keys.
    if (!rows.isEmpty()) {
        keys.SendID = rows.value(0, QStringLiteral("SendID")).toString().trimmed().left(40);
        keys.SendPass = rows.value(0, QStringLiteral("SendPass")).toString().trimmed().left(200);
    }
    std::lock_guard lock(gLock);
    gAccount.SendID = keys.SendID;
    gAccount.SendPass = keys.SendPass;
    return keys;
}

} // namespace fleet::sms
