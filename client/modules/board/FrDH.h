#pragma once
// The vehicle status board "车辆状态" (`TFrDH`): every vehicle the user may see as an icon
// labelled with its plate, on status tabs, refreshed every `SysRefresh` seconds, with a
// right-click menu of the everyday vehicle tasks enabled by the vehicle's status.

#include "ScreenRegistry.h"

#include <QMap>
#include <QString>
#include <QWidget>

QT_BEGIN_NAMESPACE
class QAction;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;
QT_END_NAMESPACE

namespace fleet::client {

class TLookupEdit;

class TFrDH : public QWidget {
    Q_OBJECT
public:
    explicit TFrDH(QWidget* parent = nullptr);
    /// A page that builds its view once it is in the frame.
    static ScreenFactory Factory();

    QTabWidget* RPG = nullptr; // 全部, 可用, 出车, 维修, 停用, 报废, 其它
    TLookupEdit* EBM = nullptr;
    TLookupEdit* EJSY = nullptr;
    TLookupEdit* ECLLX = nullptr;
    TLookupEdit* ECLPP = nullptr;
    TLookupEdit* EYS = nullptr;
    TLookupEdit* ECPH = nullptr;
    QPushButton* SbRefresh = nullptr;  // "刷新" of the filter bar
    QPushButton* SbQuery = nullptr;    // "查询"
    QPushButton* SbRefresh2 = nullptr; // "刷新" of the bottom bar
    QPushButton* SbSet = nullptr;      // "设置": the icon settings
    QTimer* Timer1 = nullptr;
    QMenu* PopupMenu1 = nullptr;

    /// Rebuilds the icon list of the current tab from prTCarStatus_Sel; the selection and
    /// the scroll position stay. A failure stops the timer and keeps the icons. False then.
    bool BuildStatusView();
    /// The icon list of a tab ("tmpView" + the tab's caption), made on first use.
    QListWidget* StatusView(int tab);
    /// The vehicle whose icon was right-clicked: its code and status from TCar, the task
    /// items enabled by that status. False (no menu) when the vehicle cannot be read.
    bool PrepareTaskMenu(const QString& plate);
    /// A task item by caption ("出车登记" ...).
    QAction* TaskAction(const QString& caption) const;
    /// Runs a task on the remembered vehicle; the view is rebuilt after its dialog saved.
    void RunTask(const QString& caption);
    /// "刷新": the view at once and the timer again.
    void Restart();
    /// "设置": the icon settings dialog (040201).
    void SbSetClick();

    QString VehiclePlate() const { return plate_; }
    QString VehicleCode() const { return code_; }

protected:
    /// The board lives as long as the program: closing only minimizes it.
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void ShowTaskMenu(QListWidget* view, const QPoint& pos);
    /// Opens the task's dialog; true when it saved.
    bool OpenTask(const QString& caption);

    QMap<QString, QAction*> tasks_;
    QString plate_;
    QString code_;
};

} // namespace fleet::client
