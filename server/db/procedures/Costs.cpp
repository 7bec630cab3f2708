// The remaining cost and compliance records of a vehicle: accidents (TSG), licences (TCLZZ),
// violations (TCLWZ), vehicle fees (TCLGF), driver fees (TGFRL) and supplies (TCLZC).
// Vehicles, drivers, units and dictionary entries arrive as the names the dialogs show.

#include "BusinessProcedures.h"
#include "CostProcedures.h"

#include "CodeTexts.h"
#include "DeleteById.h"
#include "ProcedureKit.h"
#include "RowWriter.h"

#include <cmath>

namespace fleet::db {

namespace {

using namespace proc;

/// The generic delete's table numbers of this area.
constexpr int kDeleteLicence = 20;
// Each number here is paired with one RowSpec at the end of RegisterCostProcedures, so a
// prTDeleteID call with that number deletes through that spec.
constexpr int kDeleteVehicleFee = 22;
constexpr int kDeleteDriverFee = 23;
constexpr int kDeleteSupply = 28;
constexpr int kDeleteAccident = 29;
constexpr int kDeleteViolation = 30;

// The JFFS code of a periodic payment or licence; 0 is the one-off code, and NextDateRule accepts
// only these two.
constexpr int kPeriodic = 1;

// Vehicles arrive as the plate the dialog shows: CLID is resolved through TCar, pairing the code
// column CLCode with the plate column CLPH; accidents, licences, violations, both fee kinds and
// supplies share this lookup.
constexpr NameLookup kVehicle{"CLID", u"车辆", "TCar", "CLCode", "CLPH"};
// Drivers are resolved the same way through TJSY, code JSCode and name JSMC; accidents, violations
// and driver fees use it.
constexpr NameLookup kDriver{"SJID", u"驾驶员", "TJSY", "JSCode", "JSMC"};

/// A payment or licence mode other than 0 and 1 is refused; a one-off record keeps no next
/// date, a periodic one needs it (the expiry reminders read it).
RowCheck NextDateRule(const char16_t* message) {
    // Only the message pointer is captured; every caller passes a u"" literal, which has static
    // storage, so the pointer outlives the rule.
    return [message](RowWrite& row) -> std::optional<ResultSet> {
        // A missing or non-numeric JFFS reads as 0, so a record sent without a mode counts as
        // one-off rather than being refused.
        const int mode = row.values.value(QStringLiteral("JFFS")).toInt();
        if (mode != 0 && mode != kPeriodic) return row.refuse(QStringLiteral("交费方式无效!"));
        // Worked cases: JFFS 0 with a next date filled in is stored with XCDT null; JFFS 1 without
        // a next date is refused with the caller's message; JFFS 2 is refused as an invalid mode
        // before XCDT is looked at.
        if (mode != kPeriodic)
            row.values.insert(QStringLiteral("XCDT"), QVariant());
        else if (row.values.value(QStringLiteral("XCDT")).isNull())
            return row.refuse(QString::fromUtf16(message));
        return std::nullopt;
    };
}

// prTSG_Add :OPZT,:SGCode,:CLID,:SJID,:SGDT,... — the damage text is kept to 20 characters.
const RowSpec kAccident{
    .table = "TSG",
    .key = "SGCode",
    .what = u"该事故单",
    .columns = "CLID, SJID, SGDT, XCJJ, SSJE, LPJE, SHCD, DFCP, DFXM, DFDH, DFCX, DFDW, DFSH, "
               "SGMS, RYSS, SGRD, SGDD, Remark",
    .required = {{"CLID", u"请选择车牌号,车牌号不能空!"},
                 {"SJID", u"请选择驾驶员,驾驶员不能为空!"},
                 {"SGDT", u"事故日期无效,请重新选择!"}},
    .lookups = {kVehicle, kDriver},
    .deletes = false,
    .prepare =
        [](RowWrite& row) {
            // left(20) keeps the first 20 UTF-16 units and returns a shorter text unchanged, so an
            // empty damage text stays empty.
            const QString damage = row.values.value(QStringLiteral("SHCD")).toString();
            row.values.insert(QStringLiteral("SHCD"), damage.left(20));
        },
    .scope = ScopeSubject::Vehicle,
    .scopeColumn = "CLID",
};

// prTCLZZ_Add :Op,:ZZCode,:CLID,:ZZLB,:JYDW,:ZZHM,:JYFY,:JYDT,:XCDT,:JFFS,:JBR,:JBDT,:ZDR,
// :ZDDT,:Remark — who entered the licence and when stay those of its first entry.
const RowSpec kLicence{
    .table = "TCLZZ",
    .key = "ZZCode",
    .mode = "Op",
    .what = u"该证照",
    .columns = "CLID, ZZLB, JYDW, ZZHM, JYFY, JYDT, XCDT, JFFS, JBR, JBDT, Remark",
    .insertOnly = "ZDR, ZDDT",
    .required = {{"CLID", u"车牌号不能为空!"},
                 {"ZZLB", u"证照名称不能为空!"},
                 {"JYDT", u"生效日期无效!"}},
    .lookups = {kVehicle,
                Dictionary("ZZLB", u"证照名称", "CLZZ"),
                {"JYDW", u"发证单位", "TDW", "DWCode", "DWMC"}},
    .deletes = false,
    .validate = NextDateRule(u"下次检验日期无效!"),
    .scope = ScopeSubject::Vehicle,
    .scopeColumn = "CLID",
};

// prTWZ_Add :Op,:WZCode,:SJID,:CLID,:WZXM,:ZXDW,:WZDT,:KF,:FKJE,:DZ,:Remark — the points
// arrive as amount text ("3.00") and are kept whole.
const RowSpec kViolation{
    .table = "TCLWZ",
    .key = "WZCode",
    .mode = "Op",
    .what = u"该违章单",
    .columns = "SJID, CLID, WZXM, ZXDW, WZDT, KF, FKJE, DZ, Remark",
    .required = {{"CLID", u"车牌号不能为空!"},
                 {"SJID", u"驾驶员不能为空!"},
                 {"WZDT", u"违章日期无效!"}},
    .lookups = {kVehicle,
                kDriver,
                Dictionary("WZXM", u"违章项目", "WZXM"),
                {"ZXDW", u"执行单位", "TDW", "DWCode", "DWMC"}},
    .deletes = false,
    .prepare =
        [](RowWrite& row) {
            // The points are read from the raw argument rather than row.values, so both a typed
            // number and amount text such as "3.00" are handled.
            const QVariant typed = row.c.arg(u"KF");
            const double points = typed.typeId() == QMetaType::QString
                                      ? NumberValue(typed.toString())
                                      : typed.toDouble();
            // Rounding is half away from zero: "3.00" gives 3, 2.5 gives 3, -0.4 gives 0; a value
            // that is not finite is stored as 0 instead of reaching the int conversion.
            row.values.insert(QStringLiteral("KF"),
                              std::isfinite(points) ? int(std::lround(points)) : 0);
        },
    .validate = [](RowWrite& row) -> std::optional<ResultSet> {
        // The check runs on the rounded value, so -0.4 passes as 0 while -0.6 (rounded to -1) is
        // refused.
        if (row.values.value(QStringLiteral("KF")).toInt() < 0)
            return row.refuse(QStringLiteral("扣分不能小于0!"));
        return std::nullopt;
    },
    .scope = ScopeSubject::Vehicle,
    .scopeColumn = "CLID",
};

// prTGF_Add :Op,:GFCode,:CLID,:DT,:FB,:JE,:JBR,:DWID,:JFFS,:XCDT,:Remark.
const RowSpec kVehicleFee{
    .table = "TCLGF",
    .key = "GFCode",
    .mode = "Op",
    .what = u"该规费单",
    .columns = "CLID, DT, FB, JE, JBR, DWID, JFFS, XCDT, Remark",
    .required = {{"CLID", u"车牌号不能为空!"},
                 {"DT", u"缴费日期无效!"},
                 {"FB", u"费用名称不能为空!"}},
    .lookups = {kVehicle,
                Dictionary("FB", u"费用名称", "CLGF"),
                {"DWID", u"收费单位", "TDW", "DWCode", "DWMC"}},
    .deletes = false,
    .validate = NextDateRule(u"下次缴费日期无效!"),
    .scope = ScopeSubject::Vehicle,
    .scopeColumn = "CLID",
};

// prTGFRL_Add :Op,:GFCode,:SJID,:CLID,:DT,:FB,:JE,:JBR,:DWID,:JFFS,:XCDT,:ZPHM,:Remark — the
// dialog sends no vehicle and no unit; when some are given they are resolved all the same.
const RowSpec kDriverFee{
    .table = "TGFRL",
    .key = "GFCode",
    .mode = "Op",
    .what = u"该规费单",
    .columns = "SJID, CLID, DT, FB, JE, JBR, DWID, JFFS, XCDT, ZPHM, Remark",
    .emptyIsNull = "CLID, DWID",
    .required = {{"SJID", u"驾驶员不能为空!"},
                 {"DT", u"经办日期无效!"},
                 {"FB", u"规费名称不能为空!"}},
    .lookups = {kDriver,
                kVehicle,
                Dictionary("FB", u"规费名称", "SJGF"),
                {"DWID", u"收费单位", "TDW", "DWCode", "DWMC"}},
    .deletes = false,
    .validate = NextDateRule(u"下次缴费日期无效!"),
    .scope = ScopeSubject::Driver,
    .scopeColumn = "SJID",
};

// prTZC_Add :OP,:ZCCode,:CLID,:ZCMC,:GGXH,:DW,:SL,:DJ,:JE,:JBR,:Dt,:Remark.
const RowSpec kSupply{
    .table = "TCLZC",
    .key = "ZCCode",
    .mode = "OP",
    .what = u"该资产单",
    .columns = "CLID, ZCMC, GGXH, DW, SL, DJ, JE, JBR, Dt, Remark",
    .required = {{"CLID", u"车牌号不能为空!"},
                 {"Dt", u"购置日期无效!"},
                 {"ZCMC", u"产品名称不能为空!"}},
    .lookups = {kVehicle},
    .deletes = false,
    .scope = ScopeSubject::Vehicle,
    .scopeColumn = "CLID",
};

// ---- lists ----

/// The vehicle of a record (`column`) with its unit and department.
QString VehicleJoins(const char* column) {
    // The vehicle is an inner join, so records whose CLID matches no TCar row drop out of every
    // list; unit (d) and department (d1) are left joins, so a vehicle lacking them still shows
    // with nulls. The aliases a, d and d1 are what the keyword columns and selects below refer to.
    return QStringLiteral(" JOIN TCar a ON a.CLCode = %1 LEFT JOIN TCode d ON d.ZDCode = a.GSBM "
                          "LEFT JOIN TCode d1 ON d1.ZDCode = a.GSBM1")
        .arg(QLatin1String(column));
}

// Adapts VehicleRights to the Rights pointer type; only the context's database is used.
QString VehicleRightsOf(ProcedureContext& c) {
    return VehicleRights(c.db);
}

/// A list narrowed to the rows the user may see, by keyword and period; or, with `byId`,
/// the one row of the identifier.
using Rights = QString (*)(ProcedureContext&);
// Argument positions are fixed for every list: 0 is the keyword (or the identifier with byId), 1
// the calling user, 2 and 3 the period's first and last day.
ResultSet OpenList(ProcedureContext& c, const QString& select, Rights rights, const char* key,
                   const char* dateColumn, std::initializer_list<const char*> keywordColumns,
                   bool byId) {
    // The rights condition is added before the byId branch, so even a single record by identifier
    // is returned only when the user may see it.
    ListQuery query(select);
    query.rights(rights(c), CallingUser(c, 1));
    // With byId only argument 0 matters: the period and keyword are skipped and the one matching
    // row is ordered by key.
    if (byId)
        return query.where(QStringLiteral("%1 = :Id").arg(QLatin1String(key)))
            .bind(QStringLiteral("Id"), Arg(c, 0))
            .open(c.db, QLatin1String(key));
    // Without byId the rows are ordered by the record date, then by identifier so records of one
    // day keep a stable order.
    return query.keyword(Arg(c, 0), keywordColumns)
        .period(dateColumn, DateValue(Arg(c, 2)), DateValue(Arg(c, 3)))
        .open(c.db, QStringLiteral("%1, %2").arg(QLatin1String(dateColumn), QLatin1String(key)));
}

// The trailing unaliased CLID and SJID carry the codes behind the plate and driver name for the
// dialog; the driver is a left join, so an accident whose driver row is gone still lists.
QString AccidentSelect() {
    return QStringLiteral(
               "SELECT s.SGCode AS 编号, a.CLPH AS 车牌号, d.ZDMC AS 单位, d1.ZDMC AS 部门, "
               "j.JSMC AS 驾驶员, s.SGDT AS 事故日期, s.XCJJ AS 现场交警, s.SSJE AS 损失金额, "
               "s.LPJE AS 理赔金额, s.SHCD AS 损坏程度, s.DFCP AS 对方车牌, s.DFXM AS 对方姓名, "
               "s.DFDH AS 对方电话, s.DFCX AS 对方车型, s.DFDW AS 对方单位, "
               "s.DFSH AS 对方损坏程度, s.SGMS AS 事故描述, s.RYSS AS 人员损伤, "
               "s.SGRD AS 事故认定, s.SGDD AS 事故地点, s.Remark AS 备注, s.CLID, s.SJID "
               "FROM TSG s") +
           VehicleJoins("s.CLID") + QStringLiteral(" LEFT JOIN TJSY j ON j.JSCode = s.SJID");
}

// The licence kind text is built from z.JFFS with kLicenceKinds; vehicle type, brand and colour
// come from the vehicle's TCarZL details, all left joined so missing details give nulls rather
// than dropping the licence.
QString LicenceSelect() {
    return QStringLiteral("SELECT z.ZZCode AS 编号, d.ZDMC AS 单位, d1.ZDMC AS 部门, "
                          "a.CLPH AS 车牌号, ") +
           CodeTextSql(QStringLiteral("z.JFFS"), kLicenceKinds) +
           QStringLiteral(" AS 证照类型, n.ZDMC AS 证照名称, z.ZZHM AS 证照号码, "
                          "z.JYFY AS 证照费用, z.JYDT AS 生效日期, z.XCDT AS 下次检验日期, "
                          "lx.ZDMC AS 车辆类型, pp.ZDMC AS 品牌型号, ys.ZDMC AS 车辆颜色, "
                          "u.DWMC AS 发证单位, z.JBR AS 经办人, z.JBDT AS 经办日期, "
                          "z.Remark AS 备注, z.CLID, z.JFFS FROM TCLZZ z") +
           VehicleJoins("z.CLID") +
           QStringLiteral(" LEFT JOIN TCarZL b ON b.CLID = a.CLCode "
                          "LEFT JOIN TCode lx ON lx.ZDCode = b.CLLX "
                          "LEFT JOIN TCode pp ON pp.ZDCode = b.CLPP "
                          "LEFT JOIN TCode ys ON ys.ZDCode = b.CLYS "
                          "LEFT JOIN TCode n ON n.ZDCode = z.ZZLB "
                          "LEFT JOIN TDW u ON u.DWCode = z.JYDW");
}

// Driver, violation item and executing unit are left joins, so only a missing vehicle removes a
// violation from the list.
QString ViolationSelect() {
    return QStringLiteral("SELECT w.WZCode AS 编号, w.WZDT AS 违章日期, a.CLPH AS 车牌号, "
                          "d.ZDMC AS 单位, d1.ZDMC AS 部门, j.JSMC AS 驾驶员, w.KF AS 扣分, "
                          "w.FKJE AS 罚款金额, n.ZDMC AS 违章项目, u.DWMC AS 执行单位, "
                          "w.DZ AS 违章地址, w.Remark AS 备注, w.CLID, w.SJID FROM TCLWZ w") +
           VehicleJoins("w.CLID") +
           QStringLiteral(" LEFT JOIN TJSY j ON j.JSCode = w.SJID "
                          "LEFT JOIN TCode n ON n.ZDCode = w.WZXM "
                          "LEFT JOIN TDW u ON u.DWCode = w.ZXDW");
}

// JFFS is returned both as text through kFeeModes and raw, so the dialog can show the mode and
// also keep its code.
QString VehicleFeeSelect() {
    return QStringLiteral("SELECT g.GFCode AS 编号, a.CLPH AS 车牌号, d.ZDMC AS 单位, "
                          "d1.ZDMC AS 部门, g.DT AS 缴费日期, g.JE AS 金额, n.ZDMC AS 费用名称, ") +
           CodeTextSql(QStringLiteral("g.JFFS"), kFeeModes) +
           QStringLiteral(" AS 交费方式, g.XCDT AS 下次交费日期, g.JBR AS 经办人, "
                          "u.DWMC AS 收费单位, g.Remark AS 备注, g.CLID, g.JFFS FROM TCLGF g") +
           VehicleJoins("g.CLID") +
           QStringLiteral(" LEFT JOIN TCode n ON n.ZDCode = g.FB "
                          "LEFT JOIN TDW u ON u.DWCode = g.DWID");
}

// Here alias a is the driver (TJSY), not a vehicle, and d/d1 are the driver's unit and department;
// the fee's own CLID and DWID are not selected.
QString DriverFeeSelect() {
    return QStringLiteral("SELECT g.GFCode AS 编号, a.JSMC AS 驾驶员, d.ZDMC AS 单位, "
                          "d1.ZDMC AS 部门, g.DT AS 经办日期, g.JE AS 金额, n.ZDMC AS 费用名称, ") +
           CodeTextSql(QStringLiteral("g.JFFS"), kFeeModes) +
           QStringLiteral(" AS 交费方式, g.XCDT AS 下次交费日期, g.JBR AS 经办人, "
                          "g.Remark AS 备注, g.ZPHM AS 支票号码, g.SJID, g.JFFS FROM TGFRL g "
                          "JOIN TJSY a ON a.JSCode = g.SJID "
                          "LEFT JOIN TCode d ON d.ZDCode = a.BMID "
                          "LEFT JOIN TCode d1 ON d1.ZDCode = a.BMID1 "
                          "LEFT JOIN TCode n ON n.ZDCode = g.FB");
}

// Conditions on a.BMID and a.BMID1, which in DriverFeeSelect are the driver's unit and department,
// so it fits only selects that alias TJSY as a; the SysSJQX system flag is passed through to
// RightsCondition.
QString DriverRightsOf(ProcedureContext& c) {
    return RightsCondition(QStringLiteral("a.BMID"), QStringLiteral("a.BMID1"),
                           SystemFlag(c.db, "SysSJQX"));
}

// The alias 单位 stands twice (the vehicle's unit, then the unit of measure); DW carries the
// unit of measure again for the dialog, which copies the row by alias.
QString SupplySelect() {
    // The rows join only the vehicle, so the keyword columns can reach the plate, the asset's name
    // and model, and the handler.
    return QStringLiteral("SELECT z.ZCCode AS 编号, a.CLPH AS 车牌号, d.ZDMC AS 单位, "
                          "d1.ZDMC AS 部门, z.Dt AS 购置日期, z.ZCMC AS 资产名称, "
                          "z.GGXH AS 规格型号, z.DW AS 单位, z.SL AS 数量, z.DJ AS 单价, "
                          "z.JE AS 金额, z.JBR AS 经办人, z.Remark AS 备注, z.DW, z.CLID "
                          "FROM TCLZC z") +
           VehicleJoins("z.CLID");
}

// prTSG_Sel 'keyword','user','from','to' and the others alike: the records of the period of
// the vehicles (drivers) the user may see; the _ID selects give one record by identifier.
ResultSet PrTSGSel(ProcedureContext& c) {
    // The keyword also searches the accident place and the other party's plate and name; accidents
    // have no by-identifier select.
    return OpenList(c, AccidentSelect(), VehicleRightsOf, "s.SGCode", "s.SGDT",
                    {"a.CLPH", "j.JSMC", "s.SGDD", "s.DFCP", "s.DFXM"}, false);
}
ResultSet PrTCLZZSel(ProcedureContext& c) {
    return OpenList(c, LicenceSelect(), VehicleRightsOf, "z.ZZCode", "z.JYDT",
                    {"a.CLPH", "n.ZDMC", "z.ZZHM", "u.DWMC"}, false);
}
// By-identifier selects pass no keyword columns; the date column given is not used on that path.
ResultSet PrTCLZZIDSel(ProcedureContext& c) {
    return OpenList(c, LicenceSelect(), VehicleRightsOf, "z.ZZCode", "z.JYDT", {}, true);
}
ResultSet PrTWZSel(ProcedureContext& c) {
    return OpenList(c, ViolationSelect(), VehicleRightsOf, "w.WZCode", "w.WZDT",
                    {"a.CLPH", "j.JSMC", "n.ZDMC", "w.DZ"}, false);
}
ResultSet PrTWZIDSel(ProcedureContext& c) {
    return OpenList(c, ViolationSelect(), VehicleRightsOf, "w.WZCode", "w.WZDT", {}, true);
}
ResultSet PrTGFSel(ProcedureContext& c) {
    return OpenList(c, VehicleFeeSelect(), VehicleRightsOf, "g.GFCode", "g.DT",
                    {"a.CLPH", "n.ZDMC", "u.DWMC", "g.JBR"}, false);
}
ResultSet PrTGFIDSel(ProcedureContext& c) {
    return OpenList(c, VehicleFeeSelect(), VehicleRightsOf, "g.GFCode", "g.DT", {}, true);
}
// Driver fee lists are limited by the driver's unit and department rather than by a vehicle, and
// the keyword can match the cheque number.
ResultSet PrTGFRLSel(ProcedureContext& c) {
    return OpenList(c, DriverFeeSelect(), DriverRightsOf, "g.GFCode", "g.DT",
                    {"a.JSMC", "n.ZDMC", "g.JBR", "g.ZPHM"}, false);
}
ResultSet PrTGFRLidSel(ProcedureContext& c) {
    return OpenList(c, DriverFeeSelect(), DriverRightsOf, "g.GFCode", "g.DT", {}, true);
}
ResultSet PrTZCSel(ProcedureContext& c) {
    return OpenList(c, SupplySelect(), VehicleRightsOf, "z.ZCCode", "z.Dt",
                    {"a.CLPH", "z.ZCMC", "z.GGXH", "z.JBR"}, false);
}

// The spec is a template argument, so the lambda captures nothing and each instantiation binds one
// RowSpec; deleting a record of these tables goes through DeleteRowByCode with the same spec its
// _Add uses.
template <const RowSpec& spec> void RegisterDelete(int table) {
    RegisterDeleteTable(table, [](ProcedureContext& c, const QString& code) {
        return DeleteRowByCode(c, spec, code);
    });
}

} // namespace

// The window runs from the given day minus one year plus one day through the given day, both ends
// included, so it covers twelve months of days and never counts one calendar day twice.
ResultSet VehiclePointsReached(Database& db, const QString& user, const QDate& day) {
    const QString to = day.toString(QStringLiteral("yyyy-MM-dd"));
    const QString from = day.addYears(-1).addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    // max() over TSysSet yields null when the table is empty or SysTXJZ is null, and coalesce then
    // takes 5 as the threshold.
    const int threshold =
        ScalarValue(db, QStringLiteral("SELECT coalesce(max(SysTXJZ), 5) FROM TSysSet"), {})
            .toInt();
    // Points are summed per vehicle; with a threshold of 5, a vehicle with violations of 3 and 2
    // points in the window sums to 5 and is listed. ORDER BY 4 is the summed points column,
    // highest first.
    Statement st(db, QStringLiteral("SELECT a.CLPH AS 车牌号, d.ZDMC AS 单位, d1.ZDMC AS 部门, "
                                    "sum(w.KF) AS 扣分, a.CLCode AS CLID FROM TCLWZ w") +
                         VehicleJoins("w.CLID") + QStringLiteral(" WHERE ") + VehicleRights(db) +
                         QStringLiteral(" AND w.WZDT >= :F AND w.WZDT <= :T "
                                        "GROUP BY a.CLPH, d.ZDMC, d1.ZDMC, a.CLCode "
                                        "HAVING sum(w.KF) >= :L ORDER BY 4 DESC, a.CLPH"));
    // The user is bound to :RightsUser, the parameter name the rights conditions use, as
    // PrTGetComboxSel binds it for its rights filter too.
    st.bind(QStringLiteral("RightsUser"), user);
    // Both ends pass through DateValue from yyyy-MM-dd text, the same conversion the lists apply
    // to their period arguments.
    st.bind(QStringLiteral("F"), DateValue(from));
    st.bind(QStringLiteral("T"), DateValue(to));
    st.bind(QStringLiteral("L"), threshold);
    return st.open();
}

// Each _Add is registered as a write and each list as read-only; licences, violations and vehicle
// and driver fees also get by-identifier selects, and every one of the six specs gets a table
// number for prTDeleteID.
void RegisterCostProcedures() {
    const auto write = ProcedureAccess::Write;
    const auto read = ProcedureAccess::ReadOnly;
    RegisterProcedure(QStringLiteral("prTSG_Add"), RowProcedure(kAccident), write);
    RegisterProcedure(QStringLiteral("prTSG_Sel"), PrTSGSel, read);
    RegisterProcedure(QStringLiteral("prTCLZZ_Add"), RowProcedure(kLicence), write);
    RegisterProcedure(QStringLiteral("prTCLZZ_Sel"), PrTCLZZSel, read);
    RegisterProcedure(QStringLiteral("prTCLZZID_Sel"), PrTCLZZIDSel, read);
    RegisterProcedure(QStringLiteral("prTWZ_Add"), RowProcedure(kViolation), write);
    RegisterProcedure(QStringLiteral("prTWZ_Sel"), PrTWZSel, read);
    RegisterProcedure(QStringLiteral("prTWZID_Sel"), PrTWZIDSel, read);
    RegisterProcedure(QStringLiteral("prTGF_Add"), RowProcedure(kVehicleFee), write);
    RegisterProcedure(QStringLiteral("prTGF_Sel"), PrTGFSel, read);
    RegisterProcedure(QStringLiteral("prTGFID_Sel"), PrTGFIDSel, read);
    RegisterProcedure(QStringLiteral("prTGFRL_Add"), RowProcedure(kDriverFee), write);
    RegisterProcedure(QStringLiteral("prTGFRL_Sel"), PrTGFRLSel, read);
    RegisterProcedure(QStringLiteral("prTGFRLid_Sel"), PrTGFRLidSel, read);
    RegisterProcedure(QStringLiteral("prTZC_Add"), RowProcedure(kSupply), write);
    RegisterProcedure(QStringLiteral("prTZC_Sel"), PrTZCSel, read);
    RegisterDelete<kLicence>(kDeleteLicence);
    RegisterDelete<kVehicleFee>(kDeleteVehicleFee);
    RegisterDelete<kDriverFee>(kDeleteDriverFee);
    RegisterDelete<kSupply>(kDeleteSupply);
    RegisterDelete<kAccident>(kDeleteAccident);
    RegisterDelete<kViolation>(kDeleteViolation);
}

} // namespace fleet::db
