// The reports (prQ…): sums over the records of a period, one statement each, narrowed to the
// vehicles, drivers or cards the user may see. Filters arrive as the names the screens show
// and match anywhere in the name; an empty filter or an empty date (the day zero an empty
// box sends) leaves it open.
//
// A record counts in the period of the date its own list shows and filters by: a trip by
// its departure (用车时间; only returned trips, whose distance and money are known, and the
// whole trip, also when it comes back after the period's end), a refuelling by its date, a
// repair by the day it was sent in, maintenance, fees, fines and supplies by their day, an
// insurance policy by the day it was handled (经办日期), a licence by its first valid day, a
// card's recharge by its day. Each report lists only the vehicles (drivers, units, cards)
// that have records in the period.
//
// Trips are the dispatch orders (TCLPC) and the older trips with their cost returns (TCC
// with TSC). A dispatch return records income (收入费用) and an outlay (支出费用): the income
// is 运营金额, the outlay 其它费用; commission, fuel and tolls come from cost returns only.
// 实际收入 is 运营金额 less the four costs.

#include "BusinessProcedures.h"

#include "FuelProcedures.h"
#include "ProcedureKit.h"

#include <QDate>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace fleet::db {

namespace {

using namespace proc;

QString U(const char16_t* text) {
    return QString::fromUtf16(text);
}

QString Round2(const QString& expression) {
    return QStringLiteral("ROUND(CAST(%1 AS NUMERIC), 2)").arg(expression);
}

// ---- periods and filters ----

/// A period from two date texts: its first day and the day after its last, each null when
/// its box was empty. Both date and date-time columns compare as `>= :From AND < :Until`.
struct Period {
    QVariant from, until;

