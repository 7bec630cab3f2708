// Demo data of fuel. Cards go through prTYKZL_Add; the year of refuellings and recharges is
// written in bulk (thousands of rows), after which the consumption chain of each vehicle is
// computed and each card's balance set to its initial amount plus recharges minus charges,
// exactly as the procedures keep them.

#include "FuelDemo.h"

#include "DemoKit.h"
#include "ProcTableId.h"
#include "StatementRunner.h"
#include "procedures/FuelProcedures.h"

#include <QDate>
#include <QHash>

#include <cmath>
#include <random>

namespace fleet::host {

namespace {

using demo::U;

// Rounds to whole cents, e.g. 12.3456 → 1234.56 → 1235 → 12.35. Litres, prices and amounts all
// pass through it, so the charges summed later are the very amounts stored.
double Cents(double value) {
    return std::round(value * 100.0) / 100.0;
}

// One vehicle as loadCars reads it: fuel is the RYLX code and fuelName its TCode text, reading
// comes from CLWX, and quota from CLHY is in litres per 100 km, since refuellings divide distance
// × quota by 100.
struct Car {
    QString code, driver, fuel, fuelName;
    double reading, quota;
};

class FuelOffice {
public:
    // The fixed seed repeats the same random draws on every run over the same rows; the dates
    // still move with today's date.
    explicit FuelOffice(db::Database& db)
        : db_(db), random_(20250114), today_(QDate::currentDate()) {}

    // The order is required. Cards need cars and stations, refuellings need cards_ and fill
    // spent_, and recharges size themselves from spent_. Consumption and balances are computed
    // only once every row is in.
    void fill() {
        loadCars();
        loadStations();
        cards();
        refuellings();
        recharges();
        for (const Car& car : cars_)
            db::RecomputeConsumption(db_, car.code);
        // Sets each card's LJJE to the sum of its TYKCZ recharges and YKYE to CSJE plus those
        // recharges minus the JYJE of its TJY refuellings, rounded to cents. Coalesce makes a card
        // without rows count zero, so the disabled spare keeps its 500.
        db::Statement(
            db_, QStringLiteral("UPDATE TYKZL SET LJJE = coalesce((SELECT SUM(CZJE) FROM TYKCZ z "
                                "WHERE z.YKID = TYKZL.YKCode), 0), YKYE = ROUND(CSJE + "
                                "coalesce((SELECT SUM(CZJE) FROM TYKCZ z WHERE z.YKID = "
                                "TYKZL.YKCode), 0) - coalesce((SELECT SUM(JYJE) FROM TJY j WHERE "
                                "j.YKID = TYKZL.YKCode), 0), 2)"))
            .exec();
    }

private:
    // uniform and pick both draw from random_, so adding or moving a call shifts every later
    // value; pick includes both ends.
    double uniform(double from, double to) {
        return std::uniform_real_distribution<double>(from, to)(random_);
    }
    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }

    void loadCars() {
        const db::ResultSet rows =
            db::Statement(db_,
                          QStringLiteral(
                              "SELECT a.CLCode, j.JSMC, b.RYLX, c.ZDMC, a.CLWX, b.CLHY FROM TCar a "
                              "LEFT JOIN TCarZL b ON b.CLID = a.CLCode LEFT JOIN TJSY j ON "
                              "j.JSCode = a.SJID LEFT JOIN TCode c ON c.ZDCode = b.RYLX "
                              "ORDER BY a.CLCode"))
                .open();
        // The LEFT JOINs keep vehicles without a driver or details, leaving those strings empty. A
        // missing or non-positive CLHY gives a quota of 9.0.
        for (int r = 0; r < rows.rowCount(); ++r)
            cars_.append({rows.value(r, 0).toString(), rows.value(r, 1).toString(),
                          rows.value(r, 2).toString(), rows.value(r, 3).toString(),
                          rows.value(r, 4).toDouble(),
                          rows.value(r, 5).toDouble() > 0 ? rows.value(r, 5).toDouble() : 9.0});
    }

    // Units of DWLB 2 serve as stations, kept as code/name pairs in code order.
    void loadStations() {
        const db::ResultSet rows =
            db::Statement(db_, QStringLiteral("SELECT DWCode, DWMC FROM TDW WHERE DWLB = 2 ORDER "
                                              "BY DWCode"))
                .open();
        for (int r = 0; r < rows.rowCount(); ++r)
            stations_.append({rows.value(r, 0).toString(), rows.value(r, 1).toString()});
    }

