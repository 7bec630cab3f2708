// Operation 120: one sheet written through the screens' procedures in one transaction, on
// both engines — names turned into codes (missing dictionary entries added), existing rows
// updated in place, a refused row rolling the whole sheet back, a trial run writing nothing,
// insurance through prTInBXData_Add, and the authority code 0905.

#include "MasterDataFixture.h"

#include "ImportPlan.h"
#include "OperationCatalogue.h"
#include "SheetImport.h"

using namespace fleet;
using namespace fleet::ops::test;

namespace {

using Rows = QList<QStringList>;

class Import : public MasterDataTest {
protected:
    /// Sends a sheet as the client does.
    Answer send(int kind, const QStringList& headers, const Rows& rows, bool dryRun = false,
                ops::TDBServer* as = nullptr) {
        // The request is the array [kind, dryRun, headers, rows], with each header and cell sent
        // as a std::string; when a server is passed as `as`, it runs instead of the fixture's own
        // session.
        VariantArray h, r;
        for (const QString& header : headers)
            h.emplace_back(header.toStdString());
        for (const QStringList& row : rows) {
            VariantArray cells;
            for (const QString& cell : row)
                cells.emplace_back(cell.toStdString());
            r.emplace_back(std::move(cells));
        }
        Answer a{Variant(op::ImportSheet),
                 Variant(VariantArray{Variant(kind), Variant(dryRun), Variant(std::move(h)),
                                      Variant(std::move(r))}),
                 Variant()};
        (as ? *as : session()).ExecOperation(a.OpZT, a.StrList, a.MS);
        return a;
    }
    // StrList carries the import log as an array of text lines; an answer without an array gives
    // an empty list.
    static QStringList Log(const Answer& a) {
        QStringList lines;
        if (a.StrList.isArray())
            for (const Variant& line : a.StrList.array())
                lines << QString::fromStdString(line.toText());
        return lines;
    }
    // Both helpers read the first cell of the first row, so the SQL must return exactly one value.
    QString value(const QString& sql) { return select(sql).value(0, 0).toString(); }
    int count(const QString& sql) { return select(sql).value(0, 0).toInt(); }
};

TEST_P(Import, VehiclesAddNewAndUpdateExistingThroughTheProcedures) {
    const QString unit = entry("DW", S(u"第一车队"));
    sql(QStringLiteral("insert into TJSY (JSCode, JSMC, ZJM) values ('J1', '张三', 'ZS')"));
    // An existing vehicle with a picture, a colour and a purchase price.
    const QString colour = entry("CLYS", S(u"黑色"));
    // C9's stored plate has a middle dot and upper case, while the sheet writes it "京a12345"; the
    // test expects the two to match as the same vehicle.
    sql(QStringLiteral(
        "insert into TCar (CLCode, CLPH, ZT, BYJG) values ('C9', '京A·12345', 2, 3000)"));
    sql(QStringLiteral("insert into TCarZL (CLID, CLYS, GMJG, FDJH) values ('C9', '%1', 100, 'E1')")
            .arg(colour));
    // The blob literal is written for each engine: PostgreSQL gets a bytea escape string, and the
    // other engine keeps the X'' literal.
    sql(QStringLiteral("insert into TCarImage (CLID, CLImage) values ('C9', X'4A504547')")
            .replace(QStringLiteral("X'4A504547'"), engine() == db::Engine::PostgreSQL
                                                        ? QStringLiteral("'\\x4a504547'::bytea")
                                                        : QStringLiteral("X'4A504547'")));

    const QStringList headers = {
        S(u"车牌号"),   S(u"单位"),     S(u"部门"),           S(u"驾驶员"), S(u"燃料类型"),
        S(u"购买日期"), S(u"购买价格"), S(u"行驶证到期日期"), S(u"备注"),   S(u"停车场")};
    // Row 1 updates C9; row 2 adds a new plate with an unknown driver, a price of "abc" and a
    // numeric date; row 3 has no plate.
    const Answer a = send(
        1, headers,
        {{S(u"京a12345"), S(u"第一车队"), S(u"新科室"), S(u"张三"), S(u"92号汽油"), S(u"2008.5.1"),
          S(u"215000.50"), S(u"2027-06-30"), S(u"O'Brien"), S(u"x")},
         {S(u"沪B0001"), S(u"第二车队"), S(u""), S(u"无名氏"), S(u""), S(u"39569"), S(u"abc"),
          S(u""), S(u""), S(u"")},
         {S(u""), S(u"第一车队"), S(u""), S(u""), S(u""), S(u""), S(u""), S(u""), S(u""), S(u"")}});
    // ASSERT stops the test here and prints the message and the full log, because every later
    // check depends on success.
    ASSERT_EQ(a.OpZT.toInt(), 1) << a.MS.toText() << Log(a).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(QString::fromStdString(a.MS.toText()), S(u"数据上传成功!"));
    const QStringList log = Log(a);
    // The sheet still succeeds overall even though row 3 is skipped for lacking a plate and row 2
    // has only partial problems.
    EXPECT_EQ(log.first(), S(u"搜索到数据源\"3\"条记录"));
    EXPECT_TRUE(log.contains(S(u"第: 1行数据导入成功!")));
    EXPECT_TRUE(log.contains(S(u"第: 2行驾驶员“无名氏”不存在,未导入该项")));
    EXPECT_TRUE(log.contains(S(u"第: 2行购买价格“abc”不是数字,按0导入")));
    EXPECT_TRUE(log.contains(S(u"第: 3行数据丢失,缺少车牌号!")));
    EXPECT_EQ(log.last(), S(u"数据源传送结束."));

    // The existing plate (compared in its folded form) was updated, not duplicated.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TCar")), 2);
    // Columns 0 to 10 are read by index below: status, unit, driver, BYJG, colour, price, engine
    // number, remark, purchase date, department name and fuel name.
    const db::ResultSet car = select(QStringLiteral(
        "select a.ZT, a.GSBM, a.SJID, a.BYJG, b.CLYS, b.GMJG, b.FDJH, b.remark, b.GMdt, d.ZDMC, "
        "f.ZDMC from TCar a join TCarZL b on b.CLID = a.CLCode "
        "left join TCode d on d.ZDCode = a.GSBM1 left join TCode f on f.ZDCode = b.RYLX "
        "where a.CLCode = 'C9'"));
    ASSERT_EQ(car.rowCount(), 1);
    EXPECT_EQ(car.value(0, 0).toInt(), 2); // status kept
    EXPECT_EQ(car.value(0, 1).toString(), unit);
    EXPECT_EQ(car.value(0, 2).toString(), QStringLiteral("J1"));
    EXPECT_EQ(car.value(0, 3).toInt(), 3000); // not in the sheet: kept
    EXPECT_EQ(car.value(0, 4).toString(), colour);
    EXPECT_DOUBLE_EQ(car.value(0, 5).toDouble(), 215000.5);
    EXPECT_EQ(car.value(0, 6).toString(), QStringLiteral("E1"));
    EXPECT_EQ(car.value(0, 7).toString(), QStringLiteral("O'Brien"));
    EXPECT_EQ(car.value(0, 8).toString().left(10), QStringLiteral("2008-05-01"));
    EXPECT_EQ(car.value(0, 9).toString(), S(u"新科室")); // a new department entry
    EXPECT_EQ(car.value(0, 10).toString(), S(u"92号汽油"));
    // The fuel type that was not in the dictionary is added under category RLLX.
    EXPECT_EQ(value(QStringLiteral("select LB from TCode where ZDMC = '92号汽油'")),
              QStringLiteral("RLLX"));
    EXPECT_EQ(value(QStringLiteral("select ZJM from TCode where ZDMC = '新科室'")),
              QStringLiteral("XKS"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TCarImage where CLID = 'C9' and "
                                   "CLImage is not null")),
              1); // the picture stays
    EXPECT_EQ(value(QStringLiteral("select XCDT from TCLZZ where CLID = 'C9'")).left(10),
              QStringLiteral("2027-06-30"));

