#include "BusinessProcedures.h"

#include "ProcedureKit.h"
#include "RowWriter.h"

#include <optional>
#include <vector>

namespace fleet::db {

namespace {

using namespace proc;

QString U(const char16_t* text) {
    return QString::fromUtf16(text);
}

// ---- Dictionary (TCode) ----

// Where records keep dictionary entries, by category: an entry still named there cannot be
// deleted. Most keep the code; native place, licence class, document type and insured item
// are kept as the name the dialog showed (as the imports write them).
struct CodeUse {
    const char* category;
    KeyUse use;
};
constexpr CodeUse kCodeUses[] = {
    {"DW", {"TCar", "GSBM", u"车辆档案"}},
    {"DW", {"TJSY", "BMID", u"驾驶员档案"}},
    {"DW", {"TZY", "BMID", u"职员档案"}},
    {"DW", {"TURSel", "BMID", u"用户数据权限"}},
    {"DW", {"TCLPC", "YCDW", u"派车单"}},
    {"BM", {"TCar", "GSBM1", u"车辆档案"}},
    {"BM", {"TJSY", "BMID1", u"驾驶员档案"}},
    {"BM", {"TZY", "BMID1", u"职员档案"}},
    {"BM", {"TURSel", "BMID1", u"用户数据权限"}},
    {"BM", {"TCLPC", "YCBM", u"派车单"}},
    {"BM", {"TCC", "YCBM", u"出车记录"}},
    {"CLLX", {"TCarZL", "CLLX", u"车辆档案"}},
    {"PPXH", {"TCarZL", "CLPP", u"车辆档案"}},
    {"CLYS", {"TCarZL", "CLYS", u"车辆档案"}},
    {"RLLX", {"TCarZL", "RYLX", u"车辆档案"}},
    {"RLLX", {"TJY", "YLPZ", u"加油记录"}},
    {"CLZZ", {"TCLZZ", "ZZLB", u"车辆证照"}},
    {"CLGF", {"TCLGF", "FB", u"车辆规费"}},
    {"SJGF", {"TGFRL", "FB", u"司机规费"}},
    {"WZXM", {"TCLWZ", "WZXM", u"违章记录"}},
    {"PDDJ", {"TCLWF", "PDDJ", u"二级维护记录"}},
    {"JZLB", {"TJSYZL", "JZLB", u"驾驶员档案", true}},
    {"JG", {"TJSYZL", "JG", u"驾驶员档案", true}},
    {"JG", {"TZYZL", "JG", u"职员档案", true}},
    {"ZJLX", {"TZYZL", "ZJLX", u"职员档案", true}},
    {"SYXZ", {"TBXMX", "XZID", u"保险记录", true}},
};

/// The refusal of deleting an entry of `category` that records still name, or nothing.
std::optional<ResultSet> RefuseIfCodeInUse(Database& db, const QString& category,
                                           const QString& code, const QString& name) {
    std::vector<KeyUse> uses;
    for (const CodeUse& use : kCodeUses)
        if (category.compare(QLatin1String(use.category), Qt::CaseInsensitive) == 0)
            uses.push_back(use.use);
    return RefuseIfInUse(db, uses, code, QStringLiteral("对不起，该字典项已在%1中使用，不能删除！"),
                         name);
}

// prTCodeAdd :OPZT,:ZDCode,:LB,:ZDMC,:ZJM — names are unique within a category (ignoring
// ASCII case); an edit keeps the entry's category.
const RowSpec kDictionaryEntry{
    .table = "TCode",
    .key = "ZDCode",
    .what = u"该字典项",
    .columns = "ZDMC, ZJM",
    .insertOnly = "LB",
    .required = {{"LB", u"对不起，字典类别不能为空!"}, {"ZDMC", u"对不起，字典名称不能为空!"}},
    .unique = {{"ZDMC", u"对不起，“%1”在该类别中已存在！", {"LB"}}},
    .prepare =
        [](RowWrite& row) {
            if (row.mode == 2) row.values.insert(QStringLiteral("LB"), row.storedValue("LB"));
        },
    .beforeDelete = [](RowWrite& row) -> std::optional<ResultSet> {
        const QString category = row.storedValue("LB").toString();
        if (auto refused =
                RefuseIfCodeInUse(row.c.db, category, row.code, row.storedValue("ZDMC").toString()))
            return refused;
        if (category.compare(QStringLiteral("CLLX"), Qt::CaseInsensitive) == 0)
            Execute(row.c.db, QStringLiteral("DELETE FROM TDHImage WHERE CodeID = :A"), {row.code});
        return std::nullopt;
    },
};

// prTCode_Sel 'category','keyword' -> ZDCode, LB, ZDMC, ZJM of the category's entries whose
// name or mnemonic holds the keyword.
ResultSet PrTCodeSel(ProcedureContext& c) {
    return ListQuery(QStringLiteral("SELECT ZDCode, LB, ZDMC, ZJM FROM TCode"))
        .where(QStringLiteral("LB = :L"))
        .bind(QStringLiteral("L"), Arg(c, 0))
        .keyword(Arg(c, 1), {"ZDMC", "ZJM"})
        .open(c.db, QStringLiteral("ZJM, ZDMC, ZDCode"));
}

// prTGetCombox_Sel kind,'user' -> (text shown, value stored) pairs for the combo boxes:
// 0 repair categories, 1 units of measure, 2 vehicle types, 4 units and 5 departments the
// user may see, 6 approval flows, 9 policy kinds. Another kind gives no rows.
ResultSet PrTGetComboxSel(ProcedureContext& c) {
    const int kind = c.arg(0).toInt();
    const QString user = CallingUser(c, 1);
    const QString dictionary =
        QStringLiteral("SELECT ZDMC AS 名称, %1 AS 值 FROM TCode b WHERE LB = '%2'%3 "
                       "ORDER BY ZJM, ZDMC");
    QString sql;
    switch (kind) {
    case 0:
        sql = QStringLiteral("SELECT XMMC AS 名称, XMID AS 值 FROM TWXXM WHERE BZ = :T "
                             "ORDER BY ZJM, XMMC");
        break;
    case 1:
        sql = dictionary.arg(QStringLiteral("ZDMC"), QStringLiteral("JLDW"), QString());
        break;
    case 2:
        sql = dictionary.arg(QStringLiteral("ZDCode"), QStringLiteral("CLLX"), QString());
        break;
    case 4:
        sql = dictionary.arg(QStringLiteral("ZDCode"), QStringLiteral("DW"),
                             QStringLiteral(" AND ") +
                                 RightsCondition(QStringLiteral("b.ZDCode"), QString(), false));
        break;
    case 5:
        sql = dictionary.arg(QStringLiteral("ZDCode"), QStringLiteral("BM"),
                             QStringLiteral(" AND EXISTS (SELECT 1 FROM FunIsbmSee(:RightsUser) y "
                                            "WHERE y.BMID IS NULL OR y.BMID = b.ZDCode)"));
        break;
    case 6:
        sql = QStringLiteral("SELECT LCMC AS 名称, LCID AS 值 FROM TLCXD ORDER BY LCMC, LCID");
        break;
    case 9: {
        ResultSet kinds({U(u"名称"), U(u"值")});
        for (const char16_t* text : {u"交强险\\商业险", u"交强险", u"商业险"})
            kinds.addRow({U(text), U(text)});
        return kinds;
    }
    default:
        return ResultSet({U(u"名称"), U(u"值")});
    }
    Statement st(c.db, sql);
    if (kind == 0) st.bind(QStringLiteral("T"), true);
    if (kind == 4 || kind == 5) st.bind(QStringLiteral("RightsUser"), user);
    return st.open();
}

// ---- Business partners (TDW) ----

/// Where records keep a partner's code, and what to call them when refusing a delete.
constexpr KeyUse kPartnerUses[] = {
    {"TCarZL", "DWID", u"车辆档案（销售单位）"},
    {"TYKZL", "DW", u"油卡"},
    {"TJY", "DWID", u"加油记录"},
    {"TWX", "WXDW", u"维修记录"},
    {"TCLBY", "BYDW", u"保养记录"},
    {"TCLWF", "WFDW", u"二级维护记录"},
    {"TBX", "DWID", u"保险记录"},
    {"TCLGF", "DWID", u"车辆规费"},
    {"TGFRL", "DWID", u"司机规费"},
    {"TCLWZ", "ZXDW", u"违章记录"},
    {"TCLZZ", "JYDW", u"车辆证照"},
};

/// An integer code sent as text ("4"); nothing when empty or not a number.
std::optional<int> CodeNumber(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// prTDW_Add :OPZT,:DWCode,:DWMC,:ZJM,:DWLB,:LXR,:DH,:SJ,:CZ,:Email,:Web,:ZT,:DZ,:Remark
// Names are unique (ignoring ASCII case); kind and state arrive as texts of their codes; a
// partner that records still name is not deleted.
const RowSpec kPartner{
    .table = "TDW",
    .key = "DWCode",
    .what = u"该单位",
    .columns = "DWMC, ZJM, DWLB, LXR, DH, SJ, CZ, Email, Web, ZT, DZ, Remark",
    .required = {{"DWMC", u"请输入单位名称,单位名称不能空!"}},
    .unique = {{"DWMC", u"对不起,单位:\"%1\"已存在!"}},
    .uses = kPartnerUses,
    .inUse = u"对不起，该单位已在%1中使用，不能删除！",
    .validate = [](RowWrite& row) -> std::optional<ResultSet> {
        const std::optional<int> kind = CodeNumber(Arg(row.c, u"DWLB"));
        if (!kind || !*CodeTextOf(kPartnerKinds, *kind))
            return row.refuse(QStringLiteral("请选择单位类别,单位类别不能为空!"));
        const std::optional<int> state = CodeNumber(Arg(row.c, u"ZT"));
        if (!state || !*CodeTextOf(kPartnerStates, *state))
            return row.refuse(QStringLiteral("请选择单位状态,单位状态不能为空!"));
        return std::nullopt;
    },
};

/// The CASE expression turning DWLB into its text.
QString PartnerKindText() {
    return CodeTextSql(QStringLiteral("DWLB"), kPartnerKinds);
}

// prTDW_Sel 'keyword' -> the partners whose name or mnemonic holds the keyword, by kind
// and name.
ResultSet PrTDWSel(ProcedureContext& c) {
    return ListQuery(
               QStringLiteral("SELECT DWCode AS 编号, DWMC AS 单位名称, %1 AS 单位类别, "
                              "ZJM AS 助记码, LXR AS 联系人, SJ AS 手机, DH AS 电话, CZ AS 传真, "
                              "Email AS 邮箱, Web AS 网址, DZ AS 地址, Remark AS 备注, DWLB, ZT "
                              "FROM TDW")
                   .arg(PartnerKindText()))
        .keyword(Arg(c, 0), {"DWMC", "ZJM"})
        .open(c.db, QStringLiteral("DWLB, DWMC, DWCode"));
}

// ---- Repair items (TWXXM) ----

/// Where a repair category is named: a category that still holds items is not deleted.
constexpr KeyUse kRepairCategoryUses[] = {{"TWXXM", "PRid", u""}};

// prTWXXM_Add :OPZT,:XMID,:PRid,:XMMC,:ZJM,:DW,:DJ,:YJLX,:YJVa,:BZ,:Remark
// A category (BZ) has no parent; an item hangs under an existing category. Names are unique
// among the categories and within a category. An edit keeps kind and category.
const RowSpec kRepairItem{
    .table = "TWXXM",
    .key = "XMID",
    .what = u"该维修项目",
    .columns = "XMMC, ZJM, DW, DJ, YJLX, YJVa, Remark",
    .insertOnly = "BZ, PRid",
    .emptyIsNull = "PRid",
    .unique = {{"XMMC", u"对不起,维修项目:\"%1\"已存在!", {"BZ", "PRid"}}},
    .uses = kRepairCategoryUses,
    .inUse = u"对不起，该维修大类下还有维修项目，不能删除！",
    .prepare =
        [](RowWrite& row) {
            if (row.mode == 2)
                for (const char* column : {"BZ", "PRid"})
                    row.values.insert(QLatin1String(column), row.storedValue(column));
            const bool category = row.values.value(QStringLiteral("BZ")).toBool();
            row.values.insert(QStringLiteral("BZ"), category);
            if (category)
                row.values.insert(QStringLiteral("PRid"), QStringLiteral(""));
            else
                row.values.insert(QStringLiteral("PRid"),
                                  row.values.value(QStringLiteral("PRid")).toString());
        },
    .validate = [](RowWrite& row) -> std::optional<ResultSet> {
        const bool category = row.values.value(QStringLiteral("BZ")).toBool();
        const QString parent = row.values.value(QStringLiteral("PRid")).toString();
        if (!category && parent.isEmpty()) return row.refuse(QStringLiteral("维修大类不能为空!"));
        if (!category &&
            !Exists(row.c.db, QStringLiteral("SELECT 1 FROM TWXXM WHERE XMID = :A AND BZ = :B"),
                    {parent, true}))
            return row.refuse(QStringLiteral("对不起，所选维修大类不存在！"));
        if (row.values.value(QStringLiteral("XMMC")).toString().isEmpty())
            return row.refuse(category ? QStringLiteral("项目大类不能为空!")
                                       : QStringLiteral("项目名称不能为空!"));
        const int warning = row.values.value(QStringLiteral("YJLX")).toInt();
        if (warning < 0 || warning > 2)
            return row.refuse(QStringLiteral("对不起，无效的预警类型！"));
        return std::nullopt;
    },
};

// prTWXXM_Sel 'keyword' -> the repair tree: categories (PrID '') and their items. With a
// keyword, the matching rows and the categories of matching items.
ResultSet PrTWXXMSel(ProcedureContext& c) {
    const QString keyword = Arg(c, 0);
    ListQuery list(QStringLiteral(
        "SELECT XMID AS 编号, coalesce(PRid, '') AS PrID, XMMC AS 维修项目, ZJM AS 助记码, "
        "DW AS 单位, DJ AS 材料费, YJVa AS 工时费, Remark AS 备注, BZ AS Bz, DW, YJLX "
        "FROM TWXXM"));
    if (!keyword.isEmpty())
        list.where(QStringLiteral("(XMMC LIKE :K%1 OR ZJM LIKE :K%1 OR XMID IN (SELECT PRid "
                                  "FROM TWXXM WHERE XMMC LIKE :K%1 OR ZJM LIKE :K%1))")
                       .arg(U(kEscape)))
            .bind(QStringLiteral("K"), ContainsPattern(keyword));
    return list.open(c.db, QStringLiteral("BZ DESC, ZJM, XMMC, XMID"));
}

// ---- Brand and model entries (TPPXH) ----

/// Where a brand is named: a brand with models under it is not deleted.
constexpr KeyUse kBrandUses[] = {{"TPPXH", "PRid", u""}};

// prTPPXH_Add :OPZT,:PPID,:PRid,:ZDMC,:ZJM,:BZ,:Remark — a two-level list of brands and
// their models: PRid names an existing entry or is empty; names are unique under one parent.
const RowSpec kBrand{
    .table = "TPPXH",
    .key = "PPID",
    .what = u"该品牌型号",
    .columns = "PRid, ZDMC, ZJM, BZ, Remark",
    .emptyIsNull = "PRid",
    .required = {{"ZDMC", u"品牌型号名称不能为空!"}},
    .unique = {{"ZDMC", u"对不起,品牌型号:\"%1\"已存在!", {"PRid"}}},
    .uses = kBrandUses,
    .inUse = u"对不起，该品牌下还有型号，不能删除！",
    .validate = [](RowWrite& row) -> std::optional<ResultSet> {
        const QString parent = row.values.value(QStringLiteral("PRid")).toString();
        if (!parent.isEmpty() &&
            (parent == row.code ||
             !Exists(row.c.db, QStringLiteral("SELECT 1 FROM TPPXH WHERE PPID = :A"), {parent})))
            return row.refuse(QStringLiteral("对不起，上级品牌不存在！"));
        return std::nullopt;
    },
};

// ---- Notes (TNote) ----

// prTNote_Add :Op,:NtCode,:Dt,:zxdt,:JBR,:ZDR,:Title,:Remark — a note needs a title and
// its date; the date to act on may stay empty.
const RowSpec kNote{
    .table = "TNote",
    .key = "NtCode",
    .mode = "Op",
    .what = u"该备忘录",
    .columns = "Dt, zxdt, JBR, ZDR, Title, Remark",
    .required = {{"Title", u"标题不能为空!"}, {"Dt", u"日期无效!"}},
};

// ---- Status-board icons (TDHImage) ----

// prTDHImage :CodeID,:CodeValue — the icon (0 to 8) of a vehicle type, stored or replaced.
ResultSet PrTDHImage(ProcedureContext& c) {
    const QString type = Arg(c, 0);
    bool ok = false;
    const int icon = Arg(c, 1).toInt(&ok);
    if (!Exists(c.db, QStringLiteral("SELECT 1 FROM TCode WHERE ZDCode = :A AND LB = 'CLLX'"),
                {type}))
        return Refuse(type, QStringLiteral("对不起，该车辆类型不存在！"));
    if (!ok || icon < 0 || icon > 8) return Refuse(type, QStringLiteral("对不起，无效的图标！"));
    Execute(c.db, QStringLiteral("DELETE FROM TDHImage WHERE CodeID = :A"), {type});
    Execute(c.db, QStringLiteral("INSERT INTO TDHImage (CodeID, CodeValue) VALUES (:A, :B)"),
            {type, icon});
    return StatusAnswer(QStringLiteral("1"), type, QStringLiteral("设置成功！"));
}

} // namespace

void RegisterBasicProcedures() {
    const auto write = ProcedureAccess::Write;
    const auto read = ProcedureAccess::ReadOnly;
    RegisterProcedure(QStringLiteral("prTCodeAdd"), RowProcedure(kDictionaryEntry), write);
    RegisterProcedure(QStringLiteral("prTCode_Sel"), PrTCodeSel, read);
    RegisterProcedure(QStringLiteral("prTGetCombox_Sel"), PrTGetComboxSel, read);
    RegisterProcedure(QStringLiteral("prTDW_Add"), RowProcedure(kPartner), write);
    RegisterProcedure(QStringLiteral("prTDW_Sel"), PrTDWSel, read);
    RegisterProcedure(QStringLiteral("prTWXXM_Add"), RowProcedure(kRepairItem), write);
    RegisterProcedure(QStringLiteral("prTWXXM_Sel"), PrTWXXMSel, read);
    RegisterProcedure(QStringLiteral("prTPPXH_Add"), RowProcedure(kBrand), write);
    RegisterProcedure(QStringLiteral("prTNote_Add"), RowProcedure(kNote), write);
    RegisterProcedure(QStringLiteral("prTDHImage"), PrTDHImage, write);
}

} // namespace fleet::db