    // Binds each named value, runs the procedure and reads its one-row answer. A first cell of -1
    // is a refusal whose message is in the third cell; otherwise the second cell is the new key.
    QString save(const char* callForm,
                 const std::vector<std::pair<const char*, QVariant>>& values) {
        db::Statement st(db_, QString::fromLatin1(callForm));
        for (const auto& [name, value] : values)
            st.bind(QString::fromLatin1(name), value);
        const db::ResultSet answer = st.open();
        if (answer.value(0, 0).toString() == QLatin1String("-1"))
            throw db::DbError(answer.value(0, 2).toString());
        return answer.value(0, 1).toString();
    }

    /// Every vehicle but every seventh gets a card at its station; one spare card is disabled.
    void cards() {
        const QString issued = today_.addDays(-380).toString(Qt::ISODate);
        // Runs one step past the last vehicle to add the spare card.
        for (int i = 0; i <= cars_.size(); ++i) {
            const bool spare = i == cars_.size();
            // Vehicles at 3, 10, 17 and so on get no card and later pay cash for every refuelling.
            if (!spare && i % 7 == 3) continue;
            const auto& station = stations_[i % stations_.size()];
            // Sixteen digits: 9100 followed by the number zero-padded to twelve, e.g. i = 2 gives
            // 100015838 and 9100000100015838.
            const QString number =
                QStringLiteral("9100%1").arg(100000000 + i * 7919, 12, 10, QLatin1Char('0'));
            const QString code =
                save(" prTYKZL_Add :Op,:YKCode,:YKKH,:DW,:JBR,:JBDT,:GBF,:CSJE,:YJ,:LJJE,:YKYE,"
                     ":ZT,:Remark",
                     {{"Op", 1},
                      {"YKKH", number},
                      {"DW", station.second},
                      {"JBR", U(u"王会计")},
                      {"JBDT", issued},
                      {"GBF", 10.0},
                      {"CSJE", spare ? 500.0 : 2000.0},
                      {"YJ", 100.0},
                      {"ZT", spare ? 2 : 1},
                      {"Remark", spare ? U(u"备用卡，已停用") : QString()}});
            // The spare leaves before cards_ and TCar are touched, so it belongs to no vehicle and
            // no charge lands on it.
            if (spare) break;
            cards_.insert(cars_[i].code, code);
            db::Statement set(db_, QStringLiteral("UPDATE TCar SET YKID = :K WHERE CLCode = :C"));
            set.bind(QStringLiteral("K"), code);
            set.bind(QStringLiteral("C"), cars_[i].code);
            set.exec();
        }
    }

    // A name containing 柴油 costs 7.35, one containing 95 costs 8.12, and any other 7.62. The price
    // moves by up to 0.08 with the sine of the month number: January gives 7.62 + 0.08 × 0.841 =
    // 7.687, rounded to 7.69.
    static double Price(const QString& fuelName, int month) {
        const double base = fuelName.contains(u"柴油") ? 7.35
                            : fuelName.contains(u"95") ? 8.12
                                                       : 7.62;
        return Cents(base + 0.08 * std::sin(month));
    }

