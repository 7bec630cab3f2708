// The session behind the wire: a real RpcServer on loopback whose connections each
// get a TVQServer over the test database, driven by the rpc client API.

#include "LoopbackServer.h"
#include "QkFuction.h"
#include "RpcClient.h"
#include "ServerTexts.h"
#include "SessionFixture.h"
#include "UnVQServer.h"

#include <gmock/gmock.h>

using namespace fleet;
using namespace fleet::ops;

namespace {

class Protocol : public test::SessionTest {
protected:
    /// A server whose sessions are signed in at once when `signedIn`, as a login would.
    std::unique_ptr<rpc::test::LoopbackServer> serve(bool signedIn) {
        db::ConnectionSettings settings = testDatabase().settings();
        return std::make_unique<rpc::test::LoopbackServer>([settings, signedIn] {
            auto session = std::make_unique<TDBServer>(settings);
            if (signedIn) session->signIn(QStringLiteral("1000"), 1);
            return std::make_unique<TVQServer>(std::move(session));
        });
    }
    static void connect(rpc::RpcClient& client, const rpc::test::LoopbackServer& server) {
        client.connectTo(QStringLiteral("127.0.0.1"), server.port(), 5000);
    }
};

TEST_P(Protocol, SignedOutConnectionIsServedOnlyTheOpenOperations) {
    auto server = serve(false);
    rpc::RpcClient client;
    connect(client, *server);
    for (int code : {5, 10, 102, 200, 999}) {
        Variant op(code), list("keep"), ms;
        client.setData(op, list, ms);
        EXPECT_EQ(op, Variant(-1)) << code;
        EXPECT_EQ(ms, Variant(MsgNotSignedIn().toStdString())) << code;
        EXPECT_EQ(list, Variant("keep")) << code;
    }
    Variant table("TCar"), flag(true);
    try {
        client.getTableid(table, flag);
        ADD_FAILURE() << "GetTableid served before sign-in";
    } catch (const rpc::RpcError& e) {
        EXPECT_EQ(std::string(e.what()), MsgNotSignedIn().toStdString());
    }
    Variant op(0), sql("select * from TCode");
    rpc::DataPacket packet;
    EXPECT_THROW(client.resultData(op, sql, &packet), rpc::RpcError);
    // A refusal does not end the connection.
    Variant again(10), list, ms;
    client.setData(again, list, ms);
    EXPECT_EQ(again, Variant(-1));
}

TEST_P(Protocol, SignedInConnectionRunsTheSessionOperations) {
    addCodes(3);
    auto server = serve(true);
    rpc::RpcClient client;
    connect(client, *server);

    Variant op(0), sql("select ZDCode as 编号, ZDMC as 名称 from dbo.TCode order by ZDCode");
    rpc::DataPacket packet;
    client.resultData(op, sql, &packet);
    EXPECT_EQ(op.toInt(), 1);
    ASSERT_EQ(packet.rows.size(), 3u);
    EXPECT_EQ(packet.columnIndex(u"名称"), 1);
    EXPECT_EQ(packet.rows[2][1], Variant("颜色3"));

    Variant bad(0), badSql("delete from TCode");
    client.resultData(bad, badSql, &packet);
    EXPECT_EQ(bad.toInt(), -1);
    EXPECT_EQ(badSql, Variant("delete from TCode"));

    Variant list200(EncodeList({"select ZDMC from TCode where ZDCode = :C", "2"})), op200(200),
        ms200;
    client.setData(op200, list200, ms200);
    EXPECT_EQ(op200, Variant(0));
    std::vector<std::string> first;
    DecodeList(first, ms200.toText());
    EXPECT_THAT(first, testing::ElementsAre("颜色2"));

    // An unknown code comes back as sent, whatever the kinds of its arguments.
    Variant op999(999), nested(VariantArray{Variant(ByteArray{0, 1, 2}), Variant::null()}),
        ms999(2.5);
    client.setData(op999, nested, ms999);
    EXPECT_EQ(op999, Variant(999));
    EXPECT_EQ(nested, Variant(VariantArray{Variant(ByteArray{0, 1, 2}), Variant::null()}));
    EXPECT_EQ(ms999, Variant(2.5));

    Variant table("TCode"), reserve(true);
    client.getTableid(table, reserve);
    EXPECT_FALSE(table.toText().empty());

    // A failing list statement fails the call with the engine's message; the
    // connection goes on.
    Variant opFail(200), listFail(EncodeList({"select * from NoSuchTable"})), msFail;
    EXPECT_THROW(client.setData(opFail, listFail, msFail), rpc::RpcError);
    Variant count(6), countSql("select * from TCode"), countMs;
    client.setData(count, countSql, countMs);
    EXPECT_EQ(count, Variant(3));
}

FLEET_DB_TEST_ENGINES(Protocol);

} // namespace
