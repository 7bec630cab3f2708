// Operations 17, 21, 22, 24, 27 and 36: accidents, licences, violations, vehicle and driver
// fees and supplies; their lists, the generic delete (tables 20, 22, 23, 28, 29, 30) and
// the vehicles whose violation points reach the reminder threshold.

#include "MasterDataFixture.h"

#include "QkFuction.h"
#include "procedures/CostProcedures.h"

#include <QDate>

using namespace fleet;
using namespace fleet::ops::test;

namespace {

// Seeds a unit, one dictionary entry per category used below, a partner of kind 5 saved through
// operation 16, two vehicles of that unit and driver J1.
class Costs : public MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        const QString unit = entry("DW", S(u"第一车队"));
        entry("CLGF", S(u"车船使用税"));
        entry("SJGF", S(u"驾驶证审验费"));
        entry("WZXM", S(u"超速行驶"));
        entry("CLZZ", S(u"行驶证"));
        saved(16, TDWRec, {{"OPZT", 1}, {"DWMC", "交警一大队"}, {"DWLB", "5"}, {"ZT", "1"}});
        // right(5) keeps the last five characters, so "京A10001" gets the code "10001";
        // AccidentTakesItsDateAsTextAndCutsTheDamage reads that code back as CLID.
        for (const char* plate : {"京A10001", "京A10002"})
            sql(QStringLiteral("INSERT INTO TCar (CLCode, CLPH, GSBM, ZT) VALUES ('%1', '%2', "
                               "'%3', 1)")
                    .arg(QString::fromUtf8(plate).right(5), QString::fromUtf8(plate), unit));
        sql(QStringLiteral("INSERT INTO TJSY (JSCode, JSMC, BMID) VALUES ('J1', '%1', '%2')")
                .arg(S(u"王师傅"), unit));
    }

    // Sends a vehicle fee as operation 24 with names rather than codes for the plate, fee, handler
    // and partner. JFFS 1 marks a periodic fee, which needs XCDT as the next due date.
    Answer fee(int mode, const QString& code, int periodic, const char* next,
               const char* plate = "京A10001") {
        return write(24, TGFRec,
                     {{"Op", mode},
                      {"GFCode", T(code)},
                      {"CLID", plate},
                      {"DT", "2026-03-02"},
                      {"FB", "车船使用税"},
                      {"JE", 1234.5},
                      {"JBR", "张三"},
                      {"DWID", "交警一大队"},
                      {"JFFS", periodic},
                      {"XCDT", next},
                      {"Remark", "备注"}});
    }
    // Sends a violation as operation 22: driver and plate by name, KF as the points and a fine of
    // 200.
    Answer violation(const char* driver, int points, const char* date = "2026-03-05",
                     const char* plate = "京A10001") {
        return write(22, TWZRec,
                     {{"Op", 1},
                      {"SJID", driver},
                      {"CLID", plate},
                      {"WZXM", "超速行驶"},
                      {"ZXDW", "交警一大队"},
                      {"WZDT", date},
                      {"KF", points},
                      {"FKJE", 200.0},
                      {"DZ", "长安街"}});
    }
    /// The generic delete as the list screens send it (operation 200).
    Answer remove(int table, const QString& code) {
        // Status and message come back inside operation 200's encoded row. They are moved into
        // OpZT and MS so callers compare them as with the other operations; an empty row counts as
        // "-1".
        Answer a =
            call(Variant(200),
                 Variant(EncodeList({"prTDeleteID :Op,:Code", std::to_string(table), T(code)})));
        std::vector<std::string> row;
        DecodeList(row, a.MS.toText());
        a.OpZT = Variant(row.empty() ? std::string("-1") : row[0]);
        a.MS = Variant(row.size() > 2 ? row[2] : std::string());
        return a;
    }
    int count(const QString& table) {
        return select(QStringLiteral("SELECT count(*) FROM %1").arg(table)).value(0, 0).toInt();
    }
    // A list call form with an empty keyword, user 1000 and the year 2026 as the date range.
    static QString Year(const char* select) {
        return QStringLiteral("%1 '','1000','2026-01-01','2026-12-31'").arg(QLatin1String(select));
    }
};

