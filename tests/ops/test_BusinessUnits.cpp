// Operation 16 and the partner list: prTDW_Add decides, prTDW_Sel lists.

#include "SessionFixture.h"

#include "StatementRunner.h"
#include "UnSetData.h"

using namespace fleet;
using fleet::db::test::S;
using fleet::ops::test::SessionTest;

namespace {

// The defaults make a valid add: mode 1, mnemonic "ZJM", kind "2", state "1". Members initialise
// in order, so {1, "", name, "", ""} empties both the mnemonic and the kind.
struct Unit {
    int mode = 1;
    std::string code, name, mnemonic = "ZJM", kind = "2", state = "1";
};

class BusinessUnits : public SessionTest {
protected:
    // Packs a TDWRec with fixed contact fields and sends it as operation 16's StrList; OPZT
    // carries the mode (1 add, 2 edit, 3 delete).
    Answer save(const Unit& u) {
        Record rec(TDWRec);
        rec.setInt("OPZT", u.mode);
        rec.setText("DWCode", u.code);
        rec.setText("DWMC", u.name);
        rec.setText("ZJM", u.mnemonic);
        rec.setText("DWLB", u.kind);
        rec.setText("ZT", u.state);
        rec.setText("LXR", "王经理");
        rec.setText("SJ", "13900000000");
        Variant packed;
        RecordToVariant(rec, packed);
        return call(Variant(16), packed);
    }
    // Expects the add to succeed and returns the code the procedure assigned, read from StrList.
    std::string add(const std::string& name, const std::string& kind = "2") {
        Answer a = save({1, "", name, "ZJM", kind});
        EXPECT_EQ(a.OpZT.toText(), "1") << a.MS.toText();
        return a.StrList.toText();
    }
    db::ResultSet list(const QString& callForm) { return db::Statement(db(), callForm).open(); }
    // Collects the name column of each listed row and sorts it, so expectations do not depend on
    // the list's order.
    QStringList names(const QString& callForm) {
        QStringList out;
        for (const QVariantList& row : list(callForm).rows)
            out << row.value(1).toString();
        out.sort();
        return out;
    }
};

TEST_P(BusinessUnits, AddEditAndTheRefusals) {
    // The proposed code is not taken: the procedure assigns one and answers it.
    db().execRaw(QStringLiteral("insert into TDW (DWCode, DWMC) values ('1', '旧单位')"));
    Answer added = save({1, "1", "中石化东区加油站", "ZSHDQJYZ", "2"});
    ASSERT_EQ(added.OpZT.toText(), "1") << added.MS.toText();
    const std::string code = added.StrList.toText();
    EXPECT_NE(code, "1");
    add("Shell Station");

    struct Case {
        Unit unit;
        const char16_t* message; // part of the answer
    };
    // Each case must answer "-1" with a message containing the fragment. The cases cover a
    // duplicate name (ASCII case ignored), a rename onto another unit's name, an empty name, a
    // missing or out-of-range kind, state "3", an unknown code for edit or delete, and mode 7.
    const Case refusals[] = {
        {{1, "", "中石化东区加油站"}, u"已存在"},
        {{1, "", "SHELL station"}, u"已存在"}, // ASCII case ignored
        {{2, code, "Shell Station"}, u"已存在"},
        {{1, "", ""}, u"单位名称"},
        {{1, "", "新单位", "", ""}, u"单位类别"},
        {{1, "", "新单位", "", "9"}, u"单位类别"},
        {{1, "", "新单位", "", "1", "3"}, u"单位状态"},
        {{2, "nope", "新单位"}, u"不存在"},
        {{3, "nope", ""}, u"不存在"},
        {{7, code, "新单位"}, u"无效"},
    };
    for (const Case& r : refusals) {
        Answer a = save(r.unit);
        EXPECT_EQ(a.OpZT.toText(), "-1") << r.unit.name;
        EXPECT_TRUE(QString::fromStdString(a.MS.toText()).contains(QString::fromUtf16(r.message)))
            << a.MS.toText();
    }
    // Keeping its own name is no duplicate.
    Answer edited = save({2, code, "中石化东区加油站", "ZSH", "0", "2"});
    ASSERT_EQ(edited.OpZT.toText(), "2") << edited.MS.toText();
    EXPECT_EQ(edited.StrList.toText(), code);
    db::ResultSet rows = list(QStringLiteral("prTDW_Sel 'ZSH'"));
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.value(0, u"单位类别").toString(), S(u"其它"));
    EXPECT_EQ(rows.value(0, u"DWLB").toInt(), 0);
    EXPECT_EQ(rows.value(0, u"ZT").toInt(), 2);
}

