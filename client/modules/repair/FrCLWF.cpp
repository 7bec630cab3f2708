/*
 * Builds the second-level maintenance screen, shaped like the routine maintenance one. Config
 * supplies the list's procedure, columns, deletion prompt and a factory for TFrCLWFAdd, and
 * TFrCLWF passes it straight to TListScreen. The dialog's constructor lays out the fields, and
 * IniFrm presets the three dates for an add. An edit reloads the record by identifier through
 * LoadRecord before the user sees it, and no CheckData beyond the common one is added.
 */
#include "FrCLWF.h"

#include "ClientDataset.h"
#include "DateEdit.h"
#include "LookupEdit.h"
#include "OperationCatalogue.h"
#include "RepairKit.h"
#include "Session.h"
#include "UnDM.h"
#include "common/PickerCatalogue.h"

#include <QDoubleValidator>
#include <QPlainTextEdit>

namespace fleet::client {

TFrCLWFAdd::TFrCLWFAdd(QWidget* parent) : TEditDialog(parent) {
    setObjectName(QStringLiteral("FrCLWFAdd"));
    setWindowTitle(QStringLiteral("二维管理"));
    SetRecord(op::SecondLevelMaintenance);
    SetIdMessage(QStringLiteral("编号不能为空,请退出后重试!"));
    SetFieldWidth(200);
    AddFieldRow(EID, {u"编    号:", u"WFCode", u"编号", {}, {0, 0}});
    ECPH = UsePicker(
        Field<TLookupEdit>("ECPH",
                           {u"车 牌 号:", u"CLid", u"车牌号", u"车牌号不能为空!", {0, 1}, u"CLID"}),
        Picker::Vehicle);
    EJBR = UsePicker(Field<TLookupEdit>("EJBR", {u"经 办 人:", u"JBR", u"经办人", {}, {1, 0}}),
                     Picker::Staff);
    // The handling date carries no empty message, while the maintenance date and the next date
    // both do.
    EJBDT = Field<TDateEdit>("EJBDT", {u"经办日期:", u"JBDT", u"经办日期", {}, {1, 1}});
    EWFDT = Field<TDateEdit>("EWFDT",
                             {u"维护日期:", u"WFDT", u"维护日期", u"维护日期不能为空!", {2, 0}});
    EXCDT = Field<TDateEdit>(
        "EXCDT", {u"下次维护日期:", u"XCDt", u"下次维护日期", u"下次维护日期不能为空!", {2, 1}});
    // The grade is chosen from the dictionary group named by the string rather than from a fixed
    // picker.
    EPDDJ = UseDictionaryPicker(
        Field<TLookupEdit>("EPDDJ", {u"评定等级:", u"PDDJ", u"评定等级", {}, {3, 0}}),
        QStringLiteral("评定等级"));
    EWFJE = Field<QLineEdit>("EWFJE", {u"维护金额:", u"WFJE", u"维护金额", {}, {3, 1}});
    // Only the amount gets a validator: 0 up to 1e9, two decimals.
    EWFJE->setValidator(new QDoubleValidator(0, 1e9, 2, EWFJE));
    EWFDW =
        UsePicker(Field<TLookupEdit>("EWFDW", {u"单位名称:", u"WFDW", u"单位名称", {}, {4, 0, 2}}),
                  Picker::RepairUnit);
    EMS = Field<QPlainTextEdit>("EMS", {u"维护描述:", u"WFMS", u"维护描述", {}, {5, 0, 2}});
    EMS->setFixedHeight(90);
    EMS->setTabChangesFocus(true);
    // The description is capped at kShortMemoLength; unlike the routine maintenance dialog, no
    // button appends dictionary text to it.
    LimitMemo(EMS, kShortMemoLength);
    ERemark = Field<QLineEdit>("ERemark", {u"备    注:", u"Remark", u"备注", {}, {6, 0, 2}});
    SetNameControl(ECPH);
    FormCreate();
}

void TFrCLWFAdd::IniFrm() {
    EJBDT->setDate(BusinessDate);
    EWFDT->setDate(BusinessDate);
    // Example: a business date on day 1 of a 31-day month with SysBYDay at 30 gives day 31.
    EXCDT->setDate(BusinessDate.addDays(SysParams.SysBYDay));
}

void TFrCLWFAdd::LoadRecord(const QString& id) {
    ClientDataset row;
    // On a failed read, the fields and the modified state stay as they were.
    if (!LoadById(QStringLiteral("prTWFID_Sel"), id, row)) return;
    TEditDialog::FillFromRow(row, 0);
    // The amount is rewritten through Money after the common fill so it shows in money format.
    EWFJE->setText(Money(row.doubleValue(0, u"维护金额")));
    // Last, so loaded values don't count as user edits.
    ResetModified();
}

void TFrCLWFAdd::FillFromRow(const ClientDataset& data, int row) {
    // Only the identifier comes from the list row; LoadRecord rereads everything else.
    LoadRecord(data.text(row, u"编号"));
}

ListScreenConfig TFrCLWF::Config() {
    ListScreenConfig c;
    c.formName = QStringLiteral("FrCLWF");
    c.caption = QStringLiteral("二维管理");
    c.authCode = QStringLiteral("0606");
    c.selectProc = QStringLiteral("prTWF_Sel");
    c.args = ListArgs::KeywordUserPeriod;
    c.keywordHint = QStringLiteral("查询关键字：'车牌号','维护描述','单位名称'");
    c.periodCaption = QStringLiteral("维护日期");
    const auto col = [](const char16_t* name, int width, bool sum = true) {
        return GridColumn{QString::fromUtf16(name), {}, width, true, sum};
    };
    // Every column here keeps the default sum flag of true.
    c.columns = {col(u"编号", 90),          col(u"车牌号", 90),    col(u"归属部门", 100),
                 col(u"维护金额", 80),      col(u"评定等级", 70),  col(u"维护日期", 90),
                 col(u"下次维护日期", 100), col(u"维护描述", 220), col(u"单位名称", 160),
                 col(u"经办日期", 90),      col(u"经办人", 70),    col(u"备注", 160)};
    c.tableName = QStringLiteral("TCLWF");
    // The list creates a fresh TFrCLWFAdd through this factory each time it needs one.
    c.dialog = [](QWidget* parent) -> TEditDialog* { return new TFrCLWFAdd(parent); };
    c.remove.kind = ListDelete::Generic;
    c.remove.question = QStringLiteral("您确定要删除车辆:\"{车牌号}\"编号:\"{编号}\"的维修单吗?");
    c.remove.table = 27;
    return c;
}

TFrCLWF::TFrCLWF(QWidget* parent) : TListScreen(Config(), parent) {}

} // namespace fleet::client
