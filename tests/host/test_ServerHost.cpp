// The server host in this process over real TCP on loopback: listeners from fleetserver.ini
// on two ports, the connection list and its disconnect, malformed frames, the inactivity
// time-out, the thread cache, clients that vanish, and a database that cannot be reached.

#include "DBLink.h"
#include "Frame.h"
#include "HostTestSupport.h"
#include "IniFile.h"
#include "PasswordDigest.h"
#include "ServerHost.h"
#include "ServerProcess.h"
#include "ServerTexts.h"
#include "SignInThrottle.h"
#include "TConn.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <set>

using namespace fleet;
using namespace fleet::host;
using namespace fleet::host::test;

namespace {

/// A ServerHost on its own event thread, in a fresh home folder.
class HostTest : public ::testing::Test {
protected:
    void TearDown() override {
        // start() creates the host inside thread_.run, so it is also destroyed there; a test that
        // never called start() leaves host_ empty and nothing runs.
        if (host_) thread_.run([&] { host_.reset(); });
    }
    /// Writes fleetserver.ini, then starts (`port`: as --port); answers the start error
    /// ("" when it started).
    std::string start(const std::string& store, std::optional<int> port = {}) {
        // An empty store writes nothing, so the fleetserver.ini already on disk is kept; the
        // restart in the ports test relies on this to serve what earlier calls stored.
        if (!store.empty())
            std::ofstream(home_.filePath(QStringLiteral("fleetserver.ini")).toStdString()) << store;
        std::string error;
        // The lambda writes error by reference, and start() returns it after run comes back, so
        // the text is whatever host_->start() threw.
        thread_.run([&] {
            HostOptions options;
            options.home = home_.path();
            options.address = QHostAddress::LocalHost;
            // An empty optional leaves the listeners to the store alone; a number here acts like
            // --port, as the command-line test does with 0.
            options.port = port;
            host_ = std::make_unique<ServerHost>(options);
            // host_ is assigned before start(), so a host that failed to start still exists and is
            // destroyed by TearDown or by the next reset.
            try {
                host_->start();
            } catch (const std::exception& e) {
                error = e.what();
            }
        });
        return error;
    }
    /// "&新增" of a port with default settings; answers the refusal ("" when it listens).
    QString addPort(int port) {
        QString refusal;
        thread_.run([&] {
            TSocketSettings settings;
            settings.Port = port;
            // Only ListenerError is caught; any other exception thrown by addListener is not
            // turned into a refusal.
            try {
                host_->addListener(settings);
            } catch (const ListenerError& e) {
                refusal = QString::fromUtf8(e.what());
            }
        });
        return refusal;
    }
    /// "&删除" of the listener on that port; answers the refusal.
    QString removePort(int port) {
        // The text starts as a refusal, so a port with no listener answers non-empty; it is
        // cleared only when removeListener returns normally.
        QString refusal = QStringLiteral("no listener on the port");
        thread_.run([&] {
            for (TSocketDispatcher* listener : host_->listeners())
                if (listener->port() == port) try {
                        host_->removeListener(listener);
                        refusal.clear();
                    } catch (const ListenerError& e) {
                        refusal = QString::fromUtf8(e.what());
                    }
        });
        return refusal;
    }
    std::vector<quint16> ports() {
        std::vector<quint16> list;
        thread_.run([&] { list = host_->ports(); });
        return list;
    }
    /// The port sections of fleetserver.ini as it is on disk.
    std::vector<int> storedPorts() {
        std::vector<int> list;
        // Reads the file itself rather than asking the host, so the tests can see whether each
        // change was written at once.
        for (const TSocketSettings& s :
             LoadListenerStore(home_.filePath(QStringLiteral("fleetserver.ini")).toStdString())
                 .ports)
            list.push_back(s.Port);
        return list;
    }
    std::vector<QStringList> rows() {
        std::vector<QStringList> list;
        thread_.run([&] {
            // The model is read only on the event thread, row by row, into plain copies of the
            // texts.
            for (int r = 0; r < host_->connectionList().rowCount(); ++r)
                list.push_back(host_->connectionList().rowTexts(r));
        });
        return list;
    }
    int connections() {
        int n = 0;
        thread_.run([&] { n = host_->connectionCount(); });
        return n;
    }
    void connect(rpc::RpcClient& client, int port) {
        client.connectTo(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    }

    QTemporaryDir home_;
    EventThread thread_;
    std::unique_ptr<ServerHost> host_;
};

TEST_F(HostTest, TwoPortsServeAtOnceAndAMalformedFrameClosesOnlyItsConnection) {
    // Both ports come from the store, each as its own section name, with an empty [Settings]
    // section.
    const int p1 = FreeStorePort(), p2 = FreeStorePort();
    ASSERT_NE(p1, p2);
    ASSERT_EQ(start("[" + std::to_string(p1) + "]\n[" + std::to_string(p2) + "]\n[Settings]\n"),
              "");

    rpc::RpcClient a, b;
    connect(a, p1);
    connect(b, p2);
    // Any answer of ten characters counts as a working connection; the tests use BusinessDate as a
    // plain round trip.
    EXPECT_EQ(BusinessDate(a).toText().size(), 10u);
    EXPECT_EQ(BusinessDate(b).toText().size(), 10u);

    auto bad = RawConnection(static_cast<quint16>(p1));
    // The framing is valid but the payload cannot be decoded; only this raw connection must be
    // closed, and a and b must still be answered.
    bad->write(rpc::EncodeFrame(QByteArray::fromHex("ffff"))); // not CBOR
    EXPECT_TRUE(ClosedByPeer(*bad));
    EXPECT_EQ(BusinessDate(a).toText().size(), 10u);
    EXPECT_EQ(BusinessDate(b).toText().size(), 10u);

    // The list shows both clients: the port each reached, its address, no host name.
    ASSERT_TRUE(Eventually([&] { return rows().size() == 2; }));
    std::vector<QStringList> list = rows();
    // Sorted so that the lower port's row comes first; both clients come from loopback, so only
    // the port tells the rows apart.
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list[0].mid(0, 3),
              (QStringList{QString::number(std::min(p1, p2)), QStringLiteral("127.0.0.1"),
                           QStringLiteral("(Not Shown)")}));
    EXPECT_EQ(list[1][0], QString::number(std::max(p1, p2)));
    // Column 3 holds the connection time, 19 characters of date and time.
    EXPECT_EQ(list[0][3].size(), 19) << "date and time: " << list[0][3].toStdString();
    // "&显示主机名" refills the column with the names resolved (or "(Unknown)").
    thread_.run([&] { host_->connectionList().setShowHost(true); });
    // Each poll reads pendingLookups on the event thread; the check runs only once every lookup
    // has finished, whether it resolved or not.
    EXPECT_TRUE(Eventually([&] {
        int pending = 0;
        thread_.run([&] { pending = host_->connectionList().pendingLookups(); });
        return pending == 0;
    }));
    for (const QStringList& row : rows())
        EXPECT_NE(row[2], QStringLiteral("(Not Shown)"));

