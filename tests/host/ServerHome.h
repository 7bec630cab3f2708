/*
 * Prepares a home folder for the real fleetserver program and gives engine-parameterized tests a
 * running server on it. Home runs `init-db` for SQLite, or creates a PostgreSQL test database and
 * points the home at it with `set-connection`; `ready()` and `why()` report that one run.
 * EngineTest skips the PostgreSQL case when the environment names no server. ServerOnHomeTest
 * first runs that check, then builds a Home in a temporary folder, then starts a ServerProcess on
 * it, stopping the test at the first step that fails.
 */
#pragma once
// A home folder of the real fleetserver program with a fresh database of either engine.

#include "DBLink.h"
#include "ServerProcess.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace fleet::host::test {

/// A home folder with a fresh database of the engine (PostgreSQL: a test database).
class Home {
public:
    Home(db::Engine engine, const QString& path) : path_(path) {
        QDir().mkpath(path);
        if (engine == db::Engine::SQLite) {
            // SQLite: the database is created inside the home by the program itself, so no
            // database object is kept here.
            ran_ = RunFleetServer({QStringLiteral("--home"), path, QStringLiteral("init-db")});
            return;
        }
        // database_ holds the PostgreSQL test database for as long as the Home lives.
        database_ = std::make_unique<db::test::TestDatabase>(db::Engine::PostgreSQL);
        const db::ConnectionSettings& s = database_->settings();
        QStringList arguments = {QStringLiteral("--home"),
                                 path,
                                 QStringLiteral("set-connection"),
                                 QStringLiteral("--engine"),
                                 QStringLiteral("postgresql"),
                                 QStringLiteral("--server"),
                                 s.host,
                                 QStringLiteral("--db-port"),
                                 QString::number(s.port),
                                 QStringLiteral("--database"),
                                 s.database,
                                 QStringLiteral("--user"),
                                 s.user};
        // With no password the server is told to use local authentication; otherwise the password
        // goes through standard input, so it never appears among the arguments.
        arguments << (s.password.isEmpty() ? QStringLiteral("--local-auth")
                                           : QStringLiteral("--password-stdin"));
        ran_ = RunFleetServer(arguments, s.password.toUtf8() + '\n');
    }
    const QString& path() const { return path_; }
    // Only the setup sub-command's exit code counts; a crash also reads as not ready, since
    // RunFleetServer reports -1 for an abnormal exit.
    bool ready() const { return ran_.exitCode == 0; }
    QString why() const { return ran_.err; }
    // Opens the database named by the home's link file, so it reaches whichever engine the home
    // was set up with.
    std::unique_ptr<db::Database> open() const {
        return db::Database::open(host::ConnectionOf(host::ReadDBLink(path_), path_));
    }
    ProgramRun run(QStringList arguments) const {
        return RunFleetServer(QStringList{QStringLiteral("--home"), path_} + arguments);
    }

private:
    QString path_;
    ProgramRun ran_;
    std::unique_ptr<db::test::TestDatabase> database_;
};

/// A test on each engine; PostgreSQL only when FLEET_TEST_PG names a server.
class EngineTest : public testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        db::test::EnsureQtApplication();
        if (GetParam() == db::Engine::PostgreSQL && !db::test::PostgresFromEnvironment()) {
            db::test::NotePostgresSkipped();
            GTEST_SKIP() << "FLEET_TEST_PG is not set: PostgreSQL not tested";
        }
    }
};

/// The real fleetserver program on a fresh home of each engine.
class ServerOnHomeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // GTEST_SKIP only leaves the base SetUp, so this check is what stops a skipped case from
        // building a home and starting a server.
        if (IsSkipped()) return;
        home_ = std::make_unique<Home>(GetParam(), dir_.filePath(QStringLiteral("home")));
        ASSERT_TRUE(home_->ready()) << home_->why().toStdString();
        server_ = std::make_unique<ServerProcess>(home_->path());
        ASSERT_NE(server_->port(), 0) << server_->log().toStdString();
    }

    // Declared first, so it is destroyed last: the server is stopped and the home dropped before
    // their folder is removed.
    QTemporaryDir dir_;
    std::unique_ptr<Home> home_;
    std::unique_ptr<ServerProcess> server_;
};

} // namespace fleet::host::test
