// The staff file and the licence inspections against a real server: a staff member added
// with the unit, department and dictionary lookups and read back into the dialog, the
// refusals that keep the dialog open, the picker's add dialog, and an inspection added with
// the driver lookup, listed in its period and deleted.

#include "ClientTestSupport.h"
#include "DateEdit.h"
#include "FrQuery.h"
#include "HzSpell.h"
#include "LookupEdit.h"
#include "ModuleScreens.h"
#include "ValueCombo.h"
#include "archive/FrJCZY.h"
#include "archive/FrJZNJ.h"
#include "untMain.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace fleet;
using namespace fleet::client;
using namespace fleet::client::test;

namespace {

// Builds on AdminTest, whose messages record and helpers every test here uses; each test drives a
// staff or inspection screen and checks the rows the server lists back.
class StaffTest : public AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        // Module screens are registered before each test; the picker add test then expects an add
        // dialog for "TZY" to be found.
        RegisterModuleScreens();
    }
    void TearDown() override {
        // The picker hook is global to TLookupEdit, so it is cleared here; otherwise a later test
        // would keep this test's scripted answer instead of a real picker.
        TLookupEdit::SetPickerShow({});
        AdminTest::TearDown();
    }

    /// A dictionary entry with the mnemonic its name gives; its code.
    static QString AddCode(const char* category, const QString& name) {
        // The mnemonic passed is MnemonicCode of the name, so a lookup can match on it, as "JS"
        // finds 江苏 below.
        return fleet::client::test::AddCode(category, name, MnemonicCode(name.toStdString()));
    }
    /// Types into a lookup field and presses Enter, as a user who knows the name.
    static void Lookup(TLookupEdit* edit, const QString& typed) {
        // Setting the text alone picks nothing; the Enter key makes the edit search and, on a
        // single match, take the name and its code.
        edit->setText(typed);
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

TEST_F(StaffTest, StaffMemberIsAddedWithLookupsAndReadBack) {
    // Two units exist so that "总" has one match while the edit later switches to 分公司; only one
    // department exists, so the picker's first row is 办公室.
    const QString unit = AddCode("DW", QStringLiteral("总公司"));
    AddCode("DW", QStringLiteral("分公司"));
    const QString department = AddCode("BM", QStringLiteral("办公室"));
    AddCode("JG", QStringLiteral("江苏"));
    AddCode("ZJLX", QStringLiteral("身份证"));

    TFrJCZY screen;
    // The list is loaded first; the checks below read the saved row as the screen's current row.
    ASSERT_TRUE(screen.RefreshList({}, {}));
    // The department picker shows its rows; the user takes the first.
    TLookupEdit::SetPickerShow([](TFrQuery& picker) {
        picker.setCurrentRow(0);
        return int(mrOk);
    });
    {
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrJCZYAdd*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_FALSE(d->EID->text().isEmpty());
            // A new record's staff number starts equal to the provisional ID shown in EID.
            EXPECT_EQ(d->EZYBH->text(), d->EID->text()); // the staff number defaults to it
            EXPECT_TRUE(d->ERZDT->text().isEmpty());     // no natural default
            EXPECT_TRUE(d->ECSDT->text().isEmpty());
            EXPECT_TRUE(d->EUser->isChecked());
            EXPECT_EQ(d->ESex->currentText(), QStringLiteral("男"));
            EXPECT_EQ(d->EZT->currentText(), QStringLiteral("在职"));

            d->EZYBH->setText(QStringLiteral("A001"));
            d->EZYMC->setText(QStringLiteral("王小明"));
            // EZJM fills in from the name as it is set: 王小明 gives WXM.
            EXPECT_EQ(d->EZJM->text(), QStringLiteral("WXM"));
            // Value "2" of ESex is listed below as 女; the dialog holds values, the list shows
            // texts.
            d->ESex->setValue(QStringLiteral("2"));
            Lookup(d->EDW, QStringLiteral("总"));
            EXPECT_EQ(d->EDW->text(), QStringLiteral("总公司"));
            // HelpKeyword holds the chosen entry's code, not the shown name.
            EXPECT_EQ(d->EDW->HelpKeyword(), unit);
            d->EBM->ButtonClick();
            EXPECT_EQ(d->EBM->text(), QStringLiteral("办公室"));
            EXPECT_EQ(d->EBM->HelpKeyword(), department);
            Lookup(d->EJG, QStringLiteral("JS"));
            Lookup(d->EZJLX, QStringLiteral("身份"));
            EXPECT_EQ(d->EJG->text(), QStringLiteral("江苏"));
            EXPECT_EQ(d->EZJLX->text(), QStringLiteral("身份证"));
            // BusinessDate is listed below as 2024-02-10; the birth date stays empty and is listed
            // as an empty string.
            d->ERZDT->setDate(BusinessDate); // hired today; no birth date
            d->ELXSJ->setText(QStringLiteral("13900000000"));
            d->SbSave->click();
        }});
        // The click opens the dialog modally; the script above runs inside it and the click
        // returns once the dialog closes.
        screen.SbAdd->click();
    }
    EXPECT_EQ(messages.last(), QStringLiteral("保存成功！"));
    // The saved row is current, so its ID is read here to check that editing keeps it.
    const QString id = CurrentText(screen, u"编号");
    const struct {
        const char16_t* column;
        QString value;
    } listed[] = {
        {u"职员工号", QStringLiteral("A001")},
        {u"职员姓名", QStringLiteral("王小明")},
        {u"单位", QStringLiteral("总公司")},
        {u"部门", QStringLiteral("办公室")},
        {u"籍贯", QStringLiteral("江苏")},
        {u"证件类型", QStringLiteral("身份证")},
        {u"性别", QStringLiteral("女")},
        {u"状态", QStringLiteral("在职")},
        {u"系统用户", QStringLiteral("是")},
        {u"入职日期", QStringLiteral("2024-02-10")},
        {u"出生日期", QString()},
        {u"联系手机", QStringLiteral("13900000000")},
    };
    // Each column is read from the current row; its name goes into the failure text to tell which
    // one differs.
    for (const auto& c : listed)
        EXPECT_EQ(CurrentText(screen, QStringView(c.column)), c.value)
            << QString::fromUtf16(c.column).toStdString();

    {
        // The edit dialog opens on the current row and must show every saved value, the
        // code-backed fields by name.
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrJCZYAdd*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->EID->text(), id);
            EXPECT_EQ(d->EZYBH->text(), QStringLiteral("A001"));
            EXPECT_EQ(d->EDW->text(), QStringLiteral("总公司"));
            EXPECT_EQ(d->EBM->text(), QStringLiteral("办公室"));
            EXPECT_EQ(d->ESex->value(), QStringLiteral("2"));
            EXPECT_EQ(d->ERZDT->text(), QStringLiteral("2024-02-10"));
            EXPECT_EQ(d->ECSDT->text(), QString());
            EXPECT_TRUE(d->EUser->isChecked());
            // Unticking the system-user box is listed afterwards as 否.
            d->EUser->setChecked(false);
            Lookup(d->EDW, QStringLiteral("分公司"));
            // Saving with the row's own name and number must pass the duplicate checks, which
            // refuse only another row's values.
            d->SbSave->click(); // its own name is no duplicate
        }});
        screen.SbEdit->click();
    }
    EXPECT_EQ(messages.last(), QStringLiteral("修改成功！"));
    // Editing keeps the same row current with an unchanged ID.
    EXPECT_EQ(CurrentText(screen, u"编号"), id);
    EXPECT_EQ(CurrentText(screen, u"单位"), QStringLiteral("分公司"));
    EXPECT_EQ(CurrentText(screen, u"系统用户"), QStringLiteral("否"));

    // The confirmation is answered Yes in advance; the question is then the second-last message
    // and the success text the last.
    messages.questionAnswer = QMessageBox::Yes;
    screen.Sbdelete->click();
    ASSERT_GE(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[messages.shown.size() - 2].text,
              QStringLiteral("您确定要删除职员:\"王小明\"吗?"));
    EXPECT_EQ(messages.last(), QStringLiteral("删除成功！")); // as the dictionary's delete
    // locate returns -1 once no row in the reloaded list carries the ID.
    EXPECT_EQ(screen.ADOQuery1().locate(u"编号", id), -1);
}

