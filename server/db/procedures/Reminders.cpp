// The expiry reminders (prTDQTX_Sel): what falls due by the business date plus the horizon,
// on the vehicles and drivers the user may see, overdue items included. A record stops
// being due once a later record of its kind replaces it (a renewal adds one: a later
// payment, start or next date). Scrapped vehicles and drivers out of service are left out.
//
// Type numbers: 1 insurance, 2 maintenance, 3 second-level maintenance, 4 vehicle fee,
// 5 licence, 9 driver fee, 12 driver documents (编号 the driver), and this server's own:
// 6 a repair item's warning (by mileage or months), 10 violation points, 13 licence
// inspections.

#include "BusinessProcedures.h"
#include "CostProcedures.h"

#include "ProcedureKit.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace fleet::db {

namespace {

using namespace proc;

// Turns a UTF-16 literal into a QString; every Chinese column name, kind and note text in this
// file goes through it.
QString U(const char16_t* text) {
    return QString::fromUtf16(text);
}

// The number each reminder row carries in its Type column, since `add` writes int(type). `byUse`
// reuses kMaintenance for the kilometre interval, so it shares a number with the date-based
// maintenance reminder.
enum Type {
    kInsurance = 1,
    kMaintenance = 2,
    kSecondLevel = 3,
    kVehicleFee = 4,
    kLicence = 5,
    kRepairItem = 6,
    kDriverFee = 9,
    kPoints = 10,
    kDriverDocument = 12,
    kLicenceInspection = 13,
};

// The vehicle status (TCar.ZT) counted as scrapped. `vehicleRights` filters it out of the SQL, and
// `readVehicles` marks it so `points` and `byUse` skip it. kMaxHorizon is the upper clamp of the
// days argument in PrTDQTXSel.
constexpr int kScrapped = 5;
constexpr int kMaxHorizon = 3650;
/// Days of odometer readings that give a vehicle's daily distance.
constexpr int kRateDays = 90;
// The shortest span of days between the first and last recent reading from which a daily distance
// is worked out. A shorter span leaves perDay at 0, which means unknown.
constexpr int kMinRateSpan = 7;

// Reads a day from a QDate, a QDateTime or text. For text only the first 10 characters are parsed,
// so "YYYY-MM-DD hh:mm:ss" gives its day. Unparsable text gives an invalid QDate.
QDate DayOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QDate) return value.toDate();
    if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().date();
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

