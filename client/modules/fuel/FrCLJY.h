#pragma once
// Refuelling "车辆加油": the list `TFrCLJY` (period, consumption and its mark) and the dialog
// `TFrCLJYAdd` (`op::Refuelling`, `TJYRec`), with the entry point that opens the dialog
// pre-filled for one vehicle.

#include "EditDialog.h"
#include "ListScreen.h"

QT_BEGIN_NAMESPACE
class QDoubleSpinBox;
class QLineEdit;
QT_END_NAMESPACE

namespace fleet::client {

class TDateEdit;
class TLookupEdit;

/// The refuelling dialog.
class TFrCLJYAdd : public TEditDialog {
    Q_OBJECT
public:
    explicit TFrCLJYAdd(QWidget* parent = nullptr);

    TLookupEdit* ECPH = nullptr; // vehicle for fuel; fills card, unit, fuel type, last reading
    TLookupEdit* EPZ = nullptr;  // fuel type
    TDateEdit* Ebedt = nullptr;
    TDateEdit* EEndt = nullptr;
    TLookupEdit* EJBR = nullptr;
    TDateEdit* EDT = nullptr;
    TLookupEdit* EYKH = nullptr; // card, by number
    TLookupEdit* EDW = nullptr;  // refuelling unit
    QDoubleSpinBox* ESL = nullptr;
    QDoubleSpinBox* EYLDJ = nullptr;
    QDoubleSpinBox* EJE = nullptr;
    QDoubleSpinBox* EJYLC = nullptr;
    QDoubleSpinBox* ESCLC = nullptr;
    QDoubleSpinBox* ESCXC = nullptr; // read-only: this reading minus the previous one
    QLineEdit* ERemark = nullptr;

    /// The period of the business date's month and the business date.
    void IniFrm() override;
    /// Edit: fills the dialog from "prTJYID_Sel" and keeps vehicle and card; false (after
    /// saying so) when the record cannot be read.
    bool LoadRecord(const QString& id);
    /// Fills vehicle, card, unit, fuel type and last reading of the vehicle `vehicleCode`.
    void PresetVehicle(const QString& vehicleCode);
    QString CheckData() override;

    /// Quantity or price typed: the amount follows.
    void ESLKeyUp();
    /// Amount typed: the quantity follows the price; without a price the amount goes to 0.
    void EJEKeyUp();
    void EJYLCChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TakeVehicle(const class ClientDataset& data, int row);
};

/// The refuelling list.
class TFrCLJY : public TListScreen {
    Q_OBJECT
public:
    explicit TFrCLJY(QWidget* parent = nullptr);
    static ListScreenConfig Config();

    /// Edit ("060102"): the dialog loaded from the server by the row's 编号.
    void SbEditClick() override;
};

/// The status board's "加油管理": the refuelling dialog for a vehicle (`HasAuth` "060101"),
/// pre-filled; answers true when a refuelling was saved.
bool OpenRefuellingFor(QWidget* parent, const QString& vehicleCode);

} // namespace fleet::client
