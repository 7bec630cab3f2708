// The reports (prQ…) on a small known fleet: every figure against sums worked out by hand,
// for March 2026 (records on its edges: a trip out on 31 March and back on 1 April counts in
// March, one out on 28 February and back on 1 March in February), February, an empty
// period, a vehicle without records, filters by name and a user limited to one unit.

#include "MasterDataFixture.h"

#include "procedures/FuelProcedures.h"

#include <cmath>

using namespace fleet;
using namespace fleet::ops::test;

namespace {

/// An expected cell: a text, or a number compared to the cent.
struct Cell {
    // Each constructor decides how the cell is compared: the two text forms leave isNumber false,
    // so the result's text must equal the cell's text exactly, while the double and int forms
    // store a number.
    Cell(const char16_t* t) : text(S(t)) {}
    Cell(const char* t) : text(QString::fromUtf8(t)) {}
    Cell(double n) : number(n), isNumber(true) {}
    // The int overload gives literals such as 0 and 2 an exact match. Without it a bare 0, being a
    // null pointer constant, could convert to either pointer type or to double, and the call would
    // be ambiguous.
    Cell(int n) : number(n), isNumber(true) {}
    QString text;
    double number = 0;
    bool isNumber = false;
};
using Rows = std::vector<std::vector<Cell>>;

// SetUp builds the whole fleet before every test: two units, two departments, four vehicles, three
// drivers and each kind of record the reports read. Each test then only calls a report and
// compares its output with figures worked out from this data.
class Reports : public MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        // u1_ and u2_ are members rather than locals because signInForFirstUnit still needs the
        // first unit's key after SetUp has finished.
        u1_ = entry("DW", S(u"第一车队"));
        u2_ = entry("DW", S(u"第二车队"));
        const QString b1 = entry("BM", S(u"行政部"));
        const QString b2 = entry("BM", S(u"销售部"));
        const QString car = entry("CLLX", S(u"轿车"));
        const QString brand = entry("CLPP", S(u"丰田卡罗拉"));
        const QString tax = entry("CLGF", S(u"车船使用税"));
        const QString check = entry("SJGF", S(u"驾驶证审验费"));
        const QString health = entry("SJGF", S(u"体检费"));

        // K1's stored balance of 1470 already equals its state after March: 1000 + 500 + 300 -
        // 330. K2 has no recharges and no fills.
        sql("INSERT INTO TYKZL (YKCode, YKKH, CSJE, YKYE, ZT) VALUES ('K1', 'YK001', 1000, 1470, "
            "1)");
        sql("INSERT INTO TYKZL (YKCode, YKKH, CSJE, YKYE, ZT) VALUES ('K2', 'YK002', 500, 500, 1)");
        // quota is litres per 100 km and card is the fuel card code; only V1 carries one, K1.
        const struct {
            const char *code, *plate;
            QString unit, department;
            double quota;
            const char* card;
        } cars[] = {{"V1", "京A10001", u1_, b1, 8, "K1"},
                    {"V2", "京A10002", u1_, b2, 10, ""},
                    {"V3", "京B20003", u2_, b2, 9, ""},
                    {"V4", "京A10004", u1_, b1, 7, ""}};
        // V4 gets no orders, fills, repairs or costs, which makes it the vehicle without records
        // in the plate filter check.
        for (const auto& v : cars) {
            sql(QStringLiteral("INSERT INTO TCar (CLCode, CLPH, GSBM, GSBM1, YKID, ZT) VALUES "
                               "('%1', '%2', '%3', '%4', '%5', 1)")
                    .arg(QLatin1String(v.code), QString::fromUtf8(v.plate), v.unit, v.department,
                         QLatin1String(v.card)));
            // The quota goes into CLHY, which the fuel report shows as 百公里耗油定额 and scales by
            // distance. For V1 in March, 500 km at 8 gives 40 litres.
            sql(QStringLiteral("INSERT INTO TCarZL (CLID, CLLX, CLPP, CLHY) VALUES ('%1', '%2', "
                               "'%3', %4)")
                    .arg(QLatin1String(v.code), car, brand)
                    .arg(v.quota));
        }
        // J3 has no department. The driver trip report then shows the unit 第二车队 in its department
        // column, and the fee report shows an empty 部门.
        const struct {
            const char *code, *name;
            QString unit, department;
        } drivers[] = {
            {"J1", "王师傅", u1_, b1}, {"J2", "李师傅", u1_, b2}, {"J3", "赵师傅", u2_, ""}};
        for (const auto& d : drivers)
            sql(QStringLiteral("INSERT INTO TJSY (JSCode, JSMC, BMID, BMID1) VALUES ('%1', '%2', "
                               "'%3', '%4')")
                    .arg(QLatin1String(d.code), QString::fromUtf8(d.name), d.unit, d.department));

