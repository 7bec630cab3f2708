// Demo data of repairs, maintenance and insurance, all written through the procedures the
// operations call, so that vehicle states and totals are what real use leaves behind.

#include "RepairDemo.h"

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

// plate is what the procedures receive as CLID; mobile is SJ from the driver's TJSYZL row.
struct Vehicle {
    QString code, plate, driver, mobile;
    double odometer;
};

// material comes from DJ and labour from YJVa of TWXXM.
struct Item {
    QString name;
    double material, labour;
};

// Drawn at random into each order's GZMS.
const char16_t* const kFaults[] = {u"发动机异响", u"刹车失灵", u"空调不制冷", u"轮胎漏气",
                                   u"电瓶亏电"};
const char16_t* const kMaintenance[] = {u"更换机油", u"更换机油滤芯", u"更换空气滤芯", u"轮胎换位",
                                        u"检查刹车片"};
// Drawn at random as the PDDJ of each second-level maintenance.
const char16_t* const kGrades[] = {u"优", u"良", u"合格"};
// Each policy takes three consecutive entries, wrapping, starting at the vehicle's index.
const char16_t* const kCover[] = {u"车辆损失险", u"第三者责任险", u"车上人员责任险", u"不计免赔险"};

class Workshop {
public:
    // Reads all master data once. Vehicles are sorted by TCar state: 1 into free_, 3 into inShop_,
    // any other, including none, into busy_. It also loads repair items with BZ false and the name
    // lists of shops (DWLB 3), insurers (DWLB 4) and staff in service.
    explicit Workshop(db::Database& db) : db_(db), random_(20240603), today_(QDate::currentDate()) {
        const db::ResultSet cars =
            db::Statement(
                db_,
                QStringLiteral("SELECT a.CLCode, a.CLPH, j.JSMC, z.SJ, a.LCDQ, a.ZT FROM TCar a "
                               "LEFT JOIN TJSY j ON j.JSCode = a.SJID "
                               "LEFT JOIN TJSYZL z ON z.JSID = a.SJID ORDER BY a.CLCode"))
                .open();
        for (int r = 0; r < cars.rowCount(); ++r) {
            Vehicle v{cars.value(r, 0).toString(), cars.value(r, 1).toString(),
                      cars.value(r, 2).toString(), cars.value(r, 3).toString(),
                      cars.value(r, 4).toDouble()};
            const int state = cars.value(r, 5).toInt();
            (state == 1 ? free_ : state == 3 ? inShop_ : busy_).push_back(v);
        }
        db::Statement itemList(
            db_, QStringLiteral("SELECT XMMC, DJ, YJVa FROM TWXXM WHERE BZ = :B ORDER BY XMID"));
        itemList.bind(QStringLiteral("B"), false);
        const db::ResultSet items = itemList.open();
        for (int r = 0; r < items.rowCount(); ++r)
            items_.push_back({items.value(r, 0).toString(), items.value(r, 1).toDouble(),
                              items.value(r, 2).toDouble()});
        shops_ = Names(QStringLiteral("SELECT DWMC FROM TDW WHERE DWLB = 3 ORDER BY DWCode"));
        insurers_ = Names(QStringLiteral("SELECT DWMC FROM TDW WHERE DWLB = 4 ORDER BY DWCode"));
        staff_ = Names(QStringLiteral("SELECT ZYName FROM TZY WHERE ZT = 1 ORDER BY ZYCode"));
    }

    // Vehicles are ordered free, in shop, then busy. The position in that list, index, drives
    // every per-vehicle variation, and only those before repairable get past repairs.
    void fill() {
        std::vector<Vehicle> all = free_;
        all.insert(all.end(), inShop_.begin(), inShop_.end());
        const std::size_t repairable = all.size(); // one out on a dispatch order is not sent in
        all.insert(all.end(), busy_.begin(), busy_.end());
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (i < repairable) repairs(all[i], i);
            maintenance(all[i], i);
            policy(all[i], i);
        }
        // The vehicles the office keeps in repair have their open orders, and a few more.
        for (const Vehicle& v : inShop_)
            send(v, today_.addDays(-pick(1, 12)));
        // Up to four free vehicles also get an open order, picked at i × 3 modulo their count:
        // with ten free, vehicles 0, 3, 6 and 9.
        for (std::size_t i = 0; i < free_.size() && i < 4; ++i)
            send(free_[i * 3 % free_.size()], today_.addDays(-pick(0, 6)));
    }

