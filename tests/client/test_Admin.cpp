// The administration screens against a real server: the authority tree's ticks and how
// they spread, a user's items, level, roles and data scope saved and read back, the levels
// a branch administrator may grant, roles with their items reaching their users at the
// next sign-in, the system parameters round trip, and data clearing.

#include "ClientTestSupport.h"
#include "DateEdit.h"
#include "FrQuery.h"
#include "ModuleScreens.h"
#include "QkGrid.h"
#include "Session.h"
#include "ValueCombo.h"
#include "admin/AuthTree.h"
#include "admin/FrDataClear.h"
#include "admin/FrRole.h"
#include "admin/FrUserAuth.h"
#include "admin/FrmSysSet.h"
#include "common/PickerCatalogue.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace fleet;
using namespace fleet::client;
using namespace fleet::client::test;

namespace {

// ---- the check tree, without a server ---------------------------------------------------

/// 01 ┬ 0101 ┬ 010101
///    │      └ 010102
///    └ 0102
/// 02 ─ 0201
struct AppFirst {
    // Used as the first base class so that EnsureApp runs before TreeFixture's TAuthTree member, a
    // widget, is built: base classes are initialised before members.
    AppFirst() { EnsureApp(); }
};

// Builds the seven-node tree drawn above, with the third value of every node left empty.
struct TreeFixture : AppFirst {
    TreeFixture() {
        auto* a = tree.AddNode(nullptr, {QStringLiteral("01"), QStringLiteral("基础"), {}});
        auto* a1 = tree.AddNode(a, {QStringLiteral("0101"), QStringLiteral("字典"), {}});
        tree.AddNode(a1, {QStringLiteral("010101"), QStringLiteral("新增"), {}});
        tree.AddNode(a1, {QStringLiteral("010102"), QStringLiteral("修改"), {}});
        tree.AddNode(a, {QStringLiteral("0102"), QStringLiteral("单位"), {}});
        auto* b = tree.AddNode(nullptr, {QStringLiteral("02"), QStringLiteral("档案"), {}});
        tree.AddNode(b, {QStringLiteral("0201"), QStringLiteral("车辆"), {}});
    }
    /// The states in tree order, one digit per node.
    QString states() const {
        // NodeState digits are 1 for unticked, 2 for ticked and 3 for partly ticked, as the cases
        // and SetAll below show; for example, ticking only 010101 yields 3321111.
        QString s;
        for (QTreeWidgetItem* n : tree.Nodes())
            s += QString::number(TAuthTree::NodeState(n));
        return s;
    }
    // Nodes() walks the tree depth-first in the drawn order, which every expected state string
    // depends on.
    TAuthTree tree;
};

TEST(AuthTree, ATickSpreadsToDescendantsAndAncestorsFollowTheirChildren) {
    // Node order: 01 0101 010101 010102 0102 02 0201.
    const struct {
        const char* clicks; // codes clicked in order, separated by spaces
        // The expected NodeState digits, in node order, after all the clicks.
        const char* states;
    } cases[] = {
        {"010101", "3321111"},
        {"010101 010102", "3222111"},
        {"010101 010102 0102", "2222211"},
        {"0101", "3222111"},
        {"01", "2222211"},
        {"01 010102", "3321211"}, // an unticked leaf leaves its parents partly ticked
        {"01 010102 010102", "2222211"},
        {"0201", "1111122"},
        {"01 0201 01", "1111122"},
        {"010101 0101", "3222111"}, // a partly ticked node becomes ticked
        {"0101 0101", "1111111"},
    };
    // Each case starts from a fresh, all-unticked tree, so no earlier case's clicks carry over.
    for (const auto& c : cases) {
        TreeFixture f;
        // Codes are split on single spaces, so a click string must not hold doubled or trailing
        // spaces.
        for (const QString& code : QString::fromLatin1(c.clicks).split(QLatin1Char(' ')))
            f.tree.Toggle(f.tree.FindNode(code));
        // Streaming the click string names the failing case in the output.
        EXPECT_EQ(f.states(), QString::fromLatin1(c.states)) << c.clicks;
    }
}

TEST(AuthTree, TheBoxClickedByTheUserTogglesAndSavesOnlyTickedAndPartlyTicked) {
    TreeFixture f;
    // A click on the box reaches the tree as a check-state change.
    f.tree.FindNode(QStringLiteral("010102"))->setCheckState(0, Qt::Checked);
    // Ticking leaf 010102 sets it to 2 and makes both 0101 and 01 partly ticked (3), while the
    // other nodes stay 1.
    EXPECT_EQ(f.states(), QStringLiteral("3312111"));
    // Ticks() yields only nodes in state 2 or 3, in tree order, as code and state pairs: here
    // 01:3, 0101:3 and 010102:2.
    const QList<AuthTick> ticks = f.tree.Ticks();
    ASSERT_EQ(ticks.size(), 3);
    EXPECT_EQ(ticks[0].code + QString::number(ticks[0].state), QStringLiteral("013"));
    EXPECT_EQ(ticks[1].code + QString::number(ticks[1].state), QStringLiteral("01013"));
    EXPECT_EQ(ticks[2].code + QString::number(ticks[2].state), QStringLiteral("0101022"));
    // Space on the current node acts as the click.
    f.tree.show();
    f.tree.setCurrentItem(f.tree.FindNode(QStringLiteral("02")));
    QTest::keyClick(&f.tree, Qt::Key_Space);
    // Space on 02 ticks it and its child 0201, turning the last two digits from 11 to 22.
    EXPECT_EQ(f.states(), QStringLiteral("3312122"));
    // SetAll overwrites every state, partly ticked ones included.
    f.tree.SetAll(TAuthTree::Ticked);
    EXPECT_EQ(f.states(), QStringLiteral("2222222"));
    f.tree.SetAll(TAuthTree::Unticked);
    // With every node unticked, there is nothing left to save.
    EXPECT_TRUE(f.tree.Ticks().isEmpty());
}

TEST(FrUserAuth, ALevelOffersOnlyItselfAndTheLevelsBelow) {
    using L = QStringList;
    // Level 0 gets the same list as level 1, and every other level gets its own number plus the
    // larger numbers below it.
    EXPECT_EQ(TFrUserAuth::GrantableLevels(0), (L{"1", "2", "3"}));
    EXPECT_EQ(TFrUserAuth::GrantableLevels(1), (L{"1", "2", "3"}));
    EXPECT_EQ(TFrUserAuth::GrantableLevels(2), (L{"2", "3"}));
    EXPECT_EQ(TFrUserAuth::GrantableLevels(3), (L{"3"}));
}

TEST(FrDataClear, TheProposedDayIsTwelveMonthsBackOnTheMonthsLastDayAtMost) {
    // 2023 has no 29 February, so the proposed day is clipped to the 28th.
    EXPECT_EQ(TFrDataClear::ProposedDay(QDate(2024, 2, 29)), QDate(2023, 2, 28));
    EXPECT_EQ(TFrDataClear::ProposedDay(QDate(2024, 2, 10)), QDate(2023, 2, 10));
}

// ---- the screens against a server ---------------------------------------------------------

class AdminScreens : public AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        RegisterModuleScreens();
        // The session starts as admin at level 1, for which GrantableLevels offers all three
        // levels.
        LoginUserName = QStringLiteral("admin");
        LoginManageLevel = 1;
        SysParams.SysCGKey = true;
        // AddCode's results are the ids stored in BMID, BMID1 or GSBM by the inserts below;
        // otherUnit is used only by the scope test at the end.
        unit = AddCode("DW", QStringLiteral("一分公司"));
        department = AddCode("BM", QStringLiteral("车队"));
        otherUnit = AddCode("DW", QStringLiteral("二分公司"));
    }

    /// A staff member of `unit` and the department, without a login.
    void addStaff(const QString& code, const QString& name) {
        // The staff member has ZT 1 and no login; tests that skip the picker make such a person a
        // user through prTZY_User.
        RunSql(QStringLiteral("insert into TZY (ZYCode, ZYName, BMID, BMID1, ZT) values "
                              "('%1', '%2', '%3', '%4', 1)")
                   .arg(code, name, unit, department));
    }
    /// Signs in as another user on a new connection, as the client does after a restart.
    void signInAs(const std::string& name, int level) {
        // The old connection is dropped first, so every later call runs as the new user.
        dm.reset();
        dm = std::make_unique<TDM>();
        dm->Connect(QStringLiteral("127.0.0.1"), server.port());
        // SignIn returns 1 on success; on failure the ASSERT returns only from this helper, and
        // the calling test goes on.
        ASSERT_EQ(SignIn(name), 1);
        LoginUserName = QString::fromStdString(name);
        // The level is set here on the client, not read from the server, so the caller must pass
        // the level the user actually holds.
        LoginManageLevel = level;
    }
    /// Selects the user of that name in the screen's tree and shows it.
    static void SelectUser(TFrUserAuth& screen, const QString& name) {
        // Only top-level items are searched, and the last one whose first column matches becomes
        // current.
        for (int i = 0; i < screen.tvUser->topLevelItemCount(); ++i)
            if (screen.tvUser->topLevelItem(i)->text(0) == name)
                screen.tvUser->setCurrentItem(screen.tvUser->topLevelItem(i));
        ASSERT_EQ(screen.SelectedUser().userName, name);
        // ShowUser loads the selected user's items, level, scope and roles into the screen, which
        // the callers read right after.
        screen.ShowUser();
    }
    /// Makes a staff member a user through 新增 and the staff picker.
    static void AddUserThroughPicker(TFrUserAuth& screen, const QString& name) {
        // The script is armed before the click so that it handles the picker the click opens: it
        // finds the row whose 姓名 matches, selects it and confirms.
        ModalScript script({[&](QWidget* w) {
            auto* picker = qobject_cast<TFrQuery*>(w);
            ASSERT_NE(picker, nullptr);
            const int row = picker->ADOQuery1().locate(u"姓名", name);
            ASSERT_GE(row, 0) << "not offered";
            picker->setCurrentRow(row);
            picker->SbOK->click();
        }});
        screen.SbAddUser->click();
    }

    QString unit, department, otherUnit;
};

