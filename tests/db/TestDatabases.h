#pragma once
// Databases for tests. Every test of a `DbTest` suite runs on SQLite (a fresh file in a
// temporary folder) and, when the environment variable FLEET_TEST_PG holds connection
// settings "host=... port=... user=... [password=...] [dbname=...]", on PostgreSQL too:
// a fresh database fleet_test_<random> is created for each test and dropped after it.

#include "Database.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

/// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace fleet::db {
/// Test names and messages say the engine's name, not its bytes.
inline void PrintTo(Engine engine, std::ostream* os) {
    *os << (engine == Engine::SQLite ? "SQLite" : "PostgreSQL");
}
} // namespace fleet::db

namespace fleet::db::test {

/// A QString from a u"" literal, short for the tests' many Chinese texts.
inline QString S(const char16_t* text) {
    return QString::fromUtf16(text);
}

/// Qt Sql loads its drivers through the application object.
inline void EnsureQtApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "fleet_db_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

/// The PostgreSQL server given by FLEET_TEST_PG (its `dbname`, default "postgres", is
/// where test databases are created from), or nothing.
inline std::optional<ConnectionSettings> PostgresFromEnvironment() {
    const QString spec = qEnvironmentVariable("FLEET_TEST_PG").trimmed();
    if (spec.isEmpty()) return std::nullopt;
    ConnectionSettings s;
    s.engine = Engine::PostgreSQL;
    s.database = QStringLiteral("postgres");
    for (const QString& item : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString key = item.left(eq).toLower();
        const QString value = item.mid(eq + 1);
        if (key == QLatin1String("host"))
            s.host = value;
        else if (key == QLatin1String("port"))
            s.port = value.toInt();
        else if (key == QLatin1String("user"))
            s.user = value;
        else if (key == QLatin1String("password"))
            s.password = value;
        else if (key == QLatin1String("dbname"))
            s.database = value;
    }
    return s;
}

/// Both engines. Test names do not depend on the environment (the test list is read at
/// build time); a PostgreSQL test skips itself when FLEET_TEST_PG is not set.
inline std::vector<Engine> TestEngines() {
    return {Engine::SQLite, Engine::PostgreSQL};
}

/// Says once per program, loudly, that PostgreSQL is not tested.
inline void NotePostgresSkipped() {
    static bool told = false;
    if (told) return;
    told = true;
    std::fprintf(stderr, "*** FLEET_TEST_PG is not set: the PostgreSQL runs of the database "
                         "tests are SKIPPED; only SQLite is tested. ***\n");
}

inline std::string EngineName(const testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

/// One fresh, empty database.
class TestDatabase {
public:
    explicit TestDatabase(Engine engine) {
        EnsureQtApplication();
        if (engine == Engine::SQLite) {
            settings_.engine = Engine::SQLite;
            settings_.sqliteFile = dir_.filePath(QStringLiteral("DB/fleet.db"));
            return;
        }
        admin_ = *PostgresFromEnvironment();
        settings_ = admin_;
        settings_.database =
            QStringLiteral("fleet_test_%1")
                .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        adminExec(QStringLiteral("CREATE DATABASE %1").arg(settings_.database));
    }
    ~TestDatabase() {
        if (settings_.engine == Engine::PostgreSQL) {
            try {
                adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                              .arg(settings_.database));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "could not drop %s: %s\n",
                             settings_.database.toUtf8().constData(), e.what());
            }
        }
    }
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const ConnectionSettings& settings() const { return settings_; }
    std::unique_ptr<Database> open() const { return Database::open(settings_); }

private:
    void adminExec(const QString& sql) {
        // A connection of its own: test databases are created and dropped from the
        // maintenance database.
        auto admin = Database::open(admin_);
        admin->execRaw(sql);
    }

    QTemporaryDir dir_;
    ConnectionSettings admin_;
    ConnectionSettings settings_;
};

/// Fixture of a test run once per engine: `db()` is a connection to a fresh database.
/// Suites prepare it in `SetUpDatabase`, which a skipped run never reaches.
class DbTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        EnsureQtApplication();
        if (GetParam() == Engine::PostgreSQL && !PostgresFromEnvironment()) {
            NotePostgresSkipped();
            // A suite that overrides SetUp itself goes on after this return: give it a
            // usable (SQLite) connection; the skipped test body never runs.
            database_ = std::make_unique<TestDatabase>(Engine::SQLite);
            db_ = database_->open();
            GTEST_SKIP() << "FLEET_TEST_PG is not set: PostgreSQL not tested";
        }
        database_ = std::make_unique<TestDatabase>(GetParam());
        db_ = database_->open();
        SetUpDatabase();
    }
    /// The suite's own preparation of the fresh database (schema, rows).
    virtual void SetUpDatabase() {}
    void TearDown() override {
        db_.reset();
        database_.reset();
    }

    Engine engine() const { return GetParam(); }
    Database& db() { return *db_; }
    /// Another connection to the same database (another session).
    std::unique_ptr<Database> openAnother() const { return database_->open(); }
    const TestDatabase& testDatabase() const { return *database_; }

private:
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<Database> db_;
};

} // namespace fleet::db::test

/// Runs the parameterised suite `Suite` once per engine of `TestEngines()`.
#define FLEET_DB_TEST_ENGINES(Suite)                                                               \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                       \
                             ::testing::ValuesIn(::fleet::db::test::TestEngines()),                \
                             ::fleet::db::test::EngineName)
