#include "ModuleScreens.h"

namespace fleet::client {

void RegisterModuleScreens() {
    // Each screen unit adds its registration call here.
}

} // namespace fleet::client