// The "yyyy-MM-dd" text that is bound as :Last and :Limit and shown in the 到期 column.
QString DayText(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// Whole kilometres. std::lround rounds halves away from zero, so 12.5 becomes 13 and -12.5 becomes
// -13.
QString Km(double value) {
    return QString::number(std::lround(value));
}

/// "还有 5 天到期", "今天到期", "已过期 3 天".
QString DaysText(int days) {
    // The sign picks the wording. For example 5 gives the future form, 0 gives today, and -3 gives
    // the overdue form with the sign dropped ("已过期 3 天").
    if (days > 0) return U(u"还有 %1 天到期").arg(days);
    if (days == 0) return U(u"今天到期");
    return U(u"已过期 %1 天").arg(-days);
}

/// The vehicle's unit and department, the vehicle rights and the status filter: the
/// joins and condition every vehicle record's reminder shares (`a` the vehicle).
QString VehicleJoins(const char* column) {
    // The inner join drops records whose vehicle no longer exists in TCar. The left joins keep
    // vehicles without a unit or department, whose names then come out NULL. The aliases a, d and
    // d1 are what the selects and the rights conditions refer to.
    return QStringLiteral(" JOIN TCar a ON a.CLCode = %1 LEFT JOIN TCode d ON d.ZDCode = a.GSBM "
                          "LEFT JOIN TCode d1 ON d1.ZDCode = a.GSBM1")
        .arg(QLatin1String(column));
}
// The driver counterpart of VehicleJoins, with `a` as the TJSY row and BMID and BMID1 as its unit
// and department.
QString DriverJoins(const char* column) {
    return QStringLiteral(" JOIN TJSY a ON a.JSCode = %1 LEFT JOIN TCode d ON d.ZDCode = a.BMID "
                          "LEFT JOIN TCode d1 ON d1.ZDCode = a.BMID1")
        .arg(QLatin1String(column));
}

// Collects reminder rows from each source into rows_; `result` then sorts and filters them. The
// sources may be called in any order, but `result` must come last, because it sorts rows_ in
// place.
class Reminders {
public:
    // last_ is the business date plus the horizon, and it is the latest due date any source
    // admits. Columns 0 to 5 and 8 are typed as text, and 6 (days) and 7 (Type) as int.
    Reminders(ProcedureContext& c, const QDate& day, int horizon, const QString& user)
        : c_(c), day_(day), last_(day.addDays(horizon)), horizon_(horizon), user_(user),
          rows_({U(u"提醒类别"), U(u"单位"), U(u"部门"), U(u"提醒项目"), U(u"到期"), U(u"说明"),
                 U(u"天数"), QStringLiteral("Type"), U(u"编号")}) {
        const QMetaType text = QMetaType::fromType<QString>();
        for (int i : {0, 1, 2, 3, 4, 5, 8})
            rows_.columns[size_t(i)].type = text;
        rows_.columns[6].type = rows_.columns[7].type = QMetaType::fromType<int>();
    }

    /// Records of `select` (code, unit, department, subject, detail, date) whose date falls
    /// by the horizon's last day, narrowed by `rights` and `condition`.
    void dated(const char16_t* kind, Type type, const QString& select, const QString& rights,
               const QString& dateColumn, const QString& condition, const char16_t* detail) {
        // There is no lower bound on the date, so overdue records stay in. The select must give,
        // in order: code, unit, department, subject, detail, due date, and a seventh value that
        // `detailText` puts into `detail`. The rows come back ordered by the date column.
        const ResultSet rows =
            ListQuery(select)
                .rights(rights, user_)
                .where(QStringLiteral("%1 IS NOT NULL AND %1 <= :Last").arg(dateColumn))
                .where(condition)
                .bind(QStringLiteral("Last"), DayText(last_))
                .open(c_.db, dateColumn);
        // The subject and the trimmed detail are joined with a space, and the note is built from
        // the seventh column and the due date.
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QDate due = DayOf(rows.value(r, 5));
            const QString what = rows.value(r, 4).toString().trimmed();
            add(kind, type, rows.value(r, 0).toString(), rows.value(r, 1), rows.value(r, 2),
                join(rows.value(r, 3).toString(), what), due,
                detailText(detail, rows.value(r, 6).toString(), due));
        }
    }

    void insurance() {
        // The NOT EXISTS keeps, per vehicle and insurance type, only the policy with the latest
        // end date. coalesce lets a NULL type match a NULL type. Because the comparison is strict,
        // two policies ending on the same day both stay.
        dated(u"保险到期", kInsurance,
              QStringLiteral("SELECT b.BXCode, d.ZDMC, d1.ZDMC, a.CLPH, b.BXType, b.Endt, b.BDBH "
                             "FROM TBX b") +
                  VehicleJoins("b.CLID"),
              vehicleRights(), QStringLiteral("b.Endt"),
              QStringLiteral("NOT EXISTS (SELECT 1 FROM TBX o WHERE o.CLID = b.CLID AND "
                             "coalesce(o.BXType, '') = coalesce(b.BXType, '') AND "
                             "o.Endt > b.Endt)"),
              u"保单号 %1，");
    }

    /// The latest maintenance of a vehicle plus the maintenance interval in days.
    void maintenance() {
        // The maintenance interval in days is the largest SysBYDay, or 100 when TSysSet has no
        // value. An interval of zero or less turns this reminder off.
        const int interval = ScalarValue(c_.db,
                                         QStringLiteral("SELECT coalesce(max(SysBYDay), 100) "
                                                        "FROM TSysSet"),
                                         {})
                                 .toInt();
        if (interval <= 0) return;
        // A maintenance done on or before last_ minus the interval falls due by last_. For
        // example, with a horizon of 30 and an interval of 100, a maintenance done 70 days before
        // the business date is due on the last day and is listed. The NOT EXISTS keeps one row per
        // vehicle: the latest BYDT, with ties broken by the higher BYCode.
        const ResultSet rows =
            ListQuery(QStringLiteral("SELECT y.BYCode, d.ZDMC, d1.ZDMC, a.CLPH, y.BYDT FROM "
                                     "TCLBY y") +
                      VehicleJoins("y.CLID"))
                .rights(vehicleRights(), user_)
                .where(QStringLiteral("y.BYDT IS NOT NULL AND y.BYDT <= :Limit"))
                .where(QStringLiteral("NOT EXISTS (SELECT 1 FROM TCLBY o WHERE o.CLID = y.CLID "
                                      "AND (o.BYDT > y.BYDT OR (o.BYDT = y.BYDT AND "
                                      "o.BYCode > y.BYCode)))"))
                .bind(QStringLiteral("Limit"), DayText(last_.addDays(-interval)))
                .open(c_.db, QStringLiteral("y.BYDT"));
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QDate done = DayOf(rows.value(r, 4));
            const QDate due = done.addDays(interval);
            // The due date is derived here rather than read from a column: it is the last
            // maintenance plus the interval.
            add(u"车辆保养", kMaintenance, rows.value(r, 0).toString(), rows.value(r, 1),
                rows.value(r, 2), rows.value(r, 3).toString(), due,
                U(u"上次保养 %1，每 %2 天一次，").arg(DayText(done)).arg(interval) +
                    DaysText(int(day_.daysTo(due))));
        }
    }

    void secondLevel() {
        // The detail is selected as '', so the subject is the plate alone. A record stops being
        // due once another record of the same vehicle has a later WFDT or a later XCDt.
        dated(u"二级维护", kSecondLevel,
              QStringLiteral("SELECT f.WFCode, d.ZDMC, d1.ZDMC, a.CLPH, '', f.XCDt, f.WFDT "
                             "FROM TCLWF f") +
                  VehicleJoins("f.CLid"),
              vehicleRights(), QStringLiteral("f.XCDt"),
              QStringLiteral("NOT EXISTS (SELECT 1 FROM TCLWF o WHERE o.CLid = f.CLid AND "
                             "(o.WFDT > f.WFDT OR o.XCDt > f.XCDt))"),
              u"上次维护 %1，");
    }

    void vehicleFees() {
        // Only fees with JFFS = 1 remind. The latest record is kept per vehicle and fee type FB,
        // and n gives the fee type's name for the subject.
        dated(u"车辆规费", kVehicleFee,
              QStringLiteral("SELECT g.GFCode, d.ZDMC, d1.ZDMC, a.CLPH, n.ZDMC, g.XCDT, g.DT "
                             "FROM TCLGF g") +
                  VehicleJoins("g.CLID") + QStringLiteral(" LEFT JOIN TCode n ON n.ZDCode = g.FB"),
              vehicleRights(), QStringLiteral("g.XCDT"),
              QStringLiteral("g.JFFS = 1 AND NOT EXISTS (SELECT 1 FROM TCLGF o WHERE o.CLID = "
                             "g.CLID AND coalesce(o.FB, '') = coalesce(g.FB, '') AND (o.DT > "
                             "g.DT OR o.XCDT > g.XCDT))"),
              u"上次缴费 %1，");
    }

    void licences() {
        // This works like vehicle fees, but per licence category ZZLB, and a record is superseded
        // by a later JYDT or XCDT. The licence number ZZHM goes into the note.
        dated(u"车辆证照", kLicence,
              QStringLiteral("SELECT z.ZZCode, d.ZDMC, d1.ZDMC, a.CLPH, n.ZDMC, z.XCDT, z.ZZHM "
                             "FROM TCLZZ z") +
                  VehicleJoins("z.CLID") +
                  QStringLiteral(" LEFT JOIN TCode n ON n.ZDCode = z.ZZLB"),
              vehicleRights(), QStringLiteral("z.XCDT"),
              QStringLiteral("z.JFFS = 1 AND NOT EXISTS (SELECT 1 FROM TCLZZ o WHERE o.CLID = "
                             "z.CLID AND coalesce(o.ZZLB, '') = coalesce(z.ZZLB, '') AND "
                             "(o.JYDT > z.JYDT OR o.XCDT > z.XCDT))"),
              u"证号 %1，");
    }

    void driverFees() {
        // This is the vehicle fee rule applied to driver fees (TGFRL), keyed by the driver SJID.
        dated(u"司机规费", kDriverFee,
              QStringLiteral("SELECT g.GFCode, d.ZDMC, d1.ZDMC, a.JSMC, n.ZDMC, g.XCDT, g.DT "
                             "FROM TGFRL g") +
                  DriverJoins("g.SJID") + QStringLiteral(" LEFT JOIN TCode n ON n.ZDCode = g.FB"),
              driverRights(), QStringLiteral("g.XCDT"),
              QStringLiteral("g.JFFS = 1 AND NOT EXISTS (SELECT 1 FROM TGFRL o WHERE o.SJID = "
                             "g.SJID AND coalesce(o.FB, '') = coalesce(g.FB, '') AND (o.DT > "
                             "g.DT OR o.XCDT > g.XCDT))"),
              u"上次缴费 %1，");
    }

    /// The driving licence and the professional certificate of the driver record.
    void driverDocuments() {
        // A template where %1 is the document label (inserted as an SQL string literal), %2 the
        // expiry column and %3 the number column. Both documents are read from the same TJSYZL
        // row, and the reminder carries the driver's JSCode.
        const QString select = QStringLiteral("SELECT a.JSCode, d.ZDMC, d1.ZDMC, a.JSMC, '%1', "
                                              "z.%2, z.%3 FROM TJSYZL z") +
                               DriverJoins("z.JSID");
        // The condition "1 = 1" fills the condition slot that `dated` always adds, so every
        // document row with an expiry by last_ is listed.
        dated(u"驾驶证到期", kDriverDocument,
              select.arg(U(u"驾驶证"), QStringLiteral("JSZDt"), QStringLiteral("JSZH")),
              driverRights(), QStringLiteral("z.JSZDt"), QStringLiteral("1 = 1"), u"证号 %1，");
        dated(u"从业证到期", kDriverDocument,
              select.arg(U(u"从业资格证"), QStringLiteral("CYZDt"), QStringLiteral("CYZH")),
              driverRights(), QStringLiteral("z.CYZDt"), QStringLiteral("1 = 1"), u"证号 %1，");
    }

    void licenceInspections() {
        // One reminder per driver's latest inspection record, judged by NSDT or XCDT; the date in
        // the note is the last inspection.
        dated(u"驾照年检", kLicenceInspection,
              QStringLiteral("SELECT n.JZCode, d.ZDMC, d1.ZDMC, a.JSMC, '', n.XCDT, n.NSDT "
                             "FROM TJZNJ n") +
                  DriverJoins("n.JSID"),
              driverRights(), QStringLiteral("n.XCDT"),
              QStringLiteral("NOT EXISTS (SELECT 1 FROM TJZNJ o WHERE o.JSID = n.JSID AND "
                             "(o.NSDT > n.NSDT OR o.XCDT > n.XCDT))"),
              u"上次年检 %1，");
    }

    void points() {
        // The rows are taken from VehiclePointsReached. Column 4 is used as the vehicle code and
        // column 3 as the points. The due date is the business date, so the days column is 0. The
        // threshold (SysTXJZ, 5 when unset) only appears in the note.
        const ResultSet rows = VehiclePointsReached(c_.db, user_, day_);
        const int threshold =
            ScalarValue(c_.db, QStringLiteral("SELECT coalesce(max(SysTXJZ), 5) FROM TSysSet"), {})
                .toInt();
        for (int r = 0; r < rows.rowCount(); ++r) {
            // `scrapped` is also true for a vehicle missing from the user's list, so those rows
            // are left out as well.
            if (scrapped(rows.value(r, 4).toString())) continue;
            add(u"违章扣分", kPoints, rows.value(r, 4).toString(), rows.value(r, 1),
                rows.value(r, 2), rows.value(r, 0).toString(), day_,
                U(u"近一年扣分 %1 分，已达提醒分值 %2 分")
                    .arg(rows.value(r, 3).toInt())
                    .arg(threshold));
        }
    }

    /// The repair items' warnings and the maintenance interval in kilometres (prTCarDue_Sel),
    /// against the latest odometer reading.
    void byUse() {
        // Calls the registered prTCarDue_Sel with the user as its only argument, copying userId so
        // that it sees the same session. Nothing is added when that procedure is not registered or
        // returns no rows, and in that case the vehicles are never read.
        const ProcedureInfo* due = FindProcedure(u"prTCarDue_Sel");
        if (!due) return;
        ProcedureContext call(c_.db, QVariantList{user_}, QStringList{});
        call.userId = c_.userId;
        const ResultSet rows = due->function(call);
        if (rows.isEmpty()) return;
        readVehicles();
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QString vehicle = rows.value(r, 0).toString();
            const auto found = vehicles_.find(vehicle);
            if (found == vehicles_.end() || found->second.scrapped) continue;
            const Use& use = found->second;
            const QString item = rows.value(r, 4).toString();
            // Column 5 equal to "保养间隔" marks the maintenance interval. Its code is then the
            // vehicle's latest maintenance record, the one a renewal starts from; other items
            // carry the vehicle code.
            const bool interval = rows.value(r, 5).toString() == U(u"保养间隔");
            const char16_t* kind = interval ? u"保养里程" : u"维修项目";
            const Type type = interval ? kMaintenance : kRepairItem;
            const QString code = interval ? latestMaintenance(vehicle) : vehicle;
            const QString subject = join(rows.value(r, 1).toString(), item);
            // A non-null column 8 is a due date reached by months. It is listed only when it is
            // valid and not after last_, and the previous date comes from column 6.
            if (!rows.value(r, 8).isNull()) { // by months
                const QDate date = DayOf(rows.value(r, 8));
                if (!date.isValid() || date > last_) continue;
                add(kind, type, code, rows.value(r, 2), rows.value(r, 3), subject, date,
                    U(u"上次 %1，").arg(DayText(DayOf(rows.value(r, 6)))) +
                        DaysText(int(day_.daysTo(date))));
                continue;
            }
            // The target reading is in column 9, and `left` is the distance still to go. For
            // example, target 50000, reading 49000 and 40 km a day give 1000 km left, floor(25) =
            // 25 days, and a due date 25 days after the business date. 200 km past the target
            // gives floor(-5) = -5.
            const double target = rows.value(r, 9).toDouble();
            if (target <= 0) continue;
            const double left = target - use.reading;
            std::optional<int> days;
            // Without a known daily distance, an item is listed only once the target is already
            // reached, as due today with no date. An unreached one is skipped because its day
            // cannot be told.
            if (use.perDay > 0)
                days = int(std::floor(left / use.perDay));
            else if (left <= 0)
                days = 0;
            // Negative days (overdue) always pass this check; only items further off than the
            // horizon are dropped.
            if (!days || *days > horizon_) continue;
            const QString distance =
                left >= 0 ? U(u"还剩 %1 公里").arg(Km(left)) : U(u"已超 %1 公里").arg(Km(-left));
            // The days are passed explicitly, because the due date is invalid when there is no
            // rate, and the 到期 column is then left empty.
            add(kind, type, code, rows.value(r, 2), rows.value(r, 3), subject,
                use.perDay > 0 ? day_.addDays(*days) : QDate(),
                U(u"到期里程 %1 公里，当前 %2 公里，").arg(Km(target), Km(use.reading)) + distance,
                *days);
        }
    }

    /// The rows whose kind holds `keyword`, soonest first.
    ResultSet result(const QString& keyword) {
        // The sort is stable and goes by days left, then kind, then subject, so ties keep the
        // order the sources added them in. The keyword then keeps only the rows whose kind
        // contains it, ignoring case; an empty keyword keeps all rows.
        ResultSet out(rows_.columnNames());
        out.columns = rows_.columns;
        std::stable_sort(rows_.rows.begin(), rows_.rows.end(),
                         [](const QVariantList& a, const QVariantList& b) {
                             if (a[6].toInt() != b[6].toInt()) return a[6].toInt() < b[6].toInt();
                             if (a[0].toString() != b[0].toString())
                                 return a[0].toString() < b[0].toString();
                             return a[3].toString() < b[3].toString();
                         });
        for (const QVariantList& row : rows_.rows)
            if (keyword.isEmpty() || row[0].toString().contains(keyword, Qt::CaseInsensitive))
                out.addRow(row);
        return out;
    }

