/*
 * Writes a demonstration fleet office into a database that holds no business data yet.
 * FillDemoData first asks TableWithData whether any non-system table has rows, and refuses if one
 * does. Otherwise, inside one transaction, Office::fill adds units, departments, dictionary
 * entries, partners, repair items, drivers, staff and vehicles from the constant tables below
 * through Call on the master-data procedures. The Fill*Demo functions then add their data, and the
 * transaction is committed only after all of them. Office draws every random value from one
 * mt19937 with a fixed seed, and it carries state between steps: the names and plates already
 * handed out, and the driver names that vehicles are assigned to.
 */
#include "DemoData.h"

#include "DayNumber.h"
#include "HzSpell.h"
#include "SchemaV1.h"
#include "SeedData.h"
#include "StatementRunner.h"
#include "Transaction.h"
#include "demo/CostDemo.h"
#include "demo/DemoKit.h"
#include "demo/DispatchDemo.h"
#include "demo/FuelDemo.h"
#include "demo/RemindersDemo.h"
#include "demo/RepairDemo.h"
#include "demo/ReportsDemo.h"
#include "demo/SmsDemo.h"
#include "demo/StatusBoardDemo.h"

#include <QSet>

#include <random>
#include <utility>
#include <vector>

namespace fleet::host {

namespace {

using demo::Call;
using demo::U;
using demo::Values;

// Converts to and from std::string around MnemonicCode; the result fills the ZJM and PYJM
// parameters of the procedure calls below.
QString Mnemonic(const QString& name) {
    return QString::fromStdString(MnemonicCode(name.toStdString()));
}

/// The first table of business data that holds rows (the administrator's staff rows do
/// not count), or an empty text.
QString TableWithData(db::Database& db) {
    // Walks the tables in SchemaV1 order and stops at the first one that has a row, so the refusal
    // names the earliest such table, not necessarily the only one. Tables in Group::System are not
    // checked at all.
    for (const db::schema::Table& table : db::schema::SchemaV1()) {
        if (table.group == db::schema::Group::System) continue;
        const QString name = QString::fromLatin1(table.name);
        QString sql = QStringLiteral("SELECT 1 FROM %1").arg(name);
        // TZY and TZYZL may already hold the administrator's rows, so rows whose ZYCode or ZYID
        // equals AdministratorId are left out of the check; in every other table, any row counts.
        if (name == QLatin1String("TZY"))
            sql += QStringLiteral(" WHERE ZYCode <> :A");
        else if (name == QLatin1String("TZYZL"))
            sql += QStringLiteral(" WHERE ZYID <> :A");
        db::Statement st(db, sql);
        // Only the TZY and TZYZL queries carry the :A parameter; for the other tables the
        // statement has no parameter names and nothing is bound.
        if (!st.parameterNames().isEmpty()) st.bind(QStringLiteral("A"), db::AdministratorId());
        // One returned row is enough to stop; an empty result moves on to the next table, and an
        // empty text after the loop means the database holds no business data.
        if (!st.open().isEmpty()) return name;
    }
    return {};
}

// ---- what the office holds ----

const char16_t* const kUnits[] = {u"总公司", u"第一分公司", u"第二分公司"};
// placeOf sends three of every four people and vehicles to index 0; indices 1 to 4 take the rest
// in turn, so the order of this array decides where they go.
const char16_t* const kDepartments[] = {u"车队", u"办公室", u"财务科", u"后勤保障部", u"市场部"};

struct Category {
    const char* code;
    std::vector<const char16_t*> entries;
};
// Each code is the LB category passed to prTCodeAdd. The first category, JG, is also where
// driver() and staff() take their JG value by index, so it must stay first.
const Category kDictionary[] = {
    {"JG", {u"北京", u"天津", u"河北", u"山东", u"河南", u"山西"}},
    {"MDD", {u"首都机场", u"北京西站", u"北京南站", u"市政府", u"经济技术开发区"}},
    {"CFDD", {u"单位大院", u"东门停车场", u"分公司办公楼"}},
    {"TJDD", {u"东三环", u"京港澳高速", u"长安街"}},
    {"YCYY", {u"公务接待", u"参加会议", u"送取文件", u"外出检查", u"接送员工"}},
    {"PPXH",
     {u"丰田凯美瑞", u"大众帕萨特", u"本田雅阁", u"别克GL8", u"丰田考斯特", u"宇通客车",
      u"东风天锦", u"福田欧马可", u"丰田普拉多", u"三菱帕杰罗"}},
    {"RLLX", {u"92号汽油", u"95号汽油", u"0号柴油"}},
    {"CLZZ", {u"行驶证", u"道路运输证", u"年检合格标志", u"环保标志"}},
    {"CLLX", {u"轿车", u"商务车", u"客车", u"货车", u"越野车"}},
    {"CLYS", {u"黑色", u"白色", u"银灰色", u"红色", u"蓝色"}},
    {"CLGF", {u"车船税", u"路桥费", u"停车费", u"洗车费"}},
    {"SJGF", {u"驾驶证审验费", u"体检费", u"培训费"}},
    {"JZLB", {u"A1", u"A2", u"B1", u"B2", u"C1"}},
    {"ZJLX", {u"身份证", u"护照", u"军官证"}},
    {"BDLB", {u"交强险", u"商业险"}},
    {"SYXZ", {u"车辆损失险", u"第三者责任险", u"车上人员责任险", u"全车盗抢险", u"不计免赔险"}},
    {"BYXM", {u"更换机油", u"更换机油滤芯", u"更换空气滤芯", u"轮胎换位", u"检查刹车片"}},
    {"WZXM", {u"超速行驶", u"违章停车", u"闯红灯", u"未系安全带", u"不按导向车道行驶"}},
    {"PDDJ", {u"优", u"良", u"合格", u"不合格"}},
    {"GZMS", {u"发动机异响", u"刹车失灵", u"空调不制冷", u"轮胎漏气", u"电瓶亏电"}},
    {"JLDW", {u"个", u"套", u"升", u"次", u"条"}},
};

struct Partner {
    const char16_t* name;
    int kind; // DWLB: 1 dealer, 2 fuel, 3 repair, 4 insurer, 5 vehicle office, 0 other
    const char16_t* contact;
    const char16_t* address;
};
// vehicle() takes DWID alternately from the first two rows, both of kind 1, so their position in
// this array matters.
const Partner kPartners[] = {
    {u"北京运通汽车销售有限公司", 1, u"刘经理", u"朝阳区北四环东路88号"},
    {u"北京亚之杰汽车贸易有限公司", 1, u"孙经理", u"丰台区南四环西路16号"},
    {u"中国石化东三环加油站", 2, u"周站长", u"朝阳区东三环中路12号"},
    {u"中国石油西站加油站", 2, u"吴站长", u"丰台区莲花池东路3号"},
    {u"中国石化亦庄加油站", 2, u"郑站长", u"经济技术开发区荣华中路9号"},
    {u"北京市第一汽车修理厂", 3, u"王厂长", u"海淀区西三环北路21号"},
    {u"北京博瑞祥通汽车维修中心", 3, u"陈主任", u"朝阳区酒仙桥路10号"},
    {u"北京捷顺汽车快修", 3, u"赵师傅", u"东城区广渠门内大街5号"},
    {u"中国人民财产保险北京分公司", 4, u"李专员", u"西城区金融大街2号"},
    {u"中国平安财产保险北京分公司", 4, u"黄专员", u"朝阳区建国路81号"},
    {u"北京市公安局公安交通管理局车辆管理所", 5, u"窗口", u"丰台区南四环西路188号"},
    {u"北京市停车管理服务中心", 0, u"服务台", u"西城区西直门南大街1号"},
};

struct RepairCategory {
    const char16_t* name;
    std::vector<std::pair<const char16_t*, std::pair<double, double>>> items; // material, labour
};
// Each category becomes one parent row plus one row per item. The first number goes to DJ and the
// second to YJVa.
const RepairCategory kRepairItems[] = {
    {u"发动机", {{u"更换机油", {260, 50}}, {u"更换火花塞", {320, 120}}, {u"清洗节气门", {0, 150}}}},
    {u"底盘", {{u"更换刹车片", {480, 160}}, {u"四轮定位", {0, 200}}, {u"更换减震器", {1200, 400}}}},
    {u"电气", {{u"更换蓄电池", {650, 30}}, {u"更换大灯灯泡", {90, 30}}}},
    {u"车身", {{u"钣金喷漆", {600, 800}}, {u"更换雨刮片", {80, 0}}}},
    {u"轮胎", {{u"更换轮胎", {750, 60}}, {u"补胎", {0, 40}}, {u"动平衡", {0, 80}}}},
};

struct VehicleType {
    const char16_t* type;
    int count;
    std::vector<const char16_t*> brands;
    const char16_t* fuel;
    int seats;
    double mass, load, quota, price;
    const char16_t* displacement;
    const char16_t* size;
};
// The counts add up to 60 vehicles (24+12+8+10+6), numbered in this order. Only vehicles 0 to 39
// get a driver, so the last four of the third type and every vehicle of the last two types have an
// empty SJID.
const VehicleType kVehicleTypes[] = {
    {u"轿车",
     24,
     {u"丰田凯美瑞", u"大众帕萨特", u"本田雅阁"},
     u"92号汽油",
     5,
     1550,
     0,
     8.5,
     210000,
     u"2.0L",
     u"4885×1840×1455"},
    {u"商务车", 12, {u"别克GL8"}, u"95号汽油", 7, 2150, 0, 11, 320000, u"2.0T", u"5238×1878×1776"},
    {u"客车",
     8,
     {u"丰田考斯特", u"宇通客车"},
     u"0号柴油",
     23,
     5500,
     0,
     16,
     560000,
     u"4.0L",
     u"6990×2035×2640"},
    {u"货车",
     10,
     {u"东风天锦", u"福田欧马可"},
     u"0号柴油",
     3,
     9800,
     5000,
     22,
     185000,
     u"4.5L",
     u"8590×2500×3200"},
    {u"越野车",
     6,
     {u"丰田普拉多", u"三菱帕杰罗"},
     u"95号汽油",
     7,
     2400,
     0,
     12.5,
     460000,
     u"3.5L",
     u"4840×1885×1890"},
};

const char16_t* const kSurnames[] = {u"王", u"李", u"张", u"刘", u"陈", u"杨", u"赵", u"黄",
                                     u"周", u"吴", u"徐", u"孙", u"胡", u"朱", u"高", u"林",
                                     u"何", u"郭", u"马", u"罗", u"梁", u"宋", u"郑", u"谢"};
struct GivenName {
    const char16_t* text;
    bool female;
};
// There are 24 surnames and 29 given names. NameSource steps the given name by 7 each time, and
// because 7 and 29 share no factor, every given name comes round once in 29 steps.
const GivenName kGivenNames[] = {
    {u"伟", false},   {u"芳", true},    {u"强", false},   {u"敏", true},    {u"磊", false},
    {u"静", true},    {u"军", false},   {u"丽", true},    {u"洋", false},   {u"艳", true},
    {u"勇", false},   {u"娟", true},    {u"杰", false},   {u"秀英", true},  {u"涛", false},
    {u"海燕", true},  {u"明", false},   {u"红梅", true},  {u"超", false},   {u"建国", false},
    {u"志强", false}, {u"立新", false}, {u"文博", false}, {u"晓东", false}, {u"国栋", false},
    {u"春生", false}, {u"玉兰", true},  {u"德华", false}, {u"宏伟", false},
};

/// People's names, all different: surname and given name combined in a fixed order.
class NameSource {
public:
    // Advances counter_ until the surname and given-name pair is new and, when male is true, the
    // given name is not marked female; skipped candidates are used up. For example, counter 0
    // pairs surname 0 with given name 0, and counter 1 pairs surname 1 with given name 7. The
    // returned flag is the given name's female mark, so it is always false when male is true.
    std::pair<QString, bool> next(bool male) {
        for (;;) {
            const GivenName& given = kGivenNames[(counter_ * 7) % std::size(kGivenNames)];
            const QString name = U(kSurnames[counter_ % std::size(kSurnames)]) + U(given.text);
            ++counter_;
            if ((male && given.female) || used_.contains(name)) continue;
            used_.insert(name);
            return {name, given.female};
        }
    }

private:
    size_t counter_ = 0;
    // Every name returned so far, shared by drivers and staff, so a driver and a staff member
    // never get the same name.
    QSet<QString> used_;
};

class Office {
public:
    // The fixed seed makes every run write the same values, as long as the pick calls happen in
    // the same order on the same standard library. Adding or moving one pick call changes
    // everything drawn after it.
    explicit Office(db::Database& db) : db_(db), random_(20240601) {}