    /// " AND column within the period" for `column`, or nothing for an open period.
    QString in(const char* column) const {
        QString sql;
        if (!from.isNull()) sql += QStringLiteral(" AND %1 >= :From").arg(QLatin1String(column));
        if (!until.isNull()) sql += QStringLiteral(" AND %1 < :Until").arg(QLatin1String(column));
        return sql;
    }
    /// " AND column before the period" (records brought forward), or a condition that holds
    /// for nothing when the period is open at its start.
    QString before(const char* column) const {
        if (from.isNull()) return QStringLiteral(" AND 1 = 0");
        return QStringLiteral(" AND %1 < :From").arg(QLatin1String(column));
    }
    void bindTo(ListQuery& query) const {
        if (!from.isNull()) query.bind(QStringLiteral("From"), from);
        if (!until.isNull()) query.bind(QStringLiteral("Until"), until);
    }
};

Period PeriodOf(const QString& first, const QString& last) {
    Period p;
    p.from = DateValue(first);
    const QVariant to = DateValue(last);
    if (!to.isNull())
        p.until = QDate::fromString(to.toString(), Qt::ISODate)
                      .addDays(1)
                      .toString(QStringLiteral("yyyy-MM-dd"));
    return p;
}

Period PeriodOf(const ProcedureContext& c, int firstIndex) {
    return PeriodOf(Arg(c, firstIndex), Arg(c, firstIndex + 1));
}

/// Narrows `query` to rows whose `column` holds `text` (nothing when empty).
void Containing(ListQuery& query, const char* column, const QString& text, const char* name) {
    if (text.isEmpty()) return;
    query
        .where(QStringLiteral("%1 LIKE :%2%3")
                   .arg(QLatin1String(column), QLatin1String(name), QString::fromUtf16(kEscape)))
        .bind(QLatin1String(name), ContainsPattern(text));
}

// The rights conditions name the user as :RightsUser. They are asked once per vehicle
// (driver, card) in an uncorrelated IN, not once per record: on SQLite a rights function in a
// correlated EXISTS runs its own query for every row it is asked about.

/// "column IN (the vehicles the user may see)".
QString VisibleVehicle(Database& db, const char* column) {
    return QStringLiteral("%1 IN (SELECT a.CLCode FROM TCar a WHERE %2)")
        .arg(QLatin1String(column), VehicleRights(db));
}

/// "column IN (the drivers the user may see)".
QString VisibleDriver(Database& db, const char* column) {
    return QStringLiteral("%1 IN (SELECT j.JSCode FROM TJSY j WHERE %2)")
        .arg(QLatin1String(column),
             RightsCondition(QStringLiteral("j.BMID"), QStringLiteral("j.BMID1"),
                             SystemFlag(db, "SysSJQX")));
}

// ---- trips ----

/// Hours between two date-time columns, 0 when the second is missing or earlier.
QString HoursBetween(Engine engine, const char* from, const char* to) {
    const QString span = engine == Engine::SQLite
                             ? QStringLiteral("(julianday(%2) - julianday(%1)) * 24")
                             : QStringLiteral("EXTRACT(EPOCH FROM (%2 - %1)) / 3600.0");
    return QStringLiteral("CASE WHEN %2 > %1 THEN %3 ELSE 0 END")
        .arg(QLatin1String(from), QLatin1String(to),
             span.arg(QLatin1String(from), QLatin1String(to)));
}

/// The returned trips of the period on the vehicles the user may see (:RightsUser), one row
/// each: vehicle v, using unit (a code; the vehicle's unit when the trip names none), driver
/// code and name, distance km, income, commission tc, fuel, toll, other and the hours out.
QString Trips(Database& db, const Period& p) {
    const Engine engine = db.engine();
    return QStringLiteral(
               "SELECT p.PCCL AS v, CASE WHEN coalesce(p.YCDW, '') = '' THEN a.GSBM ELSE "
               "p.YCDW END AS unit, coalesce(p.SJID, '') AS driver, coalesce(p.PCSJMC, '') AS "
               "drivername, p.SCEnLC - p.SCBeLC AS km, p.SCSRJE AS income, 0 AS tc, 0 AS fuel, "
               "0 AS toll, p.SCZCJE AS other, %1 AS hours FROM TCLPC p JOIN TCar a ON "
               "a.CLCode = p.PCCL WHERE p.ISCLZT = 0%2 AND %3 ")
               .arg(HoursBetween(engine, "p.YCBedt", "p.SCDT"), p.in("p.YCBedt"),
                    VisibleVehicle(db, "p.PCCL")) +
           QStringLiteral(
               "UNION ALL SELECT c.CLID, a.GSBM, coalesce(c.SJID, ''), '', "
               "CASE WHEN s.SCLC > c.CCLC THEN s.SCLC - c.CCLC ELSE 0 END, s.YYJE, s.SJTC, "
               "s.RYFY, s.LQFY, s.QTFY, %1 FROM TCC c JOIN TSC s ON s.CCCode = c.CCCode "
               "JOIN TCar a ON a.CLCode = c.CLID WHERE c.LX = 1%2 AND %3")
               .arg(HoursBetween(engine, "c.CCDT", "s.SCDT"), p.in("c.CCDT"),
                    VisibleVehicle(db, "c.CLID"));
}

/// The trips grouped by `key` (a column of Trips) as t: key, n, km, income, tc, fuel, toll,
/// other, hours.
QString GroupedTrips(Database& db, const Period& p, const char* key) {
    return QStringLiteral("(SELECT x.%1 AS k, count(*) AS n, sum(x.km) AS km, "
                          "sum(x.income) AS income, sum(x.tc) AS tc, sum(x.fuel) AS fuel, "
                          "sum(x.toll) AS toll, sum(x.other) AS other, sum(x.hours) AS hours "
                          "FROM (%2) x GROUP BY x.%1) t")
        .arg(QLatin1String(key), Trips(db, p));
}

/// The money columns of the departure reports over the grouped trips t.
QString TripMoney() {
    return Round2(QStringLiteral("t.income")) + QStringLiteral(" AS 运营金额, ") +
           Round2(QStringLiteral("t.tc")) + QStringLiteral(" AS 司机提成, ") +
           Round2(QStringLiteral("t.fuel")) + QStringLiteral(" AS 燃油费用, ") +
           Round2(QStringLiteral("t.toll")) + QStringLiteral(" AS 路桥费用, ") +
           Round2(QStringLiteral("t.other")) + QStringLiteral(" AS 其它费用, ") +
           Round2(QStringLiteral("t.income - t.tc - t.fuel - t.toll - t.other")) +
           QStringLiteral(" AS 实际收入");
}

// prQCLCC_Sel 'unit','plate','first','last','user' -> per vehicle: 车牌号, 单位, 出车次数,
// 实际行程, 运营金额, 司机提成, 燃油费用, 路桥费用, 其它费用, 实际收入.
ResultSet PrQCLCCSel(ProcedureContext& c) {
    const Period p = PeriodOf(c, 2);
    ListQuery query(QStringLiteral("SELECT a.CLPH AS 车牌号, d.ZDMC AS 单位, t.n AS 出车次数, ") +
                    Round2(QStringLiteral("t.km")) + QStringLiteral(" AS 实际行程, ") +
                    TripMoney() + QStringLiteral(" FROM ") + GroupedTrips(c.db, p, "v") +
                    QStringLiteral(" JOIN TCar a ON a.CLCode = t.k "
                                   "LEFT JOIN TCode d ON d.ZDCode = a.GSBM"));
    p.bindTo(query);
    query.bind(QStringLiteral("RightsUser"), CallingUser(c, 4));
    Containing(query, "d.ZDMC", Arg(c, 0), "Unit");
    Containing(query, "a.CLPH", Arg(c, 1), "Plate");
    return query.open(c.db, QStringLiteral("a.CLPH"));
}

// prQCLCCSYBM_Sel 'unit','first','last','user' -> per using unit (the order's 用车单位, else
// its vehicle's unit): 单位, 出车次数, 实际行程 and the money columns of prQCLCC_Sel.
ResultSet PrQCLCCSYBMSel(ProcedureContext& c) {
    const Period p = PeriodOf(c, 1);
    ListQuery query(QStringLiteral("SELECT coalesce(u.ZDMC, '') AS 单位, t.n AS 出车次数, ") +
                    Round2(QStringLiteral("t.km")) + QStringLiteral(" AS 实际行程, ") +
                    TripMoney() + QStringLiteral(" FROM ") + GroupedTrips(c.db, p, "unit") +
                    QStringLiteral(" LEFT JOIN TCode u ON u.ZDCode = t.k"));
    p.bindTo(query);
    query.bind(QStringLiteral("RightsUser"), CallingUser(c, 3));
    Containing(query, "u.ZDMC", Arg(c, 0), "Unit");
    return query.open(c.db, QStringLiteral("1"));
}

// prQJSYCC_Sel 'driver','first','last','user' -> per driver of the trips (a name that is no
// driver's counts under that name): 驾驶员, 部门名称 (the driver's department, else unit),
// 出车次数, 里程数, 出车工时 (hours from departure to return).
ResultSet PrQJSYCCSel(ProcedureContext& c) {
    const Period p = PeriodOf(c, 1);
    const QString trips =
        QStringLiteral("(SELECT CASE WHEN j.JSCode IS NULL THEN 'N' || x.drivername ELSE "
                       "'C' || j.JSCode END AS who, x.* FROM (%1) x LEFT JOIN TJSY j ON "
                       "j.JSCode = x.driver)")
            .arg(Trips(c.db, p));
    ListQuery query(
        QStringLiteral("SELECT coalesce(j.JSMC, t.drivername) AS 驾驶员, "
                       "coalesce(d1.ZDMC, d.ZDMC, '') AS 部门名称, t.n AS 出车次数, ") +
        Round2(QStringLiteral("t.km")) + QStringLiteral(" AS 里程数, ") +
        Round2(QStringLiteral("t.hours")) +
        QStringLiteral(" AS 出车工时 FROM (SELECT y.who, min(y.driver) AS driver, "
                       "min(y.drivername) AS drivername, count(*) AS n, sum(y.km) AS km, "
                       "sum(y.hours) AS hours FROM ") +
        trips +
        QStringLiteral(" y GROUP BY y.who) t LEFT JOIN TJSY j ON j.JSCode = t.driver "
                       "LEFT JOIN TCode d ON d.ZDCode = j.BMID "
                       "LEFT JOIN TCode d1 ON d1.ZDCode = j.BMID1"));
    p.bindTo(query);
    query.bind(QStringLiteral("RightsUser"), CallingUser(c, 3));
    Containing(query, "coalesce(j.JSMC, t.drivername)", Arg(c, 0), "Driver");
    return query.open(c.db, QStringLiteral("1"));
}

// ---- violations ----

// prQJSYWZ_Sel 'unit','driver','first','last','user' -> per driver of the violations on the
// vehicles the user may see: 驾驶员, 单位 (the driver's), 违章次数, 扣分, 罚款金额.
ResultSet PrQJSYWZSel(ProcedureContext& c) {
    const Period p = PeriodOf(c, 2);
    ListQuery query(
        QStringLiteral("SELECT coalesce(j.JSMC, '') AS 驾驶员, coalesce(d.ZDMC, '') AS 单位, "
                       "t.n AS 违章次数, t.points AS 扣分, ") +
        Round2(QStringLiteral("t.fine")) +
        QStringLiteral(
            " AS 罚款金额 FROM (SELECT coalesce(w.SJID, '') AS k, count(*) AS n, "
            "coalesce(sum(w.KF), 0) AS points, sum(w.FKJE) AS fine FROM TCLWZ w WHERE ") +
        VisibleVehicle(c.db, "w.CLID") + p.in("w.WZDT") +
        QStringLiteral(" GROUP BY coalesce(w.SJID, '')) t LEFT JOIN TJSY j ON j.JSCode = t.k "
                       "LEFT JOIN TCode d ON d.ZDCode = j.BMID"));
    p.bindTo(query);
    query.bind(QStringLiteral("RightsUser"), CallingUser(c, 4));
    Containing(query, "d.ZDMC", Arg(c, 0), "Unit");
    Containing(query, "j.JSMC", Arg(c, 1), "Driver");
    return query.open(c.db, QStringLiteral("1"));
}

// ---- fuel and repairs per vehicle ----

/// The vehicle's unit, type and brand over a.
const char* const kVehicleDescription =
    " JOIN TCar a ON a.CLCode = t.k LEFT JOIN TCode d ON d.ZDCode = a.GSBM "
    "LEFT JOIN TCarZL z ON z.CLID = a.CLCode LEFT JOIN TCode lx ON lx.ZDCode = z.CLLX "
    "LEFT JOIN TCode pp ON pp.ZDCode = z.CLPP";

/// The refuellings of the period grouped per vehicle as `alias`: k, n, litres, amount,
/// distance (the chain's distance of each refuelling, from the previous reading) and used
/// (the fuel that covered that distance).
QString Refuellings(const Period& p, const char* alias) {
    return QStringLiteral("(SELECT j.CLID AS k, count(*) AS n, sum(j.SL) AS litres, "
                          "sum(j.JYJE) AS amount, sum(j.SCXC) AS distance, "
                          "sum(CASE WHEN j.SCXC > 0 THEN j.SCJY ELSE 0 END) AS used "
                          "FROM TJY j WHERE 1 = 1%1 GROUP BY j.CLID) %2")
        .arg(p.in("j.JYDT"), QLatin1String(alias));
}

/// Narrows a per-vehicle report to the user's vehicles and the unit and plate filters.
ResultSet OpenPerVehicle(ProcedureContext& c, ListQuery& query, const Period& p) {
    p.bindTo(query);
    Containing(query, "d.ZDMC", Arg(c, 0), "Unit");
    Containing(query, "a.CLPH", Arg(c, 1), "Plate");
    return query.rights(VisibleVehicle(c.db, "t.k"), CallingUser(c, 4))
        .open(c.db, QStringLiteral("a.CLPH"));
}

// prQCLJY_Sel 'unit','plate','first','last','user' -> per vehicle with refuellings: 车牌号,
// 单位, 车辆类型, 品牌型号, 加油次数, 百公里耗油定额 (the vehicle's CLHY), 百公里耗油 (fuel
// used per 100 km of the refuellings' distances), 定额加油量 (quota × 车辆行程 / 100),
// 实际加油量, 加油量差额 (actual less quota), 车辆行程, 加油平均价, 加油金额.
ResultSet PrQCLJYSel(ProcedureContext& c) {
    const Period p = PeriodOf(c, 2);
    const QString quota = QStringLiteral("coalesce(z.CLHY, 0)");
    ListQuery query(
        QStringLiteral("SELECT a.CLPH AS 车牌号, d.ZDMC AS 单位, lx.ZDMC AS 车辆类型, "
                       "pp.ZDMC AS 品牌型号, t.n AS 加油次数, ") +
        Round2(quota) + QStringLiteral(" AS 百公里耗油定额, ") +
        Round2(QStringLiteral("CASE WHEN t.distance > 0 THEN t.used * 100.0 / t.distance "
                              "ELSE 0 END")) +
        QStringLiteral(" AS 百公里耗油, ") +
        Round2(QStringLiteral("%1 * t.distance / 100.0").arg(quota)) +
        QStringLiteral(" AS 定额加油量, ") + Round2(QStringLiteral("t.litres")) +
        QStringLiteral(" AS 实际加油量, ") +
        Round2(QStringLiteral("t.litres - %1 * t.distance / 100.0").arg(quota)) +
        QStringLiteral(" AS 加油量差额, ") + Round2(QStringLiteral("t.distance")) +
        QStringLiteral(" AS 车辆行程, ") +
        Round2(QStringLiteral("CASE WHEN t.litres > 0 THEN t.amount / t.litres ELSE 0 END")) +
        QStringLiteral(" AS 加油平均价, ") + Round2(QStringLiteral("t.amount")) +
        QStringLiteral(" AS 加油金额 FROM ") + Refuellings(p, "t") +
        QLatin1String(kVehicleDescription));
    return OpenPerVehicle(c, query, p);
}

// prQCLWX_Sel 'unit','plate','first','last','user' -> per vehicle with repairs sent in
// within the period: 车牌号, 单位, 车辆类型, 品牌型号, 维修次数, 百公里维修费用 (settled
// amount per 100 km of 车辆行程), 车辆行程 (as in prQCLJY_Sel), 工时费用, 材料费用, 结算费用.
ResultSet PrQCLWXSel(ProcedureContext& c) {
    const Period p = PeriodOf(c, 2);
    ListQuery query(
        QStringLiteral("SELECT a.CLPH AS 车牌号, d.ZDMC AS 单位, lx.ZDMC AS 车辆类型, "
                       "pp.ZDMC AS 品牌型号, t.n AS 维修次数, ") +
        Round2(QStringLiteral("CASE WHEN r.distance > 0 THEN t.settled * 100.0 / r.distance "
                              "ELSE 0 END")) +
        QStringLiteral(" AS 百公里维修费用, ") + Round2(QStringLiteral("coalesce(r.distance, 0)")) +
        QStringLiteral(" AS 车辆行程, ") + Round2(QStringLiteral("t.labour")) +
        QStringLiteral(" AS 工时费用, ") + Round2(QStringLiteral("t.material")) +
        QStringLiteral(" AS 材料费用, ") + Round2(QStringLiteral("t.settled")) +
        QStringLiteral(" AS 结算费用 FROM (SELECT w.CLID AS k, count(*) AS n, "
                       "sum(w.WXFY) AS labour, sum(w.CLFY) AS material, sum(w.JSJE) AS settled "
                       "FROM TWX w WHERE 1 = 1") +
        p.in("w.SXDT") + QStringLiteral(" GROUP BY w.CLID) t") +
        QLatin1String(kVehicleDescription) + QStringLiteral(" LEFT JOIN ") + Refuellings(p, "r") +
        QStringLiteral(" ON r.k = t.k"));
    return OpenPerVehicle(c, query, p);
}

// prQCLWXMX_Sel 'plate','repair item','first','last','user' -> one row per item of the
// repairs sent in within the period: 送修日期, 车牌号, 单位, 部门, 送修人, 送修人电话,
// 维修项目, 材料费, 工时费, 小计, 摘要.
ResultSet PrQCLWXMXSel(ProcedureContext& c) {
    const Period p = PeriodOf(c, 2);
    ListQuery query(QStringLiteral("SELECT w.SXDT AS 送修日期, a.CLPH AS 车牌号, d.ZDMC AS 单位, "
                                   "d1.ZDMC AS 部门, w.SXR AS 送修人, w.SXDH AS 送修人电话, "
                                   "m.XMMC AS 维修项目, ") +
                    Round2(QStringLiteral("coalesce(m.CLJE, 0)")) + QStringLiteral(" AS 材料费, ") +
                    Round2(QStringLiteral("coalesce(m.GSFY, 0)")) + QStringLiteral(" AS 工时费, ") +
                    Round2(QStringLiteral("coalesce(m.CLJE, 0) + coalesce(m.GSFY, 0)")) +
                    QStringLiteral(" AS 小计, m.SM AS 摘要 FROM TWXMX m JOIN TWX w ON "
                                   "w.WXCode = m.WXID JOIN TCar a ON a.CLCode = w.CLID "
                                   "LEFT JOIN TCode d ON d.ZDCode = a.GSBM "
                                   "LEFT JOIN TCode d1 ON d1.ZDCode = a.GSBM1"));
    if (!p.from.isNull()) query.where(QStringLiteral("w.SXDT >= :From"));
    if (!p.until.isNull()) query.where(QStringLiteral("w.SXDT < :Until"));
    p.bindTo(query);
    Containing(query, "a.CLPH", Arg(c, 0), "Plate");
    Containing(query, "m.XMMC", Arg(c, 1), "Item");
    return query.rights(VisibleVehicle(c.db, "w.CLID"), CallingUser(c, 4))
        .open(c.db, QStringLiteral("w.SXDT, a.CLPH, w.WXCode, m.XH"));
}

// ---- costs: result-built columns ----

/// A report whose figure columns come from the result: rows of (key texts..., kind, amount)
/// become one row per key with one column per kind whose amounts are not all zero (in
/// `kinds` order, then the others by name, at most `maxKinds` with the rest under
/// `restName`) and a total. Rows arrive ordered by their key.
struct Pivot {
    QStringList keyNames;
    QStringList kinds;
    int maxKinds = 100;
    QString restName;
    QString totalName = QStringLiteral("合计");
    /// Names of extra figure columns that `extra` fills per key, between keys and kinds.
    QStringList extraNames;

