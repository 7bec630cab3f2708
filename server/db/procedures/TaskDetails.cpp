// Task details (prTCLGZT_Sel): a vehicle's or a driver's month, one row per day. Each kind
// of record is read once for the whole month, grouped by day in the database where it is
// summed; an empty vehicle or driver stands for all those the user may see.

#include "BusinessProcedures.h"

#include "ProcedureKit.h"

#include <QDate>

#include <vector>

namespace fleet::db {

namespace {

using namespace proc;

QString U(const char16_t* text) {
    return QString::fromUtf16(text);
}

/// A date column's value as a date (the engines answer a date, a date-time or ISO text).
QDate DayOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QDate) return value.toDate();
    if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().date();
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

QString WeekDay(const QDate& day) {
    static const char16_t* const names[] = {u"星期一", u"星期二", u"星期三", u"星期四",
                                            u"星期五", u"星期六", u"星期日"};
    return U(names[day.dayOfWeek() - 1]);
}

/// The month's grid: 日期 and 星期, then the listed texts and figures, one row per day.
class Month {
public:
    Month(const QDate& first, const QStringList& texts, const QStringList& figures)
        : first_(first), texts_(int(texts.size())) {
        QStringList names{U(u"日期"), U(u"星期")};
        names << texts << figures;
        result_ = ResultSet(names);
        result_.columns[0].type = result_.columns[1].type = QMetaType::fromType<QString>();
        for (int i = 0; i < texts.size(); ++i)
            result_.columns[2 + i].type = QMetaType::fromType<QString>();
        for (int i = 0; i < figures.size(); ++i)
            result_.columns[2 + texts_ + i].type = QMetaType::fromType<double>();
        lists_.resize(first.daysInMonth() * texts.size());
        for (int d = 0; d < first.daysInMonth(); ++d) {
            const QDate day = first.addDays(d);
            QVariantList row{day.toString(QStringLiteral("yyyy-MM-dd")), WeekDay(day)};
            for (int i = 0; i < texts_; ++i)
                row.append(QString());
            for (int i = 0; i < figures.size(); ++i)
                row.append(0.0);
            result_.addRow(row);
        }
    }