    // "&断开" on b's row: b is dropped, a goes on.
    int dropped = 0;
    thread_.run([&] {
        ConnectionListModel& model = host_->connectionList();
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.row(r).info.localPort == p2) dropped = model.disconnectRows({r});
    });
    EXPECT_EQ(dropped, 1);
    ASSERT_TRUE(Eventually([&] { return rows().size() == 1; }));
    // Once dropped, b's next call fails as a transport error rather than hanging.
    EXPECT_THROW(BusinessDate(b), rpc::RpcError);
    EXPECT_EQ(BusinessDate(a).toText().size(), 10u);
}

TEST_F(HostTest, SilentConnectionIsClosedAfterTheTimeOutAndABusyOneIsNot) {
    const int port = FreeStorePort();
    // TimeoutSeconds=2 is set on the port's own section, so the time-out applies to that listener.
    ASSERT_EQ(start("[" + std::to_string(port) + "]\nTimeoutSeconds=2\n[Settings]\n"), "");
    rpc::RpcClient busy;
    connect(busy, port);
    auto silent = RawConnection(static_cast<quint16>(port));
    // The busy client keeps asking for well past the time-out.
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(BusinessDate(busy).toText().size(), 10u) << "request " << i;
        QThread::msleep(100);
    }
    EXPECT_TRUE(ClosedByPeer(*silent));
    // Left alone, the busy one goes the same way.
    EXPECT_TRUE(Eventually([&] { return connections() == 0; }));
    EXPECT_THROW(BusinessDate(busy), rpc::RpcError);
}

