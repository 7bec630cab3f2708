// TLS between client and server over real TCP on loopback: the certificate made on a first
// start, a signed-in request over TLS, the fingerprint pinned at the first connection and a
// changed certificate refused, plain TCP on loopback, and the frame deadline over TLS.

#include "Frame.h"
#include "HostTestSupport.h"
#include "Messages.h"
#include "RpcServer.h"
#include "ServerHost.h"
#include "ServerTrust.h"

#include <QDir>
#include <QFile>
#include <QSslSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

using namespace fleet;
using namespace fleet::host;
using namespace fleet::host::test;

namespace {

class Tls : public ::testing::Test {
protected:
    // Stopping destroys the host on the event thread that made it.
    void TearDown() override { stop(); }
    /// Starts a host with `settings` as the [Settings] lines; answers the start error.
    std::string start(const std::string& settings = {}) {
        if (port_ == 0) port_ = FreeStorePort();
        std::ofstream(home_.filePath(QStringLiteral("fleetserver.ini")).toStdString())
            << "[" << port_ << "]\nTimeout=0\n[Settings]\nSignInDelayMs=0\n"
            << settings;
        std::string error;
        // The host is built, started and later destroyed on thread_. A start failure is caught
        // there and handed back as text, so an empty string means started.
        thread_.run([&] {
            HostOptions options;
            options.home = home_.path();
            options.address = QHostAddress::LocalHost;
            host_ = std::make_unique<ServerHost>(options);
            try {
                host_->start();
            } catch (const std::exception& e) {
                error = e.what();
            }
        });
        return error;
    }
    void stop() {
        if (host_) thread_.run([&] { host_.reset(); });
    }
    /// A client that trusts by pin in this test's folder; the first contact answers `yes`.
    std::unique_ptr<rpc::RpcClient> client(bool yes = true) {
        // Pins live in pins_, apart from the host home. Removing the server's tls folder therefore
        // leaves them, and each question asked is recorded in asked_ for counting.
        auto c = std::make_unique<rpc::RpcClient>();
        c->setTrust(std::make_shared<rpc::ServerTrust>(
            pins_.filePath(QStringLiteral("KnownServers.ini")).toStdString(),
            [this, yes](const QString& server, const QString& fingerprint) {
                asked_.append(server + QLatin1Char(' ') + fingerprint);
                return yes;
            }));
        return c;
    }
    void connect(rpc::RpcClient& c) {
        c.connectTo(QStringLiteral("127.0.0.1"), static_cast<quint16>(port_));
    }
    // Reads the certificate the host keeps in its home and gives an empty string if none parses.
    QString serverFingerprint() {
        QFile file(home_.filePath(QStringLiteral("tls/server.crt")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const auto certificates = QSslCertificate::fromData(file.readAll());
        return certificates.isEmpty() ? QString()
                                      : rpc::ServerTrust::Fingerprint(certificates.first());
    }
    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

    QTemporaryDir home_, pins_;
    int port_ = 0;
    EventThread thread_;
    std::unique_ptr<ServerHost> host_;
    QStringList asked_;
};

TEST_F(Tls, AFirstStartMakesAKeyOnlyItsOwnerReadsAndServesASignedInClientOverTls) {
    ASSERT_EQ(start(), "");
    struct stat key {};
    ASSERT_EQ(
        ::stat(QFile::encodeName(home_.filePath(QStringLiteral("tls/server.key"))).constData(),
               &key),
        0);
    // 0600: only the owner may read and write the key.
    EXPECT_EQ(key.st_mode & 0777, 0600u);
    const QString fingerprint = serverFingerprint();
    // 32 bytes as two-character pairs with a separator between neighbours: 32 × 2 + 31 = 95.
    ASSERT_EQ(fingerprint.size(), 32 * 3 - 1);

    auto first = client();
    connect(*first);
    EXPECT_EQ(asked_, QStringList{server() + QLatin1Char(' ') + fingerprint});
    ASSERT_EQ(SignIn(*first, "admin", ""), 1);
    // Op 0 with a SELECT must come back as op 1 with one row.
    Variant op(0), sql(std::string("select 'tls' as Word, 6 * 7 as Answer"));
    rpc::DataPacket packet;
    first->resultData(op, sql, &packet);
    EXPECT_EQ(op, Variant(1));
    ASSERT_EQ(packet.rows.size(), 1u);
    EXPECT_EQ(BusinessDate(*first).toText().size(), 10u);

    // Pinned now: the next connection is not asked and is served.
    auto second = client();
    // The first client's answer pinned the fingerprint, so neither this connection nor the one
    // after the restart adds to asked_.
    connect(*second);
    EXPECT_EQ(asked_.size(), 1);
    EXPECT_EQ(SignIn(*second, "admin", ""), 1);

    // A restart keeps the certificate.
    stop();
    ASSERT_EQ(start(), "");
    EXPECT_EQ(serverFingerprint(), fingerprint);
    auto third = client();
    connect(*third);
    EXPECT_EQ(SignIn(*third, "admin", ""), 1);
    EXPECT_EQ(asked_.size(), 1);
}

TEST_F(Tls, AChangedCertificateIsRefusedByAPinnedClientAndAnUntrustedOneIsNotPinned) {
    ASSERT_EQ(start(), "");
    {
        // Answering no gives an Untrusted error and pins nothing, so the next client is asked
        // again, making two questions.
        auto declined = client(false);
        try {
            connect(*declined);
            ADD_FAILURE() << "a declined certificate was used";
        } catch (const rpc::RpcError& e) {
            EXPECT_EQ(e.kind(), rpc::RpcError::Kind::Untrusted);
        }
    }
    auto pinned = client();
    connect(*pinned);
    ASSERT_EQ(asked_.size(), 2);
    const QString before = serverFingerprint();

    // Another server on the same address and port: a new certificate.
    stop();
    // Removing the tls folder makes the next start make a new certificate.
    ASSERT_TRUE(QDir(home_.filePath(QStringLiteral("tls"))).removeRecursively());
    ASSERT_EQ(start(), "");
    const QString after = serverFingerprint();
    ASSERT_NE(after, before);
    auto again = client();
    try {
        connect(*again);
        ADD_FAILURE() << "a changed certificate was accepted";
    } catch (const rpc::RpcError& e) {
        EXPECT_EQ(e.kind(), rpc::RpcError::Kind::Untrusted);
        // The refusal names the new fingerprint, no question is asked, and the client is left
        // unconnected.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(after)) << e.what();
    }
    EXPECT_FALSE(again->isConnected());
    EXPECT_EQ(asked_.size(), 2); // never asked again: the pin stays
    // A trust with no callback, used only to read the stored pin.
    const rpc::ServerTrust trust(pins_.filePath(QStringLiteral("KnownServers.ini")).toStdString(),
                                 nullptr);
    EXPECT_EQ(trust.pinned(server()), before);
}

TEST_F(Tls, PlainTcpIsServedOnLoopbackUnlessTurnedOffAndEveryClientWithTlsOff) {
    ASSERT_EQ(start(), "");
    rpc::RpcClient plain;
    connect(plain);
    EXPECT_EQ(SignIn(plain, "admin", ""), 1);
    stop();

    // As from another machine: plain TCP is answered with the reason and closed.
    ASSERT_EQ(start("PlainLoopback=0\n"), "");
    // With PlainLoopback=0, plain TCP is refused even from loopback. The client gets the refusal
    // text, and the server then closes the connection.
    rpc::RpcClient refused;
    connect(refused);
    try {
        SignIn(refused, "admin", "");
        ADD_FAILURE() << "plain TCP was served";
    } catch (const rpc::RpcError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), rpc::PlainRefusedText());
    }
    EXPECT_TRUE(Eventually([&] { return refused.closedByPeer(); }));
    auto tls = client();
    connect(*tls);
    EXPECT_EQ(SignIn(*tls, "admin", ""), 1);
    stop();