        // Dispatch orders: code, vehicle, driver, using unit, out, back, readings, outlay,
        // income, still out.
        const struct {
            const char *code, *vehicle, *driver;
            QString unit;
            const char *out, *back;
            double from, to, outlay, income;
            int open;
        } orders[] = {
            {"P1", "V1", "J1", u1_, "2026-03-02 08:00:00", "2026-03-02 12:30:00", 1000, 1120, 50,
             500, 0},
            {"P2", "V1", "J1", u2_, "2026-03-31 20:00:00", "2026-04-01 02:00:00", 1120, 1200, 20,
             300, 0},
            {"P3", "V1", "J2", u1_, "2026-02-28 22:00:00", "2026-03-01 06:00:00", 900, 1000, 0, 100,
             0},
            {"P4", "V2", "J2", "", "2026-03-10 09:00:00", "2026-03-10 17:00:00", 5000, 5250, 0, 0,
             0},
            {"P5", "V2", "J2", u1_, "2026-03-20 09:00:00", "2026-03-20 09:00:00", 5400, 0, 0, 0, 1},
            {"P6", "V3", "J3", u2_, "2026-03-05 08:00:00", "2026-03-05 10:00:00", 3000, 3040, 0,
             200, 0}};
        // The first arg call fills %1 to %6, and each later single arg replaces the lowest marker
        // still left. So from, to, outlay, income and open land in %7 to %11, in that order. An
        // open order gets NULL for its return, and the reports leave it out, so P5 adds nothing to
        // V2. The subquery copies the driver's name from TJSY into PCSJMC.
        for (const auto& o : orders)
            sql(QStringLiteral("INSERT INTO TCLPC (CCCode, PCCL, SJID, PCSJMC, YCDW, YCBedt, SCDT, "
                               "SCBeLC, SCEnLC, SCZCJE, SCSRJE, ISCLZT) VALUES ('%1', '%2', '%3', "
                               "(SELECT JSMC FROM TJSY WHERE JSCode = '%3'), '%4', '%5', %6, %7, "
                               "%8, %9, %10, %11)")
                    .arg(QLatin1String(o.code), QLatin1String(o.vehicle), QLatin1String(o.driver),
                         o.unit, QLatin1String(o.out),
                         o.open ? QStringLiteral("NULL")
                                : QStringLiteral("'%1'").arg(QLatin1String(o.back)))
                    .arg(o.from)
                    .arg(o.to)
                    .arg(o.outlay)
                    .arg(o.income)
                    .arg(o.open));
        // An older trip with its cost return: 150 km, 10 hours.
        sql("INSERT INTO TCC (CCCode, LX, CLID, SJID, CCDT, CCLC) VALUES ('T1', 1, 'V2', 'J2', "
            "'2026-03-15 08:00:00', 5250)");
        // The return gives V2's trip T1 its March figures: 150 km (5250 to 5400), income 1000,
        // commission 100, toll 60, fuel 150, other 40 and actual income 650. In the cost report
        // its outlays add up to 100 + 60 + 150 + 40 = 350.
        sql("INSERT INTO TSC (CCCode, YYJE, SJTC, LQFY, RYFY, QTFY, SJSR, SCDT, SCLC) VALUES "
            "('T1', 1000, 100, 60, 150, 40, 650, '2026-03-15 18:00:00', 5400)");

        // Refuellings; the chain gives V1 200 and 300 km in March on 20 and 24 litres.
        const struct {
            // previous fills SCLC. Only F1 sets it, so its February distance is 950 - 500 = 450
            // km. The later fills take their distance from the chain of readings.
            const char *code, *vehicle, *day;
            double reading, previous, litres, amount;
            const char* card;
        } fills[] = {{"F1", "V1", "2026-02-25", 950, 500, 40, 300, ""},
                     {"F2", "V1", "2026-03-03", 1150, 0, 20, 150, "K1"},
                     {"F3", "V1", "2026-03-20", 1450, 0, 24, 180, "K1"},
                     {"F4", "V1", "2026-04-02", 1600, 0, 15, 112.5, ""},
                     {"F5", "V2", "2026-03-12", 0, 0, 30, 225, ""}};
        // Every fill is priced at 7.5 per litre, which is why each fuel row's average price is
        // 7.5. Each amount is litres times 7.5, for example 20 litres for 150.
        for (const auto& f : fills)
            sql(QStringLiteral("INSERT INTO TJY (JYID, CLID, JYDT, JYLC, SCLC, SL, DJ, JYJE, YKID) "
                               "VALUES ('%1', '%2', '%3', %4, %5, %6, 7.5, %7, '%8')")
                    .arg(QLatin1String(f.code), QLatin1String(f.vehicle), QLatin1String(f.day))
                    .arg(f.reading)
                    .arg(f.previous)
                    .arg(f.litres)
                    .arg(f.amount)
                    .arg(QLatin1String(f.card)));
        // Runs only after all fills are inserted. F2 and F3 carry no previous reading, and the
        // expected 200 and 300 km for V1 come from the readings 950, 1150 and 1450 taken in date
        // order.
        db::RecomputeConsumption(db(), QStringLiteral("V1"));
        db::RecomputeConsumption(db(), QStringLiteral("V2"));
        // R1 lifts K1 from 1000 to 1500 in February, which is March's opening balance. R2 adds
        // March's one recharge of 300.
        sql("INSERT INTO TYKCZ (CZCode, YKID, ZDDT, CZJE) VALUES ('R1', 'K1', '2026-02-10', 500)");
        sql("INSERT INTO TYKCZ (CZCode, YKID, ZDDT, CZJE) VALUES ('R2', 'K1', '2026-03-15', 300)");

