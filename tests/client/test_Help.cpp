// The online help against a real server: the build tree finds the source tree's help pages
// without FLEETCLIENT_HELP, and every screen the menu opens (and the attachment window the
// vehicle list opens) reaches its own page through the path F1 takes: the screen's caption
// asked of the help index. A page found so names the caption exactly among its keywords and
// says what the screen is for, what goes in it and which keys it binds.

#include "ClientTestSupport.h"
#include "FrQuery.h"
#include "HelpWindow.h"
#include "ListScreen.h"
#include "MenuTree.h"
#include "ModuleScreens.h"
#include "QkGrid.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "UnSetTime.h"
#include "common/FrFile.h"
#include "untMain.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace fleet;
using namespace fleet::client;
using namespace fleet::client::test;

namespace {

const QString kSourceHelp = QDir::cleanPath(QStringLiteral(FLEET_SOURCE_DIR "/packaging/help"));

/// The help page of every menu command that opens a screen, by the command's row name.
/// A command the table lacks fails the test: a new screen comes with its page.
const std::map<QString, QString> kPageOfCommand = {
    {QStringLiteral("navDH"), QStringLiteral("status_board.html")},
    {QStringLiteral("navDQTX"), QStringLiteral("reminders.html")},
    {QStringLiteral("navCLGZT"), QStringLiteral("task_details.html")},
    {QStringLiteral("mnuJCWX"), QStringLiteral("repair_items.html")},
    {QStringLiteral("mnuCode"), QStringLiteral("dictionary.html")},
    {QStringLiteral("mnuJCCar"), QStringLiteral("vehicles.html")},
    {QStringLiteral("mnuJCSJ"), QStringLiteral("drivers.html")},
    {QStringLiteral("mnuJZNJ"), QStringLiteral("licence_inspection.html")},
    {QStringLiteral("mnuJCZY"), QStringLiteral("staff.html")},
    {QStringLiteral("mnuJCDW"), QStringLiteral("partners.html")},
    {QStringLiteral("mnuYCSQ"), QStringLiteral("vehicle_requests.html")},
    {QStringLiteral("mnuYCSP"), QStringLiteral("approval.html")},
    {QStringLiteral("mnuCLPC"), QStringLiteral("dispatch.html")},
    {QStringLiteral("mnuCLSC"), QStringLiteral("trip_records.html")},
    {QStringLiteral("mnuLCSJ"), QStringLiteral("approval_flows.html")},
    {QStringLiteral("mnuCLJY"), QStringLiteral("refuelling.html")},
    {QStringLiteral("mnuCLYK"), QStringLiteral("fuel_cards.html")},
    {QStringLiteral("mnuCLYKJL"), QStringLiteral("fuel_recharges.html")},
    {QStringLiteral("mnuQYKCZ"), QStringLiteral("fuel_card_record.html")},
    {QStringLiteral("mnuQCLYKHZ"), QStringLiteral("fuel_card_summary.html")},
    {QStringLiteral("mnuQCLJY"), QStringLiteral("fuel_report.html")},
    {QStringLiteral("mnuQCLWX"), QStringLiteral("repair_report.html")},
    {QStringLiteral("mnuQCLWXMX"), QStringLiteral("repair_detail_report.html")},
    {QStringLiteral("mnuQCLFY"), QStringLiteral("vehicle_cost_report.html")},
    {QStringLiteral("mnuQBMFY"), QStringLiteral("department_cost_report.html")},
    {QStringLiteral("mnuQSJWZ"), QStringLiteral("violation_report.html")},
    {QStringLiteral("mnuQCLGFRL"), QStringLiteral("driver_fee_report.html")},
    {QStringLiteral("mnuCLBX"), QStringLiteral("insurance.html")},
    {QStringLiteral("mnuCLBY"), QStringLiteral("maintenance.html")},
    {QStringLiteral("mnuCLWX"), QStringLiteral("repairs.html")},
    {QStringLiteral("mnuCLWF"), QStringLiteral("second_level_maintenance.html")},
    {QStringLiteral("mnuCLZZ"), QStringLiteral("licences.html")},
    {QStringLiteral("mnuCLGF"), QStringLiteral("vehicle_fees.html")},
    {QStringLiteral("mnuCLRLGF"), QStringLiteral("driver_fees.html")},
    {QStringLiteral("mnuCLZC"), QStringLiteral("supplies.html")},
    {QStringLiteral("mnuCLSG"), QStringLiteral("accidents.html")},
    {QStringLiteral("mnuCLWZ"), QStringLiteral("violations.html")},
    {QStringLiteral("mnuRole"), QStringLiteral("roles.html")},
    {QStringLiteral("mnuUserAuth"), QStringLiteral("user_authority.html")},
    {QStringLiteral("mnuSysSet"), QStringLiteral("system_parameters.html")},
    {QStringLiteral("mnuDataClear"), QStringLiteral("data_clearing.html")},
    {QStringLiteral("mnuInData"), QStringLiteral("data_import.html")},
    {QStringLiteral("mnuDXSZ"), QStringLiteral("sms_settings.html")},
    {QStringLiteral("navSMS"), QStringLiteral("sms_settings.html")},
    {QStringLiteral("mnuQDXJL"), QStringLiteral("sms_log.html")},
    {QStringLiteral("mnuAuditLog"), QStringLiteral("audit_log.html")},
    {QStringLiteral("mnuChangePWD"), QStringLiteral("change_password.html")},
    {QStringLiteral("mnuConnectSet"), QStringLiteral("host_settings.html")},
    {QStringLiteral("mnuAbout"), QStringLiteral("about.html")},
    {QStringLiteral("navAbout"), QStringLiteral("about.html")},
    {QStringLiteral("mnuOnlineHelp"), QStringLiteral("welcome.html")},
    {QStringLiteral("navOnlineHelp"), QStringLiteral("welcome.html")},
};

QString ReadPage(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

/// The file name of the page the help window shows; "" without a help window.
QString ShownPage() {
    THelpWindow* help = OpenHelpWindow();
    return help ? QFileInfo(help->CurrentPage()).fileName() : QString();
}

/// Problems of the page that the caption `caption` reached: it must be the expected file,
/// hold the caption itself as a keyword, and say what the screen is for and its keys.
QString PageProblems(const QString& caption, const QString& expected) {
    THelpWindow* help = OpenHelpWindow();
    if (!help) return QStringLiteral("no help window for \"%1\"").arg(caption);
    const QString shown = QFileInfo(help->CurrentPage()).fileName();
    if (shown != expected)
        return QStringLiteral("\"%1\" shows %2, not %3").arg(caption, shown, expected);
    const HelpTopic* topic = help->Index().Find(caption);
    if (!topic || topic->keyword != caption.trimmed())
        return QStringLiteral("%1 lacks the keyword \"%2\"").arg(expected, caption.trimmed());
    if (expected == u"welcome.html") return {};
    const QString html = ReadPage(help->CurrentPage());
    for (const char* heading : {"<h2>用途</h2>", "<h2>按键</h2>", "<table>"})
        if (!html.contains(QString::fromUtf8(heading)))
            return QStringLiteral("%1 lacks %2").arg(expected, QString::fromUtf8(heading));
    return {};
}

/// Sets an environment variable for its lifetime (unset for a null value).
class EnvSetting {
public:
    EnvSetting(const char* name, const QString& value)
        : name_(name), saved_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        if (value.isNull())
            qunsetenv(name_);
        else
            qputenv(name_, value.toLocal8Bit());
    }
    ~EnvSetting() {
        if (had_)
            qputenv(name_, saved_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    QByteArray saved_;
    bool had_;
};

class HelpTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        RegisterModuleScreens();
        BusinessDate = QDate(2024, 2, 10);
        LoginUserName = QStringLiteral("admin");
        ASSERT_EQ(signInAdmin(), 1);
        SetHelpFolder({});
    }
    void TearDown() override {
        closeHelp();
        window.reset();
        SysParams = {};
        ServerTest::TearDown();
    }

    TfrmMain& show() {
        window = std::make_unique<TfrmMain>();
        window->resize(1100, 700);
        window->show();
        return *window;
    }
    static void closeHelp() { delete OpenHelpWindow(); }
    /// The frame active again, as after closing the help window by hand.
    void activateFrame() {
        window->activateWindow();
        Eventually([&] { return QApplication::activeWindow() == window.get(); }, 5000);
    }

    // The help must be found where a user finds it: no variable, no data folder of the
    // machine, only the build tree.
    QTemporaryDir noData;
    EnvSetting noHelpVariable{"FLEETCLIENT_HELP", QString()};
    EnvSetting dataHome{"XDG_DATA_HOME", noData.path()};
    EnvSetting dataDirs{"XDG_DATA_DIRS", noData.path()};
    Messages messages;
    std::unique_ptr<TfrmMain> window;
};

TEST_F(HelpTest, TheBuildTreeFindsTheSourcePagesAndAVariableStillComesFirst) {
    QTemporaryDir other;
    QFile page(QDir(other.path()).filePath(QStringLiteral("only.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><head><title>x</title></head></html>");
    page.close();
    QTemporaryDir empty;

    const struct {
        const char* name;
        QString variable; // null: unset
        QString found;
    } cases[] = {
        {"no variable", QString(), kSourceHelp},
        {"variable with pages", other.path(), QDir(other.path()).absolutePath()},
        {"variable without pages", empty.path(), kSourceHelp},
    };
    for (const auto& c : cases) {
        EnvSetting variable("FLEETCLIENT_HELP", c.variable);
        EXPECT_EQ(QDir::cleanPath(HelpFolder()), QDir::cleanPath(c.found)) << c.name;
    }
}

TEST_F(HelpTest, EveryScreenOfTheMenuFindsItsPageThroughF1) {
    TfrmMain& w = show();
    ASSERT_TRUE(SysParams.SysCGKey) << "a new database has its function keys on";
    ScreenRegistry& registry = ScreenRegistry::Instance();

    int checked = 0;
    for (const MenuEntry& e : MenuTable()) {
        const bool screen = e.action == MenuAction::OpenPage || e.action == MenuAction::OpenModal;
        const bool frameWindow = e.action == MenuAction::ChangePassword ||
                                 e.action == MenuAction::HostSettings ||
                                 e.action == MenuAction::About || e.action == MenuAction::Help;
        if (e.has(Unlinked) || e.has(NeverVisible) || !(screen || frameWindow)) continue;
        if (screen && !registry.IsRegistered(e.screenText())) continue; // not installed
        const QString name = e.nameText();
        const auto expected = kPageOfCommand.find(name);
        if (expected == kPageOfCommand.end()) {
            ADD_FAILURE() << "no help page known for " << name.toStdString();
            continue;
        }
        SCOPED_TRACE(name.toStdString());
        closeHelp();
        activateFrame();
        ++checked;

        if (e.action == MenuAction::OpenPage) {
            w.RunCommand(name);
            QWidget* opened = registry.OpenScreen(e.screenText());
            ASSERT_NE(opened, nullptr);
            auto* page = qobject_cast<TListScreen*>(opened);
            QWidget* focus = page ? static_cast<QWidget*>(page->EQuery) : opened;
            // F1 goes down in the screen: the screen's key, not the frame's "联机帮助".
            QTest::keyPress(focus, Qt::Key_F1);
            EXPECT_EQ(OpenHelpWindow(), nullptr) << "the frame's help answered F1's press";
            QTest::keyRelease(focus, Qt::Key_F1);
            EXPECT_EQ(PageProblems(opened->windowTitle(), expected->second), QString());
            if (page)
                page->SbCloseClick();
            else if (auto* child = qobject_cast<QMdiSubWindow*>(opened->parentWidget()))
                child->close();
        } else if (e.action == MenuAction::Help) {
            w.RunCommand(name);
            EXPECT_EQ(PageProblems(QStringLiteral("欢迎"), expected->second), QString());
        } else {
            // Dialogs of the frame: their caption is what the help is asked for.
            QString problems = QStringLiteral("no dialog opened");
            ModalScript script{[&](QWidget* dialog) {
                ShowHelpTopic(dialog->windowTitle());
                problems = PageProblems(dialog->windowTitle(), expected->second);
                static_cast<QDialog*>(dialog)->reject();
            }};
            w.RunCommand(name);
            Eventually([&] { return script.remaining() == 0; }, 5000);
            EXPECT_EQ(problems, QString());
        }
    }
    // Every command of the table reached: none was skipped as not installed or hidden.
    EXPECT_EQ(checked, int(kPageOfCommand.size()));
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
}

TEST_F(HelpTest, TheFramesF1OnAScreenIsTheWelcomeOnlyWithFunctionKeysOff) {
    // The frame's F1 is live here: with the screens' keys off it answers on the press.
    TfrmMain& w = show();
    SysParams.SysCGKey = false;
    w.RunCommand(QStringLiteral("mnuJCDW"));
    auto* page = qobject_cast<TListScreen*>(
        ScreenRegistry::Instance().OpenScreen(QStringLiteral("TFrJCDW")));
    ASSERT_NE(page, nullptr);
    activateFrame();
    QTest::keyPress(page->EQuery, Qt::Key_F1);
    EXPECT_EQ(ShownPage(), QStringLiteral("welcome.html"));
    QTest::keyRelease(page->EQuery, Qt::Key_F1);
    EXPECT_EQ(ShownPage(), QStringLiteral("welcome.html"));
}

TEST_F(HelpTest, TheAttachmentWindowAndWindowsWithoutF1HaveTheirPages) {
    TfrmMain& w = show();
    AddVehicle(QStringLiteral("京A·12345"));
    w.RunCommand(QStringLiteral("mnuJCCar"));
    auto* cars = qobject_cast<TListScreen*>(
        ScreenRegistry::Instance().OpenScreen(QStringLiteral("TFrJCCar")));
    ASSERT_NE(cars, nullptr);
    ASSERT_FALSE(cars->ADOQuery1().isEmpty());

    QString problems = QStringLiteral("no attachment window");
    ModalScript script{[&](QWidget* dialog) {
        auto* files = dialog->findChild<TFrFile*>();
        if (!files) return static_cast<QDialog*>(dialog)->reject();
        QTest::keyClick(files->EQuery, Qt::Key_F1);
        problems = PageProblems(files->windowTitle(), QStringLiteral("attachments.html"));
        Shot(OpenHelpWindow(), "help_attachments");
        static_cast<QDialog*>(dialog)->reject();
    }};
    QTest::keyClick(cars->EQuery, Qt::Key_F9);
    Eventually([&] { return script.remaining() == 0; }, 5000);
    EXPECT_EQ(problems, QString());

    // Windows without an F1 of their own are found by their captions in the index.
    TFrSetTime businessDate;
    TFrQuery picker;
    TGridFilterDialog filter({}, {});
    const struct {
        QString caption;
        const char* page;
    } windows[] = {
        {businessDate.windowTitle(), "business_date.html"},
        {picker.windowTitle(), "picker.html"},
        {filter.windowTitle(), "grid.html"},
        {QStringLiteral("打印管理"), "print.html"},
        {QStringLiteral("登录"), "login.html"},
    };
    closeHelp();
    for (const auto& c : windows) {
        ShowHelpTopic(c.caption);
        EXPECT_EQ(PageProblems(c.caption, QString::fromLatin1(c.page)), QString());
    }
    // A look at pages as a clerk sees them (with FLEET_SHOT_DIR set).
    const std::pair<const char*, const char*> looks[] = {{"车辆档案", "help_vehicles"},
                                                         {"驾照年检", "help_licence"},
                                                         {"系统字典", "help_dictionary"}};
    for (const auto& [caption, shot] : looks) {
        ShowHelpTopic(QString::fromUtf8(caption));
        Shot(OpenHelpWindow(), shot);
    }
}

TEST_F(HelpTest, EveryPageIsInTheContentsAndEveryLinkLeadsToAPage) {
    HelpIndex index;
    ASSERT_TRUE(index.Load(kSourceHelp));
    const QString contents = ReadPage(index.IndexPage());
    static const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)\""));
    for (const HelpTopic& page : index.Pages()) {
        const QString file = QFileInfo(page.file).fileName();
        SCOPED_TRACE(file.toStdString());
        EXPECT_FALSE(page.title.isEmpty());
        if (file != u"index.html")
            EXPECT_TRUE(contents.contains(QStringLiteral("href=\"%1\"").arg(file)));
        for (auto it = link.globalMatch(ReadPage(page.file)); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(QFileInfo::exists(QDir(kSourceHelp).filePath(target)))
                << target.toStdString();
        }
    }
    // No keyword leads to two pages: F1 would show whichever sorts first.
    for (qsizetype i = 1; i < index.Topics().size(); ++i)
        EXPECT_NE(index.Topics()[i - 1].keyword, index.Topics()[i].keyword)
            << index.Topics()[i].keyword.toStdString();
}

} // namespace
