/*
 * Implements the refuelling dialog and its list screen. The dialog declares its fields against
 * record columns and wires the vehicle and card pickers to fill card, unit, fuel type and last
 * reading. On key release it keeps quantity, price and amount consistent, and the trip field
 * tracks this reading minus the previous one. The list screen is defined by Config, which also
 * supplies the dialog factory; SbEditClick loads the record from the server before showing the
 * dialog and refreshes on the saved id. OpenRefuellingFor opens a new record preset for one
 * vehicle.
 */
#include "FrCLJY.h"

#include "ClientDataset.h"
#include "DateEdit.h"
#include "FrQuery.h"
#include "FuelCommon.h"
#include "LookupEdit.h"
#include "OperationCatalogue.h"
#include "Session.h"
#include "UnDM.h"
#include "common/PickerCatalogue.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLineEdit>

#include <memory>

namespace fleet::client {

// ---- the dialog ------------------------------------------------------------------------------

TFrCLJYAdd::TFrCLJYAdd(QWidget* parent) : TEditDialog(parent) {
    setObjectName(QStringLiteral("FrCLJYAdd"));
    setWindowTitle(QStringLiteral("车辆加油"));
    SetRecord(op::Refuelling);
    SetIdMessage(QStringLiteral("编号不能为空,请退出后重试!"));
    SetFieldWidth(170);

    AddFieldRow(EID, {u"编    号:", u"JYID", u"编号", {}, {0, 0}});
    ECPH = UsePicker(
        Field<TLookupEdit>("ECPH", {u"车 牌 号:", u"CLID", u"车牌号", u"车牌号不能为空!", {0, 1}}),
        Picker::FuelVehicle);
    EPZ = UseDictionaryPicker(
        Field<TLookupEdit>("EPZ", {u"燃料类型:", u"YLPZ", u"燃料类型", {}, {1, 0}}),
        QStringLiteral("燃料类型"));
    EJBR = UsePicker(Field<TLookupEdit>("EJBR", {u"经 办 人:", u"JBR", u"经办人", {}, {1, 1}}),
                     Picker::Staff);
    Ebedt = Field<TDateEdit>("Ebedt", {u"加油起始日期:", u"Bedt", u"加油起始日期", {}, {2, 0}});
    EEndt = Field<TDateEdit>("EEndt", {u"加油截止日期:", u"Endt", u"加油截止日期", {}, {2, 1}});
    EDT = Field<TDateEdit>("EDT", {u"经办日期:", u"JYDT", u"经办日期", u"加油日期无效!", {3, 0}});
    EYKH = UsePicker(Field<TLookupEdit>("EYKH", {u"油 卡 号:", u"YKID", u"油卡号", {}, {3, 1}}),
                     Picker::FuelCardInUse);
    EDW = UsePicker(Field<TLookupEdit>("EDW", {u"加油单位:", u"DWID", u"加油单位", {}, {4, 0, 2}}),
                    Picker::FuelStation);
    ESL = Field<QDoubleSpinBox>("ESL",
                                {u"加油数量:", u"SL", u"加油数量", u"加油数量不能为零!", {5, 0}});
    EYLDJ = Field<QDoubleSpinBox>("EYLDJ", {u"油料单价:", u"DJ", u"油料单价", u"*", {5, 1}});
    EJE = Field<QDoubleSpinBox>("EJE", {u"加油金额:", u"JYJE", u"加油金额", {}, {6, 0}});
    EJYLC = Field<QDoubleSpinBox>("EJYLC", {u"加油里程:", u"JYLC", u"加油里程", u"*", {6, 1}});
    ESCLC =
        Field<QDoubleSpinBox>("ESCLC", {u"上次加油里程:", u"SCLC", u"上次加油里程", {}, {7, 0}});
    // The trip distance has no record column: it is only computed, read-only and unfocusable.
    ESCXC = Field<QDoubleSpinBox>("ESCXC", {u"车辆行程:", {}, {}, {}, {7, 1}});
    ERemark = Field<QLineEdit>("ERemark", {u"备    注:", u"Remark", u"备注", {}, {8, 0, 2}});
    ERemark->setMaxLength(200);
    NumberBox(ESL, QStringLiteral("升"));
    NumberBox(EYLDJ, QStringLiteral("元"));
    NumberBox(EJE, QStringLiteral("元"));
    for (QDoubleSpinBox* box : {EJYLC, ESCLC, ESCXC})
        NumberBox(box, QStringLiteral("公里"));
    ESCXC->setReadOnly(true);
    ESCXC->setFocusPolicy(Qt::NoFocus);

    // The filter turns key releases on these three boxes into the quantity/amount recalculation in
    // eventFilter.
    for (QDoubleSpinBox* box : {ESL, EYLDJ, EJE})
        box->installEventFilter(this);
    // Either reading changing updates the trip: e.g. 12500 now and 12180 last gives 320 in ESCXC.
    connect(EJYLC, &QDoubleSpinBox::valueChanged, this, [this] { EJYLCChange(); });
    connect(ESCLC, &QDoubleSpinBox::valueChanged, this, [this] { EJYLCChange(); });
    connect(ECPH, &TLookupEdit::Picked, this,
            [this](TFrQuery& picker, int row) { TakeVehicle(picker.ADOQuery1(), row); });
    // A picked card fills the unit name only when its row has one, and clears the unit's help
    // keyword so that only the name remains.
    connect(EYKH, &TLookupEdit::Picked, this, [this](TFrQuery& picker, int row) {
        const QString unit = picker.ADOQuery1().text(row, u"单位").trimmed();
        if (!unit.isEmpty()) {
            EDW->setText(unit);
            EDW->setHelpKeyword({});
        }
    });
    SetNameControl(ECPH);
    FormCreate();
}

void TFrCLJYAdd::IniFrm() {
    Ebedt->setDate(BusinessMonthEdge(false));
    EEndt->setDate(BusinessMonthEdge(true));
    EDT->setDate(BusinessDate);
}

// Copies a vehicle row: the card number with YKID as its keyword, unit and fuel type as text only,
// and CLWX as the last mileage, which through ESCLC's valueChanged also recomputes the trip.
void TFrCLJYAdd::TakeVehicle(const ClientDataset& data, int row) {
    EYKH->setText(data.text(row, u"卡号").trimmed());
    EYKH->setHelpKeyword(data.text(row, u"YKID").trimmed());
    EDW->setText(data.text(row, u"DW").trimmed());
    EDW->setHelpKeyword({});
    EPZ->setText(data.text(row, u"燃料类型").trimmed());
    EPZ->setHelpKeyword({});
    ESCLC->setValue(data.value(row, u"CLWX").toDouble());
}

bool TFrCLJYAdd::LoadRecord(const QString& id) {
    ClientDataset data;
    // A failed query returns false from Guarded; an empty result means the record is gone and is
    // reported here.
    const bool read =
        Guarded(this, [&] { DM->QueryData(QStringLiteral("prTJYID_Sel ") + QuotedArg(id), data); });
    if (!read) return false;
    if (data.rowCount() == 0) {
        ShowInfo(this, QStringLiteral("该加油记录不存在或已被删除!"));
        return false;
    }
    FillFromRow(data, 0);
    // An edit keeps vehicle and card.
    for (TLookupEdit* fixed : {ECPH, EYKH}) {
        fixed->setReadOnly(true);
        fixed->Button()->setEnabled(false);
    }
    // Cleared after filling, so loading alone does not count as a change.
    ResetModified();
    return true;
}

void TFrCLJYAdd::PresetVehicle(const QString& vehicleCode) {
    ClientDataset data;
    Guarded(this, [&] {
        DM->QueryData(
            QStringLiteral(
                "select CLPH 车牌号,YKKH 卡号,c.ZDMC 燃料类型,DWMC DW,CLWX,a.YKID from dbo.TCar a "
                "left outer join dbo.TCarZL b on a.CLCode=b.CLID left outer join dbo.TCode c on "
                "b.RYLX=c.ZDCode left outer join dbo.TYKZL e on a.YKID=e.YKCode and e.ZT=1 left "
                "outer join dbo.TDW f on e.DW=f.DWCode where CLCode=") +
                QuotedArg(vehicleCode),
            data);
    });
    // An unknown vehicle code, or a failed query that leaves data empty, leaves the dialog
    // unfilled.
    if (data.rowCount() == 0) return;
    ECPH->setText(data.text(0, u"车牌号").trimmed());
    // The plate is shown while the vehicle code is kept as the lookup's keyword.
    ECPH->setHelpKeyword(vehicleCode);
    TakeVehicle(data, 0);
    ResetModified();
}

QString TFrCLJYAdd::CheckData() {
    if (EID->text().trimmed().isEmpty()) {
        EID->setFocus();
        return QStringLiteral("编号不能为空,请退出后重试!");
    }
    if (ECPH->text().trimmed().isEmpty()) {
        ECPH->setFocus();
        return QStringLiteral("车牌号不能为空!");
    }
    if (!EDT->date().isValid()) {
        EDT->setFocus();
        return QStringLiteral("加油日期无效!");
    }
    if (ESL->value() == 0) {
        ESL->setFocus();
        return QStringLiteral("加油数量不能为零!");
    }
    if (EJE->value() == 0) {
        EJE->setFocus();
        return QStringLiteral("加油金额不能为零!");
    }
    // The reading may equal the last one but not fall below it: last 12500 and now 12480 stops
    // here, while 12500 passes.
    if (ESCLC->value() > EJYLC->value()) {
        EJYLC->setFocus();
        return QStringLiteral("加油里程不能小于上次加油里程!");
    }
    // The period's dates, a typed lookup name that names nothing.
    const QString dates = DateProblem();
    if (!dates.isEmpty()) return dates;
    // Lookups are checked last, after every local field rule has passed.
    return CheckLookups();
}

void TFrCLJYAdd::ESLKeyUp() {
    // e.g. 40 litres at 7.5 gives an amount of 300.
    EJE->setValue(ESL->value() * EYLDJ->value());
}

void TFrCLJYAdd::EJEKeyUp() {
    // e.g. 300 at a price of 7.5 gives 40 litres; with a zero price the division is skipped and
    // the amount is reset to 0.
    if (EYLDJ->value() != 0)
        ESL->setValue(EJE->value() / EYLDJ->value());
    else
        EJE->setValue(0);
}

void TFrCLJYAdd::EJYLCChange() {
    ESCXC->setValue(EJYLC->value() - ESCLC->value());
}

bool TFrCLJYAdd::eventFilter(QObject* watched, QEvent* event) {
    // Releasing a key that changed a figure: the amount or the quantity follows.
    if (event->type() == QEvent::KeyRelease) {
        if (watched == ESL || watched == EYLDJ)
            ESLKeyUp();
        else if (watched == EJE)
            EJEKeyUp();
    }
    // Every event is passed on, so the spin boxes still process the key themselves.
    return TEditDialog::eventFilter(watched, event);
}

// ---- the list --------------------------------------------------------------------------------

ListScreenConfig TFrCLJY::Config() {
    ListScreenConfig c;
    c.formName = QStringLiteral("FrCLJY");
    c.caption = QStringLiteral("车辆加油");
    c.authCode = QStringLiteral("0601");
    c.selectProc = QStringLiteral("prTJY_Sel");
    c.args = ListArgs::KeywordUserPeriod;
    c.keywordHint = QStringLiteral("查询关键字：'车牌号'");
    c.periodCaption = QStringLiteral("经办日期");
    c.columns = FuelColumns({
        {u"编号", 80},
        {u"车牌号", 90},
        {u"单位", 100},
        {u"部门", 90},
        {u"加油起始日期", 95},
        {u"加油截止日期", 95},
        {u"经办日期", 85},
        {u"燃料类型", 80},
        {u"加油数量", 75, true},
        {u"油料单价", 70},
        {u"加油金额", 85, true},
        {u"加油里程", 80},
        {u"上次加油里程", 90},
        {u"本次行程", 75, true},
        {u"百公里耗油", 80},
        {u"平均百公里耗油", 100},
        {u"耗油异常", 65},
        {u"油卡号", 110},
        {u"扣油卡金额", 85, true},
        {u"油卡余额", 85},
        {u"加油单位", 140},
        {u"经办人", 70},
        {u"备注", 160},
    });
    c.tableName = QStringLiteral("TJY");
    // The list screen creates its edit dialog through this factory.
    c.dialog = [](QWidget* parent) -> TEditDialog* { return new TFrCLJYAdd(parent); };
    c.remove.kind = ListDelete::Generic;
    // {车牌号} and {编号} are placeholders naming list columns of the row being deleted.
    c.remove.question = QStringLiteral("您确定要删除车牌号:\"{车牌号}\"编号:\"{编号}\"的加油单吗?");
    c.remove.table = 21;
    c.helpKeyword = QStringLiteral("车辆加油");
    c.hint = QStringLiteral("车辆加油");
    return c;
}

TFrCLJY::TFrCLJY(QWidget* parent) : TListScreen(Config(), parent) {
    // A record far above its vehicle's own average stands out.
    cxGrid1->setMarkColumn(QStringLiteral("耗油异常"));
}

void TFrCLJY::SbEditClick() {
    // Editing needs right 060102 and a loaded, non-empty list with a current row.
    if (!Permitted(this, QStringLiteral("060102"))) return;
    const int row = cxGrid1->currentSourceRow();
    if (!ADOQuery1().isActive() || ADOQuery1().isEmpty() || row < 0) {
        ShowInfo(this, QStringLiteral("无数据可修改!"));
        return;
    }
    // Owned by a unique_ptr, so the dialog is freed on every early return.
    auto dialog = std::make_unique<TFrCLJYAdd>(this);
    dialog->EditMode = 2;
    // EditMode and the default dates are set before LoadRecord, so the loaded record's values
    // replace the defaults.
    dialog->IniFrm();
    if (!dialog->LoadRecord(ADOQuery1().text(row, u"编号").trimmed())) return;
    if (dialog->exec() != mrOk) return;
    // The id is read before the dialog is destroyed and is then handed to RefreshList.
    const QString id = dialog->EID->text();
    dialog.reset();
    RefreshList({}, id);
}

bool OpenRefuellingFor(QWidget* parent, const QString& vehicleCode) {
    // Adding needs right 060101; the stack-owned dialog starts a new TJY record and is then preset
    // from the vehicle, whose fill is marked unmodified.
    if (!Permitted(parent, QStringLiteral("060101"))) return false;
    TFrCLJYAdd dialog(parent);
    dialog.StartAdd(QStringLiteral("TJY"));
    dialog.PresetVehicle(vehicleCode);
    return dialog.exec() == mrOk;
}

} // namespace fleet::client