TEST_P(Costs, VehicleFeeResolvesNamesAndNeedsTheNextDateWhenPeriodic) {
    Answer a = fee(1, {}, 1, "2027-03-02");
    ASSERT_EQ(a.OpZT, Variant("1")) << a.MS.toText();
    const QString code = QString::fromStdString(a.StrList.toText());
    db::ResultSet row = select(QStringLiteral("prTGFID_Sel '%1'").arg(code));
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.value(0, u"车牌号").toString(), S(u"京A10001"));
    EXPECT_EQ(row.value(0, u"费用名称").toString(), S(u"车船使用税"));
    EXPECT_EQ(row.value(0, u"收费单位").toString(), S(u"交警一大队"));
    EXPECT_EQ(row.value(0, u"交费方式").toString(), S(u"周期支付"));
    EXPECT_EQ(row.value(0, u"下次交费日期").toString().left(10), QStringLiteral("2027-03-02"));
    EXPECT_DOUBLE_EQ(row.value(0, u"金额").toDouble(), 1234.5);
    EXPECT_EQ(row.value(0, u"单位").toString(), S(u"第一车队"));

    // Periodic without a next date, unknown names: refused, naming what is unknown.
    EXPECT_TRUE(Refused(fee(1, {}, 1, ""), S(u"下次缴费日期无效!")));
    EXPECT_TRUE(Refused(fee(1, {}, 0, "", "京X99999"), S(u"“京X99999”不存在")));
    // A one-off fee keeps no next date, whatever came.
    a = fee(2, code, 0, "2027-03-02");
    ASSERT_EQ(a.OpZT, Variant("2")) << a.MS.toText();
    row = select(QStringLiteral("prTGFID_Sel '%1'").arg(code));
    EXPECT_TRUE(row.value(0, u"下次交费日期").isNull());
    EXPECT_EQ(row.value(0, u"交费方式").toString(), S(u"一次性支付"));

    // A renewal is an add carrying the due record's identifier: a new row, the old one kept.
    a = fee(1, code, 1, "2028-03-02");
    ASSERT_EQ(a.OpZT, Variant("1")) << a.MS.toText();
    EXPECT_NE(QString::fromStdString(a.StrList.toText()), code);
    EXPECT_EQ(column(Year("prTGF_Sel"), u"编号").size(), 2);
    EXPECT_EQ(
        column(QStringLiteral("prTGF_Sel '京A10002','1000','2026-01-01','2026-12-31'"), u"编号")
            .size(),
        0);

    // Table 22 deletes the vehicle fee. The renewal row remains in TCLGF, and deleting the same
    // code again answers "-1".
    EXPECT_EQ(remove(22, code).OpZT, Variant("3"));
    EXPECT_EQ(count(QStringLiteral("TCLGF")), 1);
    EXPECT_EQ(remove(22, code).OpZT, Variant("-1"));
}

TEST_P(Costs, DriverFeeArrivesWithoutVehicleAndUnit) {
    Fields fields = {
        {"Op", 1},        {"SJID", "王师傅"}, {"DT", "2026-04-01"}, {"FB", "驾驶证审验费"},
        {"JE", 80.0},     {"JBR", "张三"},    {"JFFS", 1},          {"XCDT", "2027-04-01"},
        {"ZPHM", "ZP001"}};
    Answer a = write(36, TGFRec, fields);
    ASSERT_EQ(a.OpZT, Variant("1")) << a.MS.toText();
    const QString code = QString::fromStdString(a.StrList.toText());
    db::ResultSet row = select(QStringLiteral("prTGFRLid_Sel '%1'").arg(code));
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.value(0, u"驾驶员").toString(), S(u"王师傅"));
    EXPECT_EQ(row.value(0, u"支票号码").toString(), QStringLiteral("ZP001"));
    EXPECT_EQ(row.value(0, u"费用名称").toString(), S(u"驾驶证审验费"));
    EXPECT_EQ(column(Year("prTGFRL_Sel"), u"编号"), QStringList{code});

    // fields[1] is SJID: an unknown driver and an empty driver are each refused.
    fields[1] = {"SJID", "李四"};
    EXPECT_TRUE(Refused(write(36, TGFRec, fields), S(u"驾驶员“李四”不存在")));
    fields[1] = {"SJID", ""};
    EXPECT_TRUE(Refused(write(36, TGFRec, fields), S(u"驾驶员不能为空!")));
    // Table 23 deletes the driver fee and leaves TGFRL empty.
    EXPECT_EQ(remove(23, code).OpZT, Variant("3"));
    EXPECT_EQ(count(QStringLiteral("TGFRL")), 0);
}

