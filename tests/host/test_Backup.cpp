// Backups and restores through the real program on both engines: a backup taken while 20
// clients write holds every write acknowledged before it, and restores whole into a fresh
// home; a damaged or cut backup is refused before anything is touched.

#include "ServerHome.h"
#include "StatementRunner.h"
#include "UnSetData.h"

#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

using namespace fleet;
using namespace fleet::host::test;
using db::Engine;

namespace {

// Each test builds its homes in its own temporary folder and runs once per engine.
class Backups : public EngineTest {
protected:
    // EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns a value;
    // a home that failed is still returned, so later steps fail with it.
    std::unique_ptr<Home> home(const char* name) {
        auto h = std::make_unique<Home>(GetParam(), dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(h->ready()) << h->why().toStdString();
        return h;
    }
    /// The names of the dictionary entries in category CLYS that start with the prefix.
    static std::set<QString> Names(const Home& h, const QString& prefix) {
        auto db = h.open();
        db::Statement q(*db, QStringLiteral("select ZDMC, ZDCode, ZJM from TCode where LB = "
                                            "'CLYS' and ZDMC like :P"));
        q.bind(QStringLiteral("P"), prefix + QLatin1Char('%'));
        const db::ResultSet rows = q.open();
        std::set<QString> names;
        for (int r = 0; r < rows.rowCount(); ++r) {
            // Nothing half-written: every row is whole.
            EXPECT_FALSE(rows.value(r, 1).toString().isEmpty());
            // Every writer and AddName set ZJM to "ZJM", so any other value marks a damaged row.
            EXPECT_EQ(rows.value(r, 2).toString(), QStringLiteral("ZJM"));
            names.insert(rows.value(r, 0).toString());
        }
        return names;
    }
    static void AddName(const Home& h, const QString& name) {
        auto db = h.open();
        db::Statement q(*db, QStringLiteral("insert into TCode (ZDCode, LB, ZDMC, ZJM) values "
                                            "(:C, 'CLYS', :N, 'ZJM')"));
        q.bind(QStringLiteral("C"), name);
        q.bind(QStringLiteral("N"), name);
        q.exec();
    }
    // The safety copies a restore leaves in the home's bak folder, found by their name pattern.
    QStringList safetyBackups(const Home& h) const {
        return QDir(QDir(h.path()).filePath(QStringLiteral("bak")))
            .entryList({QStringLiteral("*还原前*")}, QDir::Files);
    }

    QTemporaryDir dir;
};

/// Writers that add dictionary entries through a running server and keep the names the
/// server acknowledged.
class Writers {
public:
    // One thread per client, each writing from the moment it starts until stop().
    Writers(quint16 port, int clients) {
        for (int c = 0; c < clients; ++c)
            threads_.emplace_back([this, port, c] { write(port, c); });
    }
    // Stopping here joins every thread even when a test leaves early through a failed ASSERT.
    ~Writers() { stop(); }
    void stop() {
        stop_ = true;
        for (std::thread& t : threads_)
            if (t.joinable()) t.join();
    }
    std::set<QString> acknowledged() {
        std::lock_guard lock(mutex_);
        return acked_;
    }
    std::size_t count() {
        std::lock_guard lock(mutex_);
        return acked_.size();
    }
    int failures() const { return failures_; }

private:
    void write(quint16 port, int client) {
        try {
            rpc::RpcClient rpc;
            {
                // One at a time: the server admits few connections per address before sign-in.
                std::lock_guard turn(signIn_);
                rpc.connectTo(QStringLiteral("127.0.0.1"), port);
                // The admin of a fresh home signs in with an empty password; a refused sign-in
                // counts as a failure and ends this client.
                if (SignIn(rpc, "admin", "") != 1) {
                    ++failures_;
                    return;
                }
            }
            for (int i = 0; !stop_; ++i) {
                // Names are unique across clients: client 3's fifth write is "W3-4"; the shared
                // "W" prefix is what Names looks for.
                const QString name = QStringLiteral("W%1-%2").arg(client).arg(i);
                Record rec(TCodeRec);
                rec.setInt("OPZT", 1);
                rec.setText("LB", "CLYS");
                rec.setText("ZDMC", name.toStdString());
                rec.setText("ZJM", "ZJM");
                Variant op(10), list, ms;
                RecordToVariant(rec, list);
                rpc.setData(op, list, ms);
                // A name is kept only after the server answers "1", and each client waits for that
                // answer before its next write, so acked_ never holds a write the server did not
                // accept.
                if (op.toText() != "1") {
                    ++failures_;
                    continue;
                }
                std::lock_guard lock(mutex_);
                acked_.insert(name);
            }
        } catch (const std::exception&) {
            ++failures_;
        }
    }

