// Plates compared in their folded form: the key column the engines keep holds what the
// server's folding gives, lookups by plate read its index, and it follows every writer of
// TCar.

#include "Migrations.h"
#include "PlateKey.h"
#include "StatementRunner.h"
#include "TestDatabases.h"

using namespace fleet::db;
using namespace fleet::db::test;

namespace {

// Checks PlateKey, the folded form of a plate, against the CLPHKey column that the migrated schema
// keeps on TCar. Each engine must store the same key the C++ function computes, and a lookup by
// key must use the index named kPlateKeyIndex. VehicleByPlate must also follow inserts, updates
// and deletes. The fixture runs every migration first, and sql() executes one statement without
// reading rows.
class PlateKeyTest : public DbTest {
protected:
    void SetUpDatabase() override { Migrate(db()); }
    void sql(const QString& text) { Statement(db(), text).exec(); }
};

/// Every full-width ASCII character, in order.
QString FullWidthAscii() {
    QString text;
    // U+FF01 to U+FF5E are the 94 full-width forms of '!' to '~', in order, so the string covers
    // each one once.
    for (char16_t u = 0xFF01; u <= 0xFF5E; ++u)
        text += QChar(u);
    return text;
}

} // namespace

TEST_P(PlateKeyTest, TheEnginesFoldAsTheServerDoes) {
    const QString plates[] = {
        S(u"京A·12345"),
        S(u"京ａ．ｂｃ０１"),
        S(u"京a-b c\u3000d\u3002e\u2022f\u2027g\u30FBh\uFF65i\u00B7j"),
        FullWidthAscii(),
        QString::fromLatin1(" !\"#$%&'()*+,-./0123456789:;<=>?@[\\]^_`{|}~abcxyzABCXYZ"),
        S(u"粤B\u00E9\u00DF\u03B1\u0430\u00FF"), // non-ASCII letters keep their case
        S(u"苏E\U00020000\t12"),                 // beyond the BMP; a tab is no separator
        S(u"'; DROP TABLE TCar; --"),
        QStringLiteral(""),
    };
    // Full-width letters and digits fold to ASCII, the full-width dot is dropped and lower case
    // becomes upper: 京ａ．ｂｃ０１ gives 京ABC01.
    EXPECT_EQ(PlateKey(plates[1]), S(u"京ABC01"));
    int n = 0;
    // Each plate is written through the engine and its stored key read back, so the engine's
    // folding is compared with PlateKey's. The cases include the separators, non-ASCII letters, a
    // character beyond the BMP, quotes with semicolons, and the empty text.
    for (const QString& plate : plates) {
        Statement insert(db(),
                         QStringLiteral("insert into TCar (CLCode, CLPH, ZT) values (:C, :P, 1)"));
        insert.bind(QStringLiteral("C"), QString::number(++n));
        insert.bind(QStringLiteral("P"), plate);
        insert.exec();
        Statement stored(db(), QStringLiteral("select CLPHKey from TCar where CLCode = :C"));
        stored.bind(QStringLiteral("C"), QString::number(n));
        EXPECT_EQ(stored.open().value(0, 0).toString(), PlateKey(plate)) << plate.toStdString();
    }
}

TEST_P(PlateKeyTest, LookupsByPlateReadTheIndex) {
    const QString lookup =
        QStringLiteral("SELECT CLCode FROM TCar WHERE CLPHKey = '京A12345' AND CLCode <> '' "
                       "ORDER BY CLCode");
    QString plan;
    if (engine() == Engine::SQLite) {
        const ResultSet rows =
            Statement(db(), QStringLiteral("EXPLAIN QUERY PLAN ") + lookup).open();
        for (int r = 0; r < rows.rowCount(); ++r)
            plan += rows.value(r, QStringLiteral("detail")).toString() + QLatin1Char('\n');
    } else {
        // Whatever the planner would pick for a table this small, the index must serve.
        db().execRaw(QStringLiteral("SET enable_seqscan = off"));
        const ResultSet rows = Statement(db(), QStringLiteral("EXPLAIN ") + lookup).open();
        for (int r = 0; r < rows.rowCount(); ++r)
            plan += rows.value(r, 0).toString() + QLatin1Char('\n');
    }
    EXPECT_TRUE(plan.contains(QLatin1String(kPlateKeyIndex), Qt::CaseInsensitive))
        << plan.toStdString();
}

TEST_P(PlateKeyTest, TheIndexFollowsEveryWriter) {
    sql(QStringLiteral("insert into TCar (CLCode, CLPH, ZT) values ('C1', '京A·12345', 1)"));
    sql(QStringLiteral("insert into TCar (CLCode, CLPH, ZT) values ('C2', '京b 00001', 1)"));
    EXPECT_EQ(VehicleByPlate(db(), S(u"京Ａ１２３４５")), QStringLiteral("C1"));
    // The third argument leaves out a vehicle code, and C1 is the only match, so the answer is
    // empty.
    EXPECT_EQ(VehicleByPlate(db(), S(u"京A12345"), QStringLiteral("C1")), std::nullopt);
    EXPECT_EQ(VehicleByPlate(db(), S(u"京B-00001")), QStringLiteral("C2"));
    EXPECT_EQ(VehicleByPlate(db(), S(u"京A1234")), std::nullopt);

    // After the update the old key must stop matching and the new one must match, so the key
    // column follows updates as well as inserts.
    sql(QStringLiteral("update TCar set CLPH = '京C99999' where CLCode = 'C1'"));
    EXPECT_EQ(VehicleByPlate(db(), S(u"京A12345")), std::nullopt);
    EXPECT_EQ(VehicleByPlate(db(), S(u"京c.99999")), QStringLiteral("C1"));
    sql(QStringLiteral("delete from TCar where CLCode = 'C2'"));
    // After the delete, C2's key must no longer be found.
    EXPECT_EQ(VehicleByPlate(db(), S(u"京B00001")), std::nullopt);
}

FLEET_DB_TEST_ENGINES(PlateKeyTest);
