#pragma once
// Helpers of the host suites: an event-loop thread to run listeners on while the test's
// thread blocks in clients, waiting without timed assertions, raw sockets, free ports.

#include "PasswordDigest.h"
#include "RpcClient.h"
#include "TestDatabases.h"
#include "UnSetData.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <functional>
#include <memory>

namespace fleet::host::test {

/// A thread with its event loop; `run` executes on it and waits.
class EventThread {
public:
    EventThread() {
        db::test::EnsureQtApplication();
        thread_.start();
        anchor_.moveToThread(&thread_);
    }
    ~EventThread() {
        thread_.quit();
        thread_.wait();
    }
    template <class F> void run(F f) {
        QMetaObject::invokeMethod(&anchor_, f, Qt::BlockingQueuedConnection);
    }

private:
    QThread thread_;
    QObject anchor_;
};

/// Polls until `done` holds, for a generous while; answers whether it did.
inline bool Eventually(const std::function<bool()>& done, int limitMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs) return false;
        QThread::msleep(5);
    }
    return true;
}

inline std::unique_ptr<QTcpSocket> RawConnection(quint16 port) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(socket->waitForConnected(5000));
    return socket;
}

inline bool ClosedByPeer(QTcpSocket& socket, int limitMs = 20000) {
    if (socket.state() != QAbstractSocket::UnconnectedState) socket.waitForDisconnected(limitMs);
    return socket.state() == QAbstractSocket::UnconnectedState;
}

/// A loopback port in the range the port settings allow (to 32767) that was free a moment
/// ago; the system's own choice (port 0) lies above that range.
inline int FreeStorePort() {
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = 20000 + static_cast<int>(QRandomGenerator::global()->bounded(12000));
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, static_cast<quint16>(port))) return port;
    }
    return 0;
}

/// Business date through a client: the cheapest request every connection may make.
inline Variant BusinessDate(rpc::RpcClient& client) {
    Variant op(100), list, ms{std::string()};
    client.setData(op, list, ms);
    return list;
}

/// Sign-in exactly as a client does it; answers OpZT.
inline int SignIn(rpc::RpcClient& client, const std::string& name, const std::string& password) {
    Record login(TLoginRec);
    login.setText("ZYName", name);
    login.setText("Pass", PasswordDigest(password));
    Record info(TClientInfoRec);
    info.setText("ComputerName", "test");
    Variant op(1), list, ms;
    RecordToVariant(login, list);
    RecordToVariant(info, ms);
    client.setData(op, list, ms);
    return static_cast<int>(op.toInt());
}

/// One fuel card through a client: 1 acknowledged, 0 refused with `text`, -1 no answer.
inline int AddCard(rpc::RpcClient& client, const std::string& number, std::string* text = nullptr) {
    Record card(TYKZLRec);
    card.setValue("Op", Variant(1));
    card.setText("YKKH", number);
    card.setText("DW", "中石化东站");
    card.setText("JBR", "王会计");
    card.setText("JBDT", "2026-01-05");
    card.setValue("CSJE", Variant(500.0));
    card.setValue("ZT", Variant(1));
    Variant op(28), list, ms;
    RecordToVariant(card, list);
    try {
        client.setData(op, list, ms);
    } catch (const std::exception&) {
        return -1;
    }
    if (text) *text = ms.toText();
    return op.toText() == "-1" ? 0 : 1;
}

} // namespace fleet::host::test
