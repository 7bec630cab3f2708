// Entering data as a clerk does, against a real server: unsaved changes are not lost without
// a question, F2 and Enter save from 保存, a screen or dialog that opens has the keyboard,
// typed names that name no row are refused (and an edited name never keeps the old code),
// dates are read in their usual typed forms and an unreadable one is refused, and a delete's
// question answers 否 on Enter.

#include "ClientDataset.h"
#include "ClientTestSupport.h"
#include "DateEdit.h"
#include "LookupEdit.h"
#include "ModuleScreens.h"
#include "OperationCatalogue.h"
#include "Session.h"
#include "ValueCombo.h"
#include "archive/FrJCCarAdd.h"
#include "archive/FrJCSJ.h"
#include "archive/FrJCZY.h"
#include "archive/FrJZNJ.h"
#include "basic/FrJCWX.h"
#include "unConnectSet.h"
#include "untMain.h"

#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace fleet;
using namespace fleet::client;
using namespace fleet::client::test;

namespace {

// The text every unsaved-change question is matched against; asked() looks for it among the
// recorded messages.
const QString kUnsaved = QStringLiteral("数据已修改，是否保存？");

class DataEntryTest : public SharedServerTest {
protected:
    void SetUp() override {
        SharedServerTest::SetUp();
        // Set after the shared setup, so every test in this fixture runs with SysParams.SysCGKey
        // on.
        SysParams.SysCGKey = true;
    }

