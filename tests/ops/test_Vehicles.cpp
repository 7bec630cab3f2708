// Operations 13 and 33: vehicles with pictures and attachments, and their lists
// (prTCar_Sel, prTCarID_Sel, prTFile_Sel).

#include "MasterDataFixture.h"

using namespace fleet;
using namespace fleet::ops::test;

namespace {

// Creates the dictionary entries, the dealer, driver J1 (mnemonic ZS) and oil card Y1 with number
// K0001 that a vehicle record refers to by name. The entry codes are kept in fields so the tests
// can compare them with the codes prTCarID_Sel returns.
class Vehicles : public MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        unit = entry("DW", S(u"第一车队"));
        department = entry("BM", S(u"调度科"));
        brand = entry("PPXH", S(u"丰田凯美瑞"));
        type = entry("CLLX", S(u"轿车"));
        fuel = entry("RLLX", S(u"92号汽油"));
        colour = entry("CLYS", S(u"黑色"));
        // The dealer is added through operation 16 like any partner. The saved helper returns its
        // assigned code, which a vehicle's DWID must later resolve to.
        dealer = saved(16, TDWRec,
                       {{"OPZT", 1}, {"DWMC", "北京汽车销售公司"}, {"DWLB", "1"}, {"ZT", "1"}});
        sql(QStringLiteral("insert into TJSY (JSCode, JSMC, ZJM, BMID, BMID1) "
                           "values ('J1', '张三', 'ZS', '%1', '%2')")
                .arg(unit, department));
        sql(QStringLiteral("insert into TYKZL (YKCode, YKKH) values ('Y1', 'K0001')"));
    }
    /// A complete vehicle record as the dialog sends it.
    static Fields vehicle(int mode, const QString& code, const char* plate) {
        // The dialog sends names, not codes: the driver as 张三, unit and department by name, and
        // the oil card by its number K0001. The server resolves each one. OPZT 1 adds, 2 edits and
        // 3 deletes in these tests. SPDT "1899-12-30" comes back in the list as an empty 登记日期, and
        // LCDQ 12345 shows as 当前出车里程.
        return {{"OPZT", mode},
                {"CLCode", code.toStdString()},
                {"CLPH", plate},
                {"SJID", "张三"},
                {"GSBM", "第一车队"},
                {"GSBM1", "调度科"},
                {"YKID", "K0001"},
                {"BYJG", "5000"},
                {"ZT", 1},
                {"CLPP", "丰田凯美瑞"},
                {"CLLX", "轿车"},
                {"RYLX", "92号汽油"},
                {"CLYS", "黑色"},
                {"DWID", "北京汽车销售公司"},
                {"GMdt", "2021-03-15"},
                {"SPDT", "1899-12-30"},
                {"GMJG", "215000.5"},
                {"CLZW", "5"},
                {"LCDQ", "12345"},
                {"Remark", "新车"}};
    }
    // Takes the fields by value and replaces the value of every pair with that name. If the name
    // is absent, the copy comes back unchanged and no field is added.
    static Fields with(Fields fields, const std::string& name, Variant value) {
        for (auto& f : fields)
            if (f.first == name) f.second = std::move(value);
        return fields;
    }
    QString addVehicle(const char* plate) {
        // An empty CLCode lets the server assign the code. Every vehicle added this way gets a
        // four-byte picture.
        return saved(13, TCarRec, vehicle(1, QString(), plate), Bytes("JPEG"));
    }
    // Reads the first cell of the first row, so the text must be a single-value query such as
    // count(*).
    int count(const QString& text) { return select(text).value(0, 0).toInt(); }

    QString unit, department, brand, type, fuel, colour, dealer;
};

