// The status board against a real server: each status tab lists the vehicles of its status,
// the filters narrow by the names shown, the task menu follows the vehicle's status, a
// dispatch from the board moves the vehicle to the 出车 tab, and the icon settings store the
// drawing of a vehicle type that the board then shows.

#include "ClientTestSupport.h"
#include "LookupEdit.h"
#include "ModuleScreens.h"
#include "ValueCombo.h"
#include "board/FrDH.h"
#include "board/FrDHImage.h"
#include "costs/CostDialogs.h"
#include "dispatch/FrCLPCCC_ADD.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

using namespace fleet;
using namespace fleet::client;
using namespace fleet::client::test;

namespace {

class StatusBoardTest : public AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        RegisterModuleScreens();
    }
    /// A vehicle of that status; its code.
    static QString Vehicle(const QString& plate, int status) {
        const QString code = AddVehicle(plate);
        RunSql(QStringLiteral("update TCar set ZT=%1 where CLCode='%2'").arg(status).arg(code));
        return code;
    }
    static QStringList Plates(TFrDH& board, int tab) {
        board.RPG->setCurrentIndex(tab);
        board.BuildStatusView();
        QStringList plates;
        for (int i = 0; i < board.StatusView(tab)->count(); ++i)
            plates << board.StatusView(tab)->item(i)->text();
        return plates;
    }
    static QStringList Enabled(TFrDH& board) {
        QStringList on;
        for (const QAction* a : board.PopupMenu1->actions())
            if (!a->isSeparator() && a->isEnabled()) on << a->text();
        return on;
    }
};

TEST_F(StatusBoardTest, TabsFollowTheVehiclesStatesAndTheMenuTheStatus) {
    const std::map<int, QStringList> byStatus = {
        {1, {QStringLiteral("京A10001"), QStringLiteral("京A10002")}},
        {2, {QStringLiteral("京A20001")}},
        {3, {QStringLiteral("京A30001")}},
        {4, {QStringLiteral("京A40001")}},
        {5, {QStringLiteral("京A50001")}},
        {6, {QStringLiteral("京A60001")}},
    };
    QStringList all;
    for (const auto& [status, plates] : byStatus)
        for (const QString& plate : plates) {
            Vehicle(plate, status);
            all << plate;
        }
    TFrDH board;
    EXPECT_EQ(Plates(board, 0), all);
    for (const auto& [status, plates] : byStatus)
        EXPECT_EQ(Plates(board, status), plates) << status;
    EXPECT_EQ(board.StatusView(3)->objectName(), QStringLiteral("tmpView维修"));
    // SysRefresh 0: no automatic refresh; otherwise its seconds.
    EXPECT_FALSE(board.Timer1->isActive());
    SysParams.SysRefresh = 30;
    board.SbRefresh->click();
    EXPECT_TRUE(board.Timer1->isActive());
    EXPECT_EQ(board.Timer1->interval(), 30000);

    // The filters pass the names shown: a unit chosen by name narrows the tab.
    const QString unit = AddCode("DW", QStringLiteral("第二车队"));
    RunSql(QStringLiteral("update TCar set GSBM='%1' where CLPH='京A10002'").arg(unit));
    board.EBM->setText(QStringLiteral("第二车队"));
    EXPECT_EQ(Plates(board, 1), QStringList{QStringLiteral("京A10002")});
    board.EBM->clear();

    const QString always = QStringLiteral("车辆档案");
    const QString licence = QStringLiteral("车辆证照");
    const QStringList kept = {QStringLiteral("加油管理"),
                              QStringLiteral("车辆规费"),
                              QStringLiteral("车辆保养"),
                              QStringLiteral("二维管理"),
                              always,
                              licence};
    const struct {
        const char16_t* plate;
        bool merged;
        QStringList enabled;
    } cases[] = {
        {u"京A10001", true,
         QStringList{QStringLiteral("出车登记"), QStringLiteral("维修登记")} + kept},
        {u"京A20001", true, QStringList{QStringLiteral("收车登记")} + kept},
        {u"京A30001", false, QStringList{QStringLiteral("维修取车")} + kept},
        {u"京A30001", true, kept}, // pick-up is part of the merged repair dialog
        {u"京A40001", true, kept},
        {u"京A60001", true, kept},
        {u"京A50001", true, {always, licence}},
    };
    for (const auto& c : cases) {
        SysParams.Repair = c.merged;
        ASSERT_TRUE(board.PrepareTaskMenu(QString::fromUtf16(c.plate)));
        QStringList expected = c.enabled;
        QStringList on = Enabled(board);
        expected.sort();
        on.sort();
        EXPECT_EQ(on, expected) << QString::fromUtf16(c.plate).toStdString() << c.merged;
    }
    // A scrapped vehicle's licence: the licence dialog with its plate.
    {
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrCLZZAdd*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->ECPH->text(), QStringLiteral("京A50001"));
            d->reject();
        }});
        board.TaskAction(licence)->trigger();
    }
    // A plate that no longer exists gets no menu.
    RunSql(QStringLiteral("update TCar set CLPH='京A99999' where CLPH='京A40001'"));
    EXPECT_FALSE(board.PrepareTaskMenu(QStringLiteral("京A40001")));

    // A failed refresh stops the timer and keeps the icons.
    ASSERT_EQ(Plates(board, 1).size(), 2);
    ASSERT_TRUE(board.Timer1->isActive());
    server.kill();
    EXPECT_FALSE(board.BuildStatusView());
    EXPECT_FALSE(board.Timer1->isActive());
    EXPECT_EQ(board.StatusView(1)->count(), 2);
}

