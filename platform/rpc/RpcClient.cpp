/*
 * A blocking client for the remote calls over one TCP or TLS socket. connectTo opens the socket,
 * adding TLS and a certificate check when trust_ is set. call sends one request frame, waits until
 * a whole response frame has arrived, decodes it and checks its id. Bytes that arrive after a
 * frame stay in buffer_ for the next call. Any transport or decoding fault closes the connection
 * and throws, while an error reported by the server throws and leaves the connection open. The
 * three typed methods copy the call's out arguments back into the caller's variants.
 */
#include "RpcClient.h"

#include "ServerTrust.h"

#include <QSslSocket>
#include <QTcpSocket>

namespace fleet::rpc {

RpcClient::RpcClient() = default;

RpcClient::~RpcClient() = default;

void RpcClient::connectTo(const QString& host, quint16 port, int timeoutMs) {
    // Any earlier connection and its unread bytes are dropped before a new connection is tried.
    close();
    peer_ = QStringLiteral("%1:%2").arg(host).arg(port);
    const auto failed = [&](QTcpSocket& socket, const QString& step) {
        const QString why = socket.error() == QAbstractSocket::SocketTimeoutError
                                ? QStringLiteral("no answer within %1 ms").arg(timeoutMs)
                                : socket.errorString();
        return RpcError(RpcError::Kind::Transport,
                        QStringLiteral("cannot connect to %1: %2%3").arg(peer_, step, why));
    };
    std::unique_ptr<QTcpSocket> socket;
    if (trust_) {
        auto tls = std::make_unique<QSslSocket>();
        tls->setProtocol(QSsl::TlsV1_2OrLater);
        // The handshake goes on past the system's verdict; the verdict and the pin decide
        // below, before a byte of ours is sent.
        bool systemTrusted = true;
        QSslSocket* raw = tls.get();
        // Records that the system rejected the certificate and lets the handshake continue;
        // trust_->check then decides using this flag.
        QObject::connect(raw, &QSslSocket::sslErrors, raw, [raw, &systemTrusted] {
            systemTrusted = false;
            raw->ignoreSslErrors();
        });
        tls->connectToHostEncrypted(host, port);
        // A failure after the TCP connect succeeded, or one reported as a closed or failed
        // handshake, is labelled a TLS handshake failure; otherwise the socket's reason stands
        // alone.
        if (!tls->waitForEncrypted(timeoutMs))
            throw failed(*tls, tls->state() == QAbstractSocket::ConnectedState ||
                                       tls->error() == QAbstractSocket::RemoteHostClosedError ||
                                       tls->error() == QAbstractSocket::SslHandshakeFailedError
                                   ? QStringLiteral("TLS handshake failed: ")
                                   : QString());
        const QString refusal = trust_->check(peer_, tls->peerCertificate(), systemTrusted);
        if (!refusal.isEmpty()) {
            // The socket is aborted before any request is sent, so a refused peer receives nothing
            // from this client.
            tls->abort();
            throw RpcError(RpcError::Kind::Untrusted, refusal);
        }
        socket = std::move(tls);
    } else {
        socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(host, port);
        if (!socket->waitForConnected(timeoutMs)) throw failed(*socket, QString());
    }
    // Small request frames must not wait for Nagle's algorithm.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket_ = std::move(socket);
}

void RpcClient::close() {
    if (socket_) {
        socket_->abort();
        socket_.reset();
    }
    buffer_.clear();
}

bool RpcClient::isConnected() const {
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

bool RpcClient::closedByPeer() {
    if (!socket_) return false;
    // Lets the socket see an end of stream that has arrived; no answer is due now.
    if (socket_->state() == QAbstractSocket::ConnectedState) socket_->waitForReadyRead(0);
    return socket_->state() != QAbstractSocket::ConnectedState;
}

// Always throws after clearing the buffer, so callers rely on it not returning.
void RpcClient::transportFailure(const QString& what) {
    close();
    throw RpcError(RpcError::Kind::Transport, QStringLiteral("%1: %2").arg(peer_, what));
}

Response RpcClient::call(QStringView method, std::vector<fleet::Variant> args) {
    if (!isConnected())
        throw RpcError(RpcError::Kind::Transport,
                       QStringLiteral("not connected to a server (%1 not sent)").arg(method));
    Request request;
    // Ids increase per call, so a response carrying a stale id is detected below.
    request.id = nextId_++;
    request.method = method.toString();
    request.args = std::move(args);

    socket_->write(EncodeFrame(EncodeRequest(request)));
    // The request is written in full before any reading starts, and each wait gets the whole call
    // timeout.
    while (socket_->bytesToWrite() > 0)
        if (!socket_->waitForBytesWritten(callTimeoutMs_))
            transportFailure(
                socket_->error() == QAbstractSocket::SocketTimeoutError
                    ? QStringLiteral("request not sent within %1 ms").arg(callTimeoutMs_)
                    : socket_->errorString());

    // waitForReadyRead() waits for new bytes only, so take what is already there first.
    FrameResult frame;
    for (;;) {
        buffer_.append(socket_->readAll());
        // The whole buffer is parsed each time, because bytes left over from an earlier read may
        // already complete the frame.
        frame = ParseFrame(AsBytes(buffer_), frameLimit_);
        if (frame.status == FrameResult::Complete) break;
        if (frame.status == FrameResult::Error)
            transportFailure(QStringLiteral("bad response frame: %1")
                                 .arg(QString::fromStdString(frame.message)));
        if (!socket_->waitForReadyRead(callTimeoutMs_)) {
            // Each case throws through transportFailure, so none falls through to the next.
            switch (socket_->error()) {
            case QAbstractSocket::SocketTimeoutError:
                transportFailure(QStringLiteral("no response within %1 ms").arg(callTimeoutMs_));
            case QAbstractSocket::RemoteHostClosedError:
                transportFailure(QStringLiteral("the server closed the connection"));
            default:
                transportFailure(socket_->errorString());
            }
        }
    }

    Response response;
    const DecodeResult decoded = DecodeResponse(frame.payload, method, response);
    // The consumed bytes are removed only after decoding, because the payload view points into
    // buffer_.
    buffer_.remove(0, static_cast<qsizetype>(frame.consumed));
    if (!decoded.ok())
        transportFailure(QStringLiteral("malformed response: %1").arg(decoded.message));
    if (response.id != request.id)
        transportFailure(QStringLiteral("response id %1 does not match request id %2")
                             .arg(response.id)
                             .arg(request.id));
    // A server-side error keeps the connection, since the frame was read whole and the stream
    // stays in step.
    if (response.status == Response::Error) throw RpcError(RpcError::Kind::Server, response.error);
    return response;
}

void RpcClient::setData(fleet::Variant& OpZT, fleet::Variant& StrList, fleet::Variant& MS) {
    Response r = call(kSetData, {OpZT, StrList, MS});
    OpZT = std::move(r.args[0]);
    StrList = std::move(r.args[1]);
    MS = std::move(r.args[2]);
}

void RpcClient::getTableid(fleet::Variant& TempFiled, fleet::Variant& TempBZ) {
    Response r = call(kGetTableid, {TempFiled, TempBZ});
    TempFiled = std::move(r.args[0]);
    TempBZ = std::move(r.args[1]);
}

// With a packet present, StrSql keeps the value it was called with, because args[1] came back
// Empty. Without a packet, StrSql takes the returned value and the packet is cleared.
void RpcClient::resultData(fleet::Variant& OpZT, fleet::Variant& StrSql, DataPacket* packet) {
    Response r = call(kResultData, {OpZT, StrSql});
    OpZT = std::move(r.args[0]);
    if (r.packet) {
        if (packet) *packet = std::move(*r.packet);
    } else {
        StrSql = std::move(r.args[1]);
        if (packet) *packet = DataPacket{};
    }
}

} // namespace fleet::rpc