        // Repairs with their items; W2 was sent in on 27 February and picked up in March.
        const struct {
            const char *code, *vehicle, *sent;
            double other;
        } repairs[] = {{"W1", "V1", "2026-03-05", 20},
                       {"W2", "V1", "2026-02-27", 0},
                       {"W3", "V3", "2026-03-15", 0}};
        // Each repair gets status 2 and the same day for sending and pick-up. Its other cost is
        // stored in QTFY, which the update below adds to the settlement.
        for (const auto& w : repairs)
            sql(QStringLiteral("INSERT INTO TWX (WXCode, CLID, ZT, SXDT, QCDT, SXR, SXDH, QTFY) "
                               "VALUES ('%1', '%2', 2, '%3', '%3', '%4', '13800000000', %5)")
                    .arg(QLatin1String(w.code), QLatin1String(w.vehicle), QLatin1String(w.sent),
                         S(u"张三"))
                    .arg(w.other));
        const struct {
            const char *repair, *item;
            double material, labour;
        } items[] = {{"W1", "更换机油", 200, 50},
                     {"W1", "更换刹车片", 300, 100},
                     {"W2", "更换轮胎", 800, 80},
                     {"W3", "更换机油", 150, 40}};
        // XH numbers the items in one running sequence, 1 to 4, across all repairs rather than
        // restarting for each repair.
        int line = 0;
        for (const auto& i : items)
            sql(QStringLiteral("INSERT INTO TWXMX (WXID, XH, XMMC, CLJE, GSFY, SM) VALUES ('%1', "
                               "%2, '%3', %4, %5, '%6')")
                    .arg(QLatin1String(i.repair))
                    .arg(++line)
                    .arg(QString::fromUtf8(i.item))
                    .arg(i.material)
                    .arg(i.labour)
                    .arg(S(u"摘要")));
        // Sets labour, material and settlement from the items: W1 gets 150, 500 and 20 + 650 =
        // 670; W2 gets 80, 800 and 880; W3 gets 40, 150 and 190. These equal the repair report's
        // expected 工时费用, 材料费用 and 结算费用, so this must run after the items exist.
        sql("UPDATE TWX SET WXFY = (SELECT sum(GSFY) FROM TWXMX WHERE WXID = WXCode), CLFY = "
            "(SELECT sum(CLJE) FROM TWXMX WHERE WXID = WXCode), JSJE = QTFY + (SELECT "
            "sum(GSFY) + sum(CLJE) FROM TWXMX WHERE WXID = WXCode)");