TEST_F(HostTest, VanishingClientFreesItsSessionAndDatabaseConnection) {
    const int port = FreeStorePort();
    ASSERT_EQ(start("[" + std::to_string(port) + "]\n[Settings]\n"), "");
    // Counts Qt's named database connections in this process, which is how the test sees a
    // session's database connection come and go.
    const auto databases = [] { return QSqlDatabase::connectionNames().size(); };
    const qsizetype before = databases();
    {
        rpc::RpcClient client;
        connect(client, port);
        BusinessDate(client);
        // A request before sign-in must not open a database connection.
        EXPECT_EQ(databases(), before) << "no database connection before sign-in";
        ASSERT_EQ(SignIn(client, "admin", ""), 1);
        EXPECT_EQ(databases(), before + 1) << "the signed-in session holds one";
        auto half = RawConnection(static_cast<quint16>(port));
        // Only half of a valid SetData frame is sent, so the server is left waiting in the middle
        // of a frame when the peer vanishes.
        const QByteArray request = rpc::EncodeFrame(rpc::EncodeRequest(
            rpc::Request{1, QStringLiteral("SetData"), {Variant(100), Variant(), Variant()}}));
        half->write(request.left(request.size() / 2));
        half->waitForBytesWritten(5000);
        // Waits until the server has accepted the half connection before aborting it, so the abort
        // happens on a connection the host knows.
        ASSERT_TRUE(Eventually([&] { return connections() == 2; }));
        half->abort();
    } // the client goes too
    EXPECT_TRUE(Eventually([&] { return connections() == 0; }));
    // Both the aborted raw connection and the destroyed signed-in client must free their sessions,
    // bringing the count back to where it started.
    EXPECT_EQ(databases(), before);
}

TEST_F(HostTest, UnreachableDatabaseLeavesTheServerUpAnsweringConnectionDown) {
    // A stored PostgreSQL connection to a port where nothing listens.
    db::ConnectionSettings nowhere;
    nowhere.engine = db::Engine::PostgreSQL;
    nowhere.host = QStringLiteral("127.0.0.1");
    nowhere.port = 1;
    nowhere.database = QStringLiteral("fleet");
    nowhere.user = QStringLiteral("fleet");
    // The stored connection is encoded, then enciphered, then written under DBLink/DBLink in the
    // DBLink file of the home folder.
    WriteIni(DBLinkPath(home_.path()).toStdString(), "DBLink", "DBLink",
             EncipherSetting(EncodeConnection(nowhere).toStdString()));

    const int port = FreeStorePort();
    ASSERT_EQ(start("[" + std::to_string(port) + "]\n[Settings]\n"), "");
    EXPECT_EQ(ops::TConn::get().ConnectState, ops::StateDisconnected());
    rpc::RpcClient client;
    connect(client, port);
    // Both code 100 and code 1 get -1 and the connection-down text instead of an error or a closed
    // socket.
    for (int code : {100, 1}) {
        Variant op(code), list, ms;
        client.setData(op, list, ms);
        EXPECT_EQ(op, Variant(-1)) << code;
        EXPECT_EQ(ms, Variant(ops::MsgConnectionDown().toStdString())) << code;
    }
    // Asking again does not leave the state connected, because nothing listens on port 1.
    EXPECT_EQ(ops::TConn::get().ConnectState, ops::StateDisconnected());
}

