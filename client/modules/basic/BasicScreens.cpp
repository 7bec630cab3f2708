/*
 * Calls each master-data module's registration function once, in this order.
 */
#include "BasicScreens.h"

#include "basic/FrCode.h"
#include "basic/FrJCWX.h"
#include "staff/FrJCZY.h"
#include "staff/FrJZNJ.h"

namespace fleet::client {

void RegisterBasicScreens() {
    RegisterFrCode();
    RegisterFrJCWX();
    RegisterFrJCZY();
    RegisterFrJZNJ();
}

} // namespace fleet::client
