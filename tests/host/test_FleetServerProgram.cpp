// The real fleetserver program: its command line, a first start with no set-up, one server
// per home folder, init-db and set-connection.

#include "HostTestSupport.h"
#include "IniFile.h"
#include "PasswordDigest.h"
#include "UnSetData.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

using namespace fleet;
using namespace fleet::host::test;

namespace {

// FLEETSERVER_PROGRAM is defined at build time as the path of the built program.
const QString kProgram = QStringLiteral(FLEETSERVER_PROGRAM);

struct Finished {
    int exitCode = -1;
    QString out, err;
};

/// Runs the program to its end with `input` on standard input.
Finished RunProgram(const QStringList& arguments, const QByteArray& input = {}) {
    // Closing the write channel after the input ends the program's standard input, so a program
    // reading a password from stdin can finish. A run may take up to 120 s.
    QProcess p;
    p.start(kProgram, arguments);
    EXPECT_TRUE(p.waitForStarted(10000));
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(120000)) << arguments.join(QLatin1Char(' ')).toStdString();
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

/// A running server on a home folder, its log in a file beside it.
class Server {
public:
    /// `fileLimit` above 0: the program's limit on open files (soft and hard).
    explicit Server(const QString& home, rlim_t fileLimit = 0)
        : log_(home + QStringLiteral(".log")) {
        // Standard error goes to a file because the chosen port is read from the log: with --port
        // 0 the system picks it.
        process_.setStandardErrorFile(log_);
        // The modifier runs in the child before the program starts, so the soft and hard open-file
        // limits bind only the server.
        if (fileLimit > 0)
            process_.setChildProcessModifier([fileLimit] {
                const rlimit limit{fileLimit, fileLimit};
                ::setrlimit(RLIMIT_NOFILE, &limit);
            });
        process_.start(kProgram, {QStringLiteral("--service"), QStringLiteral("--home"), home,
                                  QStringLiteral("--port"), QStringLiteral("0"),
                                  QStringLiteral("--bind"), QStringLiteral("127.0.0.1")});
        process_.waitForStarted(10000);
        const QRegularExpression listening(QStringLiteral("listening on port (\\d+)"));
        // Polls the log for up to 60 s until "listening on port N" appears or the process exits.
        // If it exits first, port_ stays 0, which the tests check before going on.
        Eventually(
            [&] {
                const auto match = listening.match(log());
                if (match.hasMatch()) port_ = static_cast<quint16>(match.captured(1).toUInt());
                return port_ != 0 || process_.state() == QProcess::NotRunning;
            },
            60000);
    }
    // A server still running is killed, so a failed test does not leave a process holding the home
    // folder.
    ~Server() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }
    quint16 port() const { return port_; }
    QString log() const {
        QFile f(log_);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    /// SIGTERM; answers the exit code.
    int stop() {
        process_.terminate();
        process_.waitForFinished(30000);
        // Gives the exit code only on a normal exit, and -1 when the process crashed or was
        // killed.
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

private:
    QString log_;
    QProcess process_;
    quint16 port_ = 0;
};

struct Program : ::testing::Test {
    void SetUp() override { db::test::EnsureQtApplication(); }
    QTemporaryDir dir;
    // The home subfolder does not exist yet, so each program run meets an absent home. The server
    // log lands beside it as home.log.
    QString home = dir.filePath(QStringLiteral("home"));
};

TEST_F(Program, CommandLine) {
    Finished version = RunProgram({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, QStringLiteral("fleetserver " FLEET_TEST_VERSION "\n"));
    Finished help = RunProgram({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("set-connection")));
    // An unknown option, an unknown command and a non-numeric port must each end with exit code 2
    // and a message on stderr.
    for (const QStringList& wrong : {QStringList{QStringLiteral("--no-such-option")},
                                     QStringList{QStringLiteral("frobnicate")},
                                     QStringList{QStringLiteral("--port"), QStringLiteral("x")}}) {
        Finished r = RunProgram(wrong + QStringList{QStringLiteral("--home"), home});
        EXPECT_EQ(r.exitCode, 2) << wrong.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
}

// A first start on an empty home serves at once, and the administrator of the new database signs
// in with an empty password. A second server on the same home must exit with code 3 while the
// first keeps serving.
TEST_F(Program, FirstStartServesAtOnceAndASecondServerOnTheHomeIsRefused) {
    Server first(home);
    ASSERT_NE(first.port(), 0) << first.log().toStdString();
    rpc::RpcClient client;
    client.connectTo(QStringLiteral("127.0.0.1"), first.port());
    EXPECT_EQ(BusinessDate(client).toText().size(), 10u);
    EXPECT_EQ(SignIn(client, "admin", ""), 1) << "the administrator of a new database";

    Finished second = RunProgram({QStringLiteral("--service"), QStringLiteral("--home"), home,
                                  QStringLiteral("--port"), QStringLiteral("0")});
    EXPECT_EQ(second.exitCode, 3);
    EXPECT_TRUE(second.err.contains(QStringLiteral("already running"))) << second.err.toStdString();
    EXPECT_EQ(BusinessDate(client).toText().size(), 10u) << "the first goes on";

    // SIGTERM must give exit code 0, and the log must show the connection, the listening port and
    // the stop.
    EXPECT_EQ(first.stop(), 0);
    const QString log = first.log();
    EXPECT_TRUE(log.contains(QStringLiteral("连接正常")));
    EXPECT_TRUE(log.contains(QStringLiteral("connected on port")));
    EXPECT_TRUE(log.contains(QStringLiteral("stopped")));
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/fleetserver.ini")));
}

// All counting limits are raised to 5000, so only the 128-file limit can refuse the 300 raw
// sockets below.
TEST_F(Program, ConnectionFloodUnderALowFileLimitIsRefusedAndTheServerGoesOnServing) {
    // Counts that allow everything: the open files are what runs out.
    QDir().mkpath(home);
    // The home is created first, so the settings can be written before the server's first start.
    WriteIni((home + QStringLiteral("/fleetserver.ini")).toStdString(), "Settings",
             "MaxConnections", "5000");
    for (const char* key :
         {"MaxConnectionsPerAddress", "MaxUnsignedConnections", "MaxUnsignedPerAddress"})
        WriteIni((home + QStringLiteral("/fleetserver.ini")).toStdString(), "Settings", key,
                 "5000");
    Server server(home, 128);
    ASSERT_NE(server.port(), 0) << server.log().toStdString();
    rpc::RpcClient client;
    client.connectTo(QStringLiteral("127.0.0.1"), server.port());
    ASSERT_EQ(SignIn(client, "admin", ""), 1);

    // These sockets never sign in. Their connect results are ignored, because connections past the
    // limit are expected to be refused.
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    for (int i = 0; i < 300; ++i) {
        flood.push_back(std::make_unique<QTcpSocket>());
        flood.back()->connectToHost(QHostAddress::LocalHost, server.port());
        flood.back()->waitForConnected(5000);
    }
    EXPECT_TRUE(Eventually([&] {
        return server.log().contains(QStringLiteral("refused a connection from 127.0.0.1 - open "
                                                    "files near"));
    })) << server.log().toStdString();
    EXPECT_EQ(BusinessDate(client).toText().size(), 10u) << "the signed-in client is served";
    // ResultData is called with op 0, which comes back as 1 when the query succeeded.
    Variant op(0), sql("select ZYID from TLogin");
    rpc::DataPacket packet;
    client.resultData(op, sql, &packet);
    EXPECT_EQ(op, Variant(1));

    // Clearing the sockets closes them. Sign-in is retried until the server has descriptors again,
    // and an exception from a refused attempt counts as not yet.
    flood.clear();
    // Once the flood has gone, a new client signs in again.
    EXPECT_TRUE(Eventually([&] {
        try {
            rpc::RpcClient later;
            later.connectTo(QStringLiteral("127.0.0.1"), server.port());
            return SignIn(later, "admin", "") == 1;
        } catch (const std::exception&) {
            return false;
        }
    }));
    EXPECT_EQ(server.stop(), 0) << server.log().toStdString();
}

// init-db reads the password from stdin. The password must appear neither in DBLink.ini nor on
// stderr, and the server started afterwards must accept only that password.
TEST_F(Program, InitDbSeedsTheConfiguredAdministrator) {
    Finished init = RunProgram({QStringLiteral("init-db"), QStringLiteral("--home"), home,
                                QStringLiteral("--admin-name"), QStringLiteral("boss"),
                                QStringLiteral("--admin-password-stdin")},
                               "pässword\n");
    ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/DB/fleet.db")));
    QFile link(home + QStringLiteral("/DBLink.ini"));
    ASSERT_TRUE(link.open(QIODevice::ReadOnly));
    EXPECT_FALSE(link.readAll().contains("pässword"));
    EXPECT_FALSE(init.err.contains(QStringLiteral("pässword")));

    Server server(home);
    ASSERT_NE(server.port(), 0) << server.log().toStdString();
    rpc::RpcClient client;
    client.connectTo(QStringLiteral("127.0.0.1"), server.port());
    EXPECT_EQ(SignIn(client, "boss", "wrong"), -1);
    EXPECT_EQ(SignIn(client, "boss", "pässword"), 1);
    EXPECT_FALSE(server.log().contains(QStringLiteral("pässword")));
}

TEST_F(Program, SetConnectionOnPostgreSQLCreatesTheDatabaseTheServerThenUses) {
    const auto pg = db::test::PostgresFromEnvironment();
    if (!pg) {
        db::test::NotePostgresSkipped();
        GTEST_SKIP() << "FLEET_TEST_PG is not set";
    }
    const QString name =
        QStringLiteral("fleet_prog_%1")
            .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    // With trust authentication, where the server has no password, a placeholder is sent to
    // satisfy --password-stdin.
    const QString password =
        pg->password.isEmpty() ? QStringLiteral("unused-with-trust") : pg->password;
    Finished set =
        RunProgram({QStringLiteral("set-connection"), QStringLiteral("--home"), home,
                    QStringLiteral("--engine"), QStringLiteral("postgresql"),
                    QStringLiteral("--server"), pg->host, QStringLiteral("--db-port"),
                    QString::number(pg->port), QStringLiteral("--database"), name,
                    QStringLiteral("--user"), pg->user, QStringLiteral("--password-stdin")},
                   password.toUtf8() + "\n");
    const auto drop = [&] {
        db::Database::open(*pg)->execRaw(
            QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    };
    EXPECT_EQ(set.exitCode, 0) << set.err.toStdString();
    EXPECT_FALSE(set.err.contains(password));
    {
        Server server(home);
        EXPECT_NE(server.port(), 0) << server.log().toStdString();
        if (server.port()) {
            rpc::RpcClient client;
            client.connectTo(QStringLiteral("127.0.0.1"), server.port());
            EXPECT_EQ(SignIn(client, "admin", ""), 1);
            // The log line naming the random database shows that the server uses the connection
            // that set-connection stored.
            EXPECT_TRUE(server.log().contains(QStringLiteral("PostgreSQL database ") + name));
        }
        server.stop();
    }
    drop();
}

} // namespace
