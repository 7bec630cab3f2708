#pragma once
// The data clearing dialog "数据清理": what to clear (everything, records and business
// data, business data, or business data up to a day), and the clearing operation, after
// the user has confirmed that the data are backed up.

#include <QDialog>

QT_BEGIN_NAMESPACE
class QPushButton;
class QRadioButton;
QT_END_NAMESPACE

namespace fleet::client {

class TDateEdit;

class TFrDataClear : public QDialog {
    Q_OBJECT
public:
    /// Leaving the dialog (退出, Esc, its close box) answers mrNo.
    void reject() override;
    explicit TFrDataClear(QWidget* parent = nullptr);

    /// The day proposed: the business date twelve months back ("YYYY-MM-DD").
    static QDate ProposedDay(const QDate& businessDate);

    QRadioButton* RBBut1 = nullptr;
    QRadioButton* RBBut2 = nullptr;
    QRadioButton* RBBut3 = nullptr;
    QRadioButton* RBBut4 = nullptr;
    TDateEdit* EDt = nullptr;
    QPushButton* RzBitBtn2 = nullptr; // 确认清除
    QPushButton* RzBitBtn1 = nullptr; // 退出

    /// The number of the chosen option, 1 to 4.
    int Option() const;
    void ClearClick();
};

} // namespace fleet::client