TEST_F(HostTest, ConnectionsAreLimitedPerAddressAndBeforeSignIn) {
    const int port = FreeStorePort();
    // At most 3 connections per address, of which at most 2 may be not yet signed in.
    ASSERT_EQ(start("[" + std::to_string(port) +
                    "]\n[Settings]\nMaxConnectionsPerAddress=3\nMaxUnsignedPerAddress=2\n"),
              "");
    rpc::RpcClient first;
    connect(first, port);
    ASSERT_EQ(SignIn(first, "admin", ""), 1);
    auto u1 = RawConnection(static_cast<quint16>(port));
    auto u2 = RawConnection(static_cast<quint16>(port));
    ASSERT_TRUE(Eventually([&] { return connections() == 3; }));
    // first is signed in and u1 and u2 are not, so this one is refused by the unsigned limit while
    // the total is still 3.
    auto refusedUnsigned = RawConnection(static_cast<quint16>(port));
    EXPECT_TRUE(ClosedByPeer(*refusedUnsigned)) << "a third one not signed in";

    u1->abort();
    // With u1 gone there are two connections, first and u2, so second may connect and sign in,
    // bringing the total back to three.
    ASSERT_TRUE(Eventually([&] { return connections() == 2; }));
    rpc::RpcClient second;
    connect(second, port);
    ASSERT_EQ(SignIn(second, "admin", ""), 1);
    // Now three connections are open, two of them signed in, so a fourth is refused by the total
    // limit, not the unsigned one.
    auto refusedTotal = RawConnection(static_cast<quint16>(port));
    EXPECT_TRUE(ClosedByPeer(*refusedTotal)) << "a fourth one from the address";
    EXPECT_EQ(connections(), 3);
    EXPECT_EQ(BusinessDate(first).toText().size(), 10u);
    EXPECT_EQ(BusinessDate(second).toText().size(), 10u);
}

TEST_F(HostTest, FramesBeforeSignInAreSmallAndAfterItMayBeLarge) {
    const int port = FreeStorePort();
    ASSERT_EQ(start("[" + std::to_string(port) + "]\n[Settings]\n"), "");
    // A select of a literal some KiB long: refused unsigned, served signed in.
    const std::string text = "select '" + std::string(6000, 'x') + "' as Long";
    const QByteArray request = rpc::EncodeFrame(rpc::EncodeRequest(
        rpc::Request{1, QStringLiteral("ResultData"), {Variant(0), Variant(text)}}));
    ASSERT_GT(request.size(), qsizetype(rpc::kUnsignedFrameLimit));
    auto raw = RawConnection(static_cast<quint16>(port));
    // The server closes the connection before the body arrives, so it must judge the frame by its
    // length alone.
    raw->write(request.left(8)); // the length alone decides
    raw->waitForBytesWritten(5000);
    EXPECT_TRUE(ClosedByPeer(*raw));

    rpc::RpcClient client;
    connect(client, port);
    ASSERT_EQ(SignIn(client, "admin", ""), 1);
    Variant op(0), sql(text);
    rpc::DataPacket packet;
    // The same size of request is served once the client is signed in, and answers one row.
    client.resultData(op, sql, &packet);
    EXPECT_EQ(op, Variant(1));
    ASSERT_EQ(packet.rows.size(), 1u);
}

TEST_F(HostTest, AFrameNotFinishedWithinItsDeadlineClosesItsConnection) {
    const int port = FreeStorePort();
    // Timeout and SignInSeconds are 0 here and FrameSeconds is 1, so the test expects a partly
    // sent frame, and nothing else, to close slow.
    ASSERT_EQ(start("[" + std::to_string(port) +
                    "]\nTimeout=0\n[Settings]\nFrameSeconds=1\nSignInSeconds=0\n"),
              "");
    auto waiting = RawConnection(static_cast<quint16>(port));
    auto slow = RawConnection(static_cast<quint16>(port));
    const QByteArray request = rpc::EncodeFrame(rpc::EncodeRequest(
        rpc::Request{1, QStringLiteral("SetData"), {Variant(100), Variant(), Variant()}}));
    // Three bytes start a frame that is never finished.
    slow->write(request.left(3));
    slow->waitForBytesWritten(5000);
    EXPECT_TRUE(ClosedByPeer(*slow));
    // Only waiting is left, which shows that slow's close did not take the other connection with
    // it.
    EXPECT_TRUE(Eventually([&] { return connections() == 1; }));
    // One that sent nothing has no frame to finish: it is still served.
    waiting->write(request);
    // The full request sent late is still answered, so the frame deadline applies only from the
    // first byte of a frame.
    EXPECT_TRUE(waiting->waitForReadyRead(20000));
}

