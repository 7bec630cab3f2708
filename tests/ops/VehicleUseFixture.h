/*
 * Seeds a fresh, migrated database for vehicle-use tests and gives them short forms for sending
 * one operation at a time. SetUp adds the authority catalogue, a unit and department, two drivers
 * and five vehicles; person() adds signed-up staff with grants in that unit. write() packs named
 * fields into a Record of a layout and passes it through call(). Done, Refused and Key then read
 * the Answer: OpZT "-1" is a refusal, MS holds the message, and StrList holds the new code.
 * select() and scalar() run on the session's own connection, so whoever actAs() last signed in is
 * the user the server sees.
 */
#pragma once
// Vehicle use on a fresh database: a unit and department, drivers, staff with logins and
// mobiles, vehicles in every state, and short forms for the writes of requests, flows,
// signatures, departures and returns.

#include "UserFixture.h"

#include "DayNumber.h"
#include "SeedData.h"

#include <QDate>

#include <string>
#include <utility>
#include <vector>

namespace fleet::ops::test {

using db::test::S;

class VehicleUseTest : public UserTest {
protected:
    using Fields = std::vector<std::pair<std::string, Variant>>;

    void SetUp() override {
        UserTest::SetUp();
        // The unit DW1 and department BM1 inserted below are the codes that the drivers, vehicles,
        // person() and Order() all refer to.
        db::SeedAuthorityCatalogue(db());
        exec(QStringLiteral("insert into TCode (ZDCode, LB, ZDMC, ZJM) values "
                            "('DW1', 'DW', '第一车队', 'DYCD'), ('BM1', 'BM', '调度科', 'DDK')"));
        exec(QStringLiteral("insert into TJSY (JSCode, JSMC, ZJM, BMID, BMID1, ZT) values "
                            "('J1', '张三', 'ZS', 'DW1', 'BM1', 1), "
                            "('J2', '李四', 'LS', 'DW1', 'BM1', 1)"));
        // Vehicles: V1, V2 free (1 and 6), V3 out (2), V4 in repair (3), V5 laid up (4).
        const int states[] = {1, 6, 2, 3, 4};
        // Vehicle i+1 gets state states[i], plate Plate(i+1) and reading LCDQ 1000·(i+1), so V3
        // starts in state 2 at 3000.0; every vehicle has driver J1 and LCYB 40.
        for (int i = 0; i < 5; ++i)
            exec(
                QStringLiteral("insert into TCar (CLCode, CLPH, SJID, GSBM, GSBM1, ZT, LCDQ, LCYB) "
                               "values (:C, :P, 'J1', 'DW1', 'BM1', :Z, :L, 40)"),
                {QStringLiteral("V%1").arg(i + 1), Plate(i + 1), states[i], 1000.0 * (i + 1)});
    }

    // Plate(3) gives "京A10003"; a number above 9 makes a longer plate.
    static QString Plate(int vehicle) { return QStringLiteral("京A1000%1").arg(vehicle); }

    /// A staff member with a login, a unit and a mobile number, who may do the work of the
    /// dispatch centre's screens on the vehicles of that unit.
    void person(const QString& id, const QString& name, const QString& mobile) {
        // Every person has password "secret" at the default level 3 and an active login.
        addUser(id, name, "secret");
        // addUser() leaves the unit and department empty, so this moves the person into DW1/BM1.
        exec(QStringLiteral("update TZY set BMID = 'DW1', BMID1 = 'BM1' where ZYCode = :C"), {id});
        exec(QStringLiteral("insert into TZYZL (ZYID, LXSJ) values (:C, :M)"), {id, mobile});
        exec(QStringLiteral("insert into TURSel (ZYID, BMID, BMID1) values (:C, 'DW1', 'BM1')"),
             {id});
        // Each code is granted to the person as a user-owned row (zt 1) with the default TreeState
        // 2.
        for (const char* code :
             {"050101", "050102", "050103", "050201", "050301", "050302", "050303", "0504101",
              "0504102", "0504104", "050601", "050602", "050603"})
            grant(id, QLatin1String(code), 1);
    }
    /// The session continues as another user.
    void actAs(const QString& id) { session().signIn(id, 3); }

