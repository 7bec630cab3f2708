// Business writes checked on the server, on both engines: a user holding none of the codes of
// the screens that send a write is refused with the authority text and nothing changes,
// whichever way the write arrives (SetData, a procedure call through operations 5 and 200,
// the generic delete); writes stay inside the user's unit and department scope; sign-ins and
// administration changes reach the audit log.

#include "UserFixture.h"

#include "AuthorityOperations.h"
#include "ProcAuthority.h"
#include "QkFuction.h"
#include "SeedData.h"
#include "SignInThrottle.h"
#include "procedures/DeleteById.h"

using namespace fleet;
using namespace fleet::ops;
using namespace fleet::ops::test;

namespace {

using db::test::S;

// Seeds the authority catalogue, units U1 and U2, department D1, two fee types, one vehicle,
// driver and fee in each unit, and the TSysSet row that the scope rule reads. Users 2001–2003
// share the scope U1/D1 but hold different codes, so a refusal can come from codes or from scope
// depending on the test.
class WriteAuthority : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        db::SeedAuthorityCatalogue(db());
        exec(QStringLiteral("insert into TCode (ZDCode, LB, ZDMC) values ('U1', 'DW', '一分公司'), "
                            "('U2', 'DW', '二分公司'), ('D1', 'BM', '车队'), "
                            "('F1', 'CLGF', '车船使用税'), ('F2', 'SJGF', '驾驶证审验费')"));
        exec(QStringLiteral("insert into TCar (CLCode, CLPH, GSBM, GSBM1) values "
                            "('V1', '京A00001', 'U1', 'D1'), ('V2', '京A00002', 'U2', 'D1')"));
        exec(QStringLiteral("insert into TJSY (JSCode, JSMC, BMID, BMID1) values "
                            "('J1', '张师傅', 'U1', 'D1'), ('J2', '李师傅', 'U2', 'D1')"));
        exec(QStringLiteral("insert into TCLGF (GFCode, CLID, DT, FB) values "
                            "('G1', 'V1', '2026-03-01', 'F1'), ('G2', 'V2', '2026-03-01', 'F1')"));
        exec(QStringLiteral("insert into TSysSet (ID) values (1)"));
        // 2001 holds every code below through a role, 2002 none of them, 2003 only the
        // import's; all three may see unit U1.
        for (const char* user : {"2001", "2002", "2003"}) {
            addUser(QLatin1String(user), QLatin1String(user), "secret");
            exec(QStringLiteral("insert into TURSel (ZYID, BMID, BMID1) values (:U, 'U1', 'D1')"),
                 {QLatin1String(user)});
        }
        addRole(QStringLiteral("R1"), QStringLiteral("录入员"));
        // Role R1 gets the five codes at level 2, and 2001 holds them only through membership of
        // R1.
        for (const char* code : {"020201", "030401", "060201", "060203", "061001"})
            grant(QStringLiteral("R1"), QLatin1String(code), 2);
        joinRole(QStringLiteral("2001"), QStringLiteral("R1"));
        grant(QStringLiteral("2003"), QStringLiteral("0905"), 1);
    }

    /// Status and message of operation 200's first row.
    std::pair<QString, QString> listCall(const std::vector<std::string>& items) {
        // Operation 200 takes an encoded list (statement, then arguments) and answers an encoded
        // row in MS. resize(3) pads a short answer, so row[2] exists even when no message came
        // back. The pair returned is the status (first item) and the message (third item).
        const Answer a = call(Variant(200), Variant(EncodeList(items)));
        std::vector<std::string> row;
        DecodeList(row, a.MS.toText());
        row.resize(3);
        return {QString::fromStdString(row[0]), QString::fromStdString(row[2])};
    }
    static bool Refused(const QString& status, const QString& message) {
        // The status is trimmed before comparing, and the message must equal the authority text
        // exactly, so a refusal for any other reason does not pass.
        return status.trimmed() == QStringLiteral("-1") && message == db::NoAuthorityMessage();
    }
};