TEST_F(HostTest, SilenceBeforeSignInClosesTheConnectionSilenceAfterItDoesNot) {
    const int port = FreeStorePort();
    // Timeout=0 on the port leaves SignInSeconds=1 as the limit that closes silent connections
    // here.
    ASSERT_EQ(start("[" + std::to_string(port) + "]\nTimeout=0\n[Settings]\nSignInSeconds=1\n"),
              "");
    rpc::RpcClient signedIn;
    connect(signedIn, port);
    ASSERT_EQ(SignIn(signedIn, "admin", ""), 1);
    auto silent = RawConnection(static_cast<quint16>(port));
    // ClosedByPeer waits for the close, by which time signedIn has also been silent for more than
    // a second.
    EXPECT_TRUE(ClosedByPeer(*silent));
    // Silent for longer than that one, the signed-in client is still served.
    EXPECT_EQ(BusinessDate(signedIn).toText().size(), 10u);
}

TEST_F(HostTest, QuerySecondsStopsAnEndlessSelectWithItsReason) {
    const int port = FreeStorePort();
    // QuerySeconds=1 bounds how long one select may run for a signed-in session.
    ASSERT_EQ(start("[" + std::to_string(port) + "]\n[Settings]\nQuerySeconds=1\n"), "");
    rpc::RpcClient client;
    connect(client, port);
    ASSERT_EQ(SignIn(client, "admin", ""), 1);
    // A recursive query with no end condition, which would never finish by itself.
    Variant op(0), sql("with recursive r(i) as (select 1 union all select i+1 from r) "
                       "select count(*) from r");
    try {
        client.resultData(op, sql, nullptr);
        ADD_FAILURE() << "answered";
    } catch (const rpc::RpcError& e) {
        // The budget error comes back as an answer on the open connection, not as a transport
        // failure, and its text names the budget.
        EXPECT_FALSE(e.isTransport());
        EXPECT_NE(std::string(e.what()).find("time budget of 1 s"), std::string::npos) << e.what();
    }
    // The session keeps serving after its query was stopped.
    EXPECT_EQ(BusinessDate(client).toText().size(), 10u);
}

TEST_F(HostTest, TheSignInThrottleFollowsItsSettings) {
    // The throttle policy is static and outlasts this test, so it is saved here and restored,
    // along with a reset of the throttle, at the end.
    const ops::SignInPolicy saved = ops::SignInThrottle::policy();
    const int port = FreeStorePort();
    ASSERT_EQ(start("[" + std::to_string(port) +
                    "]\n[Settings]\nSignInDelayMs=0\nSignInNameFailures=2\nSignInLockMinutes=7\n"),
              "");
    rpc::RpcClient client;
    connect(client, port);
    // SignInNameFailures=2 means these two failures for the name admin trigger the lock.
    EXPECT_EQ(SignIn(client, "admin", "wrong"), -1);
    EXPECT_EQ(SignIn(client, "admin", "wrong"), -1);
    // The sign-in is built by hand, with the right digest of the empty password, so that the
    // answer text in ms can be checked.
    Record login(TLoginRec);
    login.setText("ZYName", "admin");
    login.setText("Pass", PasswordDigest(""));
    Record info(TClientInfoRec);
    info.setText("ComputerName", "test");
    Variant op(1), list, ms;
    RecordToVariant(login, list);
    RecordToVariant(info, ms);
    client.setData(op, list, ms);
    EXPECT_EQ(op, Variant(-1)) << "locked after the second failure, whatever password comes";
    // The refusal text names the lock time from SignInLockMinutes, 7 minutes.
    EXPECT_NE(ms.toText().find("7分钟"), std::string::npos) << ms.toText();
    ops::SignInThrottle::reset();
    ops::SignInThrottle::setPolicy(saved);
}

