/*
 * Builds the edit dialogs for accidents, licences, violations, vehicle and driver fees and
 * supplies on top of `TEditDialog`. Each constructor places its bound fields on the grid, sets the
 * name control and ends with `FormCreate`. `TLoadedEditDialog` rereads a record through its load
 * procedure by identifier rather than using the grid row, and on renewal keeps the new record's
 * identifier while `StartRenewal` moves the dates on. Amount boxes carry a two-decimal validator,
 * which `FormatAmounts` uses to find and reformat them after a fill, always before
 * `ResetModified`. Each `CheckData` stops at the first problem it finds and defers to
 * `TEditDialog::CheckData` only when all its own checks pass.
 */
#include "CostDialogs.h"

#include "ClientDataset.h"
#include "CodeTexts.h"
#include "DateEdit.h"
#include "LookupEdit.h"
#include "OperationCatalogue.h"
#include "UnDM.h"
#include "ValueCombo.h"
#include "common/PickerCatalogue.h"
#include "repair/RepairKit.h"

#include <QDoubleValidator>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace fleet::client {

namespace {

/// Characters of the accident description that fit its 5,000-byte field in GBK.
constexpr int kAccidentTextLength = 2500;

/// A date box that holds no date: its message, focusing it; "" when it holds one.
QString DateRequired(TDateEdit* box, const QString& message) {
    // Any invalid date yields the message, and focus moves to the box so the user lands on the
    // field to correct.
    if (box->date().isValid()) return {};
    box->setFocus();
    return message;
}

/// The amount boxes of a filled dialog with their cents ("50" from the list shows "50.00").
void FormatAmounts(QWidget* dialog) {
    // Only line edits holding a `QDoubleValidator`, which `AmountBox` installs, are reformatted;
    // empty ones are skipped and stay empty.
    for (QLineEdit* box : dialog->findChildren<QLineEdit*>())
        if (qobject_cast<const QDoubleValidator*>(box->validator()) && !box->text().isEmpty())
            box->setText(Money(GridNumber(box->text())));
}

QLineEdit* AmountBox(QLineEdit* box) {
    // Accepts 0 to 1e9 with at most two decimals; the box owns the validator, and returning the
    // box lets a `Field` call be wrapped in place.
    box->setValidator(new QDoubleValidator(0, 1e9, 2, box));
    return box;
}

} // namespace

// ---- loaded by identifier --------------------------------------------------------------------

void TLoadedEditDialog::LoadRecord(const QString& id) {
    ClientDataset row;
    // A failed load returns without touching the controls or the modified state.
    if (!LoadById(loadProcedure_, id, row)) return;
    // The base fill is called directly, because this class's own `FillFromRow` would load by
    // identifier again and recurse.
    TEditDialog::FillFromRow(row, 0);
    AfterLoad(row);
    FormatAmounts(this);
    // Reset comes last so that `AfterLoad` and the cent formatting are not counted as user edits.
    ResetModified();
}

void TLoadedEditDialog::FillFromRow(const ClientDataset& data, int row) {
    // Only the grid row's `编号` is used; the whole record comes from the load procedure.
    LoadRecord(data.text(row, u"编号"));
}

void TLoadedEditDialog::LoadForRenewal(const QString& id) {
    // `EID` is saved before the load overwrites it and restored afterwards, so the new record
    // keeps the identifier it was started with; `StartRenewal` then works on the loaded values.
    const QString provisional = EID->text();
    LoadRecord(id);
    EID->setText(provisional);
    StartRenewal();
}

// ---- accidents -------------------------------------------------------------------------------

