#pragma once
// `TSocketDispatcher`: the listener of one port with its settings. The connection threads
// (`TSocketDispatcherThread`) are those of rpc::RpcServer: one per connection, each with its
// own session, kept for reuse up to the port's thread cache size, and closed after the
// port's inactivity time-out.

#include "RpcServer.h"
#include "TSocketSettings.h"

#include <QHostAddress>

#include <stdexcept>

namespace fleet::host {

/// A listener that cannot start; the message is the one shown to the administrator.
class ListenerError : public std::runtime_error {
public:
    explicit ListenerError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

class TSocketDispatcher : public rpc::RpcServer {
    Q_OBJECT
public:
    explicit TSocketDispatcher(SessionFactory factory, TSocketSettings settings = {},
                               QObject* parent = nullptr);
    ~TSocketDispatcher() override;

    const TSocketSettings& settings() const { return settings_; }
    /// Takes new settings (validated first); an open listener is closed, dropping its
    /// connections, and has to be opened again.
    void setSettings(const TSocketSettings& settings);

    /// The flags that every connection accepted from now on reads. Neither changes what a
    /// connection does here: there is one kind of server object, always registered, and
    /// one packet format.
    void setConnectionFlags(bool registeredOnly, bool xmlPackets);
    bool registeredOnly() const { return registeredOnly_; }
    bool xmlPackets() const { return xmlPackets_; }

    /// Starts listening on the settings' port (port 0: one the system chooses). Throws
    /// ListenerError "Error opening port %d with error: %s".
    void open(const QHostAddress& address = QHostAddress::Any);
    bool isOpen() const { return isListening(); }
    /// Stops listening and drops this port's connections.
    using rpc::RpcServer::close;
    /// Stops listening only: the connections accepted go on; no finished thread is kept.
    void stopListening();
    int activeConnections() const { return connectionCount(); }
    /// The port listened on while open, the settings' port otherwise.
    quint16 port() const;

private:
    void applySettings();

    TSocketSettings settings_;
    bool registeredOnly_ = true;
    bool xmlPackets_ = true;
};

} // namespace fleet::host
