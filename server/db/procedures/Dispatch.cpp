// Dispatch orders (TCLPC): departure, return and trips entered afterwards, the dispatch
// centre's lists, the order form; the older trips and plans (TCC) and trip returns (TSC).
//
// The vehicle follows its order: a departure claims it (status 1 or 6 → 2) with one
// conditional update, so of two dispatchers sending it at once exactly one succeeds; a
// return closes the order with one conditional update and gives the vehicle back (2 → 1)
// with its odometer and fuel gauge.

#include "BusinessProcedures.h"

#include "DeleteById.h"
#include "ProcAuthority.h"
#include "ProcedureKit.h"
#include "RowWriter.h"

#include <optional>

namespace fleet::db {

namespace {

using namespace proc;

QString U(const char16_t* text) {
    return QString::fromUtf16(text);
}

// ---- the vehicle of an order ----

/// The vehicle a dialog names: its plate as stored, its plate in the compared form, or its
/// code (the status board hands over codes).
std::optional<QString> VehicleOf(Database& db, const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    const QVariant exact = ScalarValue(
        db, QStringLiteral("SELECT CLCode FROM TCar WHERE CLPH = :P ORDER BY CLCode"), {text});
    if (!exact.isNull()) return exact.toString();
    if (auto byKey = VehicleByPlate(db, text)) return byKey;
    if (Exists(db, QStringLiteral("SELECT 1 FROM TCar WHERE CLCode = :C"), {text})) return text;
    return std::nullopt;
}

/// Why a vehicle in `state` cannot be sent out, or nothing when it can (1 正常, 6 其它).
std::optional<QString> NotDispatchable(int state) {
    switch (state) {
    case 1:
    case 6:
        return std::nullopt;
    case 2:
        return QStringLiteral("该车辆已出车，尚未收车，不能再派车！");
    case 3:
        return QStringLiteral("该车辆正在维修，不能派车！");
    default:
        return QStringLiteral("该车辆状态为“%1”，不能派车！")
            .arg(QString::fromUtf8(CodeTextOf(kVehicleStates, state)));
    }
}

/// Claims the vehicle for an order: status 1 or 6 becomes 2 in one conditional update, so
/// that of concurrent claims exactly one wins. Answers the refusal of a vehicle that is not
/// free.
std::optional<QString> ClaimVehicle(Database& db, const QString& vehicle) {
    Statement claim(db,
                    QStringLiteral("UPDATE TCar SET ZT = 2 WHERE CLCode = :C AND ZT IN (1, 6)"));
    claim.bind(QStringLiteral("C"), vehicle);
    if (claim.exec() == 1) return std::nullopt;
    const int state =
        ScalarValue(db, QStringLiteral("SELECT ZT FROM TCar WHERE CLCode = :C"), {vehicle}).toInt();
    return NotDispatchable(state).value_or(QStringLiteral("该车辆已出车，尚未收车，不能再派车！"));
}

/// A new order's claim of the vehicle the dialog names, with the readings it starts from:
/// by the plate as stored in one statement, else by whatever names it (`VehicleOf`).
std::optional<ResultSet> ClaimForNewOrder(RowWrite& row) {
    QVariantHash& v = row.values;
    const QString plate = v.value(QStringLiteral("PCCL")).toString();
    Statement claim(row.c.db, QStringLiteral("UPDATE TCar SET ZT = 2 WHERE CLPH = :P AND ZT IN "
                                             "(1, 6) RETURNING CLCode, LCDQ, LCYB"));
    claim.bind(QStringLiteral("P"), plate);
    ResultSet claimed = claim.open();
    if (claimed.isEmpty()) {
        const std::optional<QString> vehicle = VehicleOf(row.c.db, plate);
        if (!vehicle) return row.refuse(QStringLiteral("对不起，车辆“%1”不存在！").arg(plate));
        if (auto refused = ClaimVehicle(row.c.db, *vehicle)) return row.refuse(*refused);
        Statement readings(row.c.db,
                           QStringLiteral("SELECT CLCode, LCDQ, LCYB FROM TCar WHERE CLCode = :C"));
        readings.bind(QStringLiteral("C"), *vehicle);
        claimed = readings.open();
    }
    v.insert(QStringLiteral("PCCL"), claimed.value(0, 0).toString());
    v.insert(QStringLiteral("SCBeLC"), claimed.value(0, 1).toDouble());
    v.insert(QStringLiteral("SCBeYL"), claimed.value(0, 2).toDouble());
    v.insert(QStringLiteral("ISCLZT"), 1);
    return std::nullopt;
}

/// Gives a vehicle back after its open order ended (deleted or moved to another vehicle):
/// status 2 becomes 1 unless another order still holds it.
void ReleaseVehicle(Database& db, const QString& vehicle) {
    Execute(db,
            QStringLiteral("UPDATE TCar SET ZT = 1 WHERE CLCode = :C AND ZT = 2 AND NOT EXISTS "
                           "(SELECT 1 FROM TCLPC WHERE PCCL = :C2 AND ISCLZT = 1)"),
            {vehicle, vehicle});
}

/// Resolves the order's driver, unit and department in place (the stored row's codes stand
/// for unchanged names); a refusal when a unit or department is unknown. The driver code
/// stays empty for a name that is no driver's (the order keeps the name as typed).
std::optional<ResultSet> ResolvePeople(RowWrite& row) {
    QVariantHash& v = row.values;
    const bool stored = !row.stored.isEmpty();
    const QVariant driverName = v.value(QStringLiteral("PCSJMC"));
    if (stored && driverName.toString() == row.storedValue("PCSJMC").toString()) {
        v.insert(QStringLiteral("SJID"), row.storedValue("SJID").toString());
    } else {
        const QVariant driver = ScalarValue(
            row.c.db, QStringLiteral("SELECT JSCode FROM TJSY WHERE JSMC = :N ORDER BY JSCode"),
            {driverName});
        v.insert(QStringLiteral("SJID"), driver.isNull() ? QStringLiteral("") : driver.toString());
    }
    const std::pair<const char*, const char*> places[] = {{"YCDW", "DW"}, {"YCBM", "BM"}};
    for (const auto& [column, category] : places) {
        const QString name = v.value(QLatin1String(column)).toString();
        if (stored && name == row.storedValue(column).toString()) continue;
        const std::optional<QString> code = DictionaryCode(row.c.db, QLatin1String(category), name);
        if (!code)
            return row.refuse(QStringLiteral("对不起，%1“%2”不存在！")
                                  .arg(QLatin1String(column) == QLatin1String("YCDW")
                                           ? U(u"用车单位")
                                           : U(u"用车部门"),
                                       name));
        v.insert(QLatin1String(column), *code);
    }
    return std::nullopt;
}

/// The vehicle the dialog names, into PCCL; a refusal when there is none.
std::optional<ResultSet> ResolveVehicle(RowWrite& row) {
    const QString plate = row.values.value(QStringLiteral("PCCL")).toString();
    const std::optional<QString> vehicle = VehicleOf(row.c.db, plate);
    if (!vehicle) return row.refuse(QStringLiteral("对不起，车辆“%1”不存在！").arg(plate));
    row.values.insert(QStringLiteral("PCCL"), *vehicle);
    return std::nullopt;
}

double Value(const RowWrite& row, const char* column) {
    return row.values.value(QLatin1String(column)).toDouble();
}

// ---- departure (operation 65) ----

const char* const kOrderColumns =
    "PCCL, SJID, PCSJMC, PCSJDH, PCR, PCSPR, YCR, YCRDH, YCDW, YCBM, YCLD, YCRS, YCBedt, "
    "YCEndt, YCCFD, YCTJD, YCMDD, YCYY, YCRemark";

// prTCLPCCC_ADD :OPZT,:CCCode,:PCCL,... — 1 a new open order: the vehicle (a plate) must be
// free and is claimed, its current odometer and fuel gauge become the departure readings;
// 2 changes an open order (a changed vehicle is claimed, the old one given back). Orders
// are deleted through prTDeleteID 45.
const RowSpec kDeparture{
    .table = "TCLPC",
    .key = "CCCode",
    .what = u"该派车单",
    .columns = kOrderColumns,
    .insertOnly = "SCBeLC, SCBeYL, ISCLZT",
    .required = {{"PCCL", u"车牌号不能为空!"},
                 {"PCSJMC", u"驾驶员不能为空!"},
                 {"YCBedt", u"用车时间无效!"}},
    .deletes = false,
    .validate = [](RowWrite& row) -> std::optional<ResultSet> {
        if (auto refused = ResolvePeople(row)) return refused;
        // Last: a refusal after the claim would keep the vehicle out.
        if (row.mode == 1) return ClaimForNewOrder(row);
        if (row.storedValue("ISCLZT").toInt() != 1)
            return row.refuse(QStringLiteral("该派车单已收车，请在出车记录中修改！"));
        if (auto refused = ResolveVehicle(row)) return refused;
        const QString vehicle = row.values.value(QStringLiteral("PCCL")).toString();
        if (row.storedValue("PCCL").toString() == vehicle) return std::nullopt;
        if (auto refused = ClaimVehicle(row.c.db, vehicle)) return row.refuse(*refused);
        return std::nullopt;
    },
    .afterWrite =
        [](RowWrite& row) {
            const QString before = row.storedValue("PCCL").toString();
            const QString vehicle = row.values.value(QStringLiteral("PCCL")).toString();
            if (row.mode != 2 || before == vehicle) return;
            // Another vehicle: the order starts from its readings, the old one comes back.
            Execute(row.c.db,
                    QStringLiteral("UPDATE TCLPC SET SCBeLC = (SELECT coalesce(LCDQ, 0) FROM "
                                   "TCar WHERE CLCode = :V), SCBeYL = (SELECT coalesce(LCYB, 0) "
                                   "FROM TCar WHERE CLCode = :V2) WHERE CCCode = :C"),
                    {vehicle, vehicle, row.code});
            ReleaseVehicle(row.c.db, before);
        },
    .scope = ScopeSubject::Vehicle,
    .scopeColumn = "PCCL",
};

// ---- return and trip records (operation 68) ----

/// prTCLPCSC_ADD's modes: 1 a whole trip entered afterwards (a new closed order), 2 a
/// changed trip record, 3 the return of an open order.
enum ReturnMode { kTripAfterwards = 1, kTripChanged = 2, kReturn = 3 };

int RequestedMode(const RowWrite& row) {
    return row.c.arg(u"OPZT").toInt();
}

// prTCLPCSC_ADD :OPZT,:CCCode,:PCCL,...,:SCBeYL,:SCEnYL,:SCBeLC,:SCEnLC,:SCZCJE,:SCSRJE,:SCR,
// :SCDT — the return closes the open order in one conditional update (a second return of
// it is refused), records the readings and gives the vehicle back with them; a return
// odometer below the departure reading is refused and leaves the order open.
const RowSpec kReturnSpec{
    .table = "TCLPC",
    .key = "CCCode",
    .what = u"该派车单",
    .columns = "PCCL, SJID, PCSJMC, PCSJDH, PCR, PCSPR, YCR, YCRDH, YCDW, YCBM, YCLD, YCRS, "
               "YCBedt, YCEndt, YCCFD, YCTJD, YCMDD, YCYY, YCRemark, SCBeYL, SCEnYL, SCBeLC, "
               "SCEnLC, SCZCJE, SCSRJE, SCR, SCDT, ISCLZT",
    .required = {{"PCCL", u"车牌号不能为空!"},
                 {"PCSJMC", u"驾驶员不能为空!"},
                 {"YCBedt", u"用车时间无效!"},
                 {"SCDT", u"收车日期无效!"}},
    .deletes = false,
    .prepare = [](RowWrite& row) { row.values.insert(QStringLiteral("ISCLZT"), 0); },
    .validate = [](RowWrite& row) -> std::optional<ResultSet> {
        if (Value(row, "SCEnLC") < Value(row, "SCBeLC"))
            return row.refuse(QStringLiteral("收车里程数无效(应大于出车里程数)!"));
        if (auto refused = ResolvePeople(row)) return refused;
        const int requested = RequestedMode(row);
        if (requested == kTripChanged && row.storedValue("ISCLZT").toInt() == 1)
            return row.refuse(QStringLiteral("该派车单尚未收车，请先收车！"));
        if (requested != kReturn) return ResolveVehicle(row);
        // Last: closing the order is the check that two returns cannot both pass. The
        // common case, the order's own plate as stored, is one statement.
        Statement close(row.c.db,
                        QStringLiteral("UPDATE TCLPC SET ISCLZT = 0 WHERE CCCode = :C AND "
                                       "ISCLZT = 1 AND PCCL IN (SELECT CLCode FROM TCar WHERE "
                                       "CLPH = :P)"));
        close.bind(QStringLiteral("C"), row.code);
        close.bind(QStringLiteral("P"), row.values.value(QStringLiteral("PCCL")));
        if (close.exec() != 1) {
            if (auto refused = ResolveVehicle(row)) return refused;
            if (row.storedValue("PCCL").toString() != row.values.value(QStringLiteral("PCCL")))
                return row.refuse(QStringLiteral("收车不能更换车辆！"));
            if (!Exists(row.c.db,
                        QStringLiteral("SELECT 1 FROM TCLPC WHERE CCCode = :C AND ISCLZT = 1"),
                        {row.code}) ||
                ScalarValue(row.c.db,
                            QStringLiteral("UPDATE TCLPC SET ISCLZT = 0 WHERE CCCode = :C AND "
                                           "ISCLZT = 1 RETURNING CCCode"),
                            {row.code})
                    .isNull())
                return row.refuse(QStringLiteral("该派车单已收车，不能重复收车！"));
        }
        row.values.insert(QStringLiteral("PCCL"), row.storedValue("PCCL"));
        return std::nullopt;
    },
    .afterWrite =
        [](RowWrite& row) {
            // The vehicle's readings follow a trip that is not older than them; a return also
            // gives the vehicle back (the order was its only open one) with its fuel gauge.
            const int back = RequestedMode(row) == kReturn ? 1 : 0;
            const double odometer = Value(row, "SCEnLC");
            Execute(row.c.db,
                    QStringLiteral("UPDATE TCar SET ZT = CASE WHEN ZT = 2 AND :B = 1 THEN 1 ELSE "
                                   "ZT END, LCYB = CASE WHEN :B2 = 1 OR coalesce(LCDQ, 0) <= :L "
                                   "THEN :Y ELSE LCYB END, LCDQ = CASE WHEN coalesce(LCDQ, 0) <= "
                                   ":L2 THEN :L3 ELSE LCDQ END WHERE CLCode = :C"),
                    {back, back, odometer, Value(row, "SCEnYL"), odometer, odometer,
                     row.values.value(QStringLiteral("PCCL"))});
        },
    .modeOf = [](int requested) { return requested == kReturn ? 2 : requested; },
    .scope = ScopeSubject::Vehicle,
    .scopeColumn = "PCCL",
};

// The generic deletes: 45 a dispatch order (an open one gives its vehicle back), 46 a
// returned trip record.
ResultSet DeleteOrder(ProcedureContext& c, const QString& code) {
    const QVariant vehicle = ScalarValue(
        c.db, QStringLiteral("SELECT PCCL FROM TCLPC WHERE CCCode = :C AND ISCLZT = 1"), {code});
    ResultSet answer = DeleteRowByCode(c, kDeparture, code);
    if (!vehicle.isNull() && answer.value(0, 0).toString() != QLatin1String("-1"))
        ReleaseVehicle(c.db, vehicle.toString());
    return answer;
}

ResultSet DeleteTripRecord(ProcedureContext& c, const QString& code) {
    if (Exists(c.db, QStringLiteral("SELECT 1 FROM TCLPC WHERE CCCode = :C AND ISCLZT = 1"),
               {code}))
        return Refuse(code, QStringLiteral("该派车单尚未收车，请在出车登记中删除！"));
    return DeleteRowByCode(c, kDeparture, code);
}

// ---- the lists ----

/// A date's first and last second, for comparing date-times with a day; NULLs for an
/// empty or zero date.
std::pair<QVariant, QVariant> DayBounds(const QString& text) {
    const QVariant day = DateValue(text);
    if (day.isNull()) return {};
    return {day.toString() + QStringLiteral(" 00:00:00"),
            day.toString() + QStringLiteral(" 23:59:59")};
}

const QString kOrderFrom = QStringLiteral(
    " FROM TCLPC p JOIN TCar a ON a.CLCode = p.PCCL LEFT JOIN TCode dw ON dw.ZDCode = p.YCDW "
    "LEFT JOIN TCode bm ON bm.ZDCode = p.YCBM");

QString OrderState() {
    return QStringLiteral("CASE WHEN p.ISCLZT = 1 THEN '出车' ELSE '已收车' END");
}

// prTCLPC_Sel 'kind','use date','destination','user of the vehicle','unit','user' -> the
// dispatch centre's orders of the vehicles the user may see. Kind 1: the orders used on
// that day and every order still open (a vehicle out since yesterday can be taken back);
// another kind: only that day's. Destination, user and unit (a name) match anywhere.
ResultSet PrTCLPCSel(ProcedureContext& c) {
    ListQuery list(
        QStringLiteral("SELECT p.CCCode AS 编号, %1 AS 状态, a.CLPH AS 车牌号, p.PCSJMC AS 驾驶员, "
                       "p.YCBedt AS 用车时间, p.YCEndt AS 预计返回时间, p.YCR AS 用车人, "
                       "dw.ZDMC AS 用车单位, bm.ZDMC AS 用车部门, p.YCMDD AS 目的地, "
                       "p.YCCFD AS 出发地点, p.YCTJD AS 途经地点, p.YCYY AS 用车原因, "
                       "p.PCR AS 派车人, p.PCSPR AS 审批人, p.PCSJDH AS 驾驶员电话, "
                       "p.YCRDH AS 用车人电话, p.YCLD AS 同行领导, p.YCRS AS 同行人数, "
                       "p.SCBeLC AS 出车里程数, p.SCBeYL AS 出车油表数, p.YCRemark AS 备注")
            .arg(OrderState()) +
        kOrderFrom);
    const auto [from, to] = DayBounds(Arg(c, 1));
    if (!from.isNull()) {
        const QString day = QStringLiteral("(p.YCBedt >= :DayFrom AND p.YCBedt <= :DayTo)");
        list.where(Arg(c, 0) == QLatin1String("1")
                       ? QStringLiteral("(") + day + QStringLiteral(" OR p.ISCLZT = 1)")
                       : day)
            .bind(QStringLiteral("DayFrom"), from)
            .bind(QStringLiteral("DayTo"), to);
    }
    const std::pair<int, const char*> filters[] = {{2, "p.YCMDD"}, {3, "p.YCR"}, {4, "dw.ZDMC"}};
    for (const auto& [index, column] : filters) {
        const QString text = Arg(c, index);
        if (text.isEmpty()) continue;
        const QString name = QStringLiteral("F%1").arg(index);
        list.where(QStringLiteral("%1 LIKE :%2%3")
                       .arg(QLatin1String(column), name, QString::fromUtf16(kEscape)))
            .bind(name, ContainsPattern(text));
    }
    return list.rights(VehicleRights(c.db), CallingUser(c, 5))
        .open(c.db, QStringLiteral("p.ISCLZT DESC, p.YCBedt DESC, p.CCCode"));
}

// prTCLPCD_Sel 'n','date','user' -> the lower list: 1 the orders used on the day, 2 the
// vehicles not yet returned (any day), 3 the returns of the day.
ResultSet PrTCLPCDSel(ProcedureContext& c) {
    ListQuery list(
        QStringLiteral("SELECT p.CCCode AS 编号, a.CLPH AS 车牌号, p.PCSJMC AS 驾驶员, "
                       "p.YCBedt AS 用车时间, p.YCEndt AS 预计返回时间, p.SCDT AS 收车时间, "
                       "p.YCR AS 用车人, dw.ZDMC AS 用车单位, p.YCMDD AS 目的地, "
                       "p.SCBeLC AS 出车里程数, p.SCEnLC AS 收车里程数, "
                       "CASE WHEN p.ISCLZT = 1 THEN 0 ELSE p.SCEnLC - p.SCBeLC END AS 行驶里程, "
                       "p.SCZCJE AS 支出费用, p.SCSRJE AS 收入费用") +
        kOrderFrom);
    const int kind = c.arg(0).toInt();
    const auto [from, to] = DayBounds(Arg(c, 1));
    if (kind == 2) {
        list.where(QStringLiteral("p.ISCLZT = 1"));
    } else {
        const char* column = kind == 3 ? "p.SCDT" : "p.YCBedt";
        if (kind == 3) list.where(QStringLiteral("p.ISCLZT = 0"));
        list.where(QStringLiteral("%1 >= :DayFrom AND %1 <= :DayTo").arg(QLatin1String(column)))
            .bind(QStringLiteral("DayFrom"), from)
            .bind(QStringLiteral("DayTo"), to);
    }
    return list.rights(VehicleRights(c.db), CallingUser(c, 2))
        .open(c.db, kind == 3 ? QStringLiteral("p.SCDT, p.CCCode")
                              : QStringLiteral("p.YCBedt, p.CCCode"));
}

// prTCLPCid_Sel 'code' -> one order's fields under the record's names, the plate as CLPH,
// unit and department as their codes (the combos' values), and its vehicle code and state.
ResultSet PrTCLPCidSel(ProcedureContext& c) {
    Statement st(
        c.db,
        QStringLiteral("SELECT p.YCR, p.YCRDH, p.YCDW, p.YCBM, p.YCLD, p.YCRS, a.CLPH, p.PCSJMC, "
                       "p.PCSJDH, p.PCR, p.PCSPR, p.YCBedt, p.YCEndt, p.YCCFD, p.YCTJD, p.YCMDD, "
                       "p.YCYY, p.YCRemark, p.SCBeYL, p.SCEnYL, p.SCBeLC, p.SCEnLC, p.SCZCJE, "
                       "p.SCSRJE, p.SCDT, p.SCR, p.CCCode, p.PCCL, p.ISCLZT FROM TCLPC p "
                       "JOIN TCar a ON a.CLCode = p.PCCL WHERE p.CCCode = :C"));
    st.bind(QStringLiteral("C"), Arg(c, 0));
    return st.open();
}

/// The columns of a completed trip, as the trip records and the order form show them.
const QString kTripColumns = QStringLiteral(
    "p.CCCode AS 编号, p.YCBedt AS 用车时间, p.SCDT AS 收车时间, a.CLPH AS 车牌号, "
    "p.PCSJMC AS 驾驶员, p.PCSJDH AS 驾驶员电话, p.YCR AS 用车人, p.YCRDH AS 用车人电话, "
    "dw.ZDMC AS 用车单位, bm.ZDMC AS 用车部门, p.YCLD AS 同行领导, p.YCRS AS 同行人数, "
    "p.YCCFD AS 出发地点, p.YCTJD AS 途经地点, p.YCMDD AS 目的地, p.YCYY AS 用车原因, "
    "p.PCR AS 派车人, p.PCSPR AS 审批人, p.SCR AS 收车人, p.SCBeYL AS 出车油表数, "
    "p.SCEnYL AS 收车油表数, p.SCBeLC AS 出车里程数, p.SCEnLC AS 收车里程数, "
    "CASE WHEN p.ISCLZT = 1 THEN 0 ELSE p.SCEnLC - p.SCBeLC END AS 行驶里程, "
    "p.SCZCJE AS 支出费用, p.SCSRJE AS 收入费用, p.YCRemark AS 备注");

// prTCLPCSC_Sel 'plate','driver','user of the vehicle','use from','use to','return from',
// 'return to','user' -> the returned trips of the vehicles the user may see; texts match
// anywhere, an empty or zero date leaves its bound open.
ResultSet PrTCLPCSCSel(ProcedureContext& c) {
    ListQuery list(QStringLiteral("SELECT ") + kTripColumns + kOrderFrom);
    list.where(QStringLiteral("p.ISCLZT = 0"));
    const std::pair<int, const char*> filters[] = {{0, "a.CLPH"}, {1, "p.PCSJMC"}, {2, "p.YCR"}};
    for (const auto& [index, column] : filters) {
        const QString text = Arg(c, index);
        if (text.isEmpty()) continue;
        const QString name = QStringLiteral("F%1").arg(index);
        list.where(QStringLiteral("%1 LIKE :%2%3")
                       .arg(QLatin1String(column), name, QString::fromUtf16(kEscape)))
            .bind(name, ContainsPattern(text));
    }
    const std::pair<int, const char*> periods[] = {{3, "p.YCBedt"}, {5, "p.SCDT"}};
    for (const auto& [index, column] : periods) {
        const QVariant from = DayBounds(Arg(c, index)).first;
        const QVariant to = DayBounds(Arg(c, index + 1)).second;
        const QString name = QStringLiteral("P%1").arg(index);
        if (!from.isNull())
            list.where(QStringLiteral("%1 >= :%2From").arg(QLatin1String(column), name))
                .bind(name + QStringLiteral("From"), from);
        if (!to.isNull())
            list.where(QStringLiteral("%1 <= :%2To").arg(QLatin1String(column), name))
                .bind(name + QStringLiteral("To"), to);
    }
    return list.rights(VehicleRights(c.db), CallingUser(c, 7))
        .open(c.db, QStringLiteral("p.YCBedt DESC, p.CCCode"));
}

// prQCLOuter_Sel 'code' -> the order form "车辆出车单": one row, the trip's columns and its
// state.
ResultSet PrQCLOuterSel(ProcedureContext& c) {
    Statement st(c.db, QStringLiteral("SELECT ") + kTripColumns + QStringLiteral(", ") +
                           OrderState() + QStringLiteral(" AS 状态, p.YCEndt AS 预计返回时间") +
                           kOrderFrom + QStringLiteral(" WHERE p.CCCode = :C"));
    st.bind(QStringLiteral("C"), Arg(c, 0));
    return st.open();
}

// ---- trips and plans (operations 25, 31) and trip returns (operation 26) ----

/// One of the two kinds of TCCRec rows: 1 trips (prTCC_ADD), 2 vehicle plans (prTCLJH_ADD).
template <int kind> std::optional<ResultSet> SameKind(RowWrite& row) {
    if (row.mode != 1 && row.storedValue("LX").toInt() != kind)
        return row.refuse(MissingText(row.spec.what));
    return std::nullopt;
}

template <int kind> RowSpec TripSpec(const char16_t* what) {
    return RowSpec{
        .table = "TCC",
        .key = "CCCode",
        .what = what,
        .columns = "CLID, SJID, FSJ, CCDT, FHDT, YCLB, YCBM, CCYY, YCR, JBR, SPR, SXRY, MDD, "
                   "CCLC, Remark",
        .insertOnly = "LX",
        .required = {{"CLID", u"车牌号不能为空!"}},
        .lookups = {{"CLID", u"车辆", "TCar", "CLCode", "CLPH"},
                    {"SJID", u"驾驶员", "TJSY", "JSCode", "JSMC"},
                    {"FSJ", u"驾驶员", "TJSY", "JSCode", "JSMC"},
                    Dictionary("YCBM", u"用车部门", "BM")},
        .prepare = [](RowWrite& row) { row.values.insert(QStringLiteral("LX"), kind); },
        .validate = SameKind<kind>,
        .beforeDelete = SameKind<kind>,
        .scope = ScopeSubject::Vehicle,
        .scopeColumn = "CLID",
    };
}

const RowSpec kTrip = TripSpec<1>(u"该出车记录");
const RowSpec kPlan = TripSpec<2>(u"该车辆计划");

// prTSC_Add :OPZT,:CCCode,:YYJE,:SJTC,:LQFY,:RYFY,:QTFY,:SJSR,:SCDT,:SCLC,:TFWZ,:SCR,:Remark
// — the return of trip CCCode with its costs: 1 records it (once), 2 changes it, 3 removes
// it.
ResultSet PrTSCAdd(ProcedureContext& c) {
    const int mode = c.arg(u"OPZT").toInt();
    const QString code = Arg(c, u"CCCode");
    if (mode < 1 || mode > 3) return Refuse(code, InvalidModeText());
    const QVariant vehicle = ScalarValue(
        c.db, QStringLiteral("SELECT CLID FROM TCC WHERE CCCode = :C AND LX = 1"), {code});
    if (vehicle.isNull()) return Refuse(code, MissingText(u"该出车记录"));
    if (!InSessionScope(c, ScopeSubject::Vehicle, vehicle.toString()))
        return Refuse(code, NoAuthorityMessage());
    const bool returned =
        Exists(c.db, QStringLiteral("SELECT 1 FROM TSC WHERE CCCode = :C"), {code});
    if (mode == 1 && returned) return Refuse(code, QStringLiteral("该出车记录已收车！"));
    if (mode != 1 && !returned) return Refuse(code, MissingText(u"该收车记录"));
    Execute(c.db, QStringLiteral("DELETE FROM TSC WHERE CCCode = :C"), {code});
    if (mode == 3) return Done(3, code);
    QVariantList values = {code};
    for (const char* money : {"YYJE", "SJTC", "LQFY", "RYFY", "QTFY", "SJSR"})
        values << NumberValue(Arg(c, QString::fromLatin1(money)));
    values << DateTimeValue(Arg(c, u"SCDT")) << NumberValue(Arg(c, u"SCLC")) << Arg(c, u"TFWZ")
           << Arg(c, u"SCR") << Arg(c, u"Remark");
    Execute(c.db,
            QStringLiteral("INSERT INTO TSC (CCCode, YYJE, SJTC, LQFY, RYFY, QTFY, SJSR, SCDT, "
                           "SCLC, TFWZ, SCR, Remark) VALUES (:C, :A, :B, :D, :E, :F, :G, :H, :I, "
                           ":J, :K, :L)"),
            values);
    return Done(mode, code);
}

} // namespace

void RegisterDispatchProcedures() {
    const auto read = ProcedureAccess::ReadOnly;
    RegisterProcedure(QStringLiteral("prTCLPCCC_ADD"), RowProcedure(kDeparture));
    RegisterProcedure(QStringLiteral("prTCLPCSC_ADD"), RowProcedure(kReturnSpec));
    RegisterProcedure(QStringLiteral("prTCC_ADD"), RowProcedure(kTrip));
    RegisterProcedure(QStringLiteral("prTCLJH_ADD"), RowProcedure(kPlan));
    RegisterProcedure(QStringLiteral("prTSC_Add"), PrTSCAdd);
    RegisterProcedure(QStringLiteral("prTCLPC_Sel"), PrTCLPCSel, read);
    RegisterProcedure(QStringLiteral("prTCLPCD_Sel"), PrTCLPCDSel, read);
    RegisterProcedure(QStringLiteral("prTCLPCid_Sel"), PrTCLPCidSel, read);
    RegisterProcedure(QStringLiteral("prTCLPCSC_Sel"), PrTCLPCSCSel, read);
    RegisterProcedure(QStringLiteral("prQCLOuter_Sel"), PrQCLOuterSel, read);
    RegisterDeleteTable(45, DeleteOrder);
    RegisterDeleteTable(46, DeleteTripRecord);
}

} // namespace fleet::db
