// The business partners screen end to end against a real server: add, edit from the row,
// delete after the question, the unique name, the row found again when the server assigns
// another code than the proposed one, a keyword with a quote searched as text, the messages
// of an empty list, printing, function keys, the picker's add dialog, and the screen opened
// and closed by the main window.

#include "ClientTestSupport.h"
#include "FrQuery.h"
#include "MenuTree.h"
#include "ModuleScreens.h"
#include "QkGrid.h"
#include "ScreenRegistry.h"
#include "ValueCombo.h"
#include "archive/FrJCDW.h"
#include "untMain.h"

#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace fleet;
using namespace fleet::client;
using namespace fleet::client::test;

namespace {

/// One server for the suite; a fresh client home, connection and sign-in per test.
class FrJCDWTest : public SharedServerTest {
protected:
    // Runs once for the suite. The base class brings up the shared server first, then the module
    // screens are registered, so the main-window test can find the partners screen in the screen
    // registry.
    static void SetUpTestSuite() {
        SharedServerTest::SetUpTestSuite();
        RegisterModuleScreens();
    }

    /// Adds a partner through the screen's dialog; the code the list then stands on.
    static QString AddUnit(TFrJCDW& screen, const QString& name, const QString& category) {
        // The script acts on the modal dialog that SbAdd opens and fails if it is not the partner
        // dialog. `category` is the combo's value, such as "3", and not its shown text. After
        // saving, the list stands on the new partner, so reading 编号 from the current row gives the
        // code the server kept.
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrJCDWAdd*>(w);
            ASSERT_NE(d, nullptr);
            d->EMC->setText(name);
            d->EDWLB->setValue(category);
            d->SbSave->click();
        }});
        screen.SbAdd->click();
        return CurrentText(screen, u"编号");
    }
    // Counts exact matches over every row of the dataset. A single match after a rejected
    // duplicate shows that nothing extra was stored.
    static int RowsNamed(TFrJCDW& screen, const QString& name) {
        int n = 0;
        for (int r = 0; r < screen.ADOQuery1().rowCount(); ++r)
            if (screen.ADOQuery1().text(r, u"单位名称") == name) ++n;
        return n;
    }
};

// The grid of every list: codes kept as text sort as numbers where both are numbers, and
// amounts show their cents (more decimals only where the value has them).
TEST_F(FrJCDWTest, GridSortsNumericCodesAsNumbersAndShowsAmountsWithTwoDecimals) {
    // Five rows with codes as text. A plain text sort would give 1, 10, 11, 2, A1. The grid gives
    // 1, 2, 10, 11, A1 instead, because both sides of 1 against 10 are numbers and A1 is not.
    TQkGrid grid;
    dm->QueryData(QStringLiteral("SELECT '10' AS 编号, 12.5 AS 金额 UNION ALL SELECT '2', 3.0 "
                                 "UNION ALL SELECT '11', 7.125 UNION ALL SELECT '1', 100.0 "
                                 "UNION ALL SELECT 'A1', 0.1"),
                  grid.dataset());
    // Sorting goes through the view, so the view's model is read in the order shown rather than
    // the order of the query.
    grid.view()->sortByColumn(0, Qt::AscendingOrder);
    const QAbstractItemModel* shown = grid.view()->model();
    // Amounts show at least two decimals: 100.0 becomes "100.00" and 0.1 becomes "0.10". 7.125
    // keeps all three of its decimals.
    struct Row {
        const char* code;
        const char* amount;
    } expected[] = {
        {"1", "100.00"}, {"2", "3.00"}, {"10", "12.50"}, {"11", "7.125"}, {"A1", "0.10"}};
    // Asserting the count first keeps the loop from indexing past `expected`.
    ASSERT_EQ(shown->rowCount(), int(std::size(expected)));
    for (int r = 0; r < shown->rowCount(); ++r) {
        EXPECT_EQ(shown->index(r, 0).data().toString(), QString::fromUtf8(expected[r].code)) << r;
        EXPECT_EQ(shown->index(r, 1).data().toString(), QString::fromUtf8(expected[r].amount)) << r;
    }
}

