#pragma once
// The server side of the wire protocol: the remote interface, one connection's request loop,
// and the listener that gives every connection a thread and a session of its own.

#include "DataPacket.h"
#include "DataPacketWriter.h"
#include "Frame.h"
#include "Messages.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QObject>
#include <QSslConfiguration>
#include <QTcpServer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

QT_BEGIN_NAMESPACE
class QTcpSocket;
class QTimer;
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
    /// On success starts `packet` and writes its rows into it as they are read; it then
    /// travels in place of `StrSql`.
    virtual void ResultData(fleet::Variant& OpZT, fleet::Variant& StrSql,
                            DataPacketWriter& packet) = 0;
    /// Whether the client has signed in; until then the connection gets the tighter
    /// limits of ConnectionLimits.
    virtual bool isSignedIn() const { return true; }
    /// Gives the session a question it may ask while it serves a request: whether the
    /// client has gone meanwhile (so that a long statement can stop).
    virtual void watchClient(std::function<bool()> clientGone) { (void)clientGone; }
    /// The client's address, for the session's own limits (sign-in throttling).
    virtual void setPeerAddress(const QString& address) { (void)address; }
};

/// Largest request frame before sign-in: a login and the update requests are far smaller.
inline constexpr std::size_t kUnsignedFrameLimit = 4096;

/// What a listener admits and how long it waits. Zero or less means no limit, except for
/// the counts, where it means none at all is admitted.
struct ConnectionLimits {
    int total = 1000;            // connections of the process
    int perAddress = 64;         // from one peer address
    int unsignedTotal = 100;     // not signed in yet
    int unsignedPerAddress = 10; // not signed in yet, from one peer address
    std::chrono::milliseconds frameDeadline{std::chrono::seconds(60)}; // first byte to last
    std::chrono::milliseconds unsignedIdle{std::chrono::seconds(120)}; // silence before sign-in
};

/// Counts the connections of every listener of a process against one ConnectionLimits
/// and against the descriptors the process may still open (a thread's event loop that
/// cannot get its wake-up descriptor aborts the process, so none is started without).
/// Thread-safe.
class Admission {
public:
    void setLimits(const ConnectionLimits& limits);
    ConnectionLimits limits() const;
    /// Counts a new unsigned connection from `address`, or answers why it is refused.
    bool admit(const QString& address, QString* why);
    /// The connection from `address` has signed in.
    void signedIn(const QString& address);
    /// The connection from `address` has ended.
    void release(const QString& address, bool signedIn);
    /// A connection thread began or ended (each holds a descriptor while it lives).
    void threadStarted();
    void threadEnded();
    /// Descriptors the counted connections and threads hold, by the estimate admit() uses.
    int descriptorsHeld() const;
    /// Descriptors left to connections under the process's limit on open files.
    static int descriptorBudget();

private:
    struct Count {
        int all = 0;
        int unsignedOnes = 0;
    };
    mutable QMutex mutex_;
    ConnectionLimits limits_;
    QHash<QString, Count> byAddress_;
    Count total_;
    int threads_ = 0;
};

/// How a listener's connections travel. With a TLS configuration (the server's certificate and
/// key) a client may open TLS: its first byte is then a TLS handshake record (0x16), which no
/// plain frame can start with (its length would be far above any frame limit). A connection
/// that starts otherwise is plain TCP, served only when it is allowed for its peer.
struct TransportSecurity {
    std::optional<QSslConfiguration> tls;
    bool plainFromLoopback = true; // plain TCP from the server's own machine, when TLS is on
    /// Whether a plain connection from `peer` is served.
    bool plainAllowed(const QHostAddress& peer) const;
};

/// The answer to a plain connection where only TLS is served.
QString PlainRefusedText();

/// Runs one well-shaped request against the session and builds its answer; unknown methods,
/// wrong argument counts, escaping exceptions and invalid packets become "error" answers.
Response Dispatch(IVQServer& session, Request request);

/// One client connection: owns the socket, its receive buffer and the session, and answers
/// requests in order on the thread it lives in. Answers wait in a queue of their own and go
/// to the socket a slice at a time as it drains, so that the socket never holds a second
/// copy of a large one; a connection that ends drops what it had not sent. Closes the connection on
/// a malformed frame, a length over the limit or a truncated frame at end of stream, and says so
/// with closed().
class RpcConnection : public QObject {
    Q_OBJECT
public:
    /// Takes ownership of both; `socket` must be connected and live on this thread.
    RpcConnection(QTcpSocket* socket, std::unique_ptr<IVQServer> session,
                  std::size_t frameLimit = kDefaultFrameLimit, QObject* parent = nullptr);
    ~RpcConnection() override;

    QTcpSocket* socket() const { return socket_; }
    IVQServer& session() const { return *session_; }

    /// Closes the connection once it has been silent that long (no request complete, none
    /// being served); zero or less never. A request being served never counts as silence.
    void setIdleTimeout(std::chrono::milliseconds limit);
    /// Before sign-in: frames of kUnsignedFrameLimit at most and this idle limit instead
    /// (zero or less: the signed-in one). For every frame: the time from its first byte
    /// to its last (zero or less: none).
    void setUnsignedIdleTimeout(std::chrono::milliseconds limit);
    void setFrameDeadline(std::chrono::milliseconds limit);
    /// Before the first byte is read: the socket, a QSslSocket when `security` has TLS,
    /// starts TLS or stays plain by what the client sends first. The TLS handshake is held
    /// to the frame deadline.
    void setTransportSecurity(std::shared_ptr<const TransportSecurity> security);

public slots:
    /// Drops the connection at once.
    void close();

signals:
    /// Emitted once, when the connection has ended for whatever reason.
    void closed();
    /// Emitted once, after the request with which the session signed in.
    void signedIn();

private:
    enum class Transport { Open, Undecided, Handshake, PlainRefused };
    bool chooseTransport();
    void processInput();
    void serve(std::span<const std::uint8_t> payload);
    void send(OutgoingFrame frame);
    /// Hands queued answers to the socket while it holds less than a slice unsent.
    void feedSocket();
    void written();
    qint64 backlog() const;
    void restartIdleTimer();
    void watchFrame(bool partial);
    std::size_t currentFrameLimit() const;
    void fail(const QString& reason);
    void finish();