TEST_F(AdminScreens, AUsersItemsLevelAndScopeAreSavedAndReadBack) {
    addStaff(QStringLiteral("3001"), QStringLiteral("赵调度"));
    {
        TFrUserAuth screen;
        // Before the addition only the administrator is listed; a staff member without a login
        // does not appear.
        ASSERT_EQ(screen.tvUser->topLevelItemCount(), 1); // the administrator
        AddUserThroughPicker(screen, QStringLiteral("赵调度"));
        ASSERT_EQ(screen.SelectedUser().userId, QStringLiteral("3001"));
        EXPECT_EQ(screen.gbAuth->title(), QStringLiteral("用户【赵调度】所属权限"));
        EXPECT_EQ(screen.EJB->value(), QStringLiteral("3")); // a new user's level

        // 车辆档案 ticked: its group becomes partly ticked.
        QTreeWidgetItem* cars = screen.tvAuth->FindNode(QStringLiteral("0301"));
        ASSERT_NE(cars, nullptr);
        // Ticking 0301 also ticks its actions and leaves group 03 partly ticked.
        screen.tvAuth->Toggle(cars);
        EXPECT_EQ(TAuthTree::NodeState(screen.tvAuth->FindNode(QStringLiteral("03"))),
                  int(TAuthTree::Partly));
        // One of its actions unticked again: the screen's node is partly ticked.
        screen.tvAuth->Toggle(screen.tvAuth->FindNode(QStringLiteral("030103")));
        // Level 2 replaces the default 3 that the new user was given.
        screen.EJB->setValue(QStringLiteral("2"));
        ASSERT_TRUE(screen.EDW->setValue(unit));
        ASSERT_TRUE(screen.EBM->setValue(department));
        // A scope row is built from the unit and department just set; if none appears, the last
        // message says why.
        screen.SbAddSel->click();
        ASSERT_EQ(screen.ScopeRows().rowCount(), 1) << messages.last().toStdString();
        EXPECT_EQ(screen.ScopeRows().text(0, u"单位"), QStringLiteral("一分公司"));
        // F2 saves the items, level and scope together.
        QTest::keyClick(&screen, Qt::Key_F2);
        EXPECT_EQ(messages.last(), QStringLiteral("设置当前用户权限成功!"));
    }
    // A second screen reads only what the server stored.
    TFrUserAuth again;
    SelectUser(again, QStringLiteral("赵调度"));
    EXPECT_EQ(again.EJB->value(), QStringLiteral("2"));
    // 0301 reads back as partly ticked because one of its actions, 030103, was unticked before
    // saving.
    EXPECT_EQ(TAuthTree::NodeState(again.tvAuth->FindNode(QStringLiteral("0301"))),
              int(TAuthTree::Partly));
    EXPECT_EQ(TAuthTree::NodeState(again.tvAuth->FindNode(QStringLiteral("030101"))),
              int(TAuthTree::Ticked));
    EXPECT_EQ(TAuthTree::NodeState(again.tvAuth->FindNode(QStringLiteral("030103"))),
              int(TAuthTree::Unticked));
    EXPECT_EQ(TAuthTree::NodeState(again.tvAuth->FindNode(QStringLiteral("02"))),
              int(TAuthTree::Unticked));
    EXPECT_EQ(again.ScopeRows().rowCount(), 1);

    // The user may open the vehicles but not delete them.
    signInAs("赵调度", 2);
    // A partly ticked item still grants access, and so does each ticked action under it.
    EXPECT_TRUE(CheckAuth(QStringLiteral("0301")));
    EXPECT_TRUE(CheckAuth(QStringLiteral("030101")));
    EXPECT_FALSE(CheckAuth(QStringLiteral("030103")));
    // 0902 was never ticked for this user.
    EXPECT_FALSE(CheckAuth(QStringLiteral("0902")));
}

