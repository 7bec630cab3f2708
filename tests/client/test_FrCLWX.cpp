// The repair screens: the item grid's arithmetic and its Enter walk, and the repair dialogs
// against a real server (the merged dialog with its items, sending and picking up, a refused
// save keeping the dialog and its grid).

#include "ClientTestSupport.h"

#include "ClientDataset.h"
#include "DateEdit.h"
#include "LookupEdit.h"
#include "QkStringGrid.h"
#include "Session.h"
#include "repair/FrCLBX.h"
#include "repair/FrCLWX.h"
#include "repair/FrCLWXAdd.h"
#include "repair/FrCLWXAddSXQC.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QToolButton>

using namespace fleet;
using namespace fleet::client;
using namespace fleet::client::test;

namespace {

/// An item grid as the dialog titles it, with `rows` data rows besides the totals row.
void Titled(TQkStringGrid& grid, int rows) {
    grid.setTitleList(
        {QStringLiteral("编号#0b"), QStringLiteral("维修项目#3b"), QStringLiteral("材料数量#2a"),
         QStringLiteral("材料单价#2a"), QStringLiteral("材料费#2a"), QStringLiteral("工时费#2a"),
         QStringLiteral("合计#0b"), QStringLiteral("摘要#3a"), QStringLiteral("#0a")});
    // Row 0 is the title row and the last row holds the totals, so data sits in rows 1 to `rows`;
    // for example, Titled(grid, 4) gives six rows: items in 1 to 4 and totals in 5.
    grid.setRowCount(rows + 2);
}

// Fills only the four input cells of one row; the material and total cells are left for SetGridID
// to compute. The numbers go in as raw text, so a test can pass an empty string or "abc".
void Item(TQkStringGrid& grid, int row, const QString& name, const char* quantity,
          const char* price, const char* labour) {
    grid.setCells(kItemName, row, name);
    grid.setCells(kItemQuantity, row, QString::fromLatin1(quantity));
    grid.setCells(kItemPrice, row, QString::fromLatin1(price));
    grid.setCells(kItemLabour, row, QString::fromLatin1(labour));
}

// Worked through: row 1 gives 2 × 35.5 = 71 material plus 20 labour = 91. Row 3 gives 200 + 0 =
// 200. Row 4 gives 0 + 80. The totals row adds material 71 + 200 + 0 = 271, labour 20 + 0 + 80 =
// 100, and 371 overall. Row 2 has no name, so its 9s count nowhere.
TEST(RepairItemGrid, RowsWithAnItemAreComputedAndSummedIntoTheLastRow) {
    EnsureApp();
    TQkStringGrid grid;
    Titled(grid, 4);
    Item(grid, 1, QStringLiteral("机油"), "2", "35.5", "20");
    Item(grid, 2, QString(), "9", "9", "9");                 // no item: neither computed nor summed
    grid.setCells(kItemMaterial, 2, QStringLiteral("5.00")); // left from an old totals row
    Item(grid, 3, QStringLiteral("刹车片"), "1", "200", "abc");
    Item(grid, 4, QStringLiteral("工时"), "", "", "80");
    // SetGridID writes the computed cells back into the grid and also returns the two sums, so
    // both the cells and the returned totals are checked.
    const RepairTotals totals = SetGridID(grid);

    EXPECT_EQ(grid.Cells(kItemMaterial, 1), QStringLiteral("71.00"));
    EXPECT_EQ(grid.Cells(kItemTotal, 1), QStringLiteral("91.00"));
    // The stale "5.00" is expected to be cleared, not just skipped, because row 2 has no item
    // name.
    EXPECT_EQ(grid.Cells(kItemMaterial, 2), QString());
    EXPECT_EQ(grid.Cells(kItemTotal, 3), QStringLiteral("200.00")); // labour "abc" counts 0
    // A named row with empty quantity and price still gets a formatted "0.00" rather than an empty
    // cell.
    EXPECT_EQ(grid.Cells(kItemMaterial, 4), QStringLiteral("0.00"));
    // With four data rows this is row 5, the totals row.
    const int last = grid.RowCount() - 1;
    EXPECT_EQ(grid.Cells(kItemMaterial, last), QStringLiteral("271.00"));
    EXPECT_EQ(grid.Cells(kItemLabour, last), QStringLiteral("100.00"));
    EXPECT_EQ(grid.Cells(kItemTotal, last), QStringLiteral("371.00"));
    EXPECT_DOUBLE_EQ(totals.material, 271.0);
    EXPECT_DOUBLE_EQ(totals.labour, 100.0);
    // Numbering runs through every row up to and including the totals row, so row 5 also reads
    // "5".
    for (int row = 1; row <= last; ++row)
        EXPECT_EQ(grid.Cells(kItemNo, row), QString::number(row));
}

// RepairGridWalk moves the column and row it is given in place. Columns step right one at a time,
// except that 5 and 6 both go to 7. From 7 or 8 the walk wraps to column 1 of the next row; for
// example, (8,5) goes to (1,6).
TEST(RepairItemGrid, EnterWalksTheColumns) {
    const struct {
        // The starting cell, then the cell Enter should land on.
        int col, row, toCol, toRow;
    } cases[] = {{0, 1, 1, 1}, {1, 1, 2, 1}, {2, 3, 3, 3}, {4, 1, 5, 1},
                 {5, 2, 7, 2}, {6, 2, 7, 2}, {7, 2, 1, 3}, {8, 5, 1, 6}};
    for (const auto& c : cases) {
        int col = c.col, row = c.row;
        RepairGridWalk(col, row);
        // Pairs are compared so that a failure shows both coordinates, and the message names the
        // starting cell.
        EXPECT_EQ(std::make_pair(col, row), std::make_pair(c.toCol, c.toRow))
            << "from " << c.col << "," << c.row;
    }
}

// SetPolicyGridID drops rows without a name and moves the rest up. Only named amounts are summed:
// 1200 + 300 + 0 = 1500. The 999 of the nameless row is left out, and a named row of 0 still
// counts as an item.
TEST(PolicyItemGrid, ItemsWithoutANameGoAndTheRestAddUp) {
    EnsureApp();
    TQkStringGrid grid;
    grid.setTitleList({QStringLiteral("编号#0b"), QStringLiteral("保险名称#3a"),
                       QStringLiteral("金额（元）#2a"), QStringLiteral("说明#3a"),
                       QStringLiteral("#0a")});
    // Six rows: the title row, four item rows and the totals row at index 5.
    grid.setRowCount(6);
    const char* rows[][2] = {{"车损险", "1200"}, {"", "999"}, {"三者险", "300"}, {"玻璃险", "0"}};
    for (int r = 0; r < 4; ++r) {
        // Names are UTF-8 literals, while amounts are plain digits.
        grid.setCells(1, r + 1, QString::fromUtf8(rows[r][0]));
        grid.setCells(2, r + 1, QString::fromLatin1(rows[r][1]));
    }
    EXPECT_DOUBLE_EQ(SetPolicyGridID(grid), 1500.0);
    // 三者险 moved up from row 3 once the nameless row 2 was removed.
    EXPECT_EQ(grid.Cells(1, 2), QStringLiteral("三者险"));
    // Three named rows remain after the shift, so row 4 is left empty in both columns.
    EXPECT_EQ(grid.Cells(1, 4), QString());
    EXPECT_EQ(grid.Cells(2, 4), QString());
    // The sum goes in the last row's amount column with two decimals, even though the inputs had
    // none.
    EXPECT_EQ(grid.Cells(2, 5), QStringLiteral("1500.00"));
}

// Each test gets a server, the admin login and one vehicle, plus helpers that read the saved state
// straight from the database.
class RepairDialogs : public AdminTest {
protected:
    // Both print settings are written as "False" before any dialog is built, which the
    // merged-dialog test checks through an unchecked EIsPrint.
    void SetUp() override {
        AdminTest::SetUp();
        vehicle = AddVehicle(QStringLiteral("京A12345"));
        WriteIni(HomeFile(QString::fromUtf16(kClientSetIni)), "Print", "IsPrint_2", "False");
        WriteIni(HomeFile(QString::fromUtf16(kClientSetIni)), "Print", "ispreview_2", "False");
    }
    // ZT of the fixture's vehicle: the tests expect 3 after a send, 1 after a merged save or a
    // pick-up, and set 2 by hand for a vehicle out on dispatch.
    int vehicleState() {
        ClientDataset rows;
        DM->QueryData(QStringLiteral("select ZT from dbo.TCar where CLCode='%1'").arg(vehicle),
                      rows);
        // Reads row 0, which relies on the vehicle added in SetUp still existing.
        return int(rows.intValue(0, u"ZT"));
    }
    /// A column of the order `id` as prTWXid_Sel gives it.
    QString order(const QString& id, QStringView column) {
        // Runs the order's select procedure and reads the first row, trimming padded text before
        // it is compared.
        ClientDataset rows;
        DM->QueryData(QStringLiteral("prTWXid_Sel '%1'").arg(id), rows);
        return rows.text(0, column).trimmed();
    }
    // Item names in the order the procedure returns them; the tests compare these as ordered
    // lists.
    QStringList items(const QString& id) {
        ClientDataset rows;
        DM->QueryData(QStringLiteral("prTWXMX_Sel '%1'").arg(id), rows);
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.text(r, u"WXXM");
        return out;
    }
    // The lookup shows the plate, while its help keyword carries the vehicle code; a reloaded
    // order puts that code back into the keyword.
    static void Plate(TLookupEdit* edit, const QString& code) {
        edit->setText(QStringLiteral("京A12345"));
        edit->setHelpKeyword(code);
    }

