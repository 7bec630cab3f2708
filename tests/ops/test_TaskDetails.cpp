// Task details (prTCLGZT_Sel): a vehicle's and a driver's month, day by day, with the
// figures of a known month.

#include "MasterDataFixture.h"

using namespace fleet;
using namespace fleet::ops::test;

namespace {

// Seeds one unit, two vehicles (C1 and C2), one driver and a set of December 2026 records, with
// one November fuel entry that must stay out of December. Each test reads a month back through
// prTCLGZT_Sel and checks single days and whole-month sums.
class TaskDetails : public MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        // The code that entry returns is used as both the vehicles' GSBM and the driver's BMID, so
        // both belong to the same unit.
        const QString unit = entry("DW", S(u"第一车队"));
        for (const auto& [code, plate] : {std::pair{"C1", u"京A10001"}, {"C2", u"京A10002"}})
            sql(QStringLiteral("INSERT INTO TCar (CLCode, CLPH, GSBM, ZT) VALUES ('%1', '%2', "
                               "'%3', 1)")
                    .arg(QLatin1String(code), S(plate), unit));
        sql(QStringLiteral("INSERT INTO TJSY (JSCode, JSMC, BMID) VALUES ('J1', '%1', '%2')")
                .arg(S(u"王师傅"), unit));
        // December 2026: two departures of C1 on the 3rd (one returned after 80 km), one of
        // C2 on the 31st; fuel, a repair, a maintenance and a fee; November's fuel does not
        // count.
        sql(QStringLiteral(
                "INSERT INTO TCLPC (CCCode, PCCL, SJID, PCSJMC, YCMDD, YCBedt, SCBeLC, SCEnLC, "
                "ISCLZT) VALUES ('P1', 'C1', 'J1', '%1', '%2', '2026-12-03 08:00:00', 100, 180, "
                "0), "
                "('P2', 'C1', 'J1', '%1', '%3', '2026-12-03 14:00:00', 180, 0, 1), "
                "('P3', 'C2', 'J1', '%1', '%3', '2026-12-31 23:00:00', 50, 70, 0)")
                .arg(S(u"王师傅"), S(u"机场;火车站"), S(u"机场")));
        // F1 and F2 fall on the same day, so 5 December should show 40 + 10 = 50 litres and 300 +
        // 75 = 375. F3 is dated 30 November and must appear in no December row.
        sql(QStringLiteral(
            "INSERT INTO TJY (JYID, CLID, JYDT, SL, JYJE) VALUES "
            "('F1', 'C1', '2026-12-05', 40, 300), ('F2', 'C1', '2026-12-05', 10, 75), "
            "('F3', 'C1', '2026-11-30', 50, 380)"));
        // The repair's SXDT is the 6th and its QCDT the 7th. The test expects the 500 on row 6
        // (the 7th), so the repair is counted on its QCDT day.
        sql(QStringLiteral("INSERT INTO TWX (WXCode, CLID, ZT, SXDT, QCDT, JSJE) VALUES "
                           "('X1', 'C1', 2, '2026-12-06', '2026-12-07', 500)"));
        sql(QStringLiteral("INSERT INTO TCLBY (BYCode, CLID, BYDT, BYJE) VALUES "
                           "('Y1', 'C1', '2026-12-07', 200)"));
        sql(QStringLiteral("INSERT INTO TCLGF (GFCode, CLID, DT, JE) VALUES "
                           "('G1', 'C1', '2026-12-10', 100)"));
        sql(QStringLiteral("INSERT INTO TCLWZ (WZCode, CLID, SJID, WZDT, KF, FKJE) VALUES "
                           "('V1', 'C1', 'J1', '2026-12-08', 3, 200)"));
    }

    // Builds the call with the option, plate, driver, the fixed year 2026, the month, '1000' and
    // '2026-12-14'. The tests pass option "1" with a plate to get a vehicle's month and option "2"
    // with a driver to get a driver's month. An empty plate under option "1" covers every vehicle.
    db::ResultSet month(const QString& option, const QString& plate, const QString& driver,
                        const QString& monthValue = QStringLiteral("12")) {
        return select(QStringLiteral("prTCLGZT_Sel '%1','%2','%3','2026','%4','1000','2026-12-14'")
                          .arg(option, plate, driver, monthValue));
    }
    // Adds the column over every row. Month totals are checked this way because the procedure
    // returns one row per day and no totals row.
    static double Sum(const db::ResultSet& rows, QStringView column) {
        double sum = 0;
        for (int r = 0; r < rows.rowCount(); ++r)
            sum += rows.value(r, column).toDouble();
        return sum;
    }
};

