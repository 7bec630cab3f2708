#pragma once
// The server's start without a window: home folder, database connection (tested, or created
// on a first start), then the listeners of fleetserver.ini, each opened. The window of the
// desktop server drives the same object.

#include "ConnectionListModel.h"
#include "TSocketDispatcher.h"
#include "TSocketSettings.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace fleet::host {

/// A start that cannot go on; the message says why, for standard error.
class StartError : public std::runtime_error {
public:
    explicit StartError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

struct HostOptions {
    QString home;            // absolute; created when missing
    std::optional<int> port; // replaces the first listener's port (0: one the system chooses)
    QHostAddress address = QHostAddress::Any;
};

class ServerHost : public QObject {
    Q_OBJECT
public:
    explicit ServerHost(HostOptions options, QObject* parent = nullptr);
    ~ServerHost() override;

    /// The whole start; throws StartError (a port that cannot be opened, settings refused,
    /// no database on a first start). A stored connection that fails only leaves the
    /// state "连接异常": sessions then answer that the connection is down.
    void start();
    /// Closes every listener, dropping the connections.
    void stop();

    const QString& home() const { return options_.home; }
    QString storePath() const;
    const ListenerStore& store() const { return store_; }
    /// Writes the port settings as they stand (adding or removing a port does it at once,
    /// the window when it closes).
    void saveStore() const;

    const std::vector<TSocketDispatcher*>& listeners() const { return listeners_; }
    /// The ports listened on, in the order of the listeners.
    std::vector<quint16> ports() const;
    /// Every live connection, those of removed ports included.
    int connectionCount() const;

    /// "&新增": opens a listener on the settings' port at once, serving TLS as the other
    /// ports do, and writes fleetserver.ini. Throws ListenerError with the administrator's
    /// message for a port outside 1 to 32767, one already listened on, one the system
    /// refuses (in use, privileged) or a store that cannot be written; nothing changes then.
    TSocketDispatcher* addListener(const TSocketSettings& settings);
    /// "&删除": writes fleetserver.ini without the port and stops accepting there. The
    /// connections accepted through it go on until they end; the listener goes with the
    /// last of them. Throws ListenerError for the last port or a store that cannot be
    /// written; nothing changes then.
    void removeListener(TSocketDispatcher* listener);
    /// Ends the connections of removed ports at once (a restore swaps the database).
    void dropRemovedListeners();
    ConnectionListModel& connectionList() { return connectionList_; }

    /// The window's flags, kept for saveStore(): `ShowHost` also refills the connection list;
    /// `RegisteredOnly` reaches connections accepted from now on.
    void setShowHost(bool show);
    void setRegisteredOnly(bool registeredOnly);

private:
    /// `--port` stands in for the first configured port (and any configured one of its own
    /// number): fleetserver.ini keeps those as long as the window leaves that listener alone.
    struct PortOverride {
        TSocketDispatcher* listener = nullptr;
        TSocketSettings served;
        std::vector<TSocketSettings> replaced;
    };

    void startDatabase();
    void startListeners();
    /// A listener wired like every other: flags, shared limits, TLS, the connection list.
    TSocketDispatcher* makeListener(const TSocketSettings& settings);
    /// The ports fleetserver.ini holds, from the listeners as they stand.
    std::vector<TSocketSettings> storedPorts() const;
    void deleteFinishedListeners();
    /// TLS as fleetserver.ini sets it; throws StartError when its files fail.
    rpc::TransportSecurity transportSecurity() const;
    void watchConnectState();

    HostOptions options_;
    ListenerStore store_;
    std::shared_ptr<rpc::Admission> admission_ = std::make_shared<rpc::Admission>();
    std::vector<TSocketDispatcher*> listeners_; // children of this
    std::vector<TSocketDispatcher*> removed_;   // not listening, serving what they accepted
    std::optional<PortOverride> override_;
    rpc::TransportSecurity security_;
    ConnectionListModel connectionList_;
    QHash<quint64, QString> peers_; // for the log
    QTimer stateTimer_;
    QString lastState_;
};

} // namespace fleet::host
