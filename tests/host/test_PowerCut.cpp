// Power loss under the server on SQLite: clients write through real TCP while a VFS shim
// records what each sync made durable; at a chosen sync the power goes (that sync and all
// later I/O fail), the host is dropped, the files are put back as the syncs before the cut
// left them, and the database is reopened. Every write the server acknowledged must be
// there and the file must pass integrity_check. Cuts fall on the shared WAL sync of the
// commits, and in the middle of checkpoints (a sync of the database file itself).

#include "HostTestSupport.h"
#include "PowerCutVfs.h"
#include "ServerHost.h"
#include "StatementRunner.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <mutex>
#include <set>
#include <thread>

using namespace fleet;
using namespace fleet::host;
using namespace fleet::host::test;

namespace {

constexpr int kClients = 6;
constexpr int kMostWrites = 400; // per client; the cut comes well before

struct Cut {
    const char* name;
    int at;
    bool databaseOnly;
};

class PowerCut : public ::testing::TestWithParam<Cut> {
protected:
    void SetUp() override {
        db::test::EnsureQtApplication();
        // A complete database on disk before the shim watches: start once, add the fuel
        // station the cards name, stop (the last close checkpoints the log).
        startHost();
        {
            auto db = open();
            db->execRaw(QStringLiteral(
                "insert into TDW (DWCode, DWMC, DWLB, ZT) values ('S1', '中石化东站', 2, 1)"));
        }
        stopHost();
    }
    void TearDown() override { stopHost(); }

    QString file() const { return home_.filePath(QStringLiteral("DB/fleet.db")); }
    std::unique_ptr<db::Database> open() {
        db::ConnectionSettings s;
        s.engine = db::Engine::SQLite;
        s.sqliteFile = file();
        return db::Database::open(s);
    }
    void startHost() {
        thread_.run([&] {
            HostOptions options;
            options.home = home_.path();
            options.address = QHostAddress::LocalHost;
            options.port = 0;
            host_ = std::make_unique<ServerHost>(options);
            host_->start();
            port_ = host_->ports().empty() ? 0 : host_->ports().front();
        });
    }
    void stopHost() {
        if (host_) thread_.run([&] { host_.reset(); });
    }

    QTemporaryDir home_;
    EventThread thread_;
    std::unique_ptr<ServerHost> host_;
    quint16 port_ = 0;
};

TEST_P(PowerCut, EveryAcknowledgedWriteSurvivesAndTheFileIsWhole) {
    const Cut cut = GetParam();
    std::mutex lock;
    std::set<std::string> acknowledged;
    {
        PowerCutVfs vfs;
        startHost();
        ASSERT_NE(port_, 0);
        // Each client lives on its writer's thread; the power is armed once all are signed in.
        std::latch signedIn(kClients + 1), armed(1);
        std::atomic<int> signIns{0};
        std::vector<std::thread> writers;
        for (int i = 0; i < kClients; ++i)
            writers.emplace_back([&, i] {
                rpc::RpcClient client;
                client.connectTo(QStringLiteral("127.0.0.1"), port_);
                if (SignIn(client, "admin", "") == 1) ++signIns;
                signedIn.arrive_and_wait();
                armed.wait();
                for (int n = 0; n < kMostWrites && !vfs.cut(); ++n) {
                    const std::string number = "K" + std::to_string(i) + "-" + std::to_string(n);
                    if (AddCard(client, number) != 1) continue;
                    std::lock_guard guard(lock);
                    acknowledged.insert(number);
                }
            });
        signedIn.arrive_and_wait();
        vfs.armAt(cut.at, cut.databaseOnly);
        armed.count_down();
        // Checkpoints from a connection of its own, so that cuts inside them come soon.
        std::atomic<bool> done{false};
        std::thread checkpointer([&] {
            // Only once writes are acknowledged, so that a cut in the first checkpoint
            // falls after some.
            while (!done && !vfs.cut()) {
                {
                    std::lock_guard guard(lock);
                    if (acknowledged.size() >= 20) break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            sqlite3* handle = nullptr;
            if (sqlite3_open_v2(file().toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE,
                                nullptr) == SQLITE_OK) {
                sqlite3_busy_timeout(handle, 50);
                while (!done && !vfs.cut()) {
                    sqlite3_exec(handle, "PRAGMA wal_checkpoint(PASSIVE)", nullptr, nullptr,
                                 nullptr);
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            }
            sqlite3_close(handle);
        });
        for (std::thread& t : writers)
            t.join();
        done = true;
        checkpointer.join();
        ASSERT_EQ(signIns.load(), kClients);
        ASSERT_TRUE(vfs.cut()) << "the power was never cut (" << vfs.syncs() << " syncs)";
        stopHost();
        vfs.restore();
    }
    // Only a cut at the very first sync leaves nothing acknowledged.
    if (cut.at > 1 || cut.databaseOnly)
        ASSERT_FALSE(acknowledged.empty()) << "no write was acknowledged before the cut";

    auto db = open();
    db::Statement check(*db, QStringLiteral("PRAGMA integrity_check"));
    EXPECT_EQ(check.open().value(0, 0).toString(), QStringLiteral("ok"));
    db::Statement cards(*db, QStringLiteral("select YKKH from TYKZL"));
    const db::ResultSet rows = cards.open();
    std::set<std::string> present;
    for (int r = 0; r < rows.rowCount(); ++r)
        present.insert(rows.value(r, 0).toString().toStdString());
    std::vector<std::string> lost;
    for (const std::string& number : acknowledged)
        if (!present.count(number)) lost.push_back(number);
    EXPECT_TRUE(lost.empty()) << lost.size() << " of " << acknowledged.size()
                              << " acknowledged writes lost, first " << lost.front();
}

// Early and late commit syncs, and the first and third sync of the database file (only
// checkpoints sync it in WAL mode).
INSTANTIATE_TEST_SUITE_P(Syncs, PowerCut,
                         ::testing::Values(Cut{"FirstCommitSync", 1, false},
                                           Cut{"ThirdSync", 3, false}, Cut{"Sync40", 40, false},
                                           Cut{"Sync150", 150, false},
                                           Cut{"FirstCheckpoint", 1, true},
                                           Cut{"ThirdCheckpoint", 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
