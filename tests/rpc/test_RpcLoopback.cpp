// Client and server over real TCP on loopback. The server runs in a thread of its own with its
// event loop (the client blocks the test's thread); each connection gets its own thread and a
// small fake session, since the real session is not the subject here.
//
// Sockets need a QCoreApplication and gtest_main owns main(), so a global test environment
// creates one before the first test and destroys it after the last.

#include "LoopbackServer.h"
#include "RpcClient.h"
#include "RpcServer.h"

#include <QCborArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

using namespace fleet;
using namespace fleet::rpc;

namespace {

// Exercises RpcClient and the RPC server end to end over loopback TCP, with FakeSession standing
// in for the session. Each test builds a Probe and a LoopbackServer whose factory makes
// FakeSessions that report to that probe. Tests either call through an RpcClient or drive a raw
// QTcpSocket, writing encoded frames and reading response frames back with ParseFrame. The probe
// is written on connection threads and read on the test thread, which is why its fields are
// atomics. QtEnvironment is registered at static-initialisation time so the application object
// exists before any socket is made.
class QtEnvironment : public ::testing::Environment {
public:
    // QCoreApplication keeps references to argc and argv for its whole life, so both are members
    // that outlive app_ rather than locals of SetUp.
    void SetUp() override { app_ = std::make_unique<QCoreApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    // A writable array, because argv is char* rather than const char*.
    char name_[16] = "rpc_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> app_;
};
// The namespace-scope initializer registers the environment before gtest_main runs any test; gtest
// takes ownership of the object created with new.
[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// What the fake sessions saw, shared by all sessions of one server.
struct Probe {
    // Counts every session ever constructed on any connection of the server.
    std::atomic<int> created{0};
    // Incremented by each constructor and decremented by each destructor, so zero means every
    // session made so far has been destroyed.
    std::atomic<int> live{0};
    std::atomic<bool> offThread{false}; // a call or the destruction ran on a foreign thread
    // Set by the LoopbackServer constructor; each FakeSession compares its own thread against it.
    std::atomic<QThread*> serverThread{nullptr};
    std::atomic<bool> onServerThread{false}; // a session was made on the listener's thread
};

// Echoes or changes its arguments in the ways the tests need.
class FakeSession : public IVQServer {
public:
    // Records the thread that builds it. Every later call and the destructor compare against that
    // thread through checkThread.
    explicit FakeSession(Probe& probe) : probe_(probe), thread_(QThread::currentThread()) {
        ++probe_.created;
        ++probe_.live;
        if (thread_ == probe_.serverThread.load()) probe_.onServerThread = true;
    }
    ~FakeSession() override {
        checkThread();
        --probe_.live;
    }

    // OpZT selects the behaviour. With 100 only StrList is filled; 998 sleeps 300 ms and leaves
    // every argument as sent; 999 throws; any other value rewrites all three. For example, OpZT 10
    // with StrList "京" comes back as 1 and "K京".
    void SetData(Variant& OpZT, Variant& StrList, Variant& MS) override {
        checkThread();
        switch (OpZT.toInt()) {
        case 100: // business date, as in the protocol's example
            StrList = Variant("2026-12-14");
            break;
        case 998: // a slow operation
            QThread::msleep(300);
            break;
        case 999:
            // The exception escapes the session. The exception test expects it at the client as an
            // RpcError of Kind::Server carrying this same text.
            throw std::runtime_error("提交数据异常！");
        default: // a write handler: status, key and message
            OpZT = Variant(1);
            StrList = Variant("K" + StrList.toText());
            MS = Variant("操作成功!");
        }
    }
    // The suffix is chosen by TempBZ: "TCar" with true becomes "TCar-0001", and with false it
    // would become "TCar-0000". TempBZ itself is never written.
    void GetTableid(Variant& TempFiled, Variant& TempBZ) override {
        checkThread();
        TempFiled = Variant(TempFiled.toText() + (TempBZ.toBool() ? "-0001" : "-0000"));
    }
    void ResultData(Variant& OpZT, Variant& StrSql, DataPacketWriter& packet) override {
        checkThread();
        // The status is set to failure first, so a StrSql whose toInt is zero or less returns with
        // -1 and a packet that was never started.
        OpZT = Variant(-1);
        const std::int64_t rows = StrSql.toInt(); // the "select" is a row count here
        if (rows <= 0) return;
        packet.start({{QStringLiteral("编号"), QStringLiteral("integer")},
                      {QStringLiteral("车牌号"), QStringLiteral("text")},
                      {QStringLiteral("YXLC"), QStringLiteral("float")}});
        // For "3" this gives rows i = 0..2, with plates "京A10000" to "京A10002" and third-column
        // values 0, 0.5 and 1.0. OpZT becomes 1 only after the last row.
        for (std::int64_t i = 0; i < rows; ++i) {
            packet.beginRow();
            packet.addInteger(i);
            packet.addText("京A" + std::to_string(10000 + i));
            packet.addReal(double(i) * 0.5);
            packet.endRow();
        }
        OpZT = Variant(1);
    }

private:
    // Only ever sets the flag and never clears it, so a single stray call stays visible until the
    // test reads the probe.
    void checkThread() {
        if (QThread::currentThread() != thread_) probe_.offThread = true;
    }
    // A reference, so the Probe must outlive every session. Each test declares its probe before
    // the server, which keeps this true.
    Probe& probe_;
    QThread* thread_;
};

// The loopback server of the shared test header, with fake sessions reporting to a probe.
class LoopbackServer : public test::LoopbackServer {
public:
    explicit LoopbackServer(Probe& probe, std::size_t frameLimit = kDefaultFrameLimit)
        : test::LoopbackServer([&probe] { return std::make_unique<FakeSession>(probe); },
                               frameLimit) {
        // Runs after the base constructor has built the server, and records the server's own
        // thread so sessions can report being made there.
        probe.serverThread = thread();
    }
};

// Connects with a 5 s limit. A failure only records a non-fatal expectation, and the unconnected
// socket is still returned.
std::unique_ptr<QTcpSocket> RawConnection(quint16 port) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(socket->waitForConnected(5000));
    return socket;
}

// Sends bytes as they are and reads back one response frame's payload ("" if none came).
QByteArray Exchange(QTcpSocket& socket, const QByteArray& bytes) {
    socket.write(bytes);
    QByteArray buffer;
    for (;;) {
        buffer += socket.readAll();
        const FrameResult f = ParseFrame(AsBytes(buffer));
        if (f.status == FrameResult::Complete)
            return QByteArray(reinterpret_cast<const char*>(f.payload.data()),
                              static_cast<qsizetype>(f.payload.size()));
        if (f.status == FrameResult::Error || !socket.waitForReadyRead(10000)) return {};
    }
}

// Waits up to 10 s for the peer to disconnect, then reports whether the socket ended unconnected.
bool ClosedByPeer(QTcpSocket& socket) {
    if (socket.state() != QAbstractSocket::UnconnectedState) socket.waitForDisconnected(10000);
    return socket.state() == QAbstractSocket::UnconnectedState;
}

// Members are built in declaration order (probe, server, client) and destroyed in reverse.
// Sessions therefore always see a live probe, and the server's frame limit is 1 << 20, that is 1
// MiB.
struct Fixture : ::testing::Test {
    Probe probe;
    LoopbackServer server{probe, 1 << 20};
    RpcClient client;
    void SetUp() override {
        // A port of 0 means the server is not listening; ASSERT ends the test before any
        // connection attempt.
        ASSERT_NE(server.port(), 0);
        client.connectTo(QStringLiteral("127.0.0.1"), server.port());
    }
};

using RpcLoopback = Fixture;

TEST_F(RpcLoopback, EveryArgumentComesBackChangedOrNot) {
    // Checks that arguments the session leaves alone come back as sent: OpZT stays 100 and MS
    // stays "".
    Variant OpZT(100), StrList, MS("");
    client.setData(OpZT, StrList, MS);
    EXPECT_EQ(OpZT, Variant(100));
    EXPECT_EQ(StrList, Variant("2026-12-14"));
    EXPECT_EQ(MS, Variant(""));

    OpZT = Variant(10);
    StrList = Variant("京");
    // MS carries nested byte arrays out; the reply replaces it with the message text.
    MS = Variant(VariantArray{ByteArray{1, 2}, ByteArray{3}}); // detail rows go out and back
    client.setData(OpZT, StrList, MS);
    EXPECT_EQ(OpZT, Variant(1));
    EXPECT_EQ(StrList, Variant("K京"));
    EXPECT_EQ(MS, Variant("操作成功!"));

    Variant TempFiled("TCar"), TempBZ(true);
    client.getTableid(TempFiled, TempBZ);
    EXPECT_EQ(TempFiled, Variant("TCar-0001"));
    EXPECT_EQ(TempBZ, Variant(true));
}

TEST_F(RpcLoopback, ResultDataFillsThePacketAndKeepsStrSql) {
    // Enough rows that the answer arrives in many reads.
    Variant OpZT(0), StrSql("20000");
    // 20000 rows run from i = 0 to 19999, so the last plate is 10000 + 19999, giving "京A29999".
    DataPacket packet;
    client.resultData(OpZT, StrSql, &packet);
    EXPECT_EQ(OpZT, Variant(1));
    EXPECT_EQ(StrSql, Variant("20000"));
    ASSERT_EQ(packet.rows.size(), 20000u);
    // The column is named "YXLC" on the server, so this lookup with "yxlc" expects a match that
    // ignores case.
    EXPECT_EQ(packet.columnIndex(u"yxlc"), 2);
    EXPECT_EQ(packet.rows.back()[1], Variant("京A29999"));

    // The same packet is reused. Its emptiness afterwards shows the client clears a packet even
    // when the call reports failure.
    StrSql = Variant("select nothing");
    client.resultData(OpZT, StrSql, &packet);
    EXPECT_EQ(OpZT, Variant(-1));
    EXPECT_EQ(StrSql, Variant("select nothing"));
    EXPECT_TRUE(packet.rows.empty() && packet.columns.empty()) << "no stale rows after a failure";
}

TEST_F(RpcLoopback, EscapingExceptionBecomesRpcErrorAndTheConnectionStays) {
    Variant OpZT(999), StrList, MS;
    try {
        client.setData(OpZT, StrList, MS);
        FAIL() << "no RpcError";
    } catch (const RpcError& e) {
        EXPECT_EQ(e.kind(), RpcError::Kind::Server);
        EXPECT_STREQ(e.what(), "提交数据异常！");
    }
    // An error response brings no arguments back, so OpZT still holds 999.
    EXPECT_EQ(OpZT, Variant(999)) << "arguments untouched by a failed call";
    EXPECT_TRUE(client.isConnected());
    // A second call on the same client shows the server error left the connection usable.
    OpZT = Variant(100);
    client.setData(OpZT, StrList, MS);
    EXPECT_EQ(StrList, Variant("2026-12-14"));
}

TEST_F(RpcLoopback, BadlyShapedRequestsAreAnsweredOnAConnectionThatStaysUsable) {
    auto socket = RawConnection(server.port());
    // The protocol's example, byte for byte both ways.
    EXPECT_EQ(Exchange(*socket, EncodeFrame(QByteArray::fromHex("83076753657444617461831864f760")))
                  .toHex(),
              QByteArray("8307626f6b8318646a323032362d31322d313460"));

    // Each malformed request must get an Error response that carries its id. The bare string has
    // no id to echo, so 0 is expected.
    const struct {
        const char* what;
        QCborValue request;
        quint64 id;
    } cases[] = {
        {"unknown method", QCborArray{21, QStringLiteral("DropTable"), QCborArray{}}, 21},
        {"wrong argument count", QCborArray{22, QStringLiteral("SetData"), QCborArray{1, 2}}, 22},
        {"not a 3-element array", QCborArray{23, QStringLiteral("SetData")}, 23},
        {"not an array at all", QCborValue(QStringLiteral("SetData")), 0},
    };
    for (const auto& c : cases) {
        Response response;
        const QByteArray payload = Exchange(*socket, EncodeFrame(c.request.toCbor()));
        ASSERT_TRUE(DecodeResponse(AsBytes(payload), kSetData, response).ok()) << c.what;
        EXPECT_EQ(response.status, Response::Error) << c.what;
        EXPECT_EQ(response.id, c.id) << c.what;
        EXPECT_FALSE(response.error.isEmpty()) << c.what;
    }
    // After four error replies on the same socket, a well-formed request must still succeed: "TUR"
    // with false gives "TUR-0000".
    Request good{24, QStringLiteral("GetTableid"), {Variant("TUR"), Variant(false)}};
    Response response;
    ASSERT_TRUE(DecodeResponse(AsBytes(Exchange(*socket, EncodeFrame(EncodeRequest(good)))),
                               kGetTableid, response)
                    .ok());
    EXPECT_EQ(response.status, Response::Ok);
    EXPECT_EQ(response.args[0], Variant("TUR-0000"));
}

TEST_F(RpcLoopback, RequestsSentTogetherAreAnsweredInOrder) {
    auto socket = RawConnection(server.port());
    // Both frames go out in one write. The replies are parsed from one shared buffer, and each
    // frame is removed by its consumed size so the next one starts at offset 0.
    QByteArray both;
    for (quint64 id : {31, 32})
        both += EncodeFrame(EncodeRequest(Request{
            id, QStringLiteral("GetTableid"), {Variant("T" + std::to_string(id)), Variant(true)}}));
    socket->write(both);
    QByteArray buffer;
    for (quint64 id : {31, 32}) {
        FrameResult f;
        while ((f = ParseFrame(AsBytes(buffer))).status == FrameResult::NeedMore) {
            ASSERT_TRUE(socket->waitForReadyRead(10000));
            buffer += socket->readAll();
        }
        ASSERT_EQ(f.status, FrameResult::Complete);
        Response response;
        ASSERT_TRUE(DecodeResponse(f.payload, kGetTableid, response).ok());
        EXPECT_EQ(response.id, id);
        EXPECT_EQ(response.args[0], Variant("T" + std::to_string(id) + "-0001"));
        buffer.remove(0, static_cast<qsizetype>(f.consumed));
    }
}

TEST(RpcLoopbackLarge, ALargeAnswerGoesOutInOrderAndALeavingReaderEndsItsConnection) {
    Probe probe;
    // The server accepts frames up to 32 MiB, and the reading loop below passes the same limit to
    // ParseFrame so the large answer is not refused on this side.
    LoopbackServer server(probe, std::size_t{32} << 20);
    auto socket = RawConnection(server.port());
    // Some 8 MB of rows, then two small answers that must wait for it.
    const std::vector<std::pair<quint64, Request>> requests = {
        {51, Request{51, QStringLiteral("ResultData"), {Variant(0), Variant("300000")}}},
        {52, Request{52, QStringLiteral("GetTableid"), {Variant("T"), Variant(true)}}},
        {53, Request{53, QStringLiteral("ResultData"), {Variant(0), Variant("10")}}},
    };
    QByteArray all;
    for (const auto& [id, request] : requests)
        all += EncodeFrame(EncodeRequest(request));
    socket->write(all);
    QByteArray buffer;
    for (const auto& [id, request] : requests) {
        FrameResult f;
        while ((f = ParseFrame(AsBytes(buffer), std::size_t{32} << 20)).status ==
               FrameResult::NeedMore) {
            ASSERT_TRUE(socket->waitForReadyRead(30000));
            buffer += socket->readAll();
        }
        ASSERT_EQ(f.status, FrameResult::Complete);
        Response response;
        ASSERT_TRUE(DecodeResponse(f.payload, request.method, response).ok());
        EXPECT_EQ(response.id, id);
        if (id == 51) {
            ASSERT_TRUE(response.packet);
            ASSERT_EQ(response.packet->rows.size(), 300000u);
            // 300000 rows end at i = 299999, giving the plate 10000 + 299999, that is "京A309999".
            EXPECT_EQ(response.packet->rows.back()[1], Variant("京A309999"));
        } else if (id == 53) {
            ASSERT_TRUE(response.packet);
            EXPECT_EQ(response.packet->rows.size(), 10u);
        }
        buffer.remove(0, static_cast<qsizetype>(f.consumed));
    }
    // A reader that takes a little of a large answer and leaves: the connection and what
    // it had not sent go, and the server serves on.
    {
        // Asks for 900000 rows and reads only 1000 bytes. waitForConnections(2) confirms both
        // connections are open before the abort. The later waitForConnections(1) confirms the
        // server dropped this one.
        auto leaving = RawConnection(server.port());
        leaving->write(EncodeFrame(EncodeRequest(
            Request{61, QStringLiteral("ResultData"), {Variant(0), Variant("900000")}})));
        ASSERT_TRUE(leaving->waitForReadyRead(30000));
        leaving->read(1000);
        EXPECT_TRUE(server.waitForConnections(2));
        leaving->abort();
    }
    EXPECT_TRUE(server.waitForConnections(1));
    // A fresh client getting three rows shows the server still serves after the abandoned answer.
    RpcClient other;
    other.connectTo(QStringLiteral("127.0.0.1"), server.port());
    Variant OpZT(0), StrSql("3");
    DataPacket packet;
    other.resultData(OpZT, StrSql, &packet);
    EXPECT_EQ(packet.rows.size(), 3u);
}

TEST(RpcLoopbackLarge, ALargeFrameArrivingInSmallPiecesIsReadWholeWithTheNextOneBehindIt) {
    Probe probe;
    LoopbackServer server(probe, std::size_t{24} << 20);
    auto socket = RawConnection(server.port());
    // A 20 MiB text with a letter from 'a' + i % 26 every 4093 bytes, so a dropped or shifted
    // piece changes the comparison. The server limit is 24 MiB.
    std::string text(std::size_t{20} << 20, 'x');
    for (std::size_t i = 0; i < text.size(); i += 4093) // marks that a lost or moved piece shows
        text[i] = static_cast<char>('a' + i % 26);
    QByteArray bytes = EncodeFrame(EncodeRequest(
        Request{41, QStringLiteral("SetData"), {Variant(7), Variant(text), Variant()}}));
    bytes += EncodeFrame(
        EncodeRequest(Request{42, QStringLiteral("GetTableid"), {Variant("T"), Variant(true)}}));
    constexpr qsizetype kPiece = 1000;
    // Sends in 1000-byte writes, pausing whenever more than 1 MiB is still queued.
    for (qsizetype at = 0; at < bytes.size(); at += kPiece) {
        socket->write(bytes.constData() + at, std::min(kPiece, bytes.size() - at));
        if (socket->bytesToWrite() > (qsizetype{1} << 20)) socket->waitForBytesWritten(10000);
    }
    QByteArray buffer;
    for (quint64 id : {41, 42}) {
        FrameResult f;
        while ((f = ParseFrame(AsBytes(buffer), std::size_t{32} << 20)).status ==
               FrameResult::NeedMore) {
            // While bytes are still queued, the loop only flushes briefly and never blocks on
            // reading. This keeps the test from waiting on replies while its own request is still
            // unsent.
            if (socket->bytesToWrite() > 0) socket->waitForBytesWritten(100);
            ASSERT_TRUE(socket->bytesToWrite() > 0 || socket->waitForReadyRead(30000));
            buffer += socket->readAll();
        }
        ASSERT_EQ(f.status, FrameResult::Complete);
        Response response;
        ASSERT_TRUE(DecodeResponse(f.payload, id == 41 ? kSetData : kGetTableid, response).ok());
        EXPECT_EQ(response.id, id);
        if (id == 41)
            EXPECT_TRUE(response.args[1] == Variant("K" + text)); // not EXPECT_EQ: 20 MiB
        else
            EXPECT_EQ(response.args[0], Variant("T-0001"));
        buffer.remove(0, static_cast<qsizetype>(f.consumed));
    }
}

TEST(RpcLoopbackIdle, AConnectionTheServerClosedWhileIdleIsSeenBeforeTheNextCallGoesOut) {
    Probe probe;
    LoopbackServer server(probe);
    // Both servers share one probe. Only idleServer closes connections that stay idle for 300 ms.
    LoopbackServer idleServer(probe);
    idleServer.setIdleTimeout(std::chrono::milliseconds(300));
    RpcClient kept, dropped;
    kept.connectTo(QStringLiteral("127.0.0.1"), server.port());
    dropped.connectTo(QStringLiteral("127.0.0.1"), idleServer.port());
    // One call on each client makes sure both connections are established before the idle time
    // starts.
    for (RpcClient* client : {&kept, &dropped}) {
        Variant op(100), list, ms;
        client->setData(op, list, ms);
    }
    QElapsedTimer timer;
    timer.start();
    // Polls every 20 ms for up to 20 s until the client notices that the idle server closed the
    // connection.
    while (!dropped.closedByPeer() && timer.elapsed() < 20000)
        QThread::msleep(20);
    EXPECT_TRUE(dropped.closedByPeer());
    EXPECT_FALSE(dropped.isConnected());
    EXPECT_FALSE(kept.closedByPeer()) << "a live idle connection is not taken for a closed one";
    Variant op(100), list, ms;
    kept.setData(op, list, ms);
    EXPECT_EQ(list, Variant("2026-12-14"));
}

// Each malformed frame is sent on a fresh raw connection, which the server must close while the
// fixture's client keeps working. At the end only the client's connection may remain.
TEST_F(RpcLoopback, MalformedFrameClosesOnlyThatConnection) {
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"zero length", QByteArray::fromHex("00000000")},
        {"length over the server's limit", QByteArray::fromHex("00200000")}, // 2 MiB > 1 MiB
        {"bytes after the item", EncodeFrame(QByteArray::fromHex("8301634765740000"))},
        {"not CBOR", EncodeFrame(QByteArray::fromHex("ffff"))},
        {"truncated item", EncodeFrame(QByteArray::fromHex("830167"))},
    };
    for (const auto& c : cases) {
        auto bad = RawConnection(server.port());
        bad->write(c.bytes);
        EXPECT_TRUE(ClosedByPeer(*bad)) << c.what;

        Variant OpZT(100), StrList, MS;
        EXPECT_NO_THROW(client.setData(OpZT, StrList, MS)) << c.what;
        EXPECT_EQ(StrList, Variant("2026-12-14"));
    }
    EXPECT_TRUE(server.waitForConnections(1));
}