        // Maintenance, insurance, fees, licences, violations, supplies, driver fees.
        sql("INSERT INTO TCLBY (BYCode, CLID, BYDT, BYJE) VALUES ('B1', 'V1', '2026-03-08', 400)");
        // This 600 for V2 appears in the cost report's 保养费用 column, next to V1's maintenance of
        // 400.
        sql("INSERT INTO TCLWF (WFCode, CLid, WFDT, WFJE) VALUES ('E1', 'V2', '2026-03-09', 600)");
        // X1's three premiums give V1's March insurance: 950 + 2000 + 300 = 3250.
        sql("INSERT INTO TBX (BXCode, CLID, JBDT, JQX, SYX, BXCCS) VALUES ('X1', 'V1', "
            "'2026-03-01', 950, 2000, 300)");
        // X2 falls on 5 April, so V2 has no insurance in March.
        sql("INSERT INTO TBX (BXCode, CLID, JBDT, JQX, SYX, BXCCS) VALUES ('X2', 'V2', "
            "'2026-04-05', 1000, 0, 0)");
        sql(QStringLiteral("INSERT INTO TCLGF (GFCode, CLID, DT, FB, JE) VALUES ('G1', 'V1', "
                           "'2026-03-10', '%1', 120)")
                .arg(tax));
        // The licence check L1 is V2's 规费 of 50 in the cost report.
        sql("INSERT INTO TCLZZ (ZZCode, CLID, JYDT, JYFY) VALUES ('L1', 'V2', '2026-03-11', 50)");
        const struct {
            const char *code, *vehicle, *driver, *day;
            int points;
            double fine;
        } violations[] = {{"Z1", "V1", "J1", "2026-03-12", 3, 200},
                          {"Z2", "V1", "J2", "2026-03-13", 6, 100},
                          {"Z3", "V3", "J3", "2026-03-14", 2, 50},
                          {"Z4", "V2", "J1", "2026-02-10", 1, 50}};
        // Z4 is the only February violation. It is booked on V2 but with driver J1, so the vehicle
        // report counts it for V2 and the driver report for 王师傅.
        for (const auto& v : violations)
            sql(QStringLiteral("INSERT INTO TCLWZ (WZCode, CLID, SJID, WZDT, KF, FKJE) VALUES "
                               "('%1', '%2', '%3', '%4', %5, %6)")
                    .arg(QLatin1String(v.code), QLatin1String(v.vehicle), QLatin1String(v.driver),
                         QLatin1String(v.day))
                    .arg(v.points)
                    .arg(v.fine));
        // This 88 is V2's 购置费用.
        sql("INSERT INTO TCLZC (ZCCode, CLID, Dt, JE) VALUES ('S1', 'V2', '2026-03-16', 88)");
        const struct {
            const char *code, *driver, *day;
            QString kind;
            double amount;
        } fees[] = {{"D1", "J1", "2026-03-03", check, 80},
                    {"D2", "J1", "2026-03-20", health, 120},
                    {"D3", "J2", "2026-03-25", check, 80},
                    {"D4", "J3", "2026-03-26", health, 100},
                    {"D5", "J1", "2026-04-01", health, 120}};
        // D5 is dated 1 April, outside March. It is the only fee the April query of the fee report
        // finds.
        for (const auto& f : fees)
            sql(QStringLiteral("INSERT INTO TGFRL (GFCode, SJID, DT, FB, JE) VALUES ('%1', '%2', "
                               "'%3', '%4', %5)")
                    .arg(QLatin1String(f.code), QLatin1String(f.driver), QLatin1String(f.day),
                         f.kind)
                    .arg(f.amount));
    }

    // The const char* overload would hide the base class sql overloads; the using line brings them
    // back, so QString calls still resolve.
    void sql(const char* text) { MasterDataTest::sql(QString::fromUtf8(text)); }
    using MasterDataTest::sql;

    /// Signs in as a user who may see the first unit only.
    void signInForFirstUnit() {
        // Inserts the user, a login row and a TURSel row with the first unit and an empty
        // department, then signs Z1 in as the session user. The last test shows the reports follow
        // this session user.
        sql(QStringLiteral("INSERT INTO TZY (ZYCode, ZYName, BMID) VALUES ('Z1', 'Liu', '%1')")
                .arg(u1_));
        sql("INSERT INTO TLogin (ZYID, BZ) VALUES ('Z1', '3')");
        sql(QStringLiteral("INSERT INTO TURSel (ZYID, BMID, BMID1) VALUES ('Z1', '%1', '')")
                .arg(u1_));
        session().signIn(QStringLiteral("Z1"), 3);
    }

    // Fails at the first difference, with a message naming it. The column list must match exactly,
    // then the row count, then each expected cell. Numbers pass within 0.005, texts must be equal,
    // and date values are first written in ISO form, such as 2026-03-05, so they can be compared
    // with a text cell.
    static ::testing::AssertionResult Matches(const db::ResultSet& result,
                                              const QStringList& columns, const Rows& rows) {
        if (result.columnNames() != columns)
            return ::testing::AssertionFailure()
                   << "columns " << result.columnNames().join(u',').toStdString();
        if (result.rowCount() != int(rows.size()))
            return ::testing::AssertionFailure() << result.rowCount() << " rows";
        for (int r = 0; r < result.rowCount(); ++r)
            for (int c = 0; c < int(rows[size_t(r)].size()); ++c) {
                const Cell& want = rows[size_t(r)][size_t(c)];
                const QVariant got = result.value(r, c);
                const QString text = got.typeId() == QMetaType::QDate
                                         ? got.toDate().toString(Qt::ISODate)
                                         : got.toString();
                const bool same = want.isNumber ? std::fabs(got.toDouble() - want.number) < 0.005
                                                : text == want.text;
                if (!same)
                    return ::testing::AssertionFailure()
                           << "row " << r << " column " << columns[c].toStdString() << ": "
                           << text.toStdString();
            }
        return ::testing::AssertionSuccess();
    }

    // Turns UTF-16 literals into the QStringList that Matches compares with the result's column
    // names.
    static QStringList Columns(std::initializer_list<const char16_t*> names) {
        QStringList out;
        for (const char16_t* name : names)
            out << S(name);
        return out;
    }

    QString u1_, u2_;
};

// Each period is two quoted, comma-separated dates that Call pastes between a report's leading and
// trailing arguments. P2, out at 20:00 on 31 March, still counts in March, so the last day is
// inside the period.
const char16_t* const kMarch = u"'2026-03-01','2026-03-31'";
const char16_t* const kFebruary = u"'2026-02-01','2026-02-28'";
const char16_t* const kJanuary = u"'2026-01-01','2026-01-31'";