TEST_F(AdminScreens, ScopeRowsAreRemovedAfterTheQuestionAndUsersAfterNone) {
    addStaff(QStringLiteral("3002"), QStringLiteral("钱会计"));
    TFrUserAuth screen;
    AddUserThroughPicker(screen, QStringLiteral("钱会计"));
    ASSERT_TRUE(screen.EDW->setValue(unit));
    screen.SbAddSel->click();
    ASSERT_EQ(screen.ScopeRows().rowCount(), 1);
    screen.SbDelSel->click(); // answered 否
    EXPECT_EQ(messages.last(), QStringLiteral("您确定要删除选择的单据吗?"));
    EXPECT_EQ(screen.ScopeRows().rowCount(), 1);
    // From here on, every question is answered Yes.
    messages.questionAnswer = QMessageBox::Yes;
    screen.SbDelSel->click();
    EXPECT_EQ(screen.ScopeRows().rowCount(), 0);
    // With no rows left, the screen reports there is nothing to delete.
    screen.SbDelSel->click();
    EXPECT_EQ(messages.last(), QStringLiteral("无数据可删除!"));

    // A picked staff member is a user now and no longer offered.
    ModalScript script({[&](QWidget* w) {
        auto* picker = qobject_cast<TFrQuery*>(w);
        ASSERT_NE(picker, nullptr);
        // locate returns a negative row when the name is not offered.
        EXPECT_LT(picker->ADOQuery1().locate(u"姓名", QStringLiteral("钱会计")), 0);
        picker->SbClose->click();
    }});
    screen.SbAddUser->click();

    // F3 resets the selected user's password to empty.
    QTest::keyClick(&screen, Qt::Key_F3);
    EXPECT_EQ(messages.last(), QStringLiteral("重置密码成功!密码为空"));
    screen.SbDelUser->click();
    EXPECT_EQ(messages.last(), QStringLiteral("删除成功"));
    screen.eLocate->setText(QStringLiteral("钱"));
    screen.SbFind->click();
    // After the deletion, a search for 钱 finds no user.
    EXPECT_EQ(screen.tvUser->topLevelItemCount(), 0);
}

