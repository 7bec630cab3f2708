#pragma once
// The server's process-wide settings record: how sessions reach the database,
// where the server lives, and the state of the last connection attempt. Written
// by the host and by every new session, read by the server window; guarded by a
// lock because sessions run on their own threads.

#include "Database.h"

#include <QString>

namespace fleet::ops {

struct TConnValues {
    db::ConnectionSettings ConnectionString; // what every new session opens
    QString ProgramPath;                     // the server's home folder
    QString ConnectState;                    // "连接正常" / "连接异常"
};

class TConn {
public:
    static TConnValues get();
    static void setConnection(const db::ConnectionSettings& settings);
    static void setProgramPath(const QString& path);
    static void setConnectState(const QString& state);
};

} // namespace fleet::ops