// Joins the parts with no separator, so head must end with a comma and tail must begin with one.
QString Call(const char16_t* head, const char16_t* period, const char16_t* tail = u"") {
    return S(head) + S(period) + S(tail);
}

// The eight trip figures that both the per-vehicle and the per-unit trip reports end with.
const QStringList kTripColumns = {S(u"出车次数"), S(u"实际行程"), S(u"运营金额"), S(u"司机提成"),
                                  S(u"燃油费用"), S(u"路桥费用"), S(u"其它费用"), S(u"实际收入")};

// V1's March row sums P1 and P2: 120 + 80 km, incomes 500 + 300, and outlays 50 + 20 under 其它费用,
// giving 800 - 70 = 730. P3 counts in February. V2 sums P4 and T1 and leaves out the open P5.
TEST_P(Reports, DeparturesPerVehicleUnitAndDriver) {
    const QStringList perVehicle = QStringList{S(u"车牌号"), S(u"单位")} + kTripColumns;
    EXPECT_TRUE(
        Matches(select(Call(u"prQCLCC_Sel '','',", kMarch, u",'1000'")), perVehicle,
                {{u"京A10001", u"第一车队", 2, 200.0, 800.0, 0, 0, 0, 70.0, 730.0},
                 {u"京A10002", u"第一车队", 2, 400.0, 1000.0, 100.0, 150.0, 60.0, 40.0, 650.0},
                 {u"京B20003", u"第二车队", 1, 40.0, 200.0, 0, 0, 0, 0, 200.0}}));
    EXPECT_TRUE(Matches(select(Call(u"prQCLCC_Sel '','',", kFebruary, u",'1000'")), perVehicle,
                        {{u"京A10001", u"第一车队", 1, 100.0, 100.0, 0, 0, 0, 0, 100.0}}));
    // The first argument matches part of the unit name and the second part of the plate, so '第一'
    // and '10002' leave only V2.
    EXPECT_TRUE(
        Matches(select(Call(u"prQCLCC_Sel '第一','10002',", kMarch, u",'1000'")), perVehicle,
                {{u"京A10002", u"第一车队", 2, 400.0, 1000.0, 100.0, 150.0, 60.0, 40.0, 650.0}}));
    EXPECT_TRUE(select(Call(u"prQCLCC_Sel '','',", kJanuary, u",'1000'")).isEmpty());
    // V4 matches the plate but has no orders, so the report has no row for it rather than a row of
    // zeros.
    EXPECT_TRUE(select(Call(u"prQCLCC_Sel '','京A10004',", kMarch, u",'1000'")).isEmpty());

    // By using unit: an order without one counts under its vehicle's unit.
    const QStringList perUnit = QStringList{S(u"单位")} + kTripColumns;
    // First unit: P1, P4 (which has no using unit, so V2's unit counts) and T1 give 120 + 250 +
    // 150 = 520 km and 450 + 0 + 650 = 1100. Second unit: P2 and P6 give 80 + 40 = 120 km and 300
    // + 200 - 20 = 480.
    EXPECT_TRUE(Matches(select(Call(u"prQCLCCSYBM_Sel '',", kMarch, u",'1000'")), perUnit,
                        {{u"第一车队", 3, 520.0, 1500.0, 100.0, 150.0, 60.0, 90.0, 1100.0},
                         {u"第二车队", 2, 120.0, 500.0, 0, 0, 0, 20.0, 480.0}}));
    EXPECT_TRUE(Matches(select(Call(u"prQCLCCSYBM_Sel '第二',", kMarch, u",'1000'")), perUnit,
                        {{u"第二车队", 2, 120.0, 500.0, 0, 0, 0, 20.0, 480.0}}));

    // By driver, with the hours from departure to return.
    const QStringList perDriver =
        Columns({u"驾驶员", u"部门名称", u"出车次数", u"里程数", u"出车工时"});
    // 李师傅 has 8 h on P4 plus 10 h on T1. 王师傅 has 4.5 h on P1 plus 6 h across midnight on P2. P3,
    // from 22:00 to 06:00, gives 李师傅 his 8 February hours.
    EXPECT_TRUE(Matches(select(Call(u"prQJSYCC_Sel '',", kMarch, u",'1000'")), perDriver,
                        {{u"李师傅", u"销售部", 2, 400.0, 18.0},
                         {u"王师傅", u"行政部", 2, 200.0, 10.5},
                         {u"赵师傅", u"第二车队", 1, 40.0, 2.0}}));
    EXPECT_TRUE(Matches(select(Call(u"prQJSYCC_Sel '李',", kFebruary, u",'1000'")), perDriver,
                        {{u"李师傅", u"销售部", 1, 100.0, 8.0}}));
}

