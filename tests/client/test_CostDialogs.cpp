// The cost dialogs that compute or check something, against a real server: supplies (amount
// = quantity × price, copied back from the list row), violations (points and fine, loaded
// afresh), vehicle fees (the payment mode and its next date; a renewal adds a new fee).

#include "ClientTestSupport.h"

#include "ClientDataset.h"
#include "DateEdit.h"
#include "LookupEdit.h"
#include "ValueCombo.h"
#include "costs/CostDialogs.h"
#include "costs/CostScreens.h"

#include <QSpinBox>

using namespace fleet;
using namespace fleet::client;
using namespace fleet::client::test;

namespace {

class CostDialogs : public AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        // The vehicle key returned here is kept. Plate sets it as the lookup's code, and the
        // supply edit compares it after reloading.
        vehicle = AddVehicle(QStringLiteral("京A12345"));
        RunSql(QStringLiteral("insert into TJSY (JSCode, JSMC, ZT) values ('J1', '王师傅', 1)"));
        speeding = AddCode("WZXM", QStringLiteral("超速行驶"));
        tax = AddCode("CLGF", QStringLiteral("车船税"));
    }
    // Sets both the shown plate and the vehicle code, as a pick from the list would, so the save
    // has a vehicle key and not only typed text.
    void Plate(TLookupEdit* edit) {
        edit->setText(QStringLiteral("京A12345"));
        edit->setHelpKeyword(vehicle);
    }
    // Sets a lookup's text and code together, the same way Plate does, for any code table.
    static void Pick(TLookupEdit* edit, const QString& name, const QString& code) {
        edit->setText(name);
        edit->setHelpKeyword(code);
    }
    // Runs a server statement into the given dataset through the process-wide data module.
    void rows(const QString& select, ClientDataset& data) { DM->QueryData(select, data); }

    QString vehicle, speeding, tax;
};

TEST_F(CostDialogs, SupplyAmountFollowsQuantityAndPriceAndComesBackFromTheList) {
    TFrCLZCAdd dialog;
    dialog.StartAdd(QStringLiteral("TCLZC"));
    // A new supply starts on 2024-02-10. The violation's date and the renewal's fee date expect
    // the same day.
    EXPECT_EQ(dialog.EDT->date(), QDate(2024, 2, 10));
    Plate(dialog.ECPH);
    dialog.EMC->setText(QStringLiteral("灭火器"));
    dialog.EDW->setText(QStringLiteral("个"));
    // TypeText sends keys, so the amount is recomputed as each field changes: 3 × 45.5 gives
    // 136.50, shown with two decimals.
    TypeText(dialog.ESL, QStringLiteral("3"));
    TypeText(dialog.EDJ, QStringLiteral("45.5"));
    EXPECT_EQ(dialog.EJE->text(), QStringLiteral("136.50"));
    // The "0" lands after the "3" already typed, so the amount becomes 30 × 45.5 = 1365.00.
    TypeText(dialog.ESL, QStringLiteral("0")); // 30
    EXPECT_EQ(dialog.EJE->text(), QStringLiteral("1365.00"));
    Shot(&dialog, "supply_dialog");

    // The product name is required.
    dialog.EMC->clear();
    // The refused save leaves the dialog open, so the same dialog is saved again once the name is
    // restored.
    dialog.SbSaveClick();
    EXPECT_EQ(messages.last(), QStringLiteral("产品名称不能为空!"));
    dialog.EMC->setText(QStringLiteral("灭火器"));
    dialog.SbSaveClick();
    ASSERT_EQ(dialog.result(), int(mrOk)) << messages.last().toStdString();

    ClientDataset list;
    // Lists the user's supplies for 2024 and expects only the one just saved, with 1365 as the
    // stored amount.
    rows(QStringLiteral("prTZC_Sel '','%1','2024-01-01','2024-12-31'").arg(LoginUserID), list);
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_DOUBLE_EQ(list.doubleValue(0, u"金额"), 1365.0);
    TFrCLZCAdd edit;
    edit.EditMode = 2;
    edit.IniFrm();
    // This edit is filled from the list row rather than loaded by id, so every value it shows
    // comes from the row's columns.
    edit.FillFromRow(list, 0);
    EXPECT_EQ(edit.EMC->text(), QStringLiteral("灭火器"));
    EXPECT_EQ(edit.EDW->text(), QStringLiteral("个"));
    EXPECT_EQ(edit.EJE->text(), QStringLiteral("1365.00"));
    EXPECT_EQ(edit.ECPH->HelpKeyword(), vehicle);
    EXPECT_EQ(edit.EID->text(), dialog.EID->text());
}

