/*
 * Implements the master-data procedures: dictionary entries (TCode), business partners (TDW),
 * repair categories and items (TWXXM), brand and model entries (TPPXH), notes (TNote),
 * vehicle-type icons (TDHImage) and the combo-box lists. Each write procedure reads an operation
 * code (1 add, 2 edit, 3 delete) and runs every check before it writes. A failed check returns a
 * Refuse answer; success returns Done with the code. A delete first asks RefuseIfInUse whether
 * other tables still name the key, using the KeyUse tables kept beside each area. The list
 * procedures build their SQL text, add a LIKE condition only when a keyword is given, and bind the
 * pattern once. RegisterMasterDataProcedures adds every handler to the registry as read or write.
 */
#include "ProcMasterData.h"

#include "DayNumber.h"
#include "ProcMasterCommon.h"
#include "Procedures.h"
#include "StatementRunner.h"

#include <optional>
#include <vector>

namespace fleet::db {

namespace {

using namespace master;

// Turns a char16_t literal into a QString. The column headers and the kEscape clause go through
// it.
QString U(const char16_t* text) {
    return QString::fromUtf16(text);
}

// ---- Dictionary (TCode) ----

// Where records keep dictionary entries, by category: an entry still named there cannot be
// deleted. Most keep the code; native place, licence class, document type and insured item
// are kept as the name the dialog showed (as the imports write them).
struct CodeUse {
    // Matched against TCode.LB without regard to case.
    const char* category;
    KeyUse use;
};
// A category may appear on several rows: DW on five, BM on six, RLLX and JG on two each. A delete
// checks every row of its category.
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
    // A category with no row here leaves the list empty.
    std::vector<KeyUse> uses;
    for (const CodeUse& use : kCodeUses)
        if (category.compare(QLatin1String(use.category), Qt::CaseInsensitive) == 0)
            uses.push_back(use.use);
    return RefuseIfInUse(db, uses, code, QStringLiteral("对不起，该字典项已在%1中使用，不能删除！"),
                         name);
}

// prTCodeAdd :OPZT,:ZDCode,:LB,:ZDMC,:ZJM — 1 add, 2 edit, 3 delete. Names are unique
// within a category (ignoring ASCII case); an add always takes a fresh code, whatever the
// dialog proposed; an edit keeps the entry's category.
ResultSet PrTCodeAdd(ProcedureContext& c) {
    const int op = c.arg(u"OPZT").toInt();
    QString code = Arg(c, u"ZDCode");
    QString category = Arg(c, u"LB");
    const QString name = Arg(c, u"ZDMC");
    // The stored row is read once, before the branch. Delete and edit then use the stored category
    // instead of the LB the client sent.
    const ResultSet stored = [&] {
        Statement row(c.db, QStringLiteral("SELECT LB, ZDMC FROM TCode WHERE ZDCode = :A"));
        row.bind(QStringLiteral("A"), code);
        return row.open();
    }();
    const QString missing = QStringLiteral("对不起，该字典项不存在或已被删除！");

    if (op == 3) {
        if (stored.isEmpty()) return Refuse(code, missing);
        // The in-use check runs against the entry's real category. A different LB from the dialog
        // cannot steer it to other tables.
        const QString storedCategory = stored.value(0, 0).toString();
        if (auto refused =
                RefuseIfCodeInUse(c.db, storedCategory, code, stored.value(0, 1).toString()))
            return *refused;
        // Vehicle types (CLLX) own icon rows in TDHImage keyed by CodeID. Those rows go first, and
        // only after the in-use check has passed, so no icon is left naming a deleted code.
        if (storedCategory.compare(QStringLiteral("CLLX"), Qt::CaseInsensitive) == 0)
            Execute(c.db, QStringLiteral("DELETE FROM TDHImage WHERE CodeID = :A"), {code});
        Execute(c.db, QStringLiteral("DELETE FROM TCode WHERE ZDCode = :A"), {code});
        return Done(3, code);
    }
    // Checked after the delete branch. A non-numeric OPZT converts to 0 and is refused here, like
    // any value other than 1 or 2.
    if (op != 1 && op != 2) return Refuse(code, QStringLiteral("对不起，无效的操作类型！"));
    if (op == 2) {
        if (stored.isEmpty()) return Refuse(code, missing);
        // An edit always takes the stored category, so an entry cannot move to another category.
        category = stored.value(0, 0).toString();
    }
    if (category.isEmpty()) return Refuse(code, QStringLiteral("对不起，字典类别不能为空!"));
    if (name.isEmpty()) return Refuse(code, QStringLiteral("对不起，字典名称不能为空!"));
    // On edit the entry's own code is excluded, so saving an unchanged name is not a duplicate. On
    // add the empty string is passed, so every row with a non-empty code is compared.
    if (Exists(c.db,
               QStringLiteral("SELECT 1 FROM TCode WHERE LB = :A AND ZDMC = :B AND ZDCode <> :C"),
               {category, name, op == 1 ? QStringLiteral("") : code}))
        return Refuse(code, QStringLiteral("对不起，“%1”在该类别中已存在！").arg(name));

    if (op == 1) {
        // The proposed ZDCode is discarded. The code from NewCode is inserted and is the one Done
        // reports.
        code = NewCode(c.db, QStringLiteral("TCode"), QStringLiteral("ZDCode"));
        Execute(c.db,
                QStringLiteral("INSERT INTO TCode (ZDCode, LB, ZDMC, ZJM) VALUES (:C, :L, :N, :Z)"),
                {code, category, name, Arg(c, u"ZJM")});
    } else {
        // Only the name and mnemonic change; LB is not written.
        Execute(c.db, QStringLiteral("UPDATE TCode SET ZDMC = :N, ZJM = :Z WHERE ZDCode = :C"),
                {name, Arg(c, u"ZJM"), code});
    }
    return Done(op, code);
}

// prTCode_Sel 'category','keyword' -> ZDCode, LB, ZDMC, ZJM of the category's entries whose
// name or mnemonic holds the keyword.
ResultSet PrTCodeSel(ProcedureContext& c) {
    // Positional arguments: the category is argument 0 and the keyword argument 1.
    const QString keyword = Arg(c, 1);
    QString sql = QStringLiteral("SELECT ZDCode, LB, ZDMC, ZJM FROM TCode WHERE LB = :L");
    // The placeholder :K appears twice but is bound once. %1 appends the kEscape clause after each
    // LIKE, so characters in the keyword are matched as themselves.
    if (!keyword.isEmpty())
        sql += QStringLiteral(" AND (ZDMC LIKE :K%1 OR ZJM LIKE :K%1)").arg(U(kEscape));
    // Name and code break ties among equal mnemonics, so the order is fixed.
    sql += QStringLiteral(" ORDER BY ZJM, ZDMC, ZDCode");
    Statement st(c.db, sql);
    st.bind(QStringLiteral("L"), Arg(c, 0));
    if (!keyword.isEmpty()) st.bind(QStringLiteral("K"), ContainsPattern(keyword));
    return st.open();
}

// prTGetCombox_Sel kind,'user' -> (text shown, value stored) pairs for the combo boxes:
// 0 repair categories, 1 units of measure, 2 vehicle types, 4 units and 5 departments the
// user may see, 9 policy kinds. Another kind gives no rows.
ResultSet PrTGetComboxSel(ProcedureContext& c) {
    // A non-numeric kind converts to 0 and so returns the repair categories.
    const int kind = c.arg(0).toInt();
    // The user is bound only for kinds 4 and 5.
    const QString user = CallingUser(c, 1);
    // %1 is the value column, %2 the category written straight into the text, and %3 an extra
    // condition. %2 only ever receives the constants of this switch. Kind 2, for example, gives
    // SELECT ZDMC AS 名称, ZDCode AS 值 FROM TCode b WHERE LB = 'CLLX' ORDER BY ZJM, ZDMC.
    const QString dictionary =
        QStringLiteral("SELECT ZDMC AS 名称, %1 AS 值 FROM TCode b WHERE LB = '%2'%3 "
                       "ORDER BY ZJM, ZDMC");
    QString sql;
    switch (kind) {
    case 0:
        // Rows with BZ true are the repair categories; :T is bound to true below.
        sql = QStringLiteral("SELECT XMMC AS 名称, XMID AS 值 FROM TWXXM WHERE BZ = :T "
                             "ORDER BY ZJM, XMMC");
        break;
    case 1:
        // Units of measure store the name itself as the value, so both columns hold ZDMC.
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
        // A department is visible when FunIsbmSee returns, for the user, a row with a NULL BMID or
        // with that department's code.
        sql = dictionary.arg(QStringLiteral("ZDCode"), QStringLiteral("BM"),
                             QStringLiteral(" AND EXISTS (SELECT 1 FROM FunIsbmSee(:RightsUser) y "
                                            "WHERE y.BMID IS NULL OR y.BMID = b.ZDCode)"));
        break;
    case 9: {
        // Kind 9 is built in memory without a query. The text shown and the value stored are the
        // same string.
        ResultSet kinds({U(u"名称"), U(u"值")});
        for (const char16_t* text : {u"交强险\\商业险", u"交强险", u"商业险"})
            kinds.addRow({U(text), U(text)});
        return kinds;
    }
    default:
        // Kinds 3 and 6 to 8, and any others, return no rows but still carry the two headers.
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
    // "4" gives 4, while "" or "x" gives nothing. This keeps a missing kind apart from 0, which is
    // a valid partner kind.
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// prTDW_Add :OPZT,:DWCode,:DWMC,:ZJM,:DWLB,:LXR,:DH,:SJ,:CZ,:Email,:Web,:ZT,:DZ,:Remark
// 1 add, 2 edit, 3 delete. Names are unique (ignoring ASCII case); a partner that records
// still name is not deleted.
ResultSet PrTDWAdd(ProcedureContext& c) {

    const int op = c.arg(u"OPZT").toInt();
    QString code = Arg(c, u"DWCode");
    const QString name = Arg(c, u"DWMC");
    const QString existsSql = QStringLiteral("SELECT 1 FROM TDW WHERE DWCode = :C");

    if (op == 3) {
        if (!Exists(c.db, existsSql, {code}))
            return Refuse(code, QStringLiteral("对不起，该单位不存在或已被删除！"));
        if (auto refused = RefuseIfInUse(c.db, kPartnerUses, code,
                                         QStringLiteral("对不起，该单位已在%1中使用，不能删除！")))
            return *refused;
        Execute(c.db, QStringLiteral("DELETE FROM TDW WHERE DWCode = :C"), {code});
        return Done(3, code);
    }
    if (op != 1 && op != 2) return Refuse(code, QStringLiteral("对不起，无效的操作类型！"));
    if (name.isEmpty()) return Refuse(code, QStringLiteral("请输入单位名称,单位名称不能空!"));
    const std::optional<int> kind = CodeNumber(Arg(c, u"DWLB"));
    // Kinds run from 0 to 5; a missing or non-numeric value is refused like one out of range.
    if (!kind || *kind < 0 || *kind > 5) // 1 dealer ... 5 vehicle office, 0 other
        return Refuse(code, QStringLiteral("请选择单位类别,单位类别不能为空!"));
    const std::optional<int> state = CodeNumber(Arg(c, u"ZT"));
    // The state must be exactly 1 or 2.
    if (!state || (*state != 1 && *state != 2))
        return Refuse(code, QStringLiteral("请选择单位状态,单位状态不能为空!"));
    // Names are unique across all partners, whatever their kind; on edit the partner itself is
    // excluded.
    if (Exists(c.db, QStringLiteral("SELECT 1 FROM TDW WHERE DWMC = :N AND DWCode <> :C"),
               {name, op == 1 ? QStringLiteral("") : code}))
        return Refuse(code, QStringLiteral("对不起,单位:\"%1\"已存在!").arg(name));
    // Comes after the field checks. An edit of a missing partner with an empty name gets the name
    // refusal first.
    if (op == 2 && !Exists(c.db, existsSql, {code}))
        return Refuse(code, QStringLiteral("对不起，该单位不存在或已被删除！"));
    // Matches the column list given to SaveRow one for one. Kind and state go in as the parsed
    // integers, not the text.
    const QVariantList values = {name,           Arg(c, u"ZJM"), *kind,         Arg(c, u"LXR"),
                                 Arg(c, u"DH"),  Arg(c, u"SJ"),  Arg(c, u"CZ"), Arg(c, u"Email"),
                                 Arg(c, u"Web"), *state,         Arg(c, u"DZ"), Arg(c, u"Remark")};
    // SaveRow receives op and the sent code. What it returns is what Done reports.
    code = SaveRow(c.db, op, QStringLiteral("TDW"), QStringLiteral("DWCode"),
                   {QStringLiteral("DWMC"), QStringLiteral("ZJM"), QStringLiteral("DWLB"),
                    QStringLiteral("LXR"), QStringLiteral("DH"), QStringLiteral("SJ"),
                    QStringLiteral("CZ"), QStringLiteral("Email"), QStringLiteral("Web"),
                    QStringLiteral("ZT"), QStringLiteral("DZ"), QStringLiteral("Remark")},
                   values, code);
    return Done(op, code);
}

/// The CASE expression turning DWLB into its text.
QString PartnerKindText() {
    // Each pair maps a DWLB value to the text shown in the partner list.
    return CodeText(QStringLiteral("DWLB"), {{1, u"经销商"},
                                             {2, u"加油站"},
                                             {3, u"维修公司"},
                                             {4, u"保险公司"},
                                             {5, u"车管所"},
                                             {0, u"其它"}});
}

// prTDW_Sel 'keyword' -> the partners whose name or mnemonic holds the keyword, by kind
// and name.
ResultSet PrTDWSel(ProcedureContext& c) {

    const QString keyword = Arg(c, 0);
    QString sql =
        QStringLiteral("SELECT DWCode AS 编号, DWMC AS 单位名称, %1 AS 单位类别, ZJM AS 助记码, "
                       "LXR AS 联系人, SJ AS 手机, DH AS 电话, CZ AS 传真, Email AS 邮箱, "
                       "Web AS 网址, DZ AS 地址, Remark AS 备注, DWLB, ZT FROM TDW")
            .arg(PartnerKindText());
    // No parentheses are needed because this is the only WHERE condition.
    if (!keyword.isEmpty())
        sql += QStringLiteral(" WHERE DWMC LIKE :K%1 OR ZJM LIKE :K%1")
                   .arg(QString::fromUtf16(kEscape));
    // DWLB sorts numerically, so kind 0 comes before kinds 1 to 5.
    sql += QStringLiteral(" ORDER BY DWLB, DWMC, DWCode");
    Statement st(c.db, sql);
    if (!keyword.isEmpty()) st.bind(QStringLiteral("K"), ContainsPattern(keyword));
    return st.open();
}

// ---- Repair items (TWXXM) ----

// prTWXXM_Add :OPZT,:XMID,:PRid,:XMMC,:ZJM,:DW,:DJ,:YJLX,:YJVa,:BZ,:Remark
// A category (BZ) has no parent; an item hangs under an existing category. Names are unique
// among the categories and within a category. An edit keeps kind and category; a category
// that still holds items is not deleted.
ResultSet PrTWXXMAdd(ProcedureContext& c) {
    const int op = c.arg(u"OPZT").toInt();
    QString code = Arg(c, u"XMID");
    const QString name = Arg(c, u"XMMC");
    // BZ (whether the row is a category) and PRid (its parent) are read once for both edit and
    // delete.
    const ResultSet stored = [&] {
        Statement row(c.db, QStringLiteral("SELECT BZ, PRid FROM TWXXM WHERE XMID = :A"));
        row.bind(QStringLiteral("A"), code);
        return row.open();
    }();
    const QString missing = QStringLiteral("对不起，该维修项目不存在或已被删除！");

    if (op == 3) {
        if (stored.isEmpty()) return Refuse(code, missing);
        // Any row naming this one as parent blocks the delete. An item has no children, so it
        // always passes this check.
        if (Exists(c.db, QStringLiteral("SELECT 1 FROM TWXXM WHERE PRid = :A"), {code}))
            return Refuse(code, QStringLiteral("对不起，该维修大类下还有维修项目，不能删除！"));
        Execute(c.db, QStringLiteral("DELETE FROM TWXXM WHERE XMID = :A"), {code});
        return Done(3, code);
    }
    if (op != 1 && op != 2) return Refuse(code, QStringLiteral("对不起，无效的操作类型！"));
    if (op == 2 && stored.isEmpty()) return Refuse(code, missing);
    // An add takes the kind from BZ and an edit from the stored row, so an edit cannot turn an
    // item into a category.
    const bool category = op == 1 ? c.arg(u"BZ").toBool() : stored.value(0, 0).toBool();
    // A category always gets an empty parent. An item takes the sent PRid on add and keeps its
    // stored parent on edit.
    QString parent =
        category ? QStringLiteral("") : (op == 1 ? Arg(c, u"PRid") : stored.value(0, 1).toString());
    if (!category && parent.isEmpty()) return Refuse(code, QStringLiteral("维修大类不能为空!"));
    // The parent must be a category row (BZ true). Naming an item's XMID as PRid is refused, so
    // items never nest under items.
    if (!category &&
        !Exists(c.db, QStringLiteral("SELECT 1 FROM TWXXM WHERE XMID = :A AND BZ = :B"),
                {parent, true}))
        return Refuse(code, QStringLiteral("对不起，所选维修大类不存在！"));
    if (name.isEmpty())
        return Refuse(code, category ? QStringLiteral("项目大类不能为空!")
                                     : QStringLiteral("项目名称不能为空!"));
    // A non-numeric YJLX converts to 0, which passes as type 0.
    const int warning = c.arg(u"YJLX").toInt();
    if (warning < 0 || warning > 2) return Refuse(code, QStringLiteral("对不起，无效的预警类型！"));
    // Categories are compared among themselves (BZ true, parent '') and items only within their
    // own category. coalesce makes the NULL parent stored for categories compare equal to ''.
    if (Exists(c.db,
               QStringLiteral("SELECT 1 FROM TWXXM WHERE XMMC = :N AND BZ = :B AND "
                              "coalesce(PRid, '') = :P AND XMID <> :C"),
               {name, category, parent, op == 1 ? QStringLiteral("") : code}))
        return Refuse(code, QStringLiteral("对不起,维修项目:\"%1\"已存在!").arg(name));

    // The values follow the placeholder order of both statements. The insert appends code, kind
    // and parent.
    const QVariantList values = {name,
                                 Arg(c, u"ZJM"),
                                 Arg(c, u"DW"),
                                 c.arg(u"DJ").toDouble(),
                                 warning,
                                 c.arg(u"YJVa").toDouble(),
                                 Arg(c, u"Remark")};
    if (op == 1) {
        code = NewCode(c.db, QStringLiteral("TWXXM"), QStringLiteral("XMID"));
        Execute(c.db,
                QStringLiteral("INSERT INTO TWXXM (XMMC, ZJM, DW, DJ, YJLX, YJVa, Remark, XMID, "
                               "BZ, PRid) VALUES (:XMMC, :ZJM, :DW, :DJ, :YJLX, :YJVa, :Remark, "
                               ":XMID, :BZ, :PRid)"),
                values + QVariantList{code, category, category ? QVariant() : QVariant(parent)});
    } else {
        // The update leaves BZ and PRid alone, keeping the kind and category fixed.
        Execute(c.db,
                QStringLiteral("UPDATE TWXXM SET XMMC = :XMMC, ZJM = :ZJM, DW = :DW, DJ = :DJ, "
                               "YJLX = :YJLX, YJVa = :YJVa, Remark = :Remark WHERE XMID = :XMID"),
                values + QVariantList{code});
    }
    return Done(op, code);
}

// prTWXXM_Sel 'keyword' -> the repair tree: categories (PrID '') and their items. With a
// keyword, the matching rows and the categories of matching items.
ResultSet PrTWXXMSel(ProcedureContext& c) {
    const QString keyword = Arg(c, 0);
    // PrID comes out as '' for categories so the client can find the roots. DW is returned twice,
    // once under a header and once by its own name.
    QString sql = QStringLiteral(
        "SELECT XMID AS 编号, coalesce(PRid, '') AS PrID, XMMC AS 维修项目, ZJM AS 助记码, "
        "DW AS 单位, DJ AS 材料费, YJVa AS 工时费, Remark AS 备注, BZ AS Bz, DW, YJLX "
        "FROM TWXXM");
    // Matching rows are returned, plus the categories of matching items so those items have a
    // parent to hang under. A category's items are not added unless they match themselves.
    if (!keyword.isEmpty())
        sql += QStringLiteral(" WHERE XMMC LIKE :K%1 OR ZJM LIKE :K%1 OR XMID IN (SELECT PRid "
                              "FROM TWXXM WHERE XMMC LIKE :K%1 OR ZJM LIKE :K%1)")
                   .arg(U(kEscape));
    // BZ DESC puts the categories before the items.
    sql += QStringLiteral(" ORDER BY BZ DESC, ZJM, XMMC, XMID");
    Statement st(c.db, sql);
    if (!keyword.isEmpty()) st.bind(QStringLiteral("K"), ContainsPattern(keyword));
    return st.open();
}

// ---- Brand and model entries (TPPXH) ----

// prTPPXH_Add :OPZT,:PPID,:PRid,:ZDMC,:ZJM,:BZ,:Remark — a two-level list of brands and
// their models: PRid names an existing entry or is empty; names are unique under one
// parent; an entry with models under it is not deleted.
ResultSet PrTPPXHAdd(ProcedureContext& c) {
    const int op = c.arg(u"OPZT").toInt();
    QString code = Arg(c, u"PPID");
    const QString parent = Arg(c, u"PRid");
    const QString name = Arg(c, u"ZDMC");
    // The existence check runs once, before the branch, and serves both delete and edit.
    const bool exists = Exists(c.db, QStringLiteral("SELECT 1 FROM TPPXH WHERE PPID = :A"), {code});
    const QString missing = QStringLiteral("对不起，该品牌型号不存在或已被删除！");
    if (op == 3) {
        if (!exists) return Refuse(code, missing);
        if (Exists(c.db, QStringLiteral("SELECT 1 FROM TPPXH WHERE PRid = :A"), {code}))
            return Refuse(code, QStringLiteral("对不起，该品牌下还有型号，不能删除！"));
        Execute(c.db, QStringLiteral("DELETE FROM TPPXH WHERE PPID = :A"), {code});
        return Done(3, code);
    }
    if (op != 1 && op != 2) return Refuse(code, QStringLiteral("对不起，无效的操作类型！"));
    if (op == 2 && !exists) return Refuse(code, missing);
    if (name.isEmpty()) return Refuse(code, QStringLiteral("品牌型号名称不能为空!"));
    // A parent must be a different entry that exists. An empty parent makes a top-level entry.
    if (!parent.isEmpty() &&
        (parent == code ||
         !Exists(c.db, QStringLiteral("SELECT 1 FROM TPPXH WHERE PPID = :A"), {parent})))
        return Refuse(code, QStringLiteral("对不起，上级品牌不存在！"));
    // Names are compared only among entries under the same parent. coalesce lets top-level
    // entries, stored with a NULL parent, match ''.
    if (Exists(c.db,
               QStringLiteral("SELECT 1 FROM TPPXH WHERE ZDMC = :N AND coalesce(PRid, '') = :P "
                              "AND PPID <> :C"),
               {name, parent, op == 1 ? QStringLiteral("") : code}))
        return Refuse(code, QStringLiteral("对不起,品牌型号:\"%1\"已存在!").arg(name));
    // An empty parent is stored as NULL.
    const QVariantList values = {parent.isEmpty() ? QVariant() : QVariant(parent), name,
                                 Arg(c, u"ZJM"), c.arg(u"BZ").toBool(), Arg(c, u"Remark")};
    code = SaveRow(c.db, op, QStringLiteral("TPPXH"), QStringLiteral("PPID"),
                   {QStringLiteral("PRid"), QStringLiteral("ZDMC"), QStringLiteral("ZJM"),
                    QStringLiteral("BZ"), QStringLiteral("Remark")},
                   values, code);
    return Done(op, code);
}

// ---- Notes (TNote) ----

/// A date-time argument: a day number (what the records carry) or a text; NULL for zero.
QVariant DateTimeArg(const ProcedureContext& c, QStringView name) {
    // Text is parsed as a date and falls back to 0 when parsing fails; any other value is taken as
    // a day number. A day that DateValue turns into a null date gives NULL, so "" gives NULL.
    // Otherwise the day goes back as date-time text.
    const QVariant value = c.arg(name);
    double day = 0;
    if (value.typeId() == QMetaType::QString) {
        const std::optional<double> parsed = DayNumberFromText(value.toString().toStdString());
        day = parsed.value_or(0);
    } else {
        day = value.toDouble();
    }
    if (DateValue(day).isNull()) return QVariant();
    return QString::fromStdString(DayNumberToDateTimeText(day));
}

// prTNote_Add :Op,:NtCode,:Dt,:zxdt,:JBR,:ZDR,:Title,:Remark — a note needs a title and
// its date; the date to act on may stay empty.
ResultSet PrTNoteAdd(ProcedureContext& c) {
    const int op = c.arg(u"Op").toInt();
    QString code = Arg(c, u"NtCode");
    const bool exists =
        Exists(c.db, QStringLiteral("SELECT 1 FROM TNote WHERE NtCode = :A"), {code});
    const QString missing = QStringLiteral("对不起，该备忘录不存在或已被删除！");
    if (op == 3) {
        if (!exists) return Refuse(code, missing);
        Execute(c.db, QStringLiteral("DELETE FROM TNote WHERE NtCode = :A"), {code});
        return Done(3, code);
    }
    if (op != 1 && op != 2) return Refuse(code, QStringLiteral("对不起，无效的操作类型！"));
    if (op == 2 && !exists) return Refuse(code, missing);
    if (Arg(c, u"Title").isEmpty()) return Refuse(code, QStringLiteral("标题不能为空!"));
    // The note date is required, so unparsable text is refused. zxdt passes through as NULL when
    // it is empty or invalid.
    const QVariant date = DateTimeArg(c, u"Dt");
    if (date.isNull()) return Refuse(code, QStringLiteral("日期无效!"));
    // The order matches the column list passed to SaveRow.
    const QVariantList values = {date,           DateTimeArg(c, u"zxdt"), Arg(c, u"JBR"),
                                 Arg(c, u"ZDR"), Arg(c, u"Title"),        Arg(c, u"Remark")};
    code = SaveRow(c.db, op, QStringLiteral("TNote"), QStringLiteral("NtCode"),
                   {QStringLiteral("Dt"), QStringLiteral("zxdt"), QStringLiteral("JBR"),
                    QStringLiteral("ZDR"), QStringLiteral("Title"), QStringLiteral("Remark")},
                   values, code);
    return Done(op, code);
}

// ---- Status-board icons (TDHImage) ----

// prTDHImage :CodeID,:CodeValue — the icon (0 to 8) of a vehicle type, stored or replaced.
ResultSet PrTDHImage(ProcedureContext& c) {
    const QString type = Arg(c, 0);
    bool ok = false;
    // ok stays false for non-numeric text, which is then refused together with out-of-range icons.
    const int icon = Arg(c, 1).toInt(&ok);
    // The type is checked before the icon, so an unknown type gets the type refusal even when the
    // icon is also bad.
    if (!Exists(c.db, QStringLiteral("SELECT 1 FROM TCode WHERE ZDCode = :A AND LB = 'CLLX'"),
                {type}))
        return Refuse(type, QStringLiteral("对不起，该车辆类型不存在！"));
    if (!ok || icon < 0 || icon > 8) return Refuse(type, QStringLiteral("对不起，无效的图标！"));
    // Deleting before inserting leaves this procedure's writes with one icon row per type.
    Execute(c.db, QStringLiteral("DELETE FROM TDHImage WHERE CodeID = :A"), {type});
    Execute(c.db, QStringLiteral("INSERT INTO TDHImage (CodeID, CodeValue) VALUES (:A, :B)"),
            {type, icon});
    // "1" is the success status, paired with the type code.
    return StatusAnswer(QStringLiteral("1"), type, QStringLiteral("设置成功！"));
}

} // namespace

void RegisterMasterDataProcedures() {
    // The _Add procedures and prTDHImage change tables and are registered as Write. The _Sel lists
    // only run SELECT statements and are ReadOnly.
    const auto write = ProcedureAccess::Write;
    const auto read = ProcedureAccess::ReadOnly;
    RegisterProcedure(QStringLiteral("prTCodeAdd"), PrTCodeAdd, write);
    RegisterProcedure(QStringLiteral("prTCode_Sel"), PrTCodeSel, read);
    RegisterProcedure(QStringLiteral("prTGetCombox_Sel"), PrTGetComboxSel, read);
    RegisterProcedure(QStringLiteral("prTDW_Add"), PrTDWAdd, write);
    RegisterProcedure(QStringLiteral("prTDW_Sel"), PrTDWSel, read);
    RegisterProcedure(QStringLiteral("prTWXXM_Add"), PrTWXXMAdd, write);
    RegisterProcedure(QStringLiteral("prTWXXM_Sel"), PrTWXXMSel, read);
    RegisterProcedure(QStringLiteral("prTPPXH_Add"), PrTPPXHAdd, write);
    RegisterProcedure(QStringLiteral("prTNote_Add"), PrTNoteAdd, write);
    RegisterProcedure(QStringLiteral("prTDHImage"), PrTDHImage, write);
}

} // namespace fleet::db
