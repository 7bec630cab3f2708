#include "ModuleScreens.h"

#include "ScreenRegistry.h"
#include "archive/FrJCCar.h"
#include "archive/FrJCDW.h"
#include "archive/FrJCSJ.h"
#include "archive/FrJCZY.h"
#include "archive/FrJZNJ.h"
#include "basic/FrCode.h"
#include "basic/FrJCWX.h"
#include "common/PickerCatalogue.h"

namespace fleet::client {

namespace {

/// Every business screen by the name the menu opens it with, in the menu's groups.
const struct {
    const char16_t* formName;
    ScreenFactory (*factory)();
} kScreens[] = {
    // 基础资料
    {u"TFrJCWX", ListScreenFactory<TFrJCWX>},
    {u"TFrCode", TFrCode::Factory},
    // 档案管理
    {u"TFrJCCar", ListScreenFactory<TFrJCCar>},
    {u"TFrJCSJ", ListScreenFactory<TFrJCSJ>},
    {u"TFrJZNJ", ListScreenFactory<TFrJZNJ>},
    {u"TFrJCZY", ListScreenFactory<TFrJCZY>},
    {u"TFrJCDW", ListScreenFactory<TFrJCDW>},
};

} // namespace

void RegisterModuleScreens() {
    for (const auto& screen : kScreens)
        RegisterScreen(QString::fromUtf16(screen.formName), screen.factory());
    RegisterPickerAdds();
}

} // namespace fleet::client
