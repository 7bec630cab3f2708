#include "ModuleScreens.h"

#include "archive/FrJCCar.h"
#include "archive/FrJCDW.h"
#include "archive/FrJCSJ.h"
#include "archive/FrJCZY.h"
#include "archive/FrJZNJ.h"
#include "basic/FrCode.h"
#include "basic/FrJCWX.h"

namespace fleet::client {

void RegisterModuleScreens() {
    // 基础资料
    RegisterFrJCWX();
    RegisterFrCode();
    // 档案管理
    RegisterFrJCCar();
    RegisterFrJCSJ();
    RegisterFrJZNJ();
    RegisterFrJCZY();
    RegisterFrJCDW();
}

} // namespace fleet::client
