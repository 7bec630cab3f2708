// The main window against a real server: the authority filter for the administrator, a user
// without authority and a user holding one screen; refusals; opening screens once; the page
// strip; system parameters; exit confirmation; the help window; the menu table against the
// server's authority catalogue.

#include "ClientTestSupport.h"
#include "HelpWindow.h"
#include "MenuTree.h"
#include "ScreenRegistry.h"
#include "UnDM.h"
#include "untMain.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace fleet;
using namespace fleet::client;
using namespace fleet::client::test;

namespace {

// The refusal text with ASCII commas, which the tests expect for mnuCode and for mnuJCWX;
// kRefusalFullWidth differs only in its full-width commas and is what mnuDataClear shows, so the
// two constants cannot be merged.
const QString kRefusal = QStringLiteral("对不起,您无该项操作权限,请与管理员联系!");
const QString kRefusalFullWidth = QStringLiteral("对不起，您无该项操作权限，请与管理员联系!");

/// Entries every user sees, whatever the authority list holds.
const std::set<QString> kAlwaysVisible = {
    QStringLiteral("mnuHelp"),      QStringLiteral("mnuAbout"), QStringLiteral("mnuOnlineHelp"),
    QStringLiteral("mnuExit"),      QStringLiteral("navTools"), QStringLiteral("navCalc"),
    QStringLiteral("navNotepad"),   QStringLiteral("navHelp"),  QStringLiteral("navAbout"),
    QStringLiteral("navOnlineHelp")};

/// Names of the table rows a user can see with the given row visibility.
std::set<QString> Reachable(const std::vector<bool>& visible) {
    // Gets its result from the table alone: each row index is passed to IsReachable together with
    // the visibility vector, which must hold one flag per table row in the same order.
    std::set<QString> names;
    // Taken once, so every index refers to the same table that the visibility vector was built
    // from.
    const auto table = MenuTable();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (IsReachable(table, visible, i)) names.insert(table[i].nameText());
    return names;
}

// The window-side counterpart of Reachable: it asks the live window about each table entry by
// name, so both results are std::set<QString> and compare directly with EXPECT_EQ.
std::set<QString> ReachableIn(const TfrmMain& w) {
    std::set<QString> names;
    for (const MenuEntry& e : MenuTable())
        if (w.EntryVisible(e.nameText())) names.insert(e.nameText());
    return names;
}

/// Stand-ins for screen units that register themselves: plain windows with the screen's
/// caption, counting their list loads. Unregistered again at the end of the test.
class TestScreens {
public:
    // Registers three page screens and one modal screen under their form names; the destructor
    // removes the same four, so later tests see the registry without them.
    TestScreens() {
        page("TFrJCWX", "维修项目");
        page("TFrCode", "系统字典");
        page("TFrJCCar", "车辆档案");
        // The modal factory counts each creation in modalsShown. The refusal test reads that count
        // as zero to prove TFrDataClear was never opened.
        ScreenFactory modal;
        modal.kind = ScreenKind::Modal;
        modal.create = [this](QWidget* parent) {
            ++modalsShown;
            auto* d = new QDialog(parent);
            // The zero-delay timer fires once the dialog's own event loop runs, so a modal exec
            // returns without anyone pressing a button. With d as its context, the timer is
            // dropped if d is deleted first.
            QTimer::singleShot(0, d, &QDialog::accept);
            return d;
        };
        RegisterScreen(QStringLiteral("TFrDataClear"), modal);
    }
    ~TestScreens() {
        // These names must match those registered in the constructor and in page. The factories
        // capture this, so a name left out here would keep a factory pointing at a destroyed
        // object.
        for (const char* name : {"TFrJCWX", "TFrCode", "TFrJCCar", "TFrDataClear"})
            ScreenRegistry::Instance().Unregister(QString::fromLatin1(name));
    }
    // Refresh count per form name, raised by each page's refreshList. operator[] on a name never
    // loaded yields 0, which the tests read for TFrCode.
    std::map<QString, int> loads;
    int modalsShown = 0;

private:
    // Each page is a bare QWidget whose object name is the form name and whose title is the
    // caption; the tab texts and activeCaption read that title.
    void page(const char* form, const char* caption) {
        const QString name = QString::fromLatin1(form);
        const QString title = QString::fromUtf8(caption);
        ScreenFactory f;
        f.create = [name, title](QWidget*) {
            auto* w = new QWidget;
            w->setObjectName(name);
            w->setWindowTitle(title);
            return w;
        };
        // Checks that the main window asks for an unfiltered list, with an empty keyword and id,
        // then counts the call. AnOpenScreenIsActivatedNotDuplicated uses the counts to tell a
        // newly made screen from a reactivated one.
        f.refreshList = [this, name](QWidget*, const QString& keyword, const QString& id) {
            EXPECT_TRUE(keyword.isEmpty() && id.isEmpty());
            ++loads[name];
        };
        RegisterScreen(name, f);
    }
};

class MainWindowTest : public ServerTest {
protected:
    // Every fixture test starts signed in as the administrator with the business date 2024-02-10;
    // signInClerk replaces that session when a test needs a restricted user.
    void SetUp() override {
        ServerTest::SetUp();
        // This date fixes what SPTime and StatusWeek show in the administrator test: 2024-02-10
        // and Saturday.
        BusinessDate = QDate(2024, 2, 10);
        LoginUserName = QStringLiteral("admin");
        ASSERT_EQ(signInAdmin(), 1);
    }
    void TearDown() override {
        // The window is destroyed before the base teardown runs, so it never outlives the
        // fixture's server.
        window.reset();
        ServerTest::TearDown();
    }