TEST_P(WriteAuthority, WritesWithoutTheScreensCodesAreRefusedAndChangeNothing) {
    // The fee names its vehicle by plate and its type by name. Both are resolved on the server,
    // and the vehicle's unit decides the scope.
    const Variant fee = Packed(TGFRec, {{"Op", 1},
                                        {"CLID", "京A00001"},
                                        {"DT", "2026-04-01"},
                                        {"FB", S(u"车船使用税").toStdString()}});
    struct Case {
        const char* what;
        const char* count; // rows the write adds (+1) or removes (-1)
        int change;
        std::function<std::pair<QString, QString>()> write;
    };
    // Returns a closure that keeps its own copy of the operation and record, so one case can be
    // sent twice, once per user.
    const auto setData = [this](int op, Variant record) {
        return [this, op, record] {
            const Answer a = call(Variant(op), record);
            return std::pair{QString::fromStdString(a.OpZT.toText()),
                             QString::fromStdString(a.MS.toText())};
        };
    };
    const Case cases[] = {
        {"dictionary entry (10)", "select count(*) from TCode", 1,
         setData(10, Packed(TCodeRec, {{"OPZT", 1}, {"LB", "CLYS"}, {"ZDMC", "蓝色"}}))},
        {"partner (16)", "select count(*) from TDW", 1,
         setData(16,
                 Packed(TDWRec, {{"OPZT", 1}, {"DWMC", "甲公司"}, {"DWLB", "1"}, {"ZT", "1"}}))},
        {"vehicle fee (24)", "select count(*) from TCLGF", 1, setData(24, fee)},
        {"generic delete of table 22 (200)", "select count(*) from TCLGF", -1,
         [this] {
             return listCall({"prTDeleteID :Op,:Code", "22", "G1"});
         }},
        {"procedure call through 200", "select count(*) from TCode", 1,
         [this] {
             return listCall(
                 {"prTCodeAdd :OPZT,:ZDCode,:LB,:ZDMC,:ZJM", "1", "", "CLYS", "红色", ""});
         }},
    };
    // Each case runs as 2002 first, who must be refused with the count unchanged, then as 2001,
    // who must change the count by the case's amount. The count is read afresh per case, because
    // earlier cases (such as the fee add and the delete of G1) have already changed the tables.
    for (const Case& c : cases) {
        const int before = count(QLatin1String(c.count));
        session().signIn(QStringLiteral("2002"), 3);
        auto [status, message] = c.write();
        EXPECT_TRUE(Refused(status, message))
            << c.what << ": " << status.toStdString() << " " << message.toStdString();
        EXPECT_EQ(count(QLatin1String(c.count)), before) << c.what;
        session().signIn(QStringLiteral("2001"), 3);
        std::tie(status, message) = c.write();
        EXPECT_NE(status.trimmed(), QStringLiteral("-1"))
            << c.what << ": " << message.toStdString();
        EXPECT_EQ(count(QLatin1String(c.count)), before + c.change) << c.what;
    }

    // The import's code admits operation 5, not the procedures the statement calls.
    session().signIn(QStringLiteral("2003"), 3);
    const int codes = count(QStringLiteral("select count(*) from TCode"));
    Answer a = call(Variant(5), Variant(T(QStringLiteral("prTCodeAdd 1,'','CLYS','紫色',''"))));
    EXPECT_EQ(a.OpZT.toInt(), -1);
    EXPECT_EQ(a.MS.toText(), T(db::NoAuthorityMessage()));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TCode")), codes);
}

