// Three fleetserver processes in front of one PostgreSQL database, clients spread over them
// and writing at once: identifiers from the table counters stay unique, a vehicle is
// dispatched once, and a fuel card's balance loses no charge or recharge.

#include "DayNumber.h"
#include "ServerProcess.h"
#include "StatementRunner.h"

#include <QDate>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <mutex>
#include <thread>

using namespace fleet;
using namespace fleet::host::test;

namespace {

using Fields = std::vector<std::pair<std::string, Variant>>;

// Nine clients in all, three per server; client i goes to server i mod 3, so clients 0, 3 and 6
// share the first server.
constexpr int kServers = 3;
constexpr int kClientsPerServer = 3;
constexpr int kClients = kServers * kClientsPerServer;

// Gives today's day number; Order adds fractions of a day to it, so 8.0 / 24 is 08:00 and 17.0 /
// 24 is 17:00 on the same day.
double Today() {
    const QDate d = QDate::currentDate();
    return DayNumberFromDate({d.year(), d.month(), d.day()});
}

/// One write through a client: OpZT, StrList and MS as answered.
struct Answer {
    Variant OpZT, StrList, MS;
    // A write counts as refused only when the server sets OpZT to the text "-1"; any other answer
    // counts as accepted.
    bool refused() const { return OpZT.toText() == "-1"; }
};

// Fills a record of `layout` from `fields` in order and packs it into StrList. OpZT starts as `op`
// and MS as `ms`. After setData the three variants hold what the server sent back, which is why
// the Answer is returned and not the request.
Answer Write(rpc::RpcClient& client, int op, const RecordLayout& layout, const Fields& fields,
             Variant ms = Variant()) {
    Record rec(layout);
    for (const auto& [name, value] : fields)
        rec.setValue(name, value);
    Answer a{Variant(op), Variant(), std::move(ms)};
    RecordToVariant(rec, a.StrList);
    client.setData(a.OpZT, a.StrList, a.MS);
    return a;
}

// `mode` goes in as OPZT. `more` is appended after the base fields, so the return write can add
// its readings to the same order fields.
Fields Order(int mode, const std::string& code, const std::string& plate, Fields more = {}) {
    Fields f = {{"OPZT", mode},
                {"CCCode", code},
                {"PCCL", plate},
                {"PCSJMC", "张三"},
                {"PCSJDH", "13900000001"},
                {"PCR", "调度员"},
                {"YCR", "王五"},
                {"YCDW", "DW1"},
                {"YCBM", "BM1"},
                {"YCBedt", Today() + 8.0 / 24},
                {"YCEndt", Today() + 17.0 / 24},
                {"YCMDD", "首都机场"},
                {"YCYY", "公务接待"}};
    f.insert(f.end(), more.begin(), more.end());
    return f;
}

class SeveralServers : public ::testing::Test {
protected:
    void SetUp() override {
        db::test::EnsureQtApplication();
        pg_ = db::test::PostgresFromEnvironment();
        if (!pg_) {
            db::test::NotePostgresSkipped();
            GTEST_SKIP() << "several servers share a PostgreSQL database; FLEET_TEST_PG is unset";
        }
        // A random 64-bit number as 16 zero-padded hex digits, so runs that share one PostgreSQL
        // server get separate databases; TearDown drops this one.
        database_ = QStringLiteral("fleet_servers_%1")
                        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        // Each server gets its own home folder, and all three are pointed at the same database.
        // The password reaches set-connection through stdin as one line.
        for (int i = 0; i < kServers; ++i) {
            const QString home = dir_.filePath(QStringLiteral("home%1").arg(i));
            const ProgramRun set = RunFleetServer(
                {QStringLiteral("set-connection"), QStringLiteral("--home"), home,
                 QStringLiteral("--engine"), QStringLiteral("postgresql"),
                 QStringLiteral("--server"), pg_->host, QStringLiteral("--db-port"),
                 QString::number(pg_->port), QStringLiteral("--database"), database_,
                 QStringLiteral("--user"), pg_->user, QStringLiteral("--password-stdin")},
                (pg_->password.isEmpty() ? QByteArray("unused") : pg_->password.toUtf8()) + "\n");
            // ASSERT inside the loop stops SetUp at the first server whose setup fails, with that
            // run's error output.
            ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
        }
        db::ConnectionSettings shared = *pg_;
        shared.database = database_;
        direct_ = db::Database::open(shared);
        // Seeds the rows the writes refer to through a direct connection: codes DW1, BM1 and F92,
        // station S1, driver J1 and two vehicles V1 and V2 on that driver.
        for (const char* sql :
             {"insert into TCode (ZDCode, LB, ZDMC, ZJM) values ('DW1', 'DW', '第一车队', "
              "'DYCD'), ('BM1', 'BM', '调度科', 'DDK'), ('F92', 'RLLX', '92号汽油', 'F92')",
              "insert into TDW (DWCode, DWMC, DWLB, ZT) values ('S1', '中石化东站', 2, 1)",
              "insert into TJSY (JSCode, JSMC, ZJM, BMID, BMID1, ZT) values ('J1', '张三', "
              "'ZS', 'DW1', 'BM1', 1)",
              "insert into TCar (CLCode, CLPH, SJID, GSBM, GSBM1, ZT, LCDQ, LCYB) values "
              "('V1', '京A10001', 'J1', 'DW1', 'BM1', 1, 1000, 40), ('V2', '京A10002', 'J1', "
              "'DW1', 'BM1', 1, 0, 40)"})
            direct_->execRaw(QString::fromUtf8(sql));
        for (int i = 0; i < kServers; ++i)
            servers_.push_back(
                std::make_unique<ServerProcess>(dir_.filePath(QStringLiteral("home%1").arg(i))));
        // A port of 0 means that server did not come up; its log goes into the failure message.
        for (const auto& server : servers_)
            ASSERT_NE(server->port(), 0) << server->log().toStdString();
    }
    void TearDown() override {
        // The servers and the direct connection close first. The drop then connects to the
        // database in pg_ rather than the test database, because PostgreSQL will not drop the
        // database a session is connected to. FORCE ends any sessions still open on it.
        servers_.clear();
        direct_.reset();
        if (pg_ && !database_.isEmpty())
            db::Database::open(*pg_)->execRaw(
                QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database_));
    }
    /// Client `i` on server i mod 3, signed in.
    std::unique_ptr<rpc::RpcClient> client(int i) {
        auto c = std::make_unique<rpc::RpcClient>();
        c->connectTo(QStringLiteral("127.0.0.1"), servers_[i % kServers]->port());
        // EXPECT rather than ASSERT, because gtest's ASSERT can only be used in functions that
        // return void.
        EXPECT_EQ(SignIn(*c, "admin", ""), 1);
        return c;
    }
    QVariant scalar(const QString& sql) {
        db::Statement st(*direct_, sql);
        // The value in the first row and first column of the result.
        return st.open().value(0, 0);
    }
    /// Runs `body(client, index)` on every client at once, each signed in on its thread.
    void together(const std::function<void(rpc::RpcClient&, int)>& body) {
        // Every thread connects and signs in before it arrives at the latch, so no body starts
        // until all nine clients are ready. The writes then overlap instead of being spread out by
        // connection setup. All threads are joined before return, so the latch and the captured
        // references outlive them.
        std::latch ready(kClients);
        std::vector<std::thread> threads;
        for (int i = 0; i < kClients; ++i)
            threads.emplace_back([&, i] {
                const auto c = client(i);
                ready.arrive_and_wait();
                body(*c, i);
            });
        for (std::thread& t : threads)
            t.join();
    }

