#pragma once
// An RpcServer on 127.0.0.1 (port chosen by the system) living in a thread of its own
// with its event loop, so that a test can block its own thread in a client.

#include "RpcServer.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QThread>

namespace fleet::rpc::test {

class LoopbackServer {
public:
    explicit LoopbackServer(RpcServer::SessionFactory factory,
                            std::size_t frameLimit = kDefaultFrameLimit) {
        thread_.start();
        anchor_.moveToThread(&thread_);
        onServerThread([&] {
            server_ = new RpcServer(std::move(factory));
            server_->setFrameLimit(frameLimit);
            if (server_->listen(QHostAddress::LocalHost, 0)) port_ = server_->serverPort();
        });
    }
    ~LoopbackServer() {
        stop();
        thread_.quit();
        thread_.wait();
    }
    void stop() {
        onServerThread([&] {
            delete server_;
            server_ = nullptr;
        });
    }
    quint16 port() const { return port_; }
    /// For connections accepted afterwards.
    void setIdleTimeout(std::chrono::milliseconds limit) {
        onServerThread([&] { server_->setIdleTimeout(limit); });
    }
    QThread* thread() { return &thread_; }
    /// Waits (up to a generous deadline) for the server to count `n` live connections.
    bool waitForConnections(int n) {
        QElapsedTimer timer;
        timer.start();
        while (server_->connectionCount() != n && timer.elapsed() < 10000)
            QThread::msleep(2);
        return server_->connectionCount() == n;
    }

private:
    template <class F> void onServerThread(F f) {
        QMetaObject::invokeMethod(&anchor_, f, Qt::BlockingQueuedConnection);
    }
    QThread thread_;
    QObject anchor_;
    RpcServer* server_ = nullptr;
    quint16 port_ = 0;
};

} // namespace fleet::rpc::test
