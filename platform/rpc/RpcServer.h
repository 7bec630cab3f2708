#pragma once
// The server side of the wire protocol: the remote interface, one connection's request loop,
// and a minimal listener that gives every connection its own thread and session.

#include "DataPacket.h"
#include "Frame.h"
#include "Messages.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QTcpServer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

QT_BEGIN_NAMESPACE
class QTcpSocket;
class QThread;
QT_END_NAMESPACE

namespace fleet::rpc {

/// The remote interface `IVQServer`: one object per connection, used only by the thread that
/// serves it. Every argument is in/out. An exception escaping a method becomes the "error"
/// answer carrying its what() text (UTF-8).
class IVQServer {
public:
    virtual ~IVQServer() = default;
    virtual void SetData(fleet::Variant& OpZT, fleet::Variant& StrList, fleet::Variant& MS) = 0;
    virtual void GetTableid(fleet::Variant& TempFiled, fleet::Variant& TempBZ) = 0;
    /// On success sets `packet`, which then travels in place of `StrSql`.
    virtual void ResultData(fleet::Variant& OpZT, fleet::Variant& StrSql,
                            std::optional<DataPacket>& packet) = 0;
};

/// Runs one well-shaped request against the session and builds its answer; unknown methods,
/// wrong argument counts, escaping exceptions and invalid packets become "error" answers.
Response Dispatch(IVQServer& session, Request request);

/// One client connection: owns the socket, its receive buffer and the session, and answers
/// requests in order on the thread it lives in. Closes the connection on a malformed frame,
/// a length over the limit or a truncated frame at end of stream, and says so with closed().
class RpcConnection : public QObject {
    Q_OBJECT
public:
    /// Takes ownership of both; `socket` must be connected and live on this thread.
    RpcConnection(QTcpSocket* socket, std::unique_ptr<IVQServer> session,
                  std::size_t frameLimit = kDefaultFrameLimit, QObject* parent = nullptr);
    ~RpcConnection() override;

    QTcpSocket* socket() const { return socket_; }
    IVQServer& session() const { return *session_; }

public slots:
    /// Drops the connection at once.
    void close();

signals:
    /// Emitted once, when the connection has ended for whatever reason.
    void closed();

private:
    void processInput();
    void serve(std::span<const std::uint8_t> payload);
    void fail(const QString& reason);
    void finish();

    QTcpSocket* socket_; // child of this
    std::unique_ptr<IVQServer> session_;
    std::size_t frameLimit_;
    QByteArray buffer_;
    QString peer_; // for the log; the socket forgets it once closed
    bool closed_ = false;
    bool processing_ = false;
};

/// Accepts connections and serves each on a thread of its own with a session made by the
/// factory on that thread (sessions own thread-bound database connections, so the factory
/// must be safe to call from several threads at once). A connection's thread, socket and
/// session go away together when it closes.
class RpcServer : public QTcpServer {
    Q_OBJECT
public:
    using SessionFactory = std::function<std::unique_ptr<IVQServer>()>;

    explicit RpcServer(SessionFactory factory, QObject* parent = nullptr);
    ~RpcServer() override;

    void setFrameLimit(std::size_t limit) { frameLimit_ = limit; }
    std::size_t frameLimit() const { return frameLimit_; }

    /// Stops listening and ends every connection, waiting for their threads; call it on the
    /// server's thread. (Hides QTcpServer::close(), which only stops listening.)
    void close();
    /// Connections whose thread is still running; safe from any thread.
    int connectionCount() const;

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    struct Worker {
        quint64 id;
        QThread* thread;
    };
    void reap(quint64 id);

    SessionFactory factory_;
    std::size_t frameLimit_ = kDefaultFrameLimit;
    mutable QMutex mutex_; // guards workers_, which connectionCount() reads from anywhere
    std::vector<Worker> workers_;
    quint64 lastId_ = 0;
};

} // namespace fleet::rpc