TFrCLSGAdd::TFrCLSGAdd(QWidget* parent) : TEditDialog(parent) {
    setObjectName(QStringLiteral("FrCLSGAdd"));
    setWindowTitle(QStringLiteral("车辆事故"));
    SetRecord(op::Accident);
    SetIdMessage(QStringLiteral("编号不能为空!请退出后重试!"));
    SetFieldWidth(180);
    // Here the identifier is a visible grid field, whereas the loaded dialogs bind it off the grid
    // and hide it.
    AddFieldRow(EID, {u"编    号:", u"SGCode", u"编号", {}, {0, 0}});
    ECPH = UsePicker(
        Field<TLookupEdit>(
            "ECPH",
            {u"车 牌 号:", u"CLID", u"车牌号", u"请选择车牌号,车牌号不能空!", {0, 1}, u"CLID"}),
        Picker::Vehicle);
    EJSY = UsePicker(
        Field<TLookupEdit>(
            "EJSY",
            {u"驾 驶 员:", u"SJID", u"驾驶员", u"请选择驾驶员,驾驶员不能为空!", {1, 0}, u"SJID"}),
        Picker::Driver);
    EDt = Field<TDateEdit>("EDt", {u"事故日期:", u"SGDT", u"事故日期", {}, {1, 1}});
    EXCJJ = Field<QLineEdit>("EXCJJ", {u"现场交警:", u"XCJJ", u"现场交警", {}, {2, 0}});
    ESHCD = Field<QLineEdit>("ESHCD", {u"损坏程度:", u"SHCD", u"损坏程度", {}, {2, 1}});
    ESSJE = AmountBox(Field<QLineEdit>("ESSJE", {u"损失金额:", u"SSJE", u"损失金额", {}, {3, 0}}));
    ELPJE = AmountBox(Field<QLineEdit>("ELPJE", {u"理赔金额:", u"LPJE", u"理赔金额", {}, {3, 1}}));
    EDFCP = Field<QLineEdit>("EDFCP", {u"对方车牌号:", u"DFCP", u"对方车牌", {}, {4, 0}});
    EDFXM = Field<QLineEdit>("EDFXM", {u"对方姓名:", u"DFXM", u"对方姓名", {}, {4, 1}});
    EDFDH = Field<QLineEdit>("EDFDH", {u"对方电话:", u"DFDH", u"对方电话", {}, {5, 0}});
    EDFCX = Field<QLineEdit>("EDFCX", {u"对方车型:", u"DFCX", u"对方车型", {}, {5, 1}});
    EDFDW = Field<QLineEdit>("EDFDW", {u"对方单位:", u"DFDW", u"对方单位", {}, {6, 0, 2}});
    EDFSHCD =
        Field<QLineEdit>("EDFSHCD", {u"对方损坏程度:", u"DFSH", u"对方损坏程度", {}, {7, 0, 2}});
    ESGDD = Field<QLineEdit>("ESGDD", {u"事故地点:", u"SGDD", u"事故地点", {}, {8, 0, 2}});
    ESGMS = Field<QPlainTextEdit>("ESGMS", {u"事故描述:", u"SGMS", u"事故描述", {}, {9, 0, 2}});
    ESGMS->setFixedHeight(110);
    // Tab leaves the description instead of inserting a tab character.
    ESGMS->setTabChangesFocus(true);
    LimitMemo(ESGMS, kAccidentTextLength);
    EYYSS = Field<QLineEdit>("EYYSS", {u"人员损伤:", u"RYSS", u"人员损伤", {}, {10, 0, 2}});
    ESGRD = Field<QLineEdit>("ESGRD", {u"事故认定:", u"SGRD", u"事故认定", {}, {11, 0, 2}});
    ERemark = Field<QLineEdit>("ERemark", {u"备    注:", u"Remark", u"备注", {}, {12, 0, 2}});
    SetNameControl(ECPH);
    FormCreate();
}

void TFrCLSGAdd::FillFromRow(const ClientDataset& data, int row) {
    // Accidents fill straight from the grid row rather than reloading; amounts are then formatted
    // and the modified state reset, so the formatting does not count as an edit.
    TEditDialog::FillFromRow(data, row);
    FormatAmounts(this);
    ResetModified();
}

void TFrCLSGAdd::IniFrm() {
    // A new accident defaults to the business date.
    EDt->setDate(BusinessDate);
}

