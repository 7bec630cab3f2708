/*
 * The fake gateway's servers and sockets run inside the event loop of its own thread. The
 * constructor starts that thread and blocks on ready_ until run has bound a loopback port, and the
 * destructor quits the loop and joins. Bytes from each socket pile up in buffers_ until a blank
 * line ends a request head. serve then records the target and asks decide_ for an action while
 * holding mutex_, the same lock that guards the test thread's calls to setDecide, targets and
 * clearTargets.
 */
#pragma once
// A small HTTP server on a loopback port, on a thread of its own, standing in for the
// outside SMS gateway: it answers each GET as `answer` decides (a body, a dropped
// connection, or silence), after an optional delay, and keeps every request target. With a
// TLS configuration it speaks HTTPS.

#include <QByteArray>
#include <QHostAddress>
#include <QMutex>
#include <QSemaphore>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

#include <functional>
#include <optional>

namespace fleet::sms::test {

struct GatewayAction {
    // Answer is the default; body is used only by Answer.
    enum Kind { Answer, Drop, Silence } kind = Answer;
    QByteArray body;
};

class FakeSmsGateway : public QThread {
public:
    using Decide = std::function<GatewayAction(const QByteArray& target)>;

    explicit FakeSmsGateway(Decide decide, int delayMs = 0,
                            std::optional<QSslConfiguration> tls = std::nullopt)
        : decide_(std::move(decide)), delayMs_(delayMs), tls_(std::move(tls)) {
        start();
        // Blocking until run releases ready_ makes port() and url() valid as soon as the
        // constructor returns.
        ready_.acquire();
    }
    ~FakeSmsGateway() override {
        quit();
        wait();
    }

    quint16 port() const { return port_; }
    QString url() const {
        return QStringLiteral("%1://127.0.0.1:%2")
            .arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"))
            .arg(port_);
    }

    void setDecide(Decide decide) {
        QMutexLocker lock(&mutex_);
        decide_ = std::move(decide);
    }
    /// Every request target ("/tx/?uid=..."), in the order they came.
    QList<QByteArray> targets() const {
        QMutexLocker lock(&mutex_);
        return targets_;
    }
    void clearTargets() {
        QMutexLocker lock(&mutex_);
        targets_.clear();
    }

    /// A query value of a target as sent (still percent-encoded).
    static QByteArray RawValue(const QByteArray& target, const QByteArray& key) {
        // With no '?' indexOf gives -1, so the whole target is searched as a query; the first item
        // with the key wins, and a missing key gives an empty array.
        const QByteArray query = target.mid(target.indexOf('?') + 1);
        for (const QByteArray& item : query.split('&'))
            if (item.startsWith(key + '=')) return item.mid(key.size() + 1);
        return {};
    }
    // With no '?' left(-1) returns the whole target.
    static QByteArray Path(const QByteArray& target) { return target.left(target.indexOf('?')); }

protected:
    void run() override {
        QSslServer tlsServer;
        QTcpServer plainServer;
        // Both servers are built on the run thread, so they and their sockets belong to its event
        // loop; only the chosen one ever listens.
        QTcpServer& server = tls_ ? static_cast<QTcpServer&>(tlsServer) : plainServer;
        if (tls_) tlsServer.setSslConfiguration(*tls_);
        // Port 0 lets the system pick a free port, which is read back right after.
        server.listen(QHostAddress::LocalHost, 0);
        port_ = server.serverPort();
        // A TLS connection is handed over once its handshake is done.
        QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server,
                         [&] { emit server.newConnection(); });
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                // On disconnect the socket's buffer is dropped and the socket is deleted through
                // its own event loop, not inside its signal.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    buffers_.remove(socket);
                    socket->deleteLater();
                });
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { serve(socket); });
            }
        });
        ready_.release();
        exec();
    }

private:
    void serve(QTcpSocket* socket) {
        // operator[] creates an empty buffer the first time a socket sends data.
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        // The loop serves every complete head in the buffer, so several requests arriving in one
        // read each get an answer; an incomplete head waits for more data.
        for (qsizetype end = buffer.indexOf("\r\n\r\n"); end >= 0;
             end = buffer.indexOf("\r\n\r\n")) {
            const QByteArray head = buffer.left(end);
            buffer.remove(0, end + 4);
            // The target is the second space-separated word of the request line, so "GET
            // /tx/?uid=1 HTTP/1.1" gives "/tx/?uid=1"; a malformed line gives an empty target.
            const QByteArray target = head.left(head.indexOf("\r\n")).split(' ').value(1);
            GatewayAction action;
            {
                QMutexLocker lock(&mutex_);
                targets_.append(target);
                // decide_ runs while mutex_ is held, and QMutex does not allow recursion, so a
                // decide function that calls setDecide, targets or clearTargets would deadlock.
                action = decide_(target);
            }
            // The action is captured by value, so a later setDecide cannot change a reply that is
            // already pending.
            const auto respond = [socket, action] {
                if (action.kind == GatewayAction::Drop) return socket->abort();
                // Silence leaves the connection open and unanswered, so the client waits until its
                // own timeout.
                if (action.kind == GatewayAction::Silence) return;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                              QByteArray::number(action.body.size()) + "\r\n\r\n" + action.body);
            };
            // The socket is the timer's context, so a socket destroyed before the delay ends
            // cancels its reply.
            if (delayMs_ > 0)
                QTimer::singleShot(delayMs_, socket, respond);
            else
                respond();
        }
    }

    // mutable lets the const targets() lock it.
    mutable QMutex mutex_;
    Decide decide_;
    int delayMs_;
    std::optional<QSslConfiguration> tls_;
    QList<QByteArray> targets_;
    // buffers_ is touched only on the server thread, so it is not guarded by mutex_.
    QHash<QTcpSocket*, QByteArray> buffers_;
    QSemaphore ready_;
    quint16 port_ = 0;
};

} // namespace fleet::sms::test
