/*
 * Holds the request dialog and the request list. The dialog builds each input with `Field`, which
 * takes a label, a record field, a list column, a message for an empty required field and a grid
 * position. `IniFrm` fills the flow and unit combos only on its first call. On saving,
 * `FillRecord` adds the flow and unit names, the user entering the request, and the start and end
 * as day numbers that join each date with its time. The list is set up entirely by `Config`. Its
 * one extra action, "派车", runs `SbDispatchClick`, which checks the row's state before it opens the
 * dispatch dialog.
 */
#include "FrCLSQ.h"

#include "ClientDataset.h"
#include "DateEdit.h"
#include "DispatchKit.h"
#include "FrCLPC.h"
#include "FrQuery.h"
#include "LookupEdit.h"
#include "OperationCatalogue.h"
#include "RecordField.h"
#include "UnDM.h"
#include "ValueCombo.h"
#include "common/ModuleCommon.h"
#include "common/PickerCatalogue.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <QToolButton>

namespace fleet::client {

namespace {

// Formats the box's date as yyyy-MM-dd for the list query; text that `TextToDate` cannot read
// gives an invalid QDate, whose `toString` is empty, so the argument is then "".
QString DateArgument(const TDateEdit* box) {
    return TextToDate(box->text()).toString(QStringLiteral("yyyy-MM-dd"));
}

// The only state that allows dispatch: the row's trimmed "状态" must equal this text exactly.
const QString kApproved = QStringLiteral("已审批");

} // namespace

// ---- dialog ----------------------------------------------------------------------------------

TFrCLSQAdd::TFrCLSQAdd(QWidget* parent) : TEditDialog(parent) {
    setObjectName(QStringLiteral("FrCLSQAdd"));
    setWindowTitle(QStringLiteral("用车人申请单"));
    SetRecord(op::VehicleRequest);

    // The request code is kept in a hidden field, so an edit sends the same `CCCode` back.
    AddFieldRow(EID, {{}, u"CCCode", u"编号", {}, kOffGrid});
    EID->hide();
    auto* heading = new QLabel(QStringLiteral("用车人申请单"), FieldParent());
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("font-size: 15pt; font-weight: bold;"));
    // The heading fills row 0 across all six grid columns, so the field rows start at row 1.
    FieldGrid()->addWidget(heading, 0, 0, 1, 6);

