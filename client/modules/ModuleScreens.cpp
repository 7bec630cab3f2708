#include "ModuleScreens.h"

#include "ScreenRegistry.h"
#include "admin/FrDataClear.h"
#include "admin/FrRole.h"
#include "admin/FrUserAuth.h"
#include "admin/FrmSysSet.h"
#include "archive/FrJCCar.h"
#include "archive/FrJCDW.h"
#include "archive/FrJCSJ.h"
#include "archive/FrJCZY.h"
#include "archive/FrJZNJ.h"
#include "basic/FrCode.h"
#include "basic/FrJCWX.h"
#include "common/PickerCatalogue.h"
#include "dispatch/FrCLPC.h"
#include "dispatch/FrCLSC.h"

namespace fleet::client {

namespace {

/// The registry entry of a modal dialog class.
template <typename Dialog> ScreenFactory ModalFactory() {
    ScreenFactory factory;
    factory.kind = ScreenKind::Modal;
    factory.create = [](QWidget* parent) -> QWidget* { return new Dialog(parent); };
    return factory;
}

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
    // 调度中心
    {u"TFrCLPC", TFrCLPC::Factory},
    {u"TFrCLSC", ListScreenFactory<TFrCLSC>},
};

} // namespace

void RegisterModuleScreens() {
    for (const auto& screen : kScreens)
        RegisterScreen(QString::fromUtf16(screen.formName), screen.factory());
    RegisterPickerAdds();
}

} // namespace fleet::client
