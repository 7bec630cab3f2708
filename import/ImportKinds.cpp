/*
 * Holds the fixed tables of the four import kinds and the lookups over them. Each KindInfo entry
 * points at a constexpr array of ImportColumn entries. Each entry maps a sheet header to a
 * procedure argument and a Conversion, and dictionary columns also carry a code type and category.
 * Every lookup scans kKinds linearly, so its order is the order ImportKinds() reports. FindColumn
 * returns the first column whose header matches exactly. KindInfoOf throws for a kind outside the
 * table, while the KindFrom functions give nullopt.
 */
#include "ImportKinds.h"

#include <algorithm>
#include <stdexcept>

namespace fleet::import {

namespace {

using enum Conversion;

// Dict builds a Code column looked up in the dictionary (code type "1") under the given category.
// Named builds the same column as DictionaryName, which keeps the name itself.
constexpr ImportColumn Dict(const char16_t* header, const char* argument, const char* category) {
    return {header, argument, Code, "1", category};
}
constexpr ImportColumn Named(const char16_t* header, const char* argument, const char* category) {
    return {header, argument, DictionaryName, "1", category};
}

// Units go to the unit column and departments to the department column, 归属部门 being a
// department; fuel types are the dictionary's category RLLX.
constexpr ImportColumn kVehicleColumns[] = {
    {u"车牌号", "CLPH"},
    {u"驾驶员", "SJID", Code, "2", ""},
    Dict(u"单位", "GSBM", "DW"),
    Dict(u"部门", "GSBM1", "BM"),
    Dict(u"归属部门", "GSBM1", "BM"),
    {u"保养间隔里程", "BYJG", Number},
    Dict(u"车辆类型", "CLLX", "CLLX"),
    Dict(u"品牌型号", "CLPP", "PPXH"),
    Dict(u"燃料类型", "RYLX", "RLLX"),
    Dict(u"车辆颜色", "CLYS", "CLYS"),
    {u"发动机号", "FDJH"},
    {u"车架号", "CJH"},
    {u"购买日期", "GMdt", Date},
    {u"登记日期", "SPDT", Date},
    {u"购买价格", "GMJG", Number},
    {u"百公里耗油定额", "CLHY", Number},
    {u"总质量", "CLZL", Number},
    {u"核定载质量", "CLZZ", Number},
    {u"核定载客数", "CLZW", Number},
    {u"备注", "remark"},
    {u"购买时里程", "GMLC", Number},
    {u"所有人", "CZMC"},
    {u"外廓尺寸", "WKCC"},
    {u"档案编号", "DPH"},
    {u"车辆排量", "CLPL"},
    {u"行驶证到期日期", kLicenceExpiry, Date},
};

// As in the vehicle table, 部门 and 归属部门 share one argument here (BMID1). PlanImport keeps whichever
// of them comes first in the sheet and lists the other as a duplicate.
constexpr ImportColumn kDriverColumns[] = {
    {u"驾驶员", "JSMC"},
    Dict(u"单位", "BMID", "DW"),
    Dict(u"部门", "BMID1", "BM"),
    Dict(u"归属部门", "BMID1", "BM"),
    {u"性别", "Sex", Sex},
    {u"出生日期", "CSDT", Date},
    {u"入职日期", "RZDt", Date},
    Named(u"驾照类别", "JZLB", "JZLB"),
    {u"首次领证日期", "JZDt", Date},
    {u"从业证到期日期", "CYZDt", Date},
    {u"驾驶证到期日期", "JSZDt", Date},
    {u"身份证号", "SFZH"},
    {u"从业证号", "CYZH"},
    Named(u"籍贯", "JG", "JG"),
    {u"电话", "DH"},
    {u"手机", "SJ"},
    {u"邮编", "YB"},
    {u"家庭地址", "JTDZ"},
    {u"工作简历", "GZJL"},
    {u"备注", "Remark"},
};

// Staff take their department only from 归属部门: 单位 and 部门 are not staff columns.
constexpr ImportColumn kStaffColumns[] = {
    {u"职员姓名", "ZYName"},     Dict(u"归属部门", "BMID1", "BM"),
    {u"职员工号", "ZYBH"},       {u"性别", "Sex", Sex},
    Named(u"籍贯", "JG", "JG"),  {u"出生日期", "CSDT", Date},
    {u"入职日期", "RZDT", Date}, Named(u"证件类型", "ZJLX", "ZJLX"),
    {u"证件号码", "ZJHM"},       {u"联系电话", "LXDH"},
    {u"联系手机", "LXSJ"},       {u"联系地址", "LXDZ"},
    {u"邮编", "LXYB"},           {u"备注", "Remark"},
};

// Every insurance header is required, in this order.
constexpr ImportColumn kInsuranceColumns[] = {
    {u"车牌号", "CLPH"},          {u"保单类别", "BXType"},     {u"保单号", "BDBH"},
    {u"保险单位", "DWID"},        {u"起始日期", "Bedt", Date}, {u"终止日期", "Endt", Date},
    {u"投保人", "BXR"},           {u"交强险", "JQX", Number},  {u"商业险", "SYX", Number},
    {u"车船税", "BXCCS", Number}, {u"经办人", "JBR"},          {u"经办日期", "JBDT", Date},
    {u"联系人", "BXLXR"},         {u"联系电话", "BXLXDH"},     {u"备注", "Remark"},
};

// One entry per kind, in enum order. `required` is also the header PlanImport reads each row's key
// from. `missing` is appended straight after "第: n", which is why it starts with 行.
const KindInfo kKinds[] = {
    {ImportKind::Vehicles, u"车辆档案", "vehicles", u"车牌号", u"行数据丢失,缺少车牌号!",
     kVehicleColumns,
     u"车辆档案Excel电子表格中以下项目将被导入：车牌号,档案编号,所有人,单位,部门,驾驶员,车辆颜色,"
     u"品牌型号,车辆类型,燃料类型,总质量,核定载质量,核定载客数,车辆排量,外廓尺寸,发动机号,车架号,"
     u"保养间隔里程,购买价格,购买日期,登记日期,行驶证到期日期,百公里耗油定额,购买时里程,备注"},
    {ImportKind::Drivers, u"驾驶员档案", "drivers", u"驾驶员", u"行数据丢失,缺少驾驶员姓名!",
     kDriverColumns,
     u"司机档案Excel电子表格中以下项目将被导入：驾驶员,单位,部门,性别,出生日期,入职日期,驾照类别,"
     u"首次领证日期,驾驶证到期日期,身份证号,从业证号,从业证到期日期,电话,手机,家庭地址,工作简历,"
     u"备注"},
    {ImportKind::Staff, u"职员档案", "staff", u"职员姓名", u"行数据丢失,缺少职员姓名!",
     kStaffColumns,
     u"职员档案Excel电子表格中以下项目将被导入：职员姓名,单位,部门,职员工号,性别,籍贯,出生日期,"
     u"入职日期,证件类型,证件号码,联系电话,联系手机,邮编,联系地址,备注"},
    {ImportKind::Insurance, u"保险资料", "insurance", u"车牌号", u"行数据丢失,缺少车牌号!",
     kInsuranceColumns, nullptr},
};

} // namespace

std::span<const KindInfo> ImportKinds() {
    return kKinds;
}

// A value cast from an integer outside 1 to 4 finds nothing and throws std::out_of_range.
// KindFromNumber gives nullopt for such a number instead.
const KindInfo& KindInfoOf(ImportKind kind) {
    for (const KindInfo& info : kKinds)
        if (info.kind == kind) return info;
    throw std::out_of_range("unknown import kind");
}

// Matches the enum's underlying value: 3 gives Staff, while 0 or 5 give nullopt.
std::optional<ImportKind> KindFromNumber(int number) {
    for (const KindInfo& info : kKinds)
        if (static_cast<int>(info.kind) == number) return info.kind;
    return std::nullopt;
}

// The comparison is exact and case-sensitive, so "Vehicles" or " vehicles" give nullopt.
std::optional<ImportKind> KindFromName(const QString& name) {
    for (const KindInfo& info : kKinds)
        if (name == QLatin1String(info.cliName)) return info.kind;
    return std::nullopt;
}

// Exact comparison, so the header must already be trimmed, as ReadSheet leaves it. Different
// headers may still share one argument, and PlanImport resolves that.
const ImportColumn* FindColumn(ImportKind kind, const QString& header) {
    for (const ImportColumn& column : KindInfoOf(kind).columns)
        if (header == QStringView(column.header)) return &column;
    return nullptr;
}

// For vehicles the second line reads 注：以上导入项目中"车牌号"为必有项,其它项目为可选项.
QStringList HelpLines(ImportKind kind) {
    const KindInfo& info = KindInfoOf(kind);
    // Insurance has a null columnLine, so it gets an empty list, without even the required-header
    // line.
    if (!info.columnLine) return {};
    return {QString::fromUtf16(info.columnLine),
            QStringLiteral("注：以上导入项目中\"%1\"为必有项,其它项目为可选项")
                .arg(QString::fromUtf16(info.required))};
}

} // namespace fleet::import
