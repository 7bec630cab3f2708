#include "ModuleScreens.h"

#include "basic/BasicScreens.h"
#include "basic/FrJCDW.h"
#include "vehicles/VehicleScreens.h"

namespace fleet::client {

void RegisterModuleScreens() {
    RegisterFrJCDW();
    RegisterBasicScreens();
    RegisterVehicleScreens();
}

} // namespace fleet::client
