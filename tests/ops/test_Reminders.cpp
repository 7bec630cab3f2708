// The expiry reminders (prTDQTX_Sel): each kind at the horizon's edges, overdue, renewed,
// by mileage from refuellings and returns, narrowed by keyword and by the user's scope.

#include "MasterDataFixture.h"

#include <map>

using namespace fleet;
using namespace fleet::ops::test;

namespace {

struct Due {
    int type;
    int days;
    QString code;
};

class Reminders : public MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        unit_ = entry("DW", S(u"第一车队"));
        fee_ = entry("CLGF", S(u"车船使用税"));
        licence_ = entry("CLZZ", S(u"行驶证"));
        driverFee_ = entry("SJGF", S(u"驾驶证审验费"));
        for (const auto& [code, plate, state] :
             {std::tuple{"C1", u"京A10001", 1}, {"C2", u"京A10002", 2}, {"C5", u"京A10005", 5}})
            sql(QStringLiteral("INSERT INTO TCar (CLCode, CLPH, GSBM, ZT) VALUES ('%1', '%2', "
                               "'%3', %4)")
                    .arg(QLatin1String(code), S(plate), unit_)
                    .arg(state));
        for (const auto& [code, name, state] :
             {std::tuple{"J1", u"王师傅", 1}, {"J2", u"李师傅", 2}})
            sql(QStringLiteral("INSERT INTO TJSY (JSCode, JSMC, BMID, ZT) VALUES ('%1', '%2', "
                               "'%3', %4)")
                    .arg(QLatin1String(code), S(name), unit_)
                    .arg(state));
    }

    /// The reminders of 2026-12-14 within `days`, by 编号 (and 提醒类别 for driver rows).
    std::map<QString, Due> due(int days, const QString& keyword = {}) {
        const db::ResultSet rows = select(
            QStringLiteral(" prTDQTX_Sel '%1','2026-12-14','%2','1000'").arg(keyword).arg(days));
        std::map<QString, Due> out;
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QString code = rows.value(r, u"编号").toString();
            const int type = rows.value(r, u"Type").toInt();
            const QString key = type == 12 ? code + rows.value(r, u"提醒类别").toString() : code;
            EXPECT_EQ(out.count(key), 0u) << key.toStdString();
            out[key] = {type, rows.value(r, u"天数").toInt(), code};
        }
        return out;
    }

    QString unit_, fee_, licence_, driverFee_;
};

