#pragma once
// The blocking client side of the wire protocol: one connection, one call at a time.

#include "DataPacket.h"
#include "Frame.h"
#include "Messages.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

QT_BEGIN_NAMESPACE
class QTcpSocket;
QT_END_NAMESPACE

namespace fleet::rpc {

class ServerTrust;

/// A failed call. Server: the message of an error that escaped the remote method (the
/// connection stays usable). Transport: the connection failed or the answer made no sense;
/// the connection is closed, and the message is technical English for the screens to
/// translate. Untrusted: the client refused the server's certificate; the message is the
/// user's (Chinese), and trying again is no use until someone acts.
class RpcError : public std::runtime_error {
public:
    enum class Kind { Server, Transport, Untrusted };
    RpcError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    RpcError(Kind kind, const QString& message) : RpcError(kind, message.toStdString()) {}
    Kind kind() const { return kind_; }
    bool isTransport() const { return kind_ == Kind::Transport; }

private:
    Kind kind_;
};

/// Calls `IVQServer` on a server over one TCP connection. Blocking: it waits in the calling
/// thread (no event loop needed, but a QCoreApplication must exist). Not thread-safe; use one
/// client per thread. Every argument is in/out: the server's values are copied back.
class RpcClient {
public:
    RpcClient();
    ~RpcClient();
    RpcClient(const RpcClient&) = delete;
    RpcClient& operator=(const RpcClient&) = delete;

    /// Connections opened from now on use TLS, the server's certificate checked by `trust`;
    /// none (the default) is plain TCP.
    void setTrust(std::shared_ptr<const ServerTrust> trust) { trust_ = std::move(trust); }
    bool encrypted() const { return trust_ != nullptr; }
    /// Closes any earlier connection first. Throws RpcError: Transport on failure,
    /// Untrusted when the server's certificate is refused (nothing has been sent then).
    void connectTo(const QString& host, quint16 port, int timeoutMs = 5000);
    void close();
    bool isConnected() const;
    /// Between calls: whether the server has closed the connection meanwhile (an idle
    /// time-out, a restart). Nothing was sent then, so any call may go again on a new one.
    bool closedByPeer();

    /// Longest silence while a request goes out or its response comes in; -1 waits forever.
    void setCallTimeout(int timeoutMs) { callTimeoutMs_ = timeoutMs; }
    int callTimeout() const { return callTimeoutMs_; }
    /// Largest response frame accepted.
    void setFrameLimit(std::size_t limit) { frameLimit_ = limit; }

    void setData(fleet::Variant& OpZT, fleet::Variant& StrList, fleet::Variant& MS);
    void getTableid(fleet::Variant& TempFiled, fleet::Variant& TempBZ);
    /// On success `StrSql` keeps the text sent and *packet receives the rows; otherwise
    /// `StrSql` is the server's and *packet is emptied. `packet` may be null.
    void resultData(fleet::Variant& OpZT, fleet::Variant& StrSql, DataPacket* packet);

private:
    Response call(QStringView method, std::vector<fleet::Variant> args);
    [[noreturn]] void transportFailure(const QString& what);

    std::unique_ptr<QTcpSocket> socket_;
    std::shared_ptr<const ServerTrust> trust_;
    QByteArray buffer_;
    QString peer_;
    quint64 nextId_ = 1;
    int callTimeoutMs_ = 60000;
    std::size_t frameLimit_ = kDefaultFrameLimit;
};

} // namespace fleet::rpc