TEST_P(Reports, FuelAgainstTheQuotaAndRepairsPerVehicle) {
    const QStringList fuel =
        Columns({u"车牌号", u"单位", u"车辆类型", u"品牌型号", u"加油次数", u"百公里耗油定额",
                 u"百公里耗油", u"定额加油量", u"实际加油量", u"加油量差额", u"车辆行程",
                 u"加油平均价", u"加油金额"});
    // Consumption is litres over distance: 44 / 500 × 100 = 8.8 for V1. V2's fill has no reading,
    // so its distance, consumption and quota litres are 0, and the whole 30 litres is the
    // difference.
    EXPECT_TRUE(Matches(select(Call(u"prQCLJY_Sel '','',", kMarch, u",'1000'")), fuel,
                        {{u"京A10001", u"第一车队", u"轿车", u"丰田卡罗拉", 2, 8.0, 8.8, 40.0, 44.0,
                          4.0, 500.0, 7.5, 330.0},
                         {u"京A10002", u"第一车队", u"轿车", u"丰田卡罗拉", 1, 10.0, 0, 0, 30.0,
                          30.0, 0, 7.5, 225.0}}));
    // February: the first fill runs from the reading typed with it (500 to 950 km).
    EXPECT_TRUE(Matches(select(Call(u"prQCLJY_Sel '','A10001',", kFebruary, u",'1000'")), fuel,
                        {{u"京A10001", u"第一车队", u"轿车", u"丰田卡罗拉", 1, 8.0, 8.89, 36.0,
                          40.0, 4.0, 450.0, 7.5, 300.0}}));
    // '第二' leaves only V3, which has no fills, so no row is returned.
    EXPECT_TRUE(select(Call(u"prQCLJY_Sel '第二','',", kMarch, u",'1000'")).isEmpty());

    const QStringList repairs =
        Columns({u"车牌号", u"单位", u"车辆类型", u"品牌型号", u"维修次数", u"百公里维修费用",
                 u"车辆行程", u"工时费用", u"材料费用", u"结算费用"});
    // The cost per 100 km divides the settlement by the same 500 km the fuel report shows: 670 /
    // 500 × 100 = 134. V3 has no distance, so its figure is 0.
    EXPECT_TRUE(Matches(
        select(Call(u"prQCLWX_Sel '','',", kMarch, u",'1000'")), repairs,
        {{u"京A10001", u"第一车队", u"轿车", u"丰田卡罗拉", 1, 134.0, 500.0, 150.0, 500.0, 670.0},
         {u"京B20003", u"第二车队", u"轿车", u"丰田卡罗拉", 1, 0, 0, 40.0, 150.0, 190.0}}));
    // February: 880 / 450 × 100 = 195.56.
    EXPECT_TRUE(Matches(select(Call(u"prQCLWX_Sel '','',", kFebruary, u",'1000'")), repairs,
                        {{u"京A10001", u"第一车队", u"轿车", u"丰田卡罗拉", 1, 195.56, 450.0, 80.0,
                          800.0, 880.0}}));

    const QStringList lines =
        Columns({u"送修日期", u"车牌号", u"单位", u"部门", u"送修人", u"送修人电话", u"维修项目",
                 u"材料费", u"工时费", u"小计", u"摘要"});
    // W2 was sent on 27 February, so March lists only W1's two items and W3's one item.
    const db::ResultSet march = select(Call(u"prQCLWXMX_Sel '','',", kMarch, u",'1000'"));
    EXPECT_TRUE(Matches(march, lines,
                        {{u"2026-03-05", u"京A10001", u"第一车队", u"行政部", u"张三",
                          u"13800000000", u"更换机油", 200.0, 50.0, 250.0, u"摘要"},
                         {u"2026-03-05", u"京A10001", u"第一车队", u"行政部", u"张三",
                          u"13800000000", u"更换刹车片", 300.0, 100.0, 400.0, u"摘要"},
                         {u"2026-03-15", u"京B20003", u"第二车队", u"销售部", u"张三",
                          u"13800000000", u"更换机油", 150.0, 40.0, 190.0, u"摘要"}}))
        << "dates arrive as " << march.value(0, 0).toString().toStdString();
    // '机油' matches W1's first item and W3's item; '京B' matches only V3's plate.
    EXPECT_EQ(select(Call(u"prQCLWXMX_Sel '','机油',", kMarch, u",'1000'")).rowCount(), 2);
    EXPECT_EQ(select(Call(u"prQCLWXMX_Sel '京B','',", kMarch, u",'1000'")).rowCount(), 1);
    // The screen skips its date check: empty boxes arrive as the day zero and leave the
    // period open.
    EXPECT_EQ(select(S(u"prQCLWXMX_Sel '','','1899-12-30','1899-12-30','1000'")).rowCount(), 4);
}

