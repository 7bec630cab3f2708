// The demo office: written through the procedures into an empty database, refused on one
// that holds business data.

#include "DemoData.h"

#include "Migrations.h"
#include "SeedData.h"
#include "StatementRunner.h"
#include "TestDatabases.h"

using namespace fleet;
using fleet::db::test::DbTest;
using fleet::db::test::S;

namespace {

// Runs one query and gives the first column of its first row as an int. It is used for the
// count(*) checks.
class DemoData : public DbTest {
protected:
    int count(const char* sql) {
        return db::Statement(db(), QString::fromUtf8(sql)).open().value(0, 0).toInt();
    }
};

// Migrate and SeedInitialData leave the database that init-db leaves. FillDemoData returns a
// summary, and each of its counts is checked against the tables.
TEST_P(DemoData, FillsAnEmptyDatabaseOnceThroughTheProcedures) {
    db::Migrate(db());
    db::SeedInitialData(
        db()); // as init-db leaves a database: administrator, authority catalogue, parameters
    const host::DemoDataSummary s = host::FillDemoData(db());
    EXPECT_EQ(s.vehicles, 60);
    EXPECT_EQ(s.drivers, 40);
    EXPECT_EQ(s.staff, 30);

    // TZY expects 31 rows: the 30 staff plus the seeded administrator.
    const struct {
        const char* sql;
        int expected;
    } counts[] = {
        {"select count(*) from TCar", 60},
        {"select count(*) from TCarZL where CLLX <> '' and CLPP <> '' and DWID <> ''", 60},
        {"select count(*) from TCar where SJID <> ''", 40},
        {"select count(*) from TJSY", 40},
        {"select count(*) from TZY", 31}, // and the administrator
        {"select count(*) from TCode where LB = 'DW'", s.units},
        {"select count(*) from TCode where LB = 'BM'", s.departments},
        {"select count(*) from TDW", s.partners},
        {"select count(*) from TWXXM", s.repairItems},
        {"select count(distinct CLLX) from TCarZL", 5},
    };
    for (const auto& c : counts)
        EXPECT_EQ(count(c.sql), c.expected) << c.sql;
    // Plates as the office writes them.
    db::ResultSet plates = db::Statement(db(), QStringLiteral("select CLPH from TCar")).open();
    for (const QVariantList& row : plates.rows)
        EXPECT_TRUE(row.value(0).toString().startsWith(S(u"京")))
            << row.value(0).toString().toStdString();
    // The procedure, called with the administrator's code '1000', must list all 60 vehicles.
    EXPECT_EQ(db::Statement(db(), QStringLiteral("prTCar_Sel '','1000'")).open().rowCount(), 60);

    // A second fill on a database that now holds business data is refused, and the unchanged
    // vehicle count shows it wrote nothing before refusing.
    EXPECT_THROW(host::FillDemoData(db()), host::DemoDataRefused);
    EXPECT_EQ(count("select count(*) from TCar"), 60);
}

FLEET_DB_TEST_ENGINES(DemoData);

} // namespace
