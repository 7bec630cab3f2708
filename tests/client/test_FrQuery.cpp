// The lookup picker and the lookup edit against a real server: the select built from the
// keyword, column widths, one / several / no matches on Enter, the add button's authority
// check and reload, and the ready-made dictionary, unit and department settings.

#include "ClientDataset.h"
#include "ClientTestSupport.h"
#include "FrQuery.h"
#include "LookupEdit.h"
#include "UnDM.h"
#include "common/PickerCatalogue.h"
#include "untMain.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace fleet;
using namespace fleet::client;
using namespace fleet::client::test;

namespace {

// The base select of the brand dictionary; its third column is the code, which the lookup tests
// read as column 2.
const QString kBase = QStringLiteral("select ZDMC 字典名称,ZJM 助记码,ZDCode from dbo.TCode where "
                                     "LB='PPXH'");
// Each "####" mark takes the typed keyword, so both columns are searched with the same text.
const QString kKey = QStringLiteral(" and (ZDMC like '%####%' or ZJM like '%####%' )");

// BuildSelect needs no server: an empty keyword gives base plus tail; otherwise base, a space, the
// key clause with each mark replaced and each quote doubled, then the tail.
TEST(FrQuerySelect, KeywordGoesIntoEveryMarkWithItsQuotesDoubled) {
    const QString tail = QStringLiteral(" order by ZJM");
    struct Case {
        QString keyword, expected;
    } cases[] = {
        {QString(), kBase + tail},
        {QStringLiteral("奥"),
         kBase + QStringLiteral("  and (ZDMC like '%奥%' or ZJM like '%奥%' ) order by ZJM")},
        {QStringLiteral("O'Brien"),
         kBase + QStringLiteral(
                     "  and (ZDMC like '%O''Brien%' or ZJM like '%O''Brien%' ) order by ZJM")},
        {QStringLiteral("' or 1=1 --"),
         kBase + QStringLiteral("  and (ZDMC like '%'' or 1=1 --%' or ZJM like '%'' or 1=1 --%' )"
                                " order by ZJM")},
    };
    // Example: O'Brien becomes O''Brien in both marks; the two spaces after the base are the
    // inserted one and the clause's own.
    for (const Case& c : cases)
        EXPECT_EQ(TFrQuery::BuildSelect(c.keyword, kBase, tail, kKey), c.expected)
            << c.keyword.toStdString();
}

class FrQueryTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // signInAdmin returns 1 on success; every test here starts signed in.
        ASSERT_EQ(signInAdmin(), 1);
        // Four brands, one with a quote, let the keyword tests match by name, by mnemonic and by
        // quoted text.
        for (const char* name : {"奥迪A6", "奥拓", "O'Brien", "别克"})
            addCode(QStringLiteral("PPXH"), QString::fromUtf8(name));
        // SysCGKey is shared; it is reset both here and in TearDown so the function key test
        // cannot leak into others.
        SysParams.SysCGKey = false;
    }
    void TearDown() override {
        TLookupEdit::SetPickerShow({});
        SysParams.SysCGKey = false;
        ServerTest::TearDown();
    }
    /// A dictionary entry through operation 10; its code.
    QString addCode(const QString& category, const QString& name) {
        // The third argument, DictionaryCategoryCode of the name, is what "bk" below matches for
        // 别克.
        return AddCode(category.toStdString(), name, DictionaryCategoryCode(name).toStdString());
    }
    /// Makes a user "张三" (empty password, no authority) and signs in as that user on a
    /// new connection.
    void signInPlainUser() {
        // The login row stores the digest of an empty password and no authority is granted, so the
        // add button is refused for this user.
        ASSERT_NO_FATAL_FAILURE(
            RunSql(QStringLiteral("insert into TZY (ZYCode, ZYName, BMID, BMID1, ZT) values "
                                  "('2001','张三','','',1) insert into TLogin (ZYID, Pass, BZ, ZT) "
                                  "values ('2001','%1','3',1)")
                       .arg(QString::fromStdString(PasswordDigest("")))));
        // Signs in on a new connection; LoginUserID then names the new user.
        dm->Connect(QStringLiteral("127.0.0.1"), server.port());
        std::string message;
        ASSERT_EQ(SignIn("张三", "", &message), 1) << message;
        ASSERT_EQ(LoginUserID, QStringLiteral("2001"));
    }
    // Names are sorted so the check does not depend on the server's row order; expected lists are
    // written in that sorted order.
    static QStringList names(TFrQuery& picker) {
        QStringList all;
        for (int row = 0; row < picker.ADOQuery1().rowCount(); ++row)
            all.append(picker.ADOQuery1().text(row, 0));
        all.sort();
        return all;
    }
    static void configureBrands(TFrQuery& picker) {
        // The ready-made dictionary setting for the brand category; its select, widths and tag are
        // checked in the last test.
        ConfigureDictionaryPicker(picker, QStringLiteral("品牌型号"));
    }
    Messages messages;
};