    QVariant from() const { return first_.toString(QStringLiteral("yyyy-MM-dd")); }
    QVariant to() const {
        return first_.addMonths(1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    }
    /// The start of the next month as a date-time bound (exclusive).
    QVariant after() const {
        return first_.addMonths(1).toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    }

    /// Adds `value` to figure `figure` of the day; days outside the month are ignored.
    void add(const QVariant& day, int figure, double value) {
        const int row = rowOf(day);
        if (row < 0) return;
        QVariant& cell = result_.rows[size_t(row)][2 + texts_ + figure];
        cell = cell.toDouble() + value;
    }
    /// Adds `text` to text column `column` of the day, once.
    void note(const QVariant& day, int column, const QString& text) {
        const int row = rowOf(day);
        if (row < 0 || text.trimmed().isEmpty()) return;
        QStringList& list = lists_[size_t(row * texts_ + column)];
        if (list.contains(text.trimmed())) return;
        list.append(text.trimmed());
        result_.rows[size_t(row)][2 + column] = list.join(QStringLiteral("、"));
    }

    ResultSet result() const { return result_; }

private:
    int rowOf(const QVariant& value) const {
        const QDate day = DayOf(value);
        if (!day.isValid() || day.year() != first_.year() || day.month() != first_.month())
            return -1;
        return day.day() - 1;
    }

    QDate first_;
    int texts_;
    ResultSet result_;
    std::vector<QStringList> lists_;
};

/// One kind of record summed by day: `select` gives the day and the figures, `rights`
/// narrows it, `subject` (with :S) picks the vehicle or driver when one is given; the
/// figures go to the month's figure columns from `firstFigure` on.
void SumByDay(ProcedureContext& c, Month& month, const QString& select, const QString& rights,
              const QString& dayColumn, const QString& subject, const QString& code,
              int firstFigure) {
    QString sql = select + QStringLiteral(" WHERE ") + rights +
                  QStringLiteral(" AND %1 >= :F AND %1 <= :T").arg(dayColumn);
    if (!code.isEmpty()) sql += QStringLiteral(" AND ") + subject;
    sql += QStringLiteral(" GROUP BY ") + dayColumn;
    Statement st(c.db, sql);
    st.bind(QStringLiteral("RightsUser"), CallingUser(c, 5));
    st.bind(QStringLiteral("F"), month.from());
    st.bind(QStringLiteral("T"), month.to());
    if (!code.isEmpty()) st.bind(QStringLiteral("S"), code);
    const ResultSet rows = st.open();
    for (int r = 0; r < rows.rowCount(); ++r)
        for (int i = 1; i < rows.columnCount(); ++i)
            month.add(rows.value(r, 0), firstFigure + i - 1, rows.value(r, i).toDouble());
}

/// The dispatch orders that left in the month: per day their number, the driver (or
/// vehicle) and destinations as texts, and the distance of those returned.
void Departures(ProcedureContext& c, Month& month, const QString& rights, const QString& subject,
                const QString& code, const QString& other) {
    QString sql = QStringLiteral("SELECT p.YCBedt, %1, p.YCMDD, p.ISCLZT, p.SCBeLC, p.SCEnLC "
                                 "FROM TCLPC p JOIN TCar a ON a.CLCode = p.PCCL "
                                 "LEFT JOIN TJSY j ON j.JSCode = p.SJID WHERE ")
                      .arg(other) +
                  rights + QStringLiteral(" AND p.YCBedt >= :F AND p.YCBedt < :T");
    if (!code.isEmpty()) sql += QStringLiteral(" AND ") + subject;
    Statement st(c.db, sql + QStringLiteral(" ORDER BY p.YCBedt, p.CCCode"));
    st.bind(QStringLiteral("RightsUser"), CallingUser(c, 5));
    st.bind(QStringLiteral("F"), month.from().toString() + QStringLiteral(" 00:00:00"));
    st.bind(QStringLiteral("T"), month.after());
    if (!code.isEmpty()) st.bind(QStringLiteral("S"), code);
    const ResultSet rows = st.open();
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QVariant day = rows.value(r, 0);
        month.add(day, 0, 1);
        month.note(day, 0, rows.value(r, 1).toString());
        for (const QString& place : rows.value(r, 2).toString().split(QLatin1Char(';')))
            month.note(day, 1, place);
        const double distance = rows.value(r, 5).toDouble() - rows.value(r, 4).toDouble();
        if (rows.value(r, 3).toInt() == 0 && distance > 0) month.add(day, 1, distance);
    }
}

const QString kVehicleJoins = QStringLiteral(" JOIN TCar a ON a.CLCode = %1");

ResultSet VehicleMonth(ProcedureContext& c, const QDate& first, const QString& vehicle) {
    Month month(first, {U(u"驾驶员"), U(u"目的地")},
                {U(u"出车次数"), U(u"行驶里程"), U(u"加油升数"), U(u"加油金额"), U(u"维修金额"),
                 U(u"保养金额"), U(u"规费金额")});
    const QString rights = VehicleRights(c.db);
    Departures(c, month, rights, QStringLiteral("p.PCCL = :S"), vehicle,
               QStringLiteral("coalesce(j.JSMC, p.PCSJMC)"));
    SumByDay(c, month,
             QStringLiteral("SELECT y.JYDT, sum(y.SL), sum(y.JYJE) FROM TJY y") +
                 kVehicleJoins.arg(QStringLiteral("y.CLID")),
             rights, QStringLiteral("y.JYDT"), QStringLiteral("y.CLID = :S"), vehicle, 2);
    SumByDay(c, month,
             QStringLiteral("SELECT coalesce(w.QCDT, w.SXDT), sum(w.JSJE) FROM TWX w") +
                 kVehicleJoins.arg(QStringLiteral("w.CLID")),
             rights, QStringLiteral("coalesce(w.QCDT, w.SXDT)"), QStringLiteral("w.CLID = :S"),
             vehicle, 4);
    SumByDay(c, month,
             QStringLiteral("SELECT y.BYDT, sum(y.BYJE) FROM TCLBY y") +
                 kVehicleJoins.arg(QStringLiteral("y.CLID")),
             rights, QStringLiteral("y.BYDT"), QStringLiteral("y.CLID = :S"), vehicle, 5);
    SumByDay(c, month,
             QStringLiteral("SELECT g.DT, sum(g.JE) FROM TCLGF g") +
                 kVehicleJoins.arg(QStringLiteral("g.CLID")),
             rights, QStringLiteral("g.DT"), QStringLiteral("g.CLID = :S"), vehicle, 6);
    return month.result();
}

ResultSet DriverMonth(ProcedureContext& c, const QDate& first, const QString& driver) {
    Month month(first, {U(u"车牌号"), U(u"目的地")},
                {U(u"出车次数"), U(u"行驶里程"), U(u"违章扣分"), U(u"罚款金额"), U(u"事故次数")});
    const QString rights = RightsCondition(QStringLiteral("j.BMID"), QStringLiteral("j.BMID1"),
                                           SystemFlag(c.db, "SysSJQX"));
    Departures(c, month, QStringLiteral("j.JSCode IS NOT NULL AND ") + rights,
               QStringLiteral("p.SJID = :S"), driver, QStringLiteral("a.CLPH"));
    const QString joins = QStringLiteral(" JOIN TJSY j ON j.JSCode = %1");
    SumByDay(c, month,
             QStringLiteral("SELECT w.WZDT, sum(w.KF), sum(w.FKJE) FROM TCLWZ w") +
                 joins.arg(QStringLiteral("w.SJID")),
             rights, QStringLiteral("w.WZDT"), QStringLiteral("w.SJID = :S"), driver, 2);
    SumByDay(c, month,
             QStringLiteral("SELECT s.SGDT, count(*) FROM TSG s") +
                 joins.arg(QStringLiteral("s.SJID")),
             rights, QStringLiteral("s.SGDT"), QStringLiteral("s.SJID = :S"), driver, 4);
    return month.result();
}

// prTCLGZT_Sel 'option','plate','driver','year','month','user','business date' -> the month
// day by day: option 1 a vehicle (empty plate: every vehicle the user may see), 2 a driver
// (by name or code; empty: every driver the user may see).
ResultSet PrTCLGZTSel(ProcedureContext& c) {
    bool yearOk = false, monthOk = false;
    const int year = Arg(c, 3).toInt(&yearOk);
    const int monthNumber = Arg(c, 4).toInt(&monthOk);
    if (!yearOk || year < 1900 || year > 9999) throw DbError(U(u"查询年无效,请重新选择!"));
    if (!monthOk || monthNumber < 1 || monthNumber > 12)
        throw DbError(U(u"查询月无效,请重新选择!"));
    const QDate first(year, monthNumber, 1);
    if (Arg(c, 0) == QStringLiteral("2")) {
        const QString name = Arg(c, 2);
        const std::optional<QString> driver =
            Resolve(c.db, name, QStringLiteral("SELECT JSCode FROM TJSY WHERE JSMC = :N"),
                    QStringLiteral("SELECT JSCode FROM TJSY WHERE JSCode = :N"));
        if (!driver) throw DbError(U(u"驾驶员“%1”不存在!").arg(name));
        return DriverMonth(c, first, *driver);
    }
    const QString plate = Arg(c, 1);
    QString vehicle;
    if (!plate.isEmpty()) {
        const QVariant exact = ScalarValue(
            c.db, QStringLiteral("SELECT CLCode FROM TCar WHERE CLPH = :P ORDER BY CLCode"),
            {plate});
        const std::optional<QString> byKey =
            exact.isNull() ? VehicleByPlate(c.db, plate) : exact.toString();
        if (!byKey) throw DbError(U(u"车牌号“%1”不存在!").arg(plate));
        vehicle = *byKey;
    }
    return VehicleMonth(c, first, vehicle);
}

} // namespace

void RegisterTaskProcedures() {
    RegisterProcedure(QStringLiteral("prTCLGZT_Sel"), PrTCLGZTSel, ProcedureAccess::ReadOnly);
}

} // namespace fleet::db