TEST_F(AdminScreens, ABranchAdministratorNeverGrantsTheHeadOfficeLevel) {
    addStaff(QStringLiteral("3003"), QStringLiteral("孙主管"));
    addStaff(QStringLiteral("3004"), QStringLiteral("李司机"));
    // Both staff members become users through the stored procedure, without the picker.
    RunSql(QStringLiteral("prTZY_User '1','3003'"));
    RunSql(QStringLiteral("prTZY_User '1','3004'"));
    // Items are code:state pairs joined by semicolons: 孙主管 gets level 2, with 09 partly ticked (3)
    // and 0902 ticked (2).
    QStringList list{QStringLiteral("prTUserAuth_Save :ZYID,:BZ,:Items"), QStringLiteral("3003"),
                     QStringLiteral("2"), QStringLiteral("09:3;0902:2")};
    ExecListStatement(list);
    // Status 1 means success; otherwise Msg carries the server's reason.
    ASSERT_EQ(ResultRocerd.Status, 1) << ResultRocerd.Msg.toStdString();
    // The branch administrator sees the users of the unit and department in their scope.
    QStringList scope{QStringLiteral("prTURSel_Add :op,:ZYID,:BMID,:BMID1"), QStringLiteral("1"),
                      QStringLiteral("3003"), unit, department};
    ExecListStatement(scope);
    ASSERT_EQ(ResultRocerd.Status, 1) << ResultRocerd.Msg.toStdString();

    signInAs("孙主管", 2);
    TFrUserAuth screen;
    // A level-2 administrator is offered only levels 2 and 3, as GrantableLevels(2) returns.
    EXPECT_EQ(screen.EJB->count(), 2);
    EXPECT_EQ(screen.EJB->itemText(0), QStringLiteral("分公司管理员"));
    SelectUser(screen, QStringLiteral("李司机"));
    // Whatever the list offers, the server refuses a level above the administrator's own.
    screen.EJB->addValueItem(QStringLiteral("总公司管理员"), QStringLiteral("1"));
    screen.EJB->setValue(QStringLiteral("1"));
    screen.SbSave->click();
    EXPECT_EQ(messages.last(), QStringLiteral("更新用户权限表失败\n不能授予高于本人的管理级别！"));
    screen.EJB->setValue(QStringLiteral("2"));
    screen.SbSave->click();
    EXPECT_EQ(messages.last(), QStringLiteral("设置当前用户权限成功!"));
}

