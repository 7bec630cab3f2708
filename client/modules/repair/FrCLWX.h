#pragma once
// The repair list "车辆维修" (`TFrCLWX`) and the entry points the status board calls. In
// merged mode ("ClientSet.ini" [Mode] Repair) add and edit use the full dialog with the
// items (modes 5 and 6); otherwise they use the sending dialog (1 and 2) and "取车[F9]" picks
// the vehicle up in the full dialog (3).

#include "ListScreen.h"

namespace fleet::client {

class TFrCLWX : public TListScreen {
    Q_OBJECT
public:
    explicit TFrCLWX(QWidget* parent = nullptr);
    static ListScreenConfig Config();

    void SbAddClick() override;
    void SbEditClick() override;
    void SbPrintClick() override;
    /// "取车[F9]": the current order in the full dialog, mode 3.
    void SBSetCarClick();
    /// "维修单[F2]": prints the current order's repair order.
    void SbOuterClick();

private:
    bool HasRow();
};

/// Sends the vehicle for repair: the full dialog (merged mode, 5) or the sending dialog (1),
/// with the vehicle filled in. True when a repair was saved.
bool SendVehicleForRepair(QWidget* parent, const QString& plate);
/// Picks up the vehicle's open repair order in the full dialog (3). True when saved.
bool PickUpVehicle(QWidget* parent, const QString& vehicleCode);
/// A maintenance record for the vehicle. True when saved.
bool AddMaintenanceFor(QWidget* parent, const QString& plate);
/// A second-level maintenance record for the vehicle. True when saved.
bool AddSecondLevelMaintenanceFor(QWidget* parent, const QString& plate);

} // namespace fleet::client
