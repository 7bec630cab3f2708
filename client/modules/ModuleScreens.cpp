#include "ModuleScreens.h"

#include "basic/BasicScreens.h"
#include "basic/FrJCDW.h"

namespace fleet::client {

void RegisterModuleScreens() {
    RegisterFrJCDW();
    RegisterBasicScreens();
}

} // namespace fleet::client
