#include "RpcServer.h"

#include "PacketMemory.h"

#include <QLoggingCategory>
#include <QScopedValueRollback>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fleet::rpc {

Q_LOGGING_CATEGORY(lcRpc, "fleet.rpc")

namespace {

// Read in slices: the socket's own buffer is capped too, so a peer that sends faster than we
// answer is held back by TCP instead of by our memory.
constexpr qint64 kReadSlice = qint64{1} << 20;
// Unsent answers above this stop the reading of further requests until the peer reads.
constexpr qint64 kWriteBacklog = qint64{4} << 20;
// What the socket is given of a queued answer at a time; with TLS it holds it once plain
// and once encrypted, never the whole answer.
constexpr qint64 kSendSlice = qint64{1} << 20;

using Args = std::vector<fleet::Variant>;

// Connection ids are unique across all listeners of the process, so that one list can hold
// the connections of every port.
std::atomic<quint64> gLastConnectionId{0};

/// The dispatch table: how each method's arguments reach the session.
struct Route {
    QStringView method;
    void (*call)(IVQServer&, Args&, DataPacketWriter&);
};

const Route kRoutes[] = {
    {kSetData, [](IVQServer& s, Args& a, DataPacketWriter&) { s.SetData(a[0], a[1], a[2]); }},
    {kGetTableid, [](IVQServer& s, Args& a, DataPacketWriter&) { s.GetTableid(a[0], a[1]); }},
    {kResultData, [](IVQServer& s, Args& a, DataPacketWriter& p) { s.ResultData(a[0], a[1], p); }},
};

Response ErrorResponse(quint64 id, const QString& message) {
    Response r;
    r.id = id;
    r.status = Response::Error;
    r.error = message;
    return r;
}

/// The peer address of an accepted socket, IPv4 in its plain form.
QString PeerAddressText(qintptr descriptor) {
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    if (::getpeername(static_cast<int>(descriptor), reinterpret_cast<sockaddr*>(&storage),
                      &length) != 0)
        return QStringLiteral("?");
    QHostAddress address(reinterpret_cast<const sockaddr*>(&storage));
    bool v4 = false;
    const quint32 ipv4 = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(ipv4).toString() : address.toString();
}

// The first byte of a TLS connection: the content type of a handshake record.
constexpr char kTlsHandshakeRecord = 0x16;

/// Answer bytes queued and not yet on the wire; for TLS those waiting to be encrypted
/// and those encrypted but unsent.
qint64 UnsentBytes(QTcpSocket& socket) {
    const auto* tls = qobject_cast<QSslSocket*>(&socket);
    return socket.bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
}

// Descriptors a connection holds by the admission's estimate: its socket, and once signed
// in its database connection (on SQLite the file and its WAL; the shared memory file is
// shared by the process). Each connection thread holds its event loop's wake-up descriptor.
constexpr int kUnsignedDescriptors = 1;
constexpr int kSignedDescriptors = 3;

} // namespace

// ---- TransportSecurity ----

bool TransportSecurity::plainAllowed(const QHostAddress& peer) const {
    if (!tls) return true;
    bool v4 = false;
    const quint32 ipv4 = peer.toIPv4Address(&v4);
    return plainFromLoopback && (v4 ? QHostAddress(ipv4) : peer).isLoopback();
}

QString PlainRefusedText() {
    return QStringLiteral(
        "应用服务器只接受加密连接，请在主机设置中选择“加密连接(TLS)”后重新连接！");
}

// ---- Admission ----

void Admission::setLimits(const ConnectionLimits& limits) {
    QMutexLocker lock(&mutex_);
    limits_ = limits;
}

ConnectionLimits Admission::limits() const {
    QMutexLocker lock(&mutex_);
    return limits_;
}

int Admission::descriptorBudget() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur > (rlim_t{1} << 30))
        return 1 << 30;
    const int open = static_cast<int>(limit.rlim_cur);
    // Kept for the listeners, the server's own database connection, logs, backups.
    return std::max(0, open - (32 + open / 16));
}

int Admission::descriptorsHeld() const {
    QMutexLocker lock(&mutex_);
    return threads_ + total_.unsignedOnes * kUnsignedDescriptors +
           (total_.all - total_.unsignedOnes) * kSignedDescriptors;
}

