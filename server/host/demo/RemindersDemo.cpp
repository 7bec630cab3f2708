// Written through the procedures the operations call, as real use would leave them; the
// warning kinds of two repair items and two licence dates are settings changed in place.

#include "RemindersDemo.h"

#include "DemoKit.h"
#include "StatementRunner.h"

#include <QDate>

#include <utility>
#include <vector>

namespace fleet::host {

namespace {

using demo::Day;
using demo::U;
using demo::Values;

class Reminders {
public:
    // today_ is taken once, so every date written shares one reference day.
    explicit Reminders(db::Database& db) : db_(db), today_(QDate::currentDate()) {}

    void fill() {
        warnings();
        oilChanges();
        inspections();
        licences();
    }

private:
    // Binds each named value and opens the statement; the UPDATEs also go through here and their
    // result is ignored.
    db::ResultSet rows(const QString& sql, const Values& values = {}) {
        db::Statement st(db_, sql);
        for (const auto& [name, value] : values)
            st.bind(QString::fromLatin1(name), value);
        return st.open();
    }

    // Only an answer of three or more columns whose first cell is -1 counts as a refusal. It is
    // thrown with the procedure's name, the first word of the call form, before the message. An
    // empty answer gives an empty key.
    QString call(const char* callForm, const Values& values) {
        const db::ResultSet answer = rows(QString::fromLatin1(callForm), values);
        if (answer.columnCount() >= 3 && answer.value(0, 0).toString() == QLatin1String("-1"))
            throw db::DbError(QStringLiteral("%1: %2").arg(
                QString::fromLatin1(callForm).section(u' ', 0, 0), answer.value(0, 2).toString()));
        return answer.isEmpty() ? QString() : answer.value(0, 1).toString();
    }

    // Sets the warning kind YJLX and value YJVa on the TWXXM items matched by XMMC; a name without
    // a row changes nothing.
    void warnings() {
        for (const auto& [item, kind, value] :
             {std::tuple{u"更换机油", 1, 5000.0}, {u"更换火花塞", 2, 12.0}})
            rows(QStringLiteral("UPDATE TWXXM SET YJLX = :K, YJVa = :V WHERE XMMC = :N"),
                 {{"K", kind}, {"V", value}, {"N", U(item)}});
    }

    /// An oil change some three months ago on two vehicles free today, 4850 and 5150 km
    /// below their odometer: one due within days at their pace, one past its mileage.
    void oilChanges() {
        // Takes only vehicles in state 1 above 6000 km whose orders hold no oil-change item. The
        // subtracted 5150 then stays positive, and no other oil change is more recent than the one
        // written here.
        const db::ResultSet free = rows(
            QStringLiteral(
                "SELECT a.CLPH, a.LCDQ, j.JSMC FROM TCar a LEFT JOIN TJSY j ON j.JSCode = a.SJID "
                "WHERE a.ZT = 1 AND a.LCDQ > 6000 AND NOT EXISTS (SELECT 1 FROM TWX w JOIN TWXMX m "
                "ON m.WXID = w.WXCode WHERE w.CLID = a.CLCode AND m.XMMC = :N) ORDER BY a.CLCode"),
            {{"N", U(u"更换机油")}});
        // The first unit of DWLB 3 in code order serves as the shop.
        const QString shop = rows(QStringLiteral("SELECT DWMC FROM TDW WHERE DWLB = 3 ORDER BY "
                                                 "DWCode"))
                                 .value(0, 0)
                                 .toString();
        const double below[] = {4850, 5150};
        for (int i = 0; i < free.rowCount() && i < 2; ++i) {
            // Sent 92 and 99 days ago.
            const QDate sent = today_.addDays(-92 - 7 * i);
            const QString driver = free.value(i, 2).toString();
            // Mode 5, with the driver picking up on the same day, writes a finished order. A
            // vehicle at 30000 km gets SXLC 25150 for the first and 24850 for the second. The code
            // answered links the item below.
            const QString code =
                call("prTWX_Add :OPZT,:WXCode,:CLID,:WXDW,:SXDT,:YJDT,:SXLC,:JCR,:SXR,:SXDH,:QCR,"
                     ":QCDT,:WXFY,:CLFY,:QTFY,:JSJE,:GZMS,:Remark",
                     {{"OPZT", 5},
                      {"WXCode", QString()},
                      {"CLID", free.value(i, 0)},
                      {"WXDW", shop},
                      {"SXDT", Day(sent)},
                      {"YJDT", Day(sent)},
                      {"SXLC", free.value(i, 1).toDouble() - below[i]},
                      {"JCR", U(u"维修接待")},
                      {"SXR", driver},
                      {"SXDH", QString()},
                      {"QCR", driver},
                      {"QCDT", Day(sent)},
                      {"WXFY", 0.0},
                      {"CLFY", 0.0},
                      {"QTFY", 0.0},
                      {"JSJE", 0.0},
                      {"GZMS", U(u"定期更换机油")},
                      {"Remark", QString()}});
            // One item line: 50 of labour and one unit of material at 260.
            call("prTWXMX_Add :WXID,:XMMC,:GSFY,:CLSL,:CLDJ,:CLJE,:SM", {{"WXID", code},
                                                                         {"XMMC", U(u"更换机油")},
                                                                         {"GSFY", 50.0},
                                                                         {"CLSL", 1.0},
                                                                         {"CLDJ", 260.0},
                                                                         {"CLJE", 260.0},
                                                                         {"SM", QString()}});
        }
    }