TEST_F(FrJCDWTest, AddEditAndDeleteAPartner) {
    TFrJCDW screen;
    // An empty keyword and no code to locate loads the whole list. `before` lets the add and the
    // delete each be checked as exactly one row of difference.
    ASSERT_TRUE(screen.RefreshList({}, {}));
    const int before = screen.ADOQuery1().rowCount();

    QString provisional;
    {
        // Mode 1 is adding. The dialog proposes a read-only code and defaults the category to 保险公司
        // and the status to 正常. Typing the name fills the mnemonic with its initials, NFJYZ, and
        // the test then overwrites that with NFZ. The contact " 张三 " is stored trimmed, and
        // category value "2" shows as 加油站 in the list.
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrJCDWAdd*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->EditMode, 1);
            provisional = d->EID->text();
            EXPECT_TRUE(d->EID->isReadOnly());
            EXPECT_EQ(d->EDWLB->currentText(), QStringLiteral("保险公司"));
            EXPECT_EQ(d->EDWZT->currentText(), QStringLiteral("正常"));
            d->EMC->setText(QStringLiteral("南方加油站"));
            EXPECT_EQ(d->EZJM->text(), QStringLiteral("NFJYZ"));
            d->EZJM->setText(QStringLiteral("NFZ"));
            d->EDWLB->setValue(QStringLiteral("2"));
            d->ELXR->setText(QStringLiteral(" 张三 "));
            d->ESJ->setText(QStringLiteral("13800000000"));
            d->EDZ->setText(QStringLiteral("北京路1号"));
            d->SbSave->click();
        }});
        screen.SbAdd->click();
    }
    EXPECT_EQ(messages.last(), QStringLiteral("保存成功！"));
    ASSERT_EQ(screen.ADOQuery1().rowCount(), before + 1);
    const QString id = CurrentText(screen, u"编号");
    // No other client took the proposed code here, so the server keeps it.
    EXPECT_EQ(id, provisional);
    EXPECT_EQ(CurrentText(screen, u"单位名称"), QStringLiteral("南方加油站"));
    EXPECT_EQ(CurrentText(screen, u"单位类别"), QStringLiteral("加油站"));
    EXPECT_EQ(CurrentText(screen, u"助记码"), QStringLiteral("NFZ"));
    EXPECT_EQ(CurrentText(screen, u"联系人"), QStringLiteral("张三"));

    {
        // Mode 2 reads every stored field back into the dialog. The status value "1" is the
        // default 正常 chosen when adding.
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrJCDWAdd*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->EditMode, 2);
            EXPECT_EQ(d->EID->text(), id);
            EXPECT_EQ(d->EMC->text(), QStringLiteral("南方加油站"));
            EXPECT_EQ(d->EZJM->text(), QStringLiteral("NFZ"));
            EXPECT_EQ(d->EDWLB->value(), QStringLiteral("2"));
            EXPECT_EQ(d->EDWZT->value(), QStringLiteral("1"));
            EXPECT_EQ(d->ELXR->text(), QStringLiteral("张三"));
            EXPECT_EQ(d->ESJ->text(), QStringLiteral("13800000000"));
            EXPECT_EQ(d->EDZ->text(), QStringLiteral("北京路1号"));
            d->EDWZT->setValue(QStringLiteral("2"));
            d->ELXR->setText(QStringLiteral("李四"));
            d->SbSave->click();
        }});
        screen.SbEdit->click();
    }
    EXPECT_EQ(messages.last(), QStringLiteral("修改成功！"));
    EXPECT_EQ(CurrentText(screen, u"编号"), id);
    EXPECT_EQ(CurrentText(screen, u"联系人"), QStringLiteral("李四"));
    // The ZT column holds the status value itself, "2", and not its caption.
    EXPECT_EQ(CurrentText(screen, u"ZT"), QStringLiteral("2"));

    // The question quotes the current row's name. Answering No leaves the row in place, with the
    // grid still standing on it.
    const QString question = QStringLiteral("您确定要删除单位名称:\"南方加油站\"吗?");
    messages.questionAnswer = QMessageBox::No;
    screen.Sbdelete->click();
    EXPECT_EQ(messages.last(), question);
    EXPECT_EQ(messages.shown.back().icon, QMessageBox::Question);
    EXPECT_EQ(screen.ADOQuery1().locate(u"编号", id), screen.cxGrid1->currentSourceRow());

    // Answering Yes deletes the row, so locate returns -1 and the count falls back to `before`.
    messages.questionAnswer = QMessageBox::Yes;
    screen.Sbdelete->click();
    EXPECT_EQ(messages.last(),
              QStringLiteral("删除成功！")); // the server's answer, as the dictionary's
    EXPECT_EQ(screen.ADOQuery1().locate(u"编号", id), -1);
    EXPECT_EQ(screen.ADOQuery1().rowCount(), before);
}