TEST_F(StaffTest, RefusalsKeepTheDialogOpen) {
    AddCode("DW", QStringLiteral("总公司"));
    TFrJCZY screen;
    ASSERT_TRUE(screen.RefreshList({}, {}));
    // Counted after the first load, since the list already holds the administrator's own staff
    // row.
    const int before = screen.ADOQuery1().rowCount(); // the administrator is staff too
    ModalScript first({[&](QWidget* w) {
        auto* d = qobject_cast<TFrJCZYAdd*>(w);
        ASSERT_NE(d, nullptr);
        d->EZYBH->setText(QStringLiteral("A001"));
        d->EZYMC->setText(QStringLiteral("王小明"));
        d->SbSave->click();
    }});
    screen.SbAdd->click();
    // A001 and 王小明 now exist, so the cases below can hit both duplicate checks.
    ASSERT_EQ(messages.last(), QStringLiteral("保存成功！"));

    const struct {
        QString number, name, unit, message;
    } cases[] = {
        {QStringLiteral("A002"), QString(), QString(), QStringLiteral("职员姓名不能为空!")},
        {QStringLiteral("A002"), QStringLiteral("王小明"), QString(),
         QStringLiteral("对不起,职员:\"王小明\"已存在!")},
        {QStringLiteral("A001"), QStringLiteral("李四"), QString(),
         QStringLiteral("对不起,职员工号:\"A001\"已存在!")},
        {QStringLiteral("A002"), QStringLiteral("李四"), QStringLiteral("不存在的单位"),
         QStringLiteral("对不起，单位“不存在的单位”不存在！")},
    };
    // All cases run in one dialog, in order; each refusal must leave it open for the next case.
    ModalScript script({[&](QWidget* w) {
        auto* d = qobject_cast<TFrJCZYAdd*>(w);
        ASSERT_NE(d, nullptr);
        for (const auto& c : cases) {
            d->EZYBH->setText(c.number);
            d->EZYMC->setText(c.name);
            // The text is set without Enter, so no code is attached; a name matching no unit is
            // refused.
            d->EDW->setText(c.unit); // typed, not looked up
            d->SbSave->click();
            EXPECT_EQ(messages.last(), c.message);
            EXPECT_TRUE(d->isVisible()) << c.message.toStdString();
        }
        // Closing without saving adds nothing, so only the first dialog's row is counted after the
        // refresh.
        d->SbClose->click();
    }});
    screen.SbAdd->click();
    screen.SbrefreshClick();
    EXPECT_EQ(screen.ADOQuery1().rowCount(), before + 1);
}

