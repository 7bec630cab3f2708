// Refuellings, fuel cards and recharges (TJY, TYKZL, TYKCZ).
//
// A card's balance is always its initial amount plus its recharges minus the refuellings
// charged to it. Every write that moves money changes `YKYE` (and `LJJE`) by a relative
// update in the write's own transaction, so two clerks charging one card at once lose
// nothing; a charge never takes a card below zero (a prepaid card cannot pay more than it
// holds: the record is wrong or a recharge is missing) and a disabled card takes no new
// refuelling or recharge.
//
// Consumption: the refuellings of a vehicle in order of date and odometer reading form one
// chain. Each record's distance (`SCXC`) runs from the previous reading, its fuel (`SCJY`)
// is what it took to fill up again (with the fills in between that carried no reading) and
// `SCYH` is litres per 100 km. The chain is recomputed whenever one of its records changes.

#include "BusinessProcedures.h"

#include "DeleteById.h"
#include "FuelProcedures.h"
#include "ProcAuthority.h"
#include "ProcedureKit.h"
#include "RowWriter.h"
#include "Transaction.h"

#include <cmath>
#include <optional>

namespace fleet::db {

namespace {

using namespace proc;

QString U(const char16_t* text) {
    return QString::fromUtf16(text);
}

double Cents(double value) {
    return std::round(value * 100.0) / 100.0;
}

QString Money(double value) {
    return QString::number(Cents(value), 'f', 2);
}

/// A refusal found after rows were already changed: the procedure's savepoint is rolled
/// back and the message answered.
struct Refusal {
    QString message;
};

/// Runs a write in a savepoint that is undone when the write refuses, by answer or by
/// `Refusal`.
ResultSet Refusable(ProcedureContext& c, const QString& key,
                    const std::function<ResultSet()>& run) {
    Transaction savepoint(c.db);
    try {
        ResultSet answer = run();
        if (answer.value(0, 0).toString() == QStringLiteral("-1"))
            savepoint.rollback();
        else
            savepoint.commit();
        return answer;
    } catch (const Refusal& refusal) {
        savepoint.rollback();
        return Refuse(key, refusal.message);
    }
}

// ---- card balances ----

struct Card {
    QString code, number;
    double balance = 0;
    int state = 0;
};

std::optional<Card> CardOf(Database& db, const QString& code) {
    Statement st(db, QStringLiteral("SELECT YKCode, YKKH, YKYE, ZT FROM TYKZL WHERE YKCode = :C"));
    st.bind(QStringLiteral("C"), code);
    const ResultSet rows = st.open();
    if (rows.isEmpty()) return std::nullopt;
    return Card{rows.value(0, 0).toString(), rows.value(0, 1).toString(),
                rows.value(0, 2).toDouble(), rows.value(0, 3).toInt()};
}

/// The card's code from its number (or its code); "" for empty text, nothing when no
/// card matches.
std::optional<QString> CardCode(Database& db, const QString& text) {
    return Resolve(db, text, QStringLiteral("SELECT YKCode FROM TYKZL WHERE YKKH = :N"),
                   QStringLiteral("SELECT YKCode FROM TYKZL WHERE YKCode = :N"));
}

/// Adds `amount` to the card's balance (and to its recharged total when `recharge`);
/// a change that would take the balance below zero, or a new charge on a disabled card
/// (`inUseOnly`), changes nothing and is refused with the card's state.
void MoveBalance(Database& db, const QString& card, double amount, bool recharge, bool inUseOnly,
                 const QString& belowZero) {
    amount = Cents(amount);
    if (amount == 0 && !inUseOnly) return;
    QString sql = QStringLiteral("UPDATE TYKZL SET YKYE = ROUND(YKYE + :A, 2)");
    if (recharge) sql += QStringLiteral(", LJJE = ROUND(LJJE + :A, 2)");
    sql += QStringLiteral(" WHERE YKCode = :C");
    // Only a decrease needs the guard; the engine re-reads the row under its lock.
    if (amount < 0) sql += QStringLiteral(" AND YKYE + :A >= -0.005");
    if (inUseOnly) sql += QStringLiteral(" AND ZT = 1");
    Statement st(db, sql);
    st.bind(QStringLiteral("A"), amount);
    st.bind(QStringLiteral("C"), card);
    if (st.exec() > 0) return;
    const std::optional<Card> found = CardOf(db, card);
    if (!found) throw Refusal{MissingText(u"该油卡")};
    if (inUseOnly && found->state != 1)
        throw Refusal{QStringLiteral("对不起，油卡“%1”已停用！").arg(found->number)};
    throw Refusal{belowZero.arg(found->number, Money(found->balance), Money(-amount))};
}

const QString kChargeBeyondBalance = QStringLiteral(
    "对不起，油卡“%1”余额不足：余额%2元，本次扣款%3元！请先登记充值或核对加油金额。");

// ---- vehicles and their readings ----

/// The vehicle of a plate as typed (dots, blanks and case ignored) or of its code.
std::optional<QString> VehicleCode(Database& db, const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    const QVariant exact =
        ScalarValue(db, QStringLiteral("SELECT CLCode FROM TCar WHERE CLPH = :P"), {text});
    if (!exact.isNull()) return exact.toString();
    const QString key = PlateKey(text);
    const ResultSet rows = Statement(db, QStringLiteral("SELECT CLCode, CLPH FROM TCar")).open();
    for (int r = 0; r < rows.rowCount(); ++r)
        if (PlateKey(rows.value(r, 1).toString()) == key) return rows.value(r, 0).toString();
    const QVariant byCode =
        ScalarValue(db, QStringLiteral("SELECT CLCode FROM TCar WHERE CLCode = :P"), {text});
    if (!byCode.isNull()) return byCode.toString();
    return std::nullopt;
}

QString Km(double value) {
    return QString::number(value, 'f', value == std::floor(value) ? 0 : 1);
}

/// Refuses a reading that is lower than one of an earlier day or higher than one of a
/// later day of the same vehicle (readings of 0 were not taken and are not compared).
void CheckReading(Database& db, const QString& vehicle, const QString& code, const QVariant& day,
                  double reading) {
    if (reading <= 0 || day.isNull()) return;
    const struct {
        const char* sql;
        const char16_t* message;
    } neighbours[] = {
        {"SELECT JYLC, JYDT FROM TJY WHERE CLID = :V AND JYID <> :C AND JYLC > :R AND JYDT < :D "
         "ORDER BY JYLC DESC",
         u"对不起，加油里程%1公里小于该车%2加油时的里程%3公里，请核对！"},
        {"SELECT JYLC, JYDT FROM TJY WHERE CLID = :V AND JYID <> :C AND JYLC > 0 AND JYLC < :R "
         "AND JYDT > :D ORDER BY JYLC",
         u"对不起，加油里程%1公里大于该车%2加油时的里程%3公里，请核对！"},
    };
    for (const auto& n : neighbours) {
        Statement st(db, QLatin1String(n.sql));
        st.bind(QStringLiteral("V"), vehicle);
        st.bind(QStringLiteral("C"), code);
        st.bind(QStringLiteral("R"), reading);
        st.bind(QStringLiteral("D"), day);
        const ResultSet rows = st.open();
        if (!rows.isEmpty())
            throw Refusal{U(n.message).arg(Km(reading), rows.value(0, 1).toString().left(10),
                                           Km(rows.value(0, 0).toDouble()))};
    }
}

bool Differs(const QVariant& stored, double computed) {
    return std::fabs(stored.toDouble() - computed) > 0.004;
}

} // namespace

void RecomputeConsumption(Database& db, const QString& vehicle) {
    Statement st(db, QStringLiteral("SELECT JYID, JYLC, SCLC, SL, SCXC, SCJY, SCYH FROM TJY "
                                    "WHERE CLID = :V ORDER BY JYDT, JYLC, JYID"));
    st.bind(QStringLiteral("V"), vehicle);
    const ResultSet rows = st.open();
    std::optional<double> previous;
    double pendingFuel = 0;
    Statement update(db, QStringLiteral("UPDATE TJY SET SCLC = :L, SCXC = :X, SCJY = :J, "
                                        "SCYH = :H WHERE JYID = :C"));
    for (int r = 0; r < rows.rowCount(); ++r) {
        const double reading = rows.value(r, 1).toDouble();
        const double typedPrevious = rows.value(r, 2).toDouble();
        const double fuel = rows.value(r, 3).toDouble();
        double from = typedPrevious, distance = 0, used = 0, per100 = 0;
        if (reading > 0) {
            // The first reading of the chain starts from what the clerk gave as the
            // previous one (the vehicle's reading when it came).
            if (previous) from = *previous;
            if (previous || (typedPrevious > 0 && typedPrevious <= reading)) {
                distance = Cents(reading - from);
                used = Cents(pendingFuel + fuel);
                per100 = distance > 0 ? Cents(used * 100.0 / distance) : 0;
            }
            previous = reading;
            pendingFuel = 0;
        } else {
            pendingFuel += fuel;
        }
        if (Differs(rows.value(r, 2), from) || Differs(rows.value(r, 4), distance) ||
            Differs(rows.value(r, 5), used) || Differs(rows.value(r, 6), per100)) {
            update.bind(QStringLiteral("L"), from);
            update.bind(QStringLiteral("X"), distance);
            update.bind(QStringLiteral("J"), used);
            update.bind(QStringLiteral("H"), per100);
            update.bind(QStringLiteral("C"), rows.value(r, 0));
            update.exec();
        }
    }
    // The vehicle's reading at its last refuelling, offered as the previous one next time.
    if (previous) {
        Statement car(db,
                      QStringLiteral("UPDATE TCar SET CLWX = :R, LCDQ = CASE WHEN LCDQ < :R "
                                     "OR LCDQ IS NULL THEN :R ELSE LCDQ END WHERE CLCode = :V"));
        car.bind(QStringLiteral("R"), *previous);
        car.bind(QStringLiteral("V"), vehicle);
        car.exec();
    }
}

QString CardRights(Database& db, const QString& card) {
    return QStringLiteral("(NOT EXISTS (SELECT 1 FROM TCar a WHERE a.YKID = %1.YKCode) OR EXISTS "
                          "(SELECT 1 FROM TCar a WHERE a.YKID = %1.YKCode AND %2))")
        .arg(card, proc::VehicleRights(db));
}

namespace {

// ---- refuellings ----

QString StoredText(const RowWrite& row, const char* column) {
    const QVariant value = row.storedValue(column);
    return value.isNull() ? QStringLiteral("") : value.toString();
}

/// Moves the refuelling's charge from the card it was on to the card it is on now.
void ChargeCards(RowWrite& row) {
    const QString card = row.values.value(QStringLiteral("YKID")).toString();
    const double amount = row.values.value(QStringLiteral("JYJE")).toDouble();
    const QString oldCard = row.mode == 2 ? StoredText(row, "YKID") : QString();
    const double oldAmount = row.mode == 2 ? row.storedValue("JYJE").toDouble() : 0.0;
    if (!card.isEmpty() && card == oldCard) {
        // A correction of a charge the card already carries.
        MoveBalance(row.c.db, card, oldAmount - amount, false, false, kChargeBeyondBalance);
        return;
    }
    if (!oldCard.isEmpty()) MoveBalance(row.c.db, oldCard, oldAmount, false, false, {});
    if (!card.isEmpty()) MoveBalance(row.c.db, card, -amount, false, true, kChargeBeyondBalance);
}

// prTJY_Add :Op,:JYID,:CLID,... — the vehicle arrives as its plate, the fuel type, the
// refuelling unit and the card (its number) as names; SCXC, SCJY and SCYH are computed.
const RowSpec kRefuelling{
    .table = "TJY",
    .key = "JYID",
    .mode = "Op",
    .what = u"该加油记录",
    .columns = "Bedt, Endt, JYDT, YLPZ, SL, DJ, JYJE, JBR, DWID, JYLC, SCLC, YKID, Remark",
    .insertOnly = "CLID",
    .required = {{"JYDT", u"加油日期无效!"}},
    .lookups = {Dictionary("YLPZ", u"燃料类型", "RLLX"),
                {"DWID", u"加油单位", "TDW", "DWCode", "DWMC"},
                {"YKID", u"油卡", "TYKZL", "YKCode", "YKKH"}},
    .deletes = false,
    .prepare =
        [](RowWrite& row) {
            // The vehicle of an edit stays the stored one.
            if (row.mode == 2) row.values.insert(QStringLiteral("CLID"), StoredText(row, "CLID"));
        },
    .validate = [](RowWrite& row) -> std::optional<ResultSet> {
        if (row.mode == 1) {
            const QString plate = row.values.value(QStringLiteral("CLID")).toString();
            if (plate.isEmpty()) return row.refuse(QStringLiteral("车牌号不能为空!"));
            const std::optional<QString> vehicle = VehicleCode(row.c.db, plate);
            if (!vehicle) return row.refuse(QStringLiteral("对不起，车辆“%1”不存在！").arg(plate));
            row.values.insert(QStringLiteral("CLID"), *vehicle);
        }
        if (row.values.value(QStringLiteral("SL")).toDouble() == 0)
            return row.refuse(QStringLiteral("加油数量不能为零!"));
        if (row.values.value(QStringLiteral("JYJE")).toDouble() == 0)
            return row.refuse(QStringLiteral("加油金额不能为零!"));
        const double reading = row.values.value(QStringLiteral("JYLC")).toDouble();
        if (row.values.value(QStringLiteral("SCLC")).toDouble() > reading || reading < 0)
            return row.refuse(QStringLiteral("加油里程不能小于上次加油里程!"));
        return std::nullopt;
    },
    .beforeWrite =
        [](RowWrite& row) {
            CheckReading(row.c.db, row.values.value(QStringLiteral("CLID")).toString(),
                         row.mode == 1 ? QStringLiteral("") : row.code,
                         row.values.value(QStringLiteral("JYDT")),
                         row.values.value(QStringLiteral("JYLC")).toDouble());
        },
    .afterWrite =
        [](RowWrite& row) {
            ChargeCards(row);
            RecomputeConsumption(row.c.db, row.values.value(QStringLiteral("CLID")).toString());
        },
    // The vehicle's, and the card it charges: money moves on the card.
    .scope = ScopeSubject::Vehicle,
    .scopeColumn = "CLID",
    .alsoScope = {{ScopeSubject::FuelCard, "YKID"}},
};

ResultSet PrTJYAdd(ProcedureContext& c) {
    return Refusable(c, Arg(c, u"JYID"), [&] { return WriteRow(c, kRefuelling); });
}

// prTDeleteID 21: the charge goes back to its card, the vehicle's chain is recomputed.
ResultSet DeleteRefuelling(ProcedureContext& c, const QString& code) {
    Statement st(c.db, QStringLiteral("SELECT CLID, YKID, JYJE FROM TJY WHERE JYID = :C"));
    st.bind(QStringLiteral("C"), code);
    const ResultSet stored = st.open();
    if (stored.isEmpty()) return Refuse(code, MissingText(u"该加油记录"));
    if (!InSessionScope(c, ScopeSubject::Vehicle, stored.value(0, 0).toString()) ||
        !InSessionScope(c, ScopeSubject::FuelCard, stored.value(0, 1).toString()))
        return Refuse(code, NoAuthorityMessage());
    return Refusable(c, code, [&] {
        const QString card = stored.value(0, 1).toString();
        if (!card.isEmpty())
            MoveBalance(c.db, card, stored.value(0, 2).toDouble(), false, false, {});
        Execute(c.db, QStringLiteral("DELETE FROM TJY WHERE JYID = :C"), {code});
        RecomputeConsumption(c.db, stored.value(0, 0).toString());
        return Done(3, code);
    });
}

/// The list's rows: 本次行程 and 百公里耗油 are the stored chain; 平均百公里耗油 is the
/// vehicle's over all its records and 耗油异常 marks a record far above the vehicle's own
/// average over its other records (`TSysSet.SysYHBL` percent, at least three of them).
const QString kRefuellingColumns = QStringLiteral(
    "SELECT j.JYID AS 编号, a.CLPH AS 车牌号, d.ZDMC AS 单位, d1.ZDMC AS 部门, "
    "j.Bedt AS 加油起始日期, j.Endt AS 加油截止日期, j.JYDT AS 经办日期, rl.ZDMC AS 燃料类型, "
    "j.SL AS 加油数量, j.DJ AS 油料单价, j.JYJE AS 加油金额, j.JYLC AS 加油里程, "
    "j.SCLC AS 上次加油里程, j.SCXC AS 本次行程, j.SCYH AS 百公里耗油, k.YKKH AS 油卡号, "
    "CASE WHEN k.YKCode IS NULL THEN 0 ELSE j.JYJE END AS 扣油卡金额, k.YKYE AS 油卡余额, "
    "w.DWMC AS 加油单位, j.JBR AS 经办人, j.Remark AS 备注, "
    "CASE WHEN v.s > 0 THEN ROUND(CAST(v.f * 100.0 / v.s AS NUMERIC), 2) ELSE 0 END "
    "AS 平均百公里耗油, "
    "CASE WHEN j.SCXC > 0 AND v.n >= 4 AND v.s - j.SCXC > 0 AND "
    "j.SCYH > (v.f - j.SCJY) * 100.0 / (v.s - j.SCXC) * (100 + :Limit) / 100.0 "
    "THEN '偏高' ELSE '' END AS 耗油异常");

// The vehicle totals join the vehicle, not each refuelling: one lookup per vehicle.
const QString kRefuellingFrom = QStringLiteral(
    " FROM TJY j JOIN TCar a ON a.CLCode = j.CLID "
    "LEFT JOIN TCode d ON d.ZDCode = a.GSBM LEFT JOIN TCode d1 ON d1.ZDCode = a.GSBM1 "
    "LEFT JOIN TCode rl ON rl.ZDCode = j.YLPZ LEFT JOIN TYKZL k ON k.YKCode = j.YKID "
    "LEFT JOIN TDW w ON w.DWCode = j.DWID "
    "LEFT JOIN (SELECT CLID, SUM(SCJY) AS f, SUM(SCXC) AS s, COUNT(*) AS n FROM TJY "
    "WHERE SCXC > 0 GROUP BY CLID) v ON v.CLID = a.CLCode");

int ConsumptionLimit(Database& db) {
    const QVariant value = ScalarValue(db, QStringLiteral("SELECT SysYHBL FROM TSysSet"), {});
    return value.isNull() ? 30 : value.toInt();
}

// prTJY_Sel 'keyword','user','from','to' -> the refuellings of the vehicles the user may
// see in the period, plates holding the keyword.
ResultSet PrTJYSel(ProcedureContext& c) {
    return ListQuery(kRefuellingColumns + kRefuellingFrom)
        .bind(QStringLiteral("Limit"), ConsumptionLimit(c.db))
        .rights(VehicleRights(c.db), CallingUser(c, 1))
        .keyword(Arg(c, 0), {"a.CLPH"})
        .period("j.JYDT", DateValue(Arg(c, 2)), DateValue(Arg(c, 3)))
        .answer(c.db, QStringLiteral("j.JYDT, a.CLPH, j.JYID"));
}

// prTJYID_Sel 'id' -> one refuelling for the dialog (and the codes behind its names).
ResultSet PrTJYIDSel(ProcedureContext& c) {
    return ListQuery(kRefuellingColumns + QStringLiteral(", j.CLID, j.YKID, j.YLPZ, j.DWID") +
                     kRefuellingFrom)
        .bind(QStringLiteral("Limit"), ConsumptionLimit(c.db))
        .rights(VehicleRights(c.db), CallingUser(c, 1))
        .where(QStringLiteral("j.JYID = :Id"))
        .bind(QStringLiteral("Id"), Arg(c, 0))
        .open(c.db, {});
}

// ---- fuel cards ----

constexpr KeyUse kCardUses[] = {
    {"TJY", "YKID", u"加油记录"},
    {"TYKCZ", "YKID", u"充值记录"},
    {"TCar", "YKID", u"使用车辆"},
};

// prTYKZL_Add :Op,:YKCode,:YKKH,:DW,... — the issuing unit arrives as a partner's name and
// is stored as its code. The balance and the recharged total are the server's: a new card
// holds its initial amount, a changed initial amount moves the balance by the difference.
const RowSpec kFuelCard{
    .table = "TYKZL",
    .key = "YKCode",
    .mode = "Op",
    .what = u"该油卡",
    .columns = "YKKH, DW, JBR, JBDT, GBF, CSJE, YJ, ZT, Remark",
    .required = {{"YKKH", u"卡号不能为空!"}},
    .unique = {{"YKKH", u"对不起,卡号:\"%1\"已存在!"}},
    .lookups = {{"DW", u"单位", "TDW", "DWCode", "DWMC"}},
    .uses = kCardUses,
    .inUse = u"对不起，该油卡已有%1，不能删除！",
    .validate = [](RowWrite& row) -> std::optional<ResultSet> {
        if (!*CodeTextOf(kCardStates, row.values.value(QStringLiteral("ZT")).toInt()))
            return row.refuse(QStringLiteral("请选择状态！"));
        if (row.values.value(QStringLiteral("CSJE")).toDouble() < 0)
            return row.refuse(QStringLiteral("初始金额不能为负数!"));
        return std::nullopt;
    },
    .afterWrite =
        [](RowWrite& row) {
            const double initial = row.values.value(QStringLiteral("CSJE")).toDouble();
            if (row.mode == 1) {
                Execute(row.c.db,
                        QStringLiteral("UPDATE TYKZL SET YKYE = :A, LJJE = 0 WHERE YKCode = :C"),
                        {Cents(initial), row.code});
                return;
            }
            MoveBalance(row.c.db, row.code, initial - row.storedValue("CSJE").toDouble(), false,
                        false, QStringLiteral("对不起，油卡“%1”余额%2元，初始金额不能减少%3元！"));
        },
    // The card itself, by the vehicles that carry it; a new card is no one's yet.
    .scope = ScopeSubject::FuelCard,
    .scopeColumn = "YKCode",
};

ResultSet PrTYKZLAdd(ProcedureContext& c) {
    return Refusable(c, Arg(c, u"YKCode"), [&] { return WriteRow(c, kFuelCard); });
}

const char* const kCardPlate = "(SELECT MIN(p.CLPH) FROM TCar p WHERE p.YKID = k.YKCode)";

// prTYKZL_Sel 'keyword','date','date' -> the cards the user may see whose number, plate or
// unit holds the keyword.
ResultSet PrTYKZLSel(ProcedureContext& c) {
    return ListQuery(QStringLiteral("SELECT k.YKCode AS 编号, ") + QLatin1String(kCardPlate) +
                     QStringLiteral(" AS 车牌号, k.YKKH AS 卡号, ") +
                     CodeTextSql(QStringLiteral("k.ZT"), kCardStates) +
                     QStringLiteral(
                         " AS 状态, w.DWMC AS 单位, k.YKYE AS 油卡余额, k.GBF AS 工本费, "
                         "k.YJ AS 押金, k.CSJE AS 初始金额, k.LJJE AS 累计充值, "
                         "k.JBDT AS 经办日期, k.JBR AS 经办人, k.Remark AS 备注, k.YKCode, k.ZT "
                         "FROM TYKZL k LEFT JOIN TDW w ON w.DWCode = k.DW"))
        .rights(CardRights(c.db, QStringLiteral("k")), CallingUser(c, 3))
        .keyword(Arg(c, 0), {"k.YKKH", kCardPlate, "w.DWMC"})
        .open(c.db, QStringLiteral("k.YKKH"));
}

// ---- recharges ----

// prTYKCZ_Add :YKID, :JBR, :ZDDT, :CZDD, :CZJE,:Remark[,:CZCode] — the card arrives as its
// number. Without CZCode every call adds a recharge; with the code of a stored recharge it
// replaces that one (the recharge list's edit). Answers status, message and the key.
ResultSet PrTYKCZAdd(ProcedureContext& c) {
    const QString existing = Arg(c, u"CZCode");
    auto answer = [](const QString& status, const QString& message, const QString& key) {
        ResultSet r({QStringLiteral("Status"), QStringLiteral("Message"), QStringLiteral("Key")});
        r.addRow({status, message, key});
        return r;
    };
    auto refuse = [&](const QString& message) {
        return answer(QStringLiteral("-1"), message, existing);
    };
    const QString number = Arg(c, u"YKID");
    if (number.isEmpty()) return refuse(QStringLiteral("卡号不能为空!"));
    const std::optional<QString> card = CardCode(c.db, number);
    if (!card) return refuse(QStringLiteral("对不起，油卡“%1”不存在！").arg(number));
    if (!InSessionScope(c, ScopeSubject::FuelCard, *card)) return refuse(NoAuthorityMessage());
    const QVariant day = DateValue(Arg(c, u"ZDDT"));
    if (day.isNull()) return refuse(QStringLiteral("充值日期无效!"));
    const double amount = Cents(NumberValue(Arg(c, u"CZJE")));
    if (amount <= 0) return refuse(QStringLiteral("充值金额必须大于零!"));

    Transaction savepoint(c.db);
    try {
        QString code = existing;
        if (!existing.isEmpty()) {
            Statement st(c.db, QStringLiteral("SELECT YKID, CZJE FROM TYKCZ WHERE CZCode = :C"));
            st.bind(QStringLiteral("C"), existing);
            const ResultSet stored = st.open();
            if (stored.isEmpty()) return refuse(MissingText(u"该充值记录"));
            const QString oldCard = stored.value(0, 0).toString();
            if (!InSessionScope(c, ScopeSubject::FuelCard, oldCard))
                return refuse(NoAuthorityMessage());
            MoveBalance(c.db, oldCard, -stored.value(0, 1).toDouble(), true, false,
                        QStringLiteral("对不起，油卡“%1”余额%2元，已不足以撤回原充值%3元！"));
            MoveBalance(c.db, *card, amount, true, oldCard != *card, {});
            Execute(c.db,
                    QStringLiteral("UPDATE TYKCZ SET YKID = :Y, JBR = :J, ZDDT = :D, CZDD = :P, "
                                   "CZJE = :A, Remark = :R WHERE CZCode = :C"),
                    {*card, Arg(c, u"JBR"), day, Arg(c, u"CZDD"), amount, Arg(c, u"Remark"), code});
        } else {
            MoveBalance(c.db, *card, amount, true, true, {});
            code = NewCode(c.db, QStringLiteral("TYKCZ"), QStringLiteral("CZCode"));
            Execute(
                c.db,
                QStringLiteral("INSERT INTO TYKCZ (CZCode, YKID, JBR, ZDDT, CZDD, CZJE, Remark) "
                               "VALUES (:C, :Y, :J, :D, :P, :A, :R)"),
                {code, *card, Arg(c, u"JBR"), day, Arg(c, u"CZDD"), amount, Arg(c, u"Remark")});
        }
        savepoint.commit();
        return answer(
            existing.isEmpty() ? QStringLiteral("1") : QStringLiteral("2"),
            existing.isEmpty() ? QStringLiteral("充值成功！") : QStringLiteral("修改成功！"), code);
    } catch (const Refusal& refusal) {
        savepoint.rollback();
        return refuse(refusal.message);
    }
}

// prTDeleteID 10: the recharge leaves its card, unless the card has spent it already.
ResultSet DeleteRecharge(ProcedureContext& c, const QString& code) {
    Statement st(c.db, QStringLiteral("SELECT YKID, CZJE FROM TYKCZ WHERE CZCode = :C"));
    st.bind(QStringLiteral("C"), code);
    const ResultSet stored = st.open();
    if (stored.isEmpty()) return Refuse(code, MissingText(u"该充值记录"));
    if (!InSessionScope(c, ScopeSubject::FuelCard, stored.value(0, 0).toString()))
        return Refuse(code, NoAuthorityMessage());
    return Refusable(c, code, [&] {
        MoveBalance(
            c.db, stored.value(0, 0).toString(), -stored.value(0, 1).toDouble(), true, false,
            QStringLiteral("对不起，油卡“%1”余额%2元，不足以撤回这笔%3元的充值，不能删除！"));
        Execute(c.db, QStringLiteral("DELETE FROM TYKCZ WHERE CZCode = :C"), {code});
        return Done(3, code);
    });
}

const QString kRechargeSelect = QStringLiteral(
    "SELECT z.CZCode AS 编号, z.ZDDT AS 充值日期, (SELECT MIN(p.CLPH) FROM TCar p WHERE "
    "p.YKID = k.YKCode) AS 车牌号, k.YKKH AS 油卡号, z.CZJE AS 充值金额, z.CZDD AS 充值地点, "
    "z.JBR AS 经办人, z.Remark AS 备注 FROM TYKCZ z JOIN TYKZL k ON k.YKCode = z.YKID");

// prTYKCZ_Sel 'card number','from','to' -> the recharges of the period on the cards the user
// may see whose number holds the keyword.
ResultSet PrTYKCZSel(ProcedureContext& c) {
    return ListQuery(kRechargeSelect)
        .rights(CardRights(c.db, QStringLiteral("k")), CallingUser(c, 3))
        .keyword(Arg(c, 0), {"k.YKKH"})
        .period("z.ZDDT", DateValue(Arg(c, 1)), DateValue(Arg(c, 2)))
        .open(c.db, QStringLiteral("z.ZDDT, z.CZCode"));
}

// prTYKCZid_Sel 'id' -> one recharge for the dialog.
ResultSet PrTYKCZidSel(ProcedureContext& c) {
    return ListQuery(kRechargeSelect)
        .rights(CardRights(c.db, QStringLiteral("k")), CallingUser(c, 3))
        .where(QStringLiteral("z.CZCode = :Id"))
        .bind(QStringLiteral("Id"), Arg(c, 0))
        .open(c.db, {});
}

// ---- a card's usage record ----

// prQYKCZ_Sel 'card number','from','to' -> the card's recharges and refuellings in order with
// the signed amount (发生额度) and the balance after each; a period that starts after the
// card's first movement opens with the balance brought forward (期初余额).
ResultSet PrQYKCZSel(ProcedureContext& c) {
    ResultSet out({U(u"日期"), U(u"车牌号"), U(u"油卡号"), U(u"类别"), U(u"发生额度"),
                   U(u"油卡余额"), U(u"备注"), U(u"加油数量"), U(u"经办人"), U(u"地点"),
                   U(u"编号")});
    const std::optional<QString> card = CardCode(c.db, Arg(c, 0));
    if (!card || card->isEmpty()) return out;
    Statement head(c.db, QStringLiteral("SELECT k.CSJE, k.YKKH FROM TYKZL k WHERE k.YKCode = :C "
                                        "AND ") +
                             CardRights(c.db, QStringLiteral("k")));
    head.bind(QStringLiteral("C"), *card);
    head.bind(QStringLiteral("RightsUser"), CallingUser(c, 3));
    const ResultSet cardRow = head.open();
    if (cardRow.isEmpty()) return out;
    const QString number = cardRow.value(0, 1).toString();
    const QVariant from = DateValue(Arg(c, 1)), to = DateValue(Arg(c, 2));
    Statement moves(
        c.db,
        QStringLiteral(
            "SELECT z.ZDDT AS d, 1 AS kind, z.CZCode AS id, '' AS plate, 0 AS qty, z.CZJE AS amt, "
            "z.JBR AS who, z.CZDD AS place, z.Remark AS note FROM TYKCZ z WHERE z.YKID = :C "
            "UNION ALL SELECT j.JYDT, 2, j.JYID, a.CLPH, j.SL, j.JYJE, j.JBR, w.DWMC, j.Remark "
            "FROM TJY j LEFT JOIN TCar a ON a.CLCode = j.CLID LEFT JOIN TDW w ON "
            "w.DWCode = j.DWID WHERE j.YKID = :C ORDER BY 1, 2, 3"));
    moves.bind(QStringLiteral("C"), *card);
    const ResultSet rows = moves.open();
    double balance = cardRow.value(0, 0).toDouble();
    const QString fromText = from.toString(), toText = to.toString();
    bool opened = from.isNull();
    auto openingRow = [&] {
        out.addRow({from, QString(), number, U(u"期初余额"), QVariant(), Cents(balance), QString(),
                    QVariant(), QString(), QString(), QString()});
        opened = true;
    };
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString day = rows.value(r, 0).toString().left(10);
        const bool recharge = rows.value(r, 1).toInt() == 1;
        const double amount = recharge ? rows.value(r, 5).toDouble() : -rows.value(r, 5).toDouble();
        if (!from.isNull() && day < fromText) {
            balance += amount;
            continue;
        }
        if (!to.isNull() && day > toText) break;
        if (!opened) openingRow();
        balance += amount;
        out.addRow({day, rows.value(r, 3), number, recharge ? U(u"充值") : U(u"加油"), amount,
                    Cents(balance), rows.value(r, 8), recharge ? QVariant() : rows.value(r, 4),
                    rows.value(r, 6), rows.value(r, 7), rows.value(r, 2)});
    }
    if (!opened) openingRow();
    return out;
}

} // namespace

