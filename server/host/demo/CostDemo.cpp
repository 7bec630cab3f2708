// Written through the procedures the operations call, as real use would leave them.

#include "CostDemo.h"

#include "DemoKit.h"
#include "StatementRunner.h"

#include <QDate>

#include <random>
#include <utility>
#include <vector>

namespace fleet::host {

namespace {

using demo::Day;
using demo::U;
using demo::Values;

// Writes one office's cost records through the write procedures. The constructor loads names and
// dictionary entries once, then fill() walks vehicles and drivers by index and derives dates and
// categories from that index. A fixed seed makes the random amounts repeat from run to run, while
// today_ anchors every date to the day of the run.
class CostOffice {
public:
    explicit CostOffice(db::Database& db)
        : db_(db), random_(20261214), today_(QDate::currentDate()) {
        // Ordering by code ties index i to the same vehicle on every run, which the modulo
        // schedules below rely on.
        plates_ = Names(QStringLiteral("SELECT CLPH FROM TCar ORDER BY CLCode"));
        drivers_ = Names(QStringLiteral("SELECT JSMC FROM TJSY WHERE ZT = 1 ORDER BY JSCode"));
        staff_ = Names(QStringLiteral("SELECT ZYName FROM TZY WHERE ZT = 1 ORDER BY ZYCode"));
        offices_ = Names(QStringLiteral("SELECT DWMC FROM TDW WHERE DWLB = 5 ORDER BY DWCode"));
        units_ = Names(QStringLiteral("SELECT DWMC FROM TDW WHERE ZT = 1 ORDER BY DWCode"));
        vehicleFees_ = Dictionary("CLGF");
        driverFees_ = Dictionary("SJGF");
        violations_ = Dictionary("WZXM");
        licences_ = Dictionary("CLZZ");
    }

    void fill() {
        // Nothing is written without vehicles or drivers. The driver index is taken modulo
        // drivers_.size(), which must not be zero.
        if (plates_.isEmpty() || drivers_.isEmpty()) return;
        // Every vehicle gets a licence and fees. Every third gets a supply (0, 3, 6…), every
        // second gets violations and every twelfth gets an accident (0, 12, 24…). Vehicle 12, for
        // example, gets all five.
        for (int i = 0; i < plates_.size(); ++i) {
            licence(i);
            vehicleFees(i);
            if (i % 3 == 0) supply(i);
            if (i % 2 == 0) violations(i);
            if (i % 12 == 0) accident(i);
        }
        for (int i = 0; i < drivers_.size(); ++i)
            driverFee(i);
    }

private:
    QStringList Names(const QString& sql) {
        QStringList out;
        const db::ResultSet rows = db::Statement(db_, sql).open();
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.value(r, 0).toString();
        return out;
    }
    // The category is bound as a parameter, and entries come back in code order, so value(0) is
    // the same entry on every run.
    QStringList Dictionary(const char* category) {
        db::Statement st(db_,
                         QStringLiteral("SELECT ZDMC FROM TCode WHERE LB = :L ORDER BY ZDCode"));
        st.bind(QStringLiteral("L"), QString::fromLatin1(category));
        const db::ResultSet rows = st.open();
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.value(r, 0).toString();
        return out;
    }
    // Returns an empty string for an empty list instead of indexing it.
    QString any(const QStringList& list) {
        if (list.isEmpty()) return {};
        return list[int(random_() % std::uint32_t(list.size()))];
    }
    // Both bounds are included: between(1, 2) is 1 + r % 2, which gives 1 or 2. It needs high ≥
    // low.
    int between(int low, int high) { return low + int(random_() % std::uint32_t(high - low + 1)); }

    /// Runs a write procedure; answers the key, throws on a refusal.
    QString call(const char* callForm, const Values& values) {
        db::Statement st(db_, QString::fromLatin1(callForm));
        for (const auto& [name, value] : values)
            st.bind(QString::fromLatin1(name), value);
        const db::ResultSet answer = st.open();
        // Unlike demo::Call, this treats the answer as a refusal only when it has at least three
        // columns. It also returns an empty key for an empty answer instead of reading its first
        // row. The message is prefixed with the first space-separated word of the call form, e.g.
        // "prTGF_Add: …".
        if (answer.columnCount() >= 3 && answer.value(0, 0).toString() == QLatin1String("-1"))
            throw db::DbError(QStringLiteral("%1: %2").arg(
                QString::fromLatin1(callForm).section(u' ', 0, 0), answer.value(0, 2).toString()));
        return answer.isEmpty() ? QString() : answer.value(0, 1).toString();
    }