    // Drivers are written before vehicles because vehicle() looks them up in drivers_ by vehicle
    // index. The counters in s double as loop indices, so the summary equals what was written: 3
    // units, 5 departments, 12 partners, 18 repair items, 40 drivers, 30 staff and 60 vehicles.
    DemoDataSummary fill() {
        DemoDataSummary s;
        for (const char16_t* unit : kUnits)
            entry("DW", U(unit));
        for (const char16_t* department : kDepartments)
            entry("BM", U(department));
        s.units = int(std::size(kUnits));
        s.departments = int(std::size(kDepartments));
        for (const Category& category : kDictionary) {
            for (const char16_t* e : category.entries)
                entry(category.code, U(e));
            s.dictionaryEntries += int(category.entries.size());
        }
        for (const Partner& p : kPartners)
            partner(p);
        s.partners = int(std::size(kPartners));
        for (const RepairCategory& category : kRepairItems)
            s.repairItems += repairCategory(category);
        for (s.drivers = 0; s.drivers < 40; ++s.drivers)
            drivers_.append(driver(s.drivers));
        for (s.staff = 0; s.staff < 30; ++s.staff)
            staff(s.staff);
        for (const VehicleType& type : kVehicleTypes)
            for (int i = 0; i < type.count; ++i, ++s.vehicles)
                vehicle(type, i, s.vehicles);
        return s;
    }

private:
    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }
    // Returns count random decimal digits, keeping leading zeros; for example, digits(3) can give
    // 042.
    QString digits(int count) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QChar(u'0' + pick(0, 9));
        return text;
    }
    static double Day(int year, int month, int day) {
        return DayNumberFromDate({year, month, day});
    }
    static QString DateText(int year, int month, int day) {
        return QString::fromStdString(DayNumberToDateText(Day(year, month, day)));
    }
    // Builds "13", one random digit and eight more, eleven digits in all.
    QString phone() { return QStringLiteral("13") + QString::number(pick(0, 9)) + digits(8); }
    // For example, 1980, 3, 7 gives 11010519800307 followed by four random digits, 18 characters
    // in all.
    QString identity(int year, int month, int day) {
        return QStringLiteral("110105%1%2%3")
                   .arg(year)
                   .arg(month, 2, 10, QLatin1Char('0'))
                   .arg(day, 2, 10, QLatin1Char('0')) +
               digits(4);
    }
    /// Unit and department of the i-th person or vehicle: most belong to the motor pool.
    std::pair<QString, QString> placeOf(int i) const {
        const QString unit = U(kUnits[i % std::size(kUnits)]);
        // For example, i = 7 gives unit 7 % 3 = 1 and, because 7 % 4 == 3, department 1 + (7 / 4)
        // % 4 = 2; i = 6 stays in department 0.
        const QString department =
            i % 4 == 3 ? U(kDepartments[1 + (i / 4) % 4]) : U(kDepartments[0]);
        return {unit, department};
    }