QString TFrCLSGAdd::CheckData() {
    // Without an identifier, the field checks are skipped and the base check decides. Otherwise
    // the vehicle, the driver and the accident date are checked in that order, and the first
    // problem is returned.
    if (EID->text().trimmed().isEmpty()) return TEditDialog::CheckData();
    QString problem = RequiredProblem(ECPH);
    if (problem.isEmpty()) problem = RequiredProblem(EJSY);
    if (problem.isEmpty()) problem = DateRequired(EDt, QStringLiteral("事故日期无效,请重新选择!"));
    return problem.isEmpty() ? TEditDialog::CheckData() : problem;
}

void TFrCLSGAdd::FillRecord(Record& record) {
    TEditDialog::FillRecord(record);
    // Both amounts are rewritten after the base fill, so the stored text is always in the "0.00"
    // form; for example, "12.5" is stored as "12.50".
    record.setText("SSJE", Money(GridNumber(ESSJE->text())).toStdString());
    record.setText("LPJE", Money(GridNumber(ELPJE->text())).toStdString());
    // The damage text is trimmed and cut to its first 20 characters, replacing whatever the base
    // fill wrote.
    record.setText("SHCD", ESHCD->text().trimmed().left(20).toStdString());
    // An invalid accident date is written as this fixed date text instead of being left to the
    // binding.
    if (!EDt->date().isValid()) record.setText("SGDT", "1899-12-30");
}

// ---- licences --------------------------------------------------------------------------------

TFrCLZZAdd::TFrCLZZAdd(QWidget* parent) : TLoadedEditDialog(parent) {
    setObjectName(QStringLiteral("FrCLZZAdd"));
    setWindowTitle(QStringLiteral("车辆证照"));
    SetRecord(op::VehicleLicence);
    SetLoadProcedure(QStringLiteral("prTCLZZID_Sel"));
    SetIdMessage(QStringLiteral("编号不能为空,请退出后重试!"));
    SetFieldWidth(180);
    // The identifier is bound but kept off the grid and hidden, so it is saved without being
    // shown.
    AddFieldRow(EID, {{}, u"ZZCode", u"编号", {}, kOffGrid});
    EID->hide();
    ECPH = UsePicker(
        Field<TLookupEdit>("ECPH",
                           {u"车 牌 号:", u"CLID", u"车牌号", u"车牌号不能为空!", {0, 0}, u"CLID"}),
        Picker::Vehicle);
    EZZLB = UseDictionaryPicker(
        Field<TLookupEdit>("EZZLB", {u"证照名称:", u"ZZLB", u"证照名称", {}, {0, 1}}),
        QStringLiteral("车辆证照"));
    EJFFS = Field<TValueCombo>("EJFFS", {u"证照类型:", u"JFFS", u"JFFS", {}, {1, 0}});
    EJFFS->setItems(kLicenceKinds, 1);
    EXCDT = Field<TDateEdit>("EXCDT", {u"下次检验日期:", u"XCDT", u"下次检验日期", {}, {1, 1}});
    EJYFY = AmountBox(Field<QLineEdit>("EJYFY", {u"证照费用:", u"JYFY", u"证照费用", {}, {2, 0}}));
    EJYDT = Field<TDateEdit>("EJYDT", {u"生效日期:", u"JYDT", u"生效日期", {}, {2, 1}});
    EZZHM = Field<QLineEdit>("EZZHM", {u"证照号码:", u"ZZHM", u"证照号码", {}, {3, 0}});
    EJYDW = UsePicker(Field<TLookupEdit>("EJYDW", {u"发证单位:", u"JYDW", u"发证单位", {}, {3, 1}}),
                      Picker::IssuingUnit);
    EJBDT = Field<TDateEdit>("EJBDT", {u"经办日期:", u"JBDT", u"经办日期", {}, {4, 0}});
    EJBR = UsePicker(Field<TLookupEdit>("EJBR", {u"经 办 人:", u"JBR", u"经办人", {}, {4, 1}}),
                     Picker::Staff);
    ERemark = Field<QLineEdit>("ERemark", {u"备    注:", u"Remark", u"备注", {}, {5, 0, 2}});
    connect(EJFFS, &QComboBox::currentIndexChanged, this, [this] {
        // Any kind other than "0" carries a next inspection date; kind "0" clears and disables it,
        // so no leftover date is saved.
        const bool periodic = EJFFS->value() != QStringLiteral("0");
        if (!periodic) EXCDT->clear();
        EXCDT->setEnabled(periodic);
    });
    SetNameControl(ECPH);
    FormCreate();
}

