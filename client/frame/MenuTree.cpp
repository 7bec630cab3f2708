/*
 * Holds the whole menu table as one constant array and answers questions about it. MenuTable hands
 * the array out as a span, and FindMenuEntry searches it by object name. The authority filter runs
 * in two steps: VisibleRows decides each row from its own flags and from whether the authority
 * list names its caption, and IsReachable then climbs from a row through its parent names to the
 * top level. A row counts as seen only when it and each ancestor are visible and not Unlinked. The
 * climb looks for a parent only among earlier rows, so the table must list each parent before its
 * children.
 */
#include "MenuTree.h"

#include "UnDM.h"

namespace fleet::client {

namespace {

using K = MenuKind;
using A = MenuAction;

// Short aliases keep each table row on one line; flags combine by bitwise or, so Sep | Load is 1 |
// 8 = 9, a separator plus an initial load.
constexpr unsigned Sep = SeparatorBefore;
constexpr unsigned Load = InitialLoad;

// Captions and codes match the server's authority catalogue: the filter compares captions,
// the commands ask for codes. Report screens are opened with their 查询 code.
// clang-format off
constexpr MenuEntry kMenu[] = {
    // ---- the menu bar, in bar order ----
    {K::Submenu, "mnuJCZL", "基础资料", "", "", A::None, "", "", 0},
    {K::Command, "mnuJCWX", "维修项目", "mnuJCZL", "0203", A::OpenPage, "TFrJCWX", "", Load},
    {K::Command, "mnuCode", "系统字典", "mnuJCZL", "0202", A::OpenPage, "TFrCode", "", Sep},

    {K::Submenu, "mnuDAGL", "档案管理", "", "", A::None, "", "", 0},
    {K::Command, "mnuJCCar", "车辆档案", "mnuDAGL", "0301", A::OpenPage, "TFrJCCar", "", Load},
    {K::Command, "mnuJCSJ", "驾驶员档案", "mnuDAGL", "0302", A::OpenPage, "TFrJCSJ", "", Sep | Load},
    {K::Command, "mnuJZNJ", "驾照年检", "mnuDAGL", "0305", A::OpenPage, "TFrJZNJ", "", Load},
    {K::Command, "mnuJCZY", "职员档案", "mnuDAGL", "0303", A::OpenPage, "TFrJCZY", "", Sep | Load},
    {K::Command, "mnuJCDW", "往来单位", "mnuDAGL", "0304", A::OpenPage, "TFrJCDW", "", Sep | Load},

    {K::Submenu, "mnuDDZX", "调度中心", "", "", A::None, "", "", Sep},
    {K::Command, "mnuYCSQ", "用车申请", "mnuDDZX", "0501", A::OpenPage, "TFrCLSQ", "", Load},
    {K::Command, "mnuYCSP", "用车审批", "mnuDDZX", "0502", A::OpenPage, "TFrCLSP", "", Load},
    {K::Command, "mnuCLPC", "出车登记", "mnuDDZX", "0504", A::OpenPage, "TFrCLPC", "", Sep | Load},
    {K::Command, "mnuCLSC", "出车记录", "mnuDDZX", "0506", A::OpenPage, "TFrCLSC", "", Sep | Load},
    {K::Command, "mnuLCSJ", "流程设计", "mnuDDZX", "0503", A::OpenPage, "TFrJCHJ", "", Sep | Load},

    {K::Submenu, "mnuCWGL", "车务管理", "", "", A::None, "", "", 0},
    {K::Command, "mnuCLZZ", "车辆证照", "mnuCWGL", "0600", A::OpenPage, "TFrCLZZ", "", Load},
    {K::Command, "mnuCLJY", "车辆加油", "mnuCWGL", "0601", A::OpenPage, "TFrCLJY", "", Sep | Load},
    {K::Command, "mnuCLGF", "车辆规费", "mnuCWGL", "0602", A::OpenPage, "TFrCLGF", "", Sep | Load},
    {K::Command, "mnuCLRLGF", "司机规费", "mnuCWGL", "0610", A::OpenPage, "TFrCLRLGF", "", Load},
    {K::Command, "mnuCLBX", "保险管理", "mnuCWGL", "0603", A::OpenPage, "TFrCLBX", "", Sep | Load},
    {K::Command, "mnuCLBY", "保养管理", "mnuCWGL", "0604", A::OpenPage, "TFrCLBY", "", Load},
    {K::Command, "mnuCLWX", "维修管理", "mnuCWGL", "0605", A::OpenPage, "TFrCLWX", "", Sep | Load},
    {K::Command, "mnuCLWF", "二维管理", "mnuCWGL", "0606", A::OpenPage, "TFrCLWF", "", Load},
    {K::Command, "mnuCLZC", "车辆物资", "mnuCWGL", "0607", A::OpenPage, "TFrCLZC", "", Sep | Load},
    {K::Command, "mnuCLSG", "事故管理", "mnuCWGL", "0608", A::OpenPage, "TFrCLSG", "", Load},
    {K::Command, "mnuCLWZ", "违章管理", "mnuCWGL", "0609", A::OpenPage, "TFrCLWZ", "", Load},

    {K::Submenu, "mnuYKGL", "油卡管理", "", "", A::None, "", "", 0},
    {K::Command, "mnuCLYK", "加油卡资料", "mnuYKGL", "0701", A::OpenPage, "TFrCLYK", "", Load},
    {K::Command, "mnuCLYKJL", "加油卡充值", "mnuYKGL", "0702", A::OpenPage, "TFrCLYKJL", "", Load},
    {K::Command, "mnuQCLYKHZ", "油卡使用汇总", "mnuYKGL", "0703", A::OpenPage, "TFrQCLYKHZ", "", Sep},
    {K::Command, "mnuQYKCZ", "油卡使用记录", "mnuYKGL", "0704", A::OpenPage, "TFrQYKCZ", "", 0},

    {K::Submenu, "mnuBBGL", "报表管理", "", "", A::None, "", "", 0},
    {K::Command, "mnuQCLCC", "车辆出车报表", "mnuBBGL", "080101", A::OpenPage, "TFrQCLCC", "", NeverVisible},
    {K::Command, "mnuQCLJY", "车辆加油报表", "mnuBBGL", "080201", A::OpenPage, "TFrQCLJY", "", 0},
    {K::Command, "mnuQCLWX", "车辆维修报表", "mnuBBGL", "080301", A::OpenPage, "TFrQCLWX", "", Sep},
    {K::Command, "mnuQCLWXMX", "车辆维修明细", "mnuBBGL", "081301", A::OpenPage, "TFrQCLWXMX", "", 0},
    {K::Command, "mnuQCLFY", "车辆费用报表", "mnuBBGL", "080601", A::OpenPage, "TFrQCLFY", "", Sep},
    {K::Command, "mnuQBMFY", "部门费用报表", "mnuBBGL", "080701", A::OpenPage, "TFrQBMFY", "", 0},
    {K::Command, "mnuQSJWZ", "违章统计报表", "mnuBBGL", "080801", A::OpenPage, "TFrQSJWZ", "", Sep},
    {K::Command, "mnuQCLCCSYBM", "部门出车报表", "mnuBBGL", "080901", A::OpenPage, "TFrQCLCCSYBM", "", NeverVisible},
    {K::Command, "mnuQJSYCC", "司机出车报表", "mnuBBGL", "081001", A::OpenPage, "TFrQJSYCC", "", Sep | NeverVisible},
    {K::Command, "mnuQCLGFRL", "司机规费报表", "mnuBBGL", "0811", A::OpenPage, "TFrQCLGFRL", "", 0},

    {K::Submenu, "mnuXTSZ", "系统设置", "", "", A::None, "", "", 0},
    {K::Command, "mnuRole", "角色管理", "mnuXTSZ", "0901", A::OpenPage, "TFrRole", "", Load},
    {K::Command, "mnuUserAuth", "用户权限", "mnuXTSZ", "0902", A::OpenPage, "TFrUserAuth", "", 0},
    {K::Command, "mnuChangePWD", "修改密码", "mnuXTSZ", "", A::ChangePassword, "", "", 0},
    {K::Command, "mnuSysSet", "参数设置", "mnuXTSZ", "0903", A::OpenModal, "TFrmSysSet", "", Sep},
    {K::Command, "mnuConnectSet", "主机设置", "mnuXTSZ", "", A::HostSettings, "", "", 0},
    {K::Command, "mnuInData", "数据导入", "mnuXTSZ", "0905", A::OpenModal, "TFrmInData", "", Sep | FullWidthRefusal},
    {K::Command, "mnuDataClear", "数据清理", "mnuXTSZ", "0904", A::OpenModal, "TFrDataClear", "", Sep | FullWidthRefusal},
    {K::Command, "mnuAuditLog", "审计日志", "mnuXTSZ", "0910", A::OpenPage, "TFrAuditLog", "", Load},

    {K::Submenu, "mnuFZGN", "辅助功能", "", "", A::None, "", "", 0},
    {K::Command, "mnuCalc", "计算器", "mnuFZGN", "", A::Calculator, "", "", 0},
    {K::Command, "mnuNotepad", "记事本", "mnuFZGN", "", A::TextEditor, "", "", 0},

    {K::Submenu, "mnuHelp", "帮助", "", "", A::None, "", "", AlwaysVisible},
    {K::Command, "mnuAbout", "关于...", "mnuHelp", "", A::About, "", "", AlwaysVisible},
    {K::Command, "mnuOnlineHelp", "联机帮助", "mnuHelp", "", A::Help, "", "F1", AlwaysVisible},

    {K::Command, "mnuExit", "退出系统", "", "", A::Exit, "", "", AlwaysVisible},

    // ---- bar items linked into no menu: never shown, but filtered like the others ----
    {K::Submenu, "mnuSubCSSZ", "参数设置", "", "", A::None, "", "", Unlinked},
    {K::Submenu, "mnuSubCLGL", "车辆管理", "", "", A::None, "", "", Unlinked},
    {K::Submenu, "mnuSubJSYGL", "驾驶员管理", "", "", A::None, "", "", Unlinked},
    {K::Submenu, "mnuSubCLFW", "车辆服务", "", "", A::None, "", "", Unlinked},
    {K::Submenu, "mnuSubYSGL", "验审管理", "", "", A::None, "", "", Unlinked},
    {K::Command, "mnuCLPP", "车辆品牌", "", "", A::None, "", "", Unlinked},
    {K::Command, "mnuQWXDJ", "维修单据报表", "", "", A::None, "", "", Unlinked},
    {K::Command, "mnuDXSZ", "短信设置", "mnuXTSZ", "0908", A::OpenModal, "TFrSendSet", "", Sep},
    {K::Command, "mnuQDXJL", "短信记录报表", "mnuBBGL", "0805", A::OpenPage, "TFrQSendSm", "", Sep | Load},

    // ---- the navigation bar ----
    {K::NavGroup, "navWork", "我的工作台", "", "", A::None, "", "", Expanded},
    {K::NavItem, "navDH", "车辆状态", "navWork", "0402", A::OpenPage, "TFrDH", "", 0},
    {K::NavItem, "navDQTX", "到期提醒", "navWork", "0403", A::OpenPage, "TFrDQTX", "", 0},
    // Linked into the work group: a screen in no group could never be opened.
    {K::NavItem, "navCLGZT", "任务详情", "navWork", "1001", A::OpenPage, "TFrCLGZT", "", 0},
    {K::NavGroup, "navTools", "辅助功能", "", "", A::None, "", "", AlwaysVisible},
    {K::NavItem, "navCalc", "计算器", "navTools", "", A::Calculator, "", "", AlwaysVisible},
    {K::NavItem, "navNotepad", "记事本", "navTools", "", A::TextEditor, "", "", AlwaysVisible},
    {K::NavGroup, "navHelp", "系统帮助", "", "", A::None, "", "", AlwaysVisible},
    {K::NavItem, "navAbout", "关于...", "navHelp", "", A::About, "", "", AlwaysVisible},
    {K::NavItem, "navOnlineHelp", "联机帮助", "navHelp", "", A::Help, "", "", AlwaysVisible},
    // Items in no group: the navigation shows them nowhere.
    {K::NavItem, "navChangePWD", "修改密码", "", "", A::ChangePassword, "", "", Unlinked},
    {K::NavItem, "navSMS", "短信接口", "navTools", "0909", A::OpenModal, "TFrSendSet", "", 0},
};
// clang-format on

} // namespace

// The span covers the array in table order, and the vectors from VisibleRows are indexed against
// this same order.
std::span<const MenuEntry> MenuTable() {
    return kMenu;
}

// Linear search that converts each row's UTF-8 name and compares it with the given name; the first
// matching row wins and nullptr means no row has that name.
const MenuEntry* FindMenuEntry(QStringView name) {
    for (const MenuEntry& e : kMenu)
        if (name == QString::fromUtf8(e.name)) return &e;
    return nullptr;
}

// Only rows flagged FullWidthRefusal get the fixed message with full-width punctuation; every
// other row takes whatever NoAuthorityText returns.
QString RefusalText(const MenuEntry& entry) {
    return entry.has(FullWidthRefusal) ? QStringLiteral("对不起，您无该项操作权限，请与管理员联系!")
                                       : NoAuthorityText();
}

// A plain substring test on the trimmed caption plus "#": with the list "A#B#", the caption " B "
// matches because "B#" occurs. A caption that ends another listed caption also matches, so "B" is
// found in "AB#".
bool AuthorityListNames(const QString& authItems, const QString& caption) {
    return authItems.contains(caption.trimmed() + QLatin1Char('#'));
}

// Starts with every row false. Each row is decided on its own flags and caption alone, without
// looking at its parent; Unlinked rows are decided here too and are only excluded later by
// IsReachable.
std::vector<bool> VisibleRows(std::span<const MenuEntry> table, const QString& authItems,
                              bool skipFilter) {
    std::vector<bool> visible(table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const MenuEntry& e = table[i];
        // NeverVisible wins over everything, skipFilter included: the row keeps its false.
        if (e.has(NeverVisible)) continue;
        visible[i] =
            skipFilter || e.has(AlwaysVisible) || AuthorityListNames(authItems, e.captionText());
    }
    return visible;
}

// Each step checks the current row, then moves to its parent, so a top-level row ends the walk
// with true. For example, a command whose parent is a submenu passes its own check, finds that
// submenu among the earlier rows, and returns true once the submenu passes and has the empty
// parent. The step limit of size + 1 ends the walk even if names loop.
bool IsReachable(std::span<const MenuEntry> table, const std::vector<bool>& visible,
                 std::size_t row) {
    // Parents come before their children, so the walk is bounded by the table's length.
    for (std::size_t steps = 0; steps <= table.size(); ++steps) {
        // A parent name matching no earlier row leaves next equal to the table size, which this
        // bounds check turns into false on the next step.
        if (row >= table.size() || !visible[row] || table[row].has(Unlinked)) return false;
        const QByteArray parent(table[row].parent);
        if (parent.isEmpty()) return true;
        std::size_t next = table.size();
        // Only rows before the current one are searched, so a parent listed after its child counts
        // as missing. With duplicate names the last earlier match is used, because the loop keeps
        // scanning.
        for (std::size_t i = 0; i < row; ++i)
            if (parent == table[i].name) next = i;
        row = next;
    }
    return false;
}

} // namespace fleet::client
