// The status board's list (prTCarStatus_Sel): vehicles by status tab, the filters by the names
// the board shows, the icon index from the type's icon and the status, and the user's scope.

#include "MasterDataFixture.h"

using namespace fleet;
using namespace fleet::ops::test;

namespace {

class StatusBoard : public MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        sql(QStringLiteral(
            "insert into TCode (ZDCode, LB, ZDMC) values ('U1', 'DW', '一车队'), "
            "('U2', 'DW', '二车队'), ('D1', 'BM', '调度科'), ('T1', 'CLLX', '轿车'), "
            "('T2', 'CLLX', '货车'), ('P1', 'PPXH', '丰田'), ('Y1', 'CLYS', '黑色'), "
            "('Y2', 'CLYS', '白色')"));
        sql(QStringLiteral("insert into TJSY (JSCode, JSMC, BMID, BMID1) values "
                           "('J1', '张三', 'U1', 'D1'), ('J2', '李四', 'U1', 'D1')"));
        // plate, unit, status, type, colour, driver
        const char* cars[][6] = {
            {"京A10001", "U1", "1", "T1", "Y1", "J1"}, {"京A10002", "U1", "2", "T2", "Y2", "J2"},
            {"京A10003", "U1", "3", "T1", "Y2", "J1"}, {"京A10004", "U1", "5", "T2", "Y1", "J1"},
            {"京B20001", "U2", "1", "T1", "Y1", "J2"},
        };
        for (const auto& car : cars) {
            const QString code = QString::fromUtf8(car[0]).right(5);
            sql(QStringLiteral("insert into TCar (CLCode, CLPH, GSBM, GSBM1, ZT, SJID) values "
                               "('%1', '%2', '%3', 'D1', %4, '%5')")
                    .arg(code, QString::fromUtf8(car[0]), QLatin1String(car[1]),
                         QLatin1String(car[2]), QLatin1String(car[5])));
            sql(QStringLiteral("insert into TCarZL (CLID, CLLX, CLPP, CLYS) values "
                               "('%1', '%2', 'P1', '%3')")
                    .arg(code, QLatin1String(car[3]), QLatin1String(car[4])));
        }
    }
    /// The plates of a board call: tab, then plate, unit, driver, type, brand, colour.
    QStringList plates(int tab, const QStringList& filters = {}, const char* user = "1000") {
        QStringList args{QString::number(tab), QStringLiteral("1")};
        for (int i = 0; i < 6; ++i)
            args << filters.value(i);
        args << QLatin1String(user);
        return column(QStringLiteral("prTCarStatus_Sel '") + args.join(QStringLiteral("','")) +
                          QLatin1Char('\''),
                      u"CLPH");
    }
};

TEST_P(StatusBoard, TabsFiltersAndScope) {
    const struct {
        int tab;
        QStringList filters;
        QStringList expected;
    } cases[] = {
        {0, {}, {S(u"京A10001"), S(u"京A10002"), S(u"京A10003"), S(u"京A10004"), S(u"京B20001")}},
        {1, {}, {S(u"京A10001"), S(u"京B20001")}},
        {2, {}, {S(u"京A10002")}},
        {3, {}, {S(u"京A10003")}},
        {4, {}, {}},
        {5, {}, {S(u"京A10004")}},
        {7, {}, {}},
        {0, {S(u"B2")}, {S(u"京B20001")}},
        {0, {{}, S(u"二车队")}, {S(u"京B20001")}},
        {1, {{}, S(u"一车队")}, {S(u"京A10001")}},
        {0, {{}, {}, S(u"李四")}, {S(u"京A10002"), S(u"京B20001")}},
        {0, {{}, {}, {}, S(u"货车")}, {S(u"京A10002"), S(u"京A10004")}},
        {0, {{}, {}, {}, {}, S(u"丰田"), S(u"白色")}, {S(u"京A10002"), S(u"京A10003")}},
        // names, not codes: a code matches nothing
        {0, {{}, QStringLiteral("U2")}, {}},
        {0, {{}, {}, {}, QStringLiteral("T1")}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plates(c.tab, c.filters), c.expected)
            << c.tab << c.filters.join(u'|').toStdString();

    // A user whose scope is the first unit sees none of the second unit's vehicles.
    sql(QStringLiteral("insert into TZY (ZYCode, ZYName, BMID, BMID1) values ('Z1', '刘', 'U1', "
                       "'D1')"));
    sql(QStringLiteral("insert into TLogin (ZYID, BZ) values ('Z1', '3')"));
    sql(QStringLiteral("insert into TURSel (ZYID, BMID, BMID1) values ('Z1', 'U1', 'D1')"));
    session().signIn(QStringLiteral("Z1"), 3);
    EXPECT_EQ(plates(1, {}, "Z1"), QStringList{S(u"京A10001")});
    // The signed-in user counts, not the one named in the call.
    EXPECT_EQ(plates(1, {}, "1000"), QStringList{S(u"京A10001")});
}

TEST_P(StatusBoard, IconIndexCombinesTheTypeIconWithTheStatus) {
    sql(QStringLiteral("insert into TDHImage (CodeID, CodeValue) values ('T2', 2)"));
    const db::ResultSet rows = select(QStringLiteral("prTCarStatus_Sel '0','1','','','','','','',"
                                                     "'1000'"));
    QMap<QString, int> icons;
    for (int r = 0; r < rows.rowCount(); ++r)
        icons[rows.value(r, u"CLPH").toString()] = rows.value(r, u"ZT").toInt();
    EXPECT_EQ(icons.value(S(u"京A10001")), 0);         // car icon 0, available
    EXPECT_EQ(icons.value(S(u"京A10003")), 2);         // icon 0, in repair
    EXPECT_EQ(icons.value(S(u"京A10002")), 2 * 6 + 1); // truck icon 2, out
    EXPECT_EQ(icons.value(S(u"京A10004")), 2 * 6 + 4); // icon 2, scrapped
    EXPECT_EQ(rows.value(0, u"CLCode").toString(), QStringLiteral("10001"));
}

FLEET_DB_TEST_ENGINES(StatusBoard);

} // namespace