void TFrCLZZAdd::IniFrm() {
    EJYDT->setDate(BusinessDate);
    EJBDT->setDate(BusinessDate);
    // The next inspection defaults to twelve months after the business date.
    EXCDT->setDate(BusinessDate.addMonths(12));
}

void TFrCLZZAdd::StartRenewal() {
    // The old next-inspection date is read first because it is overwritten below.
    const QDate due = EXCDT->date();
    // The renewal takes effect when the old licence fell due, or on the business date if that date
    // is invalid. Then, for a kind other than "0", the new due date is twelve months after the
    // effective date: due in month M gives effective M and due M+12.
    EJYDT->setDate(due.isValid() ? due : BusinessDate);
    EJBDT->setDate(BusinessDate);
    if (EJFFS->value() != QStringLiteral("0")) EXCDT->setDate(EJYDT->date().addMonths(12));
}

QString TFrCLZZAdd::CheckData() {
    if (EID->text().trimmed().isEmpty()) return TEditDialog::CheckData();
    QString problem = RequiredProblem(ECPH);
    if (problem.isEmpty()) problem = DateRequired(EJYDT, QStringLiteral("生效日期无效!"));
    // Only kind "1" requires a valid next-inspection date, even though the box stays enabled for
    // every kind except "0".
    if (problem.isEmpty() && EJFFS->value() == QStringLiteral("1"))
        problem = DateRequired(EXCDT, QStringLiteral("下次检验日期无效!"));
    return problem.isEmpty() ? TEditDialog::CheckData() : problem;
}

void TFrCLZZAdd::FillRecord(Record& record) {
    TEditDialog::FillRecord(record);
    // The maker and the making date come from the session on every save, not from a form control.
    record.setText("ZDR", LoginUserName.toStdString());
    record.setText("ZDDT", BusinessDate.toString(QStringLiteral("yyyy-MM-dd")).toStdString());
}

// ---- violations ------------------------------------------------------------------------------

TFrCLWZAdd::TFrCLWZAdd(QWidget* parent) : TLoadedEditDialog(parent) {
    setObjectName(QStringLiteral("FrCLWZAdd"));
    setWindowTitle(QStringLiteral("车辆违章"));
    SetRecord(op::Violation);
    SetLoadProcedure(QStringLiteral("prTWZID_Sel"));
    SetIdMessage(QStringLiteral("编号不能为空,请退出后重试!"));
    SetFieldWidth(180);
    AddFieldRow(EID, {{}, u"WZCode", u"编号", {}, kOffGrid});
    // As with licences, the violation number is bound but hidden.
    EID->hide();
    ECPH = UsePicker(
        Field<TLookupEdit>("ECPH",
                           {u"车 牌 号:", u"CLID", u"车牌号", u"车牌号不能为空!", {0, 0}, u"CLID"}),
        Picker::Vehicle);
    ESJ = UsePicker(
        Field<TLookupEdit>("ESJ",
                           {u"驾 驶 员:", u"SJID", u"驾驶员", u"驾驶员不能为空!", {0, 1}, u"SJID"}),
        Picker::Driver);
    // Enter in the date moves to the points, from the points to the violation.
    EWZDT = Field<TDateEdit>("EWZDT", {u"违章日期:", u"WZDT", u"违章日期", {}, {1, 0}});
    EKF = Field<QSpinBox>("EKF", {u"扣    分:", u"KF", u"扣分", {}, {1, 1}});
    EKF->setRange(0, 100);
    EWZXM = UseDictionaryPicker(
        Field<TLookupEdit>("EWZXM", {u"违章项目:", u"WZXM", u"违章项目", {}, {2, 0}}),
        QStringLiteral("违章项目"));
    EFKJE = AmountBox(Field<QLineEdit>("EFKJE", {u"罚款金额:", u"FKJE", u"罚款金额", {}, {2, 1}}));
    EWZDW =
        UsePicker(Field<TLookupEdit>("EWZDW", {u"执行单位:", u"ZXDW", u"执行单位", {}, {3, 0, 2}}),
                  Picker::EnforcingUnit);
    EWZDZ = Field<QLineEdit>("EWZDZ", {u"违章地址:", u"DZ", u"违章地址", {}, {4, 0, 2}});
    EWZDZ->setMaxLength(200);
    ERemark = Field<QLineEdit>("ERemark", {u"备    注:", u"Remark", u"备注", {}, {5, 0, 2}});
    SetNameControl(ECPH);
    FormCreate();
}

