// Operation 35 and the repair-item tree (prTWXXM_Sel) with its combo lists.

#include "MasterDataFixture.h"

using namespace fleet;
using namespace fleet::ops::test;

namespace {

// Fixture for operation 35, which saves repair categories and the items under them, and for the
// tree and combo lists that read them back.
class RepairItems : public MasterDataTest {
protected:
    // Builds the fields of one TWXXM record. `mode` goes into OPZT: 1 adds, 2 edits, 3 deletes.
    // `category` sets BZ, which marks a category row rather than an item. `warning` is YJLX; 3 is
    // refused as a warning type. DJ is fixed at 120.5 and reads back as 材料费.
    static Fields item(int mode, const QString& code, bool category, const QString& parent,
                       const char* name, int warning = 0) {
        return {{"OPZT", mode}, {"XMID", T(code)}, {"PRid", T(parent)}, {"XMMC", name},
                {"ZJM", "ZJM"}, {"DW", "次"},      {"DJ", 120.5},       {"YJLX", warning},
                {"YJVa", 80.0}, {"BZ", category}};
    }
};

TEST_P(RepairItems, ATwoLevelTreeOfCategoriesAndItems) {
    const QString engine =
        saved(35, TWXXMRec, item(1, QStringLiteral("5"), true, QString(), "发动机"));
    const QString body = saved(35, TWXXMRec, item(1, QString(), true, QString(), "车身"));
    const QString oil = saved(35, TWXXMRec, item(1, QString(), false, engine, "更换机油", 1));
    // Accepted although the same name exists under 发动机, so a name need only be unique within its
    // category.
    saved(35, TWXXMRec, item(1, QString(), false, body, "更换机油")); // same name elsewhere

    // Each refused record is paired with a fragment that the refusal message must contain.
    const struct {
        Fields record;
        const char16_t* message;
    } refusals[] = {
        {item(1, QString(), true, QString(), "发动机"), u"已存在"},
        {item(1, QString(), false, engine, "更换机油"), u"已存在"},
        {item(1, QString(), false, QString(), "补胎"), u"维修大类不能为空"},
        {item(1, QString(), false, oil, "补胎"), u"维修大类不存在"}, // an item is no category
        {item(1, QString(), false, engine, ""), u"项目名称不能为空"},
        {item(1, QString(), true, QString(), ""), u"项目大类不能为空"},
        {item(1, QString(), false, engine, "补胎", 3), u"预警类型"},
        {item(2, QStringLiteral("nope"), false, engine, "补胎"), u"不存在"},
        {item(3, engine, true, QString(), "发动机"), u"还有维修项目"},
    };
    for (const auto& r : refusals)
        EXPECT_TRUE(Refused(write(35, TWXXMRec, r.record), QString::fromUtf16(r.message)));

    // An edit changes the values but neither the kind nor the category.
    Answer edited = write(35, TWXXMRec, item(2, oil, true, body, "更换机油及滤芯", 2));
    EXPECT_EQ(edited.OpZT.toText(), "2") << edited.MS.toText();

    // The filter '滤芯' matches only the edited item's new name. Its category comes back with it,
    // giving the two rows asserted below.
    db::ResultSet tree = select(QStringLiteral("prTWXXM_Sel '滤芯'"));
    for (const char16_t* name : {u"维修项目", u"助记码", u"单位", u"材料费", u"工时费", u"备注",
                                 u"编号", u"PrID", u"Bz", u"DW", u"YJLX"})
        EXPECT_GE(tree.columnIndex(name), 0) << QString::fromUtf16(name).toStdString();
    ASSERT_EQ(tree.rowCount(), 2); // the item and its category
    for (int r = 0; r < 2; ++r) {
        // PrID stays engine and Bz stays false, although the edit sent body and true.
        if (tree.value(r, u"编号").toString() == oil) {
            EXPECT_EQ(tree.value(r, u"PrID").toString(), engine);
            EXPECT_FALSE(tree.value(r, u"Bz").toBool());
            EXPECT_EQ(tree.value(r, u"YJLX").toInt(), 2);
            EXPECT_DOUBLE_EQ(tree.value(r, u"材料费").toDouble(), 120.5);
            EXPECT_EQ(tree.value(r, u"单位").toString(), S(u"次"));
        } else {
            EXPECT_EQ(tree.value(r, u"编号").toString(), engine);
            EXPECT_EQ(tree.value(r, u"PrID").toString(), QString());
            EXPECT_TRUE(tree.value(r, u"Bz").toBool());
        }
    }
    // With an empty filter, all four rows come back: two categories and two items.
    EXPECT_EQ(select(QStringLiteral("prTWXXM_Sel ''")).rowCount(), 4);

    // The remark travels whole in MS, longer than the record's field could hold.
    const QString remark = S(u"每五千公里更换一次，使用5W-30全合成机油");
    // The remark goes as the write's extra argument rather than in a record field, and is stored
    // in TWXXM.Remark.
    Answer noted = write(35, TWXXMRec, item(2, oil, false, engine, "更换机油及滤芯", 2),
                         Variant(remark.toStdString()));
    EXPECT_EQ(noted.OpZT.toText(), "2") << noted.MS.toText();
    EXPECT_EQ(select(QStringLiteral("select Remark from TWXXM where XMID = '%1'").arg(oil))
                  .value(0, 0)
                  .toString(),
              remark);

    // The dialog's category combo: categories only, the code as value.
    QStringList categories = column(QStringLiteral("prTGetCombox_Sel 0,'1000'"), u"值");
    // Both lists are sorted because the order of the combo rows is not part of what is checked.
    categories.sort();
    QStringList expected = {engine, body};
    expected.sort();
    EXPECT_EQ(categories, expected);

    // The item itself can be deleted; only a category that still holds items is refused.
    EXPECT_EQ(write(35, TWXXMRec, item(3, oil, false, QString(), "")).OpZT.toText(), "3");
}

FLEET_DB_TEST_ENGINES(RepairItems);

} // namespace