TEST_F(HostTest, RefusedSettingsOrABusyPortStopTheStart) {
    // The store refuses this Timeout value, and its reason contains "below 1440".
    EXPECT_NE(start("[Settings]\nTimeout=1440\n").find("below 1440"), std::string::npos);
    // The refused host is destroyed on the event thread before the next start builds a new one.
    thread_.run([&] { host_.reset(); });

    QTcpServer taken;
    const int port = FreeStorePort();
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, static_cast<quint16>(port)));
    // rfind with position 0 checks that the error text starts with this prefix for the busy port.
    EXPECT_EQ(start("[" + std::to_string(port) + "]\n[Settings]\n")
                  .rfind("Error opening port " + std::to_string(port) + " with error: ", 0),
              0u);
}

TEST_F(HostTest, PortsAddedWhileRunningServeAtOnceAndRemovedOnesKeepTheirClients) {
    const int p1 = FreeStorePort(), p2 = FreeStorePort(), p3 = FreeStorePort();
    ASSERT_EQ(std::set<int>({p1, p2, p3}).size(), 3u);
    // SignInDelayMs=0 keeps sign-ins in this test from waiting.
    ASSERT_EQ(start("[" + std::to_string(p1) + "]\n[Settings]\nSignInDelayMs=0\n"), "");

    EXPECT_EQ(addPort(p2), QString());
    EXPECT_EQ(addPort(p3), QString());
    EXPECT_EQ(ports(), (std::vector<quint16>{quint16(p1), quint16(p2), quint16(p3)}));
    // addListener writes the store at once, in the order the ports were added.
    EXPECT_EQ(storedPorts(), (std::vector<int>{p1, p2, p3})) << "written at once";
    rpc::RpcClient onNew;
    connect(onNew, p2);
    ASSERT_EQ(SignIn(onNew, "admin", ""), 1);
    EXPECT_EQ(BusinessDate(onNew).toText().size(), 10u);

    // Refused, each with its reason, and nothing changes.
    QTcpServer taken;
    const int busy = FreeStorePort();
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, static_cast<quint16>(busy)));
    // Each refusal must contain its reason: a port already listening, a port outside 1 to 32767
    // (0, 40000 and -5), or one held by another program.
    const struct {
        int port;
        const char* reason;
    } refused[] = {
        {p2, "已经在监听"},           {p1, "已经在监听"},
        {0, "应在 1 到 32767 之间"},  {40000, "应在 1 到 32767 之间"},
        {-5, "应在 1 到 32767 之间"}, {busy, "已被其他程序占用"},
    };
    for (const auto& r : refused)
        EXPECT_TRUE(addPort(r.port).contains(QString::fromUtf8(r.reason)))
            << r.port << ": " << addPort(r.port).toStdString();
    // None of the refused ports was added, either to the running host or to the store.
    EXPECT_EQ(ports().size(), 3u);
    EXPECT_EQ(storedPorts(), (std::vector<int>{p1, p2, p3}));

    // Removing p2: no new client there, the one accepted goes on and is counted.
    EXPECT_EQ(removePort(p2), QString());
    EXPECT_EQ(ports(), (std::vector<quint16>{quint16(p1), quint16(p3)}));
    EXPECT_EQ(storedPorts(), (std::vector<int>{p1, p3}));
    rpc::RpcClient late;
    // p2 no longer accepts new connections.
    EXPECT_THROW(connect(late, p2), rpc::RpcError);
    EXPECT_EQ(BusinessDate(onNew).toText().size(), 10u);
    // The client accepted on p2 before its removal still counts and is still listed under p2.
    EXPECT_EQ(connections(), 1);
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0][0], QString::number(p2));
    // A removed port may be added again.
    EXPECT_EQ(addPort(p2), QString());
    EXPECT_EQ(removePort(p2), QString());

    // The last port stays.
    EXPECT_EQ(removePort(p1), QString());
    // With p1 removed only p3 is left, and the last listener cannot be removed.
    EXPECT_TRUE(removePort(p3).contains(QStringLiteral("不能删除最后一个端口")));
    EXPECT_EQ(ports(), (std::vector<quint16>{quint16(p3)}));
    EXPECT_EQ(BusinessDate(onNew).toText().size(), 10u);
    onNew.close();
    EXPECT_TRUE(Eventually([&] { return connections() == 0; }));
    // With onNew gone, p1 may be added again, after p3 in the store.
    EXPECT_EQ(addPort(p1), QString());

    // A restart serves what was stored, and so does the headless program (whose --port 0
    // stands in for the first port).
    thread_.run([&] { host_.reset(); });
    ASSERT_EQ(start(std::string()), "");
    // The restarted host serves the stored ports in their stored order, p3 then p1.
    EXPECT_EQ(ports(), (std::vector<quint16>{quint16(p3), quint16(p1)}));
    thread_.run([&] { host_.reset(); });
    {
        // The separate server program on the same home folder also serves p1 from the store.
        ServerProcess headless(home_.path());
        ASSERT_NE(headless.port(), 0) << headless.log().toStdString();
        rpc::RpcClient client;
        connect(client, p1);
        EXPECT_EQ(SignIn(client, "admin", ""), 1);
    }
    // Neither restart rewrote the store.
    EXPECT_EQ(storedPorts(), (std::vector<int>{p3, p1}));
}

