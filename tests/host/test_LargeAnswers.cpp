// Large ResultData answers through the real program on both engines: an answer past the
// frame limit is refused with its reason (one, or four at once) and the server serves on;
// an answer just under the limit arrives whole over TLS and over plain TCP.

#include "ServerHome.h"
#include "ServerTrust.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <thread>

using namespace fleet;
using namespace fleet::host::test;
using db::Engine;
using ::testing::HasSubstr;

namespace {

// The frame limit after sign-in, and the most a ResultData answer adds around its packet.
constexpr std::size_t kLimit = rpc::kDefaultFrameLimit;
// The packet of one text column "T" holding one text of n bytes (n of 65536 or more) is
// 40 + n bytes.
constexpr std::size_t kLargestText = kLimit - rpc::kResultDataEnvelope - 40;

class LargeAnswers : public ServerOnHomeTest {
protected:
    std::unique_ptr<rpc::RpcClient> client(bool tls = false) {
        auto c = std::make_unique<rpc::RpcClient>();
        if (tls)
            c->setTrust(std::make_shared<rpc::ServerTrust>(
                dir_.filePath(QStringLiteral("KnownServers.ini")).toStdString(),
                [](const QString&, const QString&) { return true; }));
        c->connectTo(QStringLiteral("127.0.0.1"), server_->port());
        c->setCallTimeout(120000);
        EXPECT_EQ(SignIn(*c, "admin", ""), 1);
        return c;
    }
    /// ResultData; answers the error text, or "" with the packet.
    static std::string Select(rpc::RpcClient& c, const std::string& sql,
                              rpc::DataPacket* packet = nullptr) {
        Variant op(0), text(sql);
        rpc::DataPacket out;
        try {
            c.resultData(op, text, &out);
        } catch (const rpc::RpcError& e) {
            return e.what();
        }
        if (packet) *packet = std::move(out);
        return op == Variant(1) ? "" : "failed";
    }
    std::string text(std::size_t bytes) const {
        const std::string n = std::to_string(bytes);
        return GetParam() == Engine::SQLite ? "select printf('%.*c', " + n + ", 'x') as T"
                                            : "select repeat('x', " + n + ") as T";
    }
    static bool Serves(rpc::RpcClient& c) {
        rpc::DataPacket packet;
        return Select(c, "select 1 as One", &packet).empty() && packet.rows.size() == 1;
    }
};

TEST_P(LargeAnswers, AnAnswerPastTheFrameLimitIsRefusedWithItsReasonAndTheServerServesOn) {
    // Some 70 MB of rows.
    const std::string rows = "with recursive r(i) as (select 1 union all select i + 1 from r "
                             "where i < 1500000) select i as N, '" +
                             std::string(40, 'x') + "' as Filler from r";
    const std::string reason = "the answer passes the frame limit of 67108864 bytes after ";
    auto one = client();
    EXPECT_THAT(Select(*one, rows), HasSubstr(reason));
    EXPECT_TRUE(Serves(*one));

    std::vector<std::unique_ptr<rpc::RpcClient>> four;
    for (int i = 0; i < 4; ++i)
        four.push_back(client(i % 2 == 1));
    std::vector<std::string> answers(4);
    std::vector<std::thread> together;
    for (std::size_t i = 0; i < 4; ++i)
        together.emplace_back([&, i] { answers[i] = Select(*four[i], rows); });
    for (std::thread& t : together)
        t.join();
    for (const std::string& answer : answers)
        EXPECT_THAT(answer, HasSubstr(reason));
    for (auto& c : four)
        EXPECT_TRUE(Serves(*c));

    // One byte past the largest answer the limit allows.
    EXPECT_THAT(Select(*one, text(kLargestText + 1)), HasSubstr(reason + "0 rows"));
    EXPECT_TRUE(Serves(*client()));
}

TEST_P(LargeAnswers, TheLargestAnswerTheLimitAllowsArrivesWholeOverTlsAndPlainTcp) {
    for (const bool tls : {true, false}) {
        auto c = client(tls);
        rpc::DataPacket packet;
        ASSERT_EQ(Select(*c, text(kLargestText), &packet), "") << (tls ? "TLS" : "plain");
        ASSERT_EQ(packet.rows.size(), 1u);
        ASSERT_EQ(packet.columns.size(), 1u);
        EXPECT_EQ(packet.columns[0].name, QStringLiteral("T"));
        EXPECT_EQ(packet.columns[0].type, QStringLiteral("text"));
        const Variant& value = packet.rows[0][0];
        ASSERT_TRUE(value.isText());
        EXPECT_EQ(value.text().size(), kLargestText);
        EXPECT_EQ(value.text().find_first_not_of('x'), std::string::npos);
        EXPECT_TRUE(Serves(*c)) << "the next request on the same connection";
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, LargeAnswers, ::testing::ValuesIn(db::test::TestEngines()),
                         db::test::EngineName);

} // namespace
