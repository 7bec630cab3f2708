#pragma once
// Task details "任务详情" (`TFrCLGZT`): a vehicle's or a driver's month day by day
// (prTCLGZT_Sel), its grid built from the result's columns, printed through the layouts
// "报表1" to "报表8" by column count.

#include "ScreenRegistry.h"

#include <QWidget>

QT_BEGIN_NAMESPACE
class QComboBox;
class QLabel;
class QSpinBox;
class QToolButton;
QT_END_NAMESPACE

namespace fleet::client {

class TLookupEdit;
class TQkGrid;
class TValueCombo;

class TFrCLGZT : public QWidget {
    Q_OBJECT
public:
    explicit TFrCLGZT(QWidget* parent = nullptr);
    static ScreenFactory Factory();

    TValueCombo* ELX = nullptr; // 车辆详情 "1", 驾驶员详情 "2"
    TLookupEdit* ECPH = nullptr;
    TLookupEdit* EJSY = nullptr; // shown for 驾驶员详情
    QSpinBox* EYear = nullptr;
    TValueCombo* EMonth = nullptr; // "1月" .. "12月", values "01" .. "12"
    QToolButton* SbQuery = nullptr;
    QToolButton* SbPrint = nullptr;
    QToolButton* SbHelp = nullptr;
    QToolButton* SbClose = nullptr;
    TQkGrid* cxGrid1 = nullptr;

    /// "查询": the month of the chosen vehicle or driver into the grid. False after a message.
    bool SbQueryClick();
    /// "打印" (110202): the grid through the layout of its column count.
    void SbPrintClick();
    /// The print layout for `columns` result columns: "报表1" .. "报表8".
    static QString TemplateFor(int columns);

protected:
    /// The screen's keys are its own, not shortcuts of the frame around it.
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    /// The button a function key clicks; nullptr for other keys.
    QToolButton* KeyTarget(int key) const;
    /// Shows the vehicle or the driver field by the option.
    void OptionChanged();

    QLabel* vehicleLabel_ = nullptr;
    QLabel* driverLabel_ = nullptr;
    bool shown_ = false;
};

} // namespace fleet::client
