// The limits of a session's statements, on both engines: the time budget stops an endless
// query, an answer stops as it passes the frame limit, and the session goes on serving.

#include "SessionFixture.h"

#include "ClientStatements.h"
#include "QkFuction.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <thread>

#include <gmock/gmock.h>

using namespace fleet;
using namespace fleet::ops;
using fleet::ops::test::SessionTest;
using ::testing::HasSubstr;

namespace {

/// Waits (up to a generous deadline) for what another thread does.
template <class Condition> bool Eventually(Condition condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 20000)
        QThread::msleep(5);
    return condition();
}

const std::string kEndless =
    "with recursive r(i) as (select 1 union all select i+1 from r) select count(*) from r";

class SessionLimitsTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        saved_ = TDBServer::sessionLimits();
    }
    void TearDown() override {
        TDBServer::setSessionLimits(saved_);
        SessionTest::TearDown();
    }
    /// ResultData as the remote method runs it; answers the error text ("" without one).
    std::string resultData(const std::string& sql, std::optional<rpc::DataPacket>* out = nullptr) {
        Variant op(0), text(sql);
        std::optional<rpc::DataPacket> packet;
        try {
            session().OpenDataPacket(op, text, packet);
        } catch (const std::exception& e) {
            return e.what();
        }
        if (out) *out = std::move(packet);
        return op == Variant(1) ? "" : "failed";
    }
    SessionLimits saved_;
};

TEST_P(SessionLimitsTest, EndlessQueryIsStoppedByItsTimeBudgetOnEveryPath) {
    session().database().setStatementLimits(std::chrono::seconds(1));
    EXPECT_THAT(resultData(kEndless), HasSubstr("time budget")) << "ResultData";
    const Answer count = call(Variant(6), Variant(kEndless));
    EXPECT_EQ(count.OpZT, Variant(-1));
    EXPECT_THAT(count.MS.toText(), HasSubstr("time budget")) << "operation 6";
    try {
        call(Variant(200), Variant(EncodeList({kEndless})));
        ADD_FAILURE() << "operation 200 answered";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("time budget")) << "operation 200";
    }
    std::optional<rpc::DataPacket> packet;
    EXPECT_EQ(resultData("select 1 as One", &packet), "") << "the session goes on";
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->rows.size(), 1u);
}

TEST_P(SessionLimitsTest, AnswerPastTheFrameLimitIsStoppedWithAClearError) {
    SessionLimits limits = saved_;
    limits.answerLimit = 1 << 20;
    TDBServer::setSessionLimits(limits);
    const std::string big = "with recursive r(i) as (select 1 union all select i+1 from r "
                            "where i < 100000) select i, '" +
                            std::string(40, 'x') + "' as Filler from r";
    EXPECT_THAT(resultData(big), HasSubstr("frame limit of 1048576 bytes"));
    std::optional<rpc::DataPacket> packet;
    EXPECT_EQ(resultData("select 1 as One", &packet), "");
    if (engine() == db::Engine::SQLite) {
        // The engine refuses to make a value larger than the frame limit at all.
        session().database().setStatementLimits(std::chrono::seconds(30), 1 << 20);
        EXPECT_THAT(resultData("select zeroblob(900000000)"), HasSubstr("passes the limit"));
    }
}

TEST_P(SessionLimitsTest, AnEngineErrorAfterTheFirstRowsIsAnErrorNotAShortAnswer) {
    // Row 5000 divides by zero: PostgreSQL hands rows over one by one and fails only there;
    // SQLite makes the row NULL.
    const std::string sql =
        engine() == db::Engine::PostgreSQL
            ? "select 1 / (i - 5000) as X from generate_series(1, 10000) as g(i)"
            : "with recursive g(i) as (select 1 union all select i + 1 from g "
              "where i < 10000) select 1 / (i - 5000) as X from g";
    std::optional<rpc::DataPacket> packet;
    const std::string error = resultData(sql, &packet);
    if (engine() == db::Engine::PostgreSQL) {
        EXPECT_FALSE(error.empty()) << "a short answer passed for the whole result";
    } else {
        EXPECT_EQ(error, "");
        ASSERT_TRUE(packet);
        EXPECT_EQ(packet->rows.size(), 10000u);
    }
}

TEST_P(SessionLimitsTest, ClientStatementsTakeTurnsAndOneWhoseClientLeftStopsWaitingOrRunning) {
    SessionLimits limits = saved_;
    limits.heavyReads = 1;
    TDBServer::setSessionLimits(limits);
    TDBServer other(testDatabase().settings());
    other.signIn(QStringLiteral("1000"), 1);
    // No budget: only its client leaving can stop the endless statement (on PostgreSQL
    // by a cancel from outside, since the session's thread waits inside the engine).
    other.database().setStatementLimits(std::chrono::milliseconds(0));
    std::atomic<bool> otherGone{false}, mineGone{false};
    other.watchClient([&] { return otherGone.load(); });
    session().watchClient([&] { return mineGone.load(); });

    std::string otherError;
    std::thread endless([&] {
        Variant op(0), text(kEndless);
        std::optional<rpc::DataPacket> packet;
        try {
            other.OpenDataPacket(op, text, packet);
            otherError = "answered";
        } catch (const std::exception& e) {
            otherError = e.what();
        }
    });
    ASSERT_TRUE(Eventually([] { return db::ClientStatementsRunning() == 1; }));
    std::string mine;
    std::thread waiting([&] { mine = resultData("select 1 as One"); });
    ASSERT_TRUE(Eventually([] { return db::ClientStatementsWaiting() == 1; }));
    mineGone = true;
    waiting.join();
    EXPECT_THAT(mine, HasSubstr("its client has gone")) << "gave up waiting for its turn";
    EXPECT_EQ(db::ClientStatementsRunning(), 1) << "the endless statement still runs";

    otherGone = true;
    endless.join();
    EXPECT_THAT(otherError, HasSubstr("its client has gone"));
    EXPECT_EQ(db::ClientStatementsRunning(), 0);
    mineGone = false;
    std::optional<rpc::DataPacket> packet;
    EXPECT_EQ(resultData("select 1 as One", &packet), "") << "the turn came back";
    EXPECT_EQ(other.database().isOpen(), true);
}

} // namespace

FLEET_DB_TEST_ENGINES(SessionLimitsTest);