    ResultSet build(const ResultSet& rows,
                    const std::function<QVariantList(const QStringList& key)>& extra = {}) const {
        const int keyCount = int(keyNames.size());
        std::vector<QStringList> keys;
        std::vector<std::map<QString, double>> amounts;
        std::map<QString, double> kindTotals;
        for (int r = 0; r < rows.rowCount(); ++r) {
            QStringList key;
            for (int k = 0; k < keyCount; ++k)
                key << rows.value(r, k).toString();
            if (keys.empty() || keys.back() != key) {
                keys.push_back(key);
                amounts.emplace_back();
            }
            const QString kind = rows.value(r, keyCount).toString();
            const double amount = rows.value(r, keyCount + 1).toDouble();
            amounts.back()[kind] += amount;
            kindTotals[kind] += std::abs(amount);
        }
        QStringList columns = kinds;
        columns.erase(std::remove_if(columns.begin(), columns.end(),
                                     [&](const QString& kind) { return kindTotals[kind] < 0.005; }),
                      columns.end());
        QStringList others;
        for (const auto& [kind, total] : kindTotals)
            if (total >= 0.005 && !kinds.contains(kind)) others << kind;
        columns += others;
        QStringList shown = columns.mid(0, maxKinds);
        const bool rest = columns.size() > maxKinds;
        ResultSet out(keyNames + extraNames + shown +
                      (rest ? QStringList{restName} : QStringList{}) + QStringList{totalName});
        for (int i = keyCount; i < out.columnCount(); ++i)
            out.columns[size_t(i)].type = QMetaType::fromType<double>();
        for (int i = 0; i < keyCount; ++i)
            out.columns[size_t(i)].type = QMetaType::fromType<QString>();
        for (size_t r = 0; r < keys.size(); ++r) {
            QVariantList row;
            for (const QString& text : keys[r])
                row << text;
            if (extra) row += extra(keys[r]);
            double total = 0, other = 0;
            for (const auto& [kind, amount] : amounts[r]) {
                total += amount;
                if (!shown.contains(kind)) other += amount;
            }
            for (const QString& kind : shown)
                row << Cents(amounts[r].count(kind) ? amounts[r].at(kind) : 0.0);
            if (rest) row << Cents(other);
            row << Cents(total);
            out.addRow(row);
        }
        return out;
    }