TEST_F(FrQueryTest, KeywordNarrowsTheRowsAndTypedQuotesChangeNothingElse) {
    struct Case {
        QString keyword;
        QStringList expected;
    } cases[] = {
        {QString(),
         {QStringLiteral("O'Brien"), QStringLiteral("别克"), QStringLiteral("奥拓"),
          QStringLiteral("奥迪A6")}},
        {QStringLiteral("奥"), {QStringLiteral("奥拓"), QStringLiteral("奥迪A6")}},
        {QStringLiteral("bk"), {QStringLiteral("别克")}},
        {QStringLiteral("O'Brien"), {QStringLiteral("O'Brien")}},
        {QStringLiteral("' or 1=1 --"), {}},
    };
    TFrQuery picker;
    configureBrands(picker);
    // Cases reuse one picker, so each query must replace the previous rows rather than add to
    // them.
    for (const Case& c : cases) {
        picker.EQuery->setText(c.keyword);
        picker.SbQueryClick();
        // A quote in the keyword must neither break the select nor widen it: "' or 1=1 --" is
        // searched for only as text and matches nothing.
        EXPECT_TRUE(picker.ADOQuery1().isActive()) << c.keyword.toStdString();
        EXPECT_EQ(names(picker), c.expected) << c.keyword.toStdString();
    }
    // No query raised a message.
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    // The first row is current after a load.
    picker.SbrefreshClick();
    EXPECT_EQ(picker.ADOQuery1().rowCount(), 4);
    EXPECT_EQ(picker.currentRow(), 0);
}

TEST_F(FrQueryTest, FailingSelectShowsItsTextAndLeavesTheDatasetClosed) {
    TFrQuery picker;
    // LoadData takes the keyword, base, tail and key clause in the order BuildSelect uses.
    picker.LoadData(QString(), QStringLiteral("select * from NoSuchTable"), QString(), kKey);
    EXPECT_FALSE(picker.ADOQuery1().isActive());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("提示"));
    EXPECT_FALSE(messages.last().isEmpty());
    // With no rows there is nothing to choose, so result stays 0 and the picker stays open.
    picker.SbOKClick(); // nothing to choose from: stays open
    EXPECT_EQ(picker.result(), 0);
}

TEST_F(FrQueryTest, SetGridWithTakesTheNumberBeforeEachMark) {
    struct Case {
        QString widths;
        std::vector<int> expected; // 0: hidden
    } cases[] = {
        {QStringLiteral("200#100#0#"), {200, 100, 0, 25}},
        {QStringLiteral("50#x#7#"), {50, 25, 7, 25}},
        {QStringLiteral("80#90"), {80, 25, 25, 25}},
        {QStringLiteral("#"), {25, 25, 25, 25}},
    };
    TFrQuery picker;
    // Without this the last column would stretch and its width could not be checked.
    picker.dbg->horizontalHeader()->setStretchLastSection(false);
    picker.LoadData(QString(), QStringLiteral("select 1 A, 2 B, 3 C, 4 D"), QString(), QString());
    for (const Case& c : cases) {
        // Each case is applied over the previous one, so every column must be set again: case two
        // unhides the column case one hid.
        picker.SetGridWith(c.widths);
        for (int col = 0; col < 4; ++col) {
            const int expected = c.expected[static_cast<std::size_t>(col)];
            // A width of 0 hides the column; a non-number before a mark, or a number with no mark
            // after it, falls back to 25, so "80#90" sets only the first column.
            EXPECT_EQ(picker.dbg->isColumnHidden(col), expected == 0) << c.widths.toStdString();
            if (expected != 0) {
                EXPECT_EQ(picker.dbg->columnWidth(col), expected) << c.widths.toStdString();
            }
        }
    }
}