    // The driving licence of every vehicle: effective a year before its next inspection,
    // which falls between 10 days ago and 11 months ahead (a few overdue, some within days).
    void licence(int i) {
        // The next inspection is -10 + (i×37) % 340 days from today, which ranges from -10 to 329.
        // Vehicle 0 is 10 days overdue, vehicle 1 is due in 27 days and vehicle 10 in 20 days (370
        // % 340 = 30).
        const QDate next = today_.addDays(-10 + (i * 37) % 340);
        const QDate from = next.addYears(-1);
        call("prTCLZZ_Add :Op,:ZZCode,:CLID,:ZZLB,:JYDW,:ZZHM,:JYFY,:JYDT,:XCDT,:JFFS,:JBR,:JBDT,"
             ":ZDR,:ZDDT,:Remark",
             {{"Op", 1},
              {"ZZCode", QString()},
              {"CLID", plates_[i]},
              {"ZZLB", licences_.value(0)},
              {"JYDW", any(offices_)},
              {"ZZHM", QStringLiteral("11%1").arg(100000 + i * 7919)},
              {"JYFY", QStringLiteral("50.00")},
              {"JYDT", Day(from)},
              {"XCDT", Day(next)},
              {"JFFS", 1},
              {"JBR", any(staff_)},
              {"JBDT", Day(from)},
              {"ZDR", U(u"系统管理员")},
              {"ZDDT", Day(from)},
              {"Remark", QString()}});
    }

    // A yearly vehicle tax (periodic, its next payment within the year) and a few one-off
    // fees (tolls, parking) spread over the year.
    void vehicleFees(int i) {
        // The payment date is -360 + (i×53) % 355 days, between 360 and 6 days ago, so the next
        // payment a year later falls within the coming year.
        const QDate paid = today_.addDays(-360 + (i * 53) % 355);
        fee(plates_[i], vehicleFees_.value(0), paid, between(300, 1800), 1, paid.addYears(1));
        for (int k = 0; k < 2; ++k) {
            const QDate day = today_.addDays(-between(1, 360));
            // Entry 0 is kept for the periodic tax, and the one-off fees cycle through entries 1 +
            // k % (size − 1). With four entries, k = 0 and k = 1 pick entries 1 and 2. At least
            // two entries are needed.
            fee(plates_[i], vehicleFees_.value(1 + k % (vehicleFees_.size() - 1)), day,
                between(10, 200), 0, QDate());
        }
    }
    void fee(const QString& plate, const QString& name, const QDate& paid, int amount, int periodic,
             const QDate& next) {
        call("prTGF_Add :Op,:GFCode,:CLID,:DT,:FB,:JE,:JBR,:DWID,:JFFS,:XCDT,:Remark",
             {{"Op", 1},
              {"GFCode", QString()},
              {"CLID", plate},
              {"DT", Day(paid)},
              {"FB", name},
              {"JE", QStringLiteral("%1.00").arg(amount)},
              {"JBR", any(staff_)},
              {"DWID", any(units_)},
              {"JFFS", periodic},
              {"XCDT", next.isValid() ? Day(next) : QStringLiteral("1899-12-30")},
              {"Remark", QString()}});
    }

    void driverFee(int i) {
        // Payment dates run from 355 days ago to 4 days ahead, since (i×29) % 360 reaches at most
        // 359. The fee category cycles through driverFees_, which must not be empty.
        const QDate paid = today_.addDays(-355 + (i * 29) % 360);
        call("prTGFRL_Add :Op,:GFCode,:SJID,:CLID,:DT,:FB,:JE,:JBR,:DWID,:JFFS,:XCDT,:ZPHM,:Remark",
             {{"Op", 1},
              {"GFCode", QString()},
              {"SJID", drivers_[i]},
              {"CLID", QString()},
              {"DT", Day(paid)},
              {"FB", driverFees_.value(i % driverFees_.size())},
              {"JE", QStringLiteral("%1.00").arg(between(50, 300))},
              {"JBR", any(staff_)},
              {"DWID", QString()},
              {"JFFS", 1},
              {"XCDT", Day(paid.addYears(1))},
              {"ZPHM", QString()},
              {"Remark", QString()}});
    }