    static double Cents(double value) { return std::round(value * 100.0) / 100.0; }
};

/// The cost kinds of a vehicle, in column order.
const char16_t* const kCostKinds[] = {u"燃油费用", u"维修费用", u"保养费用", u"保险费用",
                                      u"规费",     u"违章罚款", u"出车支出", u"购置费用"};

/// Every cost of the period on one row each: vehicle v, kind (its index in kCostKinds),
/// amount. Repairs by the day sent in (their settled amount), maintenance and second-level
/// maintenance, insurance by the day handled (compulsory, commercial and vehicle tax),
/// vehicle fees and licence fees, fines, the outlays of returned trips (with a cost
/// return's commission, fuel, tolls and other costs), supplies.
QString Costs(const Period& p) {
    return QStringLiteral(
               "SELECT j.CLID AS v, 0 AS kind, j.JYJE AS amount FROM TJY j WHERE 1 = 1%1 "
               "UNION ALL SELECT w.CLID, 1, w.JSJE FROM TWX w WHERE 1 = 1%2 "
               "UNION ALL SELECT y.CLID, 2, y.BYJE FROM TCLBY y WHERE 1 = 1%3 "
               "UNION ALL SELECT f.CLid, 2, f.WFJE FROM TCLWF f WHERE 1 = 1%4 "
               "UNION ALL SELECT b.CLID, 3, coalesce(b.JQX, 0) + coalesce(b.SYX, 0) + "
               "coalesce(b.BXCCS, 0) FROM TBX b WHERE 1 = 1%5 "
               "UNION ALL SELECT g.CLID, 4, g.JE FROM TCLGF g WHERE 1 = 1%6 "
               "UNION ALL SELECT l.CLID, 4, l.JYFY FROM TCLZZ l WHERE 1 = 1%7 "
               "UNION ALL SELECT v.CLID, 5, v.FKJE FROM TCLWZ v WHERE 1 = 1%8 "
               "UNION ALL SELECT o.PCCL, 6, o.SCZCJE FROM TCLPC o WHERE o.ISCLZT = 0 AND "
               "o.SCZCJE <> 0%9 ")
               .arg(p.in("j.JYDT"), p.in("w.SXDT"), p.in("y.BYDT"), p.in("f.WFDT"), p.in("b.JBDT"),
                    p.in("g.DT"), p.in("l.JYDT"), p.in("v.WZDT"), p.in("o.YCBedt")) +
           QStringLiteral("UNION ALL SELECT c.CLID, 6, s.SJTC + s.RYFY + s.LQFY + s.QTFY FROM "
                          "TCC c JOIN TSC s ON s.CCCode = c.CCCode WHERE c.LX = 1%1 "
                          "UNION ALL SELECT z.CLID, 7, z.JE FROM TCLZC z WHERE 1 = 1%2")
               .arg(p.in("c.CCDT"), p.in("z.Dt"));
}

/// The costs grouped per vehicle and kind as t: k (vehicle), kind, amount.
QString VehicleCosts(const Period& p) {
    return QStringLiteral("(SELECT x.v AS k, x.kind, sum(x.amount) AS amount FROM (%1) x "
                          "GROUP BY x.v, x.kind) t")
        .arg(Costs(p));
}

QString CostKindName() {
    QString sql = QStringLiteral("CASE t.kind");
    for (size_t i = 0; i < std::size(kCostKinds); ++i)
        sql += QStringLiteral(" WHEN %1 THEN '%2'").arg(i).arg(U(kCostKinds[i]));
    return sql + QStringLiteral(" END");
}

QStringList CostKindNames() {
    QStringList names;
    for (const char16_t* kind : kCostKinds)
        names << U(kind);
    return names;
}

// prQCLFY_Sel1 'unit','plate','first','last','user' -> per vehicle with costs in the period:
// 车牌号, 单位, then one column per kind of cost that occurs among 燃油费用, 维修费用, 保养费用
// (maintenance and second-level maintenance), 保险费用, 规费 (vehicle and licence fees), 违章
// 罚款, 出车支出 (outlays of returned trips), 购置费用 (supplies), and 合计. At most 11
// columns.
ResultSet PrQCLFYSel1(ProcedureContext& c) {
    const Period p = PeriodOf(c, 2);
    ListQuery query(QStringLiteral("SELECT a.CLPH, coalesce(d.ZDMC, ''), ") + CostKindName() +
                    QStringLiteral(", t.amount FROM ") + VehicleCosts(p) +
                    QStringLiteral(" JOIN TCar a ON a.CLCode = t.k "
                                   "LEFT JOIN TCode d ON d.ZDCode = a.GSBM"));
    p.bindTo(query);
    Containing(query, "d.ZDMC", Arg(c, 0), "Unit");
    Containing(query, "a.CLPH", Arg(c, 1), "Plate");
    const ResultSet rows = query.rights(VisibleVehicle(c.db, "t.k"), CallingUser(c, 4))
                               .open(c.db, QStringLiteral("a.CLPH, t.kind"));
    return Pivot{.keyNames = {U(u"车牌号"), U(u"单位")}, .kinds = CostKindNames()}.build(rows);
}

// prQBMFY_Sel 'department','first','last' -> per department of the vehicles (their 部门,
// "未分部门" without one) the signed-in user may see: 部门, 车辆数 (vehicles with costs),
// one column per kind of cost that occurs (as prQCLFY_Sel1) and 合计.
ResultSet PrQBMFYSel(ProcedureContext& c) {
    const Period p = PeriodOf(c, 1);
    ListQuery query(QStringLiteral("SELECT coalesce(bm.ZDMC, '') AS dept, ") + CostKindName() +
                    QStringLiteral(", t.amount, t.k FROM ") + VehicleCosts(p) +
                    QStringLiteral(" JOIN TCar a ON a.CLCode = t.k "
                                   "LEFT JOIN TCode bm ON bm.ZDCode = a.GSBM1"));
    p.bindTo(query);
    Containing(query, "bm.ZDMC", Arg(c, 0), "Department");
    ResultSet rows = query.rights(VisibleVehicle(c.db, "t.k"), CallingUser(c, 3))
                         .open(c.db, QStringLiteral("1, t.k, t.kind"));
    std::map<QString, QSet<QString>> vehicles;
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (rows.rows[size_t(r)][0].toString().isEmpty()) rows.rows[size_t(r)][0] = U(u"未分部门");
        vehicles[rows.value(r, 0).toString()].insert(rows.value(r, 3).toString());
    }
    return Pivot{.keyNames = {U(u"部门")}, .kinds = CostKindNames(), .extraNames = {U(u"车辆数")}}
        .build(rows, [&](const QStringList& key) {
            return QVariantList{double(vehicles[key[0]].size())};
        });
}

