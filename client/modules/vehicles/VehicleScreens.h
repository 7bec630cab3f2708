#pragma once
// Registration of the vehicle and driver file screens with the frame.

namespace fleet::client {

/// Registers the vehicle list ("TFrJCCar"), the driver list ("TFrJCSJ") and the picker add
/// dialogs of the table tags "TCAR" and "TJSY".
void RegisterVehicleScreens();

} // namespace fleet::client