    void entry(const char* category, const QString& name) {
        Call(db_, "prTCodeAdd :OPZT,:LB,:ZDMC,:ZJM",
             {{"OPZT", 1},
              {"LB", QString::fromLatin1(category)},
              {"ZDMC", name},
              {"ZJM", Mnemonic(name)}});
    }

    void partner(const Partner& p) {
        Call(db_, "prTDW_Add :OPZT,:DWMC,:ZJM,:DWLB,:LXR,:DH,:SJ,:ZT,:DZ",
             {{"OPZT", 1},
              {"DWMC", U(p.name)},
              {"ZJM", Mnemonic(U(p.name))},
              {"DWLB", QString::number(p.kind)},
              {"LXR", U(p.contact)},
              {"DH", QStringLiteral("010-6") + digits(7)},
              {"SJ", phone()},
              {"ZT", QStringLiteral("1")},
              {"DZ", QStringLiteral("北京市") + U(p.address)}});
    }

    int repairCategory(const RepairCategory& category) {
        const char* form = "prTWXXM_Add :OPZT,:PRid,:XMMC,:ZJM,:DW,:DJ,:YJLX,:YJVa,:BZ";
        // The category row is written first, with BZ true and no PRid. The value Call returns for
        // it is then passed as PRid to each item row, which is written with BZ false.
        const QString code = Call(db_, form,
                                  {{"OPZT", 1},
                                   {"XMMC", U(category.name)},
                                   {"ZJM", Mnemonic(U(category.name))},
                                   {"BZ", true}});
        for (const auto& [name, cost] : category.items)
            Call(db_, form,
                 {{"OPZT", 1},
                  {"PRid", code},
                  {"XMMC", U(name)},
                  {"ZJM", Mnemonic(U(name))},
                  {"DW", U(u"次")},
                  {"DJ", cost.first},
                  {"YJLX", 0},
                  {"YJVa", cost.second},
                  {"BZ", false}});
        // The count includes the category row itself, so the first category gives 1 + 3 = 4.
        return 1 + int(category.items.size());
    }

