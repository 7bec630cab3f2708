#pragma once
// The dialogs of a dispatch order (`TCLPCRec`): the dispatch dialog `TFrCLPCCC_ADD` "车辆派车"
// (operation 65, mode 1 new or 2 changed), the return dialog `TFrCLPCSC_ADD` "车辆收车"
// (operation 68, mode 3) with the driver's report of readings and costs, and the trip
// record dialog `TFrCLSC_ADD` (operation 68, mode 1 a whole trip entered afterwards or 2 a
// changed one). One form in three kinds: the return and trip dialogs add the readings.

#include "EditDialog.h"

QT_BEGIN_NAMESPACE
class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QPlainTextEdit;
class QTimeEdit;
class QToolButton;
QT_END_NAMESPACE

namespace fleet::client {

class ClientDataset;
class TDateEdit;
class TFrQuery;
class TLookupEdit;
class TValueCombo;

/// The dispatch dialog, and the base of the return and trip dialogs.
class TFrCLPCCC_ADD : public TEditDialog {
    Q_OBJECT
public:
    explicit TFrCLPCCC_ADD(QWidget* parent = nullptr);

    // ---- 用车人申请单 ----
    TLookupEdit* EYCR = nullptr; // user of the vehicle: fills telephone, unit, department
    QLineEdit* EYCRDH = nullptr;
    TValueCombo* EYCDW = nullptr; // using unit (`prTGetCombox_Sel` 4), the code stored
    TValueCombo* EYCBM = nullptr; // using department (kind 5)
    QLineEdit* EYCLD = nullptr;
    QLineEdit* EYCRS = nullptr;
    TDateEdit* EYCBedt = nullptr; // time of use, date and time
    QTimeEdit* EYCBeTi = nullptr;
    TDateEdit* EYCEndt = nullptr; // planned return, date and time
    QTimeEdit* EYCEnTI = nullptr;
    QLineEdit* EYCCFD = nullptr; // departure place (dictionary 出发地点)
    QLineEdit* EYCTJD = nullptr; // places passed (途经地点)
    QLineEdit* EYCMDD = nullptr; // destinations (目的地), appended with ";"
    QPlainTextEdit* EYCYY = nullptr;
    QToolButton* SbYCYY = nullptr; // fills the reason from the dictionary 用车原因
    QPlainTextEdit* EYCRemark = nullptr;
    // ---- 用车派车单 ----
    TLookupEdit* EPCCL = nullptr; // plate, required
    TLookupEdit* EPCSJ = nullptr; // driver, required
    QLineEdit* EPCSJDH = nullptr;
    TLookupEdit* EPCR = nullptr;   // dispatcher (staff name)
    TLookupEdit* EPCSPR = nullptr; // approver (staff name)

    QCheckBox* Eispreview = nullptr; // "打印预览"

    /// Use date := business date; the unit and department lists; dispatcher := the signed-in
    /// user. A failure to read the lists is shown and leaves them empty.
    void IniFrm() override;

    /// The order's code (empty for a new order).
    QString OrderCode() const;
    /// Mode 2 (or the caller's mode): stores the code and fills every field from
    /// "prTCLPCid_Sel". False (after the message) when the order cannot be read.
    bool LoadOrder(const QString& code);
    /// The vehicle's plate, regular driver and the driver's mobile (the status board's
    /// dispatch of a vehicle).
    bool PrefillVehicle(const QString& vehicleCode);

    /// Plate, driver, then the dates, in the dialog's words.
    QString CheckData() override;
    /// Mode, the kept code, the fields; dates with their times.
    void FillRecord(Record& record) override;

protected:
    enum class Kind { Dispatch, Return, Trip };
    TFrCLPCCC_ADD(Kind kind, QWidget* parent);

    Kind DialogKind() const { return kind_; }
    /// With "打印预览" ticked the saved order's form is previewed in place of the message;
    /// otherwise a new departure prints its form when the system parameter `SysCGPrint` asks.
    void ReportSaved(const QString& msg) override;
    /// After an order was read: the times the base form does not show.
    virtual void ShowOrderTimes(const ClientDataset&) {}

    QGroupBox* RequestGroup = nullptr;  // "用车人申请单"
    QGroupBox* DispatchGroup = nullptr; // "用车派车单"

private:
    void Build();
    /// A chosen staff row for the user of the vehicle.
    void TakeUser(TFrQuery& picker, int row);
    void TakeVehicle(TFrQuery& picker, int row);

    Kind kind_;
    bool listsFilled_ = false;
};

/// The return dialog: the order's fields and the driver's report; the plate is read-only.
class TFrCLPCSC_ADD : public TFrCLPCCC_ADD {
    Q_OBJECT
public:
    explicit TFrCLPCSC_ADD(QWidget* parent = nullptr);

    // ---- 司机报告 ----
    QDoubleSpinBox* ESCBeLC = nullptr; // odometer at departure
    QDoubleSpinBox* ESCEnLC = nullptr; // at return, not below departure
    QDoubleSpinBox* ESCBeYL = nullptr; // fuel gauge
    QDoubleSpinBox* ESCEnYL = nullptr;
    QDoubleSpinBox* ESCZCJE = nullptr; // expenses
    QDoubleSpinBox* ESCSRJE = nullptr; // income
    TLookupEdit* ESCR = nullptr;       // receiver (staff name)
    TDateEdit* ESCDT = nullptr;        // return date and time
    QTimeEdit* ESCTI = nullptr;

    /// As the dispatch dialog, and return date := business date, receiver := the user.
    void IniFrm() override;
    /// The open order of a vehicle ("SELECT CCCode FROM dbo.TCLPC Where ISCLZT=1 ..."),
    /// loaded; false (after "无用车派车单据!") when the vehicle has none.
    bool LoadOpenOrderOf(const QString& vehicleCode);
    /// Plate, driver, odometer, use date, return date.
    QString CheckData() override;
    void FillRecord(Record& record) override;

protected:
    TFrCLPCSC_ADD(Kind kind, QWidget* parent);
    /// The return time; an open order's return is today's, by the signed-in user.
    void ShowOrderTimes(const ClientDataset& data) override;

private:
    void BuildReport();
};

/// The trip record dialog: the return dialog with the plate chosen from the vehicles.
class TFrCLSC_ADD : public TFrCLPCSC_ADD {
    Q_OBJECT
public:
    explicit TFrCLSC_ADD(QWidget* parent = nullptr);

    /// A new trip has no code until the server gives it one.
    void StartAdd(const QString& tableName) override;
    /// Edit from the trip list: the row's order, read whole ("prTCLPCid_Sel").
    void FillFromRow(const ClientDataset& data, int row) override;
};

} // namespace fleet::client