TEST_F(FrJCDWTest, NameMustBeUniqueButAUnitKeepsItsOwn) {
    TFrJCDW screen;
    ASSERT_TRUE(screen.RefreshList({}, {}));
    const QString name = QStringLiteral("甲汽修");
    // One partner with this name must exist before the duplicate is tried.
    const QString id = AddUnit(screen, name, QStringLiteral("3"));
    ASSERT_EQ(RowsNamed(screen, name), 1);

    {
        // The padded name is trimmed before the uniqueness check, so the message names "甲汽修". The
        // dialog keeps the untrimmed input for correcting, and Close ends it with mrNo.
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrJCDWAdd*>(w);
            ASSERT_NE(d, nullptr);
            d->EMC->setText(QStringLiteral(" 甲汽修 "));
            d->SbSave->click();
            EXPECT_EQ(messages.last(), QStringLiteral("对不起,单位:\"甲汽修\"已存在!"));
            EXPECT_TRUE(d->isVisible()); // the dialog stays open with its input
            EXPECT_EQ(d->EMC->text(), QStringLiteral(" 甲汽修 "));
            d->SbClose->click();
            EXPECT_EQ(d->result(), int(mrNo));
        }});
        screen.SbAdd->click();
    }
    // The refresh reads the server again, so a count of one proves the rejected add stored
    // nothing.
    screen.SbrefreshClick();
    EXPECT_EQ(RowsNamed(screen, name), 1);

    // The list is positioned on the unit and only its remark is changed. Saving succeeds, so a
    // unit's own name never counts as a duplicate of itself.
    ASSERT_TRUE(screen.RefreshList({}, id));
    {
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrJCDWAdd*>(w);
            ASSERT_NE(d, nullptr);
            d->ERemark->setText(QStringLiteral("老客户"));
            d->SbSave->click();
        }});
        screen.SbEdit->click();
    }
    EXPECT_EQ(messages.last(), QStringLiteral("修改成功！"));
    EXPECT_EQ(CurrentText(screen, u"备注"), QStringLiteral("老客户"));
}

TEST_F(FrJCDWTest, SavedRowIsFoundWhenTheServerAssignsAnotherCode) {
    TFrJCDW screen;
    ASSERT_TRUE(screen.RefreshList({}, {}));
    // This row sorts before the later one. The new partner is then not row 0, so the check that
    // the current row is greater than 0 shows the grid moved to it rather than staying at the top.
    AddUnit(screen, QStringLiteral("丙经销"), QStringLiteral("1")); // sorts first
    QString provisional;
    {
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrJCDWAdd*>(w);
            ASSERT_NE(d, nullptr);
            provisional = d->EID->text();
            // Another client takes the proposed code in the meantime.
            EXPECT_EQ(NewTableId(QStringLiteral("TDW"), true), provisional);
            d->EMC->setText(QStringLiteral("丁保险"));
            d->SbSave->click();
        }});
        screen.SbAdd->click();
    }
    EXPECT_NE(CurrentText(screen, u"编号"), provisional);
    EXPECT_EQ(CurrentText(screen, u"单位名称"), QStringLiteral("丁保险"));
    EXPECT_GT(screen.cxGrid1->currentRow(), 0);
}