TEST_F(StaffTest, PickerAddOpensTheStaffDialogWithAProvisionalNumber) {
    // The add dialog for "TZY" pickers carries an authority code, checked before it opens.
    const PickerAddDialog* add = FindPickerAdd(QStringLiteral("TZY"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->authCode, QStringLiteral("030301"));

    TFrQuery picker;
    picker.BaseSql = QStringLiteral("select ZYName 姓名,ZYBH 工号,ZYCode from dbo.TZY where ZT=1");
    picker.TableTag = QStringLiteral("TZY");
    // The picker is loaded before adding so that the row count after the add shows the reload.
    picker.SbQueryClick();
    const int before = picker.ADOQuery1().rowCount();
    ModalScript script({[&](QWidget* w) {
        auto* d = qobject_cast<TFrJCZYAdd*>(w);
        ASSERT_NE(d, nullptr);
        // EditMode 1 marks a new record; the number again defaults to the provisional ID.
        EXPECT_EQ(d->EditMode, 1);
        EXPECT_FALSE(d->EID->text().isEmpty());
        EXPECT_EQ(d->EZYBH->text(), d->EID->text());
        d->EZYMC->setText(QStringLiteral("赵六"));
        d->SbSave->click();
    }});
    picker.sbAddClick();
    // After the dialog saves, the picker reloads, so the new staff member is one more row and can
    // be found by name.
    EXPECT_EQ(picker.ADOQuery1().rowCount(), before + 1);
    EXPECT_GE(picker.ADOQuery1().locate(u"姓名", QStringLiteral("赵六")), 0);
}

TEST_F(StaffTest, LicenceInspectionIsAddedInItsPeriodAndDeleted) {
    // The driver and the inspection office are written directly with WriteRecord rather than
    // through screens; the driver's code is kept to check the lookup.
    Record driver(TSJRec);
    driver.setInt("OP", 1);
    driver.setText("JSCode", NewTableId(QStringLiteral("TJSY"), false).toStdString());
    driver.setText("JSMC", "张师傅");
    driver.setInt("Sex", 1);
    driver.setInt("ZT", 1);
    const QString driverCode = WriteRecord(12, driver);
    Record office(TDWRec);
    office.setInt("OPZT", 1);
    office.setText("DWCode", NewTableId(QStringLiteral("TDW"), false).toStdString());
    office.setText("DWMC", "市车管所");
    office.setText("DWLB", "5");
    office.setText("ZT", "1");
    WriteRecord(16, office);

    TFrJZNJ screen;
    // The period opens on the whole month of the business date.
    EXPECT_EQ(screen.EBedt->text(), QStringLiteral("2024-02-01"));
    EXPECT_EQ(screen.EEndt->text(), QStringLiteral("2024-02-29"));
    ASSERT_TRUE(screen.RefreshList({}, {}));
    // No inspection exists yet, so the saved one is the only row afterwards.
    ASSERT_TRUE(screen.ADOQuery1().isEmpty());
    {
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrJZNJAdd*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->ENJDT->text(), QStringLiteral("2024-02-10"));
            // The next inspection defaults to one year after the inspection date.
            EXPECT_EQ(d->EXCNJ->text(), QStringLiteral("2025-02-10"));
            d->SbSave->click();
            // Saving without a driver is refused and the dialog stays open, so the script carries
            // on.
            EXPECT_EQ(messages.last(), QStringLiteral("请选择驾驶员,驾驶员不能为空!"));
            Lookup(d->EJSY, QStringLiteral("张"));
            EXPECT_EQ(d->EJSY->text(), QStringLiteral("张师傅"));
            EXPECT_EQ(d->EJSY->HelpKeyword(), driverCode);
            Lookup(d->ENJDW, QStringLiteral("车管"));
            EXPECT_EQ(d->ENJDW->text(), QStringLiteral("市车管所"));
            // A next date before the inspection date is refused; a later one is then accepted.
            d->EXCNJ->setText(QStringLiteral("2024-01-10"));
            d->SbSave->click();
            EXPECT_EQ(messages.last(), QStringLiteral("下次年检日期不能早于年检日期!"));
            d->EXCNJ->setText(QStringLiteral("2026-02-10"));
            d->ERemark->setText(QStringLiteral("换证"));
            d->SbSave->click();
        }});
        screen.SbAdd->click();
    }
    EXPECT_EQ(messages.last(), QStringLiteral("保存成功！"));
    ASSERT_EQ(screen.ADOQuery1().rowCount(), 1);
    const struct {
        const char16_t* column;
        QString value;
    } listed[] = {
        {u"驾驶员", QStringLiteral("张师傅")},
        {u"年检日期", QStringLiteral("2024-02-10")},
        {u"下次年检日期", QStringLiteral("2026-02-10")},
        {u"年检单位", QStringLiteral("市车管所")},
        {u"备注", QStringLiteral("换证")},
    };
    for (const auto& c : listed)
        EXPECT_EQ(CurrentText(screen, QStringView(c.column)), c.value)
            << QString::fromUtf16(c.column).toStdString();

    // Outside the period it is not listed.
    screen.EBedt->setText(QStringLiteral("2024-03-01"));
    screen.EEndt->setText(QStringLiteral("2024-03-31"));
    screen.SbQueryClick();
    EXPECT_TRUE(screen.ADOQuery1().isEmpty());
    screen.EBedt->setText(QStringLiteral("2024-02-01"));
    screen.EEndt->setText(QStringLiteral("2024-02-29"));
    screen.SbQueryClick();
    ASSERT_EQ(screen.ADOQuery1().rowCount(), 1);

    messages.questionAnswer = QMessageBox::Yes;
    // Deleting asks a question naming the driver, answered Yes above, then reloads to an empty
    // list.
    screen.Sbdelete->click();
    ASSERT_GE(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[messages.shown.size() - 2].text,
              QStringLiteral("您确定要删除驾驶员:\"张师傅\"的年检记录吗?"));
    EXPECT_EQ(messages.last(), QStringLiteral("删除成功！"));
    EXPECT_TRUE(screen.ADOQuery1().isEmpty());
}

} // namespace
