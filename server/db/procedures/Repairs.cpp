// Repairs with their items (TWX, TWXMX), routine maintenance (TCLBY) and second-level
// maintenance (TCLWF). The vehicle's status follows its repair: sent in it is "维修" (3),
// picked up or its open order deleted it is "正常" (1) again.

#include "BusinessProcedures.h"

#include "DeleteById.h"
#include "ProcAuthority.h"
#include "ProcedureKit.h"
#include "RowWriter.h"

#include <QDate>

#include <cmath>
#include <optional>

namespace fleet::db {

namespace {

using namespace proc;

QString U(const char16_t* text) {
    return QString::fromUtf16(text);
}

constexpr int kVehicleNormal = 1;
constexpr int kVehicleOut = 2;
constexpr int kVehicleInRepair = 3;
constexpr int kRepairOpen = 1;
constexpr int kRepairDone = 2;

/// The generic delete's table numbers of this area.
constexpr int kDeleteMaintenance = 25;
constexpr int kDeleteRepair = 26;
constexpr int kDeleteSecondLevel = 27;

// ---- vehicles ----

QVariant VehicleState(Database& db, const QString& vehicle) {
    return ScalarValue(db, QStringLiteral("SELECT ZT FROM TCar WHERE CLCode = :C"), {vehicle});
}

void SetVehicleState(Database& db, const QString& vehicle, int state) {
    Execute(db, QStringLiteral("UPDATE TCar SET ZT = :S WHERE CLCode = :C"), {state, vehicle});
}

/// Puts the vehicle into the shop unless it is out on a dispatch order; false when it is.
bool ClaimForRepair(Database& db, const QString& vehicle) {
    Statement st(db, QStringLiteral("UPDATE TCar SET ZT = :S WHERE CLCode = :C AND ZT <> :Out"));
    st.bind(QStringLiteral("S"), kVehicleInRepair);
    st.bind(QStringLiteral("C"), vehicle);
    st.bind(QStringLiteral("Out"), kVehicleOut);
    return st.exec() == 1;
}

/// A vehicle with an open repair other than `except`.
bool HasOpenRepair(Database& db, const QString& vehicle, const QString& except) {
    return Exists(db,
                  QStringLiteral("SELECT 1 FROM TWX WHERE CLID = :V AND ZT = :Z AND WXCode <> :C"),
                  {vehicle, kRepairOpen, except});
}

/// The vehicle leaves the shop once `repair` no longer holds it there: back to normal when
/// it is still in repair and no other open order keeps it.
void ReleaseVehicle(Database& db, const QString& vehicle, const QString& repair) {
    if (VehicleState(db, vehicle).toInt() == kVehicleInRepair &&
        !HasOpenRepair(db, vehicle, repair))
        SetVehicleState(db, vehicle, kVehicleNormal);
}

/// The vehicle of a plate (or its code) as the dialogs send it.
std::optional<QString> VehicleCode(Database& db, const QString& plate) {
    return Resolve(db, plate, QStringLiteral("SELECT CLCode FROM TCar WHERE CLPH = :N"),
                   QStringLiteral("SELECT CLCode FROM TCar WHERE CLCode = :N"));
}

// ---- repair orders ----

/// The requested modes of prTWX_Add: 1 send a vehicle in, 2 edit that, 3 pick it up,
/// 5 send in and pick up at once, 6 edit such an order.
int RepairRowMode(int requested) {
    switch (requested) {
    case 1:
    case 5:
        return 1;
    case 2:
    case 3:
    case 6:
        return 2;
    default:
        return 0;
    }
}

int RequestedMode(const RowWrite& row) {
    return row.c.arg(u"OPZT").toInt();
}

bool WritesItems(int requested) {
    return requested == 3 || requested == 5 || requested == 6;
}

/// The order's totals from its items, whatever the client sent: labour, material, and
/// the settled amount with the other costs.
void RecomputeRepairTotals(Database& db, const QString& repair) {
    Execute(
        db,
        QStringLiteral("UPDATE TWX SET "
                       "WXFY = (SELECT coalesce(sum(GSFY), 0) FROM TWXMX WHERE WXID = :A), "
                       "CLFY = (SELECT coalesce(sum(CLJE), 0) FROM TWXMX WHERE WXID = :B), "
                       "JSJE = (SELECT coalesce(sum(GSFY), 0) + coalesce(sum(CLJE), 0) FROM TWXMX "
                       "WHERE WXID = :D) + coalesce(QTFY, 0) WHERE WXCode = :E"),
        {repair, repair, repair, repair});
}

// prTWX_Add :OPZT,:WXCode,:CLID,:WXDW,:SXDT,:YJDT,:SXLC,:JCR,:SXR,:SXDH,:QCR,:QCDT,:WXFY,
// :CLFY,:QTFY,:JSJE,:GZMS,:Remark — the vehicle arrives as its plate, the shop as its name.
// Sending refuses a vehicle out on a dispatch order or already in the shop; the modes that
// carry items (3, 5, 6) drop the stored ones, which operation 18 then writes anew.
const RowSpec kRepair{
    .table = "TWX",
    .key = "WXCode",
    .what = u"该维修单",
    .columns = "CLID, ZT, WXDW, SXDT, YJDT, QCDT, SXLC, JCR, SXR, SXDH, QCR, WXFY, CLFY, QTFY, "
               "JSJE, GZMS, Remark",
    .required = {{"CLID", u"车牌号不能为空!"}, {"SXDT", u"送修日期不能为空!"}},
    .lookups = {{"WXDW", u"维修单位", "TDW", "DWCode", "DWMC"}},
    .dependents = {{"TWXMX", "WXID = :C"}},
    .deletes = false,
    .prepare =
        [](RowWrite& row) {
            const int requested = RequestedMode(row);
            if (requested == 2) {
                // The sending dialog carries no pick-up: what the order has of it stays.
                row.values.insert(QStringLiteral("ZT"), row.storedValue("ZT").toInt());
                row.values.insert(QStringLiteral("QCDT"),
                                  DateValue(row.storedValue("QCDT").toString()));
                row.values.insert(QStringLiteral("QCR"), row.storedValue("QCR").toString());
                row.values.insert(QStringLiteral("QTFY"), row.storedValue("QTFY").toDouble());
            } else {
                row.values.insert(QStringLiteral("ZT"), requested == 1 ? kRepairOpen : kRepairDone);
            }
        },
    .validate = [](RowWrite& row) -> std::optional<ResultSet> {
        const int requested = RequestedMode(row);
        if (WritesItems(requested) && row.values.value(QStringLiteral("QCDT")).isNull())
            return row.refuse(QStringLiteral("取车日期无效!"));
        const QString plate = row.values.value(QStringLiteral("CLID")).toString();
        const std::optional<QString> vehicle = VehicleCode(row.c.db, plate);
        if (!vehicle) return row.refuse(QStringLiteral("对不起，车辆“%1”不存在！").arg(plate));
        row.values.insert(QStringLiteral("CLID"), *vehicle);
        const bool open = row.storedValue("ZT").toInt() == kRepairOpen;
        if (row.mode == 2 && open && row.storedValue("CLID").toString() != *vehicle)
            return row.refuse(QStringLiteral("对不起，维修中的车辆不能更换！"));
        if (row.mode == 1) {
            if (requested == 1 && HasOpenRepair(row.c.db, *vehicle, QStringLiteral("")))
                return row.refuse(QStringLiteral("对不起，车辆“%1”正在维修中！").arg(plate));
            // Last: sending claims the vehicle by one conditional update, so that a dispatch
            // that took it meanwhile wins (a refusal after it is rolled back with the call).
            const bool free = requested == 1
                                  ? ClaimForRepair(row.c.db, *vehicle)
                                  : VehicleState(row.c.db, *vehicle).toInt() != kVehicleOut;
            if (!free)
                return row.refuse(QStringLiteral("对不起，车辆“%1”已出车，不能送修！").arg(plate));
        }
        return std::nullopt;
    },
    .afterWrite =
        [](RowWrite& row) {
            const int requested = RequestedMode(row);
            const QString vehicle = row.values.value(QStringLiteral("CLID")).toString();
            if ((requested == 3 || requested == 6) && row.storedValue("ZT").toInt() == kRepairOpen)
                ReleaseVehicle(row.c.db, vehicle, row.code);
            if (WritesItems(requested))
                Execute(row.c.db, QStringLiteral("DELETE FROM TWXMX WHERE WXID = :C"), {row.code});
            RecomputeRepairTotals(row.c.db, row.code);
        },
    .beforeDelete = [](RowWrite& row) -> std::optional<ResultSet> {
        if (row.storedValue("ZT").toInt() == kRepairOpen)
            ReleaseVehicle(row.c.db, row.storedValue("CLID").toString(), row.code);
        return std::nullopt;
    },
    .modeOf = RepairRowMode,
    .scope = ScopeSubject::Vehicle,
    .scopeColumn = "CLID",
};

/// A number argument; a value that is no finite number makes the item fail.
double ItemNumber(const ProcedureContext& c, QStringView name) {
    const QVariant value = c.arg(name);
    const double number =
        value.typeId() == QMetaType::QString ? NumberValue(value.toString()) : value.toDouble();
    if (!std::isfinite(number))
        throw DbError(QStringLiteral("%1 is not a number").arg(name.toString()));
    return number;
}

// prTWXMX_Add :WXID,:XMMC,:GSFY,:CLSL,:CLDJ,:CLJE,:SM — one item of the order that
// prTWX_Add answered, numbered in the order received; the order's totals follow. An item
// without a name or of an unknown order fails (and operation 18 undoes the whole order).
ResultSet PrTWXMXAdd(ProcedureContext& c) {
    const QString repair = Arg(c, u"WXID");
    const QString item = Arg(c, u"XMMC");
    const QVariant vehicle =
        ScalarValue(c.db, QStringLiteral("SELECT CLID FROM TWX WHERE WXCode = :C"), {repair});
    if (vehicle.isNull())
        throw DbError(QStringLiteral("repair order %1 does not exist").arg(repair));
    if (!InSessionScope(c, ScopeSubject::Vehicle, vehicle.toString()))
        throw DbError(NoAuthorityMessage());
    if (item.isEmpty()) throw DbError(QStringLiteral("a repair item needs its name"));
    const int number =
        ScalarValue(c.db, QStringLiteral("SELECT coalesce(max(XH), 0) FROM TWXMX WHERE WXID = :C"),
                    {repair})
            .toInt() +
        1;
    Execute(c.db,
            QStringLiteral("INSERT INTO TWXMX (WXID, XH, XMMC, GSFY, CLSL, CLDJ, CLJE, SM) "
                           "VALUES (:A, :B, :C, :D, :E, :F, :G, :H)"),
            {repair, number, item, ItemNumber(c, u"GSFY"), ItemNumber(c, u"CLSL"),
             ItemNumber(c, u"CLDJ"), ItemNumber(c, u"CLJE"), Arg(c, u"SM")});
    RecomputeRepairTotals(c.db, repair);
    return ResultSet();
}

const QString kVehicleJoins =
    QStringLiteral(" JOIN TCar a ON a.CLCode = %1 LEFT JOIN TCode d ON d.ZDCode = a.GSBM "
                   "LEFT JOIN TCode d1 ON d1.ZDCode = a.GSBM1");

/// The order's head under the list's captions, from TWX w, its vehicle and its shop.
QString RepairSelect() {
    return QStringLiteral("SELECT w.WXCode AS 编号, a.CLPH AS 车牌号, d.ZDMC AS 单位, "
                          "d1.ZDMC AS 部门, ") +
           CodeTextSql(QStringLiteral("w.ZT"), kRepairStates) +
           QStringLiteral(
               " AS 状态, w.SXDT AS 送修日期, w.SXLC AS 送修里程, w.WXFY AS 维修费用, "
               "w.CLFY AS 材料费用, w.JSJE AS 结算金额, w.YJDT AS 预计取车日期, "
               "w.QCDT AS 取车日期, w.JCR AS 接车人, w.SXR AS 送修人, w.SXDH AS 送修人电话, "
               "p.DWMC AS 维修单位, w.QCR AS 取车人, w.GZMS AS 故障描述, w.Remark AS 备注, "
               "w.QTFY AS 其它费用, w.CLID, w.ZT FROM TWX w") +
           kVehicleJoins.arg(QStringLiteral("w.CLID")) +
           QStringLiteral(" LEFT JOIN TDW p ON p.DWCode = w.WXDW");
}

// prTWX_Sel 'keyword','user','from','to' -> the repair orders sent in within the period of
// the vehicles the user may see, whose plate, shop, sender or fault holds the keyword.
ResultSet PrTWXSel(ProcedureContext& c) {
    return ListQuery(RepairSelect())
        .rights(VehicleRights(c.db), CallingUser(c, 1))
        .keyword(Arg(c, 0), {"a.CLPH", "p.DWMC", "w.SXR", "w.GZMS"})
        .period("w.SXDT", DateValue(Arg(c, 2)), DateValue(Arg(c, 3)))
        .open(c.db, QStringLiteral("w.SXDT, w.WXCode"));
}

// prTWXid_Sel 'id' -> the order under the list's captions with its vehicle's code (CLID).
ResultSet PrTWXidSel(ProcedureContext& c) {
    return ListQuery(RepairSelect())
        .rights(VehicleRights(c.db), CallingUser(c, 1))
        .where(QStringLiteral("w.WXCode = :Id"))
        .bind(QStringLiteral("Id"), Arg(c, 0))
        .open(c.db, QStringLiteral("w.WXCode"));
}

// prTWXMX_Sel 'id' -> the order's items in their order: WXXM, CLSL, CLDJ, CLJE, GSFY, SM.
ResultSet PrTWXMXSel(ProcedureContext& c) {
    return ListQuery(QStringLiteral("SELECT m.XMMC AS WXXM, m.CLSL, m.CLDJ, m.CLJE, m.GSFY, m.SM, "
                                    "m.XH FROM TWXMX m JOIN TWX w ON w.WXCode = m.WXID "
                                    "JOIN TCar a ON a.CLCode = w.CLID"))
        .rights(VehicleRights(c.db), CallingUser(c, 1))
        .where(QStringLiteral("m.WXID = :Id"))
        .bind(QStringLiteral("Id"), Arg(c, 0))
        .open(c.db, QStringLiteral("m.XH"));
}

// prTWXXMCL_Sel 'vehicle' -> the known repair items for the item grid's drop-down:
// XMMC, DJ (material), YJVa (labour), XMID, ZJM.
ResultSet PrTWXXMCLSel(ProcedureContext& c) {
    return ListQuery(QStringLiteral("SELECT i.XMMC, i.DJ, i.YJVa, i.XMID, i.ZJM FROM TWXXM i"))
        .where(QStringLiteral("i.BZ = :Category"))
        .bind(QStringLiteral("Category"), false)
        .open(c.db, QStringLiteral("i.ZJM, i.XMMC, i.XMID"));
}

// prTWXD_Sel 'id' -> the repair order form: the head's fields on every row, one row per
// item (one row without items); no row for an unknown order.
ResultSet PrTWXDSel(ProcedureContext& c) {
    return ListQuery(
               QStringLiteral(
                   "SELECT w.WXCode AS 编号, a.CLPH AS 车牌号, d.ZDMC AS 单位, d1.ZDMC AS 部门, "
                   "p.DWMC AS 维修单位, w.SXDT AS 送修日期, w.SXLC AS 送修里程, w.SXR AS 送修人, "
                   "w.SXDH AS 送修人电话, w.JCR AS 接车人, w.YJDT AS 预计取车日期, "
                   "w.QCDT AS 取车日期, w.QCR AS 取车人, w.GZMS AS 故障描述, "
                   "w.WXFY AS 维修费用, w.CLFY AS 材料费用, w.QTFY AS 其它费用, "
                   "w.JSJE AS 结算金额, w.Remark AS 备注, m.XMMC AS 维修项目, "
                   "m.CLSL AS 材料数量, m.CLDJ AS 材料单价, m.CLJE AS 材料费, m.GSFY AS 工时费, "
                   "coalesce(m.CLJE, 0) + coalesce(m.GSFY, 0) AS 合计, m.SM AS 摘要 FROM TWX w") +
               kVehicleJoins.arg(QStringLiteral("w.CLID")) +
               QStringLiteral(" LEFT JOIN TDW p ON p.DWCode = w.WXDW "
                              "LEFT JOIN TWXMX m ON m.WXID = w.WXCode"))
        .rights(VehicleRights(c.db), CallingUser(c, 1))
        .where(QStringLiteral("w.WXCode = :Id"))
        .bind(QStringLiteral("Id"), Arg(c, 0))
        .open(c.db, QStringLiteral("m.XH"));
}

// ---- what falls due ----

/// A date column's value as a date (the engines answer a date or its ISO text).
QDate DateOf(const QVariant& value) {
    return value.typeId() == QMetaType::QDate
               ? value.toDate()
               : QDate::fromString(value.toString().left(10), Qt::ISODate);
}

// prTCarDue_Sel 'user'[,'vehicle'] -> what falls due on the vehicles the user may see: for
// every repair item with a warning kind (1 mileage, 2 months) the vehicle's latest repair
// that included it gives the next odometer reading or date; the latest maintenance and the
// vehicle's maintenance interval give the next maintenance reading. Columns CLID, 车牌号,
// 单位, 部门, 提醒项目, 预警类别, 上次日期, 上次里程, 到期日期, 到期里程, 当前里程.
ResultSet PrTCarDueSel(ProcedureContext& c) {
    const QString user = CallingUser(c, 0);
    const QString vehicle = Arg(c, 1);
    ResultSet due({QStringLiteral("CLID"), U(u"车牌号"), U(u"单位"), U(u"部门"), U(u"提醒项目"),
                   U(u"预警类别"), U(u"上次日期"), U(u"上次里程"), U(u"到期日期"), U(u"到期里程"),
                   U(u"当前里程")});
    const auto narrow = [&](ListQuery& list, const char* column) -> ListQuery& {
        list.rights(VehicleRights(c.db), user);
        if (!vehicle.isEmpty())
            list.where(QStringLiteral("%1 = :Vehicle").arg(QLatin1String(column)))
                .bind(QStringLiteral("Vehicle"), vehicle);
        return list;
    };
    ListQuery items(
        QStringLiteral(
            "SELECT w.CLID, a.CLPH, d.ZDMC, d1.ZDMC, i.XMMC, i.YJLX, i.YJVa, "
            "coalesce(w.QCDT, w.SXDT), w.SXLC, a.LCDQ FROM TWXMX m JOIN TWX w ON w.WXCode = m.WXID "
            "JOIN TWXXM i ON i.XMMC = m.XMMC AND i.BZ = :Category AND i.YJLX IN (1, 2) AND i.YJVa "
            "> 0") +
        kVehicleJoins.arg(QStringLiteral("w.CLID")));
    items.bind(QStringLiteral("Category"), false);
    const ResultSet repaired =
        narrow(items, "w.CLID")
            .open(c.db, QStringLiteral("a.CLPH, w.CLID, i.XMMC, coalesce(w.QCDT, w.SXDT) DESC, "
                                       "w.SXLC DESC, w.WXCode DESC"));
    QString last;
    for (int r = 0; r < repaired.rowCount(); ++r) {
        const QString key =
            repaired.value(r, 0).toString() + QLatin1Char('\n') + repaired.value(r, 4).toString();
        if (key == last) continue; // an earlier repair of the same item
        last = key;
        const bool byMileage = repaired.value(r, 5).toInt() == 1;
        const double value = repaired.value(r, 6).toDouble();
        const QDate on = DateOf(repaired.value(r, 7));
        const double reading = repaired.value(r, 8).toDouble();
        due.addRow({repaired.value(r, 0), repaired.value(r, 1), repaired.value(r, 2),
                    repaired.value(r, 3), repaired.value(r, 4),
                    byMileage ? U(u"行驶里程") : U(u"使用时间"), on, reading,
                    byMileage || !on.isValid() ? QVariant() : QVariant(on.addMonths(int(value))),
                    byMileage ? QVariant(reading + value) : QVariant(), repaired.value(r, 9)});
    }
    ListQuery maintained(
        QStringLiteral("SELECT y.CLID, a.CLPH, d.ZDMC, d1.ZDMC, y.BYDT, y.BYLC, a.BYJG, a.LCDQ "
                       "FROM TCLBY y") +
        kVehicleJoins.arg(QStringLiteral("y.CLID")));
    maintained.where(QStringLiteral("a.BYJG > 0"));
    const ResultSet latest = narrow(maintained, "y.CLID")
                                 .open(c.db, QStringLiteral("a.CLPH, y.CLID, y.BYDT DESC, "
                                                            "y.BYLC DESC, y.BYCode DESC"));
    last.clear();
    for (int r = 0; r < latest.rowCount(); ++r) {
        if (latest.value(r, 0).toString() == last) continue;
        last = latest.value(r, 0).toString();
        const double reading = latest.value(r, 5).toDouble();
        due.addRow({latest.value(r, 0), latest.value(r, 1), latest.value(r, 2), latest.value(r, 3),
                    U(u"车辆保养"), U(u"保养间隔"), DateOf(latest.value(r, 4)), reading, QVariant(),
                    reading + latest.value(r, 6).toDouble(), latest.value(r, 7)});
    }
    return due;
}

// ---- routine maintenance (TCLBY) ----

// prTBY_Add :Op,:BYCode,:CLID,:BYDT,:BYJE,:BYXM,:BYLC,:JBR,:BYDW,:Remark — the vehicle as
// its plate, the maintenance unit as its name.
const RowSpec kMaintenance{
    .table = "TCLBY",
    .key = "BYCode",
    .mode = "Op",
    .what = u"该保养单",
    .columns = "CLID, BYDT, BYJE, BYXM, BYLC, JBR, BYDW, Remark",
    .required = {{"CLID", u"车牌号不能为空!"}, {"BYDT", u"保养日期不能为空!"}},
    .lookups = {{"CLID", u"车辆", "TCar", "CLCode", "CLPH"},
                {"BYDW", u"保养单位", "TDW", "DWCode", "DWMC"}},
    .scope = ScopeSubject::Vehicle,
    .scopeColumn = "CLID",
};

QString MaintenanceSelect() {
    return QStringLiteral("SELECT y.BYCode AS 编号, a.CLPH AS 车牌号, d.ZDMC AS 单位, "
                          "d1.ZDMC AS 部门, y.BYDT AS 保养日期, y.BYLC AS 保养里程, "
                          "y.BYJE AS 保养金额, y.BYXM AS 保养项目, p.DWMC AS 保养单位, "
                          "y.JBR AS 经办人, y.Remark AS 备注, y.CLID FROM TCLBY y") +
           kVehicleJoins.arg(QStringLiteral("y.CLID")) +
           QStringLiteral(" LEFT JOIN TDW p ON p.DWCode = y.BYDW");
}

// prTBY_Sel 'keyword','user','from','to' -> maintenance within the period of the vehicles
// the user may see, whose plate, items or unit holds the keyword.
ResultSet PrTBYSel(ProcedureContext& c) {
    return ListQuery(MaintenanceSelect())
        .rights(VehicleRights(c.db), CallingUser(c, 1))
        .keyword(Arg(c, 0), {"a.CLPH", "y.BYXM", "p.DWMC"})
        .period("y.BYDT", DateValue(Arg(c, 2)), DateValue(Arg(c, 3)))
        .open(c.db, QStringLiteral("y.BYDT, y.BYCode"));
}

// prTBYid_Sel 'id' -> one maintenance record under the list's captions with CLID.
ResultSet PrTBYidSel(ProcedureContext& c) {
    return ListQuery(MaintenanceSelect())
        .rights(VehicleRights(c.db), CallingUser(c, 1))
        .where(QStringLiteral("y.BYCode = :Id"))
        .bind(QStringLiteral("Id"), Arg(c, 0))
        .open(c.db, QStringLiteral("y.BYCode"));
}

// ---- second-level maintenance (TCLWF) ----

// prTWF_Add :Op,:WFCode,:CLid,:PDDJ,:WFDT,:XCDt,:WFJE,:WFDW,:JBDT,:JBR,:WFMS,:Remark —
// the vehicle as its plate, the grade as its dictionary name, the unit as its name.
const RowSpec kSecondLevel{
    .table = "TCLWF",
    .key = "WFCode",
    .mode = "Op",
    .what = u"该二维记录",
    .columns = "CLid, PDDJ, WFDT, XCDt, WFJE, WFDW, JBDT, JBR, WFMS, Remark",
    .required = {{"CLid", u"车牌号不能为空!"},
                 {"WFDT", u"维护日期不能为空!"},
                 {"XCDt", u"下次维护日期不能为空!"}},
    .lookups = {{"CLid", u"车辆", "TCar", "CLCode", "CLPH"},
                Dictionary("PDDJ", u"评定等级", "PDDJ"),
                {"WFDW", u"单位名称", "TDW", "DWCode", "DWMC"}},
    .scope = ScopeSubject::Vehicle,
    .scopeColumn = "CLid",
};

QString SecondLevelSelect() {
    return QStringLiteral("SELECT f.WFCode AS 编号, a.CLPH AS 车牌号, "
                          "coalesce(d1.ZDMC, d.ZDMC) AS 归属部门, f.WFJE AS 维护金额, "
                          "g.ZDMC AS 评定等级, f.WFDT AS 维护日期, f.XCDt AS 下次维护日期, "
                          "f.WFMS AS 维护描述, p.DWMC AS 单位名称, f.JBDT AS 经办日期, "
                          "f.JBR AS 经办人, f.Remark AS 备注, d.ZDMC AS 单位, f.CLid AS CLID "
                          "FROM TCLWF f") +
           kVehicleJoins.arg(QStringLiteral("f.CLid")) +
           QStringLiteral(" LEFT JOIN TDW p ON p.DWCode = f.WFDW "
                          "LEFT JOIN TCode g ON g.ZDCode = f.PDDJ");
}

// prTWF_Sel 'keyword','user','from','to' -> second-level maintenance within the period (of
// the maintenance date) of the vehicles the user may see.
ResultSet PrTWFSel(ProcedureContext& c) {
    return ListQuery(SecondLevelSelect())
        .rights(VehicleRights(c.db), CallingUser(c, 1))
        .keyword(Arg(c, 0), {"a.CLPH", "f.WFMS", "p.DWMC"})
        .period("f.WFDT", DateValue(Arg(c, 2)), DateValue(Arg(c, 3)))
        .open(c.db, QStringLiteral("f.WFDT, f.WFCode"));
}

// prTWFID_Sel 'id' -> one record under the list's captions with CLID.
ResultSet PrTWFIDSel(ProcedureContext& c) {
    return ListQuery(SecondLevelSelect())
        .rights(VehicleRights(c.db), CallingUser(c, 1))
        .where(QStringLiteral("f.WFCode = :Id"))
        .bind(QStringLiteral("Id"), Arg(c, 0))
        .open(c.db, QStringLiteral("f.WFCode"));
}

} // namespace

void RegisterRepairProcedures() {
    const auto write = ProcedureAccess::Write;
    const auto read = ProcedureAccess::ReadOnly;
    RegisterProcedure(QStringLiteral("prTWX_Add"), RowProcedure(kRepair), write);
    RegisterProcedure(QStringLiteral("prTWXMX_Add"), PrTWXMXAdd, write);
    RegisterProcedure(QStringLiteral("prTWX_Sel"), PrTWXSel, read);
    RegisterProcedure(QStringLiteral("prTWXid_Sel"), PrTWXidSel, read);
    RegisterProcedure(QStringLiteral("prTWXMX_Sel"), PrTWXMXSel, read);
    RegisterProcedure(QStringLiteral("prTWXXMCL_Sel"), PrTWXXMCLSel, read);
    RegisterProcedure(QStringLiteral("prTWXD_Sel"), PrTWXDSel, read);
    RegisterProcedure(QStringLiteral("prTCarDue_Sel"), PrTCarDueSel, read);
    RegisterProcedure(QStringLiteral("prTBY_Add"), RowProcedure(kMaintenance), write);
    RegisterProcedure(QStringLiteral("prTBY_Sel"), PrTBYSel, read);
    RegisterProcedure(QStringLiteral("prTBYid_Sel"), PrTBYidSel, read);
    RegisterProcedure(QStringLiteral("prTWF_Add"), RowProcedure(kSecondLevel), write);
    RegisterProcedure(QStringLiteral("prTWF_Sel"), PrTWFSel, read);
    RegisterProcedure(QStringLiteral("prTWFID_Sel"), PrTWFIDSel, read);
    RegisterDeleteTable(kDeleteMaintenance, [](ProcedureContext& c, const QString& code) {
        return DeleteRowByCode(c, kMaintenance, code);
    });
    RegisterDeleteTable(kDeleteRepair, [](ProcedureContext& c, const QString& code) {
        return DeleteRowByCode(c, kRepair, code);
    });
    RegisterDeleteTable(kDeleteSecondLevel, [](ProcedureContext& c, const QString& code) {
        return DeleteRowByCode(c, kSecondLevel, code);
    });
}

} // namespace fleet::db