TEST_F(FrJCDWTest, KeywordWithAQuoteIsSearchedAsText) {
    TFrJCDW screen;
    // No RefreshList first: adding works on a screen that has not been queried yet.
    AddUnit(screen, QStringLiteral("O'Brien车行"), QStringLiteral("1"));
    AddUnit(screen, QStringLiteral("戊车行"), QStringLiteral("1"));
    // Clearing removes the adds' success messages, so the final check sees only what the searches
    // showed.
    messages.shown.clear();

    const struct {
        QString keyword;
        QStringList names;
    } cases[] = {
        {QStringLiteral("O'Brien"), {QStringLiteral("O'Brien车行")}},
        {QStringLiteral("' or 1=1 --"), {}},
        {QStringLiteral("WCH"), {QStringLiteral("戊车行")}}, // by mnemonic code
    };
    // Each keyword is matched as plain text. The quoted name is found as written, the
    // injection-like keyword returns no rows rather than all of them, and WCH matches 戊车行 through
    // its mnemonic.
    for (const auto& c : cases) {
        screen.EQuery->setText(c.keyword);
        QTest::keyClick(screen.EQuery, Qt::Key_Return); // Enter queries like the button
        QStringList names;
        for (int r = 0; r < screen.ADOQuery1().rowCount(); ++r)
            names.append(screen.ADOQuery1().text(r, u"单位名称"));
        EXPECT_EQ(names, c.names) << c.keyword.toStdString();
    }
    // Any error box raised by a search would be recorded here.
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
}

TEST_F(FrJCDWTest, ActionsOnAnEmptyListSaySo) {
    TFrJCDW screen;
    // Printing before any query is refused with a message.
    screen.SbPrint->click();
    EXPECT_EQ(messages.last(), QStringLiteral("请先查询数据后再打印!"));
    screen.EQuery->setText(QStringLiteral("没有这样的单位"));
    // A keyword that matches nothing leaves an active but empty dataset, and both edit and delete
    // then say there is nothing to act on.
    screen.SbQuery->click();
    ASSERT_TRUE(screen.ADOQuery1().isActive());
    ASSERT_TRUE(screen.ADOQuery1().isEmpty());
    screen.SbEdit->click();
    EXPECT_EQ(messages.last(), QStringLiteral("无数据可修改!"));
    screen.Sbdelete->click();
    EXPECT_EQ(messages.last(), QStringLiteral("无数据可删除!"));

    // Once queried, printing hands the grid to the print manager.
    ModalScript script({[](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("打印管理"));
        w->close();
    }});
    screen.SbPrint->click();
}

TEST_F(FrJCDWTest, PickerAddsAPartnerThroughTheDialog) {
    // The picker's add entry is found by table name, together with the authorization code it
    // requires.
    const PickerAddDialog* pickerAdd = FindPickerAdd(QStringLiteral("TDW"));
    ASSERT_NE(pickerAdd, nullptr);
    EXPECT_EQ(pickerAdd->authCode, QStringLiteral("030401"));
    TFrQuery picker;
    {
        ModalScript script({[](QWidget* w) {
            auto* d = qobject_cast<TFrJCDWAdd*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->EditMode, 1);
            EXPECT_FALSE(d->EID->text().isEmpty());
            d->EMC->setText(QStringLiteral("庚加油站"));
            d->EDWLB->setValue(QStringLiteral("2"));
            d->SbSave->click();
        }});
        // The picker opens the same dialog in add mode with a proposed code. A fresh screen then
        // finds the saved partner by name, with value "2" shown as 加油站.
        pickerAdd->open(&picker, picker);
    }
    TFrJCDW screen;
    ASSERT_TRUE(screen.RefreshList(QStringLiteral("庚加油站"), {}));
    EXPECT_EQ(screen.ADOQuery1().rowCount(), 1);
    EXPECT_EQ(CurrentText(screen, u"单位类别"), QStringLiteral("加油站"));
}