void RegisterFuelProcedures() {
    RegisterProcedure(QStringLiteral("prTJY_Add"), PrTJYAdd, ProcedureAccess::Write);
    RegisterProcedure(QStringLiteral("prTJY_Sel"), PrTJYSel, ProcedureAccess::ReadOnly);
    RegisterProcedure(QStringLiteral("prTJYID_Sel"), PrTJYIDSel, ProcedureAccess::ReadOnly);
    RegisterProcedure(QStringLiteral("prTYKZL_Add"), PrTYKZLAdd, ProcedureAccess::Write);
    RegisterProcedure(QStringLiteral("prTYKZL_Sel"), PrTYKZLSel, ProcedureAccess::ReadOnly);
    RegisterProcedure(QStringLiteral("prTYKCZ_Add"), PrTYKCZAdd, ProcedureAccess::Write);
    RegisterProcedure(QStringLiteral("prTYKCZ_Sel"), PrTYKCZSel, ProcedureAccess::ReadOnly);
    RegisterProcedure(QStringLiteral("prTYKCZid_Sel"), PrTYKCZidSel, ProcedureAccess::ReadOnly);
    RegisterProcedure(QStringLiteral("prQYKCZ_Sel"), PrQYKCZSel, ProcedureAccess::ReadOnly);
    proc::RegisterDeleteTable(21, DeleteRefuelling);
    proc::RegisterDeleteTable(10, DeleteRecharge);
}

} // namespace fleet::db
