/*
 * Ties the backup scheduler to the running host and performs restores on it. The scheduler gets
 * its connection through a callback that reads TConn's current connection string, not a copy taken
 * at construction. A restore closes every listener and stops the SMS sender. It then ends other
 * database sessions and restores, and it restarts the sender and reopens the listeners whether the
 * restore succeeds or throws.
 */
#include "ServerAdmin.h"

#include "AdminError.h"
#include "DatabaseBackup.h"
#include "ServerHost.h"
#include "SmsOperations.h"
#include "TConn.h"

#include <QLoggingCategory>

namespace fleet::host {

Q_LOGGING_CATEGORY(lcAdmin, "fleet.server")

ServerAdmin::ServerAdmin(ServerHost& host, QObject* parent)
    : QObject(parent), host_(host),
      scheduler_(host.home(), [] { return ops::TConn::get().ConnectionString; }) {}

void ServerAdmin::start() {
    scheduler_.start();
    const admin::BackupSchedule& s = scheduler_.schedule();
    qCInfo(lcAdmin).noquote() << "backups to" << s.folder
                              << (s.mode == admin::BackupMode::Stopped ? "stopped"
                                                                       : "on their schedule");
}

admin::BackupDone ServerAdmin::restore(const QString& file) {
    const db::ConnectionSettings settings = ops::TConn::get().ConnectionString;
    // The file is checked before any listener closes, so a refused backup throws while clients are
    // still connected.
    admin::CheckBackup(settings, file);
    qCInfo(lcAdmin).noquote() << "restoring" << file << "- every client is disconnected";
    // Each listener is paired with the address it reopens on; one that was not open reopens on any
    // address.
    struct Kept {
        TSocketDispatcher* listener;
        QHostAddress address;
    };
    std::vector<Kept> kept;
    // Removed listeners still serving old connections are deleted, which drops those clients as
    // well.
    host_.dropRemovedListeners();
    for (TSocketDispatcher* listener : host_.listeners()) {
        kept.push_back({listener, listener->isOpen() ? listener->serverAddress()
                                                     : QHostAddress(QHostAddress::Any)});
        TSocketSettings settingsNow = listener->settings();
        // A listener configured with port 0 that the system bound to 50123 is given Port 50123, so
        // it reopens where its clients expect it.
        settingsNow.Port = listener->port(); // a port the system chose stays the clients' port
        listener->setSettings(settingsNow);  // closes it, dropping its connections
    }
    ops::StopSmsSender();
    // A port that fails to reopen is logged and skipped, so the remaining listeners still open.
    const auto reopen = [&] {
        ops::StartSmsSender();
        for (const Kept& k : kept) {
            try {
                k.listener->open(k.address);
                qCInfo(lcAdmin).noquote() << "listening on port" << k.listener->port();
            } catch (const ListenerError& e) {
                qCCritical(lcAdmin).noquote() << e.what();
            }
        }
    };
    try {
        admin::EndOtherDatabaseSessions(settings);
        const admin::BackupDone safety = admin::RestoreFromBackup(host_.home(), settings, file);
        reopen();
        return safety;
    } catch (...) {
        reopen();
        throw;
    }
}

} // namespace fleet::host
