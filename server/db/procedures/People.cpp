#include "BusinessProcedures.h"

#include "ProcedureKit.h"
#include "RowWriter.h"

#include <QDate>

#include <optional>

namespace fleet::db {

namespace {

using namespace proc;

QString U(const char16_t* text) {
    return QString::fromUtf16(text);
}

/// Unit and department arrive as names; both must be dictionary entries (or empty).
const NameLookup kUnit = Dictionary("BMID", u"单位", "DW");
const NameLookup kDepartment = Dictionary("BMID1", u"部门", "BM");
/// Native place, licence class and document type are kept as the dictionary's names.
const NameLookup kNativePlace = DictionaryName("JG", u"籍贯", "JG");

/// Whether the row's sex and employment state are codes of their lists.
bool ValidSex(const RowWrite& row) {
    return *CodeTextOf(kSexes, row.values.value(QStringLiteral("Sex")).toInt());
}
bool ValidState(const RowWrite& row) {
    return *CodeTextOf(kEmploymentStates, row.values.value(QStringLiteral("ZT")).toInt());
}

// ---- Staff (TZY, TZYZL) ----

/// Where records keep a staff member's code.
constexpr KeyUse kStaffUses[] = {
    {"TLogin", "ZYID", u"系统用户，请先删除其用户"},
    {"TFlow", "UserID", u"审批记录"},
    {"TCLSQ", "SQZDID", u"用车申请"},
};

// prTZY_Add :OPZT,:ZYCode,:ZYBH,:ZYName,... — names and staff numbers are unique; the
// staff number defaults to the code; a staff member who is a system user or has signed
// requests is not deleted.
const RowSpec kStaff{
    .table = "TZY",
    .key = "ZYCode",
    .what = u"该职员",
    .columns = "ZYBH, ZYName, PYJM, BMID, BMID1, GWID, ZT, OPUser",
    .detail = {"TZYZL", "ZYID",
               "Sex, JG, CSDT, RZDT, MZ, ZZMM, ZJLX, ZJHM, LXDH, LXSJ, LXYX, LXDZ, LXYB, Remark"},
    .required = {{"ZYName", u"职员姓名不能为空!"}},
    .unique = {{"ZYName", u"对不起,职员:\"%1\"已存在!"},
               {"ZYBH", u"对不起,职员工号:\"%1\"已存在!", {}, true}},
    .lookups = {kUnit, kDepartment, kNativePlace, DictionaryName("ZJLX", u"证件类型", "ZJLX")},
    .uses = kStaffUses,
    .inUse = u"对不起，该职员已是%1，不能删除！",
    .validate = [](RowWrite& row) -> std::optional<ResultSet> {
        if (!ValidState(row)) return row.refuse(QStringLiteral("对不起，无效的职员状态！"));
        if (!ValidSex(row)) return row.refuse(QStringLiteral("对不起，无效的性别！"));
        return std::nullopt;
    },
    .beforeWrite =
        [](RowWrite& row) {
            if (row.values.value(QStringLiteral("ZYBH")).toString().isEmpty())
                row.values.insert(QStringLiteral("ZYBH"), row.code);
        },
    .scope = ScopeSubject::Staff,
};

QString StateText(const QString& column) {
    return CodeTextSql(column, kEmploymentStates);
}

// prTZY_Sel 'keyword','user' -> the staff list: names or mnemonics holding the keyword, of
// the units (or units and departments, with staff department rights on) the user may see.
ResultSet PrTZYSel(ProcedureContext& c) {
    return ListQuery(
               QStringLiteral(
                   "SELECT a.ZYCode AS 编号, CASE WHEN a.OPUser THEN '是' ELSE '否' END AS "
                   "系统用户, "
                   "a.ZYBH AS 职员工号, a.ZYName AS 职员姓名, a.PYJM AS 助记码, d.ZDMC AS 单位, "
                   "d1.ZDMC AS 部门, FunSex(z.Sex) AS 性别, z.JG AS 籍贯, z.ZJLX AS 证件类型, "
                   "z.ZJHM AS 证件号码, z.RZDT AS 入职日期, z.CSDT AS 出生日期, z.LXDH AS "
                   "联系电话, "
                   "z.LXSJ AS 联系手机, z.LXDZ AS 联系地址, z.LXYB AS 邮编, z.Remark AS 备注, "
                   "%1 AS 状态, a.ZT, z.Sex, CASE WHEN a.OPUser THEN 1 ELSE 0 END AS OPUser "
                   "FROM TZY a LEFT JOIN TZYZL z ON z.ZYID = a.ZYCode "
                   "LEFT JOIN TCode d ON d.ZDCode = a.BMID LEFT JOIN TCode d1 ON d1.ZDCode = "
                   "a.BMID1")
                   .arg(StateText(QStringLiteral("a.ZT"))))
        .rights(RightsCondition(QStringLiteral("a.BMID"), QStringLiteral("a.BMID1"),
                                SystemFlag(c.db, "SysZYQX")),
                CallingUser(c, 1))
        .keyword(Arg(c, 0), {"a.ZYName", "a.PYJM"})
        .open(c.db, QStringLiteral("a.ZYBH, a.ZYCode"));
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

// prTSJ_Add :OP,:JSCode,:BMID,:BMID1,:JSMC,... ,:SJImage,:Remark — names are unique; the
// five dates arrive as day numbers (0 for an empty box); a driver named by vehicles or
// records is not deleted; the picture goes with the row.
const RowSpec kDriver{
    .table = "TJSY",
    .key = "JSCode",
    .mode = "OP",
    .what = u"该驾驶员",
    .columns = "JSMC, ZJM, BMID, BMID1, Sex, ZT",
    .detail = {"TJSYZL", "JSID",
               "CSDT, RZDt, JZLB, JZDt, CYZDt, JSZDt, SFZH, CYZH, ZZMM, MZ, JG, DH, SJ, YB, "
               "Email, JSZH, FZJG, JTDZ, GZJL, Remark"},
    .required = {{"JSMC", u"请输入驾驶员姓名,驾驶员姓名不能空!"}},
    .unique = {{"JSMC", u"对不起,驾驶员:\"%1\"已存在!"}},
    .lookups = {kUnit, kDepartment, kNativePlace, DictionaryName("JZLB", u"驾照类别", "JZLB")},
    .uses = kDriverUses,
    .inUse = u"对不起，该驾驶员已有%1，不能删除！",
    .dependents = {{"TJSYImage", "JSYID = :C"}},
    .validate = [](RowWrite& row) -> std::optional<ResultSet> {
        if (!ValidSex(row))
            return row.refuse(QStringLiteral("请选择驾驶员性别,驾驶员性别不能为空!"));
        if (!ValidState(row))
            return row.refuse(QStringLiteral("请选择驾驶员状态,驾驶员状态不能为空!"));
        return std::nullopt;
    },
    .afterWrite =
        [](RowWrite& row) {
            StorePicture(row.c.db, QStringLiteral("TJSYImage"), QStringLiteral("JSYID"),
                         QStringLiteral("JSYImage"), row.code, row.c.arg(u"SJImage").toByteArray());
        },
    .scope = ScopeSubject::Driver,
};

const QString kDriverFrom = QStringLiteral(
    " FROM TJSY a LEFT JOIN TJSYZL z ON z.JSID = a.JSCode "
    "LEFT JOIN TCode d ON d.ZDCode = a.BMID LEFT JOIN TCode d1 ON d1.ZDCode = a.BMID1");

QString DriverRights(Database& db) {
    return RightsCondition(QStringLiteral("a.BMID"), QStringLiteral("a.BMID1"),
                           SystemFlag(db, "SysSJQX"));
}

/// Whole years from each row's date in `column` to today, in place of the date.
void DatesToYears(ResultSet& rows, QStringView column) {
    const int index = rows.columnIndex(column);
    if (index < 0) return;
    const QDate today = QDate::currentDate();
    for (QVariantList& row : rows.rows) {
        const QVariant value = row[index];
        QDate since = value.typeId() == QMetaType::QDate
                          ? value.toDate()
                          : QDate::fromString(value.toString().left(10), Qt::ISODate);
        if (!since.isValid()) {
            row[index] = QVariant();
            continue;
        }
        int years = today.year() - since.year();
        if (today < since.addYears(years)) --years;
        row[index] = qMax(0, years);
    }
    rows.columns[size_t(index)].type = QMetaType::fromType<int>();
}

// prTSJ_Sel 'keyword','user' -> the driver list: names or mnemonics holding the keyword, of
// the units (or units and departments, with driver department rights on) the user may see.
ResultSet PrTSJSel(ProcedureContext& c) {
    ResultSet rows =
        ListQuery(
            QStringLiteral(
                "SELECT a.JSCode AS 编号, %1 AS 状态, a.JSMC AS 驾驶员, d.ZDMC AS 单位, "
                "d1.ZDMC AS 部门, a.ZJM AS 助记码, z.JSZDt AS 驾驶证到期日期, "
                "z.CYZDt AS 从业证到期日期, z.CYZH AS 从业证号, z.JZLB AS 驾照类别, "
                "z.SFZH AS 身份证号, z.JZDt AS 首次领证日期, z.JZDt AS \"驾龄(年)\", z.DH AS 电话, "
                "z.SJ AS 手机, FunSex(a.Sex) AS 性别, z.CSDT AS 出生日期, z.RZDt AS 入职日期, "
                "z.JTDZ AS 家庭地址, z.GZJL AS 工作简历, z.Remark AS 备注, a.ZT, a.Sex")
                .arg(StateText(QStringLiteral("a.ZT"))) +
            kDriverFrom)
            .rights(DriverRights(c.db), CallingUser(c, 1))
            .keyword(Arg(c, 0), {"a.JSMC", "a.ZJM"})
            .open(c.db, QStringLiteral("a.ZJM, a.JSCode"));
    DatesToYears(rows, u"驾龄(年)");
    return rows;
}

// prTSJid_Sel kind,'value' -> 1: 编号 and 驾驶员 of the drivers the user may see; 2: one
// driver's fields under the dialog's names, with the codes BMID, BMID1, ZT and Sex.
ResultSet PrTSJidSel(ProcedureContext& c) {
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
    st.bind(QStringLiteral("C"), Arg(c, 1));
    return st.open();
}

// ---- Driver licence inspections (TJZNJ) ----

// prTJZNJ_Add :Op,:JZCode,:JSID,:NSDT,:XCDT,:NSDW,:Remark — the driver (name or code)
// must exist; both dates are needed and the next one may not come before the inspection.
const RowSpec kLicenceInspection{
    .table = "TJZNJ",
    .key = "JZCode",
    .mode = "Op",
    .what = u"该年检记录",
    .columns = "JSID, NSDT, XCDT, NSDW, Remark",
    .required = {{"JSID", u"驾驶员不能为空!"},
                 {"NSDT", u"年检日期无效!"},
                 {"XCDT", u"下次年检日期无效!"},
                 {"NSDW", u"年检单位不能为空!"}},
    .lookups = {{"JSID", u"驾驶员", "TJSY", "JSCode", "JSMC"}},
    .validate = [](RowWrite& row) -> std::optional<ResultSet> {
        if (row.values.value(QStringLiteral("XCDT")).toString() <
            row.values.value(QStringLiteral("NSDT")).toString())
            return row.refuse(QStringLiteral("下次年检日期不能早于年检日期!"));
        return std::nullopt;
    },
    .scope = ScopeSubject::Driver,
    .scopeColumn = "JSID",
};

// prTJZNJ_Sel 'keyword','user','from','to' -> the inspections of the drivers the user may
// see whose name or mnemonic holds the keyword, inspected in the period (an empty bound is
// open): 编号, 单位, 部门, 驾驶员, 年检日期, 下次年检日期, 年检单位, 备注, JSID.
ResultSet PrTJZNJSel(ProcedureContext& c) {
    return ListQuery(QStringLiteral(
                         "SELECT n.JZCode AS 编号, d.ZDMC AS 单位, d1.ZDMC AS 部门, "
                         "a.JSMC AS 驾驶员, n.NSDT AS 年检日期, n.XCDT AS 下次年检日期, "
                         "n.NSDW AS 年检单位, n.Remark AS 备注, n.JSID FROM TJZNJ n "
                         "JOIN TJSY a ON a.JSCode = n.JSID LEFT JOIN TCode d ON d.ZDCode = a.BMID "
                         "LEFT JOIN TCode d1 ON d1.ZDCode = a.BMID1"))
        .rights(DriverRights(c.db), CallingUser(c, 1))
        .keyword(Arg(c, 0), {"a.JSMC", "a.ZJM"})
        .period("n.NSDT", DateValue(Arg(c, 2)), DateValue(Arg(c, 3)))
        .open(c.db, QStringLiteral("n.NSDT DESC, n.JZCode"));
}

} // namespace

void RegisterPeopleProcedures() {
    const auto write = ProcedureAccess::Write;
    const auto read = ProcedureAccess::ReadOnly;
    RegisterProcedure(QStringLiteral("prTZY_Add"), RowProcedure(kStaff), write);
    RegisterProcedure(QStringLiteral("prTZY_Sel"), PrTZYSel, read);
    RegisterProcedure(QStringLiteral("prTSJ_Add"), RowProcedure(kDriver), write);
    RegisterProcedure(QStringLiteral("prTSJ_Sel"), PrTSJSel, read);
    RegisterProcedure(QStringLiteral("prTSJid_Sel"), PrTSJidSel, read);
    RegisterProcedure(QStringLiteral("prTJZNJ_Add"), RowProcedure(kLicenceInspection), write);
    RegisterProcedure(QStringLiteral("prTJZNJ_Sel"), PrTJZNJSel, read);
}

} // namespace fleet::db