    QString driver(int i) {
        // next(true) only yields given names not marked female, so female is false here and every
        // driver gets Sex 1.
        const auto [name, female] = names_.next(true);
        const auto [unit, department] = placeOf(i);
        // born falls in 1965 to 1995, and licensed comes 20 to 28 years later. day stops at 28 so
        // the date exists in every month.
        const int born = 1965 + pick(0, 30);
        const int licensed = born + 20 + pick(0, 8);
        const int month = pick(1, 12), day = pick(1, 28);
        const char16_t* classes[] = {u"A1", u"A2", u"B1", u"B2", u"C1"};
        // ZT is 1 for the first 38 drivers and 2 for the last two. CYZDt and CYZH are filled only
        // when i % 3 == 0, otherwise they are 0.0 and empty. For JZLB, i % 5 of 0 gives A1 and 1
        // gives A2; otherwise an odd i gives B2 and an even one C1, so i = 7 gives B2 and i = 12
        // gives C1. RZDT is never before the licence year.
        Call(db_,
             "prTSJ_Add :OP,:BMID,:BMID1,:JSMC,:ZJM,:Sex,:ZT,:CSDT,:RZDT,:JZDt,:JSZDt,:CYZDt,"
             ":SFZH,:CYZH,:JG,:DH,:SJ,:YB,:JZLB,:JTDZ,:GZJL",
             {{"OP", 1},
              {"BMID", unit},
              {"BMID1", department},
              {"JSMC", name},
              {"ZJM", Mnemonic(name)},
              {"Sex", female ? 2 : 1},
              {"ZT", i < 38 ? 1 : 2},
              {"CSDT", Day(born, month, day)},
              {"RZDT", Day(std::max(licensed, 2000 + pick(0, 20)), pick(1, 12), 1)},
              {"JZDt", Day(licensed, month, day)},
              {"JSZDt", Day(2026 + pick(0, 5), month, day)},
              {"CYZDt", i % 3 == 0 ? Day(2025 + pick(0, 4), pick(1, 12), 15) : 0.0},
              {"SFZH", identity(born, month, day)},
              {"CYZH", i % 3 == 0 ? QStringLiteral("CY") + digits(8) : QString()},
              {"JG", U(kDictionary[0].entries[size_t(i) % kDictionary[0].entries.size()])},
              {"DH", QStringLiteral("010-8") + digits(7)},
              {"SJ", phone()},
              {"YB", QStringLiteral("100") + digits(3)},
              {"JZLB", U(classes[i % 5 == 0 ? 0 : (i % 5 == 1 ? 1 : (i % 2 ? 3 : 4))])},
              {"JTDZ", QStringLiteral("北京市朝阳区") + digits(2) + QStringLiteral("号院")},
              {"GZJL", QStringLiteral("%1年取得驾驶证，%2年起在本单位车队工作。")
                           .arg(licensed)
                           .arg(std::max(licensed, 2005))}});
        // fill() appends this name to drivers_, where vehicle() finds it by index.
        return name;
    }

