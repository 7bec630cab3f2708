/*
 * Shows, loads and saves the text-message gateway settings. The constructor lays out the widgets
 * and wires the buttons, then runs FormCreate, which reads the stored account through
 * prTSenMesg_Sel. When a stored row exists, FormCreate fills the boxes and asks for the gateway's
 * reply through op::SmsBalance. RzBitBtn2Click packs the boxes into a TSendSetRec record and sends
 * it with op::SmsSettings. It closes with mrOk unless the returned status is -1, while the exit
 * button closes with mrNo.
 */
#include "FrSendSet.h"

#include "ClientDataset.h"
#include "OperationCatalogue.h"
#include "PasswordDigest.h"
#include "UnDM.h"
#include "UnSetData.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fleet::client {

namespace {

QLineEdit* TextBox(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaxLength(40);
    return box;
}

} // namespace

TFrSendSet::TFrSendSet(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrSendSet"));
    setWindowTitle(QStringLiteral("短信设置"));
    LMes = new QLabel(this);
    LMes->setObjectName(QStringLiteral("LMes"));
    LMes->setStyleSheet(QStringLiteral("color: red;"));
    LMes->setWordWrap(true);
    ESendStatus = new QComboBox(this);
    ESendStatus->setObjectName(QStringLiteral("ESendStatus"));
    ESendStatus->addItem(QStringLiteral("启用"), 1);
    ESendStatus->addItem(QStringLiteral("停用"), 0);
    ESendID = TextBox(this, "ESendID");
    ESendPass = TextBox(this, "ESendPass");
    ESendPass->setEchoMode(QLineEdit::Password);
    ESendPass->setStyleSheet(QStringLiteral("lineedit-password-character: 35;")); // "#"
    ESendNO = TextBox(this, "ESendNO");
    ESendServer = TextBox(this, "ESendServer");

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("短信状态："), ESendStatus);
    form->addRow(QStringLiteral("企 业 ID："), ESendID);
    form->addRow(QStringLiteral("密    码："), ESendPass);
    form->addRow(QStringLiteral("账    号："), ESendNO);
    // The account and server boxes stay hidden but still hold the loaded values, so saving writes
    // those values back unchanged.
    form->setRowVisible(ESendNO, false);
    ESendServer->setVisible(false);

    RzBitBtn2 = new QPushButton(QStringLiteral("确定"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    RzBitBtn1 = new QPushButton(QStringLiteral("退出"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    // With auto-default off, focusing the exit button does not make it the target of the Enter
    // key.
    RzBitBtn1->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(RzBitBtn2);
    buttons->addWidget(RzBitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LMes);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setFixedSize(360, 210);

    connect(RzBitBtn2, &QPushButton::clicked, this, &TFrSendSet::RzBitBtn2Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { reject(); });
    // Loading runs only after every widget exists, because FormCreate writes into them.
    Guarded(this, [this] { FormCreate(); });
}

void TFrSendSet::FormCreate() {
    ClientDataset row;
    DM->QueryData(QStringLiteral("prTSenMesg_Sel "), row);
    // With no stored row, only the notice is shown and the gateway is not asked.
    if (row.rowCount() == 0) {
        LMes->setText(QStringLiteral("尚未设置短信账号"));
        return;
    }
    ESendID->setText(row.text(0, u"SendID"));
    ESendNO->setText(row.text(0, u"SendNo"));
    ESendServer->setText(row.text(0, u"SendServer"));
    // A stored status of 0 selects index 1 (停用), and any other value selects index 0 (启用), so each
    // choice matches its item data.
    ESendStatus->setCurrentIndex(row.intValue(0, u"SendStatus") == 0 ? 1 : 0);
    ESendPass->setPlaceholderText(QStringLiteral("不修改请留空"));
    ShowAccountState();
}

void TFrSendSet::ShowAccountState() {
    fleet::Variant none, ms;
    SetDataVar(op::SmsBalance, none, ms);
    LMes->setText(QStringLiteral("短信平台答复：") + QString::fromStdString(ms.toText()));
}

void TFrSendSet::RzBitBtn2Click() {
    // A blank ID stops the save before anything is sent and puts focus back on the ID box.
    if (ESendID->text().trimmed().isEmpty()) {
        ShowInfo(this, QStringLiteral("请输入企业ID！"));
        ESendID->setFocus();
        return;
    }
    Record rec(TSendSetRec);
    rec.setText("SendServer", ESendServer->text().trimmed().toStdString());
    rec.setText("SendID", ESendID->text().trimmed().toStdString());
    rec.setText("SendNo", ESendNO->text().trimmed().toStdString());
    // Empty: the stored password stays. The gateway's password travels enciphered.
    const std::string password = ESendPass->text().trimmed().toStdString();
    rec.setText("SendPass", password.empty() ? std::string() : EncipherSetting(password));
    // The item data (1 or 0) is sent, not the combo index, so the stored value is the inverse of
    // the index.
    rec.setInt("SendStatus", ESendStatus->currentData().toInt());
    Guarded(this, [&] {
        fleet::Variant data;
        RecordToVariant(rec, data);
        QString msg;
        const int status = SetDataMsg(op::SmsSettings, data, msg);
        ShowInfo(this, msg);
        // The server's message is shown whatever the status, and only a status of -1 keeps the
        // dialog open for another try.
        if (status != -1) done(mrOk);
    });
}

// Both the exit button and Escape end the dialog with mrNo instead of QDialog's Rejected code.
void TFrSendSet::reject() {
    done(mrNo);
}

} // namespace fleet::client