    // Fields are set by name in the order given; the packed record goes as the second argument of
    // the call and ms as the third.
    Answer write(int op, const RecordLayout& layout, const Fields& fields, Variant ms = Variant()) {
        Record rec(layout);
        for (const auto& [name, value] : fields)
            rec.setValue(name, value);
        Variant packed;
        RecordToVariant(rec, packed);
        return call(Variant(op), packed, std::move(ms));
    }
    static ::testing::AssertionResult Done(const Answer& a) {
        // Any status text other than "-1", including an empty one, counts as done.
        if (a.OpZT.toText() != "-1") return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "refused: " << a.MS.toText();
    }
    static ::testing::AssertionResult Refused(const Answer& a, const QString& part) {
        const QString message = QString::fromStdString(a.MS.toText());
        // Both the "-1" status and the wanted text in the message are needed; a refusal for
        // another reason fails and shows both.
        if (a.OpZT.toText() == "-1" && message.contains(part)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "status " << a.OpZT.toText() << ", message "
                                             << a.MS.toText() << ", wanted " << part.toStdString();
    }
    static QString Key(const Answer& a) { return QString::fromStdString(a.StrList.toText()); }

    /// A list or procedure call on the session's connection (its user counts).
    db::ResultSet select(const QString& callForm, const QVariantList& values = {}) {
        // This uses the session's database rather than db(), which exec() uses.
        db::Statement st(session().database(), callForm);
        for (int i = 0; i < values.size(); ++i)
            st.bindPositional(i, values[i]);
        return st.open();
    }
    QVariant scalar(const QString& sql, const QVariantList& values = {}) {
        return select(sql, values).value(0, 0);
    }
    int vehicleState(const QString& code) {
        return scalar(QStringLiteral("select ZT from TCar where CLCode = :C"), {code}).toInt();
    }

    // Times are day numbers plus a fraction of a day, so Today() + 8.0 / 24 is 08:00 and Today() +
    // 17.0 / 24 is 17:00.
    static double Today() {
        const QDate d = QDate::currentDate();
        return DayNumberFromDate({d.year(), d.month(), d.day()});
    }
    static QString TodayText() {
        return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    }

    /// The dispatch dialog's record: mode, order code, plate, driver, and changes.
    static Fields Order(int mode, const QString& code, const QString& plate, Fields more = {}) {
        Fields f = {{"OPZT", mode},
                    {"CCCode", code.toStdString()},
                    {"PCCL", plate.toStdString()},
                    {"PCSJMC", "张三"},
                    {"PCSJDH", "13900000001"},
                    {"PCR", "调度员"},
                    {"YCR", "王五"},
                    {"YCDW", "DW1"},
                    {"YCBM", "BM1"},
                    {"YCBedt", Today() + 8.0 / 24},
                    {"YCEndt", Today() + 17.0 / 24},
                    {"YCMDD", "首都机场"},
                    {"YCYY", "公务接待"}};
        // Each name in `more` overwrites every default field of that name, or is appended if none
        // matches. For example, {"YCR", "张敏"} replaces 王五, and {"PCSPR", …} is added.
        for (auto& [name, value] : more) {
            bool replaced = false;
            for (auto& field : f)
                if (field.first == name) {
                    field.second = value;
                    replaced = true;
                }
            if (!replaced) f.emplace_back(name, value);
        }
        return f;
    }
    Answer dispatch(const QString& plate, Fields more = {}) {
        // Mode 1 with an empty order code asks for a new order.
        return write(65, TCLPCRec, Order(1, QString(), plate, std::move(more)));
    }
    /// The return of an open order with its readings.
    Answer giveBack(const QString& order, const QString& plate, double begin, double end,
                    int mode = 3) {
        // The return carries the readings begin and end, fuel 40 to 25, cost 35.5, and a return
        // time of today at 16:00.
        return write(68, TCLPCRec,
                     Order(mode, order, plate,
                           {{"SCBeLC", begin},
                            {"SCEnLC", end},
                            {"SCBeYL", 40.0},
                            {"SCEnYL", 25.0},
                            {"SCZCJE", 35.5},
                            {"SCR", "调度员"},
                            {"SCDT", Today() + 16.0 / 24}}));
    }
    int openOrders(const QString& vehicle) {
        // This counts the TCLPC rows whose PCCL equals the argument and whose ISCLZT is 1.
        return scalar(QStringLiteral("select count(*) from TCLPC where PCCL = :C and ISCLZT = 1"),
                      {vehicle})
            .toInt();
    }
    db::ResultSet deleteById(int table, const QString& code) {
        // The generic delete procedure runs on the session's connection with the table number and
        // the record code.
        return select(QStringLiteral("prTDeleteID :Op,:Code"), {table, code});
    }
};

} // namespace fleet::ops::test