TEST_F(AdminScreens, ARolesItemsReachItsUsersAtTheirNextSignIn) {
    addStaff(QStringLiteral("3005"), QStringLiteral("周调度"));
    RunSql(QStringLiteral("prTZY_User '1','3005'"));
    TFrRole roles;
    roles.RefreshList({}, {});
    // The add dialog is scripted to name the role 调度员 and save it with F2.
    ModalScript add({[&](QWidget* w) {
        auto* d = qobject_cast<TFrRoleAdd*>(w);
        ASSERT_NE(d, nullptr);
        d->ERoName->setText(QStringLiteral("调度员"));
        QTest::keyClick(d, Qt::Key_F2);
    }});
    roles.SbAdd->click();
    EXPECT_EQ(messages.last(), QStringLiteral("新增角色成功！"));
    ASSERT_EQ(roles.ADOQuery1().rowCount(), 1);
    // The new role's id is read from the 编号 column of the current row.
    const QString role = CurrentText(roles, u"编号");

    // Saving with nothing ticked is refused first; then 0301 is ticked and the save is repeated.
    ModalScript ticks({[&](QWidget* w) {
        auto* d = qobject_cast<TFrRAuth*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->lbTitle->text(), QStringLiteral("【调度员】角色权限."));
        d->SbSave->click();
        EXPECT_EQ(messages.last(), QStringLiteral("请在列表中选择角色权限！"));
        d->tvAuth->Toggle(d->tvAuth->FindNode(QStringLiteral("0301")));
        d->SbSave->click();
    }});
    roles.ActionButton(QStringLiteral("SbRAuth"))->click();
    EXPECT_EQ(messages.last(), QStringLiteral("操作成功!"));

    {
        TFrUserAuth users;
        SelectUser(users, QStringLiteral("周调度"));
        ASSERT_EQ(users.lbRole->count(), 1);
        // The one role is ticked and saved, which assigns it to the user.
        users.lbRole->item(0)->setCheckState(Qt::Checked);
        users.SbSave->click();
        EXPECT_EQ(messages.last(), QStringLiteral("设置当前用户权限成功!"));
        // Selecting the user again reloads from the server, so the tick shows the assignment was
        // stored.
        SelectUser(users, QStringLiteral("周调度"));
        EXPECT_EQ(users.lbRole->item(0)->checkState(), Qt::Checked);
    }

    // A role in use is not deleted.
    messages.questionAnswer = QMessageBox::Yes;
    roles.Sbdelete->click();
    EXPECT_EQ(messages.last(), QStringLiteral("该角色已分配给用户,不能删除！"));

    // The user holds no items of their own, so the rights checked below can only come from the
    // role.
    signInAs("周调度", 3);
    EXPECT_TRUE(CheckAuth(QStringLiteral("0301")));
    // 030103 was never ticked on its own; ticking 0301 in the role included it.
    EXPECT_TRUE(CheckAuth(QStringLiteral("030103")));
    EXPECT_FALSE(CheckAuth(QStringLiteral("0902")));
    EXPECT_EQ(role.isEmpty(), false);
}