// prQCLRLGF_Sel 'driver','first','last','user' -> per driver with fees in the period (the
// drivers the user may see): 驾驶员, 单位, 部门, 缴费次数, one column per kind of fee that
// occurs (by name; beyond five the rest under 其它规费) and 合计.
ResultSet PrQCLRLGFSel(ProcedureContext& c) {
    const Period p = PeriodOf(c, 1);
    ListQuery query(
        QStringLiteral(
            "SELECT j.JSMC, coalesce(d.ZDMC, ''), coalesce(d1.ZDMC, ''), coalesce(n.ZDMC, '其它'), "
            "t.amount, t.n, t.k FROM (SELECT g.SJID AS k, g.FB AS kind, sum(g.JE) AS amount, "
            "count(*) AS n FROM TGFRL g WHERE 1 = 1") +
        p.in("g.DT") +
        QStringLiteral(" GROUP BY g.SJID, g.FB) t JOIN TJSY j ON j.JSCode = t.k "
                       "LEFT JOIN TCode d ON d.ZDCode = j.BMID "
                       "LEFT JOIN TCode d1 ON d1.ZDCode = j.BMID1 "
                       "LEFT JOIN TCode n ON n.ZDCode = t.kind"));
    p.bindTo(query);
    Containing(query, "j.JSMC", Arg(c, 0), "Driver");
    const ResultSet rows = query.rights(VisibleDriver(c.db, "t.k"), CallingUser(c, 3))
                               .open(c.db, QStringLiteral("1, t.k, 4"));
    std::map<QString, double> counts;
    for (int r = 0; r < rows.rowCount(); ++r)
        counts[rows.value(r, 0).toString()] += rows.value(r, 5).toDouble();
    return Pivot{.keyNames = {U(u"驾驶员"), U(u"单位"), U(u"部门")},
                 .maxKinds = 5,
                 .restName = U(u"其它规费"),
                 .extraNames = {U(u"缴费次数")}}
        .build(rows, [&](const QStringList& key) { return QVariantList{counts[key[0]]}; });
}

