// Demo data of vehicle use: two approval flows, thirty requests in every state and three
// months of dispatch orders, all written through the procedures the operations call, so
// that states, readings and messages are what real use leaves behind.

#include "DispatchDemo.h"

#include "DemoKit.h"
#include "PasswordDigest.h"
#include "ProcTableId.h"
#include "SeedData.h"
#include "StatementRunner.h"

#include <QDate>
#include <QDateTime>
#include <QRandomGenerator>

#include <random>
#include <tuple>
#include <utility>
#include <vector>

namespace fleet::host {

namespace {

using demo::Call;
using demo::Column;
using demo::Time;
using demo::Values;

// Both lists have five entries, and they are indexed only with % 5 or pick(0, 4).
const char16_t* const kPlaces[] = {u"首都机场", u"北京西站", u"北京南站", u"市政府",
                                   u"经济技术开发区"};
const char16_t* const kReasons[] = {u"公务接待", u"参加会议", u"送取文件", u"外出检查",
                                    u"接送员工"};

// Writes vehicle-use demo data, and fill() must run its steps in order. Users come first. Flows
// record flows_ and steps_ by the same index, which requests read. Orders use names_[2] as
// approver. The staff list needs at least seven members: the first six sign, and applicants and
// users come from index 6 onward.
class VehicleUse {
public:
    // A fixed seed makes pick() repeat the same choices on every run.
    explicit VehicleUse(db::Database& db) : db_(db), random_(20240602) {
        staff_ = Column(db_, QStringLiteral("SELECT ZYCode FROM TZY WHERE ZYCode <> '%1' AND "
                                            "ZT = 1 ORDER BY ZYCode")
                                 .arg(db::AdministratorId()));
        // names_ runs parallel to staff_, so names_[k] is the name of staff_[k].
        for (const QString& code : staff_)
            names_ << name(code);
    }

    void fill() {
        users();
        flows();
        requests();
        orders();
        // Clears the acting user so no user id set during the fill remains after it.
        db_.setUserId(QString());
    }

private:
    /// Applicants and signers act as users of the system do: each gets an office-wide login
    /// (a random password nobody knows; the demo is tried as admin) with the role 用车人员,
    /// which may apply for a vehicle, sign and record the trip.
    void users() {
        const QString role = db::NextTableId(db_, QStringLiteral("tRole"), true);
        // The new role code comes from NextTableId and is written into the SQL text.
        db::Statement(db_, QStringLiteral("INSERT INTO tRole (RoCode, RoName) VALUES ('%1', "
                                          "'用车人员')")
                               .arg(role))
            .exec();
        for (const char* code :
             {"0501", "050101", "050102", "050103", "0502", "050201", "0504", "0504102"})
            db::Statement(db_, QStringLiteral("INSERT INTO TURQX (URCode, QXID, TreeState, ZT) "
                                              "VALUES ('%1', '%2', 2, 2)")
                                   .arg(role, QLatin1String(code)))
                .exec();
        for (const QString& staff : staff_) {
            // Each login gets a random 64-bit number as its password, and only the digest is
            // stored, so the password itself is not kept anywhere.
            const QByteArray secret = QByteArray::number(QRandomGenerator::system()->generate64());
            db::Statement login(db_, QStringLiteral("INSERT INTO TLogin (ZYID, Pass, BZ, ZT) "
                                                    "VALUES (:Id, :Pass, '1', 1)"));
            login.bind(QStringLiteral("Id"), staff);
            login.bind(QStringLiteral("Pass"),
                       QString::fromStdString(PasswordDigest(secret.toStdString())));
            login.exec();
            db::Statement member(db_, QStringLiteral("INSERT INTO TUR (URID, ZYID, RoID) VALUES "
                                                     "(:Id, :Staff, :Role)"));
            // Each membership row gets its own TUR id from NextTableId.
            member.bind(QStringLiteral("Id"), db::NextTableId(db_, QStringLiteral("TUR"), true));
            member.bind(QStringLiteral("Staff"), staff);
            member.bind(QStringLiteral("Role"), role);
            member.exec();
        }
    }