    // TLS off: plain TCP is the only way, and a TLS client is told its handshake failed.
    ASSERT_EQ(start("Tls=0\n"), "");
    // With Tls=0, plain TCP signs in, and a client that expects TLS fails as a transport error
    // naming the handshake.
    rpc::RpcClient plainAgain;
    connect(plainAgain);
    EXPECT_EQ(SignIn(plainAgain, "admin", ""), 1);
    auto unanswered = client();
    try {
        connect(*unanswered);
        ADD_FAILURE() << "a TLS connection was made to a server with TLS off";
    } catch (const rpc::RpcError& e) {
        EXPECT_TRUE(e.isTransport());
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("TLS handshake")))
            << e.what();
    }
}

TEST_F(Tls, APortAddedWhileRunningServesTheSameCertificateAndRefusesPlainTcpAlike) {
    ASSERT_EQ(start("PlainLoopback=0\n"), "");
    const int added = FreeStorePort();
    // The extra listener is added on the host's own thread while the host runs.
    thread_.run([&] {
        TSocketSettings settings;
        settings.Port = added;
        host_->addListener(settings);
    });
    rpc::RpcClient plain;
    plain.connectTo(QStringLiteral("127.0.0.1"), static_cast<quint16>(added));
    try {
        SignIn(plain, "admin", "");
        ADD_FAILURE() << "plain TCP was served on the added port";
    } catch (const rpc::RpcError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), rpc::PlainRefusedText());
    }
    auto tls = client();
    tls->connectTo(QStringLiteral("127.0.0.1"), static_cast<quint16>(added));
    EXPECT_EQ(SignIn(*tls, "admin", ""), 1);
    // Still one question only: the added port shows the certificate already pinned.
    ASSERT_EQ(asked_.size(), 1);
    EXPECT_TRUE(asked_[0].endsWith(serverFingerprint())) << "the certificate of every port";
}