    void staff(int i) {
        // next(false) allows every given name, so staff can get Sex 1 or 2.
        const auto [name, female] = names_.next(false);
        // The offset of one shifts staff against drivers in the place cycle: staff member 2 takes
        // place 3, the first one outside department 0.
        const auto [unit, department] = placeOf(i + 1);
        const int born = 1968 + pick(0, 30);
        const int month = pick(1, 12), day = pick(1, 28);
        // ZYBH is ZY with a zero-padded three-digit number counted from 1, so i = 4 gives ZY005.
        // ZT is 1 for the first 28 staff, and OPUser is true for the first six. Dates go as text
        // here, while driver() passes day numbers. RZDT is at least 22 years after birth.
        Call(db_,
             "prTZY_Add :OPZT,:ZYBH,:ZYName,:PYJM,:BMID,:BMID1,:ZT,:Sex,:CSDT,:RZDT,:JG,:ZJLX,"
             ":ZJHM,:LXDH,:LXSJ,:LXDZ,:LXYB,:OPUser",
             {{"OPZT", 1},
              {"ZYBH", QStringLiteral("ZY%1").arg(i + 1, 3, 10, QLatin1Char('0'))},
              {"ZYName", name},
              {"PYJM", Mnemonic(name)},
              {"BMID", unit},
              {"BMID1", department},
              {"ZT", i < 28 ? 1 : 2},
              {"Sex", female ? 2 : 1},
              {"CSDT", DateText(born, month, day)},
              {"RZDT", DateText(std::max(born + 22, 1995 + pick(0, 25)), pick(1, 12), 1)},
              {"JG", U(kDictionary[0].entries[size_t(i + 2) % kDictionary[0].entries.size()])},
              {"ZJLX", U(u"身份证")},
              {"ZJHM", identity(born, month, day)},
              {"LXDH", QStringLiteral("010-8") + digits(7)},
              {"LXSJ", phone()},
              {"LXDZ", QStringLiteral("北京市西城区") + digits(2) + QStringLiteral("号")},
              {"LXYB", QStringLiteral("100") + digits(3)},
              {"OPUser", i < 6}});
    }