private:
    // Both ends included.
    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }
    // Picks a uniform element; the list must not be empty.
    template <typename List> const auto& any(const List& list) {
        return list[std::size_t(pick(0, int(std::size(list)) - 1))];
    }
    // Collects the first column of every row, in query order.
    QStringList Names(const QString& sql) {
        QStringList out;
        const db::ResultSet rows = db::Statement(db_, sql).open();
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.value(r, 0).toString();
        return out;
    }

    /// Runs a write procedure; answers the key, throws on a refusal.
    QString call(const char* callForm, const Values& values) {
        db::Statement st(db_, QString::fromLatin1(callForm));
        for (const auto& [name, value] : values)
            st.bind(QString::fromLatin1(name), value);
        const db::ResultSet answer = st.open();
        // Only an answer of three or more columns whose first cell is -1 is a refusal; the thrown
        // message starts with the procedure's name.
        if (answer.columnCount() >= 3 && answer.value(0, 0).toString() == QLatin1String("-1"))
            throw db::DbError(QStringLiteral("%1: %2").arg(
                QString::fromLatin1(callForm).section(u' ', 0, 0), answer.value(0, 2).toString()));
        return answer.isEmpty() ? QString() : answer.value(0, 1).toString();
    }

    // Builds the prTWX_Add parameters. An invalid back date leaves the pickup person and date
    // empty, which with mode 1 leaves an open order. Expected return is two days after sending,
    // fees start at zero, and other costs are 50 one time in four.
    Values head(int mode, const Vehicle& v, const QDate& sent, const QDate& back) {
        return {{"OPZT", mode},
                {"WXCode", QString()},
                {"CLID", v.plate},
                {"WXDW", any(shops_)},
                {"SXDT", Day(sent)},
                {"YJDT", Day(sent.addDays(2))},
                {"SXLC", v.odometer},
                {"JCR", U(u"维修接待")},
                {"SXR", v.driver},
                {"SXDH", v.mobile},
                {"QCR", back.isValid() ? v.driver : QString()},
                {"QCDT", back.isValid() ? Day(back) : QString()},
                {"WXFY", 0.0},
                {"CLFY", 0.0},
                {"QTFY", pick(0, 3) == 0 ? 50.0 : 0.0},
                {"JSJE", 0.0},
                {"GZMS", U(any(kFaults))},
                {"Remark", QString()}};
    }

    // Mode 1 without a return date: the order stays open.
    void send(const Vehicle& v, const QDate& sent) {
        call("prTWX_Add :OPZT,:WXCode,:CLID,:WXDW,:SXDT,:YJDT,:SXLC,:JCR,:SXR,:SXDH,:QCR,:QCDT,"
             ":WXFY,:CLFY,:QTFY,:JSJE,:GZMS,:Remark",
             head(1, v, sent, QDate()));
    }

    /// One to three finished repairs over the past year, with one to three items each.
    void repairs(const Vehicle& v, std::size_t index) {
        // any() needs items and shops, so a vehicle gets no repairs without them.
        if (items_.empty() || shops_.isEmpty()) return;
        // Index 0, 1 and 2 give one, two and three repairs, and the pattern repeats.
        const int count = 1 + int(index % 3);
        for (int n = 0; n < count; ++n) {
            const QDate sent = today_.addDays(-pick(10, 360));
            // Mode 5, with pickup 0 to 3 days after sending, writes a finished order sent 10 to
            // 360 days ago.
            const QString code =
                call("prTWX_Add :OPZT,:WXCode,:CLID,:WXDW,:SXDT,:YJDT,:SXLC,:JCR,:SXR,:SXDH,:QCR,"
                     ":QCDT,:WXFY,:CLFY,:QTFY,:JSJE,:GZMS,:Remark",
                     head(5, v, sent, sent.addDays(pick(0, 3))));
            const int lines = pick(1, 3);
            for (int l = 0; l < lines; ++l) {
                const Item& item = any(items_);
                // Items without a material price take no material: quantity 0 when the price is 0,
                // else 1 or 2, e.g. 2 × 45.0 gives CLJE 90.0.
                const double quantity = item.material > 0 ? pick(1, 2) : 0;
                call("prTWXMX_Add :WXID,:XMMC,:GSFY,:CLSL,:CLDJ,:CLJE,:SM",
                     {{"WXID", code},
                      {"XMMC", item.name},
                      {"GSFY", item.labour},
                      {"CLSL", quantity},
                      {"CLDJ", item.material},
                      {"CLJE", quantity * item.material},
                      {"SM", QString()}});
            }
        }
    }

    /// Routine maintenance every four months, second-level maintenance every six.
    void maintenance(const Vehicle& v, std::size_t index) {
        // The first service is 5 to 119 days back, then one every 120 days while within 360: index
        // 0 gives 5, 125 and 245 days ago; index 3 gives 44, 164 and 284.
        for (int back = 5 + int(index * 13 % 115); back <= 360; back += 120) {
            const QDate on = today_.addDays(-back);
            QString items;
            // Three consecutive names from kMaintenance starting at index, each followed by a
            // comma, wrapping: index 4 gives the fifth, first and second.
            for (int k = 0; k < 3; ++k)
                items += U(kMaintenance[(index + std::size_t(k)) % std::size(kMaintenance)]) +
                         QLatin1Char(',');
            // BYJE runs from 280.00 to 440.00 in steps of 20. BYLC is the odometer minus 40 km per
            // day back, never below 0, e.g. 30000 − 125 × 40 = 25000.00.
            call("prTBY_Add :Op,:BYCode,:CLID,:BYDT,:BYJE,:BYXM,:BYLC,:JBR,:BYDW,:Remark",
                 {{"Op", 1},
                  {"BYCode", QString()},
                  {"CLID", v.plate},
                  {"BYDT", Day(on)},
                  {"BYJE", QStringLiteral("%1.00").arg(280 + pick(0, 8) * 20)},
                  {"BYXM", items},
                  {"BYLC", QString::number(std::max(0.0, v.odometer - back * 40.0), 'f', 2)},
                  {"JBR", staff_.isEmpty() ? QString() : any(staff_)},
                  {"BYDW", any(shops_)},
                  {"Remark", QString()}});
        }
        // Every six months; the next dates spread over the coming half year.
        const QDate last = today_.addDays(-int(index * 3 % 180));
        // Two entries six months apart, each with its next date six months on. Index 10 puts the
        // last 30 days ago and its next about five months ahead; amounts run from 600.00 to
        // 1100.00 in steps of 50.
        for (const QDate& on : {last.addMonths(-6), last})
            call("prTWF_Add :Op,:WFCode,:CLid,:PDDJ,:WFDT,:XCDt,:WFJE,:WFDW,:JBDT,:JBR,:WFMS,"
                 ":Remark",
                 {{"Op", 1},
                  {"WFCode", QString()},
                  {"CLid", v.plate},
                  {"PDDJ", U(any(kGrades))},
                  {"WFDT", Day(on)},
                  {"XCDt", Day(on.addMonths(6))},
                  {"WFJE", QStringLiteral("%1.00").arg(600 + pick(0, 10) * 50)},
                  {"WFDW", any(shops_)},
                  {"JBDT", Day(on)},
                  {"JBR", staff_.isEmpty() ? QString() : any(staff_)},
                  {"WFMS", U(u"二级维护：检查调整转向、制动、悬架，紧固底盘螺栓")},
                  {"Remark", QString()}});
    }

    /// This year's policy, the cover starting on a day of the past year.
    void policy(const Vehicle& v, std::size_t index) {
        // No policy is written without insurers.
        if (insurers_.isEmpty()) return;
        // Cover starts 5 to 364 days ago, e.g. index 2 gives 79 days.
        const QDate start = today_.addDays(-int(index * 37 % 360) - 5);
        // Cover ends the day before the anniversary and JBDT is three days before the start. The
        // policy number is PDAA, the start year and 100000 + 37 × index. Insurers rotate by index.
        const QString code = call(
            "prTBX_ADD :OPZT,:BXType,:BXCode,:CLID,:BDBH,:BXLXDH,:BXLXR,:BXCCS,:DWID,:Bedt,:Endt,"
            ":BXR,:JQX,:SYX,:JBR,:JBDT,:Remark",
            {{"OPZT", 1},
             {"BXType", U(u"交强险\\商业险")},
             {"BXCode", QString()},
             {"CLID", v.plate},
             {"BDBH", QStringLiteral("PDAA%1%2").arg(start.year()).arg(100000 + int(index) * 37)},
             {"BXLXDH", QStringLiteral("95518")},
             {"BXLXR", U(u"客户经理")},
             {"BXCCS", 420.0},
             {"DWID", insurers_[int(index) % insurers_.size()]},
             {"Bedt", Day(start)},
             {"Endt", Day(start.addYears(1).addDays(-1))},
             {"BXR", U(u"本单位")},
             {"JQX", 950.0},
             {"SYX", 0.0},
             {"JBR", staff_.isEmpty() ? QString() : any(staff_)},
             {"JBDT", Day(start.addDays(-3))},
             {"Remark", QString()}});
        // Three covers, each insured for 300 to 1300 in steps of 50, tied to the policy by the
        // code it answered.
        for (int k = 0; k < 3; ++k)
            call("prTBXMX_Add :BXID,:XZID,:TBJE,:Remark",
                 {{"BXID", code},
                  {"XZID", U(kCover[(index + std::size_t(k)) % std::size(kCover)])},
                  {"TBJE", QString::number(300 + pick(0, 20) * 50)},
                  {"Remark", QString()}});
    }

    db::Database& db_;
    std::mt19937 random_;
    QDate today_;
    std::vector<Vehicle> free_, inShop_, busy_;
    std::vector<Item> items_;
    QStringList shops_, insurers_, staff_;
};

} // namespace

// The workshop lives only for this call; its constructor reads the master data before fill writes.
void FillRepairDemo(db::Database& db) {
    Workshop(db).fill();
}

} // namespace fleet::host