    // Both bounds are included, and uniform_int_distribution spreads values evenly over the range.
    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }
    QString name(const QString& code) {
        return db::Statement(db_,
                             QStringLiteral("SELECT ZYName FROM TZY WHERE ZYCode = '%1'").arg(code))
            .open()
            .value(0, 0)
            .toString();
    }

    void flow(const QString& title, const QString& remark,
              const std::vector<std::tuple<QString, int, QStringList>>& steps) {
        const QString code = Call(db_, "prTLCXD_Add :OP,:LCID,:LCMC,:Remark ",
                                  {{"OP", 1}, {"LCMC", title}, {"Remark", remark}});
        // The flow code and its signer lists are pushed at the same index, so flows_[f] and
        // steps_[f] describe the same flow.
        flows_ << code;
        std::vector<QStringList> signers;
        for (const auto& [step, kind, people] : steps) {
            // Each step's signers are passed as one comma-joined list of names.
            Call(db_, " prTLCXDQZ_Add :LCID,:HJMC,:HJLX,:HJQZ ",
                 {{"LCID", code},
                  {"HJMC", step},
                  {"HJLX", kind},
                  {"HJQZ", people.join(QLatin1Char(','))}});
            signers.push_back(people);
        }
        steps_.push_back(signers);
    }

    /// Flow 1 ends with the administrator, so that a demo signed in as admin has requests
    /// waiting; flow 2 has a step every named signer must sign.
    void flows() {
        // The administrator is listed first at flow 0's second step. Since one-signer steps are
        // signed by their first listed person, requests there wait on the administrator.
        const QString admin = name(db::AdministratorId());
        flow(QStringLiteral("一般用车审批"), QStringLiteral("市内用车"),
             {{QStringLiteral("车队审核"), 1, {names_[0], names_[1]}},
              {QStringLiteral("部门领导审批"), 1, {admin, names_[2]}}});
        flow(QStringLiteral("长途用车审批"), QStringLiteral("出京及夜间用车"),
             {{QStringLiteral("部门审批"), 1, {names_[3], names_[0]}},
              {QStringLiteral("分管领导会签"), 2, {names_[4], names_[5]}},
              {QStringLiteral("总经理审批"), 1, {names_[2]}}});
    }

    /// Signs as the named staff member.
    void sign(const QString& request, const QString& signer, int decision, const QString& note) {
        // Looks up the staff code for the signer's name and makes it the acting user before the
        // signing call.
        db_.setUserId(db::Statement(db_, QStringLiteral("SELECT ZYCode FROM TZY WHERE ZYName = "
                                                        "'%1'")
                                             .arg(signer))
                          .open()
                          .value(0, 0)
                          .toString());
        Call(db_, " prTCLSPQZ_Add :CCCode,:QZR,:QZZT,:Remark",
             {{"CCCode", request}, {"QZR", signer}, {"QZZT", decision}, {"Remark", note}});
    }

    /// Thirty requests of the last weeks in every state: waiting at each step, approved,
    /// refused, returned for changes and finished.
    void requests() {
        const QDate today = QDate::currentDate();
        for (int i = 0; i < 30; ++i) {
            // f alternates every six requests: 0–5 use flow 0, 6–11 flow 1, 12–17 flow 0 again.
            // The target is i % 6, so each block of six covers every state for its flow.
            const int f = (i / 6) % 2;
            // Applicants start at index 6, so they are never one of the first six staff, who sign.
            const QString applicant = staff_[6 + i % (staff_.size() - 6)];
            // Request 0 is asked 30 days ago and request 29 yesterday. The trip starts 1 to 3 days
            // later, possibly an hour earlier, and ends 3 to 30 hours after that.
            const QDateTime asked(today.addDays(-(30 - i)), QTime(9, pick(0, 59)));
            const QDateTime from = asked.addDays(pick(1, 3)).addSecs(-3600 * pick(0, 1));
            // The applicant becomes the acting user before the add call.
            db_.setUserId(applicant);
            const QString code = Call(
                db_,
                " prTCLSQ_Add :Op,:CCCode,:SQLCID,:SQLCMC,:SQBMMC,:SQR,:SQZDR,:SQZDID,:SQDT,"
                ":SQBedt,:SQEndt,:SQWZ,:SQXL,:SQDD,:SQLD,:SQRS,:SQDH,:SQYY,:SQRemark",
                {{"Op", 1},
                 {"SQLCID", flows_[f]},
                 {"SQBMMC", i % 3 == 0 ? QStringLiteral("第一分公司") : QStringLiteral("总公司")},
                 {"SQR", name(applicant)},
                 {"SQDT", Time(asked)},
                 {"SQBedt", Time(from)},
                 {"SQEndt", Time(from.addSecs(3600 * pick(3, 30)))},
                 {"SQWZ", QStringLiteral("单位大院")},
                 {"SQXL", QStringLiteral("东三环")},
                 {"SQDD", QString::fromUtf16(kPlaces[i % 5])},
                 {"SQRS", QString::number(pick(1, 6))},
                 {"SQDH", QStringLiteral("139%1").arg(pick(10000000, 99999999))},
                 {"SQYY", QString::fromUtf16(kReasons[i % 5])}});
            advance(code, f, i % 6, applicant);
        }
    }