void TFrCLWZAdd::IniFrm() {
    // A new violation defaults to the business date.
    EWZDT->setDate(BusinessDate);
}

QString TFrCLWZAdd::CheckData() {
    // The checks run on the vehicle, then the violation date, then the driver; the first failure
    // is returned.
    if (EID->text().trimmed().isEmpty()) return TEditDialog::CheckData();
    QString problem = RequiredProblem(ECPH);
    if (problem.isEmpty()) problem = DateRequired(EWZDT, QStringLiteral("违章日期无效!"));
    if (problem.isEmpty()) problem = RequiredProblem(ESJ);
    return problem.isEmpty() ? TEditDialog::CheckData() : problem;
}

// ---- vehicle and driver fees -----------------------------------------------------------------

TFeeDialog::TFeeDialog(QWidget* parent, bool driver) : TLoadedEditDialog(parent) {
    // Only the shared fields are built here; each subclass sets its object name, title and load
    // procedure and then calls `FormCreate`.
    SetRecord(driver ? op::DriverFee : op::VehicleFee);
    SetIdMessage(QStringLiteral("编号不能为空,请退出后重试!"));
    SetFieldWidth(180);
    AddFieldRow(EID, {{}, u"GFCode", u"编号", {}, kOffGrid});
    EID->hide();
    // Driver fees pick a driver and a driver-fee dictionary entry and hold `EZPHM` off the grid
    // and hidden. Vehicle fees pick a vehicle, a vehicle-fee entry and a charging unit, and leave
    // `EJSY` and `EZPHM` null. The two branches put the shared members in different cells.
    if (driver) {
        EJSY = UsePicker(
            Field<TLookupEdit>(
                "EJSY", {u"驾 驶 员:", u"SJID", u"驾驶员", u"驾驶员不能为空!", {0, 0}, u"SJID"}),
            Picker::Driver);
        EGF = UseDictionaryPicker(
            Field<TLookupEdit>("EGF", {u"费用名称:", u"FB", u"费用名称", {}, {0, 1}}),
            QStringLiteral("司机规费"));
        EJE = AmountBox(Field<QLineEdit>("EJE", {u"金    额:", u"JE", u"金额", {}, {1, 0}}));
        EDT = Field<TDateEdit>("EDT", {u"经办日期:", u"DT", u"经办日期", {}, {1, 1}});
        EJBR = UsePicker(Field<TLookupEdit>("EJBR", {u"经 办 人:", u"JBR", u"经办人", {}, {2, 0}}),
                         Picker::Staff);
        EZPHM = Field<QLineEdit>("EZPHM", {u"支票号码:", u"ZPHM", u"支票号码", {}, kOffGrid});
        EZPHM->setMaxLength(50);
        EZPHM->hide();
    } else {
        ECPH = UsePicker(
            Field<TLookupEdit>(
                "ECPH", {u"车 牌 号:", u"CLID", u"车牌号", u"车牌号不能为空!", {0, 0}, u"CLID"}),
            Picker::Vehicle);
        EGF = UseDictionaryPicker(
            Field<TLookupEdit>("EGF", {u"费用名称:", u"FB", u"费用名称", {}, {0, 1}}),
            QStringLiteral("车辆规费"));
        EDT = Field<TDateEdit>("EDT", {u"缴费日期:", u"DT", u"缴费日期", {}, {1, 0}});
        EJBR = UsePicker(Field<TLookupEdit>("EJBR", {u"经 办 人:", u"JBR", u"经办人", {}, {1, 1}}),
                         Picker::Staff);
        EJE = AmountBox(Field<QLineEdit>("EJE", {u"缴费金额:", u"JE", u"金额", {}, {2, 0}}));
        EDW = UsePicker(Field<TLookupEdit>("EDW", {u"收费单位:", u"DWID", u"收费单位", {}, {2, 1}}),
                        Picker::AnyPartner);
    }
    // Both kinds share the payment-mode, next-date and remark rows.
    EJFFS = Field<TValueCombo>("EJFFS", {u"交费方式:", u"JFFS", u"JFFS", {}, {3, 0}});
    EJFFS->setItems(kFeeModes, 0);
    EXCDT = Field<TDateEdit>("EXCDT", {u"下次交费日期:", u"XCDT", u"下次交费日期", {}, {3, 1}});
    ERemark = Field<QLineEdit>("ERemark", {u"备    注:", u"Remark", u"备注", {}, {4, 0, 2}});
    // The handler is connected after `setItems`, so it does not run for the initial selection;
    // `IniFrm` and `AfterLoad` call `EJFFSChange` to apply it.
    connect(EJFFS, &QComboBox::currentIndexChanged, this, [this] { EJFFSChange(); });
    SetNameControl(driver ? static_cast<QWidget*>(EJSY) : ECPH);
}

