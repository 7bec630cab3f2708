// Versioned migrations: each runs once, in its own transaction, also when two servers
// start on one database at the same time; the full schema comes up with its functions.

#include "Migrations.h"
#include "MiniSchema.h"
#include "ProcTableId.h"
#include "StatementRunner.h"
#include "TestDatabases.h"

#include <atomic>
#include <thread>

using namespace fleet::db;
using namespace fleet::db::test;

namespace {

// Runs small migration lists on a fresh database to check that Migrate records the version, skips
// versions already applied, rolls a failing step back entirely, and keeps two concurrent callers
// from running a step twice. It then migrates the full schema twice. gApplied counts calls of the
// migration functions. It is atomic because the concurrency test runs migrations on two threads,
// and the fixture sets it to zero before each test.
std::atomic<int> gApplied{0};

void CountedMini(QSqlDatabase& db, Engine engine) {
    ++gApplied;
    ApplyMiniSchema(db, engine);
}

void AddNotes(QSqlDatabase& db, Engine) {
    ++gApplied;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("CREATE TABLE TNoteTest (id INTEGER PRIMARY KEY)")))
        ThrowSqlError(q.lastError());
}

// Creates a table and then throws, so the test can see whether that table outlives the failed
// transaction.
void Broken(QSqlDatabase& db, Engine) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("CREATE TABLE THalfDone (id INTEGER)")))
        ThrowSqlError(q.lastError());
    throw DbError(QStringLiteral("step failed"));
}

const Migration kOne[] = {{1, "mini", &CountedMini}};
const Migration kTwo[] = {{1, "mini", &CountedMini}, {2, "notes", &AddNotes}};
const Migration kThree[] = {
    {1, "mini", &CountedMini}, {2, "notes", &AddNotes}, {3, "broken", &Broken}};

class MigrationTest : public DbTest {
protected:
    // Reset here because the counter is a global shared by every test of the program.
    void SetUpDatabase() override { gApplied = 0; }
    // A query on a missing table throws DbError, so a failure to open is read as the table not
    // existing.
    bool tableExists(const char* name) {
        try {
            Statement(db(), QStringLiteral("select count(*) from ") + QString::fromLatin1(name))
                .open();
            return true;
        } catch (const DbError&) {
            return false;
        }
    }
};

} // namespace

TEST_P(MigrationTest, EachVersionRunsOnceAndAFailingOneLeavesNoTrace) {
    EXPECT_EQ(CurrentSchemaVersion(db()), 0);
    EXPECT_EQ(Migrate(db(), kOne), 1);
    EXPECT_EQ(Migrate(db(), kOne), 1);
    EXPECT_EQ(gApplied, 1);
    EXPECT_EQ(Migrate(db(), kTwo), 2);
    EXPECT_EQ(gApplied, 2);
    // kThree fails at version 3. The version must stay 2, the half-created table must be gone,
    // version 2's table must remain, and no transaction may be left open.
    EXPECT_THROW(Migrate(db(), kThree), DbError);
    EXPECT_EQ(CurrentSchemaVersion(db()), 2);
    EXPECT_FALSE(tableExists("THalfDone"));
    EXPECT_TRUE(tableExists("TNoteTest"));
    EXPECT_EQ(db().transactionDepth(), 0);
}

TEST_P(MigrationTest, TwoServersStartingTogetherMigrateOnce) {
    int versions[2] = {-1, -1};
    std::string errors[2];
    // Each thread migrates on a connection of its own and keeps any error text for the checks
    // after join.
    auto server = [&](int index) {
        try {
            auto connection = openAnother();
            versions[index] = Migrate(*connection, kTwo);
        } catch (const std::exception& e) {
            errors[index] = e.what();
        }
    };
    std::thread a(server, 0), b(server, 1);
    a.join();
    b.join();
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");
    EXPECT_EQ(versions[0], 2);
    EXPECT_EQ(versions[1], 2);
    // Two versions and two servers, yet only two calls in all: each version ran once, not once per
    // server.
    EXPECT_EQ(gApplied, 2);
}

TEST_P(MigrationTest, FullSchemaComesUpWithItsFunctionsAndCounters) {
    const int newest = AllMigrations().back().version;
    EXPECT_EQ(Migrate(db()), newest);
    // The second call must answer the same version without error, though every table already
    // exists.
    EXPECT_EQ(Migrate(db()), newest);
    const ResultSet rs =
        Statement(db(), QStringLiteral("select count(*) from dbo.FunIsdwSee('1000') z where "
                                       "z.DWID is null"))
            .open();
    EXPECT_EQ(rs.value(0, 0).toInt(), 1);
    // A true flag reserves, so TCar's first reserve answers 1; the following propose answers the
    // next free 2 without consuming it.
    EXPECT_EQ(NextTableId(db(), QStringLiteral("TCar"), true), QStringLiteral("1"));
    EXPECT_EQ(NextTableId(db(), QStringLiteral("TCar"), false), QStringLiteral("2"));
}

// Instantiates the suite for SQLite and PostgreSQL; the PostgreSQL runs skip themselves when
// FLEET_TEST_PG is not set.
FLEET_DB_TEST_ENGINES(MigrationTest);