    void supply(int i) {
        static const char16_t* const kGoods[][3] = {{u"灭火器", u"2kg干粉", u"个"},
                                                    {u"三角警示牌", u"反光型", u"个"},
                                                    {u"急救包", u"车载标准", u"套"},
                                                    {u"行车记录仪", u"1080P", u"台"}};
        // Supplies go only to vehicles whose index is a multiple of 3, so i % 4 visits goods rows
        // 0, 3, 2, 1 for i = 0, 3, 6, 9.
        const auto& good = kGoods[i % 4];
        const int quantity = between(1, 2);
        const int price = between(40, 400);
        call("prTZC_Add :OP,:ZCCode,:CLID,:ZCMC,:GGXH,:DW,:SL,:DJ,:JE,:JBR,:Dt,:Remark ",
             {{"OP", 1},
              {"ZCCode", QString()},
              {"CLID", plates_[i]},
              {"ZCMC", U(good[0])},
              {"GGXH", U(good[1])},
              {"DW", U(good[2])},
              {"SL", QStringLiteral("%1.00").arg(quantity)},
              {"DJ", QStringLiteral("%1.00").arg(price)},
              {"JE", QStringLiteral("%1.00").arg(quantity * price)},
              {"JBR", any(staff_)},
              {"Dt", Day(today_.addDays(-between(1, 360)))},
              {"Remark", QString()}});
    }

    // Every other vehicle has one to three violations; every tenth gathers enough points
    // for the points reminder.
    void violations(int i) {
        // Called only for even i, so count is 3 when i is a multiple of 10 and 1 otherwise.
        const int count = i % 10 == 0 ? 3 : 1 + i % 2;
        for (int k = 0; k < count; ++k) {
            // Each violation of a vehicle whose index is a multiple of 10 carries 3 points, 9 in
            // all. Otherwise (k + i) % 3 picks the points: i = 2 gives 3, i = 4 gives 2, and i = 6
            // gives 0. The fine is 100 for 0 points, else 100 × points.
            const int points = i % 10 == 0 ? 3 : (k + i) % 3 == 0 ? 0 : 1 + (k + i) % 3;
            call("prTWZ_Add :Op,:WZCode,:SJID,:CLID,:WZXM,:ZXDW,:WZDT,:KF,:FKJE,:DZ,:Remark",
                 {{"Op", 1},
                  {"WZCode", QString()},
                  {"SJID", drivers_[(i + k) % drivers_.size()]},
                  {"CLID", plates_[i]},
                  {"WZXM", any(violations_)},
                  {"ZXDW", any(offices_)},
                  {"WZDT", Day(today_.addDays(-between(1, 330)))},
                  {"KF", QStringLiteral("%1.00").arg(points)},
                  {"FKJE", QStringLiteral("%1.00").arg(points == 0 ? 100 : 100 * points)},
                  {"DZ", any({U(u"长安街"), U(u"三环路"), U(u"京通快速路"), U(u"西二旗")})},
                  {"Remark", QString()}});
        }
    }

    void accident(int i) {
        // The insured amount is 80% of the loss with integer truncation, so 1234 gives 987.
        const int loss = between(800, 12000);
        call("prTSG_Add :OPZT,:SGCode,:CLID,:SJID,:SGDT,:XCJJ,:SSJE,:LPJE,:SHCD,:DFCP,:DFXM,:DFDH,"
             ":DFCX,:DFDW,:DFSH,:SGMS,:RYSS,:SGRD,:SGDD,:Remark ",
             {{"OPZT", 1},
              {"SGCode", QString()},
              {"CLID", plates_[i]},
              {"SJID", drivers_[i % drivers_.size()]},
              {"SGDT", Day(today_.addDays(-between(5, 350)))},
              {"XCJJ", U(u"李警官")},
              {"SSJE", QStringLiteral("%1.00").arg(loss)},
              {"LPJE", QStringLiteral("%1.00").arg(loss * 8 / 10)},
              {"SHCD", U(u"前保险杠刮擦")},
              {"DFCP", QStringLiteral("京N%1").arg(20000 + i * 13)},
              {"DFXM", U(u"赵先生")},
              {"DFDH", QStringLiteral("1391000%1").arg(1000 + i)},
              {"DFCX", U(u"大众帕萨特")},
              {"DFDW", QString()},
              {"DFSH", U(u"后保险杠凹陷")},
              {"SGMS", U(u"路口转弯时与直行车辆发生刮擦，双方车辆轻微受损，无人员受伤。")},
              {"RYSS", U(u"无")},
              {"SGRD", i % 24 == 0 ? U(u"我方全责") : U(u"双方同等责任")},
              {"SGDD", U(u"朝阳路与东三环交叉口")},
              {"Remark", QString()}});
    }

    db::Database& db_;
    std::mt19937 random_;
    QDate today_;
    QStringList plates_, drivers_, staff_, offices_, units_;
    QStringList vehicleFees_, driverFees_, violations_, licences_;
};

} // namespace

void FillCostDemo(db::Database& db) {
    // The temporary CostOffice lives until the end of this statement, which covers the whole fill.
    CostOffice(db).fill();
}

} // namespace fleet::host