TEST_F(FrQueryTest, EnterInLookupTakesOneMatchShowsSeveralAndKeepsTheCodeOnNone) {
    QWidget form;
    auto* edit = new TLookupEdit(&form);
    auto* next = new QLineEdit(&form);
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(edit);
    layout->addWidget(next);
    // configure fills the picker the edit opens, here with the brand settings.
    edit->configure = configureBrands;
    form.show();
    form.activateWindow();
    // The form must be active for focus, since every case checks that Enter moves focus to the
    // next field.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    int shown = 0;
    // The hook stands in for the modal picker, always chooses 奥拓 and counts how often it is shown.
    TLookupEdit::SetPickerShow([&](TFrQuery& picker) {
        ++shown;
        picker.setCurrentRow(picker.ADOQuery1().locate(u"字典名称", QStringLiteral("奥拓")));
        return static_cast<int>(mrOk);
    });
    struct Case {
        QString typed;
        int shows;
        QString text, code; // after Enter
    } cases[] = {
        {QStringLiteral("别克"), 0, QStringLiteral("别克"), QStringLiteral("<别克>")},
        {QStringLiteral(" 奥 "), 1, QStringLiteral("奥拓"), QStringLiteral("<奥拓>")},
        {QStringLiteral("不存在"), 0, QStringLiteral("不存在"), QStringLiteral("<奥拓>")},
        {QString(), 0, QString(), QStringLiteral("<奥拓>")},
    };
    ClientDataset all;
    DM->QueryData(kBase, all);
    // Expected codes in angle brackets are names; codeOf turns them into that entry's code from
    // column 2 of the full list.
    auto codeOf = [&](const QString& expected) {
        return expected.startsWith(QLatin1Char('<'))
                   ? all.text(all.locate(u"字典名称", expected.mid(1, expected.size() - 2)), 2)
                   : expected;
    };
    // Cases run in order and share the edit: after 奥拓 is chosen, a name with no match and an empty
    // text both leave its code in place.
    for (const Case& c : cases) {
        shown = 0;
        edit->setFocus();
        edit->setText(c.typed);
        // " 奥 " matches two brands, so its spaces do not count and the picker is shown; 别克 has one
        // match and is taken without it.
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(shown, c.shows) << c.typed.toStdString();
        EXPECT_EQ(edit->text(), c.text) << c.typed.toStdString();
        EXPECT_EQ(edit->HelpKeyword(), codeOf(c.code)) << c.typed.toStdString();
        EXPECT_TRUE(next->hasFocus()) << c.typed.toStdString();
    }
}

TEST_F(FrQueryTest, ButtonListsEveryRowAndEnterInThePickerChooses) {
    TLookupEdit edit;
    edit.configure = configureBrands;
    edit.setText(QStringLiteral("奥"));
    QString chosen;
    ModalScript script{[&](QWidget* modal) {
        auto* picker = qobject_cast<TFrQuery*>(modal);
        ASSERT_NE(picker, nullptr);
        // The button opens the picker on every row, whatever is typed in the edit.
        EXPECT_EQ(picker->ADOQuery1().rowCount(), 4); // the button ignores the typed text
        // sbAdd is enabled only for a tag with a registered add dialog, and none is registered for
        // "TCode".
        EXPECT_FALSE(picker->sbAdd->isEnabled());     // no add dialog for "TCode" here
        EXPECT_TRUE(picker->dbg->isColumnHidden(2));  // "330#110#0#": the code is hidden
        // Enter in the keyword box queries and moves into the grid; Enter there chooses.
        picker->EQuery->setText(QStringLiteral("别"));
        // Enter in the keyword box runs the query, leaving 别克 as the single row.
        QTest::keyClick(picker->EQuery, Qt::Key_Return);
        EXPECT_EQ(picker->ADOQuery1().rowCount(), 1);
        chosen = picker->ADOQuery1().text(0, 2);
        // Enter in the grid chooses the current row, closes the picker and hands its name and code
        // to the edit.
        QTest::keyClick(picker->dbg, Qt::Key_Return);
    }};
    edit.ButtonClick();
    EXPECT_EQ(edit.text(), QStringLiteral("别克"));
    EXPECT_EQ(edit.HelpKeyword(), chosen);
    EXPECT_FALSE(chosen.isEmpty());
}

TEST_F(FrQueryTest, FunctionKeysActOnlyWhileSwitchedOn) {
    TFrQuery picker;
    configureBrands(picker);
    picker.SbQueryClick();
    // With SysCGKey off the key is not handled and the result is unchanged.
    EXPECT_FALSE(picker.EQueryKeyUp(Qt::Key_F4));
    EXPECT_EQ(picker.result(), 0);
    SysParams.SysCGKey = true;
    // With it on, F7 closes with mrOk and F4 with mrNo.
    EXPECT_TRUE(picker.EQueryKeyUp(Qt::Key_F7));
    EXPECT_EQ(picker.result(), static_cast<int>(mrOk));
    EXPECT_TRUE(picker.EQueryKeyUp(Qt::Key_F4));
    EXPECT_EQ(picker.result(), static_cast<int>(mrNo));
}

