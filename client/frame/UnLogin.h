#pragma once
// The login dialog: user name and password, sent as `op::Login` with the client's record.

#include <QDialog>

QT_BEGIN_NAMESPACE
class QLabel;
class QLineEdit;
class QPushButton;
QT_END_NAMESPACE

namespace fleet::client {

/// Borderless 512 x 300 sign-in window. A granted login sets `LoginUserID`, `LoginUserName`
/// and `LoginManageLevel`, remembers the name in "Config.ini" and closes with mrOk;
/// `BCancel` closes with mrNo. A refused login shows the server's message and stays open.
class TFrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TFrmLogin(QWidget* parent = nullptr);

    QLineEdit* EuserName = nullptr; // at most 200 characters
    QLineEdit* EPWD = nullptr;      // at most 200 characters, shown as '*'
    QPushButton* BOK = nullptr;
    QPushButton* BCancel = nullptr;
    QLabel* BerSion = nullptr; // "版本：" + version

    /// Fills the user name from "Config.ini" and the version label; called on show.
    void FormShow();
    void BOKClick();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool CheckErr();
};

} // namespace fleet::client
