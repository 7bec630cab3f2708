#include "VehicleScreens.h"

#include "FrJCCar.h"
#include "FrJCCarAdd.h"
#include "FrQuery.h"
#include "ScreenRegistry.h"
#include "staff/FrJCSJ.h"

namespace fleet::client {

void RegisterVehicleScreens() {
    RegisterScreen(QStringLiteral("TFrJCCar"), ListScreenFactory<TFrJCCar>());
    // The picker's add button of the vehicle lookups: the vehicle dialog on its add action.
    RegisterPickerAdd(QStringLiteral("TCAR"),
                      {QStringLiteral("030101"), [](QWidget* parent, TFrQuery&) {
                           TFrJCCarAdd dialog(parent);
                           dialog.LoadData({});
                           dialog.SbAddClick();
                           dialog.exec();
                       }});
    RegisterFrJCSJ();
}

} // namespace fleet::client