TEST_F(StatusBoardTest, DispatchFromTheBoardMovesTheVehicleToTheOutTab) {
    Vehicle(QStringLiteral("京D40001"), 1);
    Vehicle(QStringLiteral("京D40002"), 1);
    TFrDH board;
    ASSERT_EQ(Plates(board, 1),
              QStringList({QStringLiteral("京D40001"), QStringLiteral("京D40002")}));
    board.StatusView(1)->setCurrentRow(1); // the selection stays across the rebuild
    ASSERT_TRUE(board.PrepareTaskMenu(QStringLiteral("京D40001")));
    {
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrCLPCCC_ADD*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->EPCCL->text(), QStringLiteral("京D40001"));
            d->EPCSJ->setText(QStringLiteral("周师傅"));
            d->Eispreview->setChecked(false);
            d->SbSave->click();
        }});
        board.TaskAction(QStringLiteral("出车登记"))->trigger();
    }
    // Rebuilt after OK: gone from 可用, on 出车.
    QListWidget* free = board.StatusView(1);
    ASSERT_EQ(free->count(), 1);
    EXPECT_EQ(free->item(0)->text(), QStringLiteral("京D40002"));
    EXPECT_EQ(free->currentItem(), free->item(0));
    EXPECT_EQ(Plates(board, 2), QStringList{QStringLiteral("京D40001")});
    ASSERT_TRUE(board.PrepareTaskMenu(QStringLiteral("京D40001")));
    EXPECT_FALSE(board.TaskAction(QStringLiteral("出车登记"))->isEnabled());
    EXPECT_TRUE(board.TaskAction(QStringLiteral("收车登记"))->isEnabled());
}

TEST_F(StatusBoardTest, IconSettingsGiveTheTypeItsDrawing) {
    const QString car = Vehicle(QStringLiteral("京E50001"), 2);
    const QString truck = AddCode("CLLX", QStringLiteral("重型货车"));
    RunSql(QStringLiteral("update TCarZL set CLLX='%1' where CLID='%2'").arg(truck, car));
    TFrDH board;
    ASSERT_EQ(Plates(board, 2), QStringList{QStringLiteral("京E50001")});
    EXPECT_EQ(board.StatusView(2)->item(0)->data(Qt::UserRole).toInt(), 1); // drawing 0, out
    {
        TFrDHImage settings;
        ASSERT_TRUE(settings.ECLLX->setValue(truck));
        EXPECT_EQ(settings.ImageList->currentRow(), 0);
        settings.ImageList->setCurrentRow(2);
        settings.SbApply->click();
        EXPECT_EQ(messages.last(), QStringLiteral("设置成功！"));
    }
    TFrDHImage again;
    again.ECLLX->setValue(truck);
    EXPECT_EQ(again.ImageList->currentRow(), 2);
    board.BuildStatusView();
    EXPECT_EQ(board.StatusView(2)->item(0)->data(Qt::UserRole).toInt(), 2 * 6 + 1);
}

} // namespace