    std::atomic<bool> stop_{false};
    std::atomic<int> failures_{0};
    std::mutex mutex_;
    std::mutex signIn_;
    std::set<QString> acked_;
    std::vector<std::thread> threads_;
};

TEST_P(Backups, ABackupWhileTwentyClientsWriteHoldsEveryAcknowledgedWrite) {
    auto source = home("source");
    ServerProcess server(source->path());
    ASSERT_NE(server.port(), 0) << server.log().toStdString();
    Writers writers(server.port(), 20);

    struct Taken {
        std::set<QString> before; // acknowledged before the backup started
        QString file;
    };
    std::vector<Taken> backups;
    // Round 1 waits for 150 acknowledged writes and round 2 for 300 in total; the snapshot is
    // taken before the backup starts, so every name in it must be in that backup.
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(Eventually([&] { return writers.count() >= std::size_t(150 * round); }, 120000))
            << writers.count() << " writes, " << writers.failures() << " failures";
        Taken t{writers.acknowledged(), dir.filePath(QStringLiteral("round%1.Bak").arg(round))};
        const ProgramRun r = source->run({QStringLiteral("backup"), t.file});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        backups.push_back(std::move(t));
    }
    const std::size_t afterBackups = writers.count();
    // At least 21 more acknowledged writes after both backups show the server went on serving.
    ASSERT_TRUE(Eventually([&] { return writers.count() > afterBackups + 20; }, 120000))
        << "the server went on serving while it was backed up";
    writers.stop();
    EXPECT_EQ(writers.failures(), 0);

    const std::set<QString> everything = writers.acknowledged();
    // Each backup is restored into its own fresh home of the same engine.
    for (std::size_t k = 0; k < backups.size(); ++k) {
        auto fresh = home(k == 0 ? "fresh1" : "fresh2");
        const ProgramRun r = fresh->run({QStringLiteral("restore"), backups[k].file});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const std::set<QString> restored = Names(*fresh, QStringLiteral("W"));
        std::size_t missing = 0;
        for (const QString& name : backups[k].before)
            missing += restored.count(name) == 0;
        EXPECT_EQ(missing, 0u) << "of " << backups[k].before.size() << " acknowledged writes";
        // The backup may hold writes acknowledged after its snapshot, but no more than all
        // acknowledged ones plus at most one unanswered write per client, 20 in all.
        EXPECT_LT(restored.size(), everything.size() + 20) << "no rows from nowhere";
        // A restore into a fresh home still leaves exactly one safety copy.
        EXPECT_EQ(safetyBackups(*fresh).size(), 1);
    }
}

TEST_P(Backups, ADamagedOrCutBackupIsRefusedBeforeAnythingIsTouched) {
    auto h = home("home");
    // W-before goes into the backup; W-after, added later, would vanish if any refused restore
    // touched the database.
    AddName(*h, QStringLiteral("W-before"));
    const QString good = dir.filePath(QStringLiteral("good.Bak"));
    ASSERT_EQ(h->run({QStringLiteral("backup"), good}).exitCode, 0);
    AddName(*h, QStringLiteral("W-after"));
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = goodFile.readAll();
    // The backup must exceed 8192 bytes so the 4096 bytes scribbled from one third of its length
    // lie within it.
    ASSERT_GT(bytes.size(), 8192);

    QByteArray scribbled = bytes;
    // Overwrites 4096 bytes starting at one third of the file with a byte pattern taken from each
    // index.
    for (qsizetype i = bytes.size() / 3; i < bytes.size() / 3 + 4096 && i < bytes.size(); ++i)
        scribbled[i] = static_cast<char>((i * 7919) & 0xff);
    const struct {
        const char* name;
        QByteArray content;
    } damaged[] = {
        {"cut in half", bytes.left(bytes.size() / 2)},
        {"cut short of its end", bytes.left(bytes.size() - 100)},
        {"scribbled over in the middle", scribbled},
        {"only its first kilobyte", bytes.left(1024)},
        {"empty", QByteArray()},
        {"not a backup", QByteArray("hello, this is no backup\n")},
    };
    // Each damaged form is written over the same path, truncating the previous one.
    for (const auto& d : damaged) {
        const QString path = dir.filePath(QStringLiteral("damaged.Bak"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(d.content);
        f.close();
        const ProgramRun r = h->run({QStringLiteral("restore"), path});
        EXPECT_NE(r.exitCode, 0) << d.name;
        EXPECT_FALSE(r.err.isEmpty()) << d.name;
        // Both rows still present and no safety copy: the refusal came before anything was
        // changed.
        EXPECT_EQ(Names(*h, QStringLiteral("W-")),
                  (std::set<QString>{QStringLiteral("W-after"), QStringLiteral("W-before")}))
            << d.name;
        EXPECT_TRUE(safetyBackups(*h).isEmpty()) << d.name << ": not even a safety backup";
    }
    // The whole backup restores: the later row goes, and the database before it is kept.
    const ProgramRun r = h->run({QStringLiteral("restore"), good});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(Names(*h, QStringLiteral("W-")), std::set<QString>{QStringLiteral("W-before")});
    ASSERT_EQ(safetyBackups(*h).size(), 1);
    // The `backups` command lists the safety copy by its file name.
    EXPECT_TRUE(h->run({QStringLiteral("backups")}).out.contains(safetyBackups(*h).value(0)));
}

TEST_P(Backups, ARestoreIsRefusedWhileTheServerOfTheHomeRuns) {
    auto h = home("home");
    const QString file = dir.filePath(QStringLiteral("b.Bak"));
    ASSERT_EQ(h->run({QStringLiteral("backup"), file}).exitCode, 0);
    // With a server running on the home, the restore must be refused with a message that mentions
    // it running.
    ServerProcess server(h->path());
    ASSERT_NE(server.port(), 0);
    const ProgramRun r = h->run({QStringLiteral("restore"), file});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("running"))) << r.err.toStdString();
}

// One instance per engine from TestEngines, each named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, Backups, ::testing::ValuesIn(db::test::TestEngines()),
                         db::test::EngineName);

} // namespace