TEST_F(Tls, AStalledHandshakeOrFrameOverTlsIsClosedAtTheFrameDeadline) {
    ASSERT_EQ(start("FrameSeconds=1\nSignInSeconds=0\n"), "");
    // The first bytes of a handshake, then nothing.
    auto stalled = RawConnection(static_cast<quint16>(port_));
    // Only three bytes are sent, less than a whole handshake, so the connection must be closed at
    // the 1-second frame deadline.
    stalled->write(QByteArray("\x16\x03\x01", 3));
    stalled->waitForBytesWritten(5000);
    EXPECT_TRUE(ClosedByPeer(*stalled));

    // A whole handshake, then half a frame.
    QSslSocket slow;
    // Peer verification is off because this socket tests timing, not trust.
    slow.setPeerVerifyMode(QSslSocket::VerifyNone);
    slow.connectToHostEncrypted(QStringLiteral("127.0.0.1"), static_cast<quint16>(port_));
    ASSERT_TRUE(slow.waitForEncrypted(10000)) << slow.errorString().toStdString();
    const QByteArray request = rpc::EncodeFrame(rpc::EncodeRequest(
        rpc::Request{1, QStringLiteral("SetData"), {Variant(100), Variant(), Variant()}}));
    // Only the first three bytes of a full request frame are sent, so the frame is never finished.
    slow.write(request.left(3));
    slow.waitForBytesWritten(5000);
    EXPECT_TRUE(ClosedByPeer(slow));

    // One that finishes its frame is answered.
    QSslSocket quick;
    quick.setPeerVerifyMode(QSslSocket::VerifyNone);
    quick.connectToHostEncrypted(QStringLiteral("127.0.0.1"), static_cast<quint16>(port_));
    ASSERT_TRUE(quick.waitForEncrypted(10000));
    quick.write(request);
    QByteArray answer;
    // Reads until at least four bytes arrive or a 20-second wait gets nothing.
    while (answer.size() < 4 && quick.waitForReadyRead(20000))
        answer += quick.readAll();
    EXPECT_GE(answer.size(), 4);
}

} // namespace