    void refuellings() {
        db::Statement insert(
            db_,
            QStringLiteral(
                "INSERT INTO TJY (JYID, CLID, Bedt, Endt, JYDT, YLPZ, SL, DJ, JYJE, JBR, DWID, "
                "JYLC, SCLC, YKID, Remark) VALUES (:I, :C, :B, :E, :D, :F, :L, :P, :A, :J, :W, "
                ":R, :S, :K, :M)"));
        // Ids continue from the table's counter, each taken by hand before its row.
        // EnsureTableIdAtLeast then moves the counter up to the last one written.
        qint64 id = db::NextTableId(db_, QStringLiteral("TJY"), false).toLongLong();
        int anomalies = 0;
        for (int v = 0; v < cars_.size(); ++v) {
            const Car& car = cars_[v];
            // The days first, then the readings backwards from today's.
            QList<QDate> days;
            // Days start 359 to 365 days back and step 5 to 9 days, the last falling on or before
            // today.
            for (QDate d = today_.addDays(-365 + pick(0, 6)); d <= today_;
                 d = d.addDays(pick(5, 9)))
                days.append(d);
            QList<double> distance;
            double total = 0;
            for (int i = 0; i < days.size(); ++i) {
                // 260 to 520 km are driven in the interval leading up to each refuelling.
                distance.append(pick(260, 520));
                total += distance.last();
            }
            // Starting at the final reading minus the year's distance lands the last refuelling on
            // the vehicle's reading, e.g. 50000 with 20000 driven starts at 30000. When the
            // reading is below distance plus 1000, the chain ends at distance plus 1000 instead,
            // so the first reading is at least 1000.
            double reading = std::max(car.reading, total + 1000) - total;
            const QString card = cards_.value(car.code);
            for (int i = 0; i < days.size(); ++i) {
                const QDate day = days[i];
                const double previous = reading;
                reading += distance[i];
                // The quota varies by up to 8 percent either way on each refuelling.
                double rate = car.quota * uniform(0.92, 1.08);
                QString remark;
                // A leaking tank or the card filling another car: far above the usual.
                if ((v * 31 + i) % 97 == 11 && anomalies < 8) {
                    // Row 11 of the first vehicle is one of these. The counter spans all vehicles,
                    // so eight rows at most get this.
                    rate *= 1.9;
                    remark = U(u"耗油偏高，待查");
                    ++anomalies;
                }
                const bool unread = (v * 13 + i) % 151 == 7; // a can filled, no reading taken
                // e.g. 400 km at 9.0 litres per 100 km gives 36.00 litres.
                const double litres = Cents(distance[i] * rate / 100.0);
                const double price = Price(car.fuelName, day.month());
                // Vehicles without a card always pay cash; the others pay cash on rows where (v +
                // i) % 8 == 5. Cash rows leave YKID empty and add nothing to spent_.
                const bool cash = card.isEmpty() || (v + i) % 8 == 5;
                insert.bind(QStringLiteral("I"), QString::number(++id));
                insert.bind(QStringLiteral("C"), car.code);
                insert.bind(QStringLiteral("B"),
                            QDate(day.year(), day.month(), 1).toString(Qt::ISODate));
                insert.bind(
                    QStringLiteral("E"),
                    QDate(day.year(), day.month(), day.daysInMonth()).toString(Qt::ISODate));
                insert.bind(QStringLiteral("D"), day.toString(Qt::ISODate));
                insert.bind(QStringLiteral("F"), car.fuel);
                insert.bind(QStringLiteral("L"), litres);
                insert.bind(QStringLiteral("P"), price);
                insert.bind(QStringLiteral("A"), Cents(litres * price));
                insert.bind(QStringLiteral("J"), car.driver);
                // The station changes every five refuellings and differs between neighbouring
                // vehicles.
                insert.bind(QStringLiteral("W"), stations_[(v + i / 5) % stations_.size()].first);
                insert.bind(QStringLiteral("R"), unread ? 0.0 : reading);
                // Only the first row carries the reading before it, in SCLC, to start the chain;
                // later rows leave it 0.
                insert.bind(QStringLiteral("S"), i == 0 ? previous : 0.0);
                insert.bind(QStringLiteral("K"), cash ? QString() : card);
                insert.bind(QStringLiteral("M"), unread ? U(u"油桶加油，未记里程") : remark);
                insert.exec();
                // Adds exactly the JYJE just written, so recharges() sizes itself from the same
                // total that the final balance subtracts.
                if (!cash) spent_[card] += Cents(litres * price);
            }
        }
        db::EnsureTableIdAtLeast(db_, QStringLiteral("TJY"), id);
    }

    /// Monthly recharges in round hundreds that cover what the card spends.
    void recharges() {
        db::Statement insert(db_,
                             QStringLiteral("INSERT INTO TYKCZ (CZCode, YKID, JBR, ZDDT, CZDD, "
                                            "CZJE, Remark) VALUES (:I, :K, :J, :D, :P, :A, '')"));
        qint64 id = db::NextTableId(db_, QStringLiteral("TYKCZ"), false).toLongLong();
        for (auto it = cards_.cbegin(); it != cards_.cend(); ++it) {
            // A twelfth of the year's charges, rounded up to hundreds, plus one hundred. E.g.
            // 25000 → 2083.33 → 2100 + 100 = 2200, and twelve of those (26400) exceed the charges.
            const double monthly = std::ceil(spent_.value(*it) / 12 / 100) * 100 + 100;
            for (int m = 12; m >= 1; --m) {
                // One recharge per month from twelve months ago to last month, each 0 to 3 days
                // after that month's date.
                const QDate day = today_.addMonths(-m).addDays(pick(0, 3));
                insert.bind(QStringLiteral("I"), QString::number(++id));
                insert.bind(QStringLiteral("K"), *it);
                insert.bind(QStringLiteral("J"), U(u"王会计"));
                insert.bind(QStringLiteral("D"), day.toString(Qt::ISODate));
                // The recharge place rotates over the station names with the month.
                insert.bind(QStringLiteral("P"), stations_[m % stations_.size()].second);
                insert.bind(QStringLiteral("A"), monthly);
                insert.exec();
            }
        }
        db::EnsureTableIdAtLeast(db_, QStringLiteral("TYKCZ"), id);
    }

    db::Database& db_;
    std::mt19937 random_;
    QDate today_;
    QList<Car> cars_;
    QList<QPair<QString, QString>> stations_; // code, name
    QHash<QString, QString> cards_;           // vehicle -> card code
    QHash<QString, double> spent_;            // card code -> charged
};

} // namespace

// The office lives only for this call; nothing of it outlives the fill.
void FillFuelDemo(db::Database& db) {
    FuelOffice(db).fill();
}

} // namespace fleet::host
