#pragma once
// The fixed code lists that both sides spell out: the server turns codes into texts in
// its lists, the client fills its value combos from the same lists. Texts are UTF-8.

#include <span>

namespace fleet {

struct CodeText {
    int code;
    const char* text;
};

/// A vehicle's state (`TCar.ZT`).
inline constexpr CodeText kVehicleStates[] = {
    {1, "正常"}, {2, "出车"}, {3, "维修"}, {4, "停用"}, {5, "报废"}, {6, "其它"},
};
/// A business partner's kind (`TDW.DWLB`), in the order the dialog offers them.
inline constexpr CodeText kPartnerKinds[] = {
    {1, "经销商"}, {2, "加油站"}, {4, "保险公司"}, {5, "车管所"}, {3, "维修公司"}, {0, "其它"},
};
/// A business partner's state (`TDW.ZT`).
inline constexpr CodeText kPartnerStates[] = {{1, "正常"}, {2, "禁用"}};
/// Sex of drivers and staff.
inline constexpr CodeText kSexes[] = {{1, "男"}, {2, "女"}};
/// Employment state of drivers and staff (`ZT`).
inline constexpr CodeText kEmploymentStates[] = {{1, "在职"}, {2, "离职"}};
/// The owner kind of an attachment (`TFile.Type`).
inline constexpr CodeText kAttachmentKinds[] = {{1, "车辆附件"}, {2, "保险附件"}, {3, "事故附件"}};
/// A repair order's state (`TWX.ZT`): the vehicle still in the shop, or picked up.
inline constexpr CodeText kRepairStates[] = {{1, "维修中"}, {2, "已取车"}};
/// A fuel card's state (`TYKZL.ZT`).
inline constexpr CodeText kCardStates[] = {{1, "正常"}, {2, "停用"}};
/// How a vehicle or driver fee is paid (`JFFS`): periodic fees carry their next date.
inline constexpr CodeText kFeeModes[] = {{0, "一次性支付"}, {1, "周期支付"}};
/// A vehicle licence's kind (`TCLZZ.JFFS`): periodic licences carry their next inspection.
inline constexpr CodeText kLicenceKinds[] = {{0, "一次性证照"}, {1, "周期性证照"}};

/// The text of a code in a list; "" for a code the list lacks.
constexpr const char* CodeTextOf(std::span<const CodeText> list, int code) {
    for (const CodeText& entry : list)
        if (entry.code == code) return entry.text;
    return "";
}

} // namespace fleet
