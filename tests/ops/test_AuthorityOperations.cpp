// Roles, authority sets, memberships and authority checks, with the statements the users
// and roles screens send, and the server-side authority check of the administration
// operations.

#include "ProcAuthority.h"
#include "QkFuction.h"
#include "ServerTexts.h"
#include "UserFixture.h"

#include <gmock/gmock.h>

using namespace fleet;
using namespace fleet::ops;
using namespace fleet::ops::test;

namespace {

// Fixture for the authority tests. Every operation goes through call(operation, StrList, MS), and
// the answer's OpZT and MS are checked. Tables are read back to confirm each outcome: TURQX holds
// authority rows, TUR holds memberships and TLogin holds levels.
class AuthorityOperations : public UserTest {
protected:
    // Seeds a small authority tree. The base SetUp runs first, and seeding stops when the case is
    // skipped. Each level adds two digits and top-level items name "00" as parent, so "010101"
    // sits under "0101", which sits under "01". Codes 0902 and 0905 are the ones later cases grant
    // to open the users screen and the import screen.
    void SetUp() override {
        UserTest::SetUp();
        if (IsSkipped()) return;
        addAuthority(QStringLiteral("01"), QStringLiteral("基础资料"), QStringLiteral("00"));
        addAuthority(QStringLiteral("0101"), QStringLiteral("字典维护"), QStringLiteral("01"));
        addAuthority(QStringLiteral("010101"), QStringLiteral("新增"), QStringLiteral("0101"));
        addAuthority(QStringLiteral("02"), QStringLiteral("档案管理"), QStringLiteral("00"));
        addAuthority(QStringLiteral("0201"), QStringLiteral("车辆档案"), QStringLiteral("02"));
        addAuthority(QStringLiteral("09"), QStringLiteral("系统设置"), QStringLiteral("00"));
        addAuthority(QStringLiteral("0902"), QStringLiteral("用户权限"), QStringLiteral("09"));
        addAuthority(QStringLiteral("0905"), QStringLiteral("数据导入"), QStringLiteral("09"));
        addUser(QStringLiteral("2001"), QStringLiteral("张三"), "pw");
    }
    /// Signs the fixture's session in as another user.
    void as(const QString& user) { session().signIn(user, 3); }