TEST_P(Costs, LicenceOneOffOrPeriodic) {
    Fields fields = {{"Op", 1},
                     {"CLID", "京A10001"},
                     {"ZZLB", "行驶证"},
                     {"JYDW", "交警一大队"},
                     {"ZZHM", "110000123"},
                     {"JYFY", 50.0},
                     {"JFFS", 1},
                     {"JYDT", "2026-02-01"},
                     {"XCDT", ""},
                     {"JBR", "张三"},
                     {"JBDT", "2026-02-01"},
                     {"ZDR", "admin"},
                     {"ZDDT", "2026-02-01"}};
    // Periodic (JFFS 1) with an empty XCDT is refused; fields[6] is JFFS and fields[8] is XCDT.
    EXPECT_TRUE(Refused(write(21, TZZRec, fields), S(u"下次检验日期无效!")));
    fields[6] = {"JFFS", 0};
    Answer a = write(21, TZZRec, fields);
    ASSERT_EQ(a.OpZT, Variant("1")) << a.MS.toText();
    const QString code = QString::fromStdString(a.StrList.toText());
    // Switches to an edit: Op 2, ZZCode appended, periodic with a next date, and a different ZDR
    // in fields[11].
    fields[0] = {"Op", 2};
    fields.push_back({"ZZCode", T(code)});
    fields[6] = {"JFFS", 1};
    fields[8] = {"XCDT", "2027-02-01"};
    fields[11] = {"ZDR", "someone"};
    ASSERT_EQ(write(21, TZZRec, fields).OpZT, Variant("2"));
    db::ResultSet row = select(QStringLiteral("prTCLZZID_Sel '%1'").arg(code));
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.value(0, u"证照类型").toString(), S(u"周期性证照"));
    EXPECT_EQ(row.value(0, u"证照名称").toString(), S(u"行驶证"));
    EXPECT_EQ(row.value(0, u"发证单位").toString(), S(u"交警一大队"));
    EXPECT_EQ(row.value(0, u"下次检验日期").toString().left(10), QStringLiteral("2027-02-01"));
    // Who entered it stays the first entry's.
    EXPECT_EQ(select(QStringLiteral("SELECT ZDR FROM TCLZZ")).value(0, 0).toString(),
              QStringLiteral("admin"));
    // fields[2] is ZZLB; a licence name missing from the dictionary is refused.
    fields[2] = {"ZZLB", "营运证"};
    EXPECT_TRUE(Refused(write(21, TZZRec, fields), S(u"证照名称“营运证”不存在")));
    EXPECT_EQ(remove(20, code).OpZT, Variant("3"));
    EXPECT_EQ(count(QStringLiteral("TCLZZ")), 0);
}

TEST_P(Costs, ParameterConversions) {
    // Points travel as amount text and are stored whole; the fine with its cents; dates
    // rewritten, an empty one the day zero (refused where the date is required).
    struct Case {
        int points;
        const char* date;
        bool saved;
        int storedPoints;
    } cases[] = {{6, "2026-03-05", true, 6},
                 {3, "2026/3/6", true, 3},
                 {0, "2026-03-07", true, 0},
                 {2, "", false, 0},
                 {2, "not a date", false, 0}};
    for (const Case& c : cases) {
        const Answer a = violation("王师傅", c.points, c.date);
        // A case counts as saved whenever OpZT is anything but "-1"; both refused dates must name
        // the violation date.
        EXPECT_EQ(a.OpZT.toText() != "-1", c.saved) << c.date << " " << a.MS.toText();
        if (!c.saved) {
            EXPECT_TRUE(Refused(a, S(u"违章日期无效!")));
            continue;
        }
        const QString code = QString::fromStdString(a.StrList.toText());
        db::ResultSet row = select(QStringLiteral("prTWZID_Sel '%1'").arg(code));
        EXPECT_EQ(row.value(0, u"扣分").toInt(), c.storedPoints) << c.date;
        EXPECT_DOUBLE_EQ(row.value(0, u"罚款金额").toDouble(), 200.0);
        EXPECT_EQ(row.value(0, u"违章项目").toString(), S(u"超速行驶"));
    }
    // Supplies: quantity, price and amount as amount text, the date from DT.
    Answer a = write(27, TZCRec,
                     {{"OP", 1},
                      {"CLID", "京A10002"},
                      {"ZCMC", "灭火器"},
                      {"GGXH", "2kg"},
                      {"DW", "个"},
                      {"SL", 2.0},
                      {"DJ", 45.255},
                      {"JE", 90.51},
                      {"JBR", "张三"},
                      {"DT", "2026-05-06"}});
    ASSERT_EQ(a.OpZT, Variant("1")) << a.MS.toText();
    db::ResultSet row = select(Year("prTZC_Sel"));
    ASSERT_EQ(row.rowCount(), 1);
    // The price is kept to cents: 45.255 comes back as 45.26, while the amount 90.51 stays as
    // sent.
    EXPECT_DOUBLE_EQ(row.value(0, u"单价").toDouble(), 45.26);
    EXPECT_DOUBLE_EQ(row.value(0, u"金额").toDouble(), 90.51);
    EXPECT_EQ(row.value(0, u"DW").toString(), S(u"个"));
    EXPECT_EQ(row.value(0, u"购置日期").toString().left(10), QStringLiteral("2026-05-06"));
    // A supplies record without ZCMC is refused with the product-name message.
    EXPECT_TRUE(Refused(write(27, TZCRec, {{"OP", 1}, {"CLID", "京A10002"}, {"DT", "2026-05-06"}}),
                        S(u"产品名称不能为空!")));
    EXPECT_EQ(remove(28, QString::fromStdString(a.StrList.toText())).OpZT, Variant("3"));
}