TEST_P(WriteAuthority, OperationFiveRunsProcedureCallsOnly) {
    // Even the administrator: a free statement could write any table past every check.
    const int before = count(QStringLiteral("select count(*) from TCode"));
    // No user is signed in here first. Each free statement is answered with −1, and neither the
    // rename nor the delete nor the insert takes effect.
    for (const char* text : {"update TCode set ZDMC = 'x'", "delete from TCode",
                             "insert into TCode (ZDCode, LB, ZDMC) values ('X', 'CLYS', 'x')"}) {
        const Answer a = call(Variant(5), Variant(text));
        EXPECT_EQ(a.OpZT.toInt(), -1) << text;
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from TCode where ZDMC = 'x'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TCode")), before);
    // What the users screen sends.
    addStaff(QStringLiteral("Z9"), QStringLiteral("王五"));
    // A procedure call through operation 5 is accepted and creates the TLogin row for staff Z9.
    const Answer a = call(Variant(5), Variant("prTZY_User '1','Z9'"));
    EXPECT_EQ(a.OpZT.toInt(), 1) << a.MS.toText();
    EXPECT_EQ(count(QStringLiteral("select count(*) from TLogin where ZYID = 'Z9'")), 1);
}

TEST_P(WriteAuthority, WritesStayInsideTheUsersScope) {
    session().signIn(QStringLiteral("2001"), 3);
    // Adds a fee for the vehicle with the given plate as 2001, so only the plate decides whether
    // the write falls inside U1/D1.
    const auto feeFor = [this](const char* plate) {
        return call(Variant(24), Packed(TGFRec, {{"Op", 1},
                                                 {"CLID", plate},
                                                 {"DT", "2026-04-01"},
                                                 {"FB", S(u"车船使用税").toStdString()}}));
    };
    const int fees = count(QStringLiteral("select count(*) from TCLGF"));
    // V2 belongs to U2, outside 2001's scope, so the add is refused and TCLGF keeps its count.
    Answer other = feeFor("京A00002");
    EXPECT_EQ(other.OpZT.toText(), "-1");
    EXPECT_EQ(other.MS.toText(), T(db::NoAuthorityMessage()));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TCLGF")), fees);
    // Editing a fee of the other unit's vehicle, or moving one's own fee there.
    Answer edit = call(Variant(24), Packed(TGFRec, {{"Op", 2},
                                                    {"GFCode", "G1"},
                                                    {"CLID", "京A00002"},
                                                    {"DT", "2026-04-01"},
                                                    {"FB", S(u"车船使用税").toStdString()}}));
    EXPECT_EQ(edit.MS.toText(), T(db::NoAuthorityMessage()));
    EXPECT_EQ(column(QStringLiteral("select CLID from TCLGF where GFCode = 'G1'")),
              QStringList({QStringLiteral("V1")}));
    EXPECT_EQ(listCall({"prTDeleteID :Op,:Code", "22", "G2"}).second, db::NoAuthorityMessage());
    EXPECT_EQ(count(QStringLiteral("select count(*) from TCLGF where GFCode = 'G2'")), 1);
    // A driver of the other unit.
    const Answer driverFee =
        call(Variant(36), Packed(TGFRec, {{"Op", 1},
                                          {"SJID", S(u"李师傅").toStdString()},
                                          {"DT", "2026-04-01"},
                                          {"FB", S(u"驾驶证审验费").toStdString()}}));
    EXPECT_EQ(driverFee.MS.toText(), T(db::NoAuthorityMessage()));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TGFRL")), 0);
    EXPECT_EQ(feeFor("京A00001").OpZT.toText(), "1");

    // With vehicle department rights on, a vehicle of U1 in another department is out too.
    exec(QStringLiteral("insert into TCode (ZDCode, LB, ZDMC) values ('D2', 'BM', '办公室')"));
    exec(QStringLiteral("insert into TCar (CLCode, CLPH, GSBM, GSBM1) values "
                        "('V3', '京A00003', 'U1', 'D2')"));
    // V3 is in U1 but in department D2. Before SysUseQX is set, only the unit is checked and the
    // add goes through. After it is set, the department counts too, so V3 is refused while V1 (D1)
    // is still accepted.
    EXPECT_EQ(feeFor("京A00003").OpZT.toText(), "1");
    exec(QStringLiteral("update TSysSet set SysUseQX = true"));
    EXPECT_EQ(feeFor("京A00003").MS.toText(), T(db::NoAuthorityMessage()));
    EXPECT_EQ(feeFor("京A00001").OpZT.toText(), "1");
}

TEST_P(WriteAuthority, WritesNoTableNamesAreRefusedToAllButTheAdministrator) {
    // Added here without an entry, as a new area might add them.
    db::RegisterProcedure(
        QStringLiteral("prTUnlisted_Add"),
        [](db::ProcedureContext& c) {
            db::Statement(c.db, QStringLiteral("insert into TCode (ZDCode, LB, ZDMC) values "
                                               "('X1', 'CLYS', '未登记')"))
                .exec();
            return db::StatusAnswer(QStringLiteral("1"), QStringLiteral("X1"), QString());
        },
        db::ProcedureAccess::Write);
    db::RegisterProcedure(
        QStringLiteral("prTUnlisted_Sel"),
        [](db::ProcedureContext& c) {
            return db::Statement(c.db, QStringLiteral("select count(*) from TCode")).open();
        },
        db::ProcedureAccess::ReadOnly);
    db::proc::RegisterDeleteTable(99, [](db::ProcedureContext& c, const QString& code) {
        db::Statement st(c.db, QStringLiteral("delete from TCode where ZDCode = :C"));
        st.bind(QStringLiteral("C"), code);
        st.exec();
        return db::StatusAnswer(QStringLiteral("3"), code, QString());
    });
    // 2001 holds codes through a role, none of which admits what no table names.
    session().signIn(QStringLiteral("2001"), 3);
    const int before = count(QStringLiteral("select count(*) from TCode"));
    // 2001's codes admit none of these. The write procedure is refused both through 200 and
    // through operation 5, and so is the generic delete of table 99.
    auto [status, message] = listCall({"prTUnlisted_Add"});
    EXPECT_TRUE(Refused(status, message)) << status.toStdString() << " " << message.toStdString();
    const Answer five = call(Variant(5), Variant("prTUnlisted_Add"));
    EXPECT_EQ(five.OpZT.toInt(), -1);
    EXPECT_EQ(five.MS.toText(), T(db::NoAuthorityMessage()));
    std::tie(status, message) = listCall({"prTDeleteID :Op,:Code", "99", "U1"});
    EXPECT_TRUE(Refused(status, message)) << status.toStdString() << " " << message.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from TCode")), before);
    // A read needs no entry.
    EXPECT_EQ(listCall({"prTUnlisted_Sel"}).first.toInt(), before);

    // An operation code no table names, behind the authority check.
    std::map<int, OperationHandler> handlers = {
        {9999, [](TDBServer&, Variant& OpZT, Variant&, Variant&) { OpZT = Variant(1); }}};
    // GuardOperations wraps the handlers in place, so calling the map entry goes through the
    // authority check before the inner handler can set OpZT to 1.
    GuardOperations(handlers);
    Variant op(9999), list, ms;
    handlers.at(9999)(session(), op, list, ms);
    EXPECT_EQ(op.toInt(), -1);
    EXPECT_EQ(ms.toText(), T(db::NoAuthorityMessage()));

    // The administrator holds every right.
    session().signIn(QStringLiteral("1000"), 1);
    EXPECT_EQ(listCall({"prTUnlisted_Add"}).first.trimmed(), QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TCode")), before + 1);
    op = Variant(9999);
    handlers.at(9999)(session(), op, list, ms);
    EXPECT_EQ(op.toInt(), 1);
}

TEST_P(WriteAuthority, SignInsAndAdministrationChangesReachTheAuditLog) {
    // The throttle is reset and its first delay set to 0, so the wrong-password attempt does not
    // wait. The saved policy is then restored and the throttle reset again, so no failure count
    // carries into later tests.
    SignInThrottle::reset();
    const SignInPolicy saved = SignInThrottle::policy();
    SignInPolicy quick;
    quick.firstDelay = std::chrono::milliseconds(0);
    SignInThrottle::setPolicy(quick);
    const auto server = serve();
    for (const char* password : {"secret", "wrong"}) {
        rpc::RpcClient client;
        connect(client, *server);
        Variant op(1),
            list(Packed(TLoginRec,
                        {{"ZYName", Variant("2001")}, {"Pass", Variant(ClientDigest(password))}})),
            ms(Packed(TClientInfoRec, {{"ComputerName", Variant("PC-1")}}));
        client.setData(op, list, ms);
    }
    SignInThrottle::setPolicy(saved);
    SignInThrottle::reset();
    // The successful sign-in records ZYID 2001. The failed one records an empty ZYID but keeps the
    // typed user name, with Result 0. Both carry the loopback address, and no sign-in detail
    // contains the password text.
    EXPECT_EQ(
        column(QStringLiteral("select ZYID || '|' || UserName || '|' || Result from TAuditLog "
                              "where Action = '登录' order by AuditID")),
        QStringList({QStringLiteral("2001|2001|1"), QStringLiteral("|2001|0")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TAuditLog where Address like "
                                   "'%127.0.0.1'")),
              2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TAuditLog where Action = '登录' and "
                                   "Detail like '%secret%'")),
              0);

    // A role added by the administrator, and one refused to a user without the codes.
    const Variant role = Packed(TRoleRec, {{"Op", 1}, {"RoCode", "R9"}, {"RoName", "审计员"}});
    // The role add is sent first as the administrator, then refused to 2002. Both attempts are
    // logged under 角色 with their user and result.
    EXPECT_EQ(call(Variant(2), role).OpZT.toText(), "1");
    session().signIn(QStringLiteral("2002"), 3);
    EXPECT_EQ(call(Variant(2), role).MS.toText(), T(db::NoAuthorityMessage()));
    EXPECT_EQ(column(QStringLiteral("select ZYID || '|' || Result from TAuditLog where Action = "
                                    "'角色' order by AuditID")),
              QStringList({QStringLiteral("1000|1"), QStringLiteral("2002|0")}));

    // The list is the administrator's (0910), newest first.
    const QString list = QStringLiteral("prTAudit_Sel '','','',''");
    // For 2002 the audit list does not throw. Its first row carries the authority text in the
    // third column instead of data.
    EXPECT_EQ(db::Statement(session().database(), list).open().value(0, 2).toString(),
              db::NoAuthorityMessage());
    session().signIn(QStringLiteral("1000"), 1);
    const db::ResultSet rows = db::Statement(session().database(), list).open();
    // The administrator sees four entries: two sign-ins and two role writes. Newest first, row 0
    // is the refused role write. The 登录 filter keeps just the two sign-ins.
    ASSERT_EQ(rows.rowCount(), 4);
    EXPECT_EQ(rows.value(0, rows.columnIndex(QStringLiteral("结果"))).toString(), S(u"拒绝"));
    EXPECT_EQ(rows.value(0, rows.columnIndex(QStringLiteral("操作"))).toString(), S(u"角色"));
    EXPECT_EQ(db::Statement(session().database(), QStringLiteral("prTAudit_Sel '登录','','',''"))
                  .open()
                  .rowCount(),
              2);
}

FLEET_DB_TEST_ENGINES(WriteAuthority);

} // namespace
