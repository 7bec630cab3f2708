/*
 * Builds a tabbed dialog of check boxes and spin boxes and fills it from the first row of TSysSet
 * when the dialog is created. On 确定, the row's values go out as a record, while the
 * fuel-consumption percentage travels separately in the message string of the system-parameters
 * call. The running client's SysParams take the new values before that call. The ERepair and
 * ESysCGPrint settings are also kept in the client's ini file and written on every toggle, not on
 * 确定.
 */
#include "FrmSysSet.h"

#include "ClientDataset.h"
#include "ClientHome.h"
#include "IniFile.h"
#include "OperationCatalogue.h"
#include "Session.h"
#include "UnDM.h"
#include "UnSetData.h"
#include "untMain.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace fleet::client {

namespace {

// The client settings file sits in the client's home directory under the name kClientSetIni.
std::string ClientSetFile() {
    return HomeFile(QString::fromUtf16(kClientSetIni));
}

// A missing key reads as "True", and text that TextToBool cannot read also counts as true.
bool ReadClientSet(const char* section, const char* key) {
    return TextToBool(QString::fromStdString(ReadIni(ClientSetFile(), section, key, "True")), true);
}

void WriteClientSet(const char* section, const char* key, bool on) {
    WriteIni(ClientSetFile(), section, key, on ? "True" : "False");
}

// Adds a named check box to the page's column and answers it so the caller can keep the pointer.
QCheckBox* Check(QWidget* page, QVBoxLayout* layout, const char* name, const QString& caption,
                 bool on) {
    auto* box = new QCheckBox(caption, page);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(on);
    layout->addWidget(box);
    return box;
}

/// A page with one spin box between the two halves of its caption ("…：  [ ] 天").
QSpinBox* SpinPage(QTabWidget* tabs, const QString& title, const char* name, const QString& before,
                   const QString& after, int low, int high, int value) {
    // The spin box is clamped to [low, high] before the value is set, so a starting value outside
    // the range is pulled to the nearest bound.
    auto* page = new QWidget(tabs);
    auto* spin = new QSpinBox(page);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(low, high);
    spin->setValue(value);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(before, page));
    row->addWidget(spin);
    row->addWidget(new QLabel(after, page));
    row->addStretch(1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addStretch(1);
    tabs->addTab(page, title);
    return spin;
}

} // namespace