TEST_P(Costs, AccidentTakesItsDateAsTextAndCutsTheDamage) {
    // A 4999-character description that must come back whole, while the damage text is cut.
    const std::string longText(4999, 'x');
    Fields fields = {{"OPZT", 1},
                     {"CLID", "京A10001"},
                     {"SJID", "王师傅"},
                     {"SGDT", "2026-06-01"},
                     {"SSJE", "1500.00"},
                     {"LPJE", "1200.50"},
                     {"SHCD", "前保险杠严重变形，左前大灯破碎，引擎盖凹陷"},
                     {"DFCP", "京B12345"},
                     {"SGMS", longText},
                     {"SGDD", "三环路"}};
    Answer a = write(17, TSGRec, fields);
    ASSERT_EQ(a.OpZT, Variant("1")) << a.MS.toText();
    const QString code = QString::fromStdString(a.StrList.toText());
    db::ResultSet row = select(Year("prTSG_Sel"));
    ASSERT_EQ(row.rowCount(), 1);
    const QString damage = row.value(0, u"损坏程度").toString();
    // The stored damage must be a prefix of what was sent, between 9 and 20 characters long.
    EXPECT_TRUE(S(u"前保险杠严重变形，左前大灯破碎，引擎盖凹陷").startsWith(damage))
        << damage.toStdString();
    EXPECT_LE(damage.size(), 20);
    EXPECT_GE(damage.size(), 9);
    EXPECT_EQ(row.value(0, u"事故描述").toString().size(), 4999);
    EXPECT_DOUBLE_EQ(row.value(0, u"理赔金额").toDouble(), 1200.5);
    EXPECT_EQ(row.value(0, u"驾驶员").toString(), S(u"王师傅"));
    EXPECT_EQ(row.value(0, u"CLID").toString(), QStringLiteral("10001"));

    // This date is refused with the accident-date message; the driver check after it sends an
    // unknown driver.
    fields[3] = {"SGDT", "1899-12-30"};
    EXPECT_TRUE(Refused(write(17, TSGRec, fields), S(u"事故日期无效")));
    fields[3] = {"SGDT", "2026-06-01"};
    fields[2] = {"SJID", "赵六"};
    EXPECT_TRUE(Refused(write(17, TSGRec, fields), S(u"驾驶员“赵六”不存在")));
    EXPECT_EQ(remove(29, code).OpZT, Variant("3"));
    EXPECT_EQ(count(QStringLiteral("TSG")), 0);
}

TEST_P(Costs, ViolationPointsReachTheReminderThreshold) {
    // Threshold 5 (the default): 京A10001 reaches it within twelve months, 京A10002 not, and
    // points older than a year do not count.
    ASSERT_EQ(violation("王师傅", 3, "2026-03-05").OpZT, Variant("1"));
    ASSERT_EQ(violation("王师傅", 2, "2026-09-05").OpZT, Variant("1"));
    ASSERT_EQ(violation("王师傅", 6, "2025-06-01", "京A10002").OpZT, Variant("1"));
    ASSERT_EQ(violation("王师傅", 4, "2026-08-01", "京A10002").OpZT, Variant("1"));
    // As of 2026-10-01, 京A10001 has 3 + 2 = 5 points, reaching 5. 京A10002 counts only 4, because
    // its 6 points from 2025-06-01 are older than a year.
    db::ResultSet due =
        db::VehiclePointsReached(session().database(), QStringLiteral("1000"), QDate(2026, 10, 1));
    ASSERT_EQ(due.rowCount(), 1);
    EXPECT_EQ(due.value(0, u"车牌号").toString(), S(u"京A10001"));
    EXPECT_EQ(due.value(0, u"扣分").toInt(), 5);
    // Replacing TSysSet with SysTXJZ 4 lowers the threshold, so 京A10002's 4 points now count too
    // and two vehicles are due.
    sql(QStringLiteral("DELETE FROM TSysSet"));
    sql(QStringLiteral("INSERT INTO TSysSet (SysTXJZ) VALUES (4)"));
    due =
        db::VehiclePointsReached(session().database(), QStringLiteral("1000"), QDate(2026, 10, 1));
    EXPECT_EQ(due.rowCount(), 2);

    EXPECT_TRUE(Refused(violation("", 1), S(u"驾驶员不能为空!")));
    // Of the four stored violations, three fall in 2026 (the 2025 one is outside Year's range, and
    // the empty-driver one was refused); deleting one leaves two.
    const QString code = column(Year("prTWZ_Sel"), u"编号").value(0);
    EXPECT_EQ(remove(30, code).OpZT, Variant("3"));
    EXPECT_EQ(column(Year("prTWZ_Sel"), u"编号").size(), 2);
}