    // The new vehicle gets status 1 and no driver; its price is 0 because "abc" was not a number,
    // and 39569 is stored as 2008-05-01.
    const db::ResultSet added =
        select(QStringLiteral("select a.ZT, a.SJID, b.GMdt, b.GMJG, d.ZDMC from TCar a join TCarZL "
                              "b on b.CLID = a.CLCode "
                              "left join TCode d on d.ZDCode = a.GSBM where a.CLPH = '沪B0001'"));
    ASSERT_EQ(added.rowCount(), 1);
    EXPECT_EQ(added.value(0, 0).toInt(), 1);
    EXPECT_EQ(added.value(0, 1).toString(), QString());
    EXPECT_EQ(added.value(0, 2).toString().left(10), QStringLiteral("2008-05-01"));
    EXPECT_DOUBLE_EQ(added.value(0, 3).toDouble(), 0);
    EXPECT_EQ(added.value(0, 4).toString(), S(u"第二车队"));

    // A second import of the same sheet adds nothing.
    send(1, headers, {{S(u"沪B0001"), S(u"第二车队")}});
    // Sending the same plate again with only two cells adds no vehicle and no second dictionary
    // entry for its unit.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TCar")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TCode where ZDMC = '第二车队'")), 1);
}

TEST_P(Import, ARefusedRowRollsTheWholeSheetBack) {
    sql(QStringLiteral("insert into TJSY (JSCode, JSMC, ZJM) values ('J1', '张三', 'ZS')"));
    const QStringList headers = {S(u"驾驶员"), S(u"单位"), S(u"性别"), S(u"出生日期")};
    Rows rows;
    // Six new drivers, 司机1 to 司机6, with birth dates 1980-01-01 to 1980-01-06.
    for (int i = 1; i <= 6; ++i)
        rows << QStringList{S(u"司机%1").arg(i), S(u"一队"), S(u"女"), S(u"1980-01-0%1").arg(i)};
    // Row 7 changes the existing driver into an invalid state: the procedure refuses it.
    rows << QStringList{S(u"张三"), S(u"一队"), S(u"男"), S(u"1970.1.1")};
    // This update sets J1's status to 9 before the import; row 7 then names that existing driver
    // and is refused.
    sql(QStringLiteral("update TJSY set ZT = 9 where JSCode = 'J1'"));

    // The trial run reports the same refusal as the real one.
    const Answer trial = send(2, headers, rows, true);
    EXPECT_EQ(trial.OpZT.toInt(), -1);
    const Answer a = send(2, headers, rows);
    EXPECT_EQ(a.OpZT.toInt(), -1);
    EXPECT_EQ(QString::fromStdString(a.MS.toText()), S(u"数据传送失败!"));
    const QStringList log = Log(a);
    EXPECT_TRUE(log.contains(S(u"第: 7行;请选择驾驶员状态,驾驶员状态不能为空!")))
        << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.last().contains(S(u"均未保存")));
    // Only J1 remains, and the 一队 entry added for the earlier rows is gone too, so dictionary
    // additions roll back with the sheet.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TJSY")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TCode where ZDMC = '一队'")), 0);

    // Without the bad row the same sheet goes in whole; a trial run first writes nothing.
    rows.removeLast();
    // A successful trial run still leaves only J1 in TJSY.
    const Answer dry = send(2, headers, rows, true);
    EXPECT_EQ(dry.OpZT.toInt(), 1) << Log(dry).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from TJSY")), 1);
    EXPECT_EQ(send(2, headers, rows).OpZT.toInt(), 1);
    // 司机3's row is checked: initials SJ3, Sex 2 from 女, status 1 and the birth date; no image rows
    // are created.
    const db::ResultSet d = select(QStringLiteral(
        "select a.ZJM, a.Sex, a.ZT, z.CSDT from TJSY a join TJSYZL z on z.JSID = a.JSCode "
        "where a.JSMC = '司机3'"));
    ASSERT_EQ(d.rowCount(), 1);
    EXPECT_EQ(d.value(0, 0).toString(), QStringLiteral("SJ3"));
    EXPECT_EQ(d.value(0, 1).toInt(), 2);
    EXPECT_EQ(d.value(0, 2).toInt(), 1);
    EXPECT_EQ(d.value(0, 3).toString().left(10), QStringLiteral("1980-01-03"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TJSYImage")), 0);
}

TEST_P(Import, StaffAndTheRequiredHeader) {
    // 姓名 alone does not count as the required 职员姓名 header, so the sheet is refused and the log
    // names the missing header.
    const Answer missing = send(3, {S(u"姓名")}, {{S(u"王五")}});
    EXPECT_EQ(missing.OpZT.toInt(), -1);
    EXPECT_TRUE(Log(missing).contains(S(u"电子文档中没检索到项目:职员姓名")));

    // 部门 is ignored for staff, while 归属部门 is turned into a dictionary code stored in BMID1.
    const Answer a =
        send(3, {S(u"职员姓名"), S(u"部门"), S(u"归属部门"), S(u"职员工号"), S(u"籍贯")},
             {{S(u"王五"), S(u"调度科"), S(u"车管科"), S(u"Z01"), S(u"北京")}});
    ASSERT_EQ(a.OpZT.toInt(), 1) << Log(a).join(QLatin1Char('\n')).toStdString();
    const db::ResultSet z = select(QStringLiteral(
        "select a.PYJM, a.ZYBH, a.BMID, d.ZDMC, z.JG from TZY a join TZYZL z on z.ZYID = a.ZYCode "
        "left join TCode d on d.ZDCode = a.BMID1 where a.ZYName = '王五'"));
    ASSERT_EQ(z.rowCount(), 1);
    EXPECT_EQ(z.value(0, 0).toString(), QStringLiteral("WW"));
    EXPECT_EQ(z.value(0, 1).toString(), QStringLiteral("Z01"));
    EXPECT_EQ(z.value(0, 2).toString(), QString()); // 部门 is no staff column
    EXPECT_EQ(z.value(0, 3).toString(), S(u"车管科"));
    EXPECT_EQ(z.value(0, 4).toString(), S(u"北京")); // added to the native places
    // Exactly one native-place entry, under category JG, exists after the import.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TCode where LB = 'JG'")), 1);
}

TEST_P(Import, InsurancePoliciesThroughTheirProcedure) {
    // C1's plate has no middle dot, while the sheet writes it with one; the test expects them to
    // match.
    sql(QStringLiteral("insert into TCar (CLCode, CLPH, ZT) values ('C1', '京A12345', 1)"));
    // The insurer record named in the sheet's insurer column; a row naming any other insurer is
    // refused below.
    saved(16, TDWRec, {{"OPZT", 1}, {"DWMC", "平安保险"}, {"DWLB", "1"}, {"ZT", "1"}});
    QStringList headers;
    // The headers are taken from the Insurance plan's own column list, so they stay in its order.
    for (const import::ImportColumn& c : import::KindInfoOf(import::ImportKind::Insurance).columns)
        headers << S(c.header);
    // The policy number carries a trailing space and is expected back as "BD001"; the dotted start
    // date is expected as 2026-01-01.
    const QStringList row = {S(u"京A·12345"), S(u"商业险"),     S(u"BD001 "), S(u"平安保险"),
                             S(u"2026.1.1"),  S(u"2026-12-31"), S(u"公司"),   S(u"950"),
                             S(u"3000.5"),    S(u"480"),        S(u"李四"),   S(u"2025-12-20"),
                             S(u"王"),        S(u"123"),        S(u"")};
    const Answer a = send(4, headers, {row});
    ASSERT_EQ(a.OpZT.toInt(), 1) << Log(a).join(QLatin1Char('\n')).toStdString();
    const db::ResultSet p = select(QStringLiteral("select CLID, BDBH, Bedt, SYX from TBX"));
    ASSERT_EQ(p.rowCount(), 1);
    EXPECT_EQ(p.value(0, 0).toString(), QStringLiteral("C1"));
    EXPECT_EQ(p.value(0, 1).toString(), QStringLiteral("BD001"));
    EXPECT_EQ(p.value(0, 2).toString().left(10), QStringLiteral("2026-01-01"));
    EXPECT_DOUBLE_EQ(p.value(0, 3).toDouble(), 3000.5);

    // An unknown insurer refuses its row, and with it the sheet.
    QStringList other = row;
    other[3] = S(u"无此公司");
    // The good row and the row with the unknown insurer go in one sheet; the refusal fails it, and
    // TBX still holds one policy.
    const Answer refused = send(4, headers, {row, other});
    EXPECT_EQ(refused.OpZT.toInt(), -1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TBX")), 1);
}

TEST_P(Import, OnlyForTheImportAuthority) {
    // A second server signed in with other credentials, which is expected to lack import
    // authority.
    ops::TDBServer clerk(testDatabase().settings());
    clerk.signIn(QStringLiteral("2001"), 3);
    const Answer a = send(1, {S(u"车牌号")}, {{S(u"京A1")}}, false, &clerk);
    EXPECT_EQ(a.OpZT.toInt(), -1);
    EXPECT_EQ(QString::fromStdString(a.MS.toText()), S(u"对不起,您无该项操作权限,请与管理员联系!"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TCar")), 0);
    // A malformed request is refused as such.
    Answer bad{Variant(op::ImportSheet), Variant(std::string("x")), Variant()};
    // The payload is a plain string instead of the four-element array, and it answers -1.
    session().ExecOperation(bad.OpZT, bad.StrList, bad.MS);
    EXPECT_EQ(bad.OpZT.toInt(), -1);
}

TEST_P(Import, FiveThousandVehiclesInOneSheet) {
    Rows rows;
    // Plates are zero-padded to five digits (i = 42 gives 京A00042); the units cycle through 车队0 to
    // 车队4.
    for (int i = 0; i < 5000; ++i)
        rows << QStringList{QStringLiteral("京A%1").arg(i, 5, 10, QLatin1Char('0')),
                            S(u"车队%1").arg(i % 5), S(u"轿车"), QStringLiteral("2020-01-01")};
    const Answer a = send(1, {S(u"车牌号"), S(u"单位"), S(u"车辆类型"), S(u"购买日期")}, rows);
    // On failure only the first five log lines are printed, since the log for 5000 rows is long.
    ASSERT_EQ(a.OpZT.toInt(), 1) << Log(a).mid(0, 5).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from TCar")), 5000);
    // The 5000 rows name only five distinct units, so five DW entries are added, one for each.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TCode where LB = 'DW'")), 5);
}

// Instantiates the Import TEST_P cases for the engines the macro supplies.
FLEET_DB_TEST_ENGINES(Import);

} // namespace