    // Fields created from here until `SetFieldWidth(0)` get this fixed width; the date fields
    // after that keep their own width.
    SetFieldWidth(170);
    ESQLC = Field<TValueCombo>("ESQLC", {u"审批流程:", u"SQLCID", {}, u"请选择审批流程!", {1, 0}});
    ESQBM = Field<TValueCombo>("ESQBM", {u"用车单位:", {}, {}, {}, {1, 1}});
    ESQR = UsePicker(
        Field<TLookupEdit>("ESQR", {u"申 请 人:", u"SQR", u"申请人", u"申请人不能为空!", {2, 0}}),
        Picker::Staff);
    ESQDH = Field<QLineEdit>("ESQDH", {u"联系手机:", u"SQDH", u"联系电话", {}, {2, 1}});
    SetFieldWidth(0);
    ESQDT = Field<TDateEdit>("ESQDT", {u"申请时间:", u"SQDT", u"申请日期", {}, {3, 0}});
    EBedt = Field<TDateEdit>("EBedt",
                             {u"预计用车开始时间:", u"SQBedt", u"预计用车开始时间", {}, {4, 0}});
    // The time box goes in the grid cell just after the start date in row 4, and the end time does
    // the same at column 5, so each date and time read as one value (see `DateTimeDayNumber`).
    EBeTi = TimeBox(FieldParent(), "EBeTi");
    FieldGrid()->addWidget(EBeTi, 4, 2);
    EEndt = Field<TDateEdit>("EEndt",
                             {u"预计用车结束时间:", u"SQEndt", u"预计用车结束时间", {}, {4, 1}});
    EEnTI = TimeBox(FieldParent(), "EEnTI");
    FieldGrid()->addWidget(EEnTI, 4, 5);
    ESQWZ = Field<QLineEdit>("ESQWZ", {u"接待位置:", u"SQWZ", u"接待位置", {}, {5, 0, 2}});
    ESQXL = Field<QLineEdit>("ESQXL", {u"路线:", u"SQXL", u"路线", {}, {6, 0, 2}});
    ESQDD = Field<QLineEdit>("ESQDD", {u"送达目的地:", u"SQDD", u"送达目的地", {}, {7, 0, 2}});
    ESQLD = Field<QLineEdit>("ESQLD", {u"同行领导:", u"SQLD", u"同行领导", {}, {8, 0}});
    ESQRS = Field<QLineEdit>("ESQRS", {u"人数:", u"SQRS", u"人数", {}, {8, 1}});
    ESQYY = Field<QPlainTextEdit>("ESQYY", {u"用车事由:", u"SQYY", u"用车事由", {}, {9, 0, 2}});
    ESQRemark =
        Field<QPlainTextEdit>("ESQRemark", {u"备    注:", u"SQRemark", u"备注", {}, {10, 0, 2}});
    for (QPlainTextEdit* memo : {ESQYY, ESQRemark}) {
        memo->setFixedHeight(60);
        // Tab moves to the next field instead of inserting a tab into the memo.
        memo->setTabChangesFocus(true);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    RzRapidFireButton2 = new QToolButton(FieldParent());
    RzRapidFireButton2->setObjectName(QStringLiteral("RzRapidFireButton2"));
    RzRapidFireButton2->setText(QStringLiteral("…"));
    RzRapidFireButton2->setToolTip(QStringLiteral("选择用车事由"));
    FieldGrid()->addWidget(RzRapidFireButton2, 9, 5, Qt::AlignTop);
    connect(RzRapidFireButton2, &QToolButton::clicked, this, [this] {
        // Cancelling the picker returns no value and leaves the typed reason untouched; a chosen
        // name replaces the whole reason.
        if (const auto reason = PickDictionaryName(this, QStringLiteral("用车原因")))
            ESQYY->setPlainText(*reason);
    });
    AddPlaceButton(ESQWZ, QStringLiteral("出发地点"), PlacePick::Replace);
    AddPlaceButton(ESQXL, QStringLiteral("途经地点"), PlacePick::Replace);
    // Pick-up place and route are replaced by a pick, while the destination has the picked place
    // appended, so several stops can be listed.
    AddPlaceButton(ESQDD, QStringLiteral("目的地"), PlacePick::Append);
    connect(ESQR, &TLookupEdit::Picked, this, [this](TFrQuery& picker, int row) {
        const ClientDataset& data = picker.ADOQuery1();
        // The phone is filled only when it is empty, so a number already typed is kept.
        if (ESQDH->text().trimmed().isEmpty()) ESQDH->setText(data.text(row, u"手机").trimmed());
        const int unit = ESQBM->findText(data.text(row, u"单位名称").trimmed());
        // The unit changes only when the picked person's unit name is one of the combo's entries;
        // otherwise the current unit stays.
        if (unit >= 0) ESQBM->setCurrentIndex(unit);
    });
    SetNameControl(ESQLC);
    // Runs after every field exists so that the form setup sees all of them.
    FormCreate();
}

void TFrCLSQAdd::IniFrm() {
    // The date and applicant are set on every call, but the applicant only when the box is empty,
    // so a name already shown is kept.
    ESQDT->setDate(BusinessDate);
    if (ESQR->text().trimmed().isEmpty()) ESQR->setText(LoginUserName);
    // The combos survive between calls, so the flow and unit lists are queried only once for each
    // dialog.
    if (listsFilled_) return;
    listsFilled_ = true;
    Guarded(this, [this] {
        if (!DM) throw std::runtime_error("no data module");
        ClientDataset flows;
        DM->QueryData(QStringLiteral("prTLCXD_Sel ''"), flows);
        QList<ComboItem> items;
        for (int r = 0; r < flows.rowCount(); ++r)
            if (flows.text(r, u"Prid").trimmed() == QStringLiteral("-1"))
                items.append(
                    {flows.text(r, u"流程名称").trimmed(), flows.text(r, u"编号").trimmed()});
        // The first flow is preselected; with no flows the combo gets no value and the required
        // check on the flow stops the save.
        ESQLC->setItems(items, items.isEmpty() ? QString() : items.first().value);
        QList<ComboItem> units = ComboItems(4);
        // A leading blank entry lets a request have no unit; `FillFromRow` falls back to it
        // through `std::max(0, …)`.
        units.prepend({QString(), QString()});
        ESQBM->setItems(units, QString());
    });
}

void TFrCLSQAdd::FillFromRow(const ClientDataset& data, int row) {
    TEditDialog::FillFromRow(data, row);
    if (row < 0 || row >= data.rowCount()) return;
    // The flow is matched by its name. A name that is not listed gives index -1, which leaves the
    // combo with no selection.
    ESQLC->setCurrentIndex(ESQLC->findText(data.text(row, u"流程名称").trimmed()));
    ESQBM->setCurrentIndex(std::max(0, ESQBM->findText(data.text(row, u"申请单位").trimmed())));
    ShowDateTime(data.dateTimeValue(row, u"预计用车开始时间"), EBedt, EBeTi);
    ShowDateTime(data.dateTimeValue(row, u"预计用车结束时间"), EEndt, EEnTI);
    // Filling a row for editing does not count as a change by the user.
    ResetModified();
}

QString TFrCLSQAdd::CheckData() {
    if (const QString problem = TEditDialog::CheckData(); !problem.isEmpty()) return problem;
    // Both dates must be valid before the check runs. The comparison uses date and time together:
    // on one day, a start of 09:00 and an end of 08:30 give a smaller end number, so the end is
    // rejected.
    if (EBedt->date().isValid() && EEndt->date().isValid() &&
        DateTimeDayNumber(EEndt, EEnTI) < DateTimeDayNumber(EBedt, EBeTi)) {
        EEndt->setFocus();
        return QStringLiteral("预计用车结束时间不能早于开始时间!");
    }
    return {};
}

void TFrCLSQAdd::FillRecord(Record& record) {
    TEditDialog::FillRecord(record);
    SetField(record, u"SQLCMC", ESQLC->currentText().trimmed());
    SetField(record, u"SQBMMC", ESQBM->currentText().trimmed());
    // Whoever enters the request is recorded as the session's user, whatever name is in the
    // applicant box.
    SetField(record, u"SQZDR", LoginUserName);
    SetField(record, u"SQZDID", LoginUserID);
    // Each time is stored as one floating-point day number that joins the date and its time box.
    record.setDouble("SQBedt", DateTimeDayNumber(EBedt, EBeTi));
    record.setDouble("SQEndt", DateTimeDayNumber(EEndt, EEnTI));
}

// ---- list ------------------------------------------------------------------------------------

ListScreenConfig TFrCLSQ::Config() {
    ListScreenConfig c;
    c.formName = QStringLiteral("FrCLSQ");
    c.caption = QStringLiteral("用车申请");
    c.authCode = QStringLiteral("0501");
    c.selectProc = QStringLiteral("prTCLSQ_Sel");
    c.args = ListArgs::KeywordUserPeriod;
    c.keywordHint = QStringLiteral("查询关键字：'申请单位''申请人','用车原因'");
    c.periodCaption = QStringLiteral("申请日期");
    // Column aliases and widths in the order the grid shows them.
    const std::pair<const char16_t*, int> columns[] = {
        {u"编号", 97},
        {u"状态", 70},
        {u"流程名称", 118},
        {u"当前步骤", 107},
        {u"申请单位", 109},
        {u"申请人", 79},
        {u"申请日期", 130},
        {u"预计用车开始时间", 129},
        {u"预计用车结束时间", 130},
        {u"接待位置", 89},
        {u"路线", 83},
        {u"送达目的地", 117},
        {u"同行领导", 114},
        {u"人数", 91},
        {u"联系电话", 149},
        {u"用车事由", 134},
        {u"备注", 200},
    };
    for (const auto& [alias, width] : columns)
        c.columns.append({QString::fromUtf16(alias), {}, width});
    c.tableName = QStringLiteral("TCLSQ");
    c.dialog = [](QWidget* parent) -> TEditDialog* { return new TFrCLSQAdd(parent); };
    c.remove.kind = ListDelete::Record;
    c.remove.question = QStringLiteral("您确定要删除申请人:\"{申请人}\"的用车申请单吗?");
    c.remove.opCode = op::VehicleRequest;
    // Deletion sends the row's "编号" as the record's `CCCode`.
    c.remove.fields = {{QStringLiteral("CCCode"), QStringLiteral("编号")}};
    c.actions = {
        {QStringLiteral("SbDispatch"), QStringLiteral("派车[F9]"), QStringLiteral("0504101"),
         [](TListScreen& s) { static_cast<TFrCLSQ&>(s).SbDispatchClick(); }, Qt::Key_F9,
         QStringLiteral("派"), QStringLiteral("派车")},
    };
    c.helpKeyword = QStringLiteral("用车申请");
    return c;
}

TFrCLSQ::TFrCLSQ(QWidget* parent) : TListScreen(Config(), parent) {}

QStringList TFrCLSQ::SelectArguments(const QString& keyword) const {
    // The order matters: `prTCLSQ_Sel` takes the keyword, the period start, the period end and
    // then the user.
    return {keyword, DateArgument(EBedt), DateArgument(EEndt), LoginUserID.trimmed()};
}

void TFrCLSQ::SbDispatchClick() {
    const int row = cxGrid1->currentSourceRow();
    // A list that was never queried, or one with no current row, has nothing to dispatch.
    if (!ADOQuery1().isActive() || row < 0) {
        ShowInfo(this, QStringLiteral("无用车申请单!"));
        return;
    }
    const QString state = ADOQuery1().text(row, u"状态").trimmed();
    if (state != kApproved) {
        // The message shows the row's actual state, for example a request still waiting at a step.
        ShowInfo(this, QStringLiteral("该申请单%1，审批通过后才能派车!").arg(state));
        return;
    }
    OpenDispatchForRequest(this, ADOQuery1().text(row, u"编号").trimmed());
}

} // namespace fleet::client