TEST_P(Costs, ListsShowOnlyTheVehiclesAndDriversTheUserMaySee) {
    // A second unit with its own vehicle and driver, which user Z1 below must not see.
    const QString other = entry("DW", S(u"第二车队"));
    sql(QStringLiteral(
            "INSERT INTO TCar (CLCode, CLPH, GSBM, ZT) VALUES ('C9', '京B20009', '%1', 1)")
            .arg(other));
    sql(QStringLiteral("INSERT INTO TJSY (JSCode, JSMC, BMID) VALUES ('J9', '%1', '%2')")
            .arg(S(u"赵师傅"), other));
    // The first unit's code is read back from vehicle 10001's row.
    const QString unit = select(QStringLiteral("SELECT GSBM FROM TCar WHERE CLCode = '10001'"))
                             .value(0, 0)
                             .toString();
    ASSERT_EQ(fee(1, {}, 0, "", "京A10001").OpZT, Variant("1"));
    ASSERT_EQ(fee(1, {}, 0, "", "京B20009").OpZT, Variant("1"));
    ASSERT_EQ(violation("赵师傅", 6, "2026-03-05", "京B20009").OpZT, Variant("1"));
    for (const char* driver : {"王师傅", "赵师傅"})
        ASSERT_EQ(write(36, TGFRec,
                        {{"Op", 1}, {"SJID", driver}, {"DT", "2026-04-01"}, {"FB", "驾驶证审验费"}})
                      .OpZT,
                  Variant("1"));
    // Z1 is a level-3 staff member with a TURSel scope on the first unit only (empty department).
    // The lists below are read as Z1.
    sql(QStringLiteral("INSERT INTO TZY (ZYCode, ZYName, BMID) VALUES ('Z1', 'Liu', '%1')")
            .arg(unit));
    sql(QStringLiteral("INSERT INTO TLogin (ZYID, BZ) VALUES ('Z1', '3')"));
    sql(QStringLiteral("INSERT INTO TURSel (ZYID, BMID, BMID1) VALUES ('Z1', '%1', '')").arg(unit));
    session().signIn(QStringLiteral("Z1"), 3);
    const auto year = [](const char* procedure) {
        return QStringLiteral("%1 '','Z1','2026-01-01','2026-12-31'").arg(QLatin1String(procedure));
    };
    // Only the first unit's vehicle fee is listed. The single violation belongs to 京B20009, so
    // Z1's violation list is empty.
    EXPECT_EQ(column(year("prTGF_Sel"), u"车牌号"), QStringList({S(u"京A10001")}));
    EXPECT_TRUE(select(year("prTWZ_Sel")).isEmpty());
    EXPECT_EQ(column(year("prTGFRL_Sel"), u"驾驶员"), QStringList({S(u"王师傅")}));
    // Reading the other unit's violation by its code still yields nothing for Z1.
    const QString theirs = QString::fromStdString(
        select(QStringLiteral("SELECT WZCode FROM TCLWZ")).value(0, 0).toString().toStdString());
    EXPECT_TRUE(select(QStringLiteral("prTWZID_Sel '%1'").arg(theirs)).isEmpty());
    // Z1 sees no vehicle reaching the threshold: the only violation, on the other unit's car, is
    // outside Z1's scope.
    EXPECT_TRUE(
        db::VehiclePointsReached(session().database(), QStringLiteral("Z1"), QDate(2026, 10, 1))
            .isEmpty());
}

FLEET_DB_TEST_ENGINES(Costs);

} // namespace