TEST_F(AdminScreens, SystemParametersAreSavedAndReadBackWithTheHiddenOnesUnchanged) {
    // SysUseQX is set directly in the table because its box is hidden on the dialog.
    RunSql(QStringLiteral("update TSysSet set SysUseQX = 1"));
    {
        TFrmSysSet dialog;
        EXPECT_TRUE(dialog.ESysUseQX->isChecked());
        // isVisibleTo checks visibility relative to the dialog, even though the dialog itself is
        // never shown.
        EXPECT_FALSE(dialog.ESysUseQX->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.PageControl1->isTabVisible(2)); // 保养设置
        dialog.ESysRefresh->setValue(17);
        dialog.ESysTXJZ->setValue(8);
        // Zero is chosen to check that it reads back as 0.
        dialog.ESysTXDay->setValue(0);
        dialog.ESysCGKey->setChecked(false);
        // RzBitBtn2 saves and closes with mrOk, and this client's SysParams follow at once.
        dialog.RzBitBtn2->click();
        EXPECT_EQ(dialog.result(), int(mrOk)) << messages.last().toStdString();
        EXPECT_EQ(SysParams.SysRefresh, 17);
        EXPECT_FALSE(SysParams.SysCGKey);
    }
    // The next sign-in of another client reads them.
    signInAs("admin", 1);
    TFrmSysSet dialog;
    EXPECT_EQ(dialog.ESysRefresh->value(), 17);
    EXPECT_EQ(dialog.ESysTXJZ->value(), 8);
    EXPECT_EQ(dialog.ESysTXDay->value(), 0);
    EXPECT_FALSE(dialog.ESysCGKey->isChecked());
    EXPECT_TRUE(dialog.ESysUseQX->isChecked());
    // ESysBYDay sits on the hidden maintenance tab and reads back 100, though this test never set
    // it.
    EXPECT_EQ(dialog.ESysBYDay->value(), 100);

    // The repair mode follows its box at once, also when the dialog is left.
    dialog.ERepair->setChecked(false);
    // RzBitBtn1 leaves with mrNo, yet the repair mode has already been applied to SysParams and to
    // ClientSet.ini.
    dialog.RzBitBtn1->click();
    EXPECT_EQ(dialog.result(), int(mrNo));
    EXPECT_FALSE(SysParams.Repair);
    EXPECT_EQ(home.ini(QStringLiteral("ClientSet.ini"), "Mode", "Repair"), "False");
}

TEST_F(AdminScreens, DataClearingByDateKeepsLaterRecordsAndNeedsItsCode) {
    // N2 is on the last minute of 2023-02-10 and N3 on the first minute of the next day, so they
    // bracket the date to be cleared.
    for (const char* note : {"'N1', '2022-06-01 08:00:00'", "'N2', '2023-02-10 23:59:00'",
                             "'N3', '2023-02-11 00:00:00'"})
        RunSql(
            QStringLiteral("insert into TNote (NtCode, Dt) values (%1)").arg(QLatin1String(note)));
    // The note codes are read in order and joined with commas, so one comparison checks them all.
    auto notes = [] {
        ClientDataset rows;
        DM->QueryData(QStringLiteral("select NtCode from TNote order by NtCode"), rows);
        QStringList codes;
        for (int r = 0; r < rows.rowCount(); ++r)
            codes << rows.text(r, 0);
        return codes.join(QLatin1Char(','));
    };
    {
        TFrDataClear dialog;
        EXPECT_EQ(dialog.EDt->text(), QStringLiteral("2023-02-10"));
        dialog.RzBitBtn2->click(); // the question answered 否
        EXPECT_EQ(notes(), QStringLiteral("N1,N2,N3"));
        // A date that cannot be parsed is refused with its own message.
        dialog.EDt->setText(QStringLiteral("x"));
        dialog.RzBitBtn2->click();
        EXPECT_EQ(messages.last(), QStringLiteral("指定日期无效!"));
        dialog.EDt->setText(QStringLiteral("2023-02-10"));
        messages.questionAnswer = QMessageBox::Yes;
        dialog.RzBitBtn2->click();
        EXPECT_EQ(messages.last(), QStringLiteral("数据清理完成！"));
        EXPECT_EQ(dialog.result(), int(mrOk));
        // Clearing up to 2023-02-10 removed N1 and N2, including 23:59 on that day, and kept N3
        // from midnight on the 11th.
        EXPECT_EQ(notes(), QStringLiteral("N3"));
    }
    // A user without the code is refused by the server, whatever the client does.
    addStaff(QStringLiteral("3006"), QStringLiteral("吴出纳"));
    RunSql(QStringLiteral("prTZY_User '1','3006'"));
    signInAs("吴出纳", 3);
    TFrDataClear dialog;
    // For a user without the right, the server refuses the clearing, and the dialog does not close
    // with mrOk.
    dialog.RBBut3->click();
    dialog.RzBitBtn2->click();
    EXPECT_EQ(messages.last(), NoAuthorityText());
    EXPECT_NE(dialog.result(), int(mrOk));
    // The session switches back to admin to read the notes, and N3 is still there.
    signInAs("admin", 1);
    EXPECT_EQ(notes(), QStringLiteral("N3"));
}