    /// Rows of a table that match a condition, counted in the database.
    static int Count(const QString& table, const QString& condition) {
        // The condition is pasted into the statement as it stands. The count is whatever
        // op::CountRows answers for "select 1 from dbo.<table> where <condition>".
        fleet::Variant sql(
            QStringLiteral("select 1 from dbo.%1 where %2").arg(table, condition).toStdString());
        QString ms;
        return SetDataMsg(op::CountRows, sql, ms);
    }
    /// An add of a staff member, shown and active.
    static void OpenStaffAdd(TFrJCZYAdd& d) {
        d.StartAdd(QStringLiteral("TZY"));
        d.show();
        d.activateWindow();
        // Waiting for activation lets the key events that follow reach the dialog. A failed ASSERT
        // here only returns from this helper; the test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    }
    // Only messages recorded since the caller last cleared messages.shown are seen, which is why
    // each case clears them first.
    bool asked() const {
        for (const auto& m : messages.shown)
            if (m.text == kUnsaved) return true;
        return false;
    }
};

/// An employed driver through its operation; his code.
QString AddDriver(const QString& name) {
    // Builds an active driver with a fresh TJSY id and returns what WriteRecord answers, which the
    // tests use as the driver's code.
    Record rec(OperationRecord(op::Driver));
    rec.setInt("OP", 1);
    rec.setText("JSCode", NewTableId(QStringLiteral("TJSY"), false).toStdString());
    rec.setText("JSMC", name.toStdString());
    rec.setInt("Sex", 1);
    rec.setInt("ZT", 1);
    return WriteRecord(op::Driver, rec);
}

TEST_F(DataEntryTest, ClosingAnEditDialogWithChangesAsksFirst) {
    // Each case opens a fresh staff add and may type a name. It then closes the dialog one of four
    // ways and checks three things: whether the question came, whether the dialog stayed open, and
    // whether the name reached TZY.
    enum class How { F4Key, CloseButton, WindowClose, Esc };
    const struct {
        const char* what;
        bool type; // the user types a name
        How how;
        QMessageBox::StandardButton answer;
        bool open;  // still open afterwards
        bool saved; // the typed member is stored
    } cases[] = {
        {"unchanged closes at once", false, How::F4Key, QMessageBox::Cancel, false, false},
        {"F4, 取消 stays", true, How::F4Key, QMessageBox::Cancel, true, false},
        {"退出, 否 closes unsaved", true, How::CloseButton, QMessageBox::No, false, false},
        {"window close, 是 saves", true, How::WindowClose, QMessageBox::Yes, false, true},
        {"Esc, 取消 stays", true, How::Esc, QMessageBox::Cancel, true, false},
        {"F4, 是 saves", true, How::F4Key, QMessageBox::Yes, false, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Numbered names keep the cases apart, since rows saved by earlier cases stay on the
        // shared server.
        const QString name = QStringLiteral("关闭%1").arg(++n);
        messages.shown.clear();
        // The scripted answer is taken by the recorded message handler when a dialog asks. An
        // unchanged dialog never asks, so its answer is unused.
        messages.questionAnswer = c.answer;
        TFrJCZYAdd d;
        OpenStaffAdd(d);
        if (c.type) TypeText(d.EZYMC, name);
        switch (c.how) {
        case How::F4Key:
            QTest::keyRelease(d.EZYMC, Qt::Key_F4);
            break;
        case How::CloseButton:
            d.SbClose->click();
            break;
        case How::WindowClose:
            d.close();
            break;
        case How::Esc:
            QTest::keyClick(d.EZYMC, Qt::Key_Escape);
            break;
        }
        EXPECT_EQ(asked(), c.type);
        EXPECT_EQ(d.isVisible(), c.open);
        EXPECT_EQ(Count(QStringLiteral("TZY"), QStringLiteral("ZYName='%1'").arg(name)),
                  c.saved ? 1 : 0);
        // Only a save closes with mrOk; the other cases do not check the result.
        if (c.saved) EXPECT_EQ(d.result(), mrOk);
    }
}

// Loading a row into an edit dialog must not count as a change, while taking a row from the lookup
// must.
TEST_F(DataEntryTest, FillingIsNoChangeButPickingIs) {
    AddCode("JG", QStringLiteral("填充地"));
    TFrJCZY screen;
    {
        TFrJCZYAdd add;
        OpenStaffAdd(add);
        TypeText(add.EZYMC, QStringLiteral("填充人"));
        // Saves one staff row so the screen's list has it to load. The add is destroyed when the
        // block ends, before the list refresh.
        add.SbSave->click();
    }
    ASSERT_TRUE(screen.RefreshList({}, {}));
    screen.cxGrid1->setCurrentSourceRow(
        screen.ADOQuery1().locate(u"职员姓名", QStringLiteral("填充人")));

    TFrJCZYAdd edit;
    edit.EditMode = 2;
    // The grid's current row was set by locating the name, and FillFromRow reads that same source
    // row.
    edit.FillFromRow(screen.ADOQuery1(), screen.cxGrid1->currentSourceRow());
    edit.show();
    messages.shown.clear();
    // Closing right after the fill asks nothing, and the dialog hides.
    edit.SbClose->click();
    EXPECT_FALSE(asked());
    EXPECT_FALSE(edit.isVisible());

    // A row taken from the picker is a change.
    TFrJCZYAdd picked;
    picked.EditMode = 2;
    picked.FillFromRow(screen.ADOQuery1(), screen.cxGrid1->currentSourceRow());
    picked.show();
    TypeText(picked.EJG, QStringLiteral("填充地"));
    // With a single match, Enter takes it and sets the lookup's code, which counts as a change.
    QTest::keyClick(picked.EJG, Qt::Key_Return); // one match: taken
    EXPECT_FALSE(picked.EJG->HelpKeyword().isEmpty());
    // 否 is scripted, so the question, once asked, closes the dialog without saving.
    messages.questionAnswer = QMessageBox::No;
    picked.SbClose->click();
    EXPECT_TRUE(asked());
}

// A card edits in place. Esc leaves the edit and F4 closes the window, and both ask first once a
// name has been typed.
TEST_F(DataEntryTest, EscInACardAsksBeforeDiscardingAnEdit) {
    const struct {
        const char* what;
        Qt::Key key;
        QMessageBox::StandardButton answer;
        bool editing; // still editing afterwards
        bool open;
        bool saved;
    } cases[] = {
        {"Esc, 取消 keeps editing", Qt::Key_Escape, QMessageBox::Cancel, true, true, false},
        {"Esc, 否 discards", Qt::Key_Escape, QMessageBox::No, false, true, false},
        {"Esc, 是 saves and browses", Qt::Key_Escape, QMessageBox::Yes, false, true, true},
        {"F4, 是 saves and closes", Qt::Key_F4, QMessageBox::Yes, false, false, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("卡片%1").arg(++n);
        messages.questionAnswer = c.answer;
        TFrJCSJAdd d;
        d.StartAdd(QStringLiteral("TJSY"));
        d.show();
        // Unchanged: Esc leaves the edit without a question.
        messages.shown.clear();
        // Before SbAddClick the card is browsing, so Esc neither asks nor changes the mode.
        QTest::keyRelease(d.ESJMC, Qt::Key_Escape);
        EXPECT_FALSE(asked());
        EXPECT_TRUE(d.Browsing());

        d.SbAddClick();
        TypeText(d.ESJMC, name);
        QTest::keyRelease(d.ESJMC, c.key);
        EXPECT_TRUE(asked());
        // Browsing() false means still editing. 取消 keeps the edit, while 否 and 是 both return to
        // browsing.
        EXPECT_EQ(!d.Browsing(), c.editing);
        EXPECT_EQ(d.isVisible(), c.open);
        EXPECT_EQ(Count(QStringLiteral("TJSY"), QStringLiteral("JSMC='%1'").arg(name)),
                  c.saved ? 1 : 0);
        // Each case ends by cancelling with 否 scripted, so any edit still open is dropped before
        // the card is destroyed.
        messages.questionAnswer = QMessageBox::No;
        d.SbCancelClick();
    }
}

TEST_F(DataEntryTest, F2AndEnterSaveFromAnywhere) {
    // Enter on the last field moves to 保存.
    {
        TFrJCZYAdd d;
        OpenStaffAdd(d);
        // EUser is the last field, so Enter on it only moves the focus to 保存 and saves nothing.
        d.EUser->setFocus();
        QTest::keyClick(d.EUser, Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), d.SbSave);
    }
    const struct {
        const char* what;
        Qt::Key key;
        bool release; // F-keys act on their release
        bool onSave;  // else on the kind's radio button of the repair-item dialog
    } cases[] = {
        {"Enter on 保存", Qt::Key_Return, false, true},
        {"F2 on 保存", Qt::Key_F2, true, true},
        {"F2 on a radio button", Qt::Key_F2, true, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("保存键%1").arg(++n);
        messages.shown.clear();
        // The dialog is held through its TEditDialog base so both kinds share the result check.
        // The unique_ptr deletes it at the end of each case.
        std::unique_ptr<TEditDialog> d;
        QWidget* target = nullptr;
        if (c.onSave) {
            auto* staff = new TFrJCZYAdd;
            d.reset(staff);
            OpenStaffAdd(*staff);
            TypeText(staff->EZYMC, name);
            target = staff->SbSave;
        } else {
            auto* item = new TFrJCWXAdd;
            d.reset(item);
            item->StartAdd(QStringLiteral("TWXXM"));
            item->show();
            TypeText(item->EXMMC, name);
            // The repair-item target is ECID, so this case shows that F2 saves from a field that
            // is not 保存.
            target = item->ECID;
        }
        target->setFocus();
        if (c.release)
            QTest::keyRelease(target, c.key);
        else
            QTest::keyClick(target, c.key);
        EXPECT_EQ(messages.last(), QStringLiteral("保存成功！"));
        EXPECT_EQ(d->result(), mrOk);
    }
    // Two staff cases and one repair-item case save, so the like-patterns count 2 and 1. This
    // holds only while no other row in those tables starts with 保存键.
    EXPECT_EQ(Count(QStringLiteral("TZY"), QStringLiteral("ZYName like '保存键%'")), 2);
    EXPECT_EQ(Count(QStringLiteral("TWXXM"), QStringLiteral("XMMC like '保存键%'")), 1);
}

TEST_F(DataEntryTest, EnterOnTheHostSettingsOkSavesThem) {
    TfrmConnectSet d;
    d.show();
    d.EServer->setText(QStringLiteral("fleet.example"));
    d.RzBitBtn1->setFocus();
    QTest::keyClick(d.RzBitBtn1, Qt::Key_Return);
    // Enter on the focused RzBitBtn1 accepts the settings. The server name is read back from the
    // Sysdata section of the sysdata ini in the test home.
    EXPECT_EQ(home.ini(QString::fromUtf16(kSysdataIni), "Sysdata", "DBServer"), "fleet.example");
}

TEST_F(DataEntryTest, AScreenFromTheMenuAndItsDialogTakeTheKeyboard) {
    // Screens are registered first so that RunCommand can open mnuJCZY as an MDI child.
    RegisterModuleScreens();
    TfrmMain window;
    window.resize(1024, 700);
    window.show();
    window.activateWindow();
    // Waiting for activation gives QApplication::focusWidget a widget to answer; it is asserted
    // non-null next.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.RunCommand(QStringLiteral("mnuJCZY"));
    QMdiSubWindow* child = window.MdiArea->currentSubWindow();
    ASSERT_NE(child, nullptr);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // The focus must lie inside the new subwindow, not elsewhere in the main window.
    EXPECT_TRUE(child->isAncestorOf(focus)) << focus->objectName().toStdString();

    // F6 where the focus is opens the add dialog; its keys work there at once: F4 closes.
    bool opened = false;
    // ModalScript runs the lambda on the dialog that F6 opens. The F4 release inside it closes
    // that dialog, which lets the outer keyRelease return.
    ModalScript script({[&](QWidget* w) {
        opened = qobject_cast<TFrJCZYAdd*>(w) != nullptr;
        // The window system activates the dialog; within it the keyboard is on the name.
        QWidget* inside = w->focusWidget();
        ASSERT_NE(inside, nullptr);
        EXPECT_EQ(inside->objectName(), QStringLiteral("EZYMC"));
        QTest::keyRelease(inside, Qt::Key_F4);
    }});
    QTest::keyRelease(focus, Qt::Key_F6);
    EXPECT_TRUE(opened);
    // No message was recorded, so the untouched dialog closed without the unsaved question.
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
}

// A typed name that names no row is refused: the focus stays on that field and nothing is written.
// A typed name that matches is stored as its code.
TEST_F(DataEntryTest, TypedNamesThatNameNoRowAreRefused) {
    AddCode("JG", QStringLiteral("河北"));
    AddDriver(QStringLiteral("赵师傅"));
    const struct {
        const char* what;
        QString typed;
        QString message; // empty: saved
    } staffCases[] = {
        {"unknown native place", QStringLiteral("qq"),
         QStringLiteral("籍贯“qq”不存在，请从列表中选择!")},
        {"known native place typed", QStringLiteral("河北"), {}},
    };
    int n = 0;
    for (const auto& c : staffCases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("籍贯人%1").arg(++n);
        messages.shown.clear();
        TFrJCZYAdd d;
        OpenStaffAdd(d);
        TypeText(d.EZYMC, name);
        TypeText(d.EJG, c.typed);
        d.SbSave->click();
        if (c.message.isEmpty()) {
            EXPECT_EQ(messages.last(), QStringLiteral("保存成功！"));
            // The native place is checked in TZYZL, whose ZYID is matched against the new staff
            // row's ZYCode.
            EXPECT_EQ(
                Count(QStringLiteral("TZY"),
                      QStringLiteral(
                          "ZYName='%1' and ZYCode in (select ZYID from dbo.TZYZL where JG='%2')")
                          .arg(name, QStringLiteral("河北"))),
                1);
        } else {
            EXPECT_EQ(messages.last(), c.message);
            EXPECT_EQ(d.focusWidget(), d.EJG);
            EXPECT_EQ(Count(QStringLiteral("TZY"), QStringLiteral("ZYName='%1'").arg(name)), 0);
        }
    }

    // A vehicle's driver.
    {
        messages.shown.clear();
        TFrJCCarAdd d;
        d.StartAdd(QStringLiteral("TCar"));
        d.show();
        TypeText(d.ECPH, QStringLiteral("冀A00001"));
        // "bs" names no driver, so the vehicle is refused and no TCar row with that plate exists.
        TypeText(d.EJSY, QStringLiteral("bs"));
        d.SbSave->click();
        EXPECT_EQ(messages.last(), QStringLiteral("驾驶员“bs”不存在，请从列表中选择!"));
        EXPECT_EQ(Count(QStringLiteral("TCar"), QStringLiteral("CLPH='冀A00001'")), 0);
        d.hide();
    }
}

// Typing into the driver lookup drops its code at once. A bad name is then refused rather than
// saved with the previous driver, and a good one stores the new driver.
TEST_F(DataEntryTest, AnEditedDriverNameNeverKeepsTheOldDriver) {
    const QString first = AddDriver(QStringLiteral("钱师傅"));
    const QString second = AddDriver(QStringLiteral("孙师傅"));
    // Writes a category "5" business unit named 年检车管所 so that ENJDW has a row to match. An empty
    // answer stops the test.
    const QString body = [] {
        Record rec(OperationRecord(op::BusinessUnit));
        rec.setInt("OPZT", 1);
        rec.setText("DWCode", NewTableId(QStringLiteral("TDW"), false).toStdString());
        rec.setText("DWMC", "年检车管所");
        rec.setText("DWLB", "5");
        rec.setText("ZT", "1");
        return WriteRecord(op::BusinessUnit, rec);
    }();
    ASSERT_FALSE(body.isEmpty());
    {
        TFrJZNJAdd d;
        d.StartAdd(QStringLiteral("TJZNJ"));
        d.show();
        TypeText(d.EJSY, QStringLiteral("钱师傅"));
        TypeText(d.ENJDW, QStringLiteral("年检车管所"));
        d.SbSave->click();
        ASSERT_EQ(messages.last(), QStringLiteral("保存成功！"));
    }
    TFrJZNJ screen;
    ASSERT_TRUE(screen.RefreshList({}, {}));
    ASSERT_EQ(screen.ADOQuery1().rowCount(), 1);
    // The inspection's code from the 编号 column is trimmed before it goes into driverOf's query.
    const QString code = screen.ADOQuery1().text(0, u"编号").trimmed();
    const auto driverOf = [&] {
        ClientDataset rows;
        DM->QueryData(QStringLiteral("select JSID from dbo.TJZNJ where JZCode='%1'").arg(code),
                      rows);
        // Answers the stored JSID, or an empty string when no row matches.
        return rows.rowCount() > 0 ? rows.text(0, 0).trimmed() : QString();
    };
    ASSERT_EQ(driverOf(), first);

    const struct {
        QString typed;
        QString message;
        QString driver;
    } cases[] = {
        {QStringLiteral("李不存在"), QStringLiteral("驾驶员“李不存在”不存在，请从列表中选择!"),
         first},
        {QStringLiteral("孙师傅"), QStringLiteral("修改成功！"), second},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        TFrJZNJAdd d;
        d.EditMode = 2;
        d.IniFrm();
        d.FillFromRow(screen.ADOQuery1(), 0);
        d.show();
        // The fill set the driver's code from the row, so the next check shows typing clearing it.
        ASSERT_FALSE(d.EJSY->HelpKeyword().isEmpty());
        // Selecting all first makes the typed text replace the old name rather than add to it.
        d.EJSY->selectAll();
        TypeText(d.EJSY, c.typed);
        EXPECT_TRUE(d.EJSY->HelpKeyword().isEmpty()); // typing drops the old code
        d.SbSave->click();
        EXPECT_EQ(messages.last(), c.message);
        EXPECT_EQ(driverOf(), c.driver);
        // A refused save leaves changes, so closing asks; 否 closes without saving.
        messages.questionAnswer = QMessageBox::No;
        d.SbClose->click();
    }
}

TEST_F(DataEntryTest, DatesAreReadInTheirTypedFormsAndAnUnreadableOneIsRefused) {
    // Each typed form stays exactly as typed while typing and is read as 1990-03-15.
    for (const char* typed : {"19900315", "1990.03.15", "1990/3/15", "1990-3-15"}) {
        SCOPED_TRACE(typed);
        TDateEdit box;
        TypeText(&box, QString::fromLatin1(typed));
        EXPECT_EQ(box.text(), QString::fromLatin1(typed)); // nothing cut while typing
        EXPECT_EQ(box.date(), QDate(1990, 3, 15));
    }

    // Month 13 with day 45, and a bare year, are both refused with the birth-date message and keep
    // the focus on ECSDT. 19850704 is stored as 1985-07-04.
    const struct {
        const char* typed;
        QString message; // empty: saved with that date
        QDate stored;
    } cases[] = {
        {"1990-13-45",
         QStringLiteral("出生日期“1990-13-45”不是有效的日期，请按“年-月-日”输入，如2024-03-15!"),
         {}},
        {"1990",
         QStringLiteral("出生日期“1990”不是有效的日期，请按“年-月-日”输入，如2024-03-15!"),
         {}},
        {"19850704", {}, QDate(1985, 7, 4)},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString name = QStringLiteral("日期人%1").arg(++n);
        messages.shown.clear();
        TFrJCZYAdd d;
        OpenStaffAdd(d);
        // No natural default: the birth and hire dates start empty.
        EXPECT_TRUE(d.ECSDT->text().isEmpty());
        EXPECT_TRUE(d.ERZDT->text().isEmpty());
        TypeText(d.EZYMC, name);
        TypeText(d.ECSDT, QString::fromLatin1(c.typed));
        d.SbSave->click();
        if (c.message.isEmpty()) {
            EXPECT_EQ(messages.last(), QStringLiteral("保存成功！"));
            // The stored birth date is matched with like on its ISO text, for example 1985-07-04,
            // so any stored text containing it counts.
            EXPECT_EQ(Count(QStringLiteral("TZY"),
                            QStringLiteral("ZYName='%1' and ZYCode in "
                                           "(select ZYID from dbo.TZYZL where CSDT like '%2%')")
                                .arg(name, c.stored.toString(Qt::ISODate))),
                      1);
        } else {
            EXPECT_EQ(messages.last(), c.message);
            EXPECT_EQ(d.focusWidget(), d.ECSDT);
            EXPECT_EQ(Count(QStringLiteral("TZY"), QStringLiteral("ZYName='%1'").arg(name)), 0);
        }
    }
}

// Enter on the delete question presses its default 否, so the row stays. A scripted 是 afterwards
// deletes it.
TEST_F(DataEntryTest, EnterOnADeletesQuestionKeepsTheRow) {
    TFrJCZY screen;
    TFrJCZYAdd d;
    OpenStaffAdd(d);
    TypeText(d.EZYMC, QStringLiteral("删不掉"));
    d.SbSave->click();
    ASSERT_TRUE(screen.RefreshList({}, {}));
    const int row = screen.ADOQuery1().locate(u"职员姓名", QStringLiteral("删不掉"));
    ASSERT_GE(row, 0);
    screen.cxGrid1->setCurrentSourceRow(row);

    // The real question box: Enter presses its default button.
    const MessageHandler recorder = SetMessageHandler({});
    {
        ModalScript script({[](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
            QTest::keyClick(box, Qt::Key_Return);
        }});
        // The click happens inside the script's scope, so the modal question is answered by the
        // script before the click returns.
        screen.Sbdelete->click();
    }
    SetMessageHandler(recorder);
    EXPECT_EQ(Count(QStringLiteral("TZY"), QStringLiteral("ZYName='删不掉'")), 1);

    // Answered 是, the staff delete says what the server answered, as the dictionary's does.
    messages.questionAnswer = QMessageBox::Yes;
    screen.Sbdelete->click();
    // With 是 the row is gone and the server's success message is shown.
    EXPECT_EQ(messages.last(), QStringLiteral("删除成功！"));
    EXPECT_EQ(Count(QStringLiteral("TZY"), QStringLiteral("ZYName='删不掉'")), 0);
}

} // namespace
