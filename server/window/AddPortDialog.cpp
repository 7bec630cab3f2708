/*
 * Shows PortFields filled with default TSocketSettings and the suggested port, a note and OK,
 * Cancel and Help buttons. accept hands the fields' settings to ServerHost::addListener and closes
 * the dialog only when that call returns, keeping the listener it answers in added_.
 */
#include "AddPortDialog.h"

#include "PortFields.h"
#include "ServerHelp.h"
#include "ServerHost.h"
#include "WindowText.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace fleet::window {

AddPortDialog::AddPortDialog(host::ServerHost& host, int suggestedPort, QWidget* parent)
    : QDialog(parent), host_(host) {
    setObjectName(QStringLiteral("AddPortDialog"));
    setWindowTitle(T("新增端口"));
    fields_ = new PortFields;
    host::TSocketSettings defaults;
    fields_->setSettings(defaults, suggestedPort);
    auto* note = new QLabel(
        T("新端口在“确定”后立即开始监听,与其它端口一样接受加密连接(TLS),并保存到 "
          "fleetserver.ini,下次启动时仍然有效。客户端在“主机设置”中填写这个端口即可连接。"));
    note->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                         QDialogButtonBox::Help);
    buttons->button(QDialogButtonBox::Ok)->setText(T("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(T("取消"));
    buttons->button(QDialogButtonBox::Help)->setText(T("帮助"));
    connect(buttons, &QDialogButtonBox::accepted, this, &AddPortDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AddPortDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { ShowServerHelp(T("新增端口"), this); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fields_);
    layout->addWidget(note);
    layout->addWidget(buttons);
    BindHelpKey(this, T("新增端口"));
    // The port is focused and selected, so typing replaces the suggestion.
    fields_->portBox()->setFocus();
    fields_->portBox()->selectAll();
    resize(380, sizeHint().height());
}

void AddPortDialog::accept() {
    // When addListener throws, its text is shown, focus returns to the port box and the dialog
    // stays open; added_ keeps its earlier value.
    try {
        added_ = host_.addListener(fields_->settings());
    } catch (const std::exception& e) {
        QMessageBox::warning(this, T("提示"), QString::fromUtf8(e.what()));
        fields_->portBox()->setFocus();
        fields_->portBox()->selectAll();
        return;
    }
    QDialog::accept();
}

} // namespace fleet::window