TEST_F(RpcLoopback, ClientLeavingMidRequestDoesNotHurtTheServer) {
    const QByteArray request = EncodeFrame(
        EncodeRequest(Request{1, QStringLiteral("SetData"), {Variant(998), Variant(), Variant()}}));
    {
        auto half = RawConnection(server.port());
        half->write(request.left(request.size() / 2));
        half->waitForBytesWritten(5000);
    } // gone inside the frame
    {
        auto impatient = RawConnection(server.port());
        impatient->write(request); // the slow operation answers into a closed socket
        impatient->waitForBytesWritten(5000);
        impatient->abort();
    }
    // Both raw connections must be gone, leaving only the fixture client's.
    EXPECT_TRUE(server.waitForConnections(1));
    RpcClient other;
    other.connectTo(QStringLiteral("127.0.0.1"), server.port());
    Variant OpZT(100), StrList, MS;
    other.setData(OpZT, StrList, MS);
    EXPECT_EQ(StrList, Variant("2026-12-14"));
}

TEST_F(RpcLoopback, EachSessionLivesOnItsConnectionsThread) {
    RpcClient second;
    second.connectTo(QStringLiteral("127.0.0.1"), server.port());
    // One call per client makes sure each connection has created its session.
    for (RpcClient* c : {&client, &second}) {
        Variant OpZT(100), StrList, MS;
        c->setData(OpZT, StrList, MS);
    }
    EXPECT_TRUE(server.waitForConnections(2));
    EXPECT_EQ(probe.created, 2);
    client.close();
    second.close();
    EXPECT_TRUE(server.waitForConnections(0));
    EXPECT_EQ(probe.live, 0) << "sessions go with their connections";
    // offThread false means every call and destructor ran on the session's own thread.
    // onServerThread false means no session was made on the listener's thread.
    EXPECT_FALSE(probe.offThread);
    EXPECT_FALSE(probe.onServerThread);
}

