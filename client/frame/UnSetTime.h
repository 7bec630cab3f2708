#pragma once
// The business-date dialog "请确认业务日期" shown once after login.

#include <QDialog>

QT_BEGIN_NAMESPACE
class QDateEdit;
class QPushButton;
QT_END_NAMESPACE

namespace fleet::client {

/// Proposes the server's date (`op::BusinessDate`) as `BusinessDate` when shown; "确认日期"
/// takes the edited date and closes with mrOk. Closing it otherwise keeps the server's date.
class TFrSetTime : public QDialog {
    Q_OBJECT
public:
    explicit TFrSetTime(QWidget* parent = nullptr);

    QDateEdit* EDt = nullptr;
    QPushButton* RzBitBtn2 = nullptr; // "确认日期"

    /// Asks the server for its date and shows it; called on show. Errors reach the caller.
    void FormShow();
    void RzBitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace fleet::client