    // Draws until the text is not yet in plates_. The letter comes from a ten-character string
    // whose indices 0 to 4 are all A, so A comes up half the time; the number runs from 10000 to
    // 99999.
    QString plate() {
        for (;;) {
            const QString text = QStringLiteral("京%1·%2")
                                     .arg(QChar(u"AAAAABCEFG"[pick(0, 9)]))
                                     .arg(pick(10000, 99999));
            if (!plates_.contains(text)) {
                plates_.insert(text);
                return text;
            }
        }
    }

    void vehicle(const VehicleType& type, int i, int index) {
        const auto [unit, department] = placeOf(index);
        const int bought = 2012 + pick(0, 11);
        const int month = pick(1, 12), day = pick(1, 28);
        // bought is 2012 to 2023, so 2024 - bought is 1 to 12 years at 12000 to 30000 each, plus
        // up to 999. For example, bought in 2020 at 20000 a year gives 80000 plus that remainder.
        const double odometer = (2024 - bought) * pick(12000, 30000) + pick(0, 999);
        const char16_t* colours[] = {u"黑色", u"白色", u"银灰色", u"蓝色", u"红色"};
        // 1 normal; a few in repair (3) or laid up (4).
        const int state = index % 17 == 5 ? 3 : (index % 23 == 7 ? 4 : 1);
        // SJID is the index-th driver's name for the first 40 vehicles and empty after that. TFCW
        // is one letter per 20 vehicles plus a place from 1 to 20, so index 45 gives C-6. CLWX is
        // up to 300 below LCDQ, and SPDT is three days after GMdt, capped at the 28th. GMJG moves
        // the list price by up to 10000 either way, in steps of 1000.
        Call(db_,
             "prTCar_Add :OPZT,:CLPH,:SJID,:GSBM,:GSBM1,:BYJG,:ZT,:CLPP,:CLLX,:RYLX,:CLYS,:TFCW,"
             ":FDJH,:CJH,:DPH,:GMdt,:SPDT,:GMJG,:CLHY,:CLWX,:LCDQ,:LCYB,:CLZL,:CLZZ,:CLZW,:GMLC,"
             ":DWID,:CZMC,:WKCC,:CLPL,:Remark",
             {{"OPZT", 1},
              {"CLPH", plate()},
              {"SJID", index < drivers_.size() ? drivers_[index] : QString()},
              {"GSBM", unit},
              {"GSBM1", department},
              {"BYJG", QStringLiteral("5000")},
              {"ZT", state},
              {"CLPP", U(type.brands[size_t(i) % type.brands.size()])},
              {"CLLX", U(type.type)},
              {"RYLX", U(type.fuel)},
              {"CLYS", U(colours[(index * 3) % 5])},
              {"TFCW", QStringLiteral("%1-%2").arg(QChar(u'A' + index / 20)).arg(index % 20 + 1)},
              {"FDJH", QStringLiteral("E") + digits(8)},
              {"CJH", QStringLiteral("LFV") + digits(14)},
              {"DPH",
               QStringLiteral("DA-%1-%2").arg(bought).arg(index + 1, 3, 10, QLatin1Char('0'))},
              {"GMdt", DateText(bought, month, day)},
              {"SPDT", DateText(bought, month, std::min(day + 3, 28))},
              {"GMJG", QString::number(type.price + pick(-10, 10) * 1000)},
              {"CLHY", QString::number(type.quota)},
              {"CLWX", QString::number(odometer - pick(0, 300))},
              {"LCDQ", QString::number(odometer)},
              {"LCYB", QString::number(pick(10, 60))},
              {"CLZL", QString::number(type.mass)},
              {"CLZZ", QString::number(type.load)},
              {"CLZW", QString::number(type.seats)},
              {"GMLC", QStringLiteral("0")},
              {"DWID", U(kPartners[size_t(index % 2)].name)},
              {"CZMC", U(kUnits[0])},
              {"WKCC", U(type.size)},
              {"CLPL", U(type.displacement)},
              {"Remark", QString()}});
    }

    db::Database& db_;
    std::mt19937 random_;
    NameSource names_;
    QStringList drivers_;
    // Every plate handed out so far, which keeps the 60 plates distinct.
    QSet<QString> plates_;
};

} // namespace

DemoDataSummary FillDemoData(db::Database& db) {
    // The check runs before the transaction opens, so a refusal writes nothing.
    const QString table = TableWithData(db);
    if (!table.isEmpty())
        throw DemoDataRefused(
            QStringLiteral("the database already holds business data (table %1); demo data "
                           "is only written into an empty database")
                .arg(table)
                .toStdString());
    // Everything from here to commit() is one transaction; an exception from any filler leaves the
    // function before commit() is reached.
    db::Transaction transaction(db);
    const DemoDataSummary summary = Office(db).fill();
    // The feature demos run after Office::fill, inside the same transaction.
    FillDispatchDemo(db);
    FillRepairDemo(db);
    FillFuelDemo(db);
    FillCostDemo(db);
    FillStatusBoardDemo(db);
    FillSmsDemo(db);
    FillReportsDemo(db);
    FillRemindersDemo(db);
    transaction.commit();
    return summary;
}

} // namespace fleet::host