// ---- fuel cards ----

// prQCLYK_Sel 'card number','year','month' -> per card the user may see with recharges or
// refuellings in that month: 油卡号, 车牌号, 发卡单位, 期初余额, 充值次数, 充值金额, 加油次数,
// 加油数量, 加油金额, 期末余额. A balance is the card's initial amount plus its recharges less
// the refuellings charged to it, as the card keeps it.
ResultSet PrQCLYKSel(ProcedureContext& c) {
    const int year = Arg(c, 1).toInt();
    const int month = Arg(c, 2).toInt();
    const QDate first(year, month, 1);
    if (year < 1900 || month < 1 || month > 12 || !first.isValid())
        throw DbError(QStringLiteral("油卡使用年度或月份无效！"));
    const Period p =
        PeriodOf(first.toString(Qt::ISODate), first.addMonths(1).addDays(-1).toString(Qt::ISODate));
    const QString opening =
        QStringLiteral("k.CSJE + coalesce(rb.amount, 0) - coalesce(jb.amount, 0)");
    const QString closing = opening + QStringLiteral(" + coalesce(rm.amount, 0) - "
                                                     "coalesce(jm.amount, 0)");
    ListQuery query(
        QStringLiteral("SELECT k.YKKH AS 油卡号, (SELECT min(q.CLPH) FROM TCar q WHERE "
                       "q.YKID = k.YKCode) AS 车牌号, coalesce(w.DWMC, '') AS 发卡单位, ") +
        Round2(opening) + QStringLiteral(" AS 期初余额, coalesce(rm.n, 0) AS 充值次数, ") +
        Round2(QStringLiteral("coalesce(rm.amount, 0)")) +
        QStringLiteral(" AS 充值金额, coalesce(jm.n, 0) AS 加油次数, ") +
        Round2(QStringLiteral("coalesce(jm.litres, 0)")) + QStringLiteral(" AS 加油数量, ") +
        Round2(QStringLiteral("coalesce(jm.amount, 0)")) + QStringLiteral(" AS 加油金额, ") +
        Round2(closing) +
        QStringLiteral(" AS 期末余额 FROM TYKZL k LEFT JOIN TDW w ON w.DWCode = k.DW "
                       "LEFT JOIN (SELECT r.YKID, sum(r.CZJE) AS amount FROM TYKCZ r WHERE 1 = 1") +
        p.before("r.ZDDT") +
        QStringLiteral(" GROUP BY r.YKID) rb ON rb.YKID = k.YKCode "
                       "LEFT JOIN (SELECT j.YKID, sum(j.JYJE) AS amount FROM TJY j WHERE 1 = 1") +
        p.before("j.JYDT") +
        QStringLiteral(" GROUP BY j.YKID) jb ON jb.YKID = k.YKCode "
                       "LEFT JOIN (SELECT r.YKID, count(*) AS n, sum(r.CZJE) AS amount FROM "
                       "TYKCZ r WHERE 1 = 1") +
        p.in("r.ZDDT") +
        QStringLiteral(" GROUP BY r.YKID) rm ON rm.YKID = k.YKCode "
                       "LEFT JOIN (SELECT j.YKID, count(*) AS n, sum(j.SL) AS litres, "
                       "sum(j.JYJE) AS amount FROM TJY j WHERE 1 = 1") +
        p.in("j.JYDT") + QStringLiteral(" GROUP BY j.YKID) jm ON jm.YKID = k.YKCode"));
    query.where(QStringLiteral("(rm.n > 0 OR jm.n > 0)"));
    p.bindTo(query);
    Containing(query, "k.YKKH", Arg(c, 0), "Card");
    return query
        .rights(QStringLiteral("k.YKCode IN (SELECT k.YKCode FROM TYKZL k WHERE %1)")
                    .arg(CardRights(c.db, QStringLiteral("k"))),
                CallingUser(c, 3))
        .open(c.db, QStringLiteral("k.YKKH"));
}

} // namespace

