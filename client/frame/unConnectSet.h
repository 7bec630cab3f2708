#pragma once
// The host settings dialog "主机设置": where the application server is ("Sysdata.ini").

#include <QDialog>

QT_BEGIN_NAMESPACE
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
QT_END_NAMESPACE

namespace fleet::client {

/// Whether the connection to `server` uses TLS, by "Encrypt" of section "Sysdata" of the
/// settings file: "1" yes, "0" no; unset: yes unless the server is this machine (a loopback
/// address or "localhost"), where plain TCP crosses no network.
bool EncryptedConnection(const std::string& sysdata, const QString& server);

/// Edits "DBServer", "DBPort", "EOption" and "Encrypt" of section "Sysdata" of "Sysdata.ini".
/// "确 定" saves and closes with mrOk; "退出" closes with mrNo. New settings apply at the
/// next start of the program.
class TfrmConnectSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConnectSet(QWidget* parent = nullptr);

    QComboBox* EOption = nullptr; // "使用服务器IP" = "1", "使用服务器域名" = "2"
    QLineEdit* EServer = nullptr;
    QSpinBox* EPort = nullptr; // 0 .. 65535
    QComboBox* EEncrypt = nullptr; // "加密连接(TLS)" = "1", "不加密(仅限本机服务器)" = "0"
    QLabel* RLOption = nullptr;       // "服务器IP:" / "服务器域名:"
    QPushButton* RzBitBtn1 = nullptr; // "确 定"
    QPushButton* RzBitBtn2 = nullptr; // "退出"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void EOptionChange();
    void RzBitBtn1Click();
};

} // namespace fleet::client
