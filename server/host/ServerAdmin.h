#pragma once
// The administrator's tasks on a running server: its backup schedule, checked once a second
// in the windowed and the headless server alike, and a restore that drops the clients,
// swaps the database in and listens again without a restart of the program.

#include "BackupScheduler.h"

#include <QObject>

namespace fleet::host {

class ServerHost;

class ServerAdmin : public QObject {
    Q_OBJECT
public:
    explicit ServerAdmin(ServerHost& host, QObject* parent = nullptr);

    /// Reads the schedule and starts checking it.
    void start();

    admin::BackupScheduler& scheduler() { return scheduler_; }
    ServerHost& host() { return host_; }

    /// Checks the backup first (a bad one is refused before anyone is disconnected), stops
    /// listening (the clients drop), ends other sessions on the database, restores behind a
    /// safety backup and listens again on the same ports. Answers the safety backup.
    /// Throws admin::AdminError; the listeners are open again either way.
    admin::BackupDone restore(const QString& file);

private:
    ServerHost& host_;
    admin::BackupScheduler scheduler_;
};

} // namespace fleet::host