TEST_F(HostTest, APortGivenOnTheCommandLineIsNotWrittenInPlaceOfTheStoredOne) {
    const int p1 = FreeStorePort(), p2 = FreeStorePort(), p3 = FreeStorePort();
    ASSERT_EQ(std::set<int>({p1, p2, p3}).size(), 3u);
    // The second argument is 0, as if --port 0 were given; the store lists p1 with its own Timeout
    // and p2.
    ASSERT_EQ(start("[" + std::to_string(p1) + "]\nTimeout=30\n[" + std::to_string(p2) +
                        "]\n[Settings]\n",
                    0),
              "");
    EXPECT_EQ(ports().size(), 2u);
    EXPECT_EQ(addPort(p3), QString());
    // Adding p3 writes the store with p1 still in place, not the port the host listens on instead
    // of p1.
    EXPECT_EQ(storedPorts(), (std::vector<int>{p1, p2, p3}));
    // Removing the port that stood in for p1 removes p1 from the store.
    EXPECT_EQ(removePort(ports().front()), QString());
    EXPECT_EQ(storedPorts(), (std::vector<int>{p2, p3}));
}

TEST_F(HostTest, AStoreThatCannotBeWrittenLeavesThePortsAsTheyWere) {
    const int p1 = FreeStorePort(), p2 = FreeStorePort(), p3 = FreeStorePort();
    ASSERT_EQ(std::set<int>({p1, p2, p3}).size(), 3u);
    ASSERT_EQ(start("[" + std::to_string(p1) + "]\n[" + std::to_string(p2) + "]\n[Settings]\n"),
              "");
    // A folder where the file was: no write can replace it.
    const QString store = home_.filePath(QStringLiteral("fleetserver.ini"));
    // The file is replaced by a folder of the same name, so any write of the store fails.
    ASSERT_TRUE(QFile::remove(store));
    ASSERT_TRUE(QDir().mkdir(store));

    // Both the add and the remove are refused with the write failure in their text.
    EXPECT_TRUE(addPort(p3).contains(QStringLiteral("无法写入"))) << addPort(p3).toStdString();
    EXPECT_TRUE(removePort(p2).contains(QStringLiteral("无法写入")));
    // The listeners are kept as they were when the store could not be written.
    EXPECT_EQ(ports(), (std::vector<quint16>{quint16(p1), quint16(p2)}));
    rpc::RpcClient refused, served;
    EXPECT_THROW(connect(refused, p3), rpc::RpcError) << "the port not written is not served";
    connect(served, p2);
    EXPECT_EQ(BusinessDate(served).toText().size(), 10u) << "the port not removed still serves";
}

