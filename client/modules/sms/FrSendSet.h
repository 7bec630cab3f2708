#pragma once
// The text-message settings "短信设置" (`TFrSendSet`): the gateway account and whether
// messages are on. The red line shows what the gateway says of the stored account (its
// balance); the stored password is never shown, and a password box left empty keeps it.

#include <QDialog>

QT_BEGIN_NAMESPACE
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
QT_END_NAMESPACE

namespace fleet::client {

class TFrSendSet : public QDialog {
    Q_OBJECT
public:
    explicit TFrSendSet(QWidget* parent = nullptr);

    QLabel* LMes = nullptr;
    QComboBox* ESendStatus = nullptr; // 启用 (1), 停用 (0)
    QLineEdit* ESendID = nullptr;
    QLineEdit* ESendPass = nullptr;
    QLineEdit* ESendNO = nullptr;     // hidden
    QLineEdit* ESendServer = nullptr; // hidden
    QPushButton* RzBitBtn2 = nullptr; // 确定
    QPushButton* RzBitBtn1 = nullptr; // 退出

    void FormCreate();
    void RzBitBtn2Click();
    /// Asks the gateway about the stored account (operation 111) into `LMes`.
    void ShowAccountState();
    void reject() override;
};

} // namespace fleet::client
