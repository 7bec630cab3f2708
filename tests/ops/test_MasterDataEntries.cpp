// The smaller master-data writes and lists: dictionary list and entries in use (operation
// 10, prTCode_Sel), combo lists, brands (14), notes (32) and status-board icons (37).

#include "MasterDataFixture.h"

#include "DayNumber.h"

using namespace fleet;
using namespace fleet::ops::test;

namespace {

class MasterDataEntries : public MasterDataTest {};

// Two CLYS entries give the category list its size. The CLLX entry's name also contains '黑', so
// the filtered lookup below shows the search stays inside the category it is given.
TEST_P(MasterDataEntries, DictionaryListAndEntriesStillInUse) {
    const QString black = entry("CLYS", S(u"黑色"));
    entry("CLYS", S(u"Silver"));
    entry("CLLX", S(u"黑色轿车"));
    // entry returns the code it created. The name 'C1' is kept too, because TJSYZL below stores
    // the name rather than the code.
    const QString c1 = entry("JZLB", QStringLiteral("C1"));

    // An empty second argument lists the whole category, so both CLYS rows come back under the
    // four asserted columns.
    db::ResultSet colours = select(QStringLiteral("prTCode_Sel 'CLYS',''"));
    EXPECT_EQ(colours.columnNames(), QStringList({"ZDCode", "LB", "ZDMC", "ZJM"}));
    EXPECT_EQ(colours.rowCount(), 2);
    // Only 'black' matches '黑'. The CLLX name '黑色轿车' holds the same character but is left out.
    EXPECT_EQ(column(QStringLiteral("prTCode_Sel 'CLYS','黑'"), u"ZDCode"), QStringList({black}));
    // A lowercase category and the uppercase text 'SILV' still find 'Silver', so neither argument
    // is matched by case.
    EXPECT_EQ(column(QStringLiteral("prTCode_Sel 'clys','SILV'"), u"ZDMC"),
              QStringList({"Silver"}));

    // A colour kept by code in a vehicle, a licence class kept by name in a driver's details.
    sql(QStringLiteral("insert into TCar (CLCode, CLPH) values ('C1', 'A1')"));
    // TCarZL holds the colour entry's code, while TJSYZL holds the licence entry's name. The
    // delete loop expects both entries to be refused either way.
    sql(QStringLiteral("insert into TCarZL (CLID, CLYS) values ('C1', '%1')").arg(black));
    sql(QStringLiteral("insert into TJSY (JSCode, JSMC) values ('J1', '张三')"));
    sql(QStringLiteral("insert into TJSYZL (JSID, JZLB) values ('J1', 'C1')"));
    // OPZT 3 is the delete. Each refusal message must contain 档案.
    for (const QString& code : {black, c1})
        EXPECT_TRUE(Refused(write(10, TCodeRec, {{"OPZT", 3}, {"ZDCode", T(code)}}), S(u"档案")));
    // An edit keeps the entry's category, whatever the record says.
    Answer renamed = write(
        10, TCodeRec, {{"OPZT", 2}, {"ZDCode", T(black)}, {"LB", "CLLX"}, {"ZDMC", "黑色轿车"}});
    // The record names category CLLX and a name CLLX already holds, yet the edit answers OpZT 2.
    // MS is printed if it does not.
    EXPECT_EQ(renamed.OpZT.toText(), "2") << renamed.MS.toText();
}

TEST_P(MasterDataEntries, ComboLists) {
    entry("JLDW", S(u"个"));
    const QString car = entry("CLLX", S(u"轿车"));
    // prTGetCombox_Sel takes a list number and a user. List 1 returns the JLDW entry with its text
    // in both columns 0 and 1.
    db::ResultSet units = select(QStringLiteral("prTGetCombox_Sel 1,'1000'"));
    ASSERT_EQ(units.rowCount(), 1);
    EXPECT_EQ(units.value(0, 0).toString(), S(u"个"));
    EXPECT_EQ(units.value(0, 1).toString(), S(u"个")); // the repair item keeps the text
    EXPECT_EQ(column(QStringLiteral("prTGetCombox_Sel 2,'1000'"), u"值"), QStringList({car}));
    // List 9 returns these three names although the test adds no entries for them.
    EXPECT_EQ(column(QStringLiteral("prTGetCombox_Sel 9,'1000'"), u"名称"),
              QStringList({S(u"交强险\\商业险"), S(u"交强险"), S(u"商业险")}));
    // List 7 gives no rows on this data.
    EXPECT_EQ(select(QStringLiteral("prTGetCombox_Sel 7,'1000'")).rowCount(), 0);
}

TEST_P(MasterDataEntries, BrandsNotesAndIcons) {
    // Brands with their models.
    const QString toyota = saved(14, TPPXHRec, {{"OPZT", 1}, {"ZDMC", "丰田"}, {"BZ", true}});
    const QString camry =
        saved(14, TPPXHRec, {{"OPZT", 1}, {"PRid", T(toyota)}, {"ZDMC", "凯美瑞"}});
    // The same model name is accepted without a parent, so the duplicate check below only fires
    // under the same PRid.
    saved(14, TPPXHRec, {{"OPZT", 1}, {"ZDMC", "凯美瑞"}}); // another parent
    // Each record is paired with text its refusal must contain. Creates (OPZT 1) name the parent
    // through PRid, while edits (2) and deletes (3) address the row through PPID. The toyota
    // delete fails because camry is still under it.
    const struct {
        Fields record;
        const char16_t* message;
    } brandRefusals[] = {
        {{{"OPZT", 1}, {"PRid", T(toyota)}, {"ZDMC", "凯美瑞"}}, u"已存在"},
        {{{"OPZT", 1}, {"PRid", "nope"}, {"ZDMC", "卡罗拉"}}, u"上级品牌不存在"},
        {{{"OPZT", 1}, {"ZDMC", ""}}, u"名称不能为空"},
        {{{"OPZT", 3}, {"PPID", T(toyota)}}, u"还有型号"},
        {{{"OPZT", 2}, {"PPID", "nope"}, {"ZDMC", "x"}}, u"不存在"},
    };
    for (const auto& r : brandRefusals)
        EXPECT_TRUE(Refused(write(14, TPPXHRec, r.record), QString::fromUtf16(r.message)));
    // camry has no models under it, so its delete goes through with OpZT 3.
    EXPECT_EQ(write(14, TPPXHRec, {{"OPZT", 3}, {"PPID", T(camry)}}).OpZT.toText(), "3");

    // Notes: the dates travel as day numbers.
    const double day = DayNumberFromDateTime({{2024, 6, 1}, 9, 30, 0});
    // Notes use the key Op rather than OPZT. A zxdt of 0.0 is stored as NULL, as checked below.
    const QString note = saved(32, TNoteRec,
                               {{"Op", 1},
                                {"Dt", day},
                                {"zxdt", 0.0},
                                {"Title", "年检提醒"},
                                {"Remark", "六月底前完成年检"}});
    db::ResultSet stored =
        select(QStringLiteral("select Dt, zxdt, Remark from TNote where NtCode = '%1'").arg(note));
    // The day number for 2024-06-01 09:30 reads back as a stored date beginning 2024-06-01.
    EXPECT_TRUE(stored.value(0, 0).toString().startsWith(QStringLiteral("2024-06-01")));
    EXPECT_TRUE(stored.value(0, 1).isNull());
    // A note without Title is refused with 标题, and one without Dt is refused with 日期.
    EXPECT_TRUE(Refused(write(32, TNoteRec, {{"Op", 1}, {"Dt", day}}), S(u"标题")));
    EXPECT_TRUE(Refused(write(32, TNoteRec, {{"Op", 1}, {"Title", "x"}}), S(u"日期")));

    // Status-board icons: a text code and a text number, no record.
    const QString car = entry("CLLX", S(u"轿车"));
    // Operation 37 takes the code and the icon number as two text arguments. Success answers OpZT
    // 1 and echoes the code in StrList.
    Answer icon = call(Variant(37), Variant(T(car)), Variant("3"));
    EXPECT_EQ(icon.OpZT.toText(), "1") << icon.MS.toText();
    EXPECT_EQ(icon.StrList.toText(), T(car));
    // A second call on the same code replaces the number, so TDHImage reads 5, not 3.
    call(Variant(37), Variant(T(car)), Variant("5"));
    EXPECT_EQ(select(QStringLiteral("Select Isnull(CodeValue,0) CodeValue from dbo.TDHImage "
                                    "where CodeID='%1'")
                         .arg(car))
                  .value(0, 0)
                  .toInt(),
              5);
    // An unknown code is refused with 车辆类型, and icon number 9 with 图标.
    EXPECT_TRUE(Refused(call(Variant(37), Variant("nope"), Variant("3")), S(u"车辆类型")));
    EXPECT_TRUE(Refused(call(Variant(37), Variant(T(car)), Variant("9")), S(u"图标")));
}

TEST_P(MasterDataEntries, ARecordThatIsNoByteArrayWritesNothing) {
    // Every listed operation expects its record as a byte array. A plain string gets OpZT -1 and
    // the fixed message, and the failing op is printed.
    for (int op : {10, 11, 12, 13, 14, 16, 30, 32, 33, 35}) {
        Answer a = call(Variant(op), Variant("not a record"));
        EXPECT_EQ(a.OpZT.toText(), "-1") << op;
        EXPECT_EQ(a.MS.toText(), "提交数据错误，请核查！") << op;
    }
}

// Instantiates the TEST_P cases above; without an instantiation gtest runs none of them.
FLEET_DB_TEST_ENGINES(MasterDataEntries);

} // namespace