bool Admission::admit(const QString& address, QString* why) {
    QMutexLocker lock(&mutex_);
    const Count here = byAddress_.value(address);
    const auto refuse = [&](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    if (total_.all >= limits_.total)
        return refuse(QStringLiteral("%1 connections, the limit").arg(total_.all));
    if (total_.unsignedOnes >= limits_.unsignedTotal)
        return refuse(
            QStringLiteral("%1 connections not signed in, the limit").arg(total_.unsignedOnes));
    if (here.all >= limits_.perAddress)
        return refuse(QStringLiteral("%1 connections from this address, the limit").arg(here.all));
    if (here.unsignedOnes >= limits_.unsignedPerAddress)
        return refuse(QStringLiteral("%1 connections not signed in from this address, the limit")
                          .arg(here.unsignedOnes));
    // Room for this one with a thread of its own, signed in later.
    const int held = threads_ + total_.unsignedOnes * kUnsignedDescriptors +
                     (total_.all - total_.unsignedOnes) * kSignedDescriptors;
    if (held + 1 + kSignedDescriptors > descriptorBudget())
        return refuse(QStringLiteral("open files near the process's limit of %1 descriptors")
                          .arg(descriptorBudget()));
    Count& count = byAddress_[address];
    ++count.all;
    ++count.unsignedOnes;
    ++total_.all;
    ++total_.unsignedOnes;
    return true;
}

void Admission::signedIn(const QString& address) {
    QMutexLocker lock(&mutex_);
    auto it = byAddress_.find(address);
    if (it == byAddress_.end() || it->unsignedOnes == 0) return;
    --it->unsignedOnes;
    --total_.unsignedOnes;
}

void Admission::release(const QString& address, bool signedIn) {
    QMutexLocker lock(&mutex_);
    auto it = byAddress_.find(address);
    if (it == byAddress_.end()) return;
    --it->all;
    --total_.all;
    if (!signedIn) {
        --it->unsignedOnes;
        --total_.unsignedOnes;
    }
    if (it->all <= 0) byAddress_.erase(it);
}

void Admission::threadStarted() {
    QMutexLocker lock(&mutex_);
    ++threads_;
}

void Admission::threadEnded() {
    QMutexLocker lock(&mutex_);
    --threads_;
}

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
        route->call(session, request.args, response.packetWriter);
    } catch (const std::exception& e) {
        return ErrorResponse(request.id, QString::fromUtf8(e.what()));
    } catch (...) {
        return ErrorResponse(request.id, QStringLiteral("unknown error in %1").arg(request.method));
    }
    if (response.packetWriter.started()) {
        const QString problem = response.packetWriter.validate();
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
    signedIn_ = session_->isSignedIn();
    session_->watchClient([descriptor = socket_->socketDescriptor()] {
        pollfd p{static_cast<int>(descriptor), POLLRDHUP, 0};
        return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
    });
    socket_->setParent(this);
    peer_ = QStringLiteral("%1:%2").arg(socket_->peerAddress().toString()).arg(socket_->peerPort());
    session_->setPeerAddress(PeerAddressText(socket_->socketDescriptor()));
    socket_->setReadBufferSize(kReadSlice);
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // A client whose machine vanished without a word is found out by the kernel in time.
    socket_->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    connect(socket_, &QTcpSocket::readyRead, this, &RpcConnection::processInput);
    connect(socket_, &QTcpSocket::bytesWritten, this, &RpcConnection::written);
    if (auto* tls = qobject_cast<QSslSocket*>(socket_)) {
        connect(tls, &QSslSocket::encryptedBytesWritten, this, &RpcConnection::written);
        connect(tls, &QSslSocket::encrypted, this, [this] {
            transport_ = Transport::Open;
            watchFrame(false);
            processInput();
        });
        connect(tls, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            if (transport_ == Transport::Handshake && e != QAbstractSocket::RemoteHostClosedError)
                fail(QStringLiteral("TLS handshake failed: %1").arg(socket_->errorString()));
        });
    }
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
    restartIdleTimer();
}

void RpcConnection::setUnsignedIdleTimeout(std::chrono::milliseconds limit) {
    unsignedIdleLimit_ = limit;
    restartIdleTimer();
}

void RpcConnection::setFrameDeadline(std::chrono::milliseconds limit) {
    frameDeadline_ = limit;
    if (limit.count() <= 0) {
        delete frameTimer_;
        frameTimer_ = nullptr;
    }
}