void TFeeDialog::IniFrm() {
    EDT->setDate(BusinessDate);
    EJFFSChange();
}

void TFeeDialog::EJFFSChange() {
    // Only mode "1" is periodic; any other mode clears and disables the next date.
    const bool periodic = EJFFS->value() == QStringLiteral("1");
    if (!periodic) EXCDT->clear();
    EXCDT->setEnabled(periodic);
}

void TFeeDialog::StartRenewal() {
    const QDate due = EXCDT->date();
    // The payment date always restarts at the business date.
    EDT->setDate(BusinessDate);
    // The next period follows the one that falls due, as long as the old one was.
    const int months = due.isValid() ? 12 : 0;
    // With no valid due date, the next date is left as it was; otherwise it moves twelve months
    // past the old due date.
    if (months > 0) EXCDT->setDate(due.addMonths(months));
}

QString TFeeDialog::DateChecks(const QString& dateMessage) {
    // The main date is always required, and the next date only for mode "1".
    QString problem = DateRequired(EDT, dateMessage);
    if (problem.isEmpty() && EJFFS->value() == QStringLiteral("1"))
        problem = DateRequired(EXCDT, QStringLiteral("下次缴费日期无效!"));
    return problem;
}

TFrCLGFAdd::TFrCLGFAdd(QWidget* parent) : TFeeDialog(parent, false) {
    setObjectName(QStringLiteral("FrCLGFAdd"));
    setWindowTitle(QStringLiteral("车辆规费"));
    // The load procedure is set before `FormCreate`, after the base constructor has built the
    // vehicle-fee fields.
    SetLoadProcedure(QStringLiteral("prTGFID_Sel"));
    FormCreate();
}

QString TFrCLGFAdd::CheckData() {
    // For vehicle fees, the vehicle is checked first, then the dates.
    if (EID->text().trimmed().isEmpty()) return TEditDialog::CheckData();
    QString problem = RequiredProblem(ECPH);
    if (problem.isEmpty()) problem = DateChecks(QStringLiteral("缴费日期无效!"));
    return problem.isEmpty() ? TEditDialog::CheckData() : problem;
}

TFrCLRLGFAdd::TFrCLRLGFAdd(QWidget* parent) : TFeeDialog(parent, true) {
    setObjectName(QStringLiteral("FrCLRLGFAdd"));
    setWindowTitle(QStringLiteral("司机规费"));
    SetLoadProcedure(QStringLiteral("prTGFRLid_Sel"));
    FormCreate();
}