    /// Brings request `code` of flow `f` to one of six states.
    void advance(const QString& code, int f, int target, const QString& applicant) {
        const std::vector<QStringList>& steps = steps_[size_t(f)];
        auto approveStep = [&](size_t s) {
            const QStringList& people = steps[s];
            // Every listed signer signs only at flow 1's second step (kind 2). At every other step
            // the first listed person signs alone.
            const bool all = f == 1 && s == 1;
            for (int p = 0; p < (all ? int(people.size()) : 1); ++p)
                sign(code, people[p], 1, QStringLiteral("同意"));
        };
        auto approveAll = [&] {
            for (size_t s = 0; s < steps.size(); ++s)
                approveStep(s);
        };
        switch (target) {
        case 0: // waiting at the first step
            break;
        case 1: // waiting at the second step
            approveStep(0);
            // At flow 1's joint step, one of its two signers signs, so the request still waits at
            // that step.
            if (f == 1) sign(code, steps[1][0], 1, QStringLiteral("同意")); // one of two
            break;
        case 2:
            approveAll();
            break;
        case 3:
            approveStep(0);
            // After the first step is approved, the second step's first signer answers with
            // decision 2.
            sign(code, steps[1][0], 2, QStringLiteral("车辆紧张，请改期"));
            break;
        case 4:
            // The first signer answers at the first step with decision 3.
            sign(code, steps[0][0], 3, QStringLiteral("请补充同行人员"));
            break;
        case 5:
            approveAll();
            db_.setUserId(applicant);
            // The fully approved request gets a trip record from the applicant, with 20 to 200 as
            // SCLC and yesterday as its time.
            Call(db_,
                 "prTCLSQPCSC_ADD :CCCode,:SCBedt,:SCEndt,:SCLX,:SCBeYL,:SCEnYL,:SCLC,:SCLCS,"
                 ":SCR,:SCRID,:SCDT,:SCRemark",
                 {{"CCCode", code},
                  {"SCLC", pick(20, 200)},
                  {"SCR", name(applicant)},
                  {"SCDT", Time(QDateTime::currentDateTime().addDays(-1))}});
            break;
        }
    }

