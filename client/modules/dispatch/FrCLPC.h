#pragma once
// The dispatch centre "出车登记" (`TFrCLPC`): the dispatch orders of a day ("派车单", upper
// list, filtered by use date, unit, destination and user) and below them today's orders,
// the vehicles not yet back or today's returns (radio buttons). From here the dispatcher
// sends a vehicle out, changes an order, takes a vehicle back, deletes an order and prints
// the order form "车辆出车单". The entry points at the end open the dialogs for one vehicle
// (the status board) or one approved request.

#include "ScreenRegistry.h"

#include <QString>
#include <QWidget>

QT_BEGIN_NAMESPACE
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;
QT_END_NAMESPACE

namespace fleet::client {

class ClientDataset;
class TDateEdit;
class TQkGrid;
class TValueCombo;

class TFrCLPC : public QWidget {
    Q_OBJECT
public:
    explicit TFrCLPC(QWidget* parent = nullptr);
    ~TFrCLPC() override;
    static ScreenFactory Factory();

    // ---- filters of the upper list ----
    TDateEdit* EYCBedt = nullptr;   // use date (the business date at first)
    TValueCombo* EYCDW = nullptr;   // using unit, an empty first item
    QLineEdit* EYCMDD = nullptr;    // destination
    QLineEdit* EYCR = nullptr;      // user of the vehicle
    QToolButton* SbQuery = nullptr; // "查询[F3]"
    // ---- toolbar ----
    QToolButton* SbAdd = nullptr;    // "车辆派车" (0504101)
    QToolButton* SbEdit = nullptr;   // "修改派车单" (0504101)
    QToolButton* SbReturn = nullptr; // "车辆收车" (0504102)
    QToolButton* Sbdelete = nullptr; // "删除" (0504104)
    QToolButton* SbPrint = nullptr;  // "打印" (0504105): the upper row's order form, previewed
    QToolButton* SbDesign = nullptr; // "设计": the order form's template
    QToolButton* SbHelp = nullptr;   // "帮助[F1]"
    QToolButton* SbClose = nullptr;  // "退出[F4]"
    // ---- lists ----
    TQkGrid* cxGrid2 = nullptr;         // upper: "派车单"
    QRadioButton* RBToday = nullptr;    // "今日派车单" (n = 1)
    QRadioButton* RBOut = nullptr;      // "未收车辆" (n = 2)
    QRadioButton* RBReturned = nullptr; // "今日收车单" (n = 3)
    TDateEdit* EDT = nullptr;           // the lower list's day
    TQkGrid* cxGrid1 = nullptr;         // lower
    QMenu* PopupMenu1 = nullptr;        // lower list: 打印, 打印预览
    QMenu* PopupMenu2 = nullptr;        // upper list: 修改单据, 删除

    /// The upper list from `prTCLPC_Sel` with the filters, positioned on the order `id` when
    /// given, then the lower list. False after a failure (shown with "信息刷新失败01！").
    bool RefreshList(const QString& id = {});
    /// The lower list from `prTCLPCD_Sel` for the chosen radio button and `EDT`.
    bool RefreshLower();
    /// The n of the chosen radio button: 1, 2 or 3.
    int LowerKind() const;
    /// The order code of the upper list's current row; "" without one.
    QString CurrentOrder() const;
    /// The upper list's current order has come back ("状态" 已收车).
    bool CurrentReturned() const;
    /// The order code of the lower list's current row; "" without one.
    QString CurrentLowerOrder() const;

    void SbAddClick();
    void SbEditClick();
    void SbReturnClick();
    void SbdeleteClick();
    void SbPrintClick();
    void SbDesignClick();
    /// The lower list's order form: printed (`preview` false) or previewed.
    void PrintLower(bool preview);
    void SbCloseClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QToolButton* MakeButton(const QString& name, const QString& caption, const QString& glyph);
    bool LoadGrid(TQkGrid& grid, const QString& sql, const QString& failure, int firstWidths);

    bool layoutSaved_ = false;
};

/// The dispatch dialog for a vehicle (the status board's 出车登记): its plate, regular driver
/// and the driver's mobile filled in, mode 1. Answers the dialog's result; an open dispatch
/// centre reloads after a dispatch.
int OpenDispatchForVehicle(QWidget* parent, const QString& vehicleCode);
/// The return dialog on a vehicle's open order (the status board's 收车登记), mode 3.
/// Answers mrNo (after "无用车派车单据!") when the vehicle has no open order.
int OpenReturnForVehicle(QWidget* parent, const QString& vehicleCode);
/// The dispatch dialog filled from an approved vehicle request ("prTCLSQid_Sel": its
/// applicant, telephone, unit, times, places and reason; the approver the last one who
/// agreed), mode 1. Answers the dialog's result, mrNo when the request cannot be read.
int OpenDispatchForRequest(QWidget* parent, const QString& requestCode);

} // namespace fleet::client