    /// Adds the login "clerk" (empty password) holding `codes`, then signs in as it on a
    /// new connection.
    void signInClerk(const QStringList& codes) {
        // The rows are written through the administrator's session. The staff row and the login
        // row share the code 2001, which the final assertion expects as LoginUserID.
        RunSql(QStringLiteral("INSERT INTO TZY (ZYCode, ZYBH, ZYName, PYJM, ZT, OPUser) "
                              "VALUES ('2001', '2001', 'clerk', 'CLERK', 1, 1)"));
        RunSql(
            QStringLiteral("INSERT INTO TLogin (ZYID, Pass, BZ, ZT) VALUES ('2001', '%1', '3', 1)")
                .arg(QString::fromStdString(PasswordDigest(""))));
        // An empty list inserts no authority rows, which gives the user without any authority.
        for (const QString& code : codes)
            RunSql(QStringLiteral("INSERT INTO TURQX (URCode, QXID, TreeState, ZT) "
                                  "VALUES ('2001', '%1', 2, 1)")
                       .arg(code));
        // Reconnects before SignIn, so the new session belongs to clerk; LoginUserName is set only
        // after the sign-in succeeds.
        dm->Connect(QStringLiteral("127.0.0.1"), server.port());
        ASSERT_EQ(SignIn("clerk"), 1);
        LoginUserName = QStringLiteral("clerk");
        ASSERT_EQ(LoginUserID, QStringLiteral("2001"));
    }

    // Each call makes a new TfrmMain and destroys any previous one, so a test works on one window
    // at a time.
    TfrmMain& show() {
        window = std::make_unique<TfrmMain>();
        window->resize(1024, 700);
        window->show();
        return *window;
    }

    // The page-strip texts in tab order; the tests compare open screens by caption through them.
    QStringList tabs() const {
        QStringList all;
        for (int i = 0; i < window->PagC->count(); ++i)
            all << window->PagC->tabText(i);
        return all;
    }
    // Returns an empty string when no child is active, so a failed comparison prints a value
    // instead of dereferencing null.
    QString activeCaption() const {
        QMdiSubWindow* child = window->MdiArea->currentSubWindow();
        return child ? child->windowTitle() : QString();
    }

