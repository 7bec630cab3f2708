#pragma once
// The vehicle list `TFrJCCar` "车辆档案": the vehicle file of the units the user may see, with
// the vehicle dialog for add, edit and view, the attachments of a vehicle and the delete
// through `op::Vehicle`.

#include "ListScreen.h"

namespace fleet::client {

/// The vehicle list.
class TFrJCCar : public TListScreen {
    Q_OBJECT
public:
    explicit TFrJCCar(QWidget* parent = nullptr);
    /// Caption, codes, loader, columns, delete form and the extra actions.
    static ListScreenConfig Config();

    /// Add ("030101"): the dialog on its add action over every vehicle.
    void SbAddClick() override;
    /// Edit ("030102"): the dialog on the row's vehicle, in its edit action.
    void SbEditClick() override;
    /// View ("030104"): the dialog on the row's vehicle, read-only.
    void SbSeeClick();
    /// Attachments ("030105"): the attachment list of the row's vehicle.
    void SbFileClick();
};

} // namespace fleet::client
