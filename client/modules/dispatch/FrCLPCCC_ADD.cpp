/*
 * Builds one order form in three kinds. The dispatch dialog lays out the request and dispatch
 * groups, and the return and trip dialogs derive from it, adding a driver's report group in the
 * grid row the base leaves empty. Each public constructor delegates to a protected kind
 * constructor that builds the widgets, then calls FormCreate and IniFrm itself, so those run once
 * and reach the most derived override. Pickers copy chosen staff, vehicle and driver rows into
 * neighbouring fields. LoadOrder reads a whole order by code and passes the times to the
 * ShowOrderTimes hook, and CheckData, FillRecord and ReportSaved take part in saving.
 */
#include "FrCLPCCC_ADD.h"

#include "ClientDataset.h"
#include "DateEdit.h"
#include "DispatchKit.h"
#include "FrQuery.h"
#include "LookupEdit.h"
#include "OperationCatalogue.h"
#include "Session.h"
#include "UnDM.h"
#include "ValueCombo.h"
#include "common/ModuleCommon.h"
#include "common/PickerCatalogue.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <QToolButton>

namespace fleet::client {

namespace {

// The int cast relies on the enum order Dispatch 0, Return 1, Trip 2, so each kind gets its own
// preview setting key; any other value falls back to the dispatch key.
const char* PreviewKey(int kind) {
    switch (kind) {
    case 1:
        return "ispreview_5"; // return
    case 2:
        return "ispreview_3"; // trip record
    default:
        return "ispreview_4"; // dispatch
    }
}

/// The time of day now, to the minute: a new order leaves, a vehicle comes back, now.
QTime ClockMinute() {
    // Seconds and milliseconds are dropped, so 14:37:52.8 becomes 14:37 and the time boxes show
    // whole minutes.
    const QTime now = QTime::currentTime();
    return QTime(now.hour(), now.minute());
}

void Memo(QPlainTextEdit* memo) {
    // Keeps the multi-line reason and remark boxes short, and lets Tab move to the next field
    // instead of typing a tab character.
    memo->setFixedHeight(52);
    memo->setTabChangesFocus(true);
}

} // namespace

// ---- the dispatch dialog ---------------------------------------------------------------------

TFrCLPCCC_ADD::TFrCLPCCC_ADD(QWidget* parent) : TFrCLPCCC_ADD(Kind::Dispatch, parent) {
    // FormCreate and IniFrm run only in the public constructors, once every widget of the kind
    // exists; a derived dialog calls the protected constructor and does both itself, so they run
    // once and IniFrm reaches its override.
    FormCreate();
    IniFrm();
}

TFrCLPCCC_ADD::TFrCLPCCC_ADD(Kind kind, QWidget* parent) : TEditDialog(parent), kind_(kind) {
    // The object name follows the kind. Return and trip share the 车辆收车 title and the return
    // operation, and only the dispatch kind records the departure.
    setObjectName(kind == Kind::Dispatch ? QStringLiteral("FrCLPCCC_ADD")
                  : kind == Kind::Return ? QStringLiteral("FrCLPCSC_ADD")
                                         : QStringLiteral("FrCLSC_ADD"));
    setWindowTitle(kind == Kind::Dispatch ? QStringLiteral("车辆派车")
                                          : QStringLiteral("车辆收车"));
    SetRecord(kind == Kind::Dispatch ? op::DispatchDeparture : op::DispatchReturn);
    Build();
}

void TFrCLPCCC_ADD::Build() {
    // Row 0 holds the request and dispatch groups, which share extra width 3 to 1. Row 1 stays
    // empty for the report group of the return and trip dialogs, and the preview box spans both
    // columns in row 2.
    auto* outer = new QGridLayout(Body());
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(10);
    RequestGroup = new QGroupBox(QStringLiteral("用车人申请单"), Body());
    DispatchGroup = new QGroupBox(QStringLiteral("用车派车单"), Body());
    outer->addWidget(RequestGroup, 0, 0);
    outer->addWidget(DispatchGroup, 0, 1);
    outer->setColumnStretch(0, 3);
    outer->setColumnStretch(1, 1);
    Eispreview = PreviewCheckBox(Body(), QString::fromLatin1(PreviewKey(int(kind_))));
    outer->addWidget(Eispreview, 2, 0, 1, 2);
    SbSave->setText(QStringLiteral("提交"));
    SbClose->setText(QStringLiteral("退出"));

    // The order's code: kept, not shown.
    AddFieldRow(EID, {{}, u"CCCode", {}, {}, kOffGrid});
    EID->hide();

    SetFieldGrid(FormGrid(RequestGroup, FormGridStyle::Page));
    SetFieldWidth(150);
    EYCR = UsePicker(Field<TLookupEdit>("EYCR", {u"用 车 人:", u"YCR", u"YCR", {}, {0, 0}}),
                     Picker::Staff);
    EYCRDH = Field<QLineEdit>("EYCRDH", {u"用车人电话:", u"YCRDH", u"YCRDH", {}, {0, 1}});
    EYCDW = Field<TValueCombo>("EYCDW", {u"用车单位:", u"YCDW", u"YCDW", {}, {1, 0}});
    EYCBM = Field<TValueCombo>("EYCBM", {u"用车部门:", u"YCBM", u"YCBM", {}, {1, 1}});
    EYCLD = Field<QLineEdit>("EYCLD", {u"同行领导:", u"YCLD", u"YCLD", {}, {2, 0}});
    EYCRS = Field<QLineEdit>("EYCRS", {u"同行人数:", u"YCRS", u"YCRS", {}, {2, 1}});
    SetFieldWidth(0);
    EYCBedt = Field<TDateEdit>("EYCBedt", {u"用车时间:", u"YCBedt", u"YCBedt", {}, {3, 0}});
    // Each date has a separate time box in the grid; LoadOrder splits a stored value into the
    // pair, and FillRecord joins the pair back into one value.
    EYCBeTi = TimeBox(FieldParent(), "EYCBeTi");
    FieldGrid()->addWidget(EYCBeTi, 3, 2); // beside its date, where a required mark would be
    EYCEndt = Field<TDateEdit>("EYCEndt", {u"预计返回时间:", u"YCEndt", u"YCEndt", {}, {3, 1}});
    EYCEnTI = TimeBox(FieldParent(), "EYCEnTI");
    FieldGrid()->addWidget(EYCEnTI, 3, 5);
    EYCCFD = Field<QLineEdit>("EYCCFD", {u"出发地点:", u"YCCFD", u"YCCFD", {}, {4, 0}});
    EYCTJD = Field<QLineEdit>("EYCTJD", {u"途经地点:", u"YCTJD", u"YCTJD", {}, {4, 1}});
    EYCMDD = Field<QLineEdit>("EYCMDD", {u"目 的 地:", u"YCMDD", u"YCMDD", {}, {5, 0, 2}});
    EYCYY = Field<QPlainTextEdit>("EYCYY", {u"用车原因:", u"YCYY", u"YCYY", {}, {6, 0, 2}});
    EYCRemark =
        Field<QPlainTextEdit>("EYCRemark", {u"备    注:", u"YCRemark", u"YCRemark", {}, {7, 0, 2}});
    Memo(EYCYY);
    Memo(EYCRemark);
    SbYCYY = new QToolButton(FieldParent());
    SbYCYY->setObjectName(QStringLiteral("SbYCYY"));
    SbYCYY->setText(QStringLiteral("…"));
    SbYCYY->setToolTip(QStringLiteral("选择用车原因"));
    FieldGrid()->addWidget(SbYCYY, 6, 5, Qt::AlignTop);
    // A chosen departure or passed place replaces the text, while the destination box adds each
    // pick to its existing text, so one order can name several destinations.
    AddPlaceButton(EYCCFD, QStringLiteral("出发地点"), PlacePick::Replace);
    AddPlaceButton(EYCTJD, QStringLiteral("途经地点"), PlacePick::Replace);
    AddPlaceButton(EYCMDD, QStringLiteral("目的地"), PlacePick::Append);
    // A cancelled pick gives no value and leaves the reason as typed.
    connect(SbYCYY, &QToolButton::clicked, this, [this] {
        if (const auto reason = PickDictionaryName(this, QStringLiteral("用车原因")))
            EYCYY->setPlainText(*reason);
    });

    SetFieldGrid(FormGrid(DispatchGroup, FormGridStyle::Page));
    SetFieldWidth(140);
    EPCCL =
        Field<TLookupEdit>("EPCCL", {u"车 牌 号:", u"PCCL", u"CLPH", u"车牌号不能为空!", {0, 0}});
    // The trip kind offers its own vehicle list; the dispatch and return kinds use the dispatch
    // vehicles.
    UsePicker(EPCCL, kind_ == Kind::Trip ? Picker::TripVehicle : Picker::DispatchVehicle);
    EPCSJ =
        UsePicker(Field<TLookupEdit>(
                      "EPCSJ", {u"驾 驶 员:", u"PCSJMC", u"PCSJMC", u"驾驶员不能为空!", {1, 0}}),
                  Picker::DispatchDriver);
    EPCSJDH = Field<QLineEdit>("EPCSJDH", {u"驾驶员手机:", u"PCSJDH", u"PCSJDH", {}, {2, 0}});
    EPCR = UsePicker(Field<TLookupEdit>("EPCR", {u"派 车 人:", u"PCR", u"PCR", {}, {3, 0}}),
                     Picker::Staff);
    EPCSPR = UsePicker(Field<TLookupEdit>("EPCSPR", {u"审 批 人:", u"PCSPR", u"PCSPR", {}, {4, 0}}),
                       Picker::Staff);
    // The empty row below the five dispatch fields takes the spare height, which keeps those
    // fields at the top of the group.
    FieldGrid()->setRowStretch(5, 1);
    SetFieldWidth(0);
    SetNameControl(EPCCL);

    connect(EYCR, &TLookupEdit::Picked, this,
            [this](TFrQuery& picker, int row) { TakeUser(picker, row); });
    // In the return and trip dialogs a second handler on this same signal fills the departure
    // odometer.
    connect(EPCCL, &TLookupEdit::Picked, this,
            [this](TFrQuery& picker, int row) { TakeVehicle(picker, row); });
    connect(EPCSJ, &TLookupEdit::Picked, this, [this](TFrQuery& picker, int row) {
        // A picked driver fills only the driver's mobile, from the row's 手机 column.
        EPCSJDH->setText(picker.ADOQuery1().text(row, u"手机").trimmed());
    });
}

void TFrCLPCCC_ADD::TakeUser(TFrQuery& picker, int row) {
    const ClientDataset& data = picker.ADOQuery1();
    EYCRDH->setText(data.text(row, u"手机").trimmed());
    // A unit or department name that is not in the loaded list gives index -1 and leaves that
    // combo's choice as it was; the phone is still filled.
    const int unit = EYCDW->findText(data.text(row, u"单位名称").trimmed());
    if (unit >= 0) EYCDW->setCurrentIndex(unit);
    const int department = EYCBM->findText(data.text(row, u"部门名称").trimmed());
    if (department >= 0) EYCBM->setCurrentIndex(department);
}

void TFrCLPCCC_ADD::TakeVehicle(TFrQuery& picker, int row) {
    // A driver already entered stays: the dispatcher chose that one.
    if (!EPCSJ->text().trimmed().isEmpty()) return;
    const ClientDataset& data = picker.ADOQuery1();
    EPCSJ->setText(data.text(row, u"驾驶员").trimmed());
    // The row's SJID is kept as the driver box's help keyword, next to the shown name.
    EPCSJ->setHelpKeyword(data.text(row, u"SJID").trimmed());
    EPCSJDH->setText(data.text(row, u"手机").trimmed());
}

void TFrCLPCCC_ADD::IniFrm() {
    // Date and time are reset on every call, so StartAdd in the trip dialog begins from now. The
    // dispatcher is filled only when empty, so a name already in the box is kept.
    EYCBedt->setDate(BusinessDate);
    EYCBeTi->setTime(ClockMinute());
    if (EPCR->text().trimmed().isEmpty()) EPCR->setText(LoginUserName);
    // The flag is set before the read, so a failed load is not tried again for this dialog and the
    // lists stay empty.
    if (listsFilled_) return;
    listsFilled_ = true;
    Guarded(this, [this] {
        for (const auto& [combo, kind] : {std::pair{EYCDW, 4}, std::pair{EYCBM, 5}}) {
            QList<ComboItem> items = ComboItems(kind);
            // A blank first entry lets a combo start with no unit or department chosen.
            items.prepend({QString(), QString()}); // none chosen
            combo->setItems(items, QString());
        }
    });
}

QString TFrCLPCCC_ADD::OrderCode() const {
    return EID->text().trimmed();
}

bool TFrCLPCCC_ADD::LoadOrder(const QString& code) {
    ClientDataset data;
    try {
        if (!DM) throw std::runtime_error("no data module");
        DM->QueryData(QStringLiteral("prTCLPCid_Sel ") + QuotedArg(code.trimmed()), data);
    } catch (const std::exception& e) {
        // The return's reading failure has its own number.
        ShowInfo(this,
                 ErrorText(e) +
                     (kind_ == Kind::Dispatch ? QString() : QStringLiteral("信息刷新失败04！")));
        return false;
    }
    // An inactive or empty result means no order has that code: the message is shown and the form
    // is left as it was.
    if (!data.isActive() || data.isEmpty()) {
        ShowInfo(this, QStringLiteral("无用车派车单据!"));
        return false;
    }
    // Called on the base class by name. The trip dialog overrides FillFromRow to call LoadOrder,
    // so a virtual call here would loop between the two.
    TEditDialog::FillFromRow(data, 0); // by column, whatever a subclass reads from a list row
    // Set after the row fill, so the hidden code box holds the code that was asked for.
    EID->setText(code.trimmed());
    ShowDateTime(data.dateTimeValue(0, u"YCBedt"), EYCBedt, EYCBeTi);
    ShowDateTime(data.dateTimeValue(0, u"YCEndt"), EYCEndt, EYCEnTI);
    ShowOrderTimes(data);
    // Clears the edit marks so that values just loaded do not count as the user's changes.
    ResetModified();
    return true;
}

bool TFrCLPCCC_ADD::PrefillVehicle(const QString& vehicleCode) {
    ClientDataset data;
    const bool read = Guarded(this, [&] {
        if (!DM) throw std::runtime_error("no data module");
        DM->QueryData(QStringLiteral(" select CLPH ,JSMC,f.SJ from dbo.TCar a  left outer join "
                                     "dbo.TJSY c on a.SJID=c.JSCode  left outer join dbo.TJSYZL f "
                                     "on c.JSCode=f.JSID  left outer join dbo.TCarZL g on "
                                     "a.CLCode=g.CLID where a.CLCode=") +
                          QuotedArg(vehicleCode.trimmed()),
                      data);
    });
    // A false result from Guarded, like a missing row, returns false and leaves every field
    // unchanged.
    if (!read || !data.isActive() || data.isEmpty()) return false;
    EPCCL->setText(data.text(0, u"CLPH").trimmed());
    // The plate text doubles as its help keyword. The driver's keyword is cleared because this
    // query gives a name but no driver id.
    EPCCL->setHelpKeyword(EPCCL->text());
    EPCSJ->setText(data.text(0, u"JSMC").trimmed());
    EPCSJ->setHelpKeyword({});
    EPCSJDH->setText(data.text(0, u"SJ").trimmed());
    return true;
}

QString TFrCLPCCC_ADD::CheckData() {
    // The plate is checked first, then the driver; the first missing one returns its message, and
    // the date checks are not reached.
    for (QWidget* required : {static_cast<QWidget*>(EPCCL), static_cast<QWidget*>(EPCSJ)})
        if (const QString problem = RequiredProblem(required); !problem.isEmpty()) return problem;
    if (!EYCBedt->date().isValid()) {
        EYCBedt->setFocus();
        return QStringLiteral("用车时间无效!");
    }
    // A typed text that is no date would be sent as day 0 and lose what was meant.
    if (EYCEndt->Unreadable()) {
        EYCEndt->setFocus();
        return QStringLiteral("预计返回时间无效!");
    }
    return {};
}

void TFrCLPCCC_ADD::FillRecord(Record& record) {
    // The base fills the fields by column. The two date-times are then written again, each as one
    // day number that combines the date box and its time box.
    TEditDialog::FillRecord(record);
    record.setDouble("YCBedt", DateTimeDayNumber(EYCBedt, EYCBeTi));
    record.setDouble("YCEndt", DateTimeDayNumber(EYCEndt, EYCEnTI));
}

void TFrCLPCCC_ADD::ReportSaved(const QString& msg) {
    // A ticked preview replaces the saved message with a preview of the order. Otherwise the
    // message comes first, and then the form prints without preview only for a new order (mode 1)
    // of the dispatch kind.
    if (Eispreview->isChecked()) {
        PrintDispatchOrder(true, OrderCode(), this);
        return;
    }
    ShowInfo(this, msg);
    // The system parameter "print the departure sheet when a vehicle departs".
    if (kind_ == Kind::Dispatch && EditMode == 1 && SysParams.SysCGPrint)
        PrintDispatchOrder(false, OrderCode(), this);
}

// ---- the return dialog -----------------------------------------------------------------------

TFrCLPCSC_ADD::TFrCLPCSC_ADD(QWidget* parent) : TFrCLPCSC_ADD(Kind::Return, parent) {
    // The return dialog works on an existing order, so its plate can be neither typed nor picked;
    // the trip dialog keeps both.
    EPCCL->setReadOnly(true);
    EPCCL->Button()->setVisible(false);
    FormCreate();
    IniFrm();
}

TFrCLPCSC_ADD::TFrCLPCSC_ADD(Kind kind, QWidget* parent) : TFrCLPCCC_ADD(kind, parent) {
    // The report group is built before the connection, so ESCBeLC exists by the time a pick
    // arrives.
    BuildReport();
    // A trip entered afterwards starts from the vehicle's current odometer.
    connect(EPCCL, &TLookupEdit::Picked, this, [this](TFrQuery& picker, int row) {
        const ClientDataset& data = picker.ADOQuery1();
        // Fills only when the picker's rows carry an LCDQ column and the departure reading is
        // still 0, so a reading already typed is kept.
        if (data.fieldIndex(u"LCDQ") >= 0 && ESCBeLC->value() == 0)
            ESCBeLC->setValue(data.doubleValue(row, u"LCDQ"));
    });
}

void TFrCLPCSC_ADD::BuildReport() {
    auto* report = new QGroupBox(QStringLiteral("司机报告"), Body());
    // The report goes into row 1 of the grid that Build made, spanning both columns between the
    // order groups and the preview box.
    static_cast<QGridLayout*>(Body()->layout())->addWidget(report, 1, 0, 1, 2);
    SetFieldGrid(FormGrid(report, FormGridStyle::Page));
    SetFieldWidth(120);
    // Each reading box takes 0 to 99999999.99 without spin arrows; odometer readings keep one
    // decimal, fuel and money two.
    const auto reading = [this](const char* name, const FieldRow& row, int decimals) {
        auto* box = Field<QDoubleSpinBox>(name, row);
        box->setDecimals(decimals);
        box->setRange(0, 99999999.99);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        box->setAlignment(Qt::AlignRight);
        return box;
    };
    ESCBeLC = reading("ESCBeLC", {u"出车里程数:", u"SCBeLC", u"SCBeLC", {}, {0, 0}}, 1);
    ESCEnLC = reading("ESCEnLC", {u"收车里程数:", u"SCEnLC", u"SCEnLC", {}, {0, 1}}, 1);
    ESCBeYL = reading("ESCBeYL", {u"出车油表数:", u"SCBeYL", u"SCBeYL", {}, {1, 0}}, 2);
    ESCEnYL = reading("ESCEnYL", {u"收车油表数:", u"SCEnYL", u"SCEnYL", {}, {1, 1}}, 2);
    ESCZCJE = reading("ESCZCJE", {u"支出费用:", u"SCZCJE", u"SCZCJE", {}, {0, 2}}, 2);
    ESCSRJE = reading("ESCSRJE", {u"收入费用:", u"SCSRJE", u"SCSRJE", {}, {1, 2}}, 2);
    ESCR = UsePicker(Field<TLookupEdit>("ESCR", {u"收 车 人:", u"SCR", u"SCR", {}, {2, 0}}),
                     Picker::Staff);
    SetFieldWidth(0);
    ESCDT = Field<TDateEdit>("ESCDT", {u"收车日期:", u"SCDT", u"SCDT", {}, {2, 1}});
    ESCTI = TimeBox(FieldParent(), "ESCTI");
    FieldGrid()->addWidget(ESCTI, 2, 5);
}

void TFrCLPCSC_ADD::ShowOrderTimes(const ClientDataset& data) {
    ShowDateTime(data.dateTimeValue(0, u"SCDT"), ESCDT, ESCTI);
    // An open order has no return yet: it comes back today, taken by the user.
    if (!ESCDT->date().isValid()) {
        ESCDT->setDate(BusinessDate);
        ESCTI->setTime(ClockMinute());
    }
    // The receiver is filled only when the loaded order names none.
    if (ESCR->text().trimmed().isEmpty()) ESCR->setText(LoginUserName);
}

void TFrCLPCSC_ADD::IniFrm() {
    TFrCLPCCC_ADD::IniFrm();
    // Runs after the base version. When an order is loaded later, ShowOrderTimes replaces these
    // values with the stored return, if there is one.
    ESCDT->setDate(BusinessDate);
    ESCTI->setTime(ClockMinute());
    if (ESCR->text().trimmed().isEmpty()) ESCR->setText(LoginUserName);
}

bool TFrCLPCSC_ADD::LoadOpenOrderOf(const QString& vehicleCode) {
    ClientDataset data;
    const bool read = Guarded(this, [&] {
        if (!DM) throw std::runtime_error("no data module");
        // When several orders of the vehicle match, the code in the first row is the one loaded.
        DM->QueryData(QStringLiteral("SELECT CCCode FROM dbo.TCLPC Where ISCLZT=1 and PCCL=") +
                          QuotedArg(vehicleCode.trimmed()),
                      data);
    });
    // A failed read has already been handled by Guarded; only an empty result needs the message
    // here.
    if (!read) return false;
    if (!data.isActive() || data.isEmpty()) {
        ShowInfo(this, QStringLiteral("无用车派车单据!"));
        return false;
    }
    // LoadOrder shows its own messages and fills the whole form, including the return time through
    // ShowOrderTimes.
    return LoadOrder(data.text(0, 0));
}

QString TFrCLPCSC_ADD::CheckData() {
    for (QWidget* required : {static_cast<QWidget*>(EPCCL), static_cast<QWidget*>(EPCSJ)})
        if (const QString problem = RequiredProblem(required); !problem.isEmpty()) return problem;
    // Equal readings are a vehicle that did not move; only a lower one is wrong.
    if (ESCEnLC->value() < ESCBeLC->value()) {
        // With a departure reading of 1200.0, a return of 1199.5 lands here, while 1200.0 passes;
        // two untouched zero readings also pass.
        ESCEnLC->setFocus();
        return QStringLiteral("收车里程数无效(应大于出车里程数)!");
    }
    if (!EYCBedt->date().isValid()) {
        EYCBedt->setFocus();
        return QStringLiteral("用车时间无效!");
    }
    if (EYCEndt->Unreadable()) {
        EYCEndt->setFocus();
        return QStringLiteral("预计返回时间无效!");
    }
    if (!ESCDT->date().isValid()) {
        ESCDT->setFocus();
        return QStringLiteral("收车日期无效!");
    }
    // A vehicle cannot come back before it left.
    if (DateTimeDayNumber(ESCDT, ESCTI) < DateTimeDayNumber(EYCBedt, EYCBeTi)) {
        // Date and time are compared together: on the same day, leaving at 09:00 and returning at
        // 08:30 is refused.
        ESCDT->setFocus();
        return QStringLiteral("收车日期不能早于用车时间!");
    }
    return {};
}

void TFrCLPCSC_ADD::FillRecord(Record& record) {
    TFrCLPCCC_ADD::FillRecord(record);
    // The return time is added after the base has written the use time and the planned return.
    record.setDouble("SCDT", DateTimeDayNumber(ESCDT, ESCTI));
}

// ---- the trip record dialog ------------------------------------------------------------------

TFrCLSC_ADD::TFrCLSC_ADD(QWidget* parent) : TFrCLPCSC_ADD(Kind::Trip, parent) {
    FormCreate();
    IniFrm();
}

void TFrCLSC_ADD::StartAdd(const QString&) {
    // Mode 1 is a new trip. IniFrm resets the dates, and the code is cleared so no earlier order's
    // code goes with the save; the table name is not used.
    EditMode = 1;
    IniFrm();
    EID->clear();
}

void TFrCLSC_ADD::FillFromRow(const ClientDataset& data, int row) {
    // An out-of-range row is ignored. Otherwise the row's 编号 is read whole through LoadOrder
    // instead of being taken from the list columns.
    if (row < 0 || row >= data.rowCount()) return;
    LoadOrder(data.text(row, u"编号"));
}

} // namespace fleet::client