TEST_F(FrQueryTest, AddButtonChecksTheAuthorityThenReloadsWithoutKeyword) {
    int opened = 0;
    // An add dialog is registered under the test tag with an authority code; the callback stands
    // in for a dialog and adds 大众 directly.
    RegisterPickerAdd(QStringLiteral("TTest"),
                      {QStringLiteral("020201"), [&](QWidget*, TFrQuery& picker) {
                           ++opened;
                           EXPECT_EQ(picker.CodeCaption, QStringLiteral("品牌型号"));
                           addCode(QStringLiteral("PPXH"), QStringLiteral("大众"));
                       }});
    TFrQuery picker;
    configureBrands(picker);
    picker.TableTag = QStringLiteral("TTest");
    picker.EQuery->setText(QStringLiteral("奥"));
    picker.SbQueryClick();
    // "奥" narrows the list to two rows before adding.
    ASSERT_EQ(picker.ADOQuery1().rowCount(), 2);

    picker.sbAddClick();
    EXPECT_EQ(opened, 1);
    // Five rows, four brands plus 大众, show that the reload drops the keyword.
    EXPECT_EQ(picker.ADOQuery1().rowCount(), 5); // every row, the new one too
    EXPECT_TRUE(messages.shown.empty());

    // A user without authority: no dialog, no reload.
    picker.SbQueryClick();
    signInPlainUser();
    // The plain user lacks the authority, so the callback does not run and the rows stay as they
    // were.
    picker.sbAddClick();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(picker.ADOQuery1().rowCount(), 2);
    EXPECT_EQ(messages.last(), QStringLiteral("对不起,您无该项操作权限,请与管理员联系!"));

    // After unregistering, a new picker with the same tag finds no add dialog and disables sbAdd.
    UnregisterPickerAdd(QStringLiteral("TTest"));
    TFrQuery other;
    other.TableTag = QStringLiteral("TTest");
    other.SbrefreshClick();
    EXPECT_FALSE(other.sbAdd->isEnabled());
}

TEST_F(FrQueryTest, ReadyMadeSettingsRunOnTheServer) {
    addCode(QStringLiteral("DW"), QStringLiteral("总公司"));
    addCode(QStringLiteral("BM"), QStringLiteral("办公室"));
    // The base shared by the three dictionary settings; the unit and department ones put a join
    // before the category filter.
    const QString select = QStringLiteral("select ZDMC 字典名称,ZJM 助记码,ZDCode from dbo.TCode ");
    struct Case {
        std::function<void(TFrQuery&)> configure;
        QString baseSql, caption, name;
    } cases[] = {
        {configureBrands, select + QStringLiteral("where LB='PPXH'"), QStringLiteral("品牌型号"),
         QStringLiteral("别克")},
        {[](TFrQuery& p) { ConfigurePicker(p, Picker::Unit); },
         select + QStringLiteral("b  inner join dbo.FunIsdwSee('1000') z on b.ZDCode=z.DWID  or "
                                 "z.DWID is null where LB='DW'"),
         QStringLiteral("单位"), QStringLiteral("总公司")},
        {[](TFrQuery& p) { ConfigurePicker(p, Picker::UnitNew); },
         select + QStringLiteral("b  inner join dbo.FunIsdwNew('1000') z on b.ZDCode=z.DWID  or "
                                 "z.DWID is null where LB='DW'"),
         QStringLiteral("单位"), QStringLiteral("总公司")},
        {[](TFrQuery& p) { ConfigurePicker(p, Picker::Department); },
         select + QStringLiteral("a  inner join dbo.FunIsbmSee('1000') y on a.ZDCode=y.BMID or "
                                 "y.BMID is null where LB='BM'"),
         QStringLiteral("部门"), QStringLiteral("办公室")},
    };
    for (const Case& c : cases) {
        TFrQuery picker;
        // Every setting must share the key clause, the "TCode" tag and the widths that hide the
        // code column.
        c.configure(picker);
        EXPECT_EQ(picker.BaseSql, c.baseSql);
        EXPECT_EQ(picker.KeySql, kKey);
        EXPECT_EQ(picker.TableTag, QStringLiteral("TCode"));
        EXPECT_EQ(picker.CodeCaption, c.caption);
        EXPECT_EQ(picker.ColWidths, QStringLiteral("330#110#0#"));
        picker.EQuery->setText(c.name);
        picker.SbQueryClick();
        // Searching each setting for its one entry must return only that entry, so the joined
        // select runs and keeps it.
        EXPECT_EQ(names(picker), QStringList{c.name}) << c.baseSql.toStdString();
    }
    TFrQuery sellers;
    // The selling unit setting is only run, not matched: the query must stay active and raise no
    // message.
    ConfigurePicker(sellers, Picker::SellingUnit);
    sellers.EQuery->setText(QStringLiteral("4S"));
    sellers.SbQueryClick();
    EXPECT_TRUE(sellers.ADOQuery1().isActive());
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
}

} // namespace