    std::unique_ptr<TfrmMain> window;
};

// ---- the menu table, without a server ------------------------------------------------

TEST(MenuTree, CaptionsAndCodesMatchTheServerCatalogue) {
    // Reads the server's catalogue source through FLEET_SOURCE_DIR, so this check needs no server
    // and follows edits to that file.
    QFile source(QStringLiteral(FLEET_SOURCE_DIR "/server/db/AuthorityCatalogue.cpp"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(source.readAll());
    std::map<QString, std::pair<QString, QString>> catalogue; // code -> caption, parent
    std::set<QString> captions;
    // Matches rows written exactly as {"code", "caption", "parent"} with digit codes and one space
    // after each comma. For example, {"12", "X", "1"} yields catalogue["12"] = {"X", "1"} and adds
    // "X" to captions. Rows spaced differently are not matched.
    const QRegularExpression row(QStringLiteral("\\{\"(\\d+)\", \"([^\"]+)\", \"(\\d+)\"\\}"));
    for (auto it = row.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        catalogue[m.captured(1)] = {m.captured(2), m.captured(3)};
        captions.insert(m.captured(2));
    }
    // Stops with a single failure when the pattern matches little or nothing, instead of reporting
    // one failure per menu entry.
    ASSERT_GT(catalogue.size(), 100u);

    std::set<QString> names;
    for (const MenuEntry& e : MenuTable()) {
        SCOPED_TRACE(e.nameText().toStdString());
        // insert(...).second is false when the name was already seen.
        EXPECT_TRUE(names.insert(e.nameText()).second) << "duplicate name";
        // The filter can only show what the server can list.
        EXPECT_TRUE(captions.count(e.captionText())) << "caption not in the catalogue";
        // code is a C string, so *e.code is false for an empty code; such entries are checked only
        // by caption.
        if (!*e.code) continue;
        const auto found = catalogue.find(e.codeText());
        ASSERT_NE(found, catalogue.end()) << "code not in the catalogue";
        // A screen's code names it; a report opens with its 查询 code under the screen.
        const QString& caption = found->second.first;
        // operator[] adds an empty entry when the parent code is absent. The owner caption is then
        // empty and can never equal a menu caption. Iterators into a std::map stay valid across
        // that insert, so found remains usable.
        const QString owner = catalogue[found->second.second].first;
        EXPECT_TRUE(caption == e.captionText() || owner == e.captionText())
            << e.codeText().toStdString();
    }
}

TEST(MenuTree, AuthorityFilterCases) {
    // linked is what skipping the filter must show: every entry not flagged NeverVisible or
    // Unlinked.
    const auto table = MenuTable();
    std::set<QString> linked;
    for (const MenuEntry& e : table)
        if (!e.has(NeverVisible) && !e.has(Unlinked)) linked.insert(e.nameText());

    // items is the caption list as the filter receives it, each caption followed by '#'; skip set
    // to true bypasses the filter, as for the administrator.
    struct Case {
        const char* label;
        QString items;
        bool skip;
        std::set<QString> expected;
    };
    // base is taken by value, so adding names never changes kAlwaysVisible.
    auto with = [](std::set<QString> base, std::initializer_list<const char*> more) {
        for (const char* m : more)
            base.insert(QString::fromLatin1(m));
        return base;
    };
    // Listing 系统字典 alone shows nothing more: its submenu caption 基础资料 must also be listed. In the
    // never-visible case, 车辆出车报表 adds nothing, while 车辆加油报表 adds mnuQCLJY under mnuBBGL.
    const Case cases[] = {
        {"administrator skips the filter", {}, true, linked},
        {"empty list", {}, false, kAlwaysVisible},
        {"a command without its submenu stays hidden", QStringLiteral("系统字典#维修项目#"), false,
         kAlwaysVisible},
        {"submenu and one command", QStringLiteral("基础资料#系统字典#"), false,
         with(kAlwaysVisible, {"mnuJCZL", "mnuCode"})},
        // A plain substring test: a caption that ends a longer listed one counts.
        {"substring", QStringLiteral("基础资料#旧系统字典#"), false,
         with(kAlwaysVisible, {"mnuJCZL", "mnuCode"})},
        {"never-visible entries stay hidden", QStringLiteral("报表管理#车辆出车报表#车辆加油报表#"),
         false, with(kAlwaysVisible, {"mnuBBGL", "mnuQCLJY"})},
        {"navigation group", QStringLiteral("我的工作台#到期提醒#"), false,
         with(kAlwaysVisible, {"navWork", "navDQTX"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // VisibleRows gives one flag per row. Reachable then drops any row whose flag IsReachable
        // rejects, such as one whose submenu was not listed.
        EXPECT_EQ(Reachable(VisibleRows(table, c.items, c.skip)), c.expected);
    }
}

// false asks for the first day of BusinessDate's month and true for the last. The leap-year case
// gives 2024-02-29 against 2023-02-28, and a null date yields DayZero for both ends.
TEST(MenuTree, BusinessMonthEdge) {
    struct Case {
        QDate business, first, last;
    };
    const Case cases[] = {
        {QDate(2024, 2, 10), QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {QDate(2023, 2, 28), QDate(2023, 2, 1), QDate(2023, 2, 28)},
        {QDate(2023, 12, 31), QDate(2023, 12, 1), QDate(2023, 12, 31)},
        {QDate(), DayZero(), DayZero()},
    };
    for (const Case& c : cases) {
        BusinessDate = c.business;
        EXPECT_EQ(BusinessMonthEdge(false), c.first) << c.business.toString().toStdString();
        EXPECT_EQ(BusinessMonthEdge(true), c.last) << c.business.toString().toStdString();
    }
    // Sets the global back to a null date, so the last case's date does not carry over into later
    // tests.
    BusinessDate = QDate();
}

// ---- the window against a server -------------------------------------------------------

TEST_F(MainWindowTest, AdministratorSeesEverythingTheWindowDefinesAndTheStatusPanes) {
    // Written before show, because the window loads SysParams while it starts; the checks at the
    // end read the values loaded then.
    RunSql(QStringLiteral("UPDATE TSysSet SET SysCGKey = 1, SysCGPrint = 0, SysTXDay = 17, "
                          "SysBYDay = 90, SysRefresh = 45"));
    // Repair=False in ClientSet.ini becomes SysParams.Repair false. The padded unit name in
    // Config.ini comes back trimmed in SysParams.Company and in the window title.
    WriteIni(home.path(QStringLiteral("ClientSet.ini")).toStdString(), "Mode", "Repair", "False");
    WriteIni(home.path(QStringLiteral("Config.ini")).toStdString(), "使用单位", "名称",
             " 远驰车队 ");
    Messages messages;
    TfrmMain& w = show();
    // Any box raised while the window starts would be recorded, and last() prints it on failure.
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();

    std::set<QString> expected;
    for (const MenuEntry& e : MenuTable())
        if (!e.has(NeverVisible) && !e.has(Unlinked)) expected.insert(e.nameText());
    // For the administrator the window shows exactly the linked entries, the same set the filter
    // gives with skip set.
    EXPECT_EQ(ReachableIn(w), expected);
    // mnuQCLCC stays hidden even for the administrator, while its group mnuBBGL is visible.
    EXPECT_FALSE(w.MenuAction(QStringLiteral("mnuQCLCC"))->isVisible());
    EXPECT_TRUE(w.MenuAction(QStringLiteral("mnuBBGL"))->isVisible());

    EXPECT_EQ(w.StatusUser->text(), QStringLiteral(" 操作员：admin"));
    EXPECT_EQ(w.lUserName->text(), QStringLiteral("admin"));
    EXPECT_EQ(w.SPTime->text(), QStringLiteral("2024-02-10"));
    // The business date's own weekday (2024-02-10 is a Saturday), the clock under its label.
    EXPECT_EQ(w.StatusXTTime->text(), QStringLiteral("业务日期："));
    // The weekday is derived from the business date, not from the clock, and carries a leading
    // space.
    EXPECT_EQ(w.StatusWeek->text(), QStringLiteral(" 星期六"));
    EXPECT_EQ(w.StatusClock->text(), QStringLiteral("当前时间："));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("远驰车队管理系统  版本：V 9.0"));

    EXPECT_TRUE(SysParams.SysCGKey);
    EXPECT_FALSE(SysParams.SysCGPrint);
    EXPECT_EQ(SysParams.SysTXDay, 17);
    EXPECT_EQ(SysParams.SysBYDay, 90);
    EXPECT_EQ(SysParams.SysRefresh, 45);
    EXPECT_FALSE(SysParams.Repair);
    EXPECT_EQ(SysParams.Company, QStringLiteral("远驰车队"));
    // The printer's maker name follows the login name.
    EXPECT_EQ(PrintSetup.ZDR, QStringLiteral("admin"));
}

TEST_F(MainWindowTest, UserWithoutAuthoritySeesOnlyTheAlwaysVisibleEntriesAndIsRefused) {
    TestScreens screens;
    signInClerk({});
    Messages messages;
    TfrmMain& w = show();
    ASSERT_TRUE(messages.shown.empty()) << messages.last().toStdString();

    EXPECT_EQ(ReachableIn(w), kAlwaysVisible);
    // What the user looks at: the bar shows only 帮助 and 退出系统, the navigation only the
    // two tool groups.
    QStringList bar;
    // Hidden actions and separators are skipped, so only the two entries visible to this user
    // remain.
    for (QAction* a : w.BarManager->actions())
        if (a->isVisible() && !a->isSeparator()) bar << a->text();
    EXPECT_EQ(bar, (QStringList{QStringLiteral("帮助"), QStringLiteral("退出系统")}));
    EXPECT_TRUE(w.NavButton(QStringLiteral("navWork"))->isHidden());
    EXPECT_FALSE(w.NavButton(QStringLiteral("navTools"))->isHidden());

    // A command reached anyway (a shortcut, a screen's own link) is refused by the server.
    struct Case {
        const char* entry;
        QString text;
    };
    // RunCommand bypasses menu visibility, so these cases reach the refusal. The expected text
    // differs only in comma width per command.
    const Case cases[] = {{"mnuCode", kRefusal}, {"mnuDataClear", kRefusalFullWidth}};
    for (const Case& c : cases) {
        messages.shown.clear();
        // Each command must raise exactly one box, titled 提示.
        w.RunCommand(QString::fromLatin1(c.entry));
        ASSERT_EQ(messages.shown.size(), 1u) << c.entry;
        EXPECT_EQ(messages.shown[0].text, c.text);
        EXPECT_EQ(messages.shown[0].title, QStringLiteral("提示"));
    }
    // A refused command opens nothing: no tab, no MDI child, and modalsShown stays 0 because the
    // modal factory never ran.
    EXPECT_EQ(w.PagC->count(), 0);
    EXPECT_TRUE(w.MdiArea->subWindowList().isEmpty());
    EXPECT_EQ(screens.modalsShown, 0);
}

TEST_F(MainWindowTest, UserHoldingOneScreenSeesItsMenuAndOpensIt) {
    TestScreens screens;
    // Holding 0202 makes mnuCode visible together with its submenu mnuJCZL, and nothing else
    // beyond the always-visible entries.
    signInClerk({QStringLiteral("0202")});
    Messages messages;
    TfrmMain& w = show();

    std::set<QString> expected = kAlwaysVisible;
    expected.insert(QStringLiteral("mnuJCZL"));
    expected.insert(QStringLiteral("mnuCode"));
    EXPECT_EQ(ReachableIn(w), expected);

    w.RunCommand(QStringLiteral("mnuCode"));
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    // A permitted command opens its screen as one tab named by the screen's caption.
    EXPECT_EQ(tabs(), QStringList{QStringLiteral("系统字典")});
    w.RunCommand(QStringLiteral("mnuJCWX")); // hidden from this user, and refused
    // The refusal leaves the open tab as it was.
    EXPECT_EQ(messages.last(), kRefusal);
    EXPECT_EQ(tabs(), QStringList{QStringLiteral("系统字典")});
}

TEST_F(MainWindowTest, UninstalledModulesAreDisabledWithATooltip) {
    TestScreens screens;
    TfrmMain& w = show();
    // mnuCode's screen is registered by TestScreens, while no screen is registered for mnuCLJY
    // when the window is shown.
    QAction* installed = w.MenuAction(QStringLiteral("mnuCode"));
    QAction* missing = w.MenuAction(QStringLiteral("mnuCLJY"));
    EXPECT_TRUE(installed->isEnabled());
    EXPECT_FALSE(missing->isEnabled());
    EXPECT_EQ(missing->toolTip(), QStringLiteral("该模块尚未安装"));
    // Navigation buttons follow the same rule; always-visible entries such as mnuAbout stay
    // enabled.
    EXPECT_FALSE(w.NavButton(QStringLiteral("navDH"))->isEnabled());
    EXPECT_TRUE(w.MenuAction(QStringLiteral("mnuAbout"))->isEnabled());

    // A module that registers later is enabled at the next show.
    ScreenFactory fuel;
    fuel.create = [](QWidget*) { return new QWidget; };
    RegisterScreen(QStringLiteral("TFrCLJY"), fuel);
    // The installed state is re-read from the registry only here, so the registration alone does
    // not enable the action.
    w.UpdateInstalledCommands();
    EXPECT_TRUE(missing->isEnabled());
    // Removed so that later tests again find the module missing.
    ScreenRegistry::Instance().Unregister(QStringLiteral("TFrCLJY"));
}

TEST_F(MainWindowTest, AnOpenScreenIsActivatedNotDuplicated) {
    TestScreens screens;
    Messages messages;
    TfrmMain& w = show();
    ScreenRegistry& registry = ScreenRegistry::Instance();

    w.RunCommand(QStringLiteral("mnuJCWX"));
    // OpenScreen returns the live widget for a form name, or null once it has closed; comparing
    // the pointer later proves the screen was reused.
    QWidget* first = registry.OpenScreen(QStringLiteral("TFrJCWX"));
    ASSERT_NE(first, nullptr);
    w.RunCommand(QStringLiteral("mnuCode"));
    EXPECT_EQ(tabs(), (QStringList{QStringLiteral("维修项目"), QStringLiteral("系统字典")}));
    EXPECT_EQ(activeCaption(), QStringLiteral("系统字典"));
    // A newly opened child is maximised.
    EXPECT_TRUE(w.MdiArea->currentSubWindow()->isMaximized());

    w.RunCommand(QStringLiteral("mnuJCWX"));
    // Running the command again activates the same widget; it adds neither a child nor a tab.
    EXPECT_EQ(registry.OpenScreen(QStringLiteral("TFrJCWX")), first);
    EXPECT_EQ(w.MdiArea->subWindowList().size(), 2);
    EXPECT_EQ(tabs().size(), 2);
    EXPECT_EQ(activeCaption(), QStringLiteral("维修项目"));
    EXPECT_EQ(w.PagC->tabText(w.PagC->currentIndex()), QStringLiteral("维修项目"));
    EXPECT_EQ(screens.loads[QStringLiteral("TFrJCWX")], 1); // loaded when made, not again
    EXPECT_EQ(screens.loads[QStringLiteral("TFrCode")], 0); // its command asks for no load

    // Closing a screen removes its tab and its registry reference; the next open makes a new one.
    w.CloseActivePage();
    // Eventually retries the check, so the close may finish during later event processing.
    EXPECT_TRUE(
        Eventually([&] { return registry.OpenScreen(QStringLiteral("TFrJCWX")) == nullptr; }));
    EXPECT_EQ(tabs(), QStringList{QStringLiteral("系统字典")});
    EXPECT_EQ(activeCaption(), QStringLiteral("系统字典"));
    w.RunCommand(QStringLiteral("mnuJCWX"));
    // The second load shows that a new TFrJCWX was made and loaded, not the old one revived.
    EXPECT_EQ(screens.loads[QStringLiteral("TFrJCWX")], 2);
    EXPECT_EQ(tabs().size(), 2);
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
}

TEST_F(MainWindowTest, PageStripCommands) {
    TestScreens screens;
    Messages messages;
    TfrmMain& w = show();
    // With no page open this returns without effect.
    w.CloseAllPages(); // nothing open: nothing happens
    EXPECT_EQ(w.PagC->count(), 0);

    // Opened in this order, the tabs run from index 0 to 2 and the last one is active.
    for (const char* entry : {"mnuJCWX", "mnuCode", "mnuJCCar"})
        w.RunCommand(QString::fromLatin1(entry));
    ASSERT_EQ(w.PagC->count(), 3);

    // Next on the last tab and prior on the first do nothing; otherwise the tab and its
    // window move together.
    w.NextPage();
    EXPECT_EQ(w.PagC->currentIndex(), 2);
    w.PriorPage();
    EXPECT_EQ(w.PagC->currentIndex(), 1);
    EXPECT_EQ(activeCaption(), QStringLiteral("系统字典"));
    w.PriorPage();
    // The second call starts at index 0 and has no effect.
    w.PriorPage();
    EXPECT_EQ(w.PagC->currentIndex(), 0);
    EXPECT_EQ(activeCaption(), QStringLiteral("维修项目"));
    w.NextPage();
    EXPECT_EQ(activeCaption(), QStringLiteral("系统字典"));

    // Clicking a tab reaches its window; the window sizes follow the menu.
    w.PagC->setCurrentIndex(2);
    EXPECT_EQ(activeCaption(), QStringLiteral("车辆档案"));
    // Restore, Minimize and Maximize act on the current child, which stays current even while
    // minimised.
    w.RestoreActiveChild();
    EXPECT_FALSE(w.MdiArea->currentSubWindow()->isMaximized());
    w.MinimizeActiveChild();
    EXPECT_TRUE(w.MdiArea->currentSubWindow()->isMinimized());
    w.MaximizeActiveChild();
    EXPECT_TRUE(w.MdiArea->currentSubWindow()->isMaximized());

    w.CloseAllPages();
    EXPECT_TRUE(Eventually([&] { return w.MdiArea->subWindowList().isEmpty(); }));
    EXPECT_EQ(w.PagC->count(), 0);
    // Closing every page also drops each registry reference.
    EXPECT_TRUE(ScreenRegistry::Instance().OpenScreens().isEmpty());
}

TEST_F(MainWindowTest, ClosingAsksForConfirmation) {
    Messages messages;
    TfrmMain& w = show();
    messages.questionAnswer = QMessageBox::No;
    // With the answer No, close() is refused and the window stays up after one question box.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("请确认是否退出系统"));
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("确认"));
    EXPECT_EQ(messages.shown[0].icon, QMessageBox::Question);

    messages.questionAnswer = QMessageBox::Yes;
    // mnuExit goes through the same confirmation, so a second box is recorded before the window
    // hides.
    w.RunCommand(QStringLiteral("mnuExit"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(messages.shown.size(), 2u);
}

TEST_F(MainWindowTest, DesktopToolsStartOrAreReportedMissing) {
    QTemporaryDir bin;
    struct PathOnly {
        // PathOnly restores the saved PATH in its destructor. It is declared after bin, so PATH is
        // restored before the folder is removed.
        QByteArray saved = qgetenv("PATH");
        explicit PathOnly(const QString& folder) { qputenv("PATH", folder.toLocal8Bit()); }
        ~PathOnly() { qputenv("PATH", saved); }
    } path(bin.path());
    Messages messages;
    TfrmMain& w = show();

    w.RunCommand(QStringLiteral("mnuCalc"));
    // With PATH holding only the empty folder, no calculator program is found and the message
    // names the missing tool.
    EXPECT_EQ(messages.last(), QStringLiteral("没有找到计算器程序,请先在桌面系统中安装计算器!"));

    // An installed calculator is started.
    const QString marker = bin.filePath(QStringLiteral("started"));
    // An executable script named galculator on PATH counts as the calculator; when run it creates
    // the marker file.
    QFile script(bin.filePath(QStringLiteral("galculator")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\n: > '%1'\n").arg(marker).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    messages.shown.clear();
    // The caption is passed padded with spaces and still reaches the calculator entry.
    w.NavItemClick(QStringLiteral(" 计算器 "));
    EXPECT_TRUE(messages.shown.empty());
    // The script runs as a separate process, so the marker appears some time later.
    EXPECT_TRUE(Eventually([&] { return QFile::exists(marker); }));
}

TEST_F(MainWindowTest, HelpOpensTheKeywordsPage) {
    SetHelpFolder(QStringLiteral(FLEET_SOURCE_DIR "/packaging/help"));
    TfrmMain& w = show();
    w.RunCommand(QStringLiteral("mnuOnlineHelp"));
    THelpWindow* help = OpenHelpWindow();
    ASSERT_NE(help, nullptr);
    // The help window opens on welcome.html first.
    EXPECT_TRUE(help->CurrentPage().endsWith(QStringLiteral("/welcome.html")));

    // A keyword without a page shows the index; screens' keywords reach their pages.
    EXPECT_FALSE(help->ShowKeyword(QStringLiteral("没有这个主题")));
    EXPECT_TRUE(help->CurrentPage().endsWith(QStringLiteral("/index.html")));
    EXPECT_TRUE(help->ShowKeyword(QStringLiteral("欢迎")));
    help->close();
    // Clears the global help folder so later tests do not inherit it.
    SetHelpFolder({});
}

} // namespace
