#include "RpcServer.h"

#include <QLoggingCategory>
#include <QScopedValueRollback>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <unistd.h>

namespace fleet::rpc {

Q_LOGGING_CATEGORY(lcRpc, "fleet.rpc")

namespace {

// Read in slices: the socket's own buffer is capped too, so a peer that sends faster than we
// answer is held back by TCP instead of by our memory.
constexpr qint64 kReadSlice = qint64{1} << 20;
// Unsent answers above this stop the reading of further requests until the peer reads.
constexpr qint64 kWriteBacklog = qint64{4} << 20;

using Args = std::vector<fleet::Variant>;

// Connection ids are unique across all listeners of the process, so that one list can hold
// the connections of every port.
std::atomic<quint64> gLastConnectionId{0};

/// The dispatch table: how each method's arguments reach the session.
struct Route {
    QStringView method;
    void (*call)(IVQServer&, Args&, std::optional<DataPacket>&);
};

const Route kRoutes[] = {
    {kSetData,
     [](IVQServer& s, Args& a, std::optional<DataPacket>&) { s.SetData(a[0], a[1], a[2]); }},
    {kGetTableid,
     [](IVQServer& s, Args& a, std::optional<DataPacket>&) { s.GetTableid(a[0], a[1]); }},
    {kResultData,
     [](IVQServer& s, Args& a, std::optional<DataPacket>& p) { s.ResultData(a[0], a[1], p); }},
};

Response ErrorResponse(quint64 id, const QString& message) {
    Response r;
    r.id = id;
    r.status = Response::Error;
    r.error = message;
    return r;
}

} // namespace

// ---- Dispatch ----

Response Dispatch(IVQServer& session, Request request) {
    const MethodInfo* method = FindMethod(request.method);
    const auto route = std::find_if(std::begin(kRoutes), std::end(kRoutes),
                                    [&](const Route& r) { return r.method == request.method; });
    if (!method || route == std::end(kRoutes))
        return ErrorResponse(request.id,
                             QStringLiteral("unknown method \"%1\"").arg(request.method));
    if (request.args.size() != static_cast<std::size_t>(method->argCount))
        return ErrorResponse(request.id, QStringLiteral("%1 takes %2 arguments, not %3")
                                             .arg(request.method)
                                             .arg(method->argCount)
                                             .arg(request.args.size()));
    Response response;
    response.id = request.id;
    try {
        route->call(session, request.args, response.packet);
    } catch (const std::exception& e) {
        return ErrorResponse(request.id, QString::fromUtf8(e.what()));
    } catch (...) {
        return ErrorResponse(request.id, QStringLiteral("unknown error in %1").arg(request.method));
    }
    if (response.packet) {
        const QString problem = response.packet->validate();
        if (!problem.isEmpty())
            return ErrorResponse(request.id,
                                 QStringLiteral("invalid data packet: %1").arg(problem));
    }
    response.args = std::move(request.args);
    return response;
}

// ---- RpcConnection ----

RpcConnection::RpcConnection(QTcpSocket* socket, std::unique_ptr<IVQServer> session,
                             std::size_t frameLimit, QObject* parent)
    : QObject(parent), socket_(socket), session_(std::move(session)), frameLimit_(frameLimit) {
    socket_->setParent(this);
    peer_ = QStringLiteral("%1:%2").arg(socket_->peerAddress().toString()).arg(socket_->peerPort());
    socket_->setReadBufferSize(kReadSlice);
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // A client whose machine vanished without a word is found out by the kernel in time.
    socket_->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    connect(socket_, &QTcpSocket::readyRead, this, &RpcConnection::processInput);
    connect(socket_, &QTcpSocket::bytesWritten, this, &RpcConnection::processInput);
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        if (!closed_ && (!buffer_.isEmpty() || socket_->bytesAvailable() > 0))
            qCInfo(lcRpc).noquote() << "connection from" << peer_ << "ended inside a frame";
        finish();
    });
    // Whatever arrived or happened before these connections existed.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (socket_->state() != QAbstractSocket::ConnectedState)
                finish();
            else
                processInput();
        },
        Qt::QueuedConnection);
}

RpcConnection::~RpcConnection() = default;

void RpcConnection::setIdleTimeout(std::chrono::milliseconds limit) {
    idleLimit_ = limit;
    if (limit.count() <= 0) {
        delete idleTimer_;
        idleTimer_ = nullptr;
        return;
    }
    if (!idleTimer_) {
        idleTimer_ = new QTimer(this);
        idleTimer_->setSingleShot(true);
        idleTimer_->setTimerType(Qt::CoarseTimer);
        connect(idleTimer_, &QTimer::timeout, this, [this] {
            qCInfo(lcRpc).noquote() << "closing the connection from" << peer_ << "- silent for"
                                    << idleLimit_.count() / 1000 << "s";
            close();
        });
    }
    restartIdleTimer();
}

void RpcConnection::restartIdleTimer() {
    if (idleTimer_ && !closed_) idleTimer_->start(idleLimit_);
}

void RpcConnection::close() {
    if (closed_) return;
    closed_ = true; // before abort(), whose disconnected() is then ours
    socket_->abort();
    emit closed();
}