TEST_F(CostDialogs, ViolationKeepsPointsAndFineAndNeedsTheDriver) {
    TFrCLWZAdd dialog;
    dialog.StartAdd(QStringLiteral("TCLWZ"));
    Plate(dialog.ECPH);
    dialog.EKF->setValue(6);
    dialog.EFKJE->setText(QStringLiteral("200"));
    Pick(dialog.EWZXM, QStringLiteral("超速行驶"), speeding);
    // Points, fine and violation item are set but the driver is not, so the save is refused with
    // the driver message and no mrOk result.
    dialog.SbSaveClick();
    EXPECT_EQ(messages.last(), QStringLiteral("驾驶员不能为空!"));
    EXPECT_NE(dialog.result(), int(mrOk));
    Pick(dialog.ESJ, QStringLiteral("王师傅"), QStringLiteral("J1"));
    Shot(&dialog, "violation_dialog");
    dialog.SbSaveClick();
    ASSERT_EQ(dialog.result(), int(mrOk)) << messages.last().toStdString();

    const QString id = dialog.EID->text();
    ClientDataset row;
    // The saved row is read back by id, so points and fine are checked as the server stores them,
    // not as the dialog shows them.
    rows(QStringLiteral("prTWZID_Sel '%1'").arg(id), row);
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.intValue(0, u"扣分"), 6);
    EXPECT_DOUBLE_EQ(row.doubleValue(0, u"罚款金额"), 200.0);
    TFrCLWZAdd edit;
    edit.EditMode = 2;
    edit.IniFrm();
    // Unlike the supply edit, this edit loads the record afresh by id. The violation date comes
    // back as the add's start date.
    edit.LoadRecord(id);
    EXPECT_EQ(edit.EKF->value(), 6);
    EXPECT_EQ(edit.ESJ->text(), QStringLiteral("王师傅"));
    EXPECT_EQ(edit.EWZXM->text(), QStringLiteral("超速行驶"));
    EXPECT_EQ(edit.EWZDT->date(), QDate(2024, 2, 10));
}

TEST_F(CostDialogs, PeriodicFeeNeedsItsNextDateAndARenewalAddsANewFee) {
    TFrCLGFAdd dialog;
    dialog.StartAdd(QStringLiteral("prTGF_Sel"));
    // The next-date field stays disabled until the payment mode is set to "1".
    EXPECT_FALSE(dialog.EXCDT->isEnabled());
    Plate(dialog.ECPH);
    Pick(dialog.EGF, QStringLiteral("车船税"), tax);
    dialog.EJE->setText(QStringLiteral("480"));
    dialog.EJFFS->setValue(QStringLiteral("1"));
    EXPECT_TRUE(dialog.EXCDT->isEnabled());
    dialog.SbSaveClick();
    // With mode "1" and no next date, the save is refused.
    EXPECT_EQ(messages.last(), QStringLiteral("下次缴费日期无效!"));
    dialog.EXCDT->setDate(QDate(2025, 2, 10));
    // Back to one-off: the date goes; periodic again, it is required again.
    dialog.EJFFS->setValue(QStringLiteral("0"));
    EXPECT_TRUE(dialog.EXCDT->text().isEmpty());
    // Returning to "1" leaves the date empty, so it must be set again before saving.
    dialog.EJFFS->setValue(QStringLiteral("1"));
    dialog.EXCDT->setDate(QDate(2025, 2, 10));
    Shot(&dialog, "vehicle_fee_dialog");
    dialog.SbSaveClick();
    ASSERT_EQ(dialog.result(), int(mrOk)) << messages.last().toStdString();
    const QString id = dialog.EID->text();

    // Renewal: an add pre-filled from the due fee, its next period a year on.
    TFrCLGFAdd renewal;
    renewal.StartAdd(QStringLiteral("prTGF_Sel"));
    // The renewal pre-fills fee, amount and date from the saved fee but keeps a fresh id. The next
    // date moves on a year, from 2025-02-10 to 2026-02-10.
    renewal.LoadForRenewal(id);
    EXPECT_NE(renewal.EID->text(), id);
    EXPECT_EQ(renewal.EGF->text(), QStringLiteral("车船税"));
    EXPECT_EQ(renewal.EJE->text().toDouble(), 480.0);
    EXPECT_EQ(renewal.EDT->date(), QDate(2024, 2, 10));
    EXPECT_EQ(renewal.EXCDT->date(), QDate(2026, 2, 10));
    renewal.SbSaveClick();
    ASSERT_EQ(renewal.result(), int(mrOk)) << messages.last().toStdString();
    EXPECT_NE(renewal.EID->text(), id);
    ClientDataset list;
    rows(QStringLiteral("prTGF_Sel '','%1','2024-01-01','2024-12-31'").arg(LoginUserID), list);
    // The renewal is a second row beside the first, not an update of it, so the 2024 list holds
    // two.
    EXPECT_EQ(list.rowCount(), 2);
}

} // namespace