    /// Three months of orders of the vehicles in service: each vehicle goes out on some
    /// days and comes back the same day with its odometer and gauge moved on; a few are
    /// out right now.
    void orders() {
        db_.setUserId(db::AdministratorId());
        // Left joins keep vehicles that have no driver or driver details, and the loop below skips
        // those without a driver.
        const db::ResultSet vehicles =
            db::Statement(db_, QStringLiteral("SELECT a.CLPH, j.JSMC, j2.SJ "
                                              "FROM TCar a "
                                              "LEFT JOIN TJSY j ON j.JSCode = a.SJID "
                                              "LEFT JOIN TJSYZL j2 ON j2.JSID = a.SJID "
                                              "WHERE a.ZT = 1 ORDER BY a.CLCode"))
                .open();
        const QStringList units = Column(db_, QStringLiteral("SELECT ZDMC FROM TCode WHERE LB = "
                                                             "'DW' ORDER BY ZDCode"));
        const QString dispatcher = name(db::AdministratorId());
        const QDate today = QDate::currentDate();
        for (int v = 0; v < vehicles.rowCount(); ++v) {
            const QString plate = vehicles.value(v, 0).toString();
            const QString driver = vehicles.value(v, 1).toString();
            if (driver.isEmpty()) continue;
            // Covers 91 days, from 90 days ago through today. On each day a vehicle goes out with
            // chance 2 in 10 (pick 0 or 1). Today, every fifth vehicle (v % 5 == 0) always goes
            // out.
            for (int day = 90; day >= 0; --day) {
                const bool outNow = day == 0 && v % 5 == 0;
                if (!outNow && pick(0, 9) > 1) continue;
                const QDateTime start(today.addDays(-day), QTime(pick(7, 10), pick(0, 59)));
                const QString user = name(staff_[size_t(pick(6, int(staff_.size()) - 1))]);
                const Values order = {{"OPZT", 1},
                                      {"PCCL", plate},
                                      {"PCSJMC", driver},
                                      {"PCSJDH", vehicles.value(v, 2)},
                                      {"PCR", dispatcher},
                                      {"PCSPR", names_[2]},
                                      {"YCR", user},
                                      {"YCDW", units[v % units.size()]},
                                      {"YCBedt", Time(start)},
                                      {"YCEndt", Time(start.addSecs(3600 * 8))},
                                      {"YCCFD", QStringLiteral("单位大院")},
                                      {"YCMDD", QString::fromUtf16(kPlaces[pick(0, 4)])},
                                      {"YCYY", QString::fromUtf16(kReasons[pick(0, 4)])}};
                const QString code =
                    Call(db_,
                         "prTCLPCCC_ADD :OPZT,:CCCode,:PCCL,:PCSJMC,:PCSJDH,:PCR,:PCSPR,:YCR,"
                         ":YCRDH,:YCDW,:YCBM,:YCLD,:YCRS,:YCBedt,:YCEndt,:YCCFD,:YCTJD,:YCMDD,"
                         ":YCYY,:YCRemark",
                         order);
                // Orders made today for every fifth vehicle get no return record, so they stay
                // out.
                if (outNow) continue;
                // Reads back the starting odometer and gauge stored for the new order, so the
                // return's readings continue from them.
                const db::ResultSet begin =
                    db::Statement(db_, QStringLiteral("SELECT SCBeLC, SCBeYL FROM TCLPC WHERE "
                                                      "CCCode = '%1'")
                                           .arg(code))
                        .open();
                const double odometer = begin.value(0, 0).toDouble();
                const double gauge = begin.value(0, 1).toDouble();
                Values back = order;
                // The first pair is OPZT, so the return call reuses every order field with OPZT
                // changed from 1 to 3.
                back[0].second = 3;
                back.insert(back.end(), {{"CCCode", code},
                                         {"SCBeLC", odometer},
                                         {"SCEnLC", odometer + pick(15, 260)},
                                         {"SCBeYL", gauge},
                                         {"SCEnYL", gauge > 20 ? gauge - pick(2, 10) : 55.0},
                                         {"SCZCJE", pick(0, 4) == 0 ? pick(20, 150) : 0},
                                         {"SCR", dispatcher},
                                         {"SCDT", Time(start.addSecs(3600 * pick(2, 9)))}});
                Call(db_,
                     "prTCLPCSC_ADD :OPZT,:CCCode,:PCCL,:PCSJMC,:PCSJDH,:PCR,:PCSPR,:YCR,:YCRDH,"
                     ":YCDW,:YCBM,:YCLD,:YCRS,:YCBedt,:YCEndt,:YCCFD,:YCTJD,:YCMDD,:YCYY,"
                     ":YCRemark,:SCBeYL,:SCEnYL,:SCBeLC,:SCEnLC,:SCZCJE,:SCSRJE,:SCR,:SCDT",
                     back);
            }
        }
    }

    db::Database& db_;
    std::mt19937 random_;
    QStringList staff_, names_, flows_;
    std::vector<std::vector<QStringList>> steps_;
};

} // namespace

void FillDispatchDemo(db::Database& db) {
    // The temporary VehicleUse lives until the end of this statement, which covers the whole fill.
    VehicleUse(db).fill();
}

} // namespace fleet::host