private:
    // One visible vehicle: its highest known odometer reading and its recent daily distance.
    struct Use {
        double reading = 0;
        double perDay = 0; // kilometres a day lately; 0 unknown
        bool scrapped = false;
    };

    // The rights on vehicle alias `a`, plus leaving out vehicles in the scrapped status.
    QString vehicleRights() const {
        return VehicleRights(c_.db) + QStringLiteral(" AND a.ZT <> %1").arg(kScrapped);
    }
    // Narrows by department as well when SysSJQX is on, and keeps only drivers whose status is 1.
    QString driverRights() const {
        return RightsCondition(QStringLiteral("a.BMID"), QStringLiteral("a.BMID1"),
                               SystemFlag(c_.db, "SysSJQX")) +
               QStringLiteral(" AND a.ZT = 1");
    }

    // When there is no detail, the subject stands alone without a trailing space.
    static QString join(const QString& subject, const QString& what) {
        return what.isEmpty() ? subject : subject + QLatin1Char(' ') + what;
    }
    // A value that parses as a day is shown as "yyyy-MM-dd", and any other value as its trimmed
    // text. For example, a policy number becomes "保单号 <number>，" followed by the days text. An
    // empty value leaves only the days text.
    QString detailText(const char16_t* detail, const QString& value, const QDate& due) const {
        QString text = DaysText(int(day_.daysTo(due)));
        if (!value.trimmed().isEmpty()) {
            const QDate asDay = DayOf(value);
            text = U(detail).arg(asDay.isValid() ? DayText(asDay) : value.trimmed()) + text;
        }
        return text;
    }

    void add(const char16_t* kind, Type type, const QString& code, const QVariant& unit,
             const QVariant& department, const QString& item, const QDate& due, const QString& note,
             std::optional<int> days = std::nullopt) {
        // The days left come from the caller when given (for mileage items), and are otherwise
        // counted from the business date to the due date.
        const int left = days ? *days : int(day_.daysTo(due));
        rows_.addRow({U(kind), unit.toString(), department.toString(), item,
                      due.isValid() ? DayText(due) : QString(), note, left, int(type), code});
    }

    // Returns true for scrapped vehicles and for vehicles outside the user's rights, since the
    // vehicle list only holds visible vehicles.
    bool scrapped(const QString& vehicle) {
        readVehicles();
        const auto found = vehicles_.find(vehicle);
        return found == vehicles_.end() || found->second.scrapped;
    }

    // Uses the same order as the tie-break in `maintenance`, so it names the same record. It gives
    // an empty code when the vehicle has no maintenance yet.
    QString latestMaintenance(const QString& vehicle) const {
        return ScalarValue(c_.db,
                           QStringLiteral("SELECT BYCode FROM TCLBY WHERE CLID = :V ORDER BY "
                                          "BYDT DESC, BYCode DESC"),
                           {vehicle})
            .toString();
    }

    /// Per vehicle the user may see: its status, its highest odometer reading (the
    /// vehicle's own, its refuellings and its returns) and its daily distance over the
    /// readings of the last days.
    void readVehicles() {
        // The vehicles are loaded once and shared by `points` and `byUse`, whichever runs first.
        if (vehiclesRead_) return;
        vehiclesRead_ = true;
        // Only the rights condition applies here, not the status filter, so scrapped vehicles are
        // present and marked rather than missing.
        const ResultSet cars =
            ListQuery(QStringLiteral("SELECT a.CLCode, a.ZT, a.LCDQ FROM TCar a"))
                .rights(VehicleRights(c_.db), user_)
                .open(c_.db, QStringLiteral("a.CLCode"));
        for (int r = 0; r < cars.rowCount(); ++r) {
            Use& use = vehicles_[cars.value(r, 0).toString()];
            use.scrapped = cars.value(r, 1).toInt() == kScrapped;
            // The vehicle's own reading LCDQ is the starting point, and `readings` can only raise
            // it.
            use.reading = cars.value(r, 2).toDouble();
        }
        const QDate from = day_.addDays(-kRateDays);
        struct Recent {
            double low = 0, high = 0;
            QDate first, last;
        };
        std::map<QString, Recent> recent;
        // Each row gives the vehicle code, its highest reading ever, and the lowest and highest
        // readings and dates inside the window. Those four are NULL when no reading falls in the
        // window, and the row then only updates the overall reading. Spans from both sources are
        // merged per vehicle.
        const auto readings = [&](const QString& sql, const QVariant& since) {
            Statement st(c_.db, sql);
            st.bind(QStringLiteral("From"), since);
            // The upper bound is the day after the business date and is exclusive, so readings
            // taken at any time on the business date count.
            st.bind(QStringLiteral("To"), DayText(day_.addDays(1)));
            const ResultSet rows = st.open();
            for (int r = 0; r < rows.rowCount(); ++r) {
                const auto car = vehicles_.find(rows.value(r, 0).toString());
                if (car == vehicles_.end()) continue;
                car->second.reading = std::max(car->second.reading, rows.value(r, 1).toDouble());
                if (rows.value(r, 2).isNull()) continue;
                Recent& span = recent[car->first];
                const double low = rows.value(r, 2).toDouble(), high = rows.value(r, 3).toDouble();
                const QDate first = DayOf(rows.value(r, 4)), last = DayOf(rows.value(r, 5));
                const bool empty = !span.first.isValid();
                span.low = empty ? low : std::min(span.low, low);
                span.high = empty ? high : std::max(span.high, high);
                span.first = empty ? first : std::min(span.first, first);
                span.last = empty ? last : std::max(span.last, last);
            }
        };
        // The template uses %1 for the vehicle column, %2 for the reading, %3 for the date, %4 for
        // the table and %5 for an extra condition. Readings of zero or less are ignored.
        const QString recentOf = QStringLiteral(
            "SELECT %1, max(%2), min(CASE WHEN %3 >= :From AND %3 < :To THEN %2 END), "
            "max(CASE WHEN %3 >= :From AND %3 < :To THEN %2 END), "
            "min(CASE WHEN %3 >= :From AND %3 < :To THEN %3 END), "
            "max(CASE WHEN %3 >= :From AND %3 < :To THEN %3 END) FROM %4 WHERE %2 > 0 %5 "
            "GROUP BY %1");
        readings(recentOf.arg(QStringLiteral("CLID"), QStringLiteral("JYLC"),
                              QStringLiteral("JYDT"), QStringLiteral("TJY"), QString()),
                 DayText(from));
        // The second source counts only rows with ISCLZT = 0, and its lower bound is written with
        // a time of day.
        readings(recentOf.arg(QStringLiteral("PCCL"), QStringLiteral("SCEnLC"),
                              QStringLiteral("SCDT"), QStringLiteral("TCLPC"),
                              QStringLiteral("AND ISCLZT = 0")),
                 DayText(from) + QStringLiteral(" 00:00:00"));
        // For example, readings from 40000 up to 42700 over 90 days give 30 km a day. Spans under
        // seven days, or with no increase, leave perDay at 0.
        for (const auto& [vehicle, span] : recent) {
            const qint64 days = span.first.daysTo(span.last);
            if (days >= kMinRateSpan && span.high > span.low)
                vehicles_[vehicle].perDay = (span.high - span.low) / double(days);
        }
    }

    // A reference to the caller's context, so a Reminders object must not outlive the procedure
    // call.
    ProcedureContext& c_;
    QDate day_;
    QDate last_;
    int horizon_;
    QString user_;
    ResultSet rows_;
    std::map<QString, Use> vehicles_;
    bool vehiclesRead_ = false;
};