TEST_P(Reminders, EachKindFallsDueAtItsHorizon) {
    // Insurance: today, in 5 days, in 11 days, overdue by 4, and a scrapped vehicle's.
    sql(QStringLiteral("INSERT INTO TBX (BXCode, CLID, BXType, Bedt, Endt) VALUES "
                       "('B1', 'C1', '%1', '2025-12-15', '2026-12-14'), "
                       "('B2', 'C2', '%2', '2025-12-20', '2026-12-19'), "
                       "('B3', 'C2', '%1', '2025-12-26', '2026-12-25'), "
                       "('B4', 'C1', '%2', '2025-12-11', '2026-12-10'), "
                       "('B5', 'C5', '%1', '2025-12-15', '2026-12-14')")
            .arg(S(u"交强险"), S(u"商业险")));
    // Fees: G1 renewed by G2; G3 due on the horizon's last day; G4 one-off.
    sql(QStringLiteral("INSERT INTO TCLGF (GFCode, CLID, DT, FB, JFFS, XCDT) VALUES "
                       "('G1', 'C1', '2025-12-16', '%1', 1, '2026-12-16'), "
                       "('G2', 'C1', '2026-12-14', '%1', 1, '2027-12-16'), "
                       "('G3', 'C2', '2025-12-24', '%1', 1, '2026-12-24'), "
                       "('G4', 'C2', '2025-01-01', '%1', 0, NULL)")
            .arg(fee_));
    sql(QStringLiteral("INSERT INTO TCLZZ (ZZCode, CLID, ZZLB, JYDT, XCDT, JFFS) VALUES "
                       "('Z1', 'C1', '%1', '2025-12-15', '2026-12-15', 1)")
            .arg(licence_));
    // Maintenance every 100 days (the default): C1's last one falls due today, C2's later
    // one replaces its older one.
    sql(QStringLiteral("INSERT INTO TCLBY (BYCode, CLID, BYDT) VALUES ('Y1', 'C1', '2026-09-05'), "
                       "('Y2', 'C2', '2026-06-01'), ('Y3', 'C2', '2026-11-01')"));
    sql(QStringLiteral("INSERT INTO TCLWF (WFCode, CLid, WFDT, XCDt) VALUES "
                       "('W1', 'C2', '2026-06-20', '2026-12-20')"));
    // Drivers: J1's licence in 4 days, certificate in June, fee overdue, inspection in 7
    // days; J2 is out of service.
    sql(QStringLiteral("INSERT INTO TJSYZL (JSID, JSZDt, CYZDt) VALUES "
                       "('J1', '2026-12-18', '2027-06-01'), ('J2', '2026-12-14', NULL)"));
    sql(QStringLiteral("INSERT INTO TGFRL (GFCode, SJID, DT, FB, JFFS, XCDT) VALUES "
                       "('R1', 'J1', '2025-12-01', '%1', 1, '2026-12-01'), "
                       "('R2', 'J2', '2025-12-01', '%1', 1, '2026-12-01')")
            .arg(driverFee_));
    sql(QStringLiteral("INSERT INTO TJZNJ (JZCode, JSID, NSDT, XCDT) VALUES "
                       "('N1', 'J1', '2025-12-21', '2026-12-21')"));
    // Violation points: 6 within the year reach the threshold of 5.
    sql(QStringLiteral("INSERT INTO TCLWZ (WZCode, CLID, SJID, WZDT, KF) VALUES "
                       "('V1', 'C1', 'J1', '2026-10-01', 6)"));

    std::map<QString, Due> rows = due(10);
    const std::map<QString, std::pair<int, int>> expected = {
        {QStringLiteral("B1"), {1, 0}},   {QStringLiteral("B2"), {1, 5}},
        {QStringLiteral("B4"), {1, -4}},  {QStringLiteral("G3"), {4, 10}},
        {QStringLiteral("Z1"), {5, 1}},   {QStringLiteral("Y1"), {2, 0}},
        {QStringLiteral("W1"), {3, 6}},   {QStringLiteral("J1") + S(u"驾驶证到期"), {12, 4}},
        {QStringLiteral("R1"), {9, -13}}, {QStringLiteral("N1"), {13, 7}},
        {QStringLiteral("C1"), {10, 0}},
    };
    EXPECT_EQ(rows.size(), expected.size());
    for (const auto& [code, want] : expected) {
        ASSERT_EQ(rows.count(code), 1u) << code.toStdString();
        EXPECT_EQ(rows[code].type, want.first) << code.toStdString();
        EXPECT_EQ(rows[code].days, want.second) << code.toStdString();
    }
    // A longer horizon reaches B3 and J1's certificate; none reaches the renewed fee.
    rows = due(200);
    EXPECT_EQ(rows.count(QStringLiteral("B3")), 1u);
    EXPECT_EQ(rows.count(QStringLiteral("J1") + S(u"从业证到期")), 1u);
    EXPECT_EQ(rows.count(QStringLiteral("G1")) + rows.count(QStringLiteral("G2")), 0u);
    EXPECT_EQ(rows.count(QStringLiteral("B5")) + rows.count(QStringLiteral("R2")), 0u);

    // Renewing the policy that falls due today takes it off the list.
    sql(QStringLiteral("INSERT INTO TBX (BXCode, CLID, BXType, Bedt, Endt) VALUES "
                       "('B6', 'C1', '%1', '2026-12-15', '2027-12-14')")
            .arg(S(u"交强险")));
    rows = due(10);
    EXPECT_EQ(rows.count(QStringLiteral("B1")), 0u);
    EXPECT_EQ(rows.count(QStringLiteral("B6")), 0u);

    // The keyword searches the kind.
    rows = due(10, S(u"保险"));
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.count(QStringLiteral("B2")) + rows.count(QStringLiteral("B4")), 2u);
}