TEST_P(Vehicles, AddResolvesTheNamesAndTheListsShowThem) {
    // The proposed code 999 is passed on an add and must be ignored in favour of an assigned one.
    const QString code =
        saved(13, TCarRec, vehicle(1, QStringLiteral("999"), "京A·12345"), Bytes("JPEG"));
    EXPECT_NE(code, QStringLiteral("999")); // the code assigned, not the proposed one

    // An empty keyword lists every vehicle. The list shows names resolved back from the stored
    // codes, in the column order checked below.
    db::ResultSet list = select(QStringLiteral("prTCar_Sel '','1000'"));
    EXPECT_EQ(list.columnNames(),
              QStringList(
                  {S(u"编号"),         S(u"状态"),         S(u"档案编号"),     S(u"车牌号"),
                   S(u"单位"),         S(u"部门"),         S(u"驾驶员"),       S(u"车辆类型"),
                   S(u"车辆颜色"),     S(u"品牌型号"),     S(u"购买日期"),     S(u"登记日期"),
                   S(u"燃料类型"),     S(u"所有人"),       S(u"外廓尺寸"),     S(u"总质量"),
                   S(u"核定载质量"),   S(u"核定载客数"),   S(u"车辆排量"),     S(u"发动机号"),
                   S(u"车架号"),       S(u"购买价格"),     S(u"购买时里程"),   S(u"当前加油里程"),
                   S(u"当前出车里程"), S(u"当前油表读数"), S(u"保养间隔里程"), S(u"百公里耗油定额"),
                   S(u"加油卡号"),     S(u"销售单位"),     S(u"停放车位"),     S(u"备注")}));
    ASSERT_EQ(list.rowCount(), 1);
    // Each expected display value is paired with its column. On failure the column name is
    // streamed, so the failing case can be identified.
    const struct {
        const char16_t* column;
        QString value;
    } shown[] = {
        {u"编号", code},
        {u"状态", S(u"正常")},
        {u"车牌号", S(u"京A·12345")},
        {u"单位", S(u"第一车队")},
        {u"部门", S(u"调度科")},
        {u"驾驶员", S(u"张三")},
        {u"车辆类型", S(u"轿车")},
        {u"车辆颜色", S(u"黑色")},
        {u"品牌型号", S(u"丰田凯美瑞")},
        {u"燃料类型", S(u"92号汽油")},
        {u"加油卡号", S(u"K0001")},
        {u"销售单位", S(u"北京汽车销售公司")},
        {u"购买日期", S(u"2021-03-15")},
        {u"登记日期", QString()},
        {u"备注", S(u"新车")},
    };
    for (const auto& s : shown)
        EXPECT_EQ(list.value(0, s.column).toString(), s.value)
            << QString::fromUtf16(s.column).toStdString();
    EXPECT_DOUBLE_EQ(list.value(0, u"购买价格").toDouble(), 215000.5);
    EXPECT_DOUBLE_EQ(list.value(0, u"当前出车里程").toDouble(), 12345);

    // The dialog's record: the codes behind the names.
    db::ResultSet one = select(QStringLiteral("prTCarID_Sel 2,'%1'").arg(code));
    ASSERT_EQ(one.rowCount(), 1);
    const QString codes[][2] = {{QStringLiteral("SJID"), QStringLiteral("J1")},
                                {QStringLiteral("GSBM"), unit},
                                {QStringLiteral("GSBM1"), department},
                                {QStringLiteral("YKID"), QStringLiteral("Y1")},
                                {QStringLiteral("CLPP"), brand},
                                {QStringLiteral("CLLX"), type},
                                {QStringLiteral("RYLX"), fuel},
                                {QStringLiteral("CLYS"), colour},
                                {QStringLiteral("DWID"), dealer},
                                {QStringLiteral("ZT"), QStringLiteral("1")}};
    for (const auto& c : codes)
        EXPECT_EQ(one.value(0, c[0]).toString(), c[1]) << c[0].toStdString();
    EXPECT_EQ(column(QStringLiteral("prTCarID_Sel 1,'1000'"), u"编号"), QStringList({code}));
    // The picture is stored apart from the vehicle, in TCarImage keyed by the vehicle code.
    EXPECT_EQ(select(QStringLiteral("select CLImage from TCarImage where CLID = '%1'").arg(code))
                  .value(0, 0)
                  .toByteArray(),
              QByteArray("JPEG"));

    // Keyword on plate, driver and driver mnemonic.
    addVehicle("京B·00002");
    // The second vehicle's driver is cleared so the keywords 12345, 张三 and zs can match only the
    // first vehicle. The lower-case zs still finds the mnemonic ZS. The shared 京 then matches
    // both.
    sql(QStringLiteral("update TCar set SJID = '' where CLPH = '京B·00002'"));
    for (const char16_t* keyword : {u"12345", u"张三", u"zs"})
        EXPECT_EQ(column(QStringLiteral("prTCar_Sel '%1','1000'").arg(QString::fromUtf16(keyword)),
                         u"编号"),
                  QStringList({code}));
    EXPECT_EQ(select(QStringLiteral("prTCar_Sel '京','1000'")).rowCount(), 2);

    // Certificates of the vehicle, numbered by their next inspection.
    sql(QStringLiteral("insert into TCode (ZDCode, LB, ZDMC) values ('Z1', 'CLZZ', '行驶证'), "
                       "('Z2', 'CLZZ', '年检标志')"));
    // Certificate A's next inspection is 2025-06-01 and B's is 2024-01-01. The list orders by that
    // date, so B (年检标志) comes first with 序号 1 and A second.
    sql(QStringLiteral("insert into TCLZZ (ZZCode, CLID, ZZLB, XCDT) values ('A', '%1', 'Z1', "
                       "'2025-06-01'), ('B', '%1', 'Z2', '2024-01-01')")
            .arg(code));
    db::ResultSet papers = select(QStringLiteral("prTCarID_Sel 3,'%1'").arg(code));
    ASSERT_EQ(papers.rowCount(), 2);
    EXPECT_EQ(papers.value(0, u"序号").toInt(), 1);
    EXPECT_EQ(papers.value(0, u"证照名称").toString(), S(u"年检标志"));
    EXPECT_EQ(papers.value(1, u"下次检验日期").toString(), QStringLiteral("2025-06-01"));

    // An edit keeps the code, may keep its own plate, replaces the picture.
    Answer edited = write(13, TCarRec, with(vehicle(2, code, "京A·12345"), "ZT", 4), Bytes("NEW"));
    EXPECT_EQ(edited.OpZT.toText(), "2") << edited.MS.toText();
    EXPECT_EQ(edited.StrList.toText(), code.toStdString());
    EXPECT_EQ(select(QStringLiteral("prTCar_Sel '12345','1000'")).value(0, u"状态").toString(),
              S(u"停用"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TCarImage where CLImage is not null")), 2);
}

TEST_P(Vehicles, Refusals) {
    // A first plate and a plate with letters are added so that the duplicate cases can test ASCII
    // case, separators, blanks and full-width forms against them.
    const QString code = addVehicle("京A·12345");
    addVehicle("京A·ABC01");
    const struct {
        Fields record;
        const char16_t* message;
    } cases[] = {
        {vehicle(1, QString(), "京A·12345"), u"已存在"},
        {vehicle(1, QString(), "京a·abc01"), u"已存在"}, // ASCII case ignored
        // Plates compare without separators, blanks and full-width forms.
        {vehicle(1, QString(), "京A12345"), u"已存在"},
        {vehicle(1, QString(), "京A 12345"), u"已存在"},
        {vehicle(1, QString(), "京Ａ．１２３４５"), u"已存在"},
        {vehicle(1, QString(), "京ａ·ａｂｃ０１"), u"已存在"},
        {vehicle(2, code, "京A·ABC01"), u"已存在"},
        {vehicle(1, QString(), ""), u"车牌号不能为空"},
        {with(vehicle(1, QString(), "京C·1"), "ZT", 7), u"车辆状态"},
        {with(vehicle(1, QString(), "京C·1"), "SJID", "李四"), u"驾驶员“李四”不存在"},
        {with(vehicle(1, QString(), "京C·1"), "GSBM", "调度科"), u"单位“调度科”不存在"},
        {with(vehicle(1, QString(), "京C·1"), "GSBM1", "第一车队"), u"部门“第一车队”不存在"},
        {with(vehicle(1, QString(), "京C·1"), "YKID", "K9"), u"油卡“K9”不存在"},
        {with(vehicle(1, QString(), "京C·1"), "CLPP", "宝马"), u"品牌型号"},
        {with(vehicle(1, QString(), "京C·1"), "CLLX", "货车"), u"车辆类型"},
        {with(vehicle(1, QString(), "京C·1"), "RYLX", "柴油"), u"燃料类型"},
        {with(vehicle(1, QString(), "京C·1"), "CLYS", "白色"), u"车辆颜色"},
        {with(vehicle(1, QString(), "京C·1"), "DWID", "不存在的公司"), u"销售单位"},
        {vehicle(2, QStringLiteral("nope"), "京C·1"), u"不存在"},
        {vehicle(3, QStringLiteral("nope"), ""), u"不存在"},
        {vehicle(5, code, "京C·1"), u"无效"},
    };
    // Every case must be refused with a message containing its text. The count afterwards shows
    // that none of them added a row.
    for (const auto& c : cases)
        EXPECT_TRUE(Refused(write(13, TCarRec, c.record), QString::fromUtf16(c.message)));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TCar")), 2);
    // Empty names are no reference at all.
    Fields bare = {{"OPZT", 1}, {"CLPH", "京C·2"}, {"ZT", 1}};
    EXPECT_EQ(write(13, TCarRec, bare).OpZT.toText(), "1");
}

// Vehicles and attachments pass a failing statement's own message on, unlike the other
// record writes.
TEST_P(Vehicles, AFailingStatementAnswersItsOwnMessage) {
    // Dropping the image tables makes the picture and file-content writes fail after the main row
    // has been attempted. Both operations then answer −1 with the database's own text, which names
    // the missing table.
    const QString code = addVehicle("京A·12345");
    sql(QStringLiteral("drop table TCarImage"));
    sql(QStringLiteral("drop table TFileImage"));
    const Answer vehicleAnswer = write(13, TCarRec, vehicle(1, QString(), "京B·1"), Bytes("JPEG"));
    const Answer fileAnswer =
        write(33, TFileRec,
              {{"OPZT", 1}, {"CLID", T(code)}, {"GLID", T(code)}, {"Type", 1}, {"FJMC", "发票"}},
              Bytes("%PDF"));
    for (const Answer& a : {vehicleAnswer, fileAnswer}) {
        EXPECT_EQ(a.OpZT, Variant(-1));
        EXPECT_TRUE(QString::fromStdString(a.MS.toText())
                        .contains(QStringLiteral("image"), Qt::CaseInsensitive))
            << a.MS.toText();
    }
    // Only the first vehicle remains, so the failed add of 京B·1 left no TCar row behind.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TCar")), 1);
}

TEST_P(Vehicles, DeleteIsRefusedWhileRecordsNameTheVehicleAndTakesItsFiles) {
    const QString code = addVehicle("京A·12345");
    const struct {
        QString use;
        const char* table;
        const char16_t* reason;
    } uses[] = {
        {QStringLiteral("insert into TJY (JYID, CLID) values ('1', '%1')"), "TJY", u"加油记录"},
        {QStringLiteral("insert into TCLPC (CCCode, PCCL) values ('1', '%1')"), "TCLPC",
         u"派车记录"},
        {QStringLiteral("insert into TCLWZ (WZCode, CLid) values ('1', '%1')"), "TCLWZ",
         u"违章记录"},
    };
    // Each use is inserted, checked to block the delete with its own reason, then cleared. Only
    // one use exists at a time, so each reason is tested alone.
    for (const auto& u : uses) {
        sql(u.use.arg(code));
        EXPECT_TRUE(Refused(write(13, TCarRec, {{"OPZT", 3}, {"CLCode", T(code)}}),
                            QString::fromUtf16(u.reason)));
        sql(QStringLiteral("delete from %1").arg(QLatin1String(u.table)));
    }
    saved(33, TFileRec,
          {{"OPZT", 1},
           {"CLID", T(code)},
           {"GLID", T(code)},
           {"Type", 1},
           {"FJMC", "行驶证"},
           {"KZM", ".jpg"}},
          Bytes("scan"));
    // With no use left, the delete succeeds, answers "3" and takes the vehicle's rows in all five
    // tables, including the attachment added just before.
    Answer deleted = write(13, TCarRec, {{"OPZT", 3}, {"CLCode", T(code)}, {"CLPH", "京A·12345"}});
    EXPECT_EQ(deleted.OpZT.toText(), "3") << deleted.MS.toText();
    for (const char* table : {"TCar", "TCarZL", "TCarImage", "TFile", "TFileImage"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))), 0)
            << table;
}

