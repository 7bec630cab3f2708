/*
 * Defines the config of each report screen, built from small helpers. Each function takes Report's
 * form name, caption, print code and procedure. It then adds the filters in display order, the
 * procedure's arguments in their own order, and either fixed columns or a result-built layout,
 * plus a chart spec. Argument names must match a filter's object name, or be "EBedt", "EEndt" or
 * "User", or TReportScreen::Statement throws. Reports with fixed columns chart named columns,
 * while result-built ones rely on the columns their procedure returns.
 */
#include "Reports.h"

namespace fleet::client {

namespace {

// Footer sum formats: counts, plain decimals and money.
const QString kCount = QStringLiteral("0");
const QString kDecimal = QStringLiteral("0.00");
const QString kMoney = QStringLiteral("￥0.00");

/// A fixed column: alias, width, the footer's sum format ("" for no sum).
GridColumn Column(const char16_t* alias, int width, const QString& footer = {}) {
    // The sum flag is on exactly when a footer format is given, so Column(u"单位", 130) shows no
    // sum.
    return {QString::fromUtf16(alias), {}, width, true, !footer.isEmpty(), footer};
}

ReportFilter Filter(ReportFilter::Kind kind, const char* name, const char16_t* caption,
                    const char16_t* widths = u"") {
    // An empty widths string keeps the picker catalogue's column widths.
    return {kind, QString::fromLatin1(name), QString::fromUtf16(caption),
            QString::fromUtf16(widths)};
}

ReportFilter Period(const char16_t* caption = u"起始日期:") {
    // Always named "EBedt", the name Statement expects for the first date.
    return Filter(ReportFilter::Period, "EBedt", caption);
}

QStringList Args(std::initializer_list<const char*> names) {
    // Latin-1 names, in the order the procedure takes its arguments.
    QStringList args;
    for (const char* name : names)
        args.append(QString::fromLatin1(name));
    return args;
}

ReportChartSpec Bars(const char16_t* title, std::initializer_list<const char16_t*> values,
                     const char16_t* axis, const char16_t* category = u"") {
    // category defaults to empty; the Bars kind is fixed here.
    ReportChartSpec chart;
    chart.kind = ReportChartSpec::Bars;
    chart.title = QString::fromUtf16(title);
    chart.category = QString::fromUtf16(category);
    for (const char16_t* value : values)
        chart.values.append(QString::fromUtf16(value));
    chart.axis = QString::fromUtf16(axis);
    return chart;
}

ReportConfig Report(const char* formName, const char16_t* caption, const char* printCode,
                    const char* procedure) {
    ReportConfig c;
    c.formName = QString::fromLatin1(formName);
    c.caption = QString::fromUtf16(caption);
    c.printCode = QString::fromLatin1(printCode);
    c.procedure = QString::fromLatin1(procedure);
    // The print template defaults to the caption; ResultBuilt and the card summary replace it.
    c.layout.name = c.caption;
    return c;
}

/// The vehicle reports' filters: plate, unit, period; arguments unit, plate, period, user.
void VehicleFilters(ReportConfig& c, const char16_t* vehicleWidths = u"") {
    // Plate is shown first but passed second: the arguments begin with the unit.
    c.filters = {Filter(ReportFilter::Vehicle, "ECPH", u"车 牌 号:", vehicleWidths),
                 Filter(ReportFilter::Unit, "EBM", u"单位:", u"200#100#0#"), Period()};
    c.args = Args({"EBM", "ECPH", "EBedt", "EEndt", "User"});
}

/// The departure reports' figures after the first column(s).
QList<GridColumn> DepartureFigures() {
    return {Column(u"出车次数", 70, kCount),  Column(u"实际行程", 90, kDecimal),
            Column(u"运营金额", 100, kMoney), Column(u"司机提成", 100, kMoney),
            Column(u"燃油费用", 100, kMoney), Column(u"路桥费用", 100, kMoney),
            Column(u"其它费用", 100, kMoney), Column(u"实际收入", 100, kMoney)};
}

/// A result-built report: "报表N" layouts up to `most` columns.
void ResultBuilt(ReportConfig& c, int width, int most, bool keepBeyond) {
    // Columns stay empty, so the screen builds one column per result column at query time.
    c.builtWidth = width;
    c.layout.numbered = most;
    c.layout.keepBeyond = keepBeyond;
    // The largest layout until a print chooses one by the columns shown.
    c.layout.name = QStringLiteral("报表%1").arg(most);
}

} // namespace

ReportConfig QCLCCConfig() {
    ReportConfig c = Report("FrQCLCC", u"车辆出车报表", "080102", "prQCLCC_Sel");
    VehicleFilters(c);
    c.columns = {Column(u"车牌号", 90), Column(u"单位", 130)};
    // A first column for the plate and one for the unit, then the shared figures.
    c.columns += DepartureFigures();
    c.chart = Bars(u"各车实际行程", {u"实际行程"}, u"公里");
    return c;
}

ReportConfig QCLJYConfig() {
    ReportConfig c = Report("FrQCLJY", u"车辆加油报表", "080202", "prQCLJY_Sel");
    // Replaces the catalogue's plate picker widths with four columns.
    VehicleFilters(c, u"100#100#100#0#");
    // Per-100-km figures and an average price add up to nothing: no sums under them.
    c.columns = {Column(u"车牌号", 90),
                 Column(u"单位", 120),
                 Column(u"车辆类型", 80),
                 Column(u"品牌型号", 100),
                 Column(u"加油次数", 70, kCount),
                 Column(u"百公里耗油定额", 100),
                 Column(u"百公里耗油", 80),
                 Column(u"定额加油量", 90, kDecimal),
                 Column(u"实际加油量", 90, kDecimal),
                 Column(u"加油量差额", 90, kDecimal),
                 Column(u"车辆行程", 90, kDecimal),
                 Column(u"加油平均价", 80),
                 Column(u"加油金额", 100, kDecimal)};
    // Two series per vehicle: the actual per-100-km use beside its quota.
    c.chart = Bars(u"百公里耗油与定额", {u"百公里耗油", u"百公里耗油定额"}, u"升/百公里");
    return c;
}

ReportConfig QCLWXConfig() {
    ReportConfig c = Report("FrQCLWX", u"车辆维修报表", "080302", "prQCLWX_Sel");
    VehicleFilters(c);
    c.columns = {Column(u"车牌号", 90),
                 Column(u"单位", 120),
                 Column(u"车辆类型", 80),
                 Column(u"品牌型号", 100),
                 Column(u"维修次数", 70, kCount),
                 Column(u"百公里维修费用", 100),
                 Column(u"车辆行程", 90, kDecimal),
                 Column(u"工时费用", 100, kDecimal),
                 Column(u"材料费用", 100, kDecimal),
                 Column(u"结算费用", 100, kDecimal)};
    c.chart = Bars(u"各车维修结算费用", {u"结算费用"}, u"元");
    return c;
}

ReportConfig QCLFYConfig() {
    ReportConfig c = Report("FrQCLFY", u"车辆费用报表", "080602", "prQCLFY_Sel1");
    VehicleFilters(c);
    // Ninety-pixel built columns; past eleven visible columns a print keeps the layout chosen
    // before.
    ResultBuilt(c, 90, 11, true);
    c.chart = Bars(u"各车费用", {}, u"元");
    return c;
}

ReportConfig QBMFYConfig() {
    ReportConfig c = Report("FrQBMFY", u"部门费用报表", "080702", "prQBMFY_Sel");
    c.filters = {Filter(ReportFilter::Department, "EBM", u"部门:", u"200#100#0#"), Period()};
    // No "User" argument here, unlike the other vehicle and unit reports.
    c.args = Args({"EBM", "EBedt", "EEndt"});
    ResultBuilt(c, 90, 11, true);
    c.chart = Bars(u"各部门费用", {}, u"元");
    return c;
}

ReportConfig QSJWZConfig() {
    ReportConfig c = Report("FrQSJWZ", u"违章统计报表", "080802", "prQJSYWZ_Sel");
    c.filters = {Filter(ReportFilter::Driver, "EJSY", u"驾驶员:", u"100#100#100#80#0#"),
                 Filter(ReportFilter::Unit, "EBM", u"单位:", u"200#100#0#"), Period()};
    c.args = Args({"EBM", "EJSY", "EBedt", "EEndt", "User"});
    c.columns = {Column(u"驾驶员", 90), Column(u"单位", 150), Column(u"违章次数", 80, kCount),
                 Column(u"扣分", 80, kDecimal), Column(u"罚款金额", 100, kMoney)};
    c.chart = Bars(u"各驾驶员违章与扣分", {u"违章次数", u"扣分"}, u"次 / 分");
    return c;
}

ReportConfig QCLCCSYBMConfig() {
    ReportConfig c = Report("FrQCLCCSYBM", u"部门出车报表", "080902", "prQCLCCSYBM_Sel");
    c.filters = {Filter(ReportFilter::Unit, "EBM", u"单位:", u"200#100#0#"), Period()};
    c.args = Args({"EBM", "EBedt", "EEndt", "User"});
    c.columns = {Column(u"单位", 150)};
    c.columns += DepartureFigures();
    c.chart = Bars(u"各单位用车行程", {u"实际行程"}, u"公里");
    return c;
}

ReportConfig QJSYCCConfig() {
    ReportConfig c = Report("FrQJSYCC", u"司机出车报表", "081002", "prQJSYCC_Sel");
    // The driver lookup is named "EBM" here, so the "EBM" argument carries the driver's box.
    c.filters = {Filter(ReportFilter::Driver, "EBM", u"驾 驶 员:", u"100#100#100#80#0#"), Period()};
    c.args = Args({"EBM", "EBedt", "EEndt", "User"});
    c.columns = {Column(u"驾驶员", 90), Column(u"部门名称", 150), Column(u"出车次数", 80, kCount),
                 Column(u"里程数", 90), Column(u"出车工时", 90)};
    c.chart = Bars(u"各驾驶员出车里程", {u"里程数"}, u"公里");
    return c;
}

ReportConfig QCLGFRLConfig() {
    ReportConfig c = Report("FrQCLGFRL", u"司机规费报表", "081102", "prQCLRLGF_Sel");
    // The period comes first on screen, while the driver comes first among the arguments.
    c.filters = {Period(),
                 Filter(ReportFilter::Driver, "EJSY", u"驾 驶 员:", u"100#100#100#80#0#")};
    c.args = Args({"EJSY", "EBedt", "EEndt", "User"});
    // Past eight visible columns a print clamps to "报表8", because keepBeyond is off.
    ResultBuilt(c, 120, 8, false);
    // The print range line shows the caption instead of the dates.
    c.range = ReportConfig::Range::Caption;
    c.chart = Bars(u"各驾驶员规费", {}, u"元");
    c.chart.grouped = true;
    return c;
}

ReportConfig QCLWXMXConfig() {
    ReportConfig c = Report("FrQCLWXMX", u"车辆维修明细", "081302", "prQCLWXMX_Sel");
    c.filters = {Period(u"送修日期:"),
                 Filter(ReportFilter::Vehicle, "ECPH", u"车牌号:", u"200#100#100#"),
                 Filter(ReportFilter::RepairItem, "EWXXM", u"维修项目:", u"200#100#")};
    c.args = Args({"ECPH", "EWXXM", "EBedt", "EEndt", "User"});
    // Dates are not checked, so an empty period goes to the procedure as day zero.
    c.checkDates = false;
    c.columns = {Column(u"送修日期", 90),
                 Column(u"车牌号", 90),
                 Column(u"单位", 110),
                 Column(u"部门", 110),
                 Column(u"送修人", 70),
                 Column(u"送修人电话", 100),
                 Column(u"维修项目", 140),
                 Column(u"材料费", 80, kDecimal),
                 Column(u"工时费", 80, kDecimal),
                 Column(u"小计", 90, kDecimal),
                 Column(u"摘要", 180)};
    // Bars are grouped by the plate column, with each row's 小计 as the value.
    c.chart = Bars(u"各车维修费用", {u"小计"}, u"元", u"车牌号");
    c.chart.grouped = true;
    return c;
}

ReportConfig QYKCZConfig() {
    // No print code: printing asks for no permission.
    ReportConfig c = Report("FrQYKCZ", u"油卡使用记录", "", "prQYKCZ_Sel");
    c.filters = {Period(), Filter(ReportFilter::FuelCard, "EYKH", u"卡    号:")};
    c.args = Args({"EYKH", "EBedt", "EEndt"});
    c.checkDates = false;
    c.columns = {Column(u"日期", 90),  Column(u"车牌号", 90),    Column(u"油卡号", 130),
                 Column(u"类别", 70),  Column(u"发生额度", 100), Column(u"油卡余额", 100),
                 Column(u"备注", 160), Column(u"加油数量", 80),  Column(u"经办人", 80),
                 Column(u"地点", 150)};
    c.range = ReportConfig::Range::None;
    // Queries on first show and after pauses in typing the first date or card number. Refresh
    // keeps the card number, and an empty result is not printed.
    c.queryOnOpen = true;
    c.queryOnChange = true;
    c.refreshClears = false;
    c.emptyPrintRefused = true;
    ReportChartSpec chart;
    // A line of the card balance over the date column.
    chart.kind = ReportChartSpec::Line;
    chart.title = QStringLiteral("油卡余额");
    chart.category = QStringLiteral("日期");
    chart.values = {QStringLiteral("油卡余额")};
    chart.axis = QStringLiteral("元");
    c.chart = chart;
    return c;
}

ReportConfig QCLYKHZConfig() {
    ReportConfig c = Report("FrQCLYKHZ", u"油卡使用汇总", "", "prQCLYK_Sel");
    c.filters = {Filter(ReportFilter::Year, "EYear", u"油卡使用年度:"),
                 Filter(ReportFilter::Month, "EMonth", u"油卡使用月份:"),
                 Filter(ReportFilter::FuelCard, "EYKH", u"卡    号:")};
    // Card number first, then year and month; the year and month come from the spin box and the
    // month item's data.
    c.args = Args({"EYKH", "EYear", "EMonth"});
    c.checkDates = false;
    // Result-built, with no numbered layouts, so ChooseLayout leaves the fixed template below.
    c.builtWidth = 110;
    // Its own layout, with room for a month's days.
    c.layout.name = QStringLiteral("油卡使用汇总");
    c.range = ReportConfig::Range::YearMonth;
    // The year, month or card box re-queries after a pause, and each query also runs the twelve
    // month queries for the chart.
    c.queryOnChange = true;
    c.emptyPrintRefused = true;
    // 查找[F3], 打印[F11] and 退出[F4], with no refresh button.
    c.summaryButtons = true;
    c.chart.kind = ReportChartSpec::Monthly;
    c.chart.title = QStringLiteral("本年各月油卡充值与加油金额");
    c.chart.values = {QStringLiteral("加油金额"), QStringLiteral("充值金额")};
    c.chart.axis = QStringLiteral("元");
    return c;
}

} // namespace fleet::client
