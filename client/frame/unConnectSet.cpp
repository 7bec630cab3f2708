/*
 * A host settings dialog for the application server. On show it reads the server, port, address
 * option and encryption choice from the "Sysdata" section of the settings file into the form. On
 * "确 定" it checks the fields and writes all four keys back. EncryptedConnection decides TLS from
 * the stored "Encrypt" key or, when that key is unset, from whether the server is this machine.
 * The "登录选项" combo only changes the label of the server field.
 */
#include "unConnectSet.h"

#include "ClientHome.h"
#include "IniFile.h"
#include "UnDM.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace fleet::client {

namespace {

QString Tr(const char* utf8) {
    return QString::fromUtf8(utf8);
}

std::string SysdataFile() {
    return HomeFile(QString::fromUtf16(kSysdataIni));
}

} // namespace

bool EncryptedConnection(const std::string& sysdata, const QString& server) {
    const QString value = QString::fromStdString(ReadIni(sysdata, "Sysdata", "Encrypt")).trimmed();
    if (value == u"1") return true;
    if (value == u"0") return false;
    const QString host = server.trimmed();
    return !(QHostAddress(host).isLoopback() ||
             host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0);
}

TfrmConnectSet::TfrmConnectSet(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmConnectSet"));
    setWindowTitle(Tr("主机设置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The dialog is modal and stays on top, so it cannot be left behind another window while open.
    setModal(true);

    EOption = new QComboBox(this);
    EOption->setObjectName(QStringLiteral("EOption"));
    EOption->addItem(Tr("使用服务器IP"), QStringLiteral("1"));
    EOption->addItem(Tr("使用服务器域名"), QStringLiteral("2"));

    EServer = new QLineEdit(this);
    EServer->setObjectName(QStringLiteral("EServer"));
    EServer->setPlaceholderText(Tr("例如 192.168.1.10"));

    EPort = new QSpinBox(this);
    EPort->setObjectName(QStringLiteral("EPort"));
    // The spin box covers the whole TCP port range, starts at 211 and has no arrow buttons, so the
    // port is typed.
    EPort->setRange(0, 65535);
    EPort->setValue(211);
    EPort->setButtonSymbols(QAbstractSpinBox::NoButtons);
    EPort->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    EEncrypt = new QComboBox(this);
    EEncrypt->setObjectName(QStringLiteral("EEncrypt"));
    EEncrypt->addItem(Tr("加密连接(TLS)"), QStringLiteral("1"));
    EEncrypt->addItem(Tr("不加密(仅限本机服务器)"), QStringLiteral("0"));

    RLOption = new QLabel(Tr("服务器IP:"), this);
    RLOption->setObjectName(QStringLiteral("RLOption"));

    RzBitBtn1 = new QPushButton(Tr("确 定"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn2 = new QPushButton(Tr("退出"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    for (QPushButton* b : {RzBitBtn1, RzBitBtn2}) {
        b->setAutoDefault(false);
        b->setMinimumSize(88, 30);
        EnterClicks(b, b); // Enter on the focused button presses it
    }

    auto* heading = new QLabel(Tr("请设置应用服务器的地址和端口"), this);
    heading->setStyleSheet(QStringLiteral("color: #455a64;"));

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(10);
    form->addRow(Tr("登录选项:"), EOption);
    form->addRow(RLOption, EServer);
    form->addRow(Tr("连接端口:"), EPort);
    form->addRow(Tr("传输加密:"), EEncrypt);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(RzBitBtn1);
    buttons->addWidget(RzBitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(14);
    layout->addWidget(heading);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);
    setFixedSize(380, 262);

    EnterMovesFocus(EServer);
    EnterMovesFocus(EPort);
    // Each change of option relabels the server field between IP and domain name.
    connect(EOption, &QComboBox::currentIndexChanged, this, [this] { EOptionChange(); });
    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { RzBitBtn1Click(); });
    connect(RzBitBtn2, &QPushButton::clicked, this, [this] { done(mrNo); });
}

void TfrmConnectSet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TfrmConnectSet::FormShow() {
    try {
        const std::string file = SysdataFile();
        EServer->setText(QString::fromStdString(ReadIni(file, "Sysdata", "DBServer", "127.0.0.1")));
        bool ok = false;
        const int port =
            QString::fromStdString(ReadIni(file, "Sysdata", "DBPort", "211")).toInt(&ok);
        // A port text that is not a number falls back to 211. A number outside 0..65535 is clamped
        // by the spin box.
        EPort->setValue(ok ? port : 211);
        const QString option = QString::fromStdString(ReadIni(file, "Sysdata", "EOption", "1"));
        const int index = EOption->findData(option);
        // An unknown option selects the first item. EOptionChange is called directly because
        // setting the index the combo already has emits no change signal, and the label would
        // otherwise stay stale.
        EOption->setCurrentIndex(index >= 0 ? index : 0);
        EOptionChange();
        // Index 0 is TLS and index 1 is plain, following the item order set in the constructor.
        EEncrypt->setCurrentIndex(EncryptedConnection(file, EServer->text()) ? 0 : 1);
    } catch (const std::exception&) {
        ShowInfo(this, Tr("其它错误!"));
    }
}

void TfrmConnectSet::EOptionChange() {
    RLOption->setText(EOption->currentData().toString() == u"1" ? Tr("服务器IP:")
                                                                : Tr("服务器域名:"));
}

void TfrmConnectSet::RzBitBtn1Click() {
    try {
        // The checks run in form order; the first failing one focuses its field and returns before
        // anything is written.
        if (EOption->currentText().isEmpty()) {
            ShowInfo(this, Tr("登录选项不能为空！"));
            EOption->setFocus();
            return;
        }
        if (EServer->text().trimmed().isEmpty()) {
            ShowInfo(this, Tr("服务器端Ip不能为空！"));
            EServer->setFocus();
            return;
        }
        if (EPort->cleanText().trimmed().isEmpty()) {
            ShowInfo(this, Tr("连接端口不能为空！"));
            EPort->setFocus();
            return;
        }
        const std::string file = SysdataFile();
        // Encrypt is always written as "1" or "0", so after a save EncryptedConnection no longer
        // falls back to the host test.
        WriteIni(file, "Sysdata", "DBServer", EServer->text().trimmed().toStdString());
        WriteIni(file, "Sysdata", "DBPort", EPort->cleanText().trimmed().toStdString());
        WriteIni(file, "Sysdata", "EOption",
                 EOption->currentData().toString().trimmed().toStdString());
        WriteIni(file, "Sysdata", "Encrypt", EEncrypt->currentData().toString().toStdString());
        // Before a session the program starts again with the setting at once; a running
        // session keeps its connection until the next start.
        ShowInfo(this, DM && DM->Connected() ? Tr("设置参数成功,下次启动时应用该配置！")
                                             : Tr("设置参数成功,立即按该配置连接服务器！"));
        done(mrOk);
    } catch (const std::exception&) {
        // Any std::exception while writing keeps the dialog open. Keys written before the failure
        // stay written.
        ShowInfo(this, Tr("对不起设置失败！!"));
    }
}

} // namespace fleet::client