TEST_P(BusinessUnits, ListColumnsKindsAndKeyword) {
    // Each kind code paired with the caption that prTDW_Sel must show for it.
    const char16_t* kinds[][2] = {{u"1", u"经销商"},   {u"2", u"加油站"}, {u"3", u"维修公司"},
                                  {u"4", u"保险公司"}, {u"5", u"车管所"}, {u"0", u"其它"}};
    for (const auto& k : kinds)
        add(QStringLiteral("单位%1").arg(QString::fromUtf16(k[0])).toStdString(),
            QString::fromUtf16(k[0]).toStdString());
    db::ResultSet all = list(QStringLiteral("prTDW_Sel ''"));
    EXPECT_EQ(all.columnNames(),
              QStringList({S(u"编号"), S(u"单位名称"), S(u"单位类别"), S(u"助记码"), S(u"联系人"),
                           S(u"手机"), S(u"电话"), S(u"传真"), S(u"邮箱"), S(u"网址"), S(u"地址"),
                           S(u"备注"), QStringLiteral("DWLB"), QStringLiteral("ZT")}));
    ASSERT_EQ(all.rowCount(), 6);
    // Each listed row's caption must match its DWLB code according to the table above.
    for (int row = 0; row < all.rowCount(); ++row) {
        const QString kind = all.value(row, u"DWLB").toString();
        for (const auto& k : kinds) {
            if (kind == QString::fromUtf16(k[0])) {
                EXPECT_EQ(all.value(row, u"单位类别").toString(), QString::fromUtf16(k[1]));
            }
        }
    }

    // The keyword is text: quotes, % and _ match themselves; name or mnemonic; ASCII case.
    add("50%油站");
    add("O'Brien车行");
    add("A_B修理厂");
    add("AXB修理厂");
    save({1, "", "华北保险", "hbbx", "4"});
    const struct {
        const char16_t* call;
        QStringList expected;
    } searches[] = {
        {u"prTDW_Sel '50%'", {S(u"50%油站")}},
        {u"prTDW_Sel 'O''Brien'", {S(u"O'Brien车行")}},
        {u"prTDW_Sel 'A_B'", {S(u"A_B修理厂")}},
        {u"prTDW_Sel 'HBBX'", {S(u"华北保险")}},
        {u"prTDW_Sel '%'", {S(u"50%油站")}},
        {u"prTDW_Sel '单位3'", {S(u"单位3")}},
        {u"prTDW_Sel '没有'", {}},
    };
    for (const auto& s : searches)
        EXPECT_EQ(names(QString::fromUtf16(s.call)), s.expected)
            << QString::fromUtf16(s.call).toStdString();
}

TEST_P(BusinessUnits, APartnerStillNamedIsNotDeleted) {
    const std::string code = add("东区修理厂", "3");
    const QString c = QString::fromStdString(code);
    // Vehicle C1 lets each referencing row below name both a vehicle and the partner.
    db().execRaw(QStringLiteral("insert into TCar (CLCode, CLPH) values ('C1', 'A1')"));
    const struct {
        QString use, undo;
        const char16_t* reason;
    } uses[] = {
        {QStringLiteral("insert into TCarZL (CLID, DWID) values ('C1', '%1')").arg(c),
         QStringLiteral("delete from TCarZL"), u"车辆档案"},
        {QStringLiteral("insert into TWX (WXCode, CLID, WXDW) values ('W1', 'C1', '%1')").arg(c),
         QStringLiteral("delete from TWX"), u"维修记录"},
        {QStringLiteral("insert into TYKZL (YKCode, YKKH, DW) values ('Y1', 'K1', '%1')").arg(c),
         QStringLiteral("delete from TYKZL"), u"油卡"},
    };
    // Each reference alone must block the delete with a message naming the referring record. It is
    // then removed, so the next case starts with no references.
    for (const auto& u : uses) {
        db().execRaw(u.use);
        Answer refused = save({3, code, ""});
        EXPECT_EQ(refused.OpZT.toText(), "-1");
        EXPECT_TRUE(
            QString::fromStdString(refused.MS.toText()).contains(QString::fromUtf16(u.reason)))
            << refused.MS.toText();
        db().execRaw(u.undo);
    }
    // With no references left, the delete answers "3" (its mode) and the list is empty.
    Answer deleted = save({3, code, "东区修理厂"});
    EXPECT_EQ(deleted.OpZT.toText(), "3") << deleted.MS.toText();
    EXPECT_EQ(list(QStringLiteral("prTDW_Sel ''")).rowCount(), 0);
}

FLEET_DB_TEST_ENGINES(BusinessUnits);

} // namespace