void RpcConnection::setTransportSecurity(std::shared_ptr<const TransportSecurity> security) {
    security_ = std::move(security);
    transport_ = security_ && security_->tls && qobject_cast<QSslSocket*>(socket_)
                     ? Transport::Undecided
                     : Transport::Open;
}

bool RpcConnection::chooseTransport() {
    char first = 0;
    // QSslSocket peeks at an unencrypted socket without taking the bytes from it, so that a
    // handshake started now still reads them.
    if (socket_->peek(&first, 1) != 1) return false;
    if (first == kTlsHandshakeRecord) {
        transport_ = Transport::Handshake;
        watchFrame(true);
        qobject_cast<QSslSocket*>(socket_)->startServerEncryption();
        return false;
    }
    transport_ =
        security_->plainAllowed(socket_->peerAddress()) ? Transport::Open : Transport::PlainRefused;
    return true;
}

void RpcConnection::restartIdleTimer() {
    // Before sign-in the tighter of the two.
    std::chrono::milliseconds limit = idleLimit_;
    if (!signedIn_ && unsignedIdleLimit_.count() > 0 &&
        (limit.count() <= 0 || unsignedIdleLimit_ < limit))
        limit = unsignedIdleLimit_;
    if (limit.count() <= 0 || closed_) {
        if (idleTimer_) idleTimer_->stop();
        return;
    }
    if (!idleTimer_) {
        idleTimer_ = new QTimer(this);
        idleTimer_->setSingleShot(true);
        idleTimer_->setTimerType(Qt::CoarseTimer);
        connect(idleTimer_, &QTimer::timeout, this, [this] {
            qCInfo(lcRpc).noquote()
                << "closing the connection from" << peer_ << "- silent for"
                << idleTimer_->interval() / 1000 << "s" << (signedIn_ ? "" : "without signing in");
            close();
        });
    }
    idleTimer_->start(limit);
}

void RpcConnection::watchFrame(bool partial) {
    if (frameDeadline_.count() <= 0 || closed_) return;
    if (!partial) {
        if (frameTimer_) frameTimer_->stop();
        return;
    }
    if (!frameTimer_) {
        frameTimer_ = new QTimer(this);
        frameTimer_->setSingleShot(true);
        frameTimer_->setTimerType(Qt::CoarseTimer);
        connect(frameTimer_, &QTimer::timeout, this, [this] {
            fail(QStringLiteral("a frame not complete within %1 s of its first byte")
                     .arg(frameDeadline_.count() / 1000.0));
        });
    }
    if (!frameTimer_->isActive()) frameTimer_->start(frameDeadline_);
}

std::size_t RpcConnection::currentFrameLimit() const {
    return signedIn_ ? frameLimit_ : std::min(frameLimit_, kUnsignedFrameLimit);
}

void RpcConnection::close() {
    if (closed_) return;
    closed_ = true; // before abort(), whose disconnected() is then ours
    outgoing_.clear();
    outgoingBytes_ = 0;
    socket_->abort();
    emit closed();
}

