#include "RpcServer.h"

#include <QLoggingCategory>
#include <QScopedValueRollback>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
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

void StartConnection(QThread* thread, qintptr descriptor, const RpcServer::SessionFactory& factory,
                     std::size_t frameLimit) {
    auto socket = std::make_unique<QTcpSocket>();
    if (!socket->setSocketDescriptor(descriptor)) {
        qCWarning(lcRpc) << "cannot take over an accepted connection:" << socket->errorString();
        ::close(static_cast<int>(descriptor));
        thread->quit();
        return;
    }
    std::unique_ptr<IVQServer> session;
    try {
        session = factory();
    } catch (const std::exception& e) {
        qCWarning(lcRpc) << "cannot create a session:" << e.what();
    }
    if (!session) {
        thread->quit(); // the socket goes with this scope
        return;
    }
    auto* connection = new RpcConnection(socket.release(), std::move(session), frameLimit);
    QObject::connect(connection, &RpcConnection::closed, thread, &QThread::quit,
                     Qt::DirectConnection);
    // Deleted on its own thread as that thread ends, with its socket and session, so that all
    // of it is gone once wait() on the thread returns.
    QObject::connect(
        thread, &QThread::finished, thread, [connection] { delete connection; },
        Qt::DirectConnection);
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
            serve(frame.payload);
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
}

// ---- RpcServer ----

RpcServer::RpcServer(SessionFactory factory, QObject* parent)
    : QTcpServer(parent), factory_(std::move(factory)) {}

RpcServer::~RpcServer() {
    close();
}

void RpcServer::incomingConnection(qintptr socketDescriptor) {
    auto* thread = new QThread;
    const quint64 id = ++lastId_;
    thread->setObjectName(QStringLiteral("rpc-connection-%1").arg(id));
    connect(
        thread, &QThread::started, thread,
        [thread, socketDescriptor, factory = factory_, limit = frameLimit_] {
            StartConnection(thread, socketDescriptor, factory, limit);
        },
        Qt::DirectConnection);
    connect(
        thread, &QThread::finished, this, [this, id] { reap(id); }, Qt::QueuedConnection);
    {
        QMutexLocker lock(&mutex_);
        workers_.push_back({id, thread});
    }
    thread->start();
}

void RpcServer::reap(quint64 id) {
    // Runs on the server's thread, as close() does, so the entry cannot vanish in between.
    const auto find = [this, id] {
        return std::find_if(workers_.begin(), workers_.end(),
                            [id](const Worker& w) { return w.id == id; });
    };
    QThread* thread = nullptr;
    {
        QMutexLocker lock(&mutex_);
        const auto it = find();
        if (it == workers_.end()) return; // close() took care of it
        thread = it->thread;
    }
    // Counted until its session is really gone.
    thread->wait();
    {
        QMutexLocker lock(&mutex_);
        workers_.erase(find());
    }
    delete thread;
}

void RpcServer::close() {
    QTcpServer::close();
    std::vector<Worker> workers;
    {
        QMutexLocker lock(&mutex_);
        workers.swap(workers_);
    }
    for (const Worker& w : workers)
        w.thread->quit();
    for (const Worker& w : workers) {
        w.thread->wait();
        delete w.thread;
    }
}

int RpcServer::connectionCount() const {
    QMutexLocker lock(&mutex_);
    return static_cast<int>(workers_.size());
}

} // namespace fleet::rpc
