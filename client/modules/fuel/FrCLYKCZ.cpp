/*
 * Records fuel-card recharges and lists them. The dialog keeps a hidden, unsent identifier; in an
 * edit, SendRecord passes it as the write's message argument. That tells the server which recharge
 * is being replaced. The list builds its select arguments from the keyword and two date boxes,
 * which start empty. Its add and edit overrides check a permission code, run IniFrm, set EditMode,
 * and refresh the list after OK. Edit also loads the recharge through `LoadRecord` before showing
 * the dialog; if that load fails, the dialog never appears.
 */
#include "FrCLYKCZ.h"

#include "ClientDataset.h"
#include "DateEdit.h"
#include "FuelCommon.h"
#include "LookupEdit.h"
#include "OperationCatalogue.h"
#include "UnDM.h"
#include "common/PickerCatalogue.h"

#include <QDoubleSpinBox>
#include <QLineEdit>

#include <memory>

namespace fleet::client {

// ---- the dialog ------------------------------------------------------------------------------

TFrCLYKCZ::TFrCLYKCZ(QWidget* parent) : TEditDialog(parent) {
    setObjectName(QStringLiteral("FrCLYKCZ"));
    setWindowTitle(QStringLiteral("油卡充值"));
    SetRecord(op::FuelCardRecharge);
    SetFieldWidth(200);

    // The identifier is not sent; it names the recharge an edit replaces.
    AddFieldRow(EID, {u"编    号:", {}, u"编号", {}, kOffGrid});
    // Hidden because the user never types it. It keeps the loaded recharge's 编号 for SendRecord.
    EID->hide();
    // The card is chosen among cards in use and written to YKID.
    EYKH = UsePicker(
        Field<TLookupEdit>("EYKH", {u"卡    号:", u"YKID", u"油卡号", u"卡号不能为空!", {0, 0}}),
        Picker::FuelCardInUse);
    ECZJE = Field<QDoubleSpinBox>("ECZJE", {u"充值金额:", u"CZJE", u"充值金额", {}, {1, 0}});
    EJBR = UsePicker(Field<TLookupEdit>("EJBR", {u"经 办 人:", u"JBR", u"经办人", {}, {2, 0}}),
                     Picker::Staff);
    EDT = Field<TDateEdit>("EDT", {u"充值日期:", u"ZDDT", u"充值日期", u"充值日期无效!", {3, 0}});
    ECZDD = Field<QLineEdit>("ECZDD", {u"充值地点:", u"CZDD", u"充值地点", {}, {4, 0}});
    ECZDD->setMaxLength(20);
    ERemark = Field<QLineEdit>("ERemark", {u"备    注:", u"Remark", u"备注", {}, {5, 0}});
    ERemark->setMaxLength(200);
    NumberBox(ECZJE, QStringLiteral("元"));
    SetNameControl(EYKH);
    FormCreate();
}

// The recharge date defaults to the business date. For an edit, LoadRecord runs afterwards and
// overwrites it.
void TFrCLYKCZ::IniFrm() {
    EDT->setDate(BusinessDate);
}

// Sets the shown card number and keeps the card code in the lookup's help keyword. ResetModified
// then clears the change state, so a preset card alone is not an unsaved edit.
void TFrCLYKCZ::PresetCard(const QString& number, const QString& code) {
    EYKH->setText(number);
    EYKH->setHelpKeyword(code);
    ResetModified();
}

bool TFrCLYKCZ::LoadRecord(const QString& id) {
    ClientDataset data;
    // Guarded returns false when the query call fails; the id is quoted before it is appended to
    // the procedure name.
    if (!Guarded(this,
                 [&] { DM->QueryData(QStringLiteral("prTYKCZid_Sel ") + QuotedArg(id), data); }))
        return false;
    // No rows: the user is told, and false makes SbEditClick return without opening the dialog.
    if (data.rowCount() == 0) {
        ShowInfo(this, QStringLiteral("该充值记录不存在或已被删除!"));
        return false;
    }
    // Only the first returned row fills the dialog.
    FillFromRow(data, 0);
    return true;
}

// Checks run in order and stop at the first failure, focusing that field: a blank card number
// returns "卡号不能为空!" before the date is examined. The remaining lookup checks come last.
QString TFrCLYKCZ::CheckData() {
    if (EYKH->text().trimmed().isEmpty()) {
        EYKH->setFocus();
        return QStringLiteral("卡号不能为空!");
    }
    if (!EDT->date().isValid()) {
        EDT->setFocus();
        return QStringLiteral("充值日期无效!");
    }
    return CheckLookups();
}

int TFrCLYKCZ::SendRecord(const Record& record, QString& code, QString& msg) {
    fleet::Variant data;
    RecordToVariant(record, data);
    // msg goes in as the third argument of SetDataMsg: the replaced recharge's id in edit mode 2,
    // empty when adding.
    msg = EditMode == 2 ? EID->text().trimmed() : QString();
    const int status = SetDataMsg(OpCode(), data, msg);
    // code hands the caller EID's text as it stands after the write.
    code = EID->text();
    return status;
}

// ---- the list --------------------------------------------------------------------------------

ListScreenConfig TFrCLYKJL::Config() {
    ListScreenConfig c;
    c.formName = QStringLiteral("FrCLYKJL");
    c.caption = QStringLiteral("油卡充值");
    c.authCode = QStringLiteral("0702");
    c.selectProc = QStringLiteral("prTYKCZ_Sel");
    c.args = ListArgs::KeywordUserPeriod;
    c.keywordHint = QStringLiteral("油卡号");
    c.periodCaption = QStringLiteral("充值日期");
    c.columns = FuelColumns({
        {u"编号", 80},
        {u"充值日期", 90},
        {u"车牌号", 90},
        {u"油卡号", 140},
        {u"充值金额", 100, true},
        {u"充值地点", 150},
        {u"经办人", 80},
        {u"备注", 200},
    });
    c.actionAuth.print = QStringLiteral("070205");
    c.dialog = [](QWidget* parent) -> TEditDialog* { return new TFrCLYKCZ(parent); };
    c.remove.kind = ListDelete::Generic;
    c.remove.question = QStringLiteral("您确定要删除加油记录吗?");
    c.remove.table = 10;
    c.helpKeyword = QStringLiteral("油卡充值");
    c.hint = QStringLiteral("油卡充值");
    return c;
}

TFrCLYKJL::TFrCLYKJL(QWidget* parent) : TListScreen(Config(), parent) {
    // No period until the user gives one.
    EBedt->clear();
    EEndt->clear();
}

QStringList TFrCLYKJL::SelectArguments(const QString& keyword) const {
    // Example: with the keyword "123" and both boxes empty, the arguments are "123", "1899-12-30",
    // "1899-12-30".
    return {keyword, DateArg(EBedt), DateArg(EEndt)};
}

void TFrCLYKJL::SbAddClick() {
    // Adding requires "070201", editing "070202"; without the permission nothing opens.
    if (!Permitted(this, QStringLiteral("070201"))) return;
    auto dialog = std::make_unique<TFrCLYKCZ>(this);
    dialog->IniFrm();
    // No card is preset here; the user picks it in the dialog.
    dialog->EditMode = 1;
    if (dialog->exec() != mrOk) return;
    dialog.reset();
    // Nothing to reselect, since the new recharge's id is not known here.
    RefreshList({}, {});
}

void TFrCLYKJL::SbEditClick() {
    if (!Permitted(this, QStringLiteral("070202"))) return;
    const int row = cxGrid1->currentSourceRow();
    if (!ADOQuery1().isActive() || ADOQuery1().isEmpty() || row < 0) {
        ShowInfo(this, QStringLiteral("无数据可修改!"));
        return;
    }
    const QString id = ADOQuery1().text(row, u"编号").trimmed();
    auto dialog = std::make_unique<TFrCLYKCZ>(this);
    dialog->IniFrm();
    dialog->EditMode = 2;
    // A failed load returns early; the unique_ptr frees the dialog.
    if (!dialog->LoadRecord(id)) return;
    if (dialog->exec() != mrOk) return;
    dialog.reset();
    // Refreshes and passes the edited recharge's id.
    RefreshList({}, id);
}

} // namespace fleet::client
