/*
 * Implements the staff, driver and driver licence inspection procedures and registers each one by
 * name with read or write access. Each add procedure reads an operation number (1 add, 2 edit, 3
 * delete) and named arguments. It can return a refusal message from Refuse at several checks, all
 * of which run before the first write. On add it takes a new code from NewCode and inserts a bare
 * head row, so add and edit share the same UPDATE and the same delete-then-insert of the detail
 * row. The list procedures join the head, detail and dictionary tables, filter by a rights
 * condition bound to the calling user and, when given one, a keyword LIKE clause; the driver list
 * then turns one date column into whole years.
 */
#include "ProcStaff.h"

#include "DayNumber.h"
#include "ProcMasterCommon.h"
#include "Procedures.h"
#include "StatementRunner.h"

#include <QDate>

#include <optional>

namespace fleet::db {

namespace {

using namespace master;

// Turns a UTF-16 literal into a QString; used for the LIKE escape text and for a column caption.
QString U(const char16_t* text) {
    return QString::fromUtf16(text);
}

/// Unit and department arrive as names; both must be dictionary entries (or empty).
std::optional<ResultSet> ResolveUnitAndDepartment(ProcedureContext& c, const QString& code,
                                                  QString& unit, QString& department) {
    // The unit is looked up before the department, so when both names are unknown only the unit is
    // named in the refusal. The output strings are written only when both lookups succeed; a
    // returned result set means the caller must return it unchanged.
    const QString unitName = Arg(c, u"BMID");
    const QString departmentName = Arg(c, u"BMID1");
    const std::optional<QString> u = DictionaryCode(c.db, QStringLiteral("DW"), unitName);
    if (!u) return Refuse(code, QStringLiteral("对不起，单位“%1”不存在！").arg(unitName));
    const std::optional<QString> d = DictionaryCode(c.db, QStringLiteral("BM"), departmentName);
    if (!d) return Refuse(code, QStringLiteral("对不起，部门“%1”不存在！").arg(departmentName));
    unit = *u;
    department = *d;
    return std::nullopt;
}

/// A date argument: a day number (the driver record's dates) or a text; NULL for zero.
QVariant DateArg(const ProcedureContext& c, QStringView name) {
    // A text argument is parsed as date text; anything else, including a missing argument (which
    // converts to 0.0), goes through the day-number path.
    const QVariant value = c.arg(name);
    if (value.typeId() == QMetaType::QString) return DateValue(value.toString());
    return DateValue(value.toDouble());
}

// ---- Staff (TZY, TZYZL) ----

/// Where records keep a staff member's code.
constexpr KeyUse kStaffUses[] = {
    {"TLogin", "ZYID", u"系统用户，请先删除其用户"},
    {"TFlow", "UserID", u"审批记录"},
    {"TCLSQ", "SQZDID", u"用车申请"},
};

// prTZY_Add :OPZT,:ZYCode,:ZYBH,:ZYName,... — 1 add, 2 edit, 3 delete. Names and staff
// numbers are unique; unit and department arrive as names; a staff member who is a system
// user or has signed requests is not deleted.
ResultSet PrTZYAdd(ProcedureContext& c) {
    // A missing or non-numeric operation converts to 0 and falls through to the invalid-operation
    // refusal below.
    const int op = c.arg(u"OPZT").toInt();
    QString code = Arg(c, u"ZYCode");
    const QString name = Arg(c, u"ZYName");
    // Checked once up front: delete and edit both need the row to exist, add ignores this.
    const bool exists = Exists(c.db, QStringLiteral("SELECT 1 FROM TZY WHERE ZYCode = :C"), {code});
    const QString missing = QStringLiteral("对不起，该职员不存在或已被删除！");
    if (op == 3) {
        if (!exists) return Refuse(code, missing);
        // Each kStaffUses entry names a table and column that may hold this code; the first
        // match's description fills %1 of the message.
        if (auto refused = RefuseIfInUse(c.db, kStaffUses, code,
                                         QStringLiteral("对不起，该职员已是%1，不能删除！")))
            return *refused;
        // The detail row goes before its head row.
        Execute(c.db, QStringLiteral("DELETE FROM TZYZL WHERE ZYID = :C"), {code});
        Execute(c.db, QStringLiteral("DELETE FROM TZY WHERE ZYCode = :C"), {code});
        return Done(3, code);
    }
    if (op != 1 && op != 2) return Refuse(code, QStringLiteral("对不起，无效的操作类型！"));
    if (op == 2 && !exists) return Refuse(code, missing);
    if (name.isEmpty()) return Refuse(code, QStringLiteral("职员姓名不能为空!"));
    const int state = c.arg(u"ZT").toInt();
    const int sex = c.arg(u"Sex").toInt();
    if (state != 1 && state != 2) return Refuse(code, QStringLiteral("对不起，无效的职员状态！"));
    if (sex != 1 && sex != 2) return Refuse(code, QStringLiteral("对不起，无效的性别！"));
    // On edit the member's own row is left out of the uniqueness checks, so keeping the same name
    // or number is not a clash; on add the caller's code names no stored row yet, so it is not
    // used.
    const QString self = op == 1 ? QStringLiteral("") : code;
    if (Exists(c.db, QStringLiteral("SELECT 1 FROM TZY WHERE ZYName = :N AND ZYCode <> :C"),
               {name, self}))
        return Refuse(code, QStringLiteral("对不起,职员:\"%1\"已存在!").arg(name));
    // An empty staff number skips the uniqueness check and is filled with the code further down.
    QString number = Arg(c, u"ZYBH");
    if (!number.isEmpty() &&
        Exists(c.db, QStringLiteral("SELECT 1 FROM TZY WHERE ZYBH = :N AND ZYCode <> :C"),
               {number, self}))
        return Refuse(code, QStringLiteral("对不起,职员工号:\"%1\"已存在!").arg(number));
    QString unit, department;
    if (auto refused = ResolveUnitAndDepartment(c, code, unit, department)) return *refused;

    // Only add creates the row, with just code and name; the UPDATE below then fills every head
    // column for both add and edit, and Done returns the new code.
    if (op == 1) {
        code = NewCode(c.db, QStringLiteral("TZY"), QStringLiteral("ZYCode"));
        Execute(c.db, QStringLiteral("INSERT INTO TZY (ZYCode, ZYName) VALUES (:C, :N)"),
                {code, name});
    }
    if (number.isEmpty()) number = code; // the staff number defaults to the code
    // OPUser is bound as a boolean from whatever the caller sent.
    Execute(c.db,
            QStringLiteral("UPDATE TZY SET ZYBH = :ZYBH, ZYName = :ZYName, PYJM = :PYJM, "
                           "BMID = :BMID, BMID1 = :BMID1, GWID = :GWID, ZT = :ZT, "
                           "OPUser = :OPUser WHERE ZYCode = :ZYCode"),
            {number, name, Arg(c, u"PYJM"), unit, department, Arg(c, u"GWID"), state,
             c.arg(u"OPUser").toBool(), code});
    // The detail row is replaced wholesale, so an edit works whether or not a TZYZL row existed
    // before.
    Execute(c.db, QStringLiteral("DELETE FROM TZYZL WHERE ZYID = :C"), {code});
    Execute(c.db,
            QStringLiteral("INSERT INTO TZYZL (ZYID, Sex, JG, CSDT, RZDT, MZ, ZZMM, ZJLX, ZJHM, "
                           "LXDH, LXSJ, LXYX, LXDZ, LXYB, Remark) VALUES (:ZYID, :Sex, :JG, :CSDT, "
                           ":RZDT, :MZ, :ZZMM, :ZJLX, :ZJHM, :LXDH, :LXSJ, :LXYX, :LXDZ, :LXYB, "
                           ":Remark)"),
            {code, sex, Arg(c, u"JG"), DateArg(c, u"CSDT"), DateArg(c, u"RZDT"), Arg(c, u"MZ"),
             Arg(c, u"ZZMM"), Arg(c, u"ZJLX"), Arg(c, u"ZJHM"), Arg(c, u"LXDH"), Arg(c, u"LXSJ"),
             Arg(c, u"LXYX"), Arg(c, u"LXDZ"), Arg(c, u"LXYB"), Arg(c, u"Remark")});
    return Done(op, code);
}

// Maps the ZT codes 1 and 2 to their texts in SQL; both list procedures show it as 状态.
QString StateText(const QString& column) {
    return CodeText(column, {{1, u"在职"}, {2, u"离职"}});
}

// prTZY_Sel 'keyword','user' -> the staff list: names or mnemonics holding the keyword, of
// the units (or units and departments, with staff department rights on) the user may see.
ResultSet PrTZYSel(ProcedureContext& c) {
    // Argument 0 is the keyword; argument 1 is the calling user, read through CallingUser below.
    const QString keyword = Arg(c, 0);
    QString sql =
        QStringLiteral(
            "SELECT a.ZYCode AS 编号, CASE WHEN a.OPUser THEN '是' ELSE '否' END AS 系统用户, "
            "a.ZYBH AS 职员工号, a.ZYName AS 职员姓名, a.PYJM AS 助记码, d.ZDMC AS 单位, "
            "d1.ZDMC AS 部门, FunSex(z.Sex) AS 性别, z.JG AS 籍贯, z.ZJLX AS 证件类型, "
            "z.ZJHM AS 证件号码, z.RZDT AS 入职日期, z.CSDT AS 出生日期, z.LXDH AS 联系电话, "
            "z.LXSJ AS 联系手机, z.LXDZ AS 联系地址, z.LXYB AS 邮编, z.Remark AS 备注, "
            "%1 AS 状态, a.ZT, z.Sex, CASE WHEN a.OPUser THEN 1 ELSE 0 END AS OPUser "
            "FROM TZY a LEFT JOIN TZYZL z ON z.ZYID = a.ZYCode "
            "LEFT JOIN TCode d ON d.ZDCode = a.BMID LEFT JOIN TCode d1 ON d1.ZDCode = a.BMID1 "
            "WHERE ")
            .arg(StateText(QStringLiteral("a.ZT"))) +
        RightsCondition(QStringLiteral("a.BMID"), QStringLiteral("a.BMID1"),
                        SystemFlag(c.db, "SysZYQX"));
    // The same :K parameter serves both LIKE tests, with the escape text from kEscape so the bound
    // pattern can hold literal wildcard characters.
    if (!keyword.isEmpty())
        sql += QStringLiteral(" AND (a.ZYName LIKE :K%1 OR a.PYJM LIKE :K%1)").arg(U(kEscape));
    sql += QStringLiteral(" ORDER BY a.ZYBH, a.ZYCode");
    Statement st(c.db, sql);
    // The rights condition added to the WHERE clause refers to :RightsUser, so it must be bound on
    // every call.
    st.bind(QStringLiteral("RightsUser"), CallingUser(c, 1));
    if (!keyword.isEmpty()) st.bind(QStringLiteral("K"), ContainsPattern(keyword));
    return st.open();
}

// ---- Drivers (TJSY, TJSYZL, TJSYImage) ----

/// Where records keep a driver's code.
constexpr KeyUse kDriverUses[] = {
    {"TCar", "SJID", u"车辆档案（驾驶员）"},
    {"TCLPC", "SJID", u"派车记录"},
    {"TCC", "SJID", u"出车记录"},
    {"TCC", "FSJ", u"出车记录"},
    {"TGFRL", "SJID", u"司机规费记录"},
    {"TCLWZ", "SJID", u"违章记录"},
    {"TSG", "SJID", u"事故记录"},
    {"TJZNJ", "JSID", u"驾照年检记录"},
};

// prTSJ_Add :OP,:JSCode,:BMID,:BMID1,:JSMC,... ,:SJImage,:Remark — 1 add, 2 edit, 3 delete.
// Names are unique; unit and department arrive as names; the five dates as day numbers (0
// for an empty box); a driver named by vehicles or records is not deleted.
ResultSet PrTSJAdd(ProcedureContext& c) {
    // Drivers take their operation from "OP", not "OPZT" as staff do.
    const int op = c.arg(u"OP").toInt();
    QString code = Arg(c, u"JSCode");
    const QString name = Arg(c, u"JSMC");
    const bool exists =
        Exists(c.db, QStringLiteral("SELECT 1 FROM TJSY WHERE JSCode = :C"), {code});
    const QString missing = QStringLiteral("对不起，该驾驶员不存在或已被删除！");
    if (op == 3) {
        if (!exists) return Refuse(code, missing);
        if (auto refused = RefuseIfInUse(c.db, kDriverUses, code,
                                         QStringLiteral("对不起，该驾驶员已有%1，不能删除！")))
            return *refused;
        // Picture and detail rows go before the head row they refer to.
        for (const char* sql :
             {"DELETE FROM TJSYImage WHERE JSYID = :C", "DELETE FROM TJSYZL WHERE JSID = :C",
              "DELETE FROM TJSY WHERE JSCode = :C"})
            Execute(c.db, QLatin1String(sql), {code});
        return Done(3, code);
    }
    if (op != 1 && op != 2) return Refuse(code, QStringLiteral("对不起，无效的操作类型！"));
    if (op == 2 && !exists) return Refuse(code, missing);
    if (name.isEmpty()) return Refuse(code, QStringLiteral("请输入驾驶员姓名,驾驶员姓名不能空!"));
    const int sex = c.arg(u"Sex").toInt();
    const int state = c.arg(u"ZT").toInt();
    if (sex != 1 && sex != 2)
        return Refuse(code, QStringLiteral("请选择驾驶员性别,驾驶员性别不能为空!"));
    if (state != 1 && state != 2)
        return Refuse(code, QStringLiteral("请选择驾驶员状态,驾驶员状态不能为空!"));
    // As for staff, edit leaves the driver's own row out of the name check. Drivers have no
    // staff-number check.
    if (Exists(c.db, QStringLiteral("SELECT 1 FROM TJSY WHERE JSMC = :N AND JSCode <> :C"),
               {name, op == 1 ? QStringLiteral("") : code}))
        return Refuse(code, QStringLiteral("对不起,驾驶员:\"%1\"已存在!").arg(name));
    QString unit, department;
    if (auto refused = ResolveUnitAndDepartment(c, code, unit, department)) return *refused;

    if (op == 1) {
        code = NewCode(c.db, QStringLiteral("TJSY"), QStringLiteral("JSCode"));
        Execute(c.db, QStringLiteral("INSERT INTO TJSY (JSCode, JSMC) VALUES (:C, :N)"),
                {code, name});
    }
    // Unlike staff, drivers keep Sex and ZT in the head row, and their detail row holds the five
    // dates.
    Execute(c.db,
            QStringLiteral("UPDATE TJSY SET JSMC = :JSMC, ZJM = :ZJM, BMID = :BMID, "
                           "BMID1 = :BMID1, Sex = :Sex, ZT = :ZT WHERE JSCode = :JSCode"),
            {name, Arg(c, u"ZJM"), unit, department, sex, state, code});
    Execute(c.db, QStringLiteral("DELETE FROM TJSYZL WHERE JSID = :C"), {code});
    // Detail replaced by delete-then-insert, as for staff; all five dates pass through DateArg.
    Execute(c.db,
            QStringLiteral("INSERT INTO TJSYZL (JSID, CSDT, RZDt, JZLB, JZDt, CYZDt, JSZDt, SFZH, "
                           "CYZH, ZZMM, MZ, JG, DH, SJ, YB, Email, JSZH, FZJG, JTDZ, GZJL, Remark) "
                           "VALUES (:JSID, :CSDT, :RZDt, :JZLB, :JZDt, :CYZDt, :JSZDt, :SFZH, "
                           ":CYZH, :ZZMM, :MZ, :JG, :DH, :SJ, :YB, :Email, :JSZH, :FZJG, :JTDZ, "
                           ":GZJL, :Remark)"),
            {code,
             DateArg(c, u"CSDT"),
             DateArg(c, u"RZDT"),
             Arg(c, u"JZLB"),
             DateArg(c, u"JZDt"),
             DateArg(c, u"CYZDt"),
             DateArg(c, u"JSZDt"),
             Arg(c, u"SFZH"),
             Arg(c, u"CYZH"),
             Arg(c, u"ZZMM"),
             Arg(c, u"MZ"),
             Arg(c, u"JG"),
             Arg(c, u"DH"),
             Arg(c, u"SJ"),
             Arg(c, u"YB"),
             Arg(c, u"Email"),
             Arg(c, u"JSZH"),
             Arg(c, u"FZJG"),
             Arg(c, u"JTDZ"),
             Arg(c, u"GZJL"),
             Arg(c, u"Remark")});
    // The picture bytes are passed to StorePicture on every add and edit.
    StorePicture(c.db, QStringLiteral("TJSYImage"), QStringLiteral("JSYID"),
                 QStringLiteral("JSYImage"), code, c.arg(u"SJImage").toByteArray());
    return Done(op, code);
}

// Shared FROM clause of the driver list and the single-driver lookup; the aliases a, z, d and d1
// are what the column lists and the rights condition use.
const QString kDriverFrom = QStringLiteral(
    " FROM TJSY a LEFT JOIN TJSYZL z ON z.JSID = a.JSCode "
    "LEFT JOIN TCode d ON d.ZDCode = a.BMID LEFT JOIN TCode d1 ON d1.ZDCode = a.BMID1");

// Same shape as the staff rights, but switched by the SysSJQX flag instead of SysZYQX.
QString DriverRights(Database& db) {
    return RightsCondition(QStringLiteral("a.BMID"), QStringLiteral("a.BMID1"),
                           SystemFlag(db, "SysSJQX"));
}

/// Whole years from each row's date in `column` to today, in place of the date.
void DatesToYears(ResultSet& rows, QStringView column) {
    // When the column is not in the result, the rows are left as they are.
    const int index = rows.columnIndex(column);
    if (index < 0) return;
    const QDate today = QDate::currentDate();
    for (QVariantList& row : rows.rows) {
        const QVariant value = row[index];
        // Takes a QDate value, or else text whose first ten characters are an ISO date; anything
        // else, including NULL, becomes a NULL cell.
        QDate since = value.typeId() == QMetaType::QDate
                          ? value.toDate()
                          : QDate::fromString(value.toString().left(10), Qt::ISODate);
        if (!since.isValid()) {
            row[index] = QVariant();
            continue;
        }
        // Counts calendar years, then drops one if this year's anniversary is still ahead. For a
        // licence first issued in June and checked in March nine calendar years later, 9 becomes
        // 8.
        int years = today.year() - since.year();
        if (today < since.addYears(years)) --years;
        // A date in the future would give a negative count, shown as 0.
        row[index] = qMax(0, years);
    }
    // The column's declared type is switched to int because its cells now hold integers, not
    // dates.
    rows.columns[size_t(index)].type = QMetaType::fromType<int>();
}

// prTSJ_Sel 'keyword','user' -> the driver list: names or mnemonics holding the keyword, of
// the units (or units and departments, with driver department rights on) the user may see.
ResultSet PrTSJSel(ProcedureContext& c) {
    const QString keyword = Arg(c, 0);
    // z.JZDt is selected twice: once as the first-licence date and once under 驾龄(年), which
    // DatesToYears rewrites into years after the query.
    QString sql =
        QStringLiteral(
            "SELECT a.JSCode AS 编号, %1 AS 状态, a.JSMC AS 驾驶员, d.ZDMC AS 单位, "
            "d1.ZDMC AS 部门, a.ZJM AS 助记码, z.JSZDt AS 驾驶证到期日期, "
            "z.CYZDt AS 从业证到期日期, z.CYZH AS 从业证号, z.JZLB AS 驾照类别, "
            "z.SFZH AS 身份证号, z.JZDt AS 首次领证日期, z.JZDt AS \"驾龄(年)\", z.DH AS 电话, "
            "z.SJ AS 手机, FunSex(a.Sex) AS 性别, z.CSDT AS 出生日期, z.RZDt AS 入职日期, "
            "z.JTDZ AS 家庭地址, z.GZJL AS 工作简历, z.Remark AS 备注, a.ZT, a.Sex")
            .arg(StateText(QStringLiteral("a.ZT"))) +
        kDriverFrom + QStringLiteral(" WHERE ") + DriverRights(c.db);
    if (!keyword.isEmpty())
        sql += QStringLiteral(" AND (a.JSMC LIKE :K%1 OR a.ZJM LIKE :K%1)").arg(U(kEscape));
    sql += QStringLiteral(" ORDER BY a.ZJM, a.JSCode");
    Statement st(c.db, sql);
    st.bind(QStringLiteral("RightsUser"), CallingUser(c, 1));
    if (!keyword.isEmpty()) st.bind(QStringLiteral("K"), ContainsPattern(keyword));
    ResultSet rows = st.open();
    // Must run on the opened rows, since the conversion happens in memory, not in SQL.
    DatesToYears(rows, u"驾龄(年)");
    return rows;
}

// prTSJid_Sel kind,'value' -> 1: 编号 and 驾驶员 of the drivers the user may see; 2: one
// driver's fields under the dialog's names, with the codes BMID, BMID1, ZT and Sex.
ResultSet PrTSJidSel(ProcedureContext& c) {
    // Kind 1 lists codes and names within the user's rights; kind 2 returns one driver by code.
    // Any other kind yields an empty result with only a 编号 column.
    const int kind = c.arg(0).toInt();
    if (kind == 1) {
        Statement st(c.db, QStringLiteral("SELECT a.JSCode AS 编号, a.JSMC AS 驾驶员 FROM TJSY a "
                                          "WHERE ") +
                               DriverRights(c.db) + QStringLiteral(" ORDER BY a.ZJM, a.JSCode"));
        st.bind(QStringLiteral("RightsUser"), CallingUser(c, 1));
        return st.open();
    }
    if (kind != 2) return ResultSet({U(u"编号")});
    Statement st(c.db,
                 QStringLiteral(
                     "SELECT a.JSCode AS 编号, a.JSMC AS 驾驶员, a.ZJM AS 助记码, d.ZDMC AS 单位, "
                     "d1.ZDMC AS 部门, a.BMID, a.BMID1, a.ZT, a.Sex, z.JG AS 籍贯, "
                     "z.RZDt AS 入职日期, z.CSDT AS 出生日期, z.JZDt AS 首次领证日期, "
                     "z.JSZDt AS 驾驶证到期日期, z.CYZDt AS 从业证到期日期, z.DH AS 电话, "
                     "z.SJ AS 手机, z.YB AS 邮编, z.SFZH AS 身份证号, z.CYZH AS 从业证号, "
                     "z.JZLB AS 驾照类别, z.JTDZ AS 家庭地址, z.Remark AS 备注, "
                     "z.GZJL AS 工作简历") +
                     kDriverFrom + QStringLiteral(" WHERE a.JSCode = :C"));
    // For kind 2, argument 1 is the driver code and no rights condition applies; for kind 1 that
    // same position holds the calling user.
    st.bind(QStringLiteral("C"), Arg(c, 1));
    return st.open();
}

// ---- Driver licence inspections (TJZNJ) ----

// prTJZNJ_Add :Op,:JZCode,:JSID,:NSDT,:XCDT,:NSDW,:Remark — the driver (code, or name) must
// exist; both dates are needed and the next one may not come before the inspection.
ResultSet PrTJZNJAdd(ProcedureContext& c) {
    const int op = c.arg(u"Op").toInt();
    QString code = Arg(c, u"JZCode");
    const bool exists =
        Exists(c.db, QStringLiteral("SELECT 1 FROM TJZNJ WHERE JZCode = :C"), {code});
    const QString missing = QStringLiteral("对不起，该年检记录不存在或已被删除！");
    // Inspections are deleted outright; nothing else is checked for a reference to them.
    if (op == 3) {
        if (!exists) return Refuse(code, missing);
        Execute(c.db, QStringLiteral("DELETE FROM TJZNJ WHERE JZCode = :C"), {code});
        return Done(3, code);
    }
    if (op != 1 && op != 2) return Refuse(code, QStringLiteral("对不起，无效的操作类型！"));
    if (op == 2 && !exists) return Refuse(code, missing);
    const QString driverText = Arg(c, u"JSID");
    // The driver argument may be a code or a name; the two queries are handed to Resolve in that
    // order.
    const std::optional<QString> driver =
        Resolve(c.db, driverText, QStringLiteral("SELECT JSCode FROM TJSY WHERE JSCode = :N"),
                QStringLiteral("SELECT JSCode FROM TJSY WHERE JSMC = :N"));
    // The empty check comes after Resolve, but it is tested first, so an empty driver gets this
    // message rather than the not-found one.
    if (driverText.isEmpty()) return Refuse(code, QStringLiteral("驾驶员不能为空!"));
    if (!driver) return Refuse(code, QStringLiteral("对不起，驾驶员“%1”不存在！").arg(driverText));
    const QVariant inspected = DateArg(c, u"NSDT");
    const QVariant next = DateArg(c, u"XCDT");
    if (inspected.isNull()) return Refuse(code, QStringLiteral("年检日期无效!"));
    if (next.isNull()) return Refuse(code, QStringLiteral("下次年检日期无效!"));
    // Compares the two date values in their text forms.
    if (next.toString() < inspected.toString())
        return Refuse(code, QStringLiteral("下次年检日期不能早于年检日期!"));
    if (Arg(c, u"NSDW").isEmpty()) return Refuse(code, QStringLiteral("年检单位不能为空!"));
    const QVariantList values = {*driver, inspected, next, Arg(c, u"NSDW"), Arg(c, u"Remark")};
    // SaveRow inserts or updates by op and returns the code used, which is the new one on add.
    code = SaveRow(c.db, op, QStringLiteral("TJZNJ"), QStringLiteral("JZCode"),
                   {QStringLiteral("JSID"), QStringLiteral("NSDT"), QStringLiteral("XCDT"),
                    QStringLiteral("NSDW"), QStringLiteral("Remark")},
                   values, code);
    return Done(op, code);
}

// prTJZNJ_Sel 'keyword','user','from','to' -> the inspections of the drivers the user may
// see whose name or mnemonic holds the keyword, inspected in the period (an empty bound is
// open): 编号, 单位, 部门, 驾驶员, 年检日期, 下次年检日期, 年检单位, 备注, JSID.
ResultSet PrTJZNJSel(ProcedureContext& c) {
    const QString keyword = Arg(c, 0);
    // Arguments 2 and 3 are the period bounds; a bound that comes back NULL from DateValue is left
    // out of the query.
    const QVariant from = DateValue(Arg(c, 2));
    const QVariant to = DateValue(Arg(c, 3));
    QString sql = QStringLiteral(
                      "SELECT n.JZCode AS 编号, d.ZDMC AS 单位, d1.ZDMC AS 部门, a.JSMC AS 驾驶员, "
                      "n.NSDT AS 年检日期, n.XCDT AS 下次年检日期, n.NSDW AS 年检单位, "
                      "n.Remark AS 备注, n.JSID FROM TJZNJ n JOIN TJSY a ON a.JSCode = n.JSID "
                      "LEFT JOIN TCode d ON d.ZDCode = a.BMID "
                      "LEFT JOIN TCode d1 ON d1.ZDCode = a.BMID1 WHERE ") +
                  DriverRights(c.db);
    if (!keyword.isEmpty())
        sql += QStringLiteral(" AND (a.JSMC LIKE :K%1 OR a.ZJM LIKE :K%1)").arg(U(kEscape));
    // Both bounds are inclusive on the inspection date.
    if (!from.isNull()) sql += QStringLiteral(" AND n.NSDT >= :F");
    if (!to.isNull()) sql += QStringLiteral(" AND n.NSDT <= :T");
    sql += QStringLiteral(" ORDER BY n.NSDT DESC, n.JZCode");
    Statement st(c.db, sql);
    st.bind(QStringLiteral("RightsUser"), CallingUser(c, 1));
    if (!keyword.isEmpty()) st.bind(QStringLiteral("K"), ContainsPattern(keyword));
    if (!from.isNull()) st.bind(QStringLiteral("F"), from);
    if (!to.isNull()) st.bind(QStringLiteral("T"), to);
    return st.open();
}

} // namespace

// Add procedures are registered as writers and list procedures as read-only.
void RegisterStaffProcedures() {
    const auto write = ProcedureAccess::Write;
    const auto read = ProcedureAccess::ReadOnly;
    RegisterProcedure(QStringLiteral("prTZY_Add"), PrTZYAdd, write);
    RegisterProcedure(QStringLiteral("prTZY_Sel"), PrTZYSel, read);
    RegisterProcedure(QStringLiteral("prTSJ_Add"), PrTSJAdd, write);
    RegisterProcedure(QStringLiteral("prTSJ_Sel"), PrTSJSel, read);
    RegisterProcedure(QStringLiteral("prTSJid_Sel"), PrTSJidSel, read);
    RegisterProcedure(QStringLiteral("prTJZNJ_Add"), PrTJZNJAdd, write);
    RegisterProcedure(QStringLiteral("prTJZNJ_Sel"), PrTJZNJSel, read);
}

} // namespace fleet::db