void RpcConnection::finish() {
    if (closed_) return;
    closed_ = true;
    emit closed();
}

void RpcConnection::fail(const QString& reason) {
    if (closed_) return;
    qCWarning(lcRpc).noquote() << "closing the connection from" << peer_ << "-" << reason;
    close();
}

void RpcConnection::processInput() {
    // A session that spins an event loop of its own must not bring us back in here mid-frame.
    if (processing_) return;
    const QScopedValueRollback<bool> guard(processing_, true);
    std::size_t done = 0; // bytes of buffer_ already served
    while (!closed_) {
        if (socket_->bytesToWrite() > kWriteBacklog) break; // bytesWritten brings us back
        const FrameResult frame = ParseFrame(AsBytes(buffer_).subspan(done), frameLimit_);
        if (frame.status == FrameResult::Error) {
            fail(QString::fromStdString(frame.message));
            return;
        }
        if (frame.status == FrameResult::Complete) {
            // The last activity is taken before and after the request, so that a long
            // request never counts as silence.
            if (idleTimer_) idleTimer_->stop();
            serve(frame.payload);
            restartIdleTimer();
            done += frame.consumed;
            continue;
        }
        if (socket_->bytesAvailable() == 0) break;
        buffer_.remove(0, static_cast<qsizetype>(done));
        done = 0;
        buffer_.append(socket_->read(kReadSlice));
    }
    if (!closed_) buffer_.remove(0, static_cast<qsizetype>(done));
}

void RpcConnection::serve(std::span<const std::uint8_t> payload) {
    Request request;
    const DecodeResult decoded = DecodeRequest(payload, request);
    if (decoded.status == DecodeStatus::Malformed) {
        fail(QStringLiteral("malformed request: %1").arg(decoded.message));
        return;
    }
    const Response response = decoded.status == DecodeStatus::BadShape
                                  ? ErrorResponse(request.id, decoded.message)
                                  : Dispatch(*session_, std::move(request));
    QByteArray answer = EncodeResponse(response);
    if (static_cast<std::size_t>(answer.size()) > frameLimit_)
        answer = EncodeResponse(ErrorResponse(
            response.id, QStringLiteral("the answer of %1 bytes exceeds the frame limit of %2")
                             .arg(answer.size())
                             .arg(frameLimit_)));
    socket_->write(EncodeFrame(answer));
    // Out now rather than on the event loop's next pass: the client is waiting for it.
    socket_->flush();
}

// ---- RpcServer ----

/// One connection thread: it serves one connection at a time and, kept in the cache,
/// waits in its event loop for the next.
struct RpcServer::Worker {
    QThread thread;
    QObject anchor; // lives in `thread`: the context of the work posted to it
    // Guarded by the server's mutex_:
    quint64 connectionId = 0;            // 0 while idle
    qintptr pendingDescriptor = -1;      // accepted, not yet taken over by the thread
    RpcConnection* connection = nullptr; // owned; set and deleted on `thread`
    ConnectionInfo info;
};

RpcServer::RpcServer(SessionFactory factory, QObject* parent)
    : QTcpServer(parent), factory_(std::move(factory)) {}

RpcServer::~RpcServer() {
    close();
}

void RpcServer::setThreadCacheSize(int size) {
    {
        QMutexLocker lock(&mutex_);
        threadCacheSize_ = std::max(0, size);
    }
    trimIdleThreads();
}

int RpcServer::threadCacheSize() const {
    QMutexLocker lock(&mutex_);
    return threadCacheSize_;
}

void RpcServer::incomingConnection(qintptr socketDescriptor) {
    const quint64 id = ++gLastConnectionId;
    Worker* worker = nullptr;
    bool fresh = false;
    {
        QMutexLocker lock(&mutex_);
        for (const auto& w : workers_)
            if (w->connectionId == 0) {
                worker = w.get();
                break;
            }
        if (!worker) {
            workers_.push_back(std::make_unique<Worker>());
            worker = workers_.back().get();
            fresh = true;
        }
        worker->connectionId = id;
        worker->pendingDescriptor = socketDescriptor;
    }
    if (fresh) {
        worker->thread.setObjectName(QStringLiteral("rpc-connection"));
        worker->anchor.moveToThread(&worker->thread);
        // Whatever is left when the thread ends (the server closing) goes on that thread.
        connect(
            &worker->thread, &QThread::finished, &worker->thread,
            [this, worker] { endConnection(*worker); }, Qt::DirectConnection);
        worker->thread.start();
    }
    QMetaObject::invokeMethod(
        &worker->anchor,
        [this, worker, id, socketDescriptor, factory = factory_, limit = frameLimit_,
         timeout = idleTimeout_] { serve(*worker, id, socketDescriptor, factory, limit, timeout); },
        Qt::QueuedConnection);
}