// Only the cost kinds with an amount in the period become columns. February drops maintenance,
// insurance, fees, trip outlay and purchase, and January keeps just plate, unit and total, with no
// rows.
TEST_P(Reports, CostsPerVehicleAndDepartmentShowTheKindsThatOccur) {
    const QStringList allKinds =
        Columns({u"车牌号", u"单位", u"燃油费用", u"维修费用", u"保养费用", u"保险费用", u"规费",
                 u"违章罚款", u"出车支出", u"购置费用", u"合计"});
    // V1: 330 + 670 + 400 + 3250 + 120 + 300 + 70 = 5140. V2: 225 + 600 + 50 + 350 + 88 = 1313.
    EXPECT_TRUE(Matches(
        select(Call(u"prQCLFY_Sel1 '','',", kMarch, u",'1000'")), allKinds,
        {{u"京A10001", u"第一车队", 330.0, 670.0, 400.0, 3250.0, 120.0, 300.0, 70.0, 0, 5140.0},
         {u"京A10002", u"第一车队", 225.0, 0, 600.0, 0, 50.0, 0, 350.0, 88.0, 1313.0},
         {u"京B20003", u"第二车队", 0, 190.0, 0, 0, 0, 50.0, 0, 0, 240.0}}));
    EXPECT_TRUE(
        Matches(select(Call(u"prQCLFY_Sel1 '','',", kFebruary, u",'1000'")),
                Columns({u"车牌号", u"单位", u"燃油费用", u"维修费用", u"违章罚款", u"合计"}),
                {{u"京A10001", u"第一车队", 300.0, 880.0, 0, 1180.0},
                 {u"京A10002", u"第一车队", 0, 0, 50.0, 50.0}}));
    EXPECT_TRUE(Matches(select(Call(u"prQCLFY_Sel1 '','',", kJanuary, u",'1000'")),
                        Columns({u"车牌号", u"单位", u"合计"}), {}));

    const QStringList perDepartment =
        Columns({u"部门", u"车辆数", u"燃油费用", u"维修费用", u"保养费用", u"保险费用", u"规费",
                 u"违章罚款", u"出车支出", u"购置费用", u"合计"});
    // The department comes from each vehicle's GSBM1. V2 and V3 make up 销售部, with 1313 + 240 =
    // 1553. V4 has no costs and is not counted, so 行政部 shows one vehicle. This report takes no
    // user argument.
    EXPECT_TRUE(Matches(select(Call(u"prQBMFY_Sel '',", kMarch)), perDepartment,
                        {{u"行政部", 1, 330.0, 670.0, 400.0, 3250.0, 120.0, 300.0, 70.0, 0, 5140.0},
                         {u"销售部", 2, 225.0, 190.0, 600.0, 0, 50.0, 50.0, 350.0, 88.0, 1553.0}}));
    EXPECT_EQ(select(Call(u"prQBMFY_Sel '销售',", kMarch)).rowCount(), 1);
}

TEST_P(Reports, ViolationsAndDriverFeesPerDriver) {
    const QStringList violations = Columns({u"驾驶员", u"单位", u"违章次数", u"扣分", u"罚款金额"});
    // The unit comes from the driver, so 李师傅's violation on V1 falls under 第一车队. Each driver has
    // exactly one March violation.
    EXPECT_TRUE(Matches(select(Call(u"prQJSYWZ_Sel '','',", kMarch, u",'1000'")), violations,
                        {{u"李师傅", u"第一车队", 1, 6, 100.0},
                         {u"王师傅", u"第一车队", 1, 3, 200.0},
                         {u"赵师傅", u"第二车队", 1, 2, 50.0}}));
    EXPECT_TRUE(Matches(select(Call(u"prQJSYWZ_Sel '第二','',", kMarch, u",'1000'")), violations,
                        {{u"赵师傅", u"第二车队", 1, 2, 50.0}}));
    EXPECT_TRUE(Matches(select(Call(u"prQJSYWZ_Sel '','王',", kFebruary, u",'1000'")), violations,
                        {{u"王师傅", u"第一车队", 1, 1, 50.0}}));

    // There is one column per fee kind that occurs, named by its entry. In April only 体检费 remains.
    EXPECT_TRUE(Matches(
        select(Call(u"prQCLRLGF_Sel '',", kMarch, u",'1000'")),
        Columns({u"驾驶员", u"单位", u"部门", u"缴费次数", u"体检费", u"驾驶证审验费", u"合计"}),
        {{u"李师傅", u"第一车队", u"销售部", 1, 0, 80.0, 80.0},
         {u"王师傅", u"第一车队", u"行政部", 2, 120.0, 80.0, 200.0},
         {u"赵师傅", u"第二车队", u"", 1, 100.0, 0, 100.0}}));
    EXPECT_TRUE(
        Matches(select(Call(u"prQCLRLGF_Sel '王',", u"'2026-04-01','2026-04-30'", u",'1000'")),
                Columns({u"驾驶员", u"单位", u"部门", u"缴费次数", u"体检费", u"合计"}),
                {{u"王师傅", u"第一车队", u"行政部", 1, 120.0, 120.0}}));
}

