#pragma once
// The password-change dialog " 修改密码" of the signed-in user (`op::PasswordChange`).

#include <QDialog>

QT_BEGIN_NAMESPACE
class QLineEdit;
class QPushButton;
QT_END_NAMESPACE

namespace fleet::client {

/// Sends the digests of the old and the new password for `LoginUserID`; the server's
/// message is shown either way and a success closes with mrOk. Opened by the main window.
class TfrmChangePWD : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChangePWD(QWidget* parent = nullptr);

    QLineEdit* EOldPWD = nullptr;
    QLineEdit* ENewPWD = nullptr;
    QLineEdit* ENewPWDSet = nullptr;
    QPushButton* BOK = nullptr;       // "确定"
    QPushButton* RzBitBtn2 = nullptr; // "退出"

    /// Checks, sends `op::PasswordChange` and shows the answer. A lost connection is shown in the
    /// application's error box and the dialog stays open.
    void BOKClick();

private:
    bool CheckErr();
};

} // namespace fleet::client