    QTcpSocket* socket_; // child of this
    std::unique_ptr<IVQServer> session_;
    std::size_t frameLimit_;
    QByteArray buffer_;
    std::deque<OutgoingFrame::Piece> outgoing_; // answers not yet handed to the socket
    qint64 outgoingBytes_ = 0;
    QString peer_;                // for the log; the socket forgets it once closed
    QTimer* idleTimer_ = nullptr; // child of this, when a time-out is set
    std::chrono::milliseconds idleLimit_{0};
    std::chrono::milliseconds unsignedIdleLimit_{0};
    QTimer* frameTimer_ = nullptr; // child of this, when a deadline is set
    std::chrono::milliseconds frameDeadline_{0};
    std::shared_ptr<const TransportSecurity> security_;
    Transport transport_ = Transport::Open;
    bool signedIn_ = false;
    bool closed_ = false;
    bool processing_ = false;
};

/// What the listener knows of one live connection: a row of the server's connection list.
struct ConnectionInfo {
    quint64 id = 0;        // unique in the process, never reused
    quint16 localPort = 0; // the listening port the client reached
    QHostAddress peerAddress;
    quint16 peerPort = 0;
    QDateTime connectedAt; // local time of the accept
};

/// Accepts connections and serves each on a thread of its own with a session made by the
/// factory on that thread (sessions own thread-bound database connections, so the factory
/// must be safe to call from several threads at once). A connection's socket and session go
/// away together when it closes; its thread then waits for the next connection when fewer
/// than threadCacheSize() threads are idle, and ends otherwise.
class RpcServer : public QTcpServer {
    Q_OBJECT
public:
    using SessionFactory = std::function<std::unique_ptr<IVQServer>()>;

    explicit RpcServer(SessionFactory factory, QObject* parent = nullptr);
    ~RpcServer() override;

    /// These apply to connections accepted afterwards.
    void setFrameLimit(std::size_t limit) { frameLimit_ = limit; }
    std::size_t frameLimit() const { return frameLimit_; }
    void setIdleTimeout(std::chrono::milliseconds limit) { idleTimeout_ = limit; }
    std::chrono::milliseconds idleTimeout() const { return idleTimeout_; }
    /// The counts and limits this listener admits against; listeners of one process share
    /// one so that their limits are the process's. Each listener has its own until then.
    void setAdmission(std::shared_ptr<Admission> admission);
    /// TLS and plain TCP for connections accepted afterwards; plain TCP only by default.
    void setTransportSecurity(TransportSecurity security);
    bool tlsOffered() const { return security_ && security_->tls.has_value(); }
    Admission& admission() const { return *admission_; }
    /// How many finished connection threads are kept for reuse (0 = none, the default).
    void setThreadCacheSize(int size);
    int threadCacheSize() const;

    /// Stops listening and ends every connection, waiting for their threads; call it on the
    /// server's thread. (Hides QTcpServer::close(), which only stops listening.)
    void close();
    /// Connections accepted whose session is not gone yet; safe from any thread.
    int connectionCount() const;
    /// The live connections, oldest first; safe from any thread.
    std::vector<ConnectionInfo> connections() const;
    /// Drops the client of that connection (its thread ends it); false when it is not
    /// live. Safe from any thread.
    bool disconnectConnection(quint64 id);
    /// Threads kept idle for reuse; safe from any thread.
    int idleThreadCount() const;

signals:
    /// Emitted on the connection's own thread once its session exists, and once more as
    /// it has ended and its session is gone. Connect with a queued connection, or with a
    /// direct one whose slot is thread-safe.
    void connectionOpened(const fleet::rpc::ConnectionInfo& info);
    void connectionClosed(quint64 id);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    struct Worker;
    void serve(Worker& worker, quint64 id, qintptr descriptor, const SessionFactory& factory,
               std::size_t frameLimit, std::chrono::milliseconds idleTimeout,
               std::shared_ptr<const TransportSecurity> security);
    void endConnection(Worker& worker);
    void trimIdleThreads();
    void refuse(qintptr descriptor, const QString& peer, const QString& why);
    void pauseAfterAcceptError(QAbstractSocket::SocketError error);

    SessionFactory factory_;
    std::shared_ptr<Admission> admission_;
    std::shared_ptr<const TransportSecurity> security_;
    int refusedUnlogged_ = 0; // refusals since the last line about them
    QDateTime lastRefusalLog_;
    std::size_t frameLimit_ = kDefaultFrameLimit;
    std::chrono::milliseconds idleTimeout_{0};
    int threadCacheSize_ = 0; // guarded by mutex_
    QTimer* returnMemory_;    // child: memory goes back once connections stop closing
    mutable QMutex mutex_;    // guards workers_ and what they hold, read from any thread
    std::vector<std::unique_ptr<Worker>> workers_;
};

} // namespace fleet::rpc

Q_DECLARE_METATYPE(fleet::rpc::ConnectionInfo)