void RpcConnection::finish() {
    if (closed_) return;
    closed_ = true;
    outgoing_.clear(); // the client has gone: nobody reads the rest
    outgoingBytes_ = 0;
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
    if (transport_ == Transport::Undecided && !chooseTransport()) return;
    if (transport_ == Transport::Handshake) return; // encrypted() brings us back
    std::size_t done = 0;                           // bytes of buffer_ already served
    while (!closed_) {
        if (backlog() > kWriteBacklog) break; // written() brings us back
        const FrameResult frame = ParseFrame(AsBytes(buffer_).subspan(done), currentFrameLimit());
        if (frame.status == FrameResult::Error) {
            fail(QString::fromStdString(frame.message));
            return;
        }
        if (frame.status == FrameResult::Complete) {
            // The last activity is taken before and after the request, so that a long
            // request never counts as silence.
            if (idleTimer_) idleTimer_->stop();
            watchFrame(false);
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
    if (closed_) return;
    buffer_.remove(0, static_cast<qsizetype>(done));
    watchFrame(!buffer_.isEmpty() || socket_->bytesAvailable() > 0);
}

void RpcConnection::serve(std::span<const std::uint8_t> payload) {
    Request request;
    const DecodeResult decoded = DecodeRequest(payload, request);
    if (decoded.status == DecodeStatus::Malformed) {
        fail(QStringLiteral("malformed request: %1").arg(decoded.message));
        return;
    }
    if (transport_ == Transport::PlainRefused) {
        // Said once in words the client shows, then the connection ends unserved.
        qCWarning(lcRpc).noquote() << "closing the connection from" << peer_
                                   << "- plain TCP from another machine, TLS required";
        socket_->write(EncodeFrame(EncodeResponse(ErrorResponse(request.id, PlainRefusedText()))));
        socket_->flush();
        finish();
        socket_->disconnectFromHost();
        return;
    }
    Response response = decoded.status == DecodeStatus::BadShape
                            ? ErrorResponse(request.id, decoded.message)
                            : Dispatch(*session_, std::move(request));
    // Counted before the client can read its answer and open the next connection.
    if (!signedIn_ && session_->isSignedIn()) {
        signedIn_ = true;
        emit signedIn();
    }
    OutgoingFrame frame = EncodeResponseFrame(response);
    const auto answerSize = static_cast<std::size_t>(frame.size()) - kFrameHeaderSize;
    if (answerSize > frameLimit_) {
        Response refusal = ErrorResponse(
            response.id, QStringLiteral("the answer of %1 bytes exceeds the frame limit of %2")
                             .arg(answerSize)
                             .arg(frameLimit_));
        frame = EncodeResponseFrame(refusal);
    }
    send(std::move(frame));
}

void RpcConnection::send(OutgoingFrame frame) {
    for (OutgoingFrame::Piece& piece : frame.pieces) {
        outgoingBytes_ += piece.size();
        outgoing_.push_back(std::move(piece));
    }
    feedSocket();
}

void RpcConnection::feedSocket() {
    bool fed = false;
    while (!closed_ && !outgoing_.empty()) {
        const qint64 room = kSendSlice - UnsentBytes(*socket_);
        if (room <= 0) break;
        OutgoingFrame::Piece& piece = outgoing_.front();
        const qint64 n = socket_->write(piece.bytes.constData() + piece.from,
                                        std::min<qint64>(room, piece.size()));
        if (n <= 0) break; // the socket has failed; it says so itself
        piece.from += n;
        outgoingBytes_ -= n;
        if (piece.size() == 0) outgoing_.pop_front(); // a sent piece goes at once
        // Out now rather than on the event loop's next pass: the client is waiting for it.
        socket_->flush();
        fed = true;
    }
    // An answer that is still being read counts as activity, not silence.
    if (fed && !outgoing_.empty()) restartIdleTimer();
}

void RpcConnection::written() {
    feedSocket();
    processInput();
}

qint64 RpcConnection::backlog() const {
    return outgoingBytes_ + UnsentBytes(*socket_);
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
    QString address;       // as counted by the admission
    bool signedIn = false; // as counted by the admission
    bool counted = false;  // the admission counts this connection
    bool started = false;  // the thread runs and is counted as one
};

RpcServer::RpcServer(SessionFactory factory, QObject* parent)
    : QTcpServer(parent), factory_(std::move(factory)), admission_(std::make_shared<Admission>()),
      returnMemory_(new QTimer(this)) {
    connect(this, &QTcpServer::acceptError, this, &RpcServer::pauseAfterAcceptError);
    // The allocator keeps what closed connections freed (KeepPacketMemory); two seconds
    // without a connection closing, it goes back to the system.
    returnMemory_->setSingleShot(true);
    returnMemory_->setInterval(2000);
    connect(returnMemory_, &QTimer::timeout, this, [] { ReturnFreeMemory(); });
}

void RpcServer::setAdmission(std::shared_ptr<Admission> admission) {
    if (admission) admission_ = std::move(admission);
}

void RpcServer::setTransportSecurity(TransportSecurity security) {
    security_ = std::make_shared<const TransportSecurity>(std::move(security));
}

void RpcServer::pauseAfterAcceptError(QAbstractSocket::SocketError error) {
    // QTcpServer stops accepting after such an error (out of descriptors, mostly); the
    // waiting clients stay queued in the kernel until it resumes.
    qCWarning(lcRpc).noquote() << "cannot accept a connection:" << errorString() << "(" << error
                               << ") - accepting again in a second";
    QTimer::singleShot(1000, this, [this] {
        if (isListening()) resumeAccepting();
    });
}

void RpcServer::refuse(qintptr descriptor, const QString& peer, const QString& why) {
    ::close(static_cast<int>(descriptor));
    // One line a second at most: a flood must not flood the journal too.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (lastRefusalLog_.isValid() && lastRefusalLog_.msecsTo(now) < 1000) {
        ++refusedUnlogged_;
        return;
    }
    const QString more =
        refusedUnlogged_ > 0
            ? QStringLiteral(" (and %1 more refused since the last line)").arg(refusedUnlogged_)
            : QString();
    qCWarning(lcRpc).noquote()
        << QStringLiteral("refused a connection from %1 - %2%3").arg(peer, why, more);
    refusedUnlogged_ = 0;
    lastRefusalLog_ = now;
}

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
    const QString peer = PeerAddressText(socketDescriptor);
    QString why;
    if (!admission_->admit(peer, &why)) {
        refuse(socketDescriptor, peer, why);
        return;
    }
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
        worker->address = peer;
        worker->signedIn = false;
        worker->counted = true;
    }
    if (fresh) {
        worker->thread.setObjectName(QStringLiteral("rpc-connection"));
        worker->anchor.moveToThread(&worker->thread);
        // Whatever is left when the thread ends (the server closing) goes on that thread.
        connect(
            &worker->thread, &QThread::finished, &worker->thread,
            [this, worker] { endConnection(*worker); }, Qt::DirectConnection);
        // The new thread's event loop needs a wake-up descriptor and aborts the process
        // without one: try for one first.
        const int probe = ::eventfd(0, EFD_CLOEXEC);
        if (probe >= 0) {
            ::close(probe);
            worker->thread.start();
        }
        if (!worker->thread.isRunning()) {
            std::unique_ptr<Worker> failed;
            {
                QMutexLocker lock(&mutex_);
                const auto it = std::find_if(workers_.begin(), workers_.end(),
                                             [&](const auto& w) { return w.get() == worker; });
                failed = std::move(*it);
                workers_.erase(it);
            }
            admission_->release(peer, false);
            refuse(socketDescriptor, peer,
                   QStringLiteral("no thread can be started for it (%1)")
                       .arg(probe < 0 ? QStringLiteral("out of descriptors")
                                      : QStringLiteral("out of threads or memory")));
            return;
        }
        worker->started = true;
        admission_->threadStarted();
    }
    QMetaObject::invokeMethod(
        &worker->anchor,
        [this, worker, id, socketDescriptor, factory = factory_, limit = frameLimit_,
         timeout = idleTimeout_, security = security_] {
            serve(*worker, id, socketDescriptor, factory, limit, timeout, security);
        },
        Qt::QueuedConnection);
}