void RegisterReportProcedures() {
    const auto read = ProcedureAccess::ReadOnly;
    RegisterProcedure(QStringLiteral("prQCLCC_Sel"), PrQCLCCSel, read);
    RegisterProcedure(QStringLiteral("prQCLCCSYBM_Sel"), PrQCLCCSYBMSel, read);
    RegisterProcedure(QStringLiteral("prQJSYCC_Sel"), PrQJSYCCSel, read);
    RegisterProcedure(QStringLiteral("prQJSYWZ_Sel"), PrQJSYWZSel, read);
    RegisterProcedure(QStringLiteral("prQCLJY_Sel"), PrQCLJYSel, read);
    RegisterProcedure(QStringLiteral("prQCLWX_Sel"), PrQCLWXSel, read);
    RegisterProcedure(QStringLiteral("prQCLWXMX_Sel"), PrQCLWXMXSel, read);
    RegisterProcedure(QStringLiteral("prQCLFY_Sel1"), PrQCLFYSel1, read);
    RegisterProcedure(QStringLiteral("prQBMFY_Sel"), PrQBMFYSel, read);
    RegisterProcedure(QStringLiteral("prQCLRLGF_Sel"), PrQCLRLGFSel, read);
    RegisterProcedure(QStringLiteral("prQCLYK_Sel"), PrQCLYKSel, read);
}

} // namespace fleet::db
