// The master-data lists narrowed to the units (and, with the department-rights parameters,
// the departments) a user may see.

#include "MasterDataFixture.h"

using namespace fleet;
using namespace fleet::ops::test;

namespace {

// User U1D1 is limited to unit U1, and also to department D1 once a list's rights flag is set.
class MasterDataRights : public MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        // Two DW units and two BM departments, so the three rows below split by unit and by
        // department.
        sql(QStringLiteral(
            "insert into TCode (ZDCode, LB, ZDMC) values ('U1', 'DW', '一分公司'), "
            "('U2', 'DW', '二分公司'), ('D1', 'BM', '车队'), ('D2', 'BM', '办公室')"));
        // One vehicle, driver and staff member per (unit, department); the code tells which.
        for (const char* pair : {"U1D1", "U1D2", "U2D1"}) {
            // The code carries its own pair: 'U1D2' gives unit U1 and department D2. The same code
            // is used for the vehicle, the driver and the staff row.
            const QString code = QLatin1String(pair);
            const QString u = code.left(2), d = code.mid(2);
            sql(QStringLiteral("insert into TCar (CLCode, CLPH, GSBM, GSBM1) values "
                               "('%1', 'P%1', '%2', '%3')")
                    .arg(code, u, d));
            sql(QStringLiteral("insert into TJSY (JSCode, JSMC, BMID, BMID1) values "
                               "('%1', 'J%1', '%2', '%3')")
                    .arg(code, u, d));
            sql(QStringLiteral("insert into TZY (ZYCode, ZYName, BMID, BMID1) values "
                               "('%1', 'Z%1', '%2', '%3')")
                    .arg(code, u, d));
        }
        // TLogin makes U1D1 a user, and TURSel grants it the single pair U1/D1.
        sql(QStringLiteral("insert into TLogin (ZYID, BZ) values ('U1D1', '3')"));
        sql(QStringLiteral("insert into TURSel (ZYID, BMID, BMID1) values ('U1D1', 'U1', 'D1')"));
        // A single TSysSet row, whose rights flags the loop switches on and off.
        sql(QStringLiteral("insert into TSysSet (ID) values (1)"));
    }
};

TEST_P(MasterDataRights, ListsShowWhatTheUserMaySee) {
    const struct {
        const char* list;
        const char* flag; // the parameter switching department rights on
    } lists[] = {
        {"prTCar_Sel '','%1'", "SysUseQX"}, {"prTCarID_Sel 1,'%1'", "SysUseQX"},
        {"prTSJ_Sel '','%1'", "SysSJQX"},   {"prTSJid_Sel 1,'%1'", "SysSJQX"},
        {"prTZY_Sel '','%1'", "SysZYQX"},
    };
    const QStringList all = {QStringLiteral("U1D1"), QStringLiteral("U1D2"),
                             QStringLiteral("U2D1")};
    const QStringList unit = {QStringLiteral("U1D1"), QStringLiteral("U1D2")};
    const QStringList pair = {QStringLiteral("U1D1")};
    // Sorting makes the comparisons independent of the order in which each list returns its rows.
    auto codes = [&](const char* list, const char* user) {
        QStringList found = column(QString::fromLatin1(list).arg(QLatin1String(user)), u"编号");
        found.sort();
        return found;
    };
    for (const auto& l : lists) {
        // User 1000 sees all three rows.
        EXPECT_EQ(codes(l.list, "1000"), all) << l.list;
        session().signIn(QStringLiteral("U1D1"), 3);
        // U1D1 sees its unit's two rows, U1D1 and U1D2, while U2D1 is hidden.
        EXPECT_EQ(codes(l.list, "U1D1"), unit) << l.list;
        // The session's user counts, not the one the text names.
        EXPECT_EQ(codes(l.list, "1000"), unit) << l.list;
        // With the flag on, the department also narrows the list to U1D1 alone. It is reset
        // afterwards so the next list starts from unit rights only.
        sql(QStringLiteral("update TSysSet set %1 = true").arg(QLatin1String(l.flag)));
        EXPECT_EQ(codes(l.list, "U1D1"), pair) << l.list;
        sql(QStringLiteral("update TSysSet set %1 = false").arg(QLatin1String(l.flag)));
        // Signing back in as 1000 restores the full view for the next list.
        session().signIn(QStringLiteral("1000"), 1);
    }

    // The unit and department combo boxes.
    session().signIn(QStringLiteral("U1D1"), 3);
    // Combo lists 4 and 5 give U1D1 only the unit and department that TURSel grants.
    EXPECT_EQ(column(QStringLiteral("prTGetCombox_Sel 4,'U1D1'"), u"值"), QStringList({"U1"}));
    EXPECT_EQ(column(QStringLiteral("prTGetCombox_Sel 5,'U1D1'"), u"值"), QStringList({"D1"}));
    session().signIn(QStringLiteral("1000"), 1);
    // Signed in as 1000, list 4 returns both units.
    EXPECT_EQ(select(QStringLiteral("prTGetCombox_Sel 4,'1000'")).rowCount(), 2);
}

FLEET_DB_TEST_ENGINES(MasterDataRights);

} // namespace