    QTemporaryDir dir_;
    std::optional<db::ConnectionSettings> pg_;
    QString database_;
    std::unique_ptr<db::Database> direct_;
    std::vector<std::unique_ptr<ServerProcess>> servers_;
};

TEST_F(SeveralServers, IdentifiersStayUniqueAVehicleLeavesOnceAndCardBalancesLoseNothing) {
    // Identifiers reserved from the counter of one table on every server at once.
    constexpr int kIds = 40;
    // Each thread collects its identifiers locally and takes the mutex only once, to append them
    // to the shared list.
    std::mutex lock;
    QList<QString> ids;
    together([&](rpc::RpcClient& c, int) {
        QList<QString> mine;
        for (int n = 0; n < kIds; ++n) {
            // `table` carries the table name in and comes back holding the reserved identifier.
            Variant table(std::string("TBX")), flag(true);
            c.getTableid(table, flag);
            mine.append(QString::fromStdString(table.toText()));
        }
        std::lock_guard guard(lock);
        ids += mine;
    });
    EXPECT_EQ(ids.size(), kClients * kIds);
    // A set no smaller than the list proves there are no duplicates: 9 × 40 = 360 identifiers, all
    // distinct. The stored LastID must then equal 360, one step per reservation.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), kClients * kIds);
    EXPECT_EQ(scalar(QStringLiteral("select LastID from TTableID where TableName = 'TBX'")).toInt(),
              kClients * kIds);

    // One vehicle sent out by every dispatcher at once, three rounds.
    for (int round = 0; round < 3; ++round) {
        // Each round all nine clients try to dispatch V1 at once. Exactly one must win and eight
        // must be refused, and only one open row may exist.
        std::atomic<int> won{0}, refused{0};
        together([&](rpc::RpcClient& c, int) {
            const Answer a = Write(c, 65, TCLPCRec, Order(1, "", "京A10001"));
            // The conditional picks which counter is incremented.
            ++(a.refused() ? refused : won);
        });
        EXPECT_EQ(won.load(), 1) << "round " << round;
        EXPECT_EQ(refused.load(), kClients - 1);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from TCLPC where PCCL = 'V1' and "
                                        "ISCLZT = 1"))
                      .toInt(),
                  1);
        // The code of the one open order, read back so the return write can name it.
        const std::string order =
            scalar(QStringLiteral("select CCCode from TCLPC where ISCLZT = 1"))
                .toString()
                .toStdString();
        // client(round) returns through server 0, 1 and 2 in turn, so a vehicle dispatched by any
        // server is returned by each.
        auto back = client(round);
        // The readings rise each round (1000 to 1001, then 1001 to 1002, and so on). The return
        // must be accepted so that the next round can dispatch V1 again.
        const Answer a = Write(*back, 68, TCLPCRec,
                               Order(3, order, "京A10001",
                                     {{"SCBeLC", 1000.0 + round},
                                      {"SCEnLC", 1001.0 + round},
                                      {"SCBeYL", 40.0},
                                      {"SCEnYL", 25.0},
                                      {"SCR", "调度员"},
                                      {"SCDT", Today() + 16.0 / 24}}));
        ASSERT_FALSE(a.refused()) << a.MS.toText();
    }
    // After three dispatches and three returns, V1's ZT is back to 1.
    EXPECT_EQ(scalar(QStringLiteral("select ZT from TCar where CLCode = 'V1'")).toInt(), 1);

    // Charges and recharges of one card from every server at once.
    auto clerk = client(0);
    // Opens card K001 with an opening amount of 10000 before any charges.
    const Answer card = Write(*clerk, 28, TYKZLRec,
                              {{"Op", 1},
                               {"YKKH", "K001"},
                               {"DW", "中石化东站"},
                               {"JBR", "王会计"},
                               {"JBDT", "2026-01-05"},
                               {"CSJE", 10000.0},
                               {"ZT", 1}});
    ASSERT_FALSE(card.refused()) << card.MS.toText();
    const std::string cardCode =
        scalar(QStringLiteral("select YKCode from TYKZL where YKKH = 'K001'"))
            .toString()
            .toStdString();
    // Each client makes 8 charges and 8 recharges on days 2026-03-10 to 2026-03-17, so there are
    // 72 of each in all.
    constexpr int kEach = 8;
    std::atomic<int> refused{0};
    together([&](rpc::RpcClient& c, int i) {
        for (int n = 0; n < kEach; ++n) {
            const std::string day = "2026-03-" + std::to_string(10 + n);
            // Odd clients fuel V1 and even ones fuel V2, but every charge is 12.5 against the same
            // card, so all nine clients compete for one balance row.
            const Answer fuel = Write(c, 23, TJYRec,
                                      {{"Op", 1},
                                       {"CLID", i % 2 ? "京A10001" : "京A10002"},
                                       {"JYDT", day},
                                       {"YLPZ", "92号汽油"},
                                       {"SL", 10.0},
                                       {"DJ", 7.5},
                                       {"JYJE", 12.5},
                                       {"JBR", "李司机"},
                                       {"DWID", "中石化东站"},
                                       {"JYLC", 0.0},
                                       {"SCLC", 0.0},
                                       {"YKID", "K001"}});
            const Answer top = Write(c, 29, TYKCZRec,
                                     {{"YKID", "K001"},
                                      {"JBR", "王会计"},
                                      {"ZDDT", "2026-03-01"},
                                      {"CZDD", "东站"},
                                      {"CZJE", 2.5}});
            // None of the 144 writes may be refused.
            refused += (fuel.refused() ? 1 : 0) + (top.refused() ? 1 : 0);
        }
    });
    EXPECT_EQ(refused.load(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TJY")).toInt(), kClients * kEach);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TYKCZ")).toInt(), kClients * kEach);
    const QString code = QString::fromStdString(cardCode);
    const double balance =
        scalar(QStringLiteral("select YKYE from TYKZL where YKCode = '%1'").arg(code)).toDouble();
    // The expected balance is derived from the stored rows, not from a constant: 10000 + 72 × 2.5
    // − 72 × 12.5 = 10000 + 180 − 900 = 9280. Any charge or recharge lost from the balance shows
    // up as a difference.
    const double expected =
        scalar(QStringLiteral("select k.CSJE + (select sum(CZJE) from TYKCZ where YKID = "
                              "k.YKCode) - (select sum(JYJE) from TJY where YKID = k.YKCode) "
                              "from TYKZL k where YKCode = '%1'")
                   .arg(code))
            .toDouble();
    EXPECT_NEAR(balance, expected, 0.001);
    // LJJE must add up every recharge: 72 × 2.5 = 180.
    EXPECT_NEAR(
        scalar(QStringLiteral("select LJJE from TYKZL where YKCode = '%1'").arg(code)).toDouble(),
        kClients * kEach * 2.5, 0.001);
}

} // namespace