// With the department rights on, a user whose scope is one unit and department finds no
// vehicle, driver or staff member of another unit in any list or picker the client offers.
TEST_F(AdminScreens, AScopedUserSeesNothingOfAnotherUnit) {
    // Each unit gets one vehicle, one driver and one staff member, coded A1 or B1. Every name
    // carries 一 or 二, so B1's plate is 二AB1, and any row leaked from the other unit shows up as 二
    // in some text.
    for (const auto& [code, u] : {std::pair{"A1", unit}, std::pair{"B1", otherUnit}}) {
        const QString mark = u == unit ? QStringLiteral("一") : QStringLiteral("二");
        RunSql(QStringLiteral("insert into TCar (CLCode, CLPH, GSBM, GSBM1, ZT) values "
                              "('%1', '%2A%1', '%3', '%4', 1)")
                   .arg(QLatin1String(code), mark, u, department));
        RunSql(QStringLiteral("insert into TJSY (JSCode, JSMC, BMID, BMID1, ZT) values "
                              "('%1', '%2司机', '%3', '%4', 1)")
                   .arg(QLatin1String(code), mark, u, department));
        RunSql(QStringLiteral("insert into TJSYZL (JSID) values ('%1')").arg(QLatin1String(code)));
        RunSql(QStringLiteral("insert into TZY (ZYCode, ZYName, BMID, BMID1, ZT) values "
                              "('%1', '%2职员', '%3', '%4', 1)")
                   .arg(QLatin1String(code), mark, u, department));
    }
    // Only A1 becomes a user, and its scope is its own unit and department.
    RunSql(QStringLiteral("prTZY_User '1','A1'"));
    QStringList scope{QStringLiteral("prTURSel_Add :op,:ZYID,:BMID,:BMID1"), QStringLiteral("1"),
                      QStringLiteral("A1"), unit, department};
    ExecListStatement(scope);
    ASSERT_EQ(ResultRocerd.Status, 1) << ResultRocerd.Msg.toStdString();
    // All three scope switches are set before signInAs.
    RunSql(QStringLiteral("update TSysSet set SysUseQX = 1, SysSJQX = 1, SysZYQX = 1"));
    // The sign-in name is the staff name built above, 一职员.
    signInAs("一职员", 3);

    /// The rows' texts; none may carry the other unit's mark, and some must be there.
    auto check = [](const ClientDataset& rows, const std::string& what) {
        // Each list must return rows, so an empty result cannot pass as a correctly filtered one.
        EXPECT_GT(rows.rowCount(), 0) << what;
        for (int r = 0; r < rows.rowCount(); ++r)
            for (int c = 0; c < rows.columnCount(); ++c)
                EXPECT_FALSE(rows.text(r, c).contains(QStringLiteral("二")))
                    << what << ": " << rows.text(r, c).toStdString();
    };
    // Each picker is configured as the client would configure it, queried, and its rows checked.
    for (Picker picker : {Picker::Driver, Picker::Vehicle, Picker::FuelVehicle, Picker::Staff,
                          Picker::DispatchDriver, Picker::DispatchVehicle, Picker::TripVehicle,
                          Picker::RepairVehicle, Picker::RepairDriver}) {
        TFrQuery query;
        ConfigurePicker(query, picker);
        query.SbQueryClick();
        check(query.ADOQuery1(), "picker " + std::to_string(int(picker)));
    }
    for (const char* list : {"prTCar_Sel '','A1'", "prTSJ_Sel '','A1'", "prTZY_Sel '','A1'"}) {
        ClientDataset rows;
        DM->QueryData(QString::fromLatin1(list), rows);
        check(rows, list);
    }
}

} // namespace
