// The real fleetserver program under many writing clients when things die: the server is
// killed with SIGKILL and started again on its SQLite home; the PostgreSQL server is
// restarted (immediate mode, so its sessions are cut) under the application server. Every
// write acknowledged before is there afterwards, the SQLite file is whole, and the sessions of
// the application server answer the connection-error text and then recover by themselves.

#include "ServerProcess.h"
#include "ServerTexts.h"
#include "StatementRunner.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>

using namespace fleet;
using namespace fleet::host::test;

namespace {

std::set<std::string> Cards(db::Database& db) {
    db::Statement st(db, QStringLiteral("select YKKH from TYKZL"));
    const db::ResultSet rows = st.open();
    std::set<std::string> cards;
    for (int r = 0; r < rows.rowCount(); ++r)
        cards.insert(rows.value(r, 0).toString().toStdString());
    return cards;
}

std::vector<std::string> Missing(const std::set<std::string>& acknowledged,
                                 const std::set<std::string>& present) {
    std::vector<std::string> lost;
    for (const std::string& number : acknowledged)
        if (!present.count(number)) lost.push_back(number);
    return lost;
}

const char kStation[] =
    "insert into TDW (DWCode, DWMC, DWLB, ZT) values ('S1', '中石化东站', 2, 1)";

/// `count` clients, each signed in on a thread of its own, writing cards with their own
/// numbers until `stop` holds; then each writes one card more ("after-N"), whose answer
/// `lastAnswers` keeps.
class Writers {
public:
    Writers(quint16 port, int count, std::atomic<bool>& stop)
        : stop_(stop), count_(count), lastAnswers_(static_cast<size_t>(count), -2) {
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this, port, i] {
                rpc::RpcClient client;
                try {
                    // One at a time: the server limits connections not yet signed in per address.
                    std::lock_guard turn(signInTurn_);
                    client.connectTo(QStringLiteral("127.0.0.1"), port);
                    if (SignIn(client, "admin", "") != 1) {
                        ++failedSignIns_;
                        return;
                    }
                } catch (const std::exception&) {
                    ++failedSignIns_;
                    return;
                }
                ++signedIn_;
                for (int n = 0; !stop_; ++n) {
                    const std::string number = "C" + std::to_string(i) + "-" + std::to_string(n);
                    std::string text;
                    const int answer = AddCard(client, number, &text);
                    std::lock_guard guard(lock_);
                    if (answer == 1) acknowledged_.insert(number);
                    if (answer == 0) refusals_.insert(text);
                }
                const int last = AddCard(client, "after-" + std::to_string(i));
                std::lock_guard guard(lock_);
                lastAnswers_[static_cast<size_t>(i)] = last;
            });
    }
    void join() {
        for (std::thread& t : threads_)
            t.join();
        threads_.clear();
    }
    ~Writers() {
        stop_ = true;
        join();
    }
    size_t acknowledgedCount() {
        std::lock_guard guard(lock_);
        return acknowledged_.size();
    }
    std::set<std::string> acknowledged() {
        std::lock_guard guard(lock_);
        return acknowledged_;
    }
    std::set<std::string> refusals() {
        std::lock_guard guard(lock_);
        return refusals_;
    }
    /// Waits until every client has signed in or failed to; answers how many signed in.
    int signedIn() const {
        Eventually([&] { return signedIn_ + failedSignIns_ == count_; }, 120000);
        return signedIn_;
    }
    std::vector<int> lastAnswers() {
        std::lock_guard guard(lock_);
        return lastAnswers_;
    }

private:
    std::atomic<bool>& stop_;
    std::vector<std::thread> threads_;
    std::mutex lock_, signInTurn_;
    std::atomic<int> signedIn_{0}, failedSignIns_{0};
    const int count_;
    std::set<std::string> acknowledged_;
    std::set<std::string> refusals_;
    std::vector<int> lastAnswers_;
};

TEST(ServerCrash, KilledUnderFiftyWritersLosesNoAcknowledgedWriteOnSqlite) {
    db::test::EnsureQtApplication();
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    ASSERT_EQ(RunFleetServer({QStringLiteral("init-db"), QStringLiteral("--home"), home}).exitCode,
              0);
    db::ConnectionSettings file;
    file.sqliteFile = home + QStringLiteral("/DB/fleet.db");
    db::Database::open(file)->execRaw(QString::fromUtf8(kStation));

    std::set<std::string> acknowledged;
    {
        auto server = std::make_unique<ServerProcess>(home);
        ASSERT_NE(server->port(), 0) << server->log().toStdString();
        std::atomic<bool> stop{false};
        Writers writers(server->port(), 50, stop);
        ASSERT_EQ(writers.signedIn(), 50);
        ASSERT_TRUE(Eventually([&] { return writers.acknowledgedCount() >= 400; }, 120000));
        server->kill(); // in the middle of the writes
        stop = true;
        writers.join();
        acknowledged = writers.acknowledged();
    }

    ServerProcess again(home);
    ASSERT_NE(again.port(), 0) << again.log().toStdString();
    auto db = db::Database::open(file);
    db::Statement check(*db, QStringLiteral("PRAGMA integrity_check"));
    EXPECT_EQ(check.open().value(0, 0).toString(), QStringLiteral("ok"));
    const std::vector<std::string> lost = Missing(acknowledged, Cards(*db));
    EXPECT_TRUE(lost.empty()) << lost.size() << " of " << acknowledged.size()
                              << " acknowledged writes lost";
    rpc::RpcClient after;
    after.connectTo(QStringLiteral("127.0.0.1"), again.port());
    ASSERT_EQ(SignIn(after, "admin", ""), 1);
    EXPECT_EQ(AddCard(after, "after-restart"), 1);
}

