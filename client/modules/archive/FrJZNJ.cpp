/*
 * Builds the licence-inspection dialog and the list screen that opens it. The constructor binds
 * each control to a record field and a list column. IniFrm seeds the two dates. CheckData adds a
 * date-order rule after the base checks. FillRecord runs the base fill first and then overwrites
 * JSID, so the driver's code is what gets sent. The list's config names the select procedure, the
 * columns, the dialog factory and a record delete keyed by the 编号 column.
 */
#include "FrJZNJ.h"

#include "DateEdit.h"
#include "LookupEdit.h"
#include "OperationCatalogue.h"
#include "RecordField.h"
#include "UnDM.h"
#include "common/PickerCatalogue.h"

#include <QLineEdit>

namespace fleet::client {

// ---- dialog ----------------------------------------------------------------------------------

TFrJZNJAdd::TFrJZNJAdd(QWidget* parent) : TEditDialog(parent) {
    setObjectName(QStringLiteral("FrJZNJAdd"));
    setWindowTitle(QStringLiteral("驾照年检"));

    SetRecord(op::LicenceInspection);
    SetFieldWidth(300); // the vehicle office's name is long
    // The code row binds JZCode to the 编号 column and has no emptiness message, so the base checks
    // do not demand it.
    AddFieldRow(EID, {u"编    号:", u"JZCode", u"编号", {}, {0, 0}});
    // The record carries the driver's code (`FillRecord`).
    EJSY = UsePicker(
        Field<TLookupEdit>(
            "EJSY",
            {u"驾 驶 员:", {}, u"驾驶员", u"请选择驾驶员,驾驶员不能为空!", {1, 0}, u"JSID"}),
        Picker::Driver);
    // The inspection and next-inspection dates are both required through their messages; their
    // order is checked separately in CheckData.
    ENJDT = Field<TDateEdit>(
        "ENJDT", {u"年检日期:", u"NSDT", u"年检日期", u"请输入年检日期,年检日期不能为空!", {2, 0}});
    EXCNJ = Field<TDateEdit>("EXCNJ", {u"下次年检日期:",
                                       u"XCDT",
                                       u"下次年检日期",
                                       u"请输入下次年检日期,下次年检日期不能为空!",
                                       {3, 0}});
    ENJDW = UsePicker(
        Field<TLookupEdit>(
            "ENJDW",
            {u"年检单位:", u"NSDW", u"年检单位", u"请选择年检单位,年检单位不能为空!", {4, 0}}),
        Picker::InspectionBody);
    ERemark = Field<QLineEdit>("ERemark", {u"备    注:", u"Remark", u"备注", {}, {5, 0}});
    SetNameControl(EJSY);
    FormCreate();
}

void TFrJZNJAdd::IniFrm() {
    // The next inspection defaults to one year after the business date; for 29 February, addYears
    // lands on 28 February in a non-leap year.
    ENJDT->setDate(BusinessDate);
    EXCNJ->setDate(BusinessDate.addYears(1));
}

QString TFrJZNJAdd::CheckData() {
    // The base check runs first, so a missing required field is reported before the date-order
    // problem.
    const QString problem = TEditDialog::CheckData();
    if (!problem.isEmpty()) return problem;
    // Equal dates pass; only a next date strictly earlier than the inspection date fails, with the
    // focus moved to that box.
    if (EXCNJ->date() < ENJDT->date()) {
        EXCNJ->setFocus();
        return QStringLiteral("下次年检日期不能早于年检日期!");
    }
    return {};
}

void TFrJZNJAdd::FillRecord(Record& record) {
    TEditDialog::FillRecord(record);
    // HelpKeyword holds a code only when a driver was picked; when it is blank, the trimmed typed
    // text is sent as JSID instead.
    const QString code = EJSY->HelpKeyword().trimmed();
    SetField(record, u"JSID", code.isEmpty() ? EJSY->text().trimmed() : code);
}

// ---- list ------------------------------------------------------------------------------------

ListScreenConfig TFrJZNJ::Config() {
    ListScreenConfig c;
    c.formName = QStringLiteral("FrJZNJ");
    c.caption = QStringLiteral("驾照年检");
    c.authCode = QStringLiteral("0305");
    c.selectProc = QStringLiteral("prTJZNJ_Sel");
    c.args = ListArgs::KeywordUserPeriod;
    c.keywordHint = QStringLiteral("查询关键字：'驾驶员'");
    c.periodCaption = QStringLiteral("年检日期");
    c.columns = {
        {QStringLiteral("编号"), {}, 90},      {QStringLiteral("单位"), {}, 120},
        {QStringLiteral("部门"), {}, 100},     {QStringLiteral("驾驶员"), {}, 80},
        {QStringLiteral("年检日期"), {}, 90},  {QStringLiteral("下次年检日期"), {}, 100},
        {QStringLiteral("年检单位"), {}, 260}, {QStringLiteral("备注"), {}, 200},
    };
    c.tableName = QStringLiteral("TJZNJ");
    c.dialog = [](QWidget* parent) -> TEditDialog* { return new TFrJZNJAdd(parent); };
    c.remove.kind = ListDelete::Record;
    c.remove.question = QStringLiteral("您确定要删除驾驶员:\"{驾驶员}\"的年检记录吗?");
    c.remove.opCode = op::LicenceInspection;
    c.remove.fields = {{QStringLiteral("JZCode"), QStringLiteral("编号")}};
    return c;
}

// Config is static, so the base can be built from it before this class's members exist.
TFrJZNJ::TFrJZNJ(QWidget* parent) : TListScreen(Config(), parent) {}

} // namespace fleet::client