TFrmSysSet::TFrmSysSet(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmSysSet"));
    setWindowTitle(QStringLiteral("系统参数设置"));
    PageControl1 = new QTabWidget(this);

    auto* general = new QWidget(PageControl1);
    auto* generalLayout = new QVBoxLayout(general);
    // These starting states apply only when TSysSet has no row; otherwise LoadParameters
    // overwrites them.
    ESysCGKey = Check(general, generalLayout, "ESysCGKey", QStringLiteral("是否启用快捷键"), true);
    // The box starts from the ini setting, but LoadParameters then sets it from SysCGPrint, and
    // the toggled handler writes that value back to the ini.
    ESysCGPrint =
        Check(general, generalLayout, "ESysCGPrint", QStringLiteral("出车时打印车辆出车登记单"),
              ReadClientSet("Print", "ispreview_1"));
    ESysCGTX =
        Check(general, generalLayout, "ESysCGTX", QStringLiteral("启用软件时弹出自动提醒"), true);
    ESysUseQX = Check(general, generalLayout, "ESysUseQX",
                      QStringLiteral("启用车辆部门权限（用户只能浏览授权部门车辆信息）"), false);
    ESysSJQX = Check(general, generalLayout, "ESysSJQX",
                     QStringLiteral("启用驾驶员部门权限（用户只能浏览授权部门驾驶员信息）"), false);
    ESysZYQX = Check(general, generalLayout, "ESysZYQX",
                     QStringLiteral("启用职员部门权限（用户只能浏览授权部门职员信息）"), false);
    // The three department-permission boxes stay hidden, yet they are still loaded and saved with
    // the record.
    for (QCheckBox* hidden : {ESysUseQX, ESysSJQX, ESysZYQX})
        hidden->setVisible(false);
    generalLayout->addStretch(1);
    PageControl1->addTab(general, QStringLiteral("常规选项"));

    ESysTXDay = SpinPage(PageControl1, QStringLiteral("提醒设置"), "ESysTXDay",
                         QStringLiteral("系统提前提醒天数："), QStringLiteral("天"), 0, 365, 10);
    ESysBYDay = SpinPage(PageControl1, QStringLiteral("保养设置"), "ESysBYDay",
                         QStringLiteral("保养间隔天数："), QStringLiteral("天"), 1, 730, 100);
    // This hides the page just added, 保养设置, while ESysBYDay is still loaded and saved.
    PageControl1->setTabVisible(PageControl1->count() - 1, false);
    ESysRefresh = SpinPage(PageControl1, QStringLiteral("刷新设置"), "ESysRefresh",
                           QStringLiteral("车辆导航刷新频率："), QStringLiteral("秒"), 1, 3600, 5);
    ESysTXJZ = SpinPage(PageControl1, QStringLiteral("行驶证扣分提醒"), "ESysTXJZ",
                        QStringLiteral("行驶证扣分大于等于："), QStringLiteral("分"), 1, 3600, 5);
    ESysYHBL = SpinPage(PageControl1, QStringLiteral("油耗设置"), "ESysYHBL",
                        QStringLiteral("百公里耗油高出本车平均："),
                        QStringLiteral("% 时，加油列表标记“偏高”"), 1, 1000, 30);

    auto* modules = new QWidget(PageControl1);
    auto* modulesLayout = new QVBoxLayout(modules);
    // ERepair comes only from the ini; TSysSet has no column for it.
    ERepair = Check(modules, modulesLayout, "ERepair", QStringLiteral("送修、取车模块合并"),
                    ReadClientSet("Mode", "Repair"));
    modulesLayout->addStretch(1);
    PageControl1->addTab(modules, QStringLiteral("模块应用"));

    RzBitBtn2 = new QPushButton(QStringLiteral("确定"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    RzBitBtn1 = new QPushButton(QStringLiteral("退出"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    // 退出 is kept from acting as a default button, leaving 确定 as the one to take Enter.
    RzBitBtn1->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(RzBitBtn2);
    buttons->addWidget(RzBitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    resize(460, 300);

    // The two client settings follow their boxes at once, also while the row loads.
    connect(ERepair, &QCheckBox::toggled, this, [](bool on) {
        WriteClientSet("Mode", "Repair", on);
        SysParams.Repair = on;
    });
    connect(ESysCGPrint, &QCheckBox::toggled, this,
            [](bool on) { WriteClientSet("Print", "ispreview_1", on); });
    connect(RzBitBtn2, &QPushButton::clicked, this, &TFrmSysSet::OkClick);
    // The lambda calls the overridden reject, so 退出 answers mrNo, the same as Esc.
    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { reject(); });

    Guarded(this, [&] { LoadParameters(); });
}

void TFrmSysSet::LoadParameters() {
    ClientDataset row;
    DM->QueryData(QStringLiteral("select SysCGKey,SysCGTX,SysCGPrint,SysTXDay,SysBYDay,SysRefresh,"
                                 "SysTXJZ,SysUseQX,SysSJQX,SysZYQX from TSysSet"),
                  row);
    // With no TSysSet row, every widget keeps its constructor value.
    if (row.rowCount() == 0) return;
    ESysCGKey->setChecked(row.boolValue(0, u"SysCGKey"));
    ESysCGTX->setChecked(row.boolValue(0, u"SysCGTX"));
    ESysCGPrint->setChecked(row.boolValue(0, u"SysCGPrint"));
    ESysSJQX->setChecked(row.boolValue(0, u"SysSJQX"));
    ESysUseQX->setChecked(row.boolValue(0, u"SysUseQX"));
    ESysZYQX->setChecked(row.boolValue(0, u"SysZYQX"));
    // setValue clamps stored values to each box's range; a SysTXDay of 400, for example, shows as
    // 365.
    ESysTXDay->setValue(int(row.intValue(0, u"SysTXDay")));
    ESysBYDay->setValue(int(row.intValue(0, u"SysBYDay")));
    ESysRefresh->setValue(int(row.intValue(0, u"SysRefresh")));
    ESysTXJZ->setValue(int(row.intValue(0, u"SysTXJZ")));
    ClientDataset limit;
    // SysYHBL is read by a query of its own; with no row, the box keeps its starting 30.
    DM->QueryData(QStringLiteral("select SysYHBL from TSysSet"), limit);
    if (limit.rowCount() > 0) ESysYHBL->setValue(int(limit.intValue(0, u"SysYHBL")));
}

void TFrmSysSet::OkClick() {
    // ESysYHBL is not put in the record; it is sent as the message text below.
    Record rec(TSysSetRec);
    rec.setBool("SysCGKey", ESysCGKey->isChecked());
    rec.setBool("SysCGTX", ESysCGTX->isChecked());
    rec.setBool("SysCGPrint", ESysCGPrint->isChecked());
    rec.setInt("SysTXJZ", ESysTXJZ->value());
    rec.setBool("SysUseQX", ESysUseQX->isChecked());
    rec.setBool("SysSJQX", ESysSJQX->isChecked());
    rec.setBool("SysZYQX", ESysZYQX->isChecked());
    rec.setInt("SysTXDay", ESysTXDay->value());
    rec.setInt("SysBYDay", ESysBYDay->value());
    rec.setInt("SysRefresh", ESysRefresh->value());
    // The running client takes the new values before the call, whatever the server answers.
    SysParams.SysCGKey = ESysCGKey->isChecked();
    SysParams.SysCGPrint = ESysCGPrint->isChecked();
    SysParams.SysTXDay = ESysTXDay->value();
    SysParams.SysBYDay = ESysBYDay->value();
    SysParams.SysRefresh = ESysRefresh->value();
    Guarded(this, [&] {
        fleet::Variant data;
        RecordToVariant(rec, data);
        // The consumption mark travels beside the record.
        QString msg = QString::number(ESysYHBL->value());
        // `msg` is in/out: it carries the percentage to the server and comes back holding the
        // answer, which is shown in any case.
        const int status = SetDataMsg(op::SystemParameters, data, msg);
        ShowInfo(this, msg);
        // Only a status of -1 keeps the dialog open; any other status closes it with mrOk.
        if (status != -1) done(mrOk);
    });
}

void TFrmSysSet::reject() {
    done(mrNo);
}

} // namespace fleet::client