QString TFrCLRLGFAdd::CheckData() {
    if (EID->text().trimmed().isEmpty()) return TEditDialog::CheckData();
    // Driver fees check the dates first, then the fee name, then the driver. An empty fee name
    // gets its own message and focus, without a `RequiredProblem` check.
    QString problem = DateChecks(QStringLiteral("经办日期无效!"));
    if (problem.isEmpty() && EGF->text().trimmed().isEmpty()) {
        EGF->setFocus();
        problem = QStringLiteral("规费名称不能为空!");
    }
    if (problem.isEmpty()) problem = RequiredProblem(EJSY);
    return problem.isEmpty() ? TEditDialog::CheckData() : problem;
}

// ---- supplies --------------------------------------------------------------------------------

TFrCLZCAdd::TFrCLZCAdd(QWidget* parent) : TEditDialog(parent) {
    setObjectName(QStringLiteral("FrCLZCAdd"));
    setWindowTitle(QStringLiteral("车辆物资"));
    SetRecord(op::Supply);
    SetIdMessage(QStringLiteral("编号不能为空,请退出后重试!"));
    SetFieldWidth(180);
    // Supplies show the identifier on the grid, as accidents do.
    AddFieldRow(EID, {u"编    号:", u"ZCCode", u"编号", {}, {0, 0}});
    ECPH = UsePicker(
        Field<TLookupEdit>("ECPH",
                           {u"车 牌 号:", u"CLID", u"车牌号", u"车牌号不能为空!", {0, 1}, u"CLID"}),
        Picker::Vehicle);
    EDT = Field<TDateEdit>("EDT", {u"购置日期:", u"DT", u"购置日期", {}, {1, 0}});
    EMC =
        Field<QLineEdit>("EMC", {u"产品名称:", u"ZCMC", u"资产名称", u"产品名称不能为空!", {1, 1}});
    EGGXH = Field<QLineEdit>("EGGXH", {u"规格型号:", u"GGXH", u"规格型号", {}, {2, 0}});
    EDW = Field<QLineEdit>("EDW", {u"单    位:", u"DW", u"DW", {}, {2, 1}});
    EDW->setMaxLength(20);
    ESL = AmountBox(Field<QLineEdit>("ESL", {u"数    量:", u"SL", u"数量", {}, {3, 0}}));
    EDJ = AmountBox(Field<QLineEdit>("EDJ", {u"单    价:", u"DJ", u"单价", {}, {3, 1}}));
    EJE = AmountBox(Field<QLineEdit>("EJE", {u"金    额:", u"JE", u"金额", {}, {4, 0}}));
    EJBR = UsePicker(Field<TLookupEdit>("EJBR", {u"经 办 人:", u"JBR", u"经办人", {}, {4, 1}}),
                     Picker::Staff);
    ERemark = Field<QLineEdit>("ERemark", {u"备    注:", u"Remark", u"备注", {}, {5, 0, 2}});
    // `textEdited` fires only when the user types, not on `setText`, so filling a row or
    // formatting amounts does not recompute the amount, and `EJE` can still be typed over.
    for (QLineEdit* box : {ESL, EDJ})
        connect(box, &QLineEdit::textEdited, this, [this] { ComputeAmount(); });
    SetNameControl(ECPH);
    FormCreate();
}

void TFrCLZCAdd::FillFromRow(const ClientDataset& data, int row) {
    TEditDialog::FillFromRow(data, row);
    FormatAmounts(this);
    ResetModified();
}

void TFrCLZCAdd::IniFrm() {
    // A new purchase defaults to the business date.
    EDT->setDate(BusinessDate);
}

void TFrCLZCAdd::ComputeAmount() {
    // For example, quantity "3" and price "12.5" give an amount of "37.50".
    EJE->setText(Money(GridNumber(ESL->text()) * GridNumber(EDJ->text())));
}

QString TFrCLZCAdd::CheckData() {
    if (EID->text().trimmed().isEmpty()) return TEditDialog::CheckData();
    QString problem = RequiredProblem(ECPH);
    if (problem.isEmpty()) problem = DateRequired(EDT, QStringLiteral("购置日期无效!"));
    // The product name is checked only after the vehicle and the purchase date are valid.
    if (problem.isEmpty()) problem = RequiredProblem(EMC);
    return problem.isEmpty() ? TEditDialog::CheckData() : problem;
}

} // namespace fleet::client