TEST_F(RpcLoopback, TransportFailuresRaiseTransportErrors) {
    auto expectTransport = [](auto&& call, const char* what) {
        try {
            call();
            ADD_FAILURE() << what << ": no RpcError";
        } catch (const RpcError& e) {
            EXPECT_TRUE(e.isTransport()) << what << ": " << e.what();
        }
    };
    Variant OpZT(998), StrList, MS;
    // 50 ms is far below the 300 ms sleep of operation 998, so the call times out. The client must
    // then be disconnected and refuse the next call.
    client.setCallTimeout(50); // the slow operation takes far longer
    expectTransport([&] { client.setData(OpZT, StrList, MS); }, "time-out");
    EXPECT_FALSE(client.isConnected());
    expectTransport([&] { client.setData(OpZT, StrList, MS); }, "not connected");

    client.setCallTimeout(10000);
    client.connectTo(QStringLiteral("127.0.0.1"), server.port());
    // After stop, a call on the open connection and a new connect to the same port must both fail
    // as transport errors.
    server.stop();
    OpZT = Variant(100);
    expectTransport([&] { client.setData(OpZT, StrList, MS); }, "server gone");
    EXPECT_FALSE(client.isConnected());
    expectTransport([&] { client.connectTo(QStringLiteral("127.0.0.1"), server.port()); },
                    "nobody listening");
}

} // namespace