TEST_P(Reminders, MaintenanceByMileageFromRefuellingsAndReturns) {
    sql(QStringLiteral("INSERT INTO TWXXM (XMID, XMMC, YJLX, YJVa, BZ) VALUES "
                       "('1', '%1', 1, 5000, %2)")
            .arg(S(u"更换机油"), db().engine() == db::Engine::SQLite ? QStringLiteral("0")
                                                                     : QStringLiteral("false")));
    sql(QStringLiteral("INSERT INTO TWX (WXCode, CLID, ZT, SXDT, QCDT, SXLC) VALUES "
                       "('X1', 'C2', 2, '2026-05-01', '2026-05-02', 10000)"));
    sql(QStringLiteral("INSERT INTO TWXMX (WXID, XH, XMMC) VALUES ('X1', 1, '%1')")
            .arg(S(u"更换机油")));
    // Refuellings: 14000 a month ago, 14700 today; a return at 14800 yesterday. 800 km in
    // 30 days leave the 200 km to 15000 for 7 days.
    sql(QStringLiteral("INSERT INTO TJY (JYID, CLID, JYDT, JYLC) VALUES "
                       "('F1', 'C2', '2026-11-14', 14000), ('F2', 'C2', '2026-12-14', 14700)"));
    sql(QStringLiteral("INSERT INTO TCLPC (CCCode, PCCL, SCBeLC, SCEnLC, SCDT, ISCLZT) VALUES "
                       "('P1', 'C2', 14700, 14800, '2026-12-13 18:00:00', 0)"));
    const db::ResultSet rows = select(QStringLiteral(" prTDQTX_Sel '','2026-12-14','10','1000'"));
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.value(0, u"Type").toInt(), 6);
    EXPECT_EQ(rows.value(0, u"天数").toInt(), 7);
    EXPECT_EQ(rows.value(0, u"编号").toString(), QStringLiteral("C2"));
    EXPECT_TRUE(rows.value(0, u"说明").toString().contains(S(u"还剩 200 公里")))
        << rows.value(0, u"说明").toString().toStdString();
    // At 5 days the oil change is still beyond the horizon; an odometer past the mark makes it
    // overdue whatever the horizon.
    EXPECT_TRUE(select(QStringLiteral(" prTDQTX_Sel '','2026-12-14','5','1000'")).isEmpty());
    sql(QStringLiteral("UPDATE TCar SET LCDQ = 15300 WHERE CLCode = 'C2'"));
    const db::ResultSet overdue = select(QStringLiteral(" prTDQTX_Sel '','2026-12-14','0','1000'"));
    ASSERT_EQ(overdue.rowCount(), 1);
    EXPECT_LT(overdue.value(0, u"天数").toInt(), 0);
    EXPECT_TRUE(overdue.value(0, u"说明").toString().contains(S(u"已超 300 公里")));
}

TEST_P(Reminders, OnlyTheUsersVehiclesAndDrivers) {
    const QString other = entry("DW", S(u"第二车队"));
    sql(QStringLiteral("INSERT INTO TCar (CLCode, CLPH, GSBM, ZT) VALUES ('C9', '%1', '%2', 1)")
            .arg(S(u"京B20009"), other));
    sql(QStringLiteral("INSERT INTO TBX (BXCode, CLID, Endt) VALUES ('B1', 'C1', '2026-12-15'), "
                       "('B9', 'C9', '2026-12-15')"));
    sql(QStringLiteral("INSERT INTO TZY (ZYCode, ZYName, BMID) VALUES ('Z1', 'Liu', '%1')")
            .arg(unit_));
    sql(QStringLiteral("INSERT INTO TLogin (ZYID, BZ) VALUES ('Z1', '3')"));
    sql(QStringLiteral("INSERT INTO TURSel (ZYID, BMID, BMID1) VALUES ('Z1', '%1', '')")
            .arg(unit_));
    EXPECT_EQ(due(10).size(), 2u);
    session().signIn(QStringLiteral("Z1"), 3);
    const db::ResultSet rows = select(QStringLiteral(" prTDQTX_Sel '','2026-12-14','10','1000'"));
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.value(0, u"编号").toString(), QStringLiteral("B1"));
    EXPECT_EQ(rows.value(0, u"单位").toString(), S(u"第一车队"));
}

FLEET_DB_TEST_ENGINES(Reminders);

} // namespace