    // Builds the item array that operation 3 takes, one TRoleAuthItem per pair of authority code
    // and tick state. In these tests "3" marks a partly ticked group and "2" a ticked item; "x"
    // counts as no tick state.
    static Variant Items(std::initializer_list<std::pair<const char*, const char*>> items) {
        VariantArray array;
        for (const auto& [code, state] : items)
            array.push_back(
                Packed(TRoleAuthItem, {{"QXID", Variant(code)}, {"TreeState", Variant(state)}}));
        return Variant(std::move(array));
    }
    // The role header that operation 3 expects: the role code travels in URCode, with ItemHigh set
    // to 0.
    static Variant Head(const char* role) {
        return Packed(TRoleAuthHead, {{"ItemHigh", Variant(0)}, {"URCode", Variant(role)}});
    }
    // A role record for operation 2, where op 1 adds, 2 renames and 3 deletes. Operation 4 reuses
    // the record with op 0 as one membership entry, so only its RoCode matters there.
    static Variant RoleRec(int op, const char* code, const char* name) {
        return Packed(TRoleRec,
                      {{"Op", Variant(op)}, {"RoCode", Variant(code)}, {"RoName", Variant(name)}});
    }
    // Reads the role's rows from TURQX (ZT = 2) as "code:state", ordered by code so a list
    // comparison does not depend on insertion order.
    QStringList roleItems(const QString& role) {
        return column(QStringLiteral("select QXID || ':' || TreeState from TURQX where ZT = 2 "
                                     "and URCode = '%1' order by QXID")
                          .arg(role));
    }
    // Operation 103 answers whether the signed-in user holds the code, as the text "1" or "0" in
    // OpZT.
    std::string check(const char* code) {
        return call(Variant(103), Variant(), Variant(code)).OpZT.toText();
    }
};

TEST_P(AuthorityOperations, AuthorityComesThroughARoleOrAUserRow) {
    addRole(QStringLiteral("R1"), QStringLiteral("调度员"));
    // Gives R1 the group 02 partly ticked and its item 0201, while the fixture's default user is
    // still signed in.
    ASSERT_EQ(call(Variant(3), Head("R1"), Items({{"02", "3"}, {"0201", "2"}})).OpZT, Variant(1));
    ASSERT_EQ(call(Variant(4), Variant("2001"), Variant(VariantArray{RoleRec(0, "R1", "")})).OpZT,
              Variant(1));
    // The save of the user authority screen: the user's items and level, then the roles.
    auto saved = call(Variant(200), Variant(EncodeList({"prTUserAuth_Save :ZYID,:BZ,:Items", "2001",
                                                        "2", "01:3;0101:2"})));
    std::vector<std::string> status;
    // Operation 200 answers with an encoded row in MS: element 0 is the status and, as later cases
    // read it, element 2 is the message.
    DecodeList(status, saved.MS.toText());
    ASSERT_EQ(status.empty() ? std::string() : status[0], "1") << saved.MS.toText();
    // An empty membership array removes every role of 2001; the TUR count below confirms that
    // nothing is left.
    ASSERT_EQ(call(Variant(4), Variant("2001"), Variant(VariantArray{})).OpZT, Variant(1));
    EXPECT_EQ(column(QStringLiteral("select BZ from dbo.Tlogin Where ZYID='2001'")),
              QStringList{QStringLiteral("2")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from TUR where ZYID = '2001'")), 0);

    // check() reports on the session's user, so the session must be switched before the lookups.
    as(QStringLiteral("2001"));
    EXPECT_EQ(check("0101"), "1");   // user row
    EXPECT_EQ(check("01"), "1");     // partly ticked still opens the group
    EXPECT_EQ(check("0201"), "0");   // the role went with the save
    EXPECT_EQ(check("010101"), "0"); // an action not ticked

    // Back to 1000 for the membership change, because 2001 lacks the users screen's code and would
    // be refused (see AdministrationNeedsTheScreensAuthority).
    as(QStringLiteral("1000"));
    ASSERT_EQ(call(Variant(4), Variant("2001"), Variant(VariantArray{RoleRec(0, "R1", "")})).OpZT,
              Variant(1));
    as(QStringLiteral("2001"));
    EXPECT_EQ(check("0201"), "1"); // role row

    // Sets the login's ZT to 2, which disables it; every code the user held, through a user row or
    // a role, is then denied.
    exec(QStringLiteral("update TLogin set ZT = 2 where ZYID = '2001'"));
    EXPECT_EQ(check("0101"), "0"); // a disabled login holds nothing

    as(QStringLiteral("1000"));
    // For 1000 even a code absent from the catalogue answers "1".
    EXPECT_EQ(check("anything"), "1");
}

TEST_P(AuthorityOperations, RoleAuthoritySetIsReplacedWholeOrNotAtAll) {
    addRole(QStringLiteral("R1"), QStringLiteral("调度员"));
    ASSERT_EQ(call(Variant(3), Head("R1"), Items({{"01", "3"}, {"0101", "2"}})).OpZT, Variant(1));
    const QStringList before{QStringLiteral("01:3"), QStringLiteral("0101:2")};
    ASSERT_EQ(roleItems(QStringLiteral("R1")), before);

    // Each of these must be refused with the generic failure message and must leave R1's two rows
    // exactly as they were, so one bad element cancels the whole replacement.
    const Variant failing[] = {
        Items({{"02", "2"}, {"9999", "2"}}), // an item the catalogue does not hold
        Items({{"02", "2"}, {"02", "3"}}),   // the same item twice
        Items({{"02", "2"}, {"0201", "x"}}), // no tick state
        Variant("not an array"),
    };
    for (const Variant& items : failing) {
        auto a = call(Variant(3), Head("R1"), items);
        EXPECT_EQ(a.OpZT, Variant(-1));
        EXPECT_EQ(a.MS, Variant(T(MsgOperationFailed())));
        EXPECT_EQ(roleItems(QStringLiteral("R1")), before);
    }
    // A header naming a role that does not exist is refused as well.
    EXPECT_EQ(call(Variant(3), Head("NOROLE"), Items({{"02", "2"}})).OpZT, Variant(-1));
    // A header that is not a packed record gets MsgBadRecord rather than the generic failure.
    EXPECT_EQ(call(Variant(3), Variant("junk"), Items({})).MS, Variant(T(MsgBadRecord())));

    // An empty item array is a valid replacement: it clears the set and is answered as done.
    auto cleared = call(Variant(3), Head("R1"), Items({}));
    EXPECT_EQ(cleared.OpZT, Variant(1));
    EXPECT_EQ(cleared.MS, Variant(T(MsgOperationDone())));
    EXPECT_TRUE(roleItems(QStringLiteral("R1")).isEmpty());
}

TEST_P(AuthorityOperations, UserRolesAreReplacedInOneTransaction) {
    addRole(QStringLiteral("R1"), QStringLiteral("调度员"));
    addRole(QStringLiteral("R2"), QStringLiteral("财务"));
    // Returns 2001's role codes in code order, duplicates included.
    auto memberships = [&] {
        return column(QStringLiteral("select RoID from TUR where ZYID = '2001' order by RoID"));
    };
    // Unlike role items, memberships accept a repeated role: two R1 rows are stored.
    auto twice = call(Variant(4), Variant("2001"),
                      Variant(VariantArray{RoleRec(0, "R1", ""), RoleRec(0, "R1", "")}));
    EXPECT_EQ(twice.OpZT, Variant(1));
    EXPECT_EQ(memberships(), (QStringList{QStringLiteral("R1"), QStringLiteral("R1")}));

    // R9 does not exist, so R2, which comes before it, is not kept either, and the two earlier R1
    // rows survive.
    auto failing = call(Variant(4), Variant("2001"),
                        Variant(VariantArray{RoleRec(0, "R2", ""), RoleRec(0, "R9", "")}));
    EXPECT_EQ(failing.OpZT, Variant(-1));
    EXPECT_EQ(failing.MS, Variant(T(MsgOperationFailed())));
    EXPECT_EQ(memberships(), (QStringList{QStringLiteral("R1"), QStringLiteral("R1")}));

    EXPECT_EQ(call(Variant(4), Variant("2001"), Variant(VariantArray{})).OpZT, Variant(1));
    EXPECT_TRUE(memberships().isEmpty());
}

TEST_P(AuthorityOperations, RolesAreAddedRenamedListedAndDeleted) {
    // Operation 2 answers OpZT as text ("1", "-1"), not as the integer that operations 3 and 4
    // use; the generated role code comes back in StrList.
    auto added = call(Variant(2), RoleRec(1, "", "调度员"));
    ASSERT_EQ(added.OpZT, Variant("1"));
    const std::string code = added.StrList.toText();
    EXPECT_FALSE(code.empty());
    EXPECT_EQ(call(Variant(2), RoleRec(1, "", "调度员")).MS, Variant("角色名称已存在！"));
    EXPECT_EQ(call(Variant(2), RoleRec(1, "", "")).OpZT, Variant("-1"));
    // Renaming with op 2 keeps the code and changes only the name.
    EXPECT_EQ(call(Variant(2), RoleRec(2, code.c_str(), "车队调度")).OpZT, Variant("1"));
    EXPECT_EQ(call(Variant(2), RoleRec(2, "R404", "无")).MS, Variant("该角色不存在！"));

    std::vector<std::string> first;
    // The keyword matches part of the name: '调度' finds the renamed "车队调度". The decoded row holds
    // code, then name.
    auto listed = call(Variant(200), Variant(EncodeList({"prTRole_Sel '调度'"})));
    DecodeList(first, listed.MS.toText());
    EXPECT_THAT(first, testing::ElementsAre(code, "车队调度"));
    const db::ResultSet roles = db::Statement(db(), QStringLiteral("prTRole_Sel ''")).open();
    EXPECT_EQ(roles.columnNames(),
              (QStringList{QStringLiteral("编号"), QStringLiteral("角色名称")}));

    // Gives the role an item and a member, so the delete below meets a role that is still
    // assigned.
    ASSERT_EQ(call(Variant(3), Head(code.c_str()), Items({{"01", "2"}})).OpZT, Variant(1));
    joinRole(QStringLiteral("2001"), QString::fromStdString(code));
    EXPECT_EQ(call(Variant(2), RoleRec(3, code.c_str(), "车队调度")).MS,
              Variant("该角色已分配给用户,不能删除！"));
    // With the memberships gone the delete goes through, and the role's TURQX rows go with it
    // (this role was the only one with items).
    exec(QStringLiteral("delete from TUR"));
    auto deleted = call(Variant(2), RoleRec(3, code.c_str(), "车队调度"));
    EXPECT_EQ(deleted.OpZT, Variant("1"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TURQX where ZT = 2")), 0);
}

TEST_P(AuthorityOperations, AdministrationNeedsTheScreensAuthority) {
    addRole(QStringLiteral("R1"), QStringLiteral("调度员"));
    // One row per administration call. table names the rows whose count must stay the same when
    // the call is refused.
    const struct {
        int op;
        Variant strList, ms;
        const char* table; // rows that must not change when refused
    } calls[] = {
        {2, RoleRec(1, "", "新角色"), {}, "tRole"},
        {3, Head("R1"), Items({{"01", "2"}}), "TURQX"},
        {4, Variant("2001"), Variant(VariantArray{RoleRec(0, "R1", "")}), "TUR"},
        {5, Variant("delete from tRole"), {}, "tRole"},
        {201,
         Variant(EncodeList({"prTRoleAdd :op,:RoCode,:RoName", "1", "", "另一个"})),
         {},
         "tRole"},
        {101, Variant(3), Variant("2024-01-01"), "TLogin"},
        {104,
         Packed(TSysSetRec,
                {{"SysBYDay", Variant(1)}, {"SysRefresh", Variant(1)}, {"SysTXJZ", Variant(1)}}),
         {},
         "TSysSet"},
    };
    auto rows = [&](const char* table) {
        return count(QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
    };
    // 2001 holds neither 0902 nor 0905 at this point. Each call must be refused with
    // NoAuthorityMessage, must echo its StrList back unchanged and must leave its table's row
    // count as it was.
    as(QStringLiteral("2001"));
    for (const auto& c : calls) {
        const int before = rows(c.table);
        auto a = call(Variant(c.op), c.strList, c.ms);
        EXPECT_EQ(a.OpZT, Variant(-1)) << c.op;
        EXPECT_EQ(a.MS, Variant(T(db::NoAuthorityMessage()))) << c.op;
        EXPECT_EQ(a.StrList, c.strList) << c.op;
        EXPECT_EQ(rows(c.table), before) << c.op;
    }
    // Operation 200 reaches the same procedures by their call form: they check too.
    exec(QStringLiteral("insert into TCode (ZDCode, LB, ZDMC) values ('D1', 'DW', '总公司')"));
    std::vector<std::string> row;
    DecodeList(
        row,
        call(Variant(200), Variant(EncodeList({"prTDataClear :OP,:Dt", "1", ""}))).MS.toText());
    // Refused through operation 200, the answer row reads "-1", an empty middle element, then the
    // message.
    EXPECT_THAT(row, testing::ElementsAre("-1", "", T(db::NoAuthorityMessage())));
    EXPECT_EQ(rows("TCode"), 1);

    // The import screen's code opens the free statements, not the role operations.
    grant(QStringLiteral("2001"), QStringLiteral("0905"), 1);
    // Admitted, but a free statement is no procedure call.
    EXPECT_EQ(call(Variant(5), Variant("delete from TURSel")).MS, Variant(T(MsgOperationFailed())));
    EXPECT_EQ(call(Variant(2), RoleRec(1, "", "新角色")).MS, Variant(T(db::NoAuthorityMessage())));
    // The users screen's code through a role opens both.
    grant(QStringLiteral("R1"), QStringLiteral("0902"), 2);
    joinRole(QStringLiteral("2001"), QStringLiteral("R1"));
    EXPECT_EQ(call(Variant(2), RoleRec(1, "", "新角色")).OpZT, Variant("1"));
    // Operation 101 is still refused even with 0902.
    EXPECT_EQ(call(Variant(101), Variant(9), Variant("")).MS, Variant(T(db::NoAuthorityMessage())));
}

TEST_P(AuthorityOperations, MenuCaptionsComeWithTheirParents) {
    addRole(QStringLiteral("R1"), QStringLiteral("调度员"));
    // 2001 holds 010101 directly and 0201 through R1, so the captions must include the parents of
    // both.
    grant(QStringLiteral("2001"), QStringLiteral("010101"), 1);
    grant(QStringLiteral("R1"), QStringLiteral("0201"), 2, 2);
    joinRole(QStringLiteral("2001"), QStringLiteral("R1"));
    // Reads the single text cell that prTAuthItems answers for the given identifier.
    auto items = [&](const char* user) {
        return db::Statement(session().database(),
                             QStringLiteral("prTAuthItems '%1'").arg(QLatin1String(user)))
            .openReadOnly()
            .value(0, 0)
            .toString();
    };
    as(QStringLiteral("2001"));
    // Captions are joined by '#' with a trailing '#', in code order, and each code's ancestors
    // come first: 01 and 0101 for 010101, 02 for 0201.
    EXPECT_EQ(items("2001"), QStringLiteral("基础资料#字典维护#新增#档案管理#车辆档案#"));
    // The session's user answers, whatever identifier the screen sends.
    EXPECT_EQ(items("1000"), items("2001"));
    as(QStringLiteral("1000"));
    // 1000 gets the whole catalogue of eight items.
    EXPECT_EQ(items("1000"), QStringLiteral("基础资料#字典维护#新增#档案管理#车辆档案#系统设置#"
                                            "用户权限#数据导入#"));

    // prTAuth_Sel with parent '01' lists one level down only: 0101 appears, 010101 does not.
    const db::ResultSet level =
        db::Statement(db(), QStringLiteral("prTAuth_Sel '1000','01'")).open();
    EXPECT_EQ(level.columnNames(), (QStringList{QStringLiteral("QXCode"), QStringLiteral("QXName"),
                                                QStringLiteral("Prid")}));
    ASSERT_EQ(level.rowCount(), 1);
    EXPECT_EQ(level.value(0, 1).toString(), QStringLiteral("字典维护"));
    EXPECT_EQ(column(QStringLiteral("select QXCode, QXName, Prid from dbo.tAuth  where Prid='09'   "
                                    "ORDER BY QXCode ")),
              (QStringList{QStringLiteral("0902"), QStringLiteral("0905")}));
}

TEST_P(AuthorityOperations, UsersScreenCreatesUsersScopesAndRemovesThem) {
    addStaff(QStringLiteral("3001"), QStringLiteral("王五"));
    exec(QStringLiteral("insert into TCode (ZDCode, LB, ZDMC) values ('D1', 'DW', '总公司'), "
                        "('B1', 'BM', '车队')"));
    auto op5 = [&](const char* sql) { return call(Variant(5), Variant(sql)); };
    // Mode '1' of prTZY_User turns staff member 3001 into a system user; a second attempt is
    // refused because 3001 already is one.
    EXPECT_EQ(op5("prTZY_User '1','3001'").OpZT, Variant(1));
    auto again = op5("prTZY_User '1','3001'");
    EXPECT_EQ(again.OpZT, Variant(-1));
    EXPECT_EQ(again.MS, Variant("该职员已是系统用户！"));

    // The new user signs in with the empty password.
    auto server = serve();
    rpc::RpcClient client;
    connect(client, *server);
    // setData rewrites op in place, so op still equal to 1 afterwards means the login with the
    // empty password's digest was accepted.
    Variant op(1),
        login(
            Packed(TLoginRec, {{"ZYName", Variant("王五")}, {"Pass", Variant(ClientDigest(""))}})),
        info(Packed(TClientInfoRec, {}));
    client.setData(op, login, info);
    EXPECT_EQ(op, Variant(1));

    // The search takes the requester and a name fragment. Column 0 holds the code and column 3 the
    // name.
    const db::ResultSet found =
        db::Statement(db(), QStringLiteral("prTAuthUser_Sel '1000','王'")).open();
    ASSERT_EQ(found.rowCount(), 1);
    EXPECT_EQ(found.value(0, 0).toString(), QStringLiteral("3001"));
    EXPECT_EQ(found.value(0, 3).toString(), QStringLiteral("王五"));
    // A new user starts at level "3".
    EXPECT_EQ(column(QStringLiteral("select BZ from dbo.Tlogin Where ZYID='3001'")),
              QStringList{QStringLiteral("3")});

    // prTURSel_Add with op "1" adds a unit-and-department scope and with op "3" removes it. The
    // lambda joins status and message so one string shows both; an answer that is not exactly
    // three elements gives "no row".
    auto scope = [&](const char* op, const char* unit, const char* department) {
        std::vector<std::string> answer;
        auto a = call(Variant(200), Variant(EncodeList({"prTURSel_Add :op,:ZYID,:BMID,:BMID1", op,
                                                        "3001", unit, department})));
        DecodeList(answer, a.MS.toText());
        return answer.size() == 3 ? answer[0] + answer[2] : std::string("no row");
    };
    EXPECT_EQ(scope("1", "D1", "B1"), "1添加成功！");
    EXPECT_EQ(scope("1", "D1", "B1"), "-1该单位部门已添加！");
    // B1 is a department entry (LB 'BM'), so it is refused where a unit is expected.
    EXPECT_EQ(scope("1", "B1", "B1"), "-1该单位不存在！");
    // An empty department is refused.
    EXPECT_EQ(scope("1", "D1", ""), "-1请选择部门！");
    // column() keeps the first column of the joined query, the unit's name, so one row shows that
    // only one scope remains.
    EXPECT_EQ(column(QStringLiteral(
                  "select b.ZDMC 单位,c.ZDMC 部门,a.BMID,a.BMID1,a.ZYID   from dbo.TURSel a left "
                  "outer join dbo.TCode b on a.BMID=b.ZDCode  left outer join dbo.TCode c on "
                  "a.BMID1=c.ZDCode Where ZYID='3001'")),
              QStringList{QStringLiteral("总公司")});
    EXPECT_EQ(scope("3", "D1", "B1"), "1删除成功！");
    EXPECT_EQ(scope("3", "D1", "B1"), "-1该记录不存在！");

    // Mode '2' removes a user, and 1000 may not be removed.
    auto self = op5("prTZY_User '2','1000'");
    EXPECT_EQ(self.OpZT, Variant(-1));
    EXPECT_EQ(self.MS, Variant("不能删除系统管理员！"));
    // The grant gives 3001 an authority row, so the removal below must clear it. The login and
    // authority rows go, while the staff record in TZY stays.
    grant(QStringLiteral("3001"), QStringLiteral("01"), 1);
    EXPECT_EQ(op5("prTZY_User '2','3001'").OpZT, Variant(1));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TLogin where ZYID = '3001'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TURQX where URCode = '3001'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TZY where ZYCode = '3001'")), 1);
}

// Saving a user's own items and level: one transaction that replaces the items, keeps the
// roles, refuses a bad item whole, and never lets an administrator grant a level above
// their own.
TEST_P(AuthorityOperations, SavingAUsersItemsReplacesThemAndNeverRaisesAboveOwnLevel) {
    // Runs the user save through operation 200 and returns status and message joined, or "no row"
    // when the answer is not three elements.
    auto save = [&](const char* user, const char* level, const char* items) {
        std::vector<std::string> answer;
        auto a =
            call(Variant(200),
                 Variant(EncodeList({"prTUserAuth_Save :ZYID,:BZ,:Items", user, level, items})));
        DecodeList(answer, a.MS.toText());
        return answer.size() == 3 ? answer[0] + answer[2] : std::string("no row");
    };
    // 2001's own authority rows (ZT = 1) as "code:state", ordered by code.
    auto items = [&] {
        return column(QStringLiteral("select QXID || ':' || TreeState from TURQX where ZT = 1 and "
                                     "URCode = '2001' order by QXID"));
    };
    addRole(QStringLiteral("R1"), QStringLiteral("调度"));
    joinRole(QStringLiteral("2001"), QStringLiteral("R1"));
    // Before the save, 2001 holds a role and a user row for 02. Afterwards 02 is gone and the TUR
    // count still shows one membership.
    grant(QStringLiteral("2001"), QStringLiteral("02"), 1);

    EXPECT_EQ(save("2001", "2", "01:3;0101:2"), "1设置当前用户权限成功!");
    EXPECT_EQ(items(), (QStringList{QStringLiteral("01:3"), QStringLiteral("0101:2")}));
    EXPECT_EQ(column(QStringLiteral("select BZ from TLogin where ZYID = '2001'")),
              QStringList{QStringLiteral("2")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from TUR where ZYID = '2001'")), 1);

    // A refused save leaves the previous set and level as they were.
    for (const auto& [level, list, message] :
         {std::tuple{"3", "01:3;0101:1", "-1权限勾选状态无效！"},
          std::tuple{"3", "01:3;77:2", "-1权限项目不存在：77"},
          std::tuple{"4", "", "-1管理级别无效！"}}) {
        EXPECT_EQ(save("2001", level, list), message) << list;
        EXPECT_EQ(items(), (QStringList{QStringLiteral("01:3"), QStringLiteral("0101:2")}));
    }
    EXPECT_EQ(save("9999", "3", ""), "-1该用户不存在！");

    // A branch administrator (level 2) holding the users screen grants level 2 or 3 only.
    addUser(QStringLiteral("2002"), QStringLiteral("李四"), "pw", 2);
    grant(QStringLiteral("2002"), QStringLiteral("0902"), 1);
    session().signIn(QStringLiteral("2002"), 2);
    // Level 1 is above 2002's own level 2 and is refused. Level 2 is accepted, and the empty item
    // list clears 2001's rows.
    EXPECT_EQ(save("2001", "1", ""), "-1不能授予高于本人的管理级别！");
    EXPECT_EQ(save("2001", "2", ""), "1设置当前用户权限成功!");
    EXPECT_TRUE(items().isEmpty());

    // Nor does it change, remove or reset a user of a higher level.
    addUser(QStringLiteral("2003"), QStringLiteral("王总"), "pw", 1);
    EXPECT_EQ(save("2003", "3", ""), "-1不能修改高于本人管理级别的用户！");
    auto op5 = [&](const char* sql) { return call(Variant(5), Variant(sql)).MS.toText(); };
    // Mode '3' (reset) and mode '2' (remove) are refused for a level-1 user with the same message,
    // and the level stays "1".
    EXPECT_EQ(op5("prTZY_User '3','2003'"), "不能修改高于本人管理级别的用户！");
    EXPECT_EQ(op5("prTZY_User '2','2003'"), "不能修改高于本人管理级别的用户！");
    EXPECT_EQ(column(QStringLiteral("select BZ from TLogin where ZYID = '2003'")),
              QStringList{QStringLiteral("1")});

    // A reset password is the empty one, kept hashed.
    EXPECT_EQ(op5("prTZY_User '3','2001'"), "操作成功!");
    auto server = serve();
    rpc::RpcClient client;
    connect(client, *server);
    Variant op(1),
        login(
            Packed(TLoginRec, {{"ZYName", Variant("张三")}, {"Pass", Variant(ClientDigest(""))}})),
        info(Packed(TClientInfoRec, {}));
    client.setData(op, login, info);
    EXPECT_EQ(op, Variant(1));
    // The stored hash kind is checked after the login, which shows the reset password is kept as a
    // PBKDF2 hash.
    EXPECT_EQ(column(QStringLiteral("select HashKind from TLogin where ZYID = '2001'"))
                  .value(0)
                  .startsWith(QStringLiteral("PBKDF2")),
              true);

    // Without the users screen's code the procedure refuses.
    as(QStringLiteral("2001"));
    EXPECT_EQ(save("2001", "3", ""), "-1" + db::NoAuthorityMessage().toStdString());
}

// The TEST_P cases above run only once this macro instantiates the suite.
FLEET_DB_TEST_ENGINES(AuthorityOperations);

} // namespace