    QString vehicle;
};

// Saves a new order with EditMode 5 and two named items. It then reopens the order with EditMode
// 6, removes one item and saves again, checking the items and the settlement amount on the server
// each time.
TEST_F(RepairDialogs, MergedDialogSavesTheOrderWithItsItems) {
    TFrCLWXAddSXQC dialog;
    dialog.StartAdd(QStringLiteral("TWX"));
    dialog.EditMode = 5;
    EXPECT_FALSE(dialog.EIsPrint->isChecked());
    EXPECT_EQ(dialog.ESXDT->date(), QDate(2024, 2, 10));
    EXPECT_EQ(dialog.EQCDT->date(), QDate(2024, 2, 10));
    Plate(dialog.ECPH, vehicle);
    dialog.EGZMS->setPlainText(QStringLiteral("刹车异响"));
    // Five rows: the title row, three item rows and the totals row.
    dialog.SG1->setRowCount(5);
    Item(*dialog.SG1, 1, QStringLiteral("机油"), "2", "35.5", "20");
    Item(*dialog.SG1, 2, QString(), "1", "1", "1");
    Item(*dialog.SG1, 3, QStringLiteral("刹车片"), "1", "200", "80");
    dialog.EQTFY->setText(QStringLiteral("30"));
    // Labour 20 + 80 = 100 and material 71 + 200 = 271; adding the other fee of 30 gives a
    // settlement of 401. The nameless row's 1s are ignored.
    dialog.Recompute();
    EXPECT_EQ(dialog.EWXFY->text(), QStringLiteral("100.00"));
    EXPECT_EQ(dialog.ECLFY->text(), QStringLiteral("271.00"));
    EXPECT_EQ(dialog.EJSJE->text(), QStringLiteral("401.00"));
    Shot(&dialog, "repair_merged_dialog");

    dialog.SbSaveClick();
    // On failure, the last message shown is printed to explain it.
    ASSERT_EQ(dialog.result(), int(mrOk)) << messages.last().toStdString();
    EXPECT_EQ(messages.last(), QStringLiteral("操作成功!"));
    const QString id = dialog.EID->text();
    // The nameless row is not stored as an item.
    EXPECT_EQ(items(id), QStringList({QStringLiteral("机油"), QStringLiteral("刹车片")}));
    EXPECT_EQ(order(id, u"结算金额").toDouble(), 401.0);
    EXPECT_EQ(vehicleState(), 1);

    // Edit (6): the order comes back with its items and the totals row below them.
    TFrCLWXAddSXQC edit;
    // EditMode is set before IniFrm and LoadRecord, in the same order the pick-up test uses.
    edit.EditMode = 6;
    edit.IniFrm();
    edit.LoadRecord(1, id);
    EXPECT_EQ(edit.ECPH->HelpKeyword(), vehicle);
    EXPECT_EQ(edit.SG1->Cells(kItemName, 2), QStringLiteral("刹车片"));
    // The reloaded totals row holds 91 + 280 = 371, and the item that was in row 3 is now in row
    // 2.
    EXPECT_EQ(edit.SG1->Cells(kItemTotal, edit.SG1->RowCount() - 1), QStringLiteral("371.00"));
    // Clearing the name is what drops the item on the next save.
    edit.SG1->setCells(kItemName, 1, QString()); // the oil goes
    edit.SbSaveClick();
    ASSERT_EQ(edit.result(), int(mrOk)) << messages.last().toStdString();
    EXPECT_EQ(items(id), QStringList({QStringLiteral("刹车片")}));
    // 310 is the brake pads' 280 plus the other fee of 30 that the reloaded order kept.
    EXPECT_EQ(order(id, u"结算金额").toDouble(), 310.0);
}

// In the two-step flow, TFrCLWXAdd sends the vehicle in with no items, and the merged dialog in
// mode 3 then picks it up with items. A third save is refused because the vehicle is out on
// dispatch.
TEST_F(RepairDialogs, TwoStepsMoveTheVehicleAndARefusedSaveKeepsTheGrid) {
    TFrCLWXAdd send;
    send.StartAdd(QStringLiteral("TWX"));
    Plate(send.ECPH, vehicle);
    send.SbSaveClick();
    ASSERT_EQ(send.result(), int(mrOk)) << messages.last().toStdString();
    const QString id = send.EID->text();
    EXPECT_EQ(vehicleState(), 3);
    Shot(&send, "repair_sending_dialog");

    // Picking up: the full dialog on the sent order, with an item.
    TFrCLWXAddSXQC pickUp;
    // Mode 3 opens the sent order for pick-up.
    pickUp.EditMode = 3;
    pickUp.IniFrm();
    pickUp.LoadRecord(1, id);
    EXPECT_EQ(pickUp.EQCDT->date(), QDate(2024, 2, 10)); // not picked up yet: the business date
    Item(*pickUp.SG1, 1, QStringLiteral("四轮定位"), "", "", "200");
    pickUp.SbSaveClick();
    ASSERT_EQ(pickUp.result(), int(mrOk)) << messages.last().toStdString();
    EXPECT_EQ(vehicleState(), 1);
    EXPECT_EQ(order(id, u"状态"), QStringLiteral("已取车"));

    // Out on a dispatch order: refused, the dialog stays with its items.
    RunSql(QStringLiteral("update TCar set ZT=2 where CLCode='%1'").arg(vehicle));
    TFrCLWXAddSXQC refused;
    refused.StartAdd(QStringLiteral("TWX"));
    refused.EditMode = 5;
    Plate(refused.ECPH, vehicle);
    refused.SG1->setRowCount(4);
    Item(*refused.SG1, 1, QStringLiteral("补胎"), "", "", "40");
    refused.SbSaveClick();
    // The dialog is not closed with OK.
    EXPECT_NE(refused.result(), int(mrOk));
    EXPECT_TRUE(messages.last().contains(QStringLiteral("已出车")))
        << messages.last().toStdString();
    EXPECT_EQ(refused.SG1->Cells(kItemName, 1), QStringLiteral("补胎"));
    // The refused save still computed labour into EWXFY, even though Recompute was never called.
    EXPECT_EQ(refused.EWXFY->text(), QStringLiteral("40.00"));
}

// EEndt starts one year after the business date. After saving, the policy is reopened through
// SetEdit in EditMode 2.
TEST_F(RepairDialogs, APolicyIsSavedWithItsItemsAndReadBack) {
    TFrCLBXAdd dialog;
    dialog.StartAdd(QStringLiteral("TBX"));
    EXPECT_EQ(dialog.EEndt->date(), QDate(2025, 2, 10));
    Plate(dialog.ECPH, vehicle);
    dialog.EBDH->setText(QStringLiteral("PDAA2024001"));
    dialog.EJQX->setText(QStringLiteral("950"));
    dialog.EBXCCS->setText(QStringLiteral("420"));
    // 玻璃险 with 0 has a name, so it is kept.
    const char* rows[][2] = {{"车损险", "1200"}, {"三者险", "300"}, {"玻璃险", "0"}};
    for (int r = 0; r < 3; ++r) {
        dialog.SG1->setCells(1, r + 1, QString::fromUtf8(rows[r][0]));
        dialog.SG1->setCells(2, r + 1, QString::fromLatin1(rows[r][1]));
    }
    dialog.Recompute();
    EXPECT_EQ(dialog.ESYX->text(), QStringLiteral("1500.00"));
    // 2870 = 1500 insured items + 950 + 420.
    EXPECT_EQ(dialog.EHJ->text(), QStringLiteral("2870.00"));
    Shot(&dialog, "insurance_dialog");
    dialog.SbSaveClick();
    ASSERT_EQ(dialog.result(), int(mrOk)) << messages.last().toStdString();
    EXPECT_EQ(messages.last(), QStringLiteral("操作成功!"));

    TFrCLBXAdd edit;
    edit.EditMode = 2;
    edit.IniFrm();
    edit.SetEdit(dialog.EID->text());
    EXPECT_EQ(edit.EBDH->text(), QStringLiteral("PDAA2024001"));
    EXPECT_EQ(edit.ESYX->text(), QStringLiteral("1500.00"));
    // Header amounts come back with two decimals, while the item amount below comes back as
    // "1200".
    EXPECT_EQ(edit.EJQX->text(), QStringLiteral("950.00"));
    EXPECT_EQ(edit.SG1->Cells(1, 1), QStringLiteral("三者险")); // read back by name
    EXPECT_EQ(edit.SG1->Cells(2, 2), QStringLiteral("1200"));
}

// With SysParams.Repair false, the send opens TFrCLWXAdd and the pick-up opens the merged dialog
// in mode 3. Each ModalScript sits in its own block, so it ends before the next call opens a
// dialog.
TEST_F(RepairDialogs, TheStatusBoardSendsAVehicleInAndPicksItUp) {
    SysParams.Repair = false;
    {
        ModalScript script({[](QWidget* modal) {
            auto* dialog = qobject_cast<TFrCLWXAdd*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->ECPH->text(), QStringLiteral("京A12345"));
            dialog->SbSaveClick();
        }});
        // The send takes the plate text, while the pick-up below takes the vehicle code.
        EXPECT_TRUE(SendVehicleForRepair(nullptr, QStringLiteral("京A12345")));
    }
    EXPECT_EQ(vehicleState(), 3);
    {
        ModalScript script({[](QWidget* modal) {
            auto* dialog = qobject_cast<TFrCLWXAddSXQC*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->EditMode, 3);
            dialog->SbSaveClick();
        }});
        EXPECT_TRUE(PickUpVehicle(nullptr, vehicle));
    }
    EXPECT_EQ(vehicleState(), 1);
    // Once picked up, the vehicle has no open order, so a second pick-up returns false with a
    // message.
    EXPECT_FALSE(PickUpVehicle(nullptr, vehicle));
    EXPECT_EQ(messages.last(), QStringLiteral("该车辆没有未取车的维修单!"));
}

// SBSetCar is enabled only when SysParams.Repair is false. The first screen is destroyed in its
// block before the flag flips.
TEST_F(RepairDialogs, TheListPicksUpInTwoStepModeOnly) {
    SysParams.Repair = false;
    {
        TFrCLWX screen;
        EXPECT_TRUE(screen.ActionButton(QStringLiteral("SBSetCar"))->isEnabled());
    }
    SysParams.Repair = true;
    TFrCLWX merged;
    EXPECT_FALSE(merged.ActionButton(QStringLiteral("SBSetCar"))->isEnabled());
    // The repair order of an empty list is refused.
    merged.SbOuterClick();
    EXPECT_EQ(messages.last(), QStringLiteral("无数据可打印!"));
}

} // namespace