/// A PostgreSQL cluster of the test's own (the shared test cluster must not be restarted
/// under other suites), on a Unix socket in its folder, with the role `fleet`.
class PrivateCluster {
public:
    PrivateCluster() {
        const QString bin = QStringLiteral("/usr/lib/postgresql/15/bin");
        if (!QFile::exists(bin + QStringLiteral("/initdb"))) return;
        bin_ = bin;
        if (::geteuid() == 0)
            run(QStringLiteral("/usr/bin/chown"), {QStringLiteral("postgres"), dir_.path()}, false);
        if (!run(bin_ + QStringLiteral("/initdb"),
                 {QStringLiteral("-D"), data(), QStringLiteral("-A"), QStringLiteral("trust"),
                  QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-E"),
                  QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8")}))
            return;
        if (!pgctl({QStringLiteral("-o"),
                    QStringLiteral("-p 5432 -k %1 -c listen_addresses='' -c fsync=off")
                        .arg(dir_.path()),
                    QStringLiteral("start")}))
            return;
        started_ = run(bin_ + QStringLiteral("/psql"),
                       {QStringLiteral("-h"), dir_.path(), QStringLiteral("-U"),
                        QStringLiteral("postgres"), QStringLiteral("-d"),
                        QStringLiteral("postgres"), QStringLiteral("-qAt"), QStringLiteral("-c"),
                        QStringLiteral("CREATE ROLE fleet LOGIN CREATEDB")});
    }
    ~PrivateCluster() {
        if (!bin_.isEmpty())
            pgctl({QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")});
    }
    bool started() const { return started_; }
    QString socketFolder() const { return dir_.path(); }
    /// Immediate mode: the server's sessions are cut without a goodbye.
    bool restart() {
        return pgctl(
            {QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("restart")});
    }

private:
    QString data() const { return dir_.filePath(QStringLiteral("data")); }
    bool pgctl(QStringList arguments) {
        arguments.prepend(data());
        arguments.prepend(QStringLiteral("-D"));
        arguments.prepend(QStringLiteral("-w"));
        arguments << QStringLiteral("-l") << dir_.filePath(QStringLiteral("log"));
        return run(bin_ + QStringLiteral("/pg_ctl"), arguments);
    }
    /// As the user postgres when the test runs as root (PostgreSQL refuses root).
    bool run(const QString& program, QStringList arguments, bool asPostgres = true) {
        QProcess p;
        if (asPostgres && ::geteuid() == 0) {
            arguments.prepend(program);
            arguments = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                    QStringLiteral("--")} +
                        arguments;
            p.start(QStringLiteral("runuser"), arguments);
        } else {
            p.start(program, arguments);
        }
        p.waitForFinished(120000);
        const bool ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!ok)
            ADD_FAILURE() << program.toStdString() << ": "
                          << p.readAllStandardError().toStdString();
        return ok;
    }

    QTemporaryDir dir_;
    QString bin_;
    bool started_ = false;
};

TEST(ServerCrash, PostgresRestartUnderLoadIsReportedThenRecoveredWithNothingLost) {
    db::test::EnsureQtApplication();
    if (!db::test::PostgresFromEnvironment()) {
        db::test::NotePostgresSkipped();
        GTEST_SKIP() << "PostgreSQL suites are off (FLEET_TEST_PG is unset)";
    }
    PrivateCluster cluster;
    ASSERT_TRUE(cluster.started());
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    const ProgramRun set = RunFleetServer(
        {QStringLiteral("set-connection"), QStringLiteral("--home"), home,
         QStringLiteral("--engine"), QStringLiteral("postgresql"), QStringLiteral("--server"),
         cluster.socketFolder(), QStringLiteral("--database"), QStringLiteral("fleet_crash"),
         QStringLiteral("--user"), QStringLiteral("fleet"), QStringLiteral("--local-auth")});
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    db::ConnectionSettings pg;
    pg.engine = db::Engine::PostgreSQL;
    pg.host = cluster.socketFolder();
    pg.database = QStringLiteral("fleet_crash");
    pg.user = QStringLiteral("fleet");
    pg.localAuth = true;
    db::Database::open(pg)->execRaw(QString::fromUtf8(kStation));

    ServerProcess server(home);
    ASSERT_NE(server.port(), 0) << server.log().toStdString();
    constexpr int kClients = 20;
    std::atomic<bool> stop{false};
    Writers writers(server.port(), kClients, stop);
    ASSERT_EQ(writers.signedIn(), kClients);
    ASSERT_TRUE(Eventually([&] { return writers.acknowledgedCount() >= 200; }, 120000));
    ASSERT_TRUE(cluster.restart());
    // Writes go on after the restart; wait until they are acknowledged again.
    const size_t before = writers.acknowledgedCount();
    EXPECT_TRUE(Eventually([&] { return writers.acknowledgedCount() >= before + 200; }, 120000))
        << server.log().toStdString();
    stop = true;
    writers.join();

    // The cut sessions said so in the Part's words, and nothing else went wrong.
    const std::set<std::string> refusals = writers.refusals();
    EXPECT_TRUE(refusals.count(ops::MsgConnectionDown().toStdString()) == 1)
        << "no session answered the connection-error text";
    for (const std::string& text : refusals)
        EXPECT_EQ(text, ops::MsgConnectionDown().toStdString());
    // Every session recovered by itself: its last card went through.
    const std::vector<int> last = writers.lastAnswers();
    for (size_t i = 0; i < last.size(); ++i)
        EXPECT_EQ(last[i], 1) << "client " << i;
    auto db = db::Database::open(pg);
    const std::vector<std::string> lost = Missing(writers.acknowledged(), Cards(*db));
    EXPECT_TRUE(lost.empty()) << lost.size() << " acknowledged writes lost";
}

} // namespace