// A type 1 attachment's owner (GLID) is the vehicle itself. A type 2 attachment's owner is a TBX
// record, P1, which belongs to the first vehicle. The refusals show that an owner must exist for
// the given vehicle and type.
TEST_P(Vehicles, AttachmentsBelongToAnOwnerOfTheirKind) {
    const QString code = addVehicle("京A·12345");
    const QString other = addVehicle("京A·54321");
    sql(QStringLiteral("insert into TBX (BXCode, CLID) values ('P1', '%1')").arg(code));
    auto file = [&](int type, const QString& owner, const QString& vehicle, const char* name) {
        return Fields{{"OPZT", 1},       {"CLID", T(vehicle)}, {"GLID", T(owner)},
                      {"Type", type},    {"FJMC", name},       {"KZM", ".pdf"},
                      {"ZYMC", "admin"}, {"Dt", "2024-05-06"}, {"Remark", "扫描件"}};
    };
    const QString first = saved(33, TFileRec, file(1, code, code, "购车发票"), Bytes("%PDF-1"));
    saved(33, TFileRec, file(2, QStringLiteral("P1"), code, "保单.v2"), Bytes("%PDF-2"));
    saved(33, TFileRec, file(1, other, other, "发票"), Bytes("%PDF-3"));

    const struct {
        Fields record;
        const char16_t* message;
    } cases[] = {
        {file(2, QStringLiteral("P1"), other, "保单"), u"所属的记录不存在"}, // another vehicle's
        {file(3, QStringLiteral("P1"), code, "保单"), u"所属的记录不存在"},
        {file(4, code, code, "x"), u"附件类别"},
        {file(1, code, QStringLiteral("nope"), "x"), u"车辆不存在"},
        {file(1, code, code, ""), u"附件名称不能为空"},
        {file(1, code, code, "a/b"), u"不能包含"},
        {file(1, code, code, "a?b"), u"不能包含"},
        {with(file(1, code, code, "x"), "OPZT", 2), u"只能新增或删除"},
        {Fields{{"OPZT", 3}, {"FJID", "nope"}}, u"不存在"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Refused(write(33, TFileRec, c.record), QString::fromUtf16(c.message)));

    // Arguments are keyword, owner, vehicle and type. Owner and vehicle both set to the first
    // vehicle with type 1 gives only 购车发票: the other vehicle's invoice and the type 2 policy stay
    // out.
    db::ResultSet list = select(QStringLiteral("prTFile_Sel '','%1','%1','1'").arg(code));
    EXPECT_EQ(list.columnNames(),
              QStringList({S(u"编号"), S(u"车牌号"), S(u"附件类别"), S(u"附件名称"), S(u"上传人"),
                           S(u"上传日期"), S(u"说明")}));
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.value(0, u"附件名称").toString(), S(u"购车发票"));
    EXPECT_EQ(list.value(0, u"上传日期").toString(), QStringLiteral("2024-05-06"));
    EXPECT_EQ(column(QStringLiteral("prTFile_Sel '','P1','%1','2'").arg(code), u"附件名称"),
              QStringList({S(u"保单.v2")}));
    // With keyword 54321, P1's attachments of the first vehicle give no rows.
    EXPECT_EQ(select(QStringLiteral("prTFile_Sel '54321','P1','%1','2'").arg(code)).rowCount(), 0);

    // The view statement of the list reads the content back.
    EXPECT_EQ(select(QStringLiteral("select FJImage from TFileImage where FJID = '%1'").arg(first))
                  .value(0, 0)
                  .toByteArray(),
              QByteArray("%PDF-1"));
    // Deleting by FJID answers "3" and removes the stored content as well as the list row.
    EXPECT_EQ(write(33, TFileRec, {{"OPZT", 3}, {"FJID", T(first)}}).OpZT.toText(), "3");
    EXPECT_EQ(count(QStringLiteral("select count(*) from TFileImage where FJID = '%1'").arg(first)),
              0);
}

FLEET_DB_TEST_ENGINES(Vehicles);

} // namespace
