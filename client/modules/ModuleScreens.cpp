/*
 * Registers the business screens under the form names the menus open them by. The table stores
 * functions that make factories, so no factory exists until `RegisterModuleScreens` runs. List
 * screens, report screens and modal dialogs share templated factory makers; screens with their own
 * `Factory` supply it. Registration runs through the table in its menu-group order and then adds
 * the lookup picker's add dialogs.
 */
#include "ModuleScreens.h"

#include "ScreenRegistry.h"
#include "admin/FrAuditLog.h"
#include "admin/FrDataClear.h"
#include "admin/FrRole.h"
#include "admin/FrUserAuth.h"
#include "admin/FrmInData.h"
#include "admin/FrmSysSet.h"
#include "archive/FrJCCar.h"
#include "archive/FrJCDW.h"
#include "archive/FrJCSJ.h"
#include "archive/FrJCZY.h"
#include "archive/FrJZNJ.h"
#include "basic/FrCode.h"
#include "basic/FrJCWX.h"
#include "board/FrCLGZT.h"
#include "board/FrDH.h"
#include "board/FrDQTX.h"
#include "common/PickerCatalogue.h"
#include "costs/CostScreens.h"
#include "dispatch/FrCLPC.h"
#include "dispatch/FrCLSC.h"
#include "dispatch/FrCLSP.h"
#include "dispatch/FrCLSQ.h"
#include "dispatch/FrJCHJ.h"
#include "fuel/FrCLJY.h"
#include "fuel/FrCLYK.h"
#include "fuel/FrCLYKCZ.h"
#include "fuel/FrQYKCZ.h"
#include "repair/FrCLBX.h"
#include "repair/FrCLBY.h"
#include "repair/FrCLWF.h"
#include "repair/FrCLWX.h"
#include "reports/Reports.h"
#include "sms/FrQSendSm.h"
#include "sms/FrSendSet.h"

namespace fleet::client {

namespace {

/// The registry entry of a modal dialog class.
template <typename Dialog> ScreenFactory ModalFactory() {
    // Each call of `create` builds a new dialog of that class under the given parent; the lambda
    // captures nothing, so one factory serves every opening.
    ScreenFactory factory;
    factory.kind = ScreenKind::Modal;
    factory.create = [](QWidget* parent) -> QWidget* { return new Dialog(parent); };
    return factory;
}

/// Every business screen by the name the menu opens it with, in the menu's groups.
const struct {
    // The name is a UTF-16 literal converted at registration, and `factory` is called once per
    // entry during registration.
    const char16_t* formName;
    ScreenFactory (*factory)();
} kScreens[] = {
    // 我的工作台
    {u"TFrDH", TFrDH::Factory},
    {u"TFrDQTX", TFrDQTX::Factory},
    {u"TFrCLGZT", TFrCLGZT::Factory},
    // 基础资料
    {u"TFrJCWX", ListScreenFactory<TFrJCWX>},
    {u"TFrCode", TFrCode::Factory},
    // 档案管理
    {u"TFrJCCar", ListScreenFactory<TFrJCCar>},
    {u"TFrJCSJ", ListScreenFactory<TFrJCSJ>},
    {u"TFrJZNJ", ListScreenFactory<TFrJZNJ>},
    {u"TFrJCZY", ListScreenFactory<TFrJCZY>},
    {u"TFrJCDW", ListScreenFactory<TFrJCDW>},
    // 车辆加油, 油卡管理
    {u"TFrCLJY", ListScreenFactory<TFrCLJY>},
    {u"TFrCLYK", ListScreenFactory<TFrCLYK>},
    {u"TFrCLYKJL", ListScreenFactory<TFrCLYKJL>},
    {u"TFrQYKCZ", ReportScreenFactory<TFrQYKCZ>},
    {u"TFrQCLYKHZ", ReportScreenFactory<TFrQCLYKHZ>},
    // 调度中心
    {u"TFrCLPC", TFrCLPC::Factory},
    {u"TFrCLSC", ListScreenFactory<TFrCLSC>},
    {u"TFrCLSQ", ListScreenFactory<TFrCLSQ>},
    {u"TFrCLSP", TFrCLSP::Factory},
    {u"TFrJCHJ", ListScreenFactory<TFrJCHJ>},
    // 车务管理: insurance, maintenance, repairs, second-level maintenance
    {u"TFrCLBX", ListScreenFactory<TFrCLBX>},
    {u"TFrCLBY", ListScreenFactory<TFrCLBY>},
    {u"TFrCLWX", ListScreenFactory<TFrCLWX>},
    {u"TFrCLWF", ListScreenFactory<TFrCLWF>},
    // 车务管理: licences, fees, supplies, accidents, violations
    {u"TFrCLZZ", ListScreenFactory<TFrCLZZ>},
    {u"TFrCLGF", ListScreenFactory<TFrCLGF>},
    {u"TFrCLRLGF", ListScreenFactory<TFrCLRLGF>},
    {u"TFrCLZC", ListScreenFactory<TFrCLZC>},
    {u"TFrCLSG", ListScreenFactory<TFrCLSG>},
    {u"TFrCLWZ", ListScreenFactory<TFrCLWZ>},
    // 报表管理
    {u"TFrQCLCC", ReportScreenFactory<TFrQCLCC>},
    {u"TFrQCLJY", ReportScreenFactory<TFrQCLJY>},
    {u"TFrQCLWX", ReportScreenFactory<TFrQCLWX>},
    {u"TFrQCLWXMX", ReportScreenFactory<TFrQCLWXMX>},
    {u"TFrQCLFY", ReportScreenFactory<TFrQCLFY>},
    {u"TFrQBMFY", ReportScreenFactory<TFrQBMFY>},
    {u"TFrQSJWZ", ReportScreenFactory<TFrQSJWZ>},
    {u"TFrQCLCCSYBM", ReportScreenFactory<TFrQCLCCSYBM>},
    {u"TFrQJSYCC", ReportScreenFactory<TFrQJSYCC>},
    {u"TFrQCLGFRL", ReportScreenFactory<TFrQCLGFRL>},
    // 系统设置
    {u"TFrRole", ListScreenFactory<TFrRole>},
    {u"TFrUserAuth", TFrUserAuth::Factory},
    {u"TFrmSysSet", ModalFactory<TFrmSysSet>},
    {u"TFrDataClear", ModalFactory<TFrDataClear>},
    {u"TFrmInData", ModalFactory<TFrmInData>},
    {u"TFrAuditLog", ListScreenFactory<TFrAuditLog>},
    // 短信
    {u"TFrSendSet", ModalFactory<TFrSendSet>},
    {u"TFrQSendSm", ListScreenFactory<TFrQSendSm>},
};

} // namespace

// Must run before the main window is built, since the frame enables only the commands whose
// screens are already registered.
void RegisterModuleScreens() {
    for (const auto& screen : kScreens)
        RegisterScreen(QString::fromUtf16(screen.formName), screen.factory());
    // The picker's add dialogs are registered after all screens.
    RegisterPickerAdds();
}

} // namespace fleet::client
