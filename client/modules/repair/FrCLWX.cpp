/*
 * Runs the repair list and the status board's shortcuts into the repair dialogs. SysParams.Repair
 * decides throughout which dialog is used. MakeRepairDialog picks the class, NewRepairDialog also
 * starts an add and sets its mode, and RunFullDialog opens an existing order in the full dialog
 * for edit or pick-up. The list's add, edit, print and pick-up handlers check the permission code
 * and the current row, run one of these dialogs and refresh the list onto the saved identifier.
 * The free functions do the same for a vehicle chosen elsewhere and report whether anything was
 * saved.
 */
#include "FrCLWX.h"

#include "ClientDataset.h"
#include "DateEdit.h"
#include "FrCLBY.h"
#include "FrCLWF.h"
#include "FrCLWXAdd.h"
#include "FrCLWXAddSXQC.h"
#include "LookupEdit.h"
#include "QkPrint.h"
#include "Session.h"
#include "UnDM.h"
#include "common/ModuleCommon.h"

#include <QToolButton>

#include <memory>

namespace fleet::client {

namespace {

/// The add and edit dialog of the mode in force.
TEditDialog* MakeRepairDialog(QWidget* parent) {
    // Also used directly as the list's dialog factory, so the switch is read each time a dialog is
    // made, not once.
    if (SysParams.Repair) return new TFrCLWXAddSXQC(parent);
    return new TFrCLWXAdd(parent);
}

/// That dialog readied for an add.
std::unique_ptr<TEditDialog> NewRepairDialog(QWidget* parent) {
    std::unique_ptr<TEditDialog> dialog(MakeRepairDialog(parent));
    dialog->StartAdd(QStringLiteral("TWX"));
    // Set after StartAdd and decided by the same switch as MakeRepairDialog, so class and mode
    // agree.
    dialog->EditMode = SysParams.Repair ? 5 : 1;
    return dialog;
}

/// Puts a vehicle into a dialog's plate lookup as if it had been chosen.
void PresetVehicle(TEditDialog& dialog, const QString& plate) {
    auto* edit = dialog.findChild<TLookupEdit*>(QStringLiteral("ECPH"));
    // Does nothing when the dialog has no child named ECPH or the plate is blank; the plate is
    // trimmed before it goes in.
    if (!edit || plate.trimmed().isEmpty()) return;
    edit->setText(plate.trimmed());
    Guarded(&dialog, [edit] { edit->Resolve(); });
}

/// The full dialog on an order (`mode` 3 or 6); its identifier when saved, else "".
QString RunFullDialog(QWidget* parent, int mode, const QString& id) {
    TFrCLWXAddSXQC dialog(parent);
    // The mode is set before IniFrm and LoadRecord so both run in it. IniFrm's date defaults stand
    // only where the loaded record leaves them, as LoadRecord does for an invalid pick-up date.
    dialog.EditMode = mode;
    dialog.IniFrm();
    bool loaded = false;
    Guarded(parent, [&] {
        dialog.LoadRecord(1, id);
        loaded = true;
    });
    // loaded becomes true only when LoadRecord returns inside Guarded; otherwise the dialog is
    // never shown. A cancelled dialog also yields an empty string, which every caller treats as
    // nothing saved.
    if (!loaded || dialog.exec() != mrOk) return {};
    return dialog.EID->text();
}

} // namespace

ListScreenConfig TFrCLWX::Config() {
    ListScreenConfig c;
    c.formName = QStringLiteral("FrCLWX");
    c.caption = QStringLiteral("车辆维修");
    c.authCode = QStringLiteral("0605");
    c.actionAuth.print = QStringLiteral("060505");
    c.selectProc = QStringLiteral("prTWX_Sel");
    c.args = ListArgs::KeywordUserPeriod;
    c.keywordHint = QStringLiteral("查询关键字：'车牌号','维修单位','送修人','故障描述'");
    c.periodCaption = QStringLiteral("送修日期");
    const auto col = [](const char16_t* name, int width, bool sum = true) {
        return GridColumn{QString::fromUtf16(name), {}, width, true, sum};
    };
    // Only the sending mileage is created with the sum flag false.
    c.columns = {col(u"编号", 90),
                 col(u"车牌号", 90),
                 col(u"单位", 110),
                 col(u"部门", 90),
                 col(u"状态", 60),
                 col(u"送修日期", 90),
                 col(u"送修里程", 80, false),
                 col(u"维修费用", 80),
                 col(u"材料费用", 80),
                 col(u"结算金额", 90),
                 col(u"预计取车日期", 95),
                 col(u"取车日期", 90),
                 col(u"接车人", 70),
                 col(u"送修人", 70),
                 col(u"送修人电话", 100),
                 col(u"维修单位", 160),
                 col(u"取车人", 70),
                 col(u"故障描述", 220),
                 col(u"备注", 160)};
    c.tableName = QStringLiteral("TWX");
    c.dialog = MakeRepairDialog;
    c.remove.kind = ListDelete::Generic;
    c.remove.question = QStringLiteral("您确定要删除车辆:\"{车牌号}\"编号:\"{编号}\"的维修单吗?");
    c.remove.table = 26;
    // Each action carries its own permission code. Its handler casts the screen to TFrCLWX, which
    // relies on these actions being attached to a TFrCLWX screen.
    c.actions = {
        {QStringLiteral("SBSetCar"), QStringLiteral("取车[F9]"), QStringLiteral("060504"),
         [](TListScreen& s) { static_cast<TFrCLWX&>(s).SBSetCarClick(); }, Qt::Key_F9,
         QStringLiteral("取"), QStringLiteral("取车")},
        {QStringLiteral("SbOuter"), QStringLiteral("维修单[F2]"), QStringLiteral("060505"),
         [](TListScreen& s) { static_cast<TFrCLWX&>(s).SbOuterClick(); }, 0, QStringLiteral("单"),
         QStringLiteral("打印维修单")},
    };
    return c;
}

TFrCLWX::TFrCLWX(QWidget* parent) : TListScreen(Config(), parent) {
    // Merged mode: picking up is part of the full dialog.
    if (SysParams.Repair)
        if (QToolButton* pickUp = ActionButton(QStringLiteral("SBSetCar")))
            RemoveToolButton(pickUp);
}

bool TFrCLWX::HasRow() {
    // The current source row must be valid as well as the query non-empty, because the handlers
    // read the identifier from that row.
    if (ADOQuery1().isActive() && !ADOQuery1().isEmpty() && cxGrid1->currentSourceRow() >= 0)
        return true;
    ShowInfo(this, QStringLiteral("无数据可修改!"));
    return false;
}

void TFrCLWX::SbAddClick() {
    if (!Permitted(this, QStringLiteral("060501"))) return;
    std::unique_ptr<TEditDialog> dialog = NewRepairDialog(this);
    if (dialog->exec() != mrOk) return;
    // The list is refreshed onto the new order, by the identifier the dialog shows after saving.
    RefreshList({}, dialog->EID->text());
}

void TFrCLWX::SbEditClick() {
    if (!Permitted(this, QStringLiteral("060502")) || !HasRow()) return;
    // The identifier is trimmed before it is used to reread the order.
    const QString id = ADOQuery1().text(cxGrid1->currentSourceRow(), u"编号").trimmed();
    QString saved;
    if (SysParams.Repair) {
        saved = RunFullDialog(this, 6, id);
    } else {
        TFrCLWXAdd dialog(this);
        dialog.EditMode = 2;
        dialog.IniFrm();
        // If filling from the row fails, the edit stops here without showing the dialog.
        if (!Guarded(this, [&] { dialog.FillFromRow(ADOQuery1(), cxGrid1->currentSourceRow()); }))
            return;
        if (dialog.exec() == mrOk) saved = dialog.EID->text();
    }
    // A cancelled or failed edit leaves the list as it was.
    if (!saved.isEmpty()) RefreshList({}, saved);
}

void TFrCLWX::SBSetCarClick() {
    if (!HasRow()) return;
    const QString id = ADOQuery1().text(cxGrid1->currentSourceRow(), u"编号").trimmed();
    const QString saved = RunFullDialog(this, 3, id);
    if (!saved.isEmpty()) RefreshList({}, saved);
}

void TFrCLWX::SbPrintClick() {
    // Only an open but empty query is refused here; every other state goes on to the base print.
    if (ADOQuery1().isActive() && ADOQuery1().isEmpty()) {
        ShowInfo(this, QStringLiteral("无数据可打印!"));
        return;
    }
    TListScreen::SbPrintClick();
}

void TFrCLWX::SbOuterClick() {
    // Stricter than SbPrintClick: an inactive query or a missing current row is refused too, since
    // the order's identifier is needed.
    if (!ADOQuery1().isActive() || ADOQuery1().isEmpty() || cxGrid1->currentSourceRow() < 0) {
        ShowInfo(this, QStringLiteral("无数据可打印!"));
        return;
    }
    const QString id = ADOQuery1().text(cxGrid1->currentSourceRow(), u"编号").trimmed();
    // Prints with the same second argument the full dialog uses after saving; the first argument
    // is true here.
    QkPrint1().PrintOrderForm(true, 2, id, this);
}

// ---- entry points of the status board --------------------------------------------------------

bool SendVehicleForRepair(QWidget* parent, const QString& plate) {
    if (!Permitted(parent, QStringLiteral("060501"))) return false;
    std::unique_ptr<TEditDialog> dialog = NewRepairDialog(parent);
    PresetVehicle(*dialog, plate);
    return dialog->exec() == mrOk;
}

bool PickUpVehicle(QWidget* parent, const QString& vehicleCode) {
    if (!Permitted(parent, QStringLiteral("060504"))) return false;
    QString id;
    Guarded(parent, [&] {
        ClientDataset open;
        // The newest open order wins: the latest sending date first, and among orders sent the
        // same day the highest code.
        DM->QueryData(QStringLiteral("select WXCode from dbo.TWX where ZT=1 and CLID=") +
                          QuotedArg(vehicleCode.trimmed()) +
                          QStringLiteral(" order by SXDT desc, WXCode desc"),
                      open);
        // Only the first row is read. id stays empty when the vehicle has no such order or the
        // query doesn't complete inside Guarded.
        if (!open.isEmpty()) id = open.text(0, 0).trimmed();
    });
    if (id.isEmpty()) {
        ShowInfo(parent, QStringLiteral("该车辆没有未取车的维修单!"));
        return false;
    }
    // True only when the full dialog was confirmed and returned an identifier.
    return !RunFullDialog(parent, 3, id).isEmpty();
}

bool AddMaintenanceFor(QWidget* parent, const QString& plate) {
    if (!Permitted(parent, QStringLiteral("060401"))) return false;
    TFrCLBYAdd dialog(parent);
    // The plate is preset after StartAdd has readied the dialog for a new record.
    dialog.StartAdd(QStringLiteral("TCLBY"));
    PresetVehicle(dialog, plate);
    return dialog.exec() == mrOk;
}

bool AddSecondLevelMaintenanceFor(QWidget* parent, const QString& plate) {
    if (!Permitted(parent, QStringLiteral("060601"))) return false;
    TFrCLWFAdd dialog(parent);
    // Same order as the maintenance entry point: start the add, then preset the vehicle.
    dialog.StartAdd(QStringLiteral("TCLWF"));
    PresetVehicle(dialog, plate);
    return dialog.exec() == mrOk;
}

} // namespace fleet::client