// Rows are days in order, so row index = day − 1: row 2 is the 3rd, row 4 the 5th, row 6 the 7th
// and row 9 the 10th.
TEST_P(TaskDetails, AVehiclesMonthDayByDay) {
    const db::ResultSet rows = month(QStringLiteral("1"), S(u"京A10001"), {});
    ASSERT_EQ(rows.rowCount(), 31);
    EXPECT_EQ(rows.columnNames().first(), S(u"日期"));
    EXPECT_EQ(rows.value(2, u"日期").toString(), QStringLiteral("2026-12-03"));
    EXPECT_EQ(rows.value(2, u"星期").toString(), S(u"星期四"));
    EXPECT_EQ(rows.value(2, u"出车次数").toDouble(), 2.0);
    EXPECT_EQ(rows.value(2, u"驾驶员").toString(), S(u"王师傅"));
    // P1's destination "机场;火车站" and P2's "机场" merge into one list joined by "、", with the repeated
    // 机场 shown once.
    EXPECT_EQ(rows.value(2, u"目的地").toString(), S(u"机场、火车站"));
    // Only P1 counts: 180 − 100 = 80. P2 has ISCLZT 1 and an end reading of 0, yet it adds nothing
    // to the mileage while still counting as a departure (出车次数 is 2).
    EXPECT_EQ(rows.value(2, u"行驶里程").toDouble(), 80.0);
    EXPECT_EQ(rows.value(4, u"加油升数").toDouble(), 50.0);
    EXPECT_EQ(rows.value(4, u"加油金额").toDouble(), 375.0);
    EXPECT_EQ(rows.value(6, u"维修金额").toDouble(), 500.0);
    EXPECT_EQ(rows.value(6, u"保养金额").toDouble(), 200.0);
    EXPECT_EQ(rows.value(9, u"规费金额").toDouble(), 100.0);
    // The month's totals: nothing of November, nothing of C2.
    EXPECT_EQ(Sum(rows, u"出车次数"), 2.0);
    EXPECT_EQ(Sum(rows, u"加油金额"), 375.0);
    EXPECT_EQ(Sum(rows, u"行驶里程"), 80.0);

    // Every vehicle: C2's late departure of the 31st joins.
    const db::ResultSet all = month(QStringLiteral("1"), {}, {});
    EXPECT_EQ(Sum(all, u"出车次数"), 3.0);
    // Row 30 is the 31st, where only C2 ran: 70 − 50 = 20 km.
    EXPECT_EQ(all.value(30, u"行驶里程").toDouble(), 20.0);
    // February has its 28 days.
    EXPECT_EQ(month(QStringLiteral("1"), S(u"京A10001"), {}, QStringLiteral("02")).rowCount(), 28);
}

// The driver's month shows each day's vehicle by plate. J1 drove on both the 3rd and the 31st, so
// the mileage is 80 + 20 = 100.
TEST_P(TaskDetails, ADriversMonthAndRefusals) {
    const db::ResultSet rows = month(QStringLiteral("2"), {}, S(u"王师傅"));
    ASSERT_EQ(rows.rowCount(), 31);
    EXPECT_EQ(rows.value(2, u"车牌号").toString(), S(u"京A10001"));
    EXPECT_EQ(rows.value(30, u"车牌号").toString(), S(u"京A10002"));
    EXPECT_EQ(Sum(rows, u"出车次数"), 3.0);
    EXPECT_EQ(Sum(rows, u"行驶里程"), 100.0);
    // The violation V1 is dated the 8th, so it lands on row 7 with its 3 points and 200 fine.
    EXPECT_EQ(rows.value(7, u"违章扣分").toDouble(), 3.0);
    EXPECT_EQ(rows.value(7, u"罚款金额").toDouble(), 200.0);

    // An unknown plate, an unknown driver and month 13 each make the procedure fail, and the
    // failure surfaces as db::DbError rather than as an empty result.
    EXPECT_THROW(month(QStringLiteral("1"), S(u"京Z99999"), {}), db::DbError);
    EXPECT_THROW(month(QStringLiteral("2"), {}, S(u"无此人")), db::DbError);
    EXPECT_THROW(month(QStringLiteral("1"), {}, {}, QStringLiteral("13")), db::DbError);
}

FLEET_DB_TEST_ENGINES(TaskDetails);

} // namespace