void RpcServer::serve(Worker& worker, quint64 id, qintptr descriptor, const SessionFactory& factory,
                      std::size_t frameLimit, std::chrono::milliseconds idleTimeout,
                      std::shared_ptr<const TransportSecurity> security) {
    {
        QMutexLocker lock(&mutex_);
        worker.pendingDescriptor = -1;
    }
    const auto giveUp = [&] {
        QMutexLocker lock(&mutex_);
        worker.connectionId = 0;
        if (worker.counted) admission_->release(worker.address, worker.signedIn);
        worker.counted = false;
    };
    std::unique_ptr<QTcpSocket> socket;
    if (security && security->tls) {
        auto tls = std::make_unique<QSslSocket>();
        tls->setSslConfiguration(*security->tls);
        socket = std::move(tls);
    } else {
        socket = std::make_unique<QTcpSocket>();
    }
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
    const ConnectionLimits limits = admission_->limits();
    connection->setIdleTimeout(idleTimeout);
    connection->setUnsignedIdleTimeout(limits.unsignedIdle);
    connection->setFrameDeadline(limits.frameDeadline);
    connection->setTransportSecurity(std::move(security));
    connect(
        connection, &RpcConnection::signedIn, &worker.anchor,
        [this, &worker] {
            QMutexLocker lock(&mutex_);
            if (!worker.counted || worker.signedIn) return;
            worker.signedIn = true;
            admission_->signedIn(worker.address);
        },
        Qt::DirectConnection);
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
    if (worker.counted) admission_->release(worker.address, worker.signedIn);
    worker.counted = false;
    worker.signedIn = false;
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
    returnMemory_->start();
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
    for (auto& w : surplus) {
        w->thread.wait();
        if (w->started) admission_->threadEnded();
    }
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
    for (auto& w : workers) {
        w->thread.wait();
        if (w->started) admission_->threadEnded();
    }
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
