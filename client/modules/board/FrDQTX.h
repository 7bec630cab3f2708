#pragma once
// The expiry reminders "到期提醒" (`TFrDQTX`): what falls due within the next days
// (prTDQTX_Sel), coloured by the days left, reloaded every 9 seconds with the keyword and
// the selected row kept; a double-click renews the item through its add dialog.

#include "ScreenRegistry.h"
#include <QColor>

#include <QWidget>

QT_BEGIN_NAMESPACE
class QLineEdit;
class QSpinBox;
class QTimer;
class QToolButton;
QT_END_NAMESPACE

namespace fleet::client {

class TQkGrid;

class TFrDQTX : public QWidget {
    Q_OBJECT
public:
    explicit TFrDQTX(QWidget* parent = nullptr);
    static ScreenFactory Factory();

    QLineEdit* EQuery = nullptr;
    QSpinBox* ETXDay = nullptr; // the horizon in days
    QToolButton* SbQuery = nullptr;
    QToolButton* SbPrint = nullptr;
    TQkGrid* cxGrid1 = nullptr;
    QTimer* Timer1 = nullptr;

    /// Loads the reminders of `days` and `keyword`, keeping the selected row and the scroll
    /// position; switches the timer on, or off after a failure (nothing shown then).
    bool LoadData(int days, const QString& keyword);
    /// "查询", a horizon change and the timer: load with the boxes' values.
    void Reload();
    /// Renews the current row's item by its `Type`; the list is loaded again after a save
    /// (after the driver record whatever its end).
    void cxGrid1DblClick();
    /// "打印": the grid through "到期提醒".
    void SbPrintClick();

    /// The text colour of a row with `days` left: green above 5, 1480431 (BGR) for 4 and 5,
    /// red for 3 and less.
    static QColor DaysColour(int days);

protected:
    /// The screen's keys are its own, not shortcuts of the frame around it.
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    /// Keeps the user's grid layout for the next time.
    void closeEvent(QCloseEvent* event) override;

private:
    bool shown_ = false;
};

} // namespace fleet::client