TEST_F(FrJCDWTest, FunctionKeysOpenTheDialogOnlyWhileOn) {
    TFrJCDW screen;
    // A row must exist so that F7 and the double-click have something to edit.
    AddUnit(screen, QStringLiteral("己公司"), QStringLiteral("0"));
    QStringList opened;
    QTimer closer;
    // A timer polls every 10 ms and records the mode of whatever partner dialog is modal, then
    // closes it. Cases where no dialog opens simply leave `opened` empty.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<TFrJCDWAdd*>(QApplication::activeModalWidget())) {
            opened.append(QString::number(d->EditMode));
            d->SbClose->click();
        }
    });
    closer.start(10);
    const struct {
        bool keysOn;
        Qt::Key key;
        QStringList opened;
    } cases[] = {{false, Qt::Key_F6, {}},
                 {false, Qt::Key_F7, {}},
                 {true, Qt::Key_F6, {"1"}},
                 {true, Qt::Key_F7, {"2"}}};
    // With function keys off, F6 and F7 do nothing. With them on, F6 opens add mode (1) and F7
    // opens edit mode (2).
    for (const auto& c : cases) {
        opened.clear();
        SysParams.SysCGKey = c.keysOn;
        QTest::keyRelease(screen.cxGrid1->view(), c.key);
        EXPECT_EQ(opened, c.opened) << c.keysOn << " " << c.key;
    }
    // Double-click edits whatever the keys.
    opened.clear();
    // With the keys off, a double-click still opens the edit dialog.
    SysParams.SysCGKey = false;
    emit screen.cxGrid1->rowDoubleClicked();
    EXPECT_EQ(opened, QStringList{QStringLiteral("2")});
}

TEST_F(FrJCDWTest, MainWindowOpensTheScreenAndClosingStoresTheLayout) {
    const MenuEntry* entry = FindMenuEntry(u"mnuJCDW");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(ScreenRegistry::Instance().IsRegistered(entry->screenText()));

    TfrmMain window;
    window.resize(1200, 700);
    window.show();
    // Pages the main window opens by itself (the status board) stay as they are.
    const qsizetype before = window.MdiArea->subWindowList().size();
    window.RunCommand(QStringLiteral("mnuJCDW"));
    // OpenScreen returns the page that is already open, and null once that page is closed.
    auto* screen =
        qobject_cast<TFrJCDW*>(ScreenRegistry::Instance().OpenScreen(entry->screenText()));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->objectName(), QStringLiteral("FrJCDW"));
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("往来单位"));
    EXPECT_TRUE(screen->ADOQuery1().isActive()); // the initial load
    EXPECT_EQ(screen->cxGrid1->helpKeyword(), QStringLiteral("往来单位"));
    EXPECT_EQ(screen->cxGrid1->hint(), QStringLiteral("往来单位"));
    // A second run of the menu command reuses the open page, so the count grows by one, not two.
    window.RunCommand(QStringLiteral("mnuJCDW"));
    EXPECT_EQ(window.MdiArea->subWindowList().size(), before + 1);

    // The guarded pointer turns null when the page is deleted.
    QPointer<TFrJCDW> alive(screen);
    screen->SbClose->click();
    EXPECT_EQ(ScreenRegistry::Instance().OpenScreen(entry->screenText()), nullptr);
    EXPECT_EQ(window.MdiArea->subWindowList().size(), before);
    // Deletion is deferred, so posted delete events must be run before `alive` can show that the
    // page freed itself. Closing also wrote the grid layout file under the client home.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()); // the page frees itself
    EXPECT_TRUE(QFile::exists(home.path(QStringLiteral("Gridini/FrJCDW.ini"))));
}

} // namespace