void RpcServer::serve(Worker& worker, quint64 id, qintptr descriptor, const SessionFactory& factory,
                      std::size_t frameLimit, std::chrono::milliseconds idleTimeout) {
    {
        QMutexLocker lock(&mutex_);
        worker.pendingDescriptor = -1;
    }
    const auto giveUp = [&] {
        QMutexLocker lock(&mutex_);
        worker.connectionId = 0;
    };
    auto socket = std::make_unique<QTcpSocket>();
    if (!socket->setSocketDescriptor(descriptor)) {
        qCWarning(lcRpc) << "cannot take over an accepted connection:" << socket->errorString();
        ::close(static_cast<int>(descriptor));
        giveUp();
        QMetaObject::invokeMethod(this, &RpcServer::trimIdleThreads, Qt::QueuedConnection);
        return;
    }
    ConnectionInfo info;
    info.id = id;
    info.localPort = socket->localPort();
    info.peerAddress = socket->peerAddress();
    info.peerPort = socket->peerPort();
    info.connectedAt = QDateTime::currentDateTime();

    std::unique_ptr<IVQServer> session;
    try {
        session = factory();
    } catch (const std::exception& e) {
        qCWarning(lcRpc) << "cannot create a session:" << e.what();
    }
    if (!session) {
        socket.reset();
        giveUp();
        QMetaObject::invokeMethod(this, &RpcServer::trimIdleThreads, Qt::QueuedConnection);
        return;
    }
    auto* connection = new RpcConnection(socket.release(), std::move(session), frameLimit);
    connection->setIdleTimeout(idleTimeout);
    {
        QMutexLocker lock(&mutex_);
        worker.connection = connection;
        worker.info = info;
    }
    emit connectionOpened(info);
    // Queued: the connection is deleted once the signal's emitter has returned.
    connect(
        connection, &RpcConnection::closed, &worker.anchor,
        [this, &worker] {
            endConnection(worker);
            trimIdleThreads();
        },
        Qt::QueuedConnection);
}

void RpcServer::endConnection(Worker& worker) {
    // On the worker's thread. Socket, session and its database connection all go here,
    // before the connection stops being counted.
    RpcConnection* connection = nullptr;
    quint64 id = 0;
    qintptr orphan = -1;
    {
        QMutexLocker lock(&mutex_);
        connection = worker.connection;
        worker.connection = nullptr;
        id = worker.info.id;
        orphan = worker.pendingDescriptor;
        worker.pendingDescriptor = -1;
        if (!connection && orphan < 0) return;
    }
    if (orphan >= 0) ::close(static_cast<int>(orphan)); // accepted while the server closed
    delete connection;
    if (connection) emit connectionClosed(id);
    QMutexLocker lock(&mutex_);
    worker.connectionId = 0;
    worker.info = ConnectionInfo();
}

void RpcServer::trimIdleThreads() {
    // Called on the worker threads as well: the surplus is handed to the server's thread,
    // which alone removes workers.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, &RpcServer::trimIdleThreads, Qt::QueuedConnection);
        return;
    }
    std::vector<std::unique_ptr<Worker>> surplus;
    {
        QMutexLocker lock(&mutex_);
        int idle = 0;
        for (const auto& w : workers_)
            idle += w->connectionId == 0 ? 1 : 0;
        for (auto it = workers_.begin(); it != workers_.end() && idle > threadCacheSize_;) {
            if ((*it)->connectionId == 0) {
                surplus.push_back(std::move(*it));
                it = workers_.erase(it);
                --idle;
            } else {
                ++it;
            }
        }
    }
    for (auto& w : surplus)
        w->thread.quit();
    for (auto& w : surplus)
        w->thread.wait();
}

void RpcServer::close() {
    QTcpServer::close();
    std::vector<std::unique_ptr<Worker>> workers;
    {
        QMutexLocker lock(&mutex_);
        workers.swap(workers_);
    }
    for (auto& w : workers)
        w->thread.quit();
    for (auto& w : workers)
        w->thread.wait();
}

int RpcServer::connectionCount() const {
    QMutexLocker lock(&mutex_);
    return static_cast<int>(std::count_if(workers_.begin(), workers_.end(),
                                          [](const auto& w) { return w->connectionId != 0; }));
}

int RpcServer::idleThreadCount() const {
    QMutexLocker lock(&mutex_);
    return static_cast<int>(workers_.size()) -
           static_cast<int>(std::count_if(workers_.begin(), workers_.end(),
                                          [](const auto& w) { return w->connectionId != 0; }));
}

std::vector<ConnectionInfo> RpcServer::connections() const {
    std::vector<ConnectionInfo> list;
    {
        QMutexLocker lock(&mutex_);
        for (const auto& w : workers_)
            if (w->connection) list.push_back(w->info);
    }
    std::sort(list.begin(), list.end(),
              [](const ConnectionInfo& a, const ConnectionInfo& b) { return a.id < b.id; });
    return list;
}

bool RpcServer::disconnectConnection(quint64 id) {
    QMutexLocker lock(&mutex_);
    for (const auto& w : workers_)
        if (w->connection && w->info.id == id) {
            // The connection is deleted only under this lock, so it is alive to be posted to.
            QMetaObject::invokeMethod(w->connection, &RpcConnection::close, Qt::QueuedConnection);
            return true;
        }
    return false;
}

} // namespace fleet::rpc
