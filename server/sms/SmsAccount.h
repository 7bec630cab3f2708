#pragma once
// The server's text-message account: one value for the whole process, written by the save
// of the settings (operation 53) and by every load from the database before a gateway
// request, read by the requests. Read and written whole under a lock, so that a request
// never sees the name of one save with the password of another.

#include "SmsGateway.h"

namespace fleet::db {
class Database;
}

namespace fleet::sms {

struct SmsAccountValues {
    QString SendServer;
    QString SendID;
    QString SendNo;
    QString SendPass; // enciphered, as stored
};

class SmsAccount {
public:
    static SmsAccountValues get();
    /// Operation 53: the four texts of the saved record.
    static void set(const SmsAccountValues& values);
    /// `LoadSmsAccount`: the stored account of the database ("prTSenMesg_Sel ", on a
    /// connection of the server's own) becomes the name and password; answers them.
    static AccountKeys load(db::Database& db);
};

} // namespace fleet::sms