    /// Every fourth driver in service had the licence inspected about a year ago; the next
    /// inspections fall from three days ago to six weeks ahead.
    void inspections() {
        const db::ResultSet drivers =
            rows(QStringLiteral("SELECT JSMC FROM TJSY WHERE ZT = 1 ORDER BY JSCode"));
        const QString office = rows(QStringLiteral("SELECT DWMC FROM TDW WHERE DWLB = 5 ORDER "
                                                   "BY DWCode"))
                                   .value(0, 0)
                                   .toString();
        // Steps i = 0, 4, 8 and so on through the drivers in service, in code order.
        for (int i = 0; i < drivers.rowCount(); i += 4) {
            // (i × 11) % 45 spreads the dates: i = 0 gives 3 days ago, i = 4 gives 41 days ahead,
            // i = 8 gives 40 ahead.
            const QDate next = today_.addDays(-3 + (i * 11) % 45);
            // JSID gets the driver's name; NSDT, the past inspection, is one year before the next
            // one in XCDT.
            call("prTJZNJ_Add :Op,:JZCode,:JSID,:NSDT,:XCDT,:NSDW,:Remark",
                 {{"Op", 1},
                  {"JZCode", QString()},
                  {"JSID", drivers.value(i, 0)},
                  {"NSDT", Day(next.addYears(-1))},
                  {"XCDT", Day(next)},
                  {"NSDW", office.isEmpty() ? U(u"市车管所") : office},
                  {"Remark", QString()}});
        }
    }

    /// Two drivers whose driving licence runs out in 2 and 9 days.
    void licences() {
        // Highest codes first, so the two drivers in service with the highest codes are the ones
        // changed.
        const db::ResultSet drivers =
            rows(QStringLiteral("SELECT JSCode FROM TJSY WHERE ZT = 1 ORDER BY JSCode DESC"));
        const int days[] = {2, 9};
        // With fewer than two drivers, fewer dates change; each date lands on the driver's TJSYZL
        // row.
        for (int i = 0; i < drivers.rowCount() && i < 2; ++i)
            rows(QStringLiteral("UPDATE TJSYZL SET JSZDt = :D WHERE JSID = :J"),
                 {{"D", Day(today_.addDays(days[i]))}, {"J", drivers.value(i, 0)}});
    }

    db::Database& db_;
    QDate today_;
};

} // namespace

void FillRemindersDemo(db::Database& db) {
    Reminders(db).fill();
}

} // namespace fleet::host