// The month is given as a year and a month number. March opens at February's close of 1000 + 500 =
// 1500, since F1 was not paid by card, and closes at 1500 + 300 - 330 = 1470.
TEST_P(Reports, FuelCardMonthCarriesTheBalanceForward) {
    const QStringList columns =
        Columns({u"油卡号", u"车牌号", u"发卡单位", u"期初余额", u"充值次数", u"充值金额",
                 u"加油次数", u"加油数量", u"加油金额", u"期末余额"});
    EXPECT_TRUE(Matches(select(S(u"prQCLYK_Sel '','2026','3'")), columns,
                        {{"YK001", u"京A10001", "", 1500.0, 1, 300.0, 2, 44.0, 330.0, 1470.0}}));
    EXPECT_TRUE(Matches(select(S(u"prQCLYK_Sel 'YK001','2026','2'")), columns,
                        {{"YK001", u"京A10001", "", 1000.0, 1, 500.0, 0, 0, 0, 1500.0}}));
    // Neither card moves in January and YK002 never moves, so both queries return no rows.
    EXPECT_TRUE(select(S(u"prQCLYK_Sel '','2026','1'")).isEmpty());
    EXPECT_TRUE(select(S(u"prQCLYK_Sel 'YK002','2026','3'")).isEmpty());
    // The month's closing balance is the card's balance after its last movement.
    const db::ResultSet record = select(S(u"prQYKCZ_Sel 'YK001','2026-03-01','2026-03-31'"));
    ASSERT_FALSE(record.isEmpty());
    // The last movement of March in the card record must show the same 1470 as the monthly
    // report's closing balance.
    EXPECT_NEAR(record.value(record.rowCount() - 1, u"油卡余额").toDouble(), 1470.0, 0.005);
    // Month 13 is outside the year and raises DbError instead of returning an empty result.
    EXPECT_THROW(select(S(u"prQCLYK_Sel '','2026','13'")), db::DbError);
}

TEST_P(Reports, AUserLimitedToOneUnitSeesOnlyItsVehiclesAndDrivers) {
    signInForFirstUnit();
    // The scope is the first unit's vehicles, V1 and V2; V3 never appears.
    EXPECT_EQ(column(Call(u"prQCLCC_Sel '','',", kMarch, u",'Z1'"), u"车牌号"),
              QStringList({S(u"京A10001"), S(u"京A10002")}));
    // The order of a first-unit vehicle used by the second unit still counts for it.
    EXPECT_TRUE(Matches(select(Call(u"prQCLCCSYBM_Sel '第二',", kMarch, u",'Z1'")),
                        QStringList{S(u"单位")} + kTripColumns,
                        {{u"第二车队", 1, 80.0, 300.0, 0, 0, 0, 20.0, 280.0}}));
    EXPECT_EQ(column(Call(u"prQJSYCC_Sel '',", kMarch, u",'Z1'"), u"驾驶员"),
              QStringList({S(u"李师傅"), S(u"王师傅")}));
    EXPECT_EQ(column(Call(u"prQJSYWZ_Sel '','',", kMarch, u",'Z1'"), u"驾驶员"),
              QStringList({S(u"李师傅"), S(u"王师傅")}));
    EXPECT_EQ(column(Call(u"prQCLJY_Sel '','',", kMarch, u",'Z1'"), u"车牌号").size(), 2);
    EXPECT_EQ(column(Call(u"prQCLWX_Sel '','',", kMarch, u",'Z1'"), u"车牌号"),
              QStringList({S(u"京A10001")}));
    EXPECT_EQ(column(Call(u"prQCLWXMX_Sel '','',", kMarch, u",'Z1'"), u"车牌号").size(), 2);
    EXPECT_EQ(column(Call(u"prQCLFY_Sel1 '','',", kMarch, u",'Z1'"), u"车牌号"),
              QStringList({S(u"京A10001"), S(u"京A10002")}));
    // The department report gets no user argument, yet after sign-in 销售部 holds only V2. V3's
    // repair and violation columns drop and the total is V2's 1313.
    EXPECT_TRUE(Matches(select(Call(u"prQBMFY_Sel '销售',", kMarch)),
                        Columns({u"部门", u"车辆数", u"燃油费用", u"保养费用", u"规费", u"出车支出",
                                 u"购置费用", u"合计"}),
                        {{u"销售部", 1, 225.0, 600.0, 50.0, 350.0, 88.0, 1313.0}}));
    EXPECT_EQ(column(Call(u"prQCLRLGF_Sel '',", kMarch, u",'Z1'"), u"驾驶员"),
              QStringList({S(u"李师傅"), S(u"王师傅")}));
    EXPECT_EQ(select(S(u"prQCLYK_Sel '','2026','3'")).rowCount(), 1);
    // Naming another user in the arguments changes nothing: the session's user counts.
    EXPECT_EQ(column(Call(u"prQCLCC_Sel '','',", kMarch, u",'1000'"), u"车牌号").size(), 2);
}

// Instantiates this fixture's TEST_P cases; without an instantiation they would not run.
FLEET_DB_TEST_ENGINES(Reports);

} // namespace