// ---- The listener itself, with sessions that only sleep or count ----

struct Probe {
    // The number of SlowSession objects alive at a time.
    std::atomic<int> live{0};
};

// A session whose SetData sleeps for OpZT milliseconds and then answers "done" in StrList; the
// other calls do nothing.
class SlowSession : public rpc::IVQServer {
public:
    // Construction and destruction keep probe.live equal to the number of live sessions.
    explicit SlowSession(Probe& probe) : probe_(probe) { ++probe_.live; }
    ~SlowSession() override { --probe_.live; }
    void SetData(Variant& OpZT, Variant& StrList, Variant&) override {
        QThread::msleep(static_cast<unsigned long>(OpZT.toInt()));
        StrList = Variant("done");
    }
    void GetTableid(Variant&, Variant&) override {}
    void ResultData(Variant&, Variant&, rpc::DataPacketWriter&) override {}

private:
    Probe& probe_;
};

class ListenerTest : public ::testing::Test {
protected:
    void open(TSocketSettings settings) {
        // Port is always overwritten with 0, and the tests then read the real port from the
        // listener.
        settings.Port = 0;
        thread_.run([&] {
            // The factory passed to the listener makes each SlowSession with the shared probe.
            listener_ = std::make_unique<TSocketDispatcher>(
                [this] { return std::make_unique<SlowSession>(probe_); }, settings);
            listener_->open(QHostAddress::LocalHost);
        });
    }
    void TearDown() override {
        // The listener was made on the event thread, so it is destroyed there.
        thread_.run([&] { listener_.reset(); });
    }
    quint16 port() const { return listener_->port(); }

    Probe probe_;
    EventThread thread_;
    std::unique_ptr<TSocketDispatcher> listener_;
};

TEST_F(ListenerTest, RequestLongerThanTheTimeOutIsNotCut) {
    TSocketSettings settings;
    // A time-out of one second, shorter than the 2500 ms the request sleeps.
    settings.TimeoutSeconds = 1;
    open(settings);
    rpc::RpcClient client;
    client.connectTo(QStringLiteral("127.0.0.1"), port());
    Variant op(2500), list, ms;
    client.setData(op, list, ms);
    // A request still running when the inactivity time-out passes is answered in full.
    EXPECT_EQ(list, Variant("done"));
}

TEST_F(ListenerTest, FinishedThreadsAreKeptUpToTheCacheSizeAndReused) {
    TSocketSettings settings;
    // At most two finished threads are to be kept.
    settings.ThreadCacheSize = 2;
    open(settings);
    {
        std::vector<std::unique_ptr<rpc::RpcClient>> clients;
        // Each of four clients sends one request that sleeps 0 ms, so four connections are open
        // when the loop ends.
        for (int i = 0; i < 4; ++i) {
            clients.push_back(std::make_unique<rpc::RpcClient>());
            clients.back()->connectTo(QStringLiteral("127.0.0.1"), port());
            Variant op(0), list, ms;
            clients.back()->setData(op, list, ms);
        }
        EXPECT_EQ(listener_->activeConnections(), 4);
    }
    // Leaving the block destroys the four clients; the listener must see every connection close.
    ASSERT_TRUE(Eventually([&] { return listener_->activeConnections() == 0; }));
    EXPECT_EQ(probe_.live, 0) << "sessions go with their connections";
    // Of the four finished threads, only two are kept, as ThreadCacheSize says.
    EXPECT_TRUE(Eventually([&] { return listener_->idleThreadCount() == 2; }));

    rpc::RpcClient again;
    again.connectTo(QStringLiteral("127.0.0.1"), port());
    Variant op(0), list, ms;
    again.setData(op, list, ms);
    EXPECT_EQ(list, Variant("done"));
    // The new connection takes one of the two kept threads, so one is left idle.
    EXPECT_EQ(listener_->idleThreadCount(), 1) << "a kept thread serves it";
}

} // namespace