// prTDQTX_Sel 'keyword','business date','days','user' -> what falls due within the days
// after the business date (and what is overdue): 提醒类别, 单位, 部门, 提醒项目, 到期, 说明,
// 天数 (days left, negative when overdue), Type, 编号 (the record a renewal starts from).
ResultSet PrTDQTXSel(ProcedureContext& c) {
    // Only the first 10 characters of the business date are read, and an invalid date refuses the
    // call.
    const QDate day = QDate::fromString(Arg(c, 1).left(10), Qt::ISODate);
    if (!day.isValid()) throw DbError(U(u"提醒日期无效!"));
    bool ok = false;
    // Days that cannot be parsed become 0, negative days become 0, and anything above 3650 is cut
    // to 3650.
    const int horizon = std::clamp(Arg(c, 2).toInt(&ok), 0, kMaxHorizon);
    Reminders due(c, day, ok ? horizon : 0, CallingUser(c, 3));
    due.insurance();
    due.maintenance();
    due.secondLevel();
    due.vehicleFees();
    due.licences();
    due.driverFees();
    due.driverDocuments();
    due.licenceInspections();
    due.points();
    due.byUse();
    // Argument 0 is the keyword matched against the kinds in `result`.
    return due.result(Arg(c, 0));
}

} // namespace

void RegisterReminderProcedures() {
    // Registered as read-only: every source only selects.
    RegisterProcedure(QStringLiteral("prTDQTX_Sel"), PrTDQTXSel, ProcedureAccess::ReadOnly);
}

} // namespace fleet::db
