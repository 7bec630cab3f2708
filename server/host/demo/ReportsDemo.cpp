// Paid trips (对外营运) through the trip and trip-return procedures (operations 25 and 26):
// the dispatch demo holds the office's own use, which earns nothing. And the drivers' safety
// training of the last quarter with a few medical checks, through the driver-fee procedure,
// so that the driver-fee report has most drivers on its page.

#include "ReportsDemo.h"

#include "DemoKit.h"
#include "StatementRunner.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace fleet::host {

namespace {

using demo::Call;
using demo::Time;
using demo::Values;

// Customers go by the running trip count n modulo 5, and routes by (n / 2) modulo 5, so each route
// covers two trips in a row: n = 0..3 gives customers 0, 1, 2, 3 and routes 0, 0, 1, 1.
const char16_t* const kCustomers[] = {u"市旅游集团", u"会展中心", u"第一中学", u"华夏物流公司",
                                      u"市体育局"};
const char16_t* const kRoutes[] = {u"天津", u"北戴河", u"承德", u"首都机场", u"保定"};

} // namespace

namespace {

// For each vehicle, walks from 82 to 88 days ago towards yesterday in steps of 6 to 14 days,
// recording a paid trip and then its return. The odometer starts 6000 km below the vehicle's
// stored reading (at least 1000) and grows with every trip, so readings rise with the dates.
void PaidTrips(db::Database& db, std::mt19937& random) {
    // The coaches and business vans with a driver: the vehicles an office hires out.
    const db::ResultSet vehicles =
        db::Statement(
            db, QStringLiteral("SELECT a.CLPH, j.JSMC, a.LCDQ FROM TCar a JOIN TCarZL z ON "
                               "z.CLID = a.CLCode JOIN TCode t ON t.ZDCode = z.CLLX JOIN TJSY j "
                               "ON j.JSCode = a.SJID WHERE t.ZDMC IN ('客车', '商务车') "
                               "ORDER BY a.CLCode"))
            .open();
    // Each call draws from a fresh inclusive distribution on the shared generator, so the data
    // depends on the order of the calls.
    const auto pick = [&](int from, int to) {
        return std::uniform_int_distribution<int>(from, to)(random);
    };
    const QDate today = QDate::currentDate();
    int n = 0;
    for (int v = 0; v < vehicles.rowCount(); ++v) {
        const QString plate = vehicles.value(v, 0).toString();
        const QString driver = vehicles.value(v, 1).toString();
        double reading = std::max(1000.0, vehicles.value(v, 2).toDouble() - 6000);
        // n counts trips across all vehicles. With a start of 85 and steps of 10, trips leave 85,
        // 75, … days ago. The loop ends once back is 1 or less, so the last trip leaves at least 2
        // days ago.
        for (int back = 88 - pick(0, 6); back > 1; back -= pick(6, 14), ++n) {
            // Departures fall between 6:00 and 9:50, in ten-minute steps.
            const QDateTime out(today.addDays(-back), QTime(pick(6, 9), pick(0, 5) * 10));
            const int km = pick(80, 420);
            // Hours out are 3 + km / 50 (integer division) + 0..3; for example, 420 km gives 11 to
            // 14 hours.
            const QDateTime in = out.addSecs(3600 * (3 + km / 50 + pick(0, 3)));
            // The result of the trip procedure is passed as CCCode to the return below.
            const QString trip =
                Call(db,
                     "prTCC_ADD :OPZT,:CCCode,:CLID,:SJID,:FSJ,:CCDT,:YCLB,:YCBM,:CCYY,:YCR,:SPR,"
                     ":SXRY,:MDD,:CCLC,:FHDT,:JBR,:Remark",
                     {{"OPZT", 1},
                      {"CLID", plate},
                      {"SJID", driver},
                      {"CCDT", Time(out)},
                      {"YCLB", QStringLiteral("对外营运")},
                      {"CCYY", QStringLiteral("包车")},
                      {"YCR", QString::fromUtf16(kCustomers[n % 5])},
                      {"MDD", QString::fromUtf16(kRoutes[(n / 2) % 5])},
                      {"CCLC", QString::number(reading, 'f', 2)},
                      {"FHDT", Time(in)},
                      {"JBR", QStringLiteral("车队调度")}});
            // Income by the kilometre; commission a tenth of it; fuel about 0.9 yuan a km.
            const double income = std::round(km * pick(9, 13) / 10.0) * 10;
            // Fuel is about 0.9 a km, varied by ±10%: 200 km at 100 gives 180.
            const double fuel = std::round(km * 0.9 * pick(90, 110) / 100.0);
            // Tolls apply only beyond 150 km, at 0.45 a km: 300 km gives 135.
            const double tolls = km > 150 ? std::round(km * 0.45) : 0;
            // About one trip in three gets other costs of 20 to 80.
            const double other = pick(0, 2) == 0 ? pick(2, 8) * 10 : 0;
            const double commission = std::round(income * 0.1);
            // The reading advances before the return, so CCLC holds the departure reading and SCLC
            // the reading on return.
            reading += km;
            // SJSR is what remains after costs. For 200 km at a rate of 10: income round(200) * 10
            // = 2000, commission 200, tolls 90, fuel 180, other 0, which leaves 1530.
            Call(db,
                 "prTSC_Add :OPZT,:CCCode,:YYJE,:SJTC,:LQFY,:RYFY,:QTFY, :SJSR,:SCDT,:SCLC,:TFWZ,"
                 ":SCR,:Remark",
                 {{"OPZT", 1},
                  {"CCCode", trip},
                  {"YYJE", QString::number(income, 'f', 2)},
                  {"SJTC", QString::number(commission, 'f', 2)},
                  {"LQFY", QString::number(tolls, 'f', 2)},
                  {"RYFY", QString::number(fuel, 'f', 2)},
                  {"QTFY", QString::number(other, 'f', 2)},
                  {"SJSR", QString::number(income - commission - tolls - fuel - other, 'f', 2)},
                  {"SCDT", Time(in)},
                  {"SCLC", QString::number(reading, 'f', 2)},
                  {"TFWZ", QStringLiteral("单位车库")},
                  {"SCR", QStringLiteral("车队调度")}});
        }
    }
}

// Gives each active driver (ZT = 1) one fee: every fourth, from index 1, a medical check of 260 on
// a random day; the rest a training fee of 180 on one shared day.
void DriverTraining(db::Database& db, std::mt19937& random) {
    const db::ResultSet drivers =
        db::Statement(db, QStringLiteral("SELECT JSMC FROM TJSY WHERE ZT = 1 ORDER BY JSCode"))
            .open();
    const QDate today = QDate::currentDate();
    // Drawn once, so all trainees share a day 40 to 69 days ago.
    const QDate training = today.addDays(-int(random() % 30) - 40);
    for (int d = 0; d < drivers.rowCount(); ++d) {
        // Drivers at positions 1, 5, 9, … get the check, dated 2 to 81 days ago.
        const bool check = d % 4 == 1;
        Call(db,
             "prTGFRL_Add :Op,:GFCode,:SJID,:CLID,:DT,:FB,:JE,:JBR,:DWID,:JFFS,:XCDT,:ZPHM,"
             ":Remark",
             {{"Op", 1},
              {"SJID", drivers.value(d, 0)},
              {"DT",
               (check ? today.addDays(-int(random() % 80) - 2) : training).toString(Qt::ISODate)},
              {"FB", check ? QStringLiteral("体检费") : QStringLiteral("培训费")},
              {"JE", check ? 260.0 : 180.0},
              {"JBR", QStringLiteral("车队调度")},
              {"JFFS", 0},
              {"Remark", check ? QStringLiteral("年度体检") : QStringLiteral("驾驶员安全培训")}});
    }
}

} // namespace

// The fixed seed repeats the same draws on every run, though the dates move with the current day.
// Paid trips draw first; reordering the calls changes the values of both.
void FillReportsDemo(db::Database& db) {
    std::mt19937 random(20261215);
    PaidTrips(db, random);
    DriverTraining(db, random);
}

} // namespace fleet::host
