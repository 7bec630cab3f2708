// The start sequence: host settings on a first start, failed connections, the update check,
// login and business date up to the main window; the command line and home folder.

#include "ClientTestSupport.h"
#include "ServerTrust.h"
#include "StartUp.h"
#include "UnLogin.h"
#include "UnSetTime.h"
#include "unConnectSet.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace fleet;
using namespace fleet::client;
using namespace fleet::client::test;

namespace {

/// A loopback port nobody listens on.
quint16 ClosedPort() {
    // Port 0 lets the system pick a free port; once the probe closes nothing listens there, so a
    // connect to it is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// On a wrong dialog it records a non-fatal failure naming the dialog's class and returns nullptr,
// so the calling step can skip its clicks and the script go on.
template <class T> T* As(QWidget* w) {
    T* t = qobject_cast<T*>(w);
    EXPECT_NE(t, nullptr) << "the dialog is " << (w ? w->metaObject()->className() : "none");
    return t;
}

// RzBitBtn2 leaves the host settings without saving: the sequence then ends with SettingsClosed
// and writes no file.
ModalScript::Step CloseHostSettings() {
    return [](QWidget* w) {
        if (auto* d = As<TfrmConnectSet>(w)) d->RzBitBtn2->click();
    };
}

// Ends the sequence at the login dialog with LoginCancelled.
ModalScript::Step CancelLogin() {
    return [](QWidget* w) {
        if (auto* d = As<TFrmLogin>(w)) d->BCancel->click();
    };
}

// gtest builds the fixture anew for each test, so each gets its own home folder and message
// recorder; TearDown clears the globals a run fills in.
class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureApp(); }
    void TearDown() override {
        // The login user and business date are globals the start sequence sets; clearing them
        // keeps one test's login out of the next.
        dataModule.reset();
        LoginUserID.clear();
        LoginUserName.clear();
        BusinessDate = QDate();
    }
    StartOutcome run() {
        // The callback only counts, so a test sees whether and how often the sequence reached the
        // main window.
        return RunStartSequence(dataModule, [this] { ++mainWindowShown; });
    }

    ClientHomeDir home;
    Messages messages;
    std::unique_ptr<TDM> dataModule;
    int mainWindowShown = 0;
};

TEST_F(StartUpTest, FirstStartOpensTheHostSettingsWithTheDefaults) {
    {
        ModalScript script{[](QWidget* w) {
            auto* d = As<TfrmConnectSet>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("主机设置"));
            EXPECT_EQ(d->EServer->text(), QStringLiteral("127.0.0.1"));
            EXPECT_EQ(d->EPort->value(), 211);
            EXPECT_EQ(d->EOption->currentText(), QStringLiteral("使用服务器IP"));
            EXPECT_EQ(d->RLOption->text(), QStringLiteral("服务器IP:"));
            d->RzBitBtn2->click();
        }};
        EXPECT_EQ(run(), StartOutcome::SettingsClosed);
    }
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    EXPECT_FALSE(QFileInfo::exists(home.path(QString::fromUtf16(kSysdataIni))));
    EXPECT_EQ(mainWindowShown, 0);

    // Saving asks for a restart.
    ModalScript script{[](QWidget* w) {
        // RzBitBtn1 saves, and the sequence returns SettingsSaved instead of going on to connect.
        if (auto* d = As<TfrmConnectSet>(w)) d->RzBitBtn1->click();
    }};
    EXPECT_EQ(run(), StartOutcome::SettingsSaved);
    EXPECT_EQ(home.ini(QString::fromUtf16(kSysdataIni), "Sysdata", "DBServer"), "127.0.0.1");
}

TEST_F(StartUpTest, HostSettingsChecksAndSaves) {
    TfrmConnectSet dlg;
    dlg.show();
    // Each case breaks one field; the check reports only that field, puts the focus on it and
    // keeps the dialog open with mrNone.
    struct Case {
        QString server;
        bool clearPort;
        QString message;
        QWidget* focus;
    } cases[] = {
        {QStringLiteral("   "), false, QStringLiteral("服务器端Ip不能为空！"), dlg.EServer},
        {QStringLiteral("10.0.0.1"), true, QStringLiteral("连接端口不能为空！"), dlg.EPort},
    };
    for (const Case& c : cases) {
        messages.shown.clear();
        dlg.EServer->setText(c.server);
        // A spin box always holds a number; clearing its inner line edit is the way to leave its
        // text empty.
        if (c.clearPort) dlg.EPort->findChild<QLineEdit*>()->clear();
        dlg.RzBitBtn1->click();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.last(), c.message);
        EXPECT_EQ(dlg.focusWidget(), c.focus);
        EXPECT_EQ(dlg.result(), mrNone);
    }

    messages.shown.clear();
    dlg.EOption->setCurrentIndex(1);
    EXPECT_EQ(dlg.RLOption->text(), QStringLiteral("服务器域名:"));
    // The surrounding spaces are cut before saving, as DBServer shows below.
    dlg.EServer->setText(QStringLiteral("  fleet.example  "));
    dlg.EPort->setValue(2110);
    dlg.RzBitBtn1->click();
    // No session yet: the program starts again with the setting at once.
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("设置参数成功,立即按该配置连接服务器！")});
    EXPECT_EQ(dlg.result(), mrOk);
    const QString ini = QString::fromUtf16(kSysdataIni);
    EXPECT_EQ(home.ini(ini, "Sysdata", "DBServer"), "fleet.example");
    EXPECT_EQ(home.ini(ini, "Sysdata", "DBPort"), "2110");
    // The option is stored one above its combo index: index 1 is written as 2.
    EXPECT_EQ(home.ini(ini, "Sysdata", "EOption"), "2");

    // Shown again, it reads the file back.
    TfrmConnectSet again;
    again.show();
    EXPECT_EQ(again.EServer->text(), QStringLiteral("fleet.example"));
    EXPECT_EQ(again.EPort->value(), 2110);
    EXPECT_EQ(again.EOption->currentIndex(), 1);
    EXPECT_EQ(again.RLOption->text(), QStringLiteral("服务器域名:"));
}

TEST_F(StartUpTest, FailedConnectionsOpenTheHostSettings) {
    struct Case {
        QString server;
        quint16 port;
        QString option;
        QString messageStart;
    } cases[] = {
        {QStringLiteral("127.0.0.1"), ClosedPort(), QStringLiteral("1"),
         QStringLiteral("连接服务器失败:")},
        {QStringLiteral("no-such-host.invalid"), 211, QStringLiteral("2"),
         QStringLiteral("请查看你的网络是否处于在线状态!")},
    };
    // The first case connects to a closed port by IP, option 1; the second names a host under
    // .invalid, a name that never resolves, with option 2 for domains; each gives its own message
    // and then the host settings.
    for (const Case& c : cases) {
        messages.shown.clear();
        home.setHost(c.server, c.port, c.option);
        ModalScript script{CloseHostSettings()};
        EXPECT_EQ(run(), StartOutcome::SettingsClosed);
        ASSERT_EQ(messages.shown.size(), 1u) << c.server.toStdString();
        EXPECT_TRUE(messages.last().startsWith(c.messageStart)) << messages.last().toStdString();
        EXPECT_EQ(messages.shown[0].title, QStringLiteral("提示"));
    }
}

TEST_F(StartUpTest, UpdateCheckComparesVersionTexts) {
    struct Case {
        QString serverVersion; // null: the server has no update files
        std::string localVersion;
        bool asked;
    } cases[] = {
        {QStringLiteral("1.00"), "1.0", true},
        {QStringLiteral("1.00"), "1.00", false},
        {QStringLiteral("0"), "1.0", false},
        {QString(), "1.0", false},
    };
    // Versions are compared as texts: 1.00 and 1.0 differ and prompt, equal texts do not; a server
    // version of 0 does not prompt either.
    for (const Case& c : cases) {
        Server server(c.serverVersion);
        ASSERT_NE(server.port(), 0) << server.log().toStdString();
        // Each case gets a new server and points the home's settings at its port.
        home.setHost(QStringLiteral("127.0.0.1"), server.port());
        WriteIni(HomeFile(QString::fromUtf16(kSysVersionIni)), "SysConfig", "versionnumber",
                 c.localVersion);
        messages.shown.clear();
        messages.questionAnswer = QMessageBox::Yes; // no updater: the start goes on
        ModalScript script{CancelLogin()};
        EXPECT_EQ(run(), StartOutcome::LoginCancelled);
        // Accepting with no updater in the program folder adds the failure message, after which
        // the sequence still reaches the login.
        const QStringList expected =
            c.asked ? QStringList{QStringLiteral("系统检索到升级文件,是否升级？"),
                                  QStringLiteral("升级程序不在指定目录,升级失败!")}
                    : QStringList{};
        EXPECT_EQ(messages.texts(), expected) << c.localVersion;
        if (c.asked) {
            EXPECT_EQ(messages.shown[0].icon, QMessageBox::Question);
        }
        EXPECT_FALSE(DM->Connected()); // a cancelled login closes the connection
        // The next case builds a new data module for its own server.
        dataModule.reset();
    }
}

TEST_F(StartUpTest, AcceptedUpdateStartsTheUpdaterAndEnds) {
    Server server(QStringLiteral("2"));
    ASSERT_NE(server.port(), 0);
    home.setHost(QStringLiteral("127.0.0.1"), server.port());
    QDir().mkpath(ProgramFolder());
    // The updater is a shell script that leaves updater-ran in the home folder, which is how the
    // test sees it ran.
    const QString updater = QDir(ProgramFolder()).filePath(QStringLiteral("updater"));
    {
        QFile f(updater);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho ran > \"$FLEETCLIENT_HOME/updater-ran\"\n");
    }
    // Without the execute bit the script could not be started.
    QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    messages.questionAnswer = QMessageBox::Yes;

    EXPECT_EQ(run(), StartOutcome::UpdateStarted);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("系统检索到升级文件,是否升级？")});
    // Polled, because the updater may finish only after run() has returned.
    EXPECT_TRUE(
        Eventually([&] { return QFileInfo::exists(home.path(QStringLiteral("updater-ran"))); }));
    EXPECT_EQ(mainWindowShown, 0);

    // Answering No goes on to the login.
    messages.shown.clear();
    // With No only the question is shown: no failure about the updater, and the sequence goes on
    // to the login.
    messages.questionAnswer = QMessageBox::No;
    ModalScript script{CancelLogin()};
    EXPECT_EQ(run(), StartOutcome::LoginCancelled);
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(StartUpTest, LoginAndBusinessDateLeadToTheMainWindow) {
    Server server;
    ASSERT_NE(server.port(), 0);
    home.setHost(QStringLiteral("127.0.0.1"), server.port());
    {
        // A cancelled login shows no main window and leaves the data module disconnected.
        ModalScript cancel{CancelLogin()};
        EXPECT_EQ(run(), StartOutcome::LoginCancelled);
    }
    EXPECT_EQ(mainWindowShown, 0);
    EXPECT_FALSE(DM->Connected());
    dataModule.reset();

    QDate shown;
    // Two steps in order: the first fills the login and confirms, the second reads the business
    // date the dialog proposes and accepts it with RzBitBtn2.
    ModalScript script{[](QWidget* w) {
                           if (auto* d = As<TFrmLogin>(w)) {
                               d->EuserName->setText(QStringLiteral("admin"));
                               d->BOK->click();
                           }
                       },
                       [&](QWidget* w) {
                           if (auto* d = As<TFrSetTime>(w)) {
                               shown = d->EDt->date();
                               d->RzBitBtn2->click();
                           }
                       }};
    EXPECT_EQ(run(), StartOutcome::MainWindow);
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    EXPECT_EQ(mainWindowShown, 1);
    EXPECT_EQ(shown, QDate::currentDate());
    EXPECT_EQ(BusinessDate, QDate::currentDate());
    // The admin account signs in with user ID 1000.
    EXPECT_EQ(LoginUserID, QStringLiteral("1000"));
    EXPECT_EQ(LoginUserName, QStringLiteral("admin"));
    EXPECT_TRUE(DM->Connected());
    // The last login name is kept in the config file under the section 用户名:, key Userlogin.
    EXPECT_EQ(home.ini(QString::fromUtf16(kConfigIni), "用户名:", "Userlogin"), "admin");
}

// Under any system locale the client's calendars and Qt's own buttons read Chinese.
TEST(ChineseLocale, DefaultLocaleAndQtsOwnTexts) {
    EnsureApp();
    const QLocale previous;
    // An English default first, so the check proves UseChineseLocale replaces whatever locale was
    // there.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The result tells whether Qt's own Chinese translations were found and installed.
    const bool translated = UseChineseLocale(*qApp);
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);
    EXPECT_EQ(QLocale().standaloneMonthName(3), QStringLiteral("三月"));
    if (translated)
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    // Every translator on the application is removed and the locale restored before the skip, so
    // later tests start from the former state.
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    QLocale::setDefault(previous);
    if (!translated) GTEST_SKIP() << "qt6-translations-l10n is not installed";
}

TEST(CommandLine, Options) {
    struct Case {
        QStringList args;
        CommandLine::Action action;
        QString home;
    } cases[] = {
        {{}, CommandLine::Run, QString()},
        {{QStringLiteral("--home"), QStringLiteral("/tmp/h")},
         CommandLine::Run,
         QStringLiteral("/tmp/h")},
        {{QStringLiteral("--home=/tmp/h2")}, CommandLine::Run, QStringLiteral("/tmp/h2")},
        {{QStringLiteral("--version")}, CommandLine::Version, QString()},
        {{QStringLiteral("--help")}, CommandLine::Help, QString()},
        {{QStringLiteral("--home")}, CommandLine::Error, QString()},
        {{QStringLiteral("--frobnicate")}, CommandLine::Error, QString()},
    };
    for (const Case& c : cases) {
        const CommandLine line =
            ParseCommandLine(QStringList{QStringLiteral("fleetclient")} + c.args);
        EXPECT_EQ(line.action, c.action) << c.args.join(u' ').toStdString();
        EXPECT_EQ(line.home, c.home);
        // An error, and only an error, comes with a message; --home without a value counts as an
        // error.
        EXPECT_EQ(line.action == CommandLine::Error, !line.message.isEmpty());
    }
}

// The home folder comes from FLEETCLIENT_HOME first, then XDG_CONFIG_HOME/fleetclient, then
// ~/.config/fleetclient.
TEST(CommandLine, DefaultHomeFolder) {
    const QByteArray savedHome = qgetenv("FLEETCLIENT_HOME");
    const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("FLEETCLIENT_HOME", "/tmp/fc-home");
    qputenv("XDG_CONFIG_HOME", "/tmp/xdg");
    EXPECT_EQ(DefaultHomeFolder(), QStringLiteral("/tmp/fc-home"));
    qunsetenv("FLEETCLIENT_HOME");
    EXPECT_EQ(DefaultHomeFolder(), QStringLiteral("/tmp/xdg/fleetclient"));
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(DefaultHomeFolder(), QDir::home().filePath(QStringLiteral(".config/fleetclient")));
    // Only variables that held a value before are set back.
    if (!savedHome.isNull()) qputenv("FLEETCLIENT_HOME", savedHome);
    if (!savedXdg.isNull()) qputenv("XDG_CONFIG_HOME", savedXdg);
}

} // namespace

namespace {

TEST_F(StartUpTest, TheConnectionIsEncryptedUnlessTheServerIsThisMachineOrTheSettingSaysSo) {
    const std::string sysdata = HomeFile(QString::fromUtf16(kSysdataIni));
    struct Case {
        const char* server;
        const char* encrypt; // nullptr: the key is not set
        bool encrypted;
    } cases[] = {{"127.0.0.1", nullptr, false},    {"localhost", nullptr, false},
                 {"::1", nullptr, false},          {"192.168.1.10", nullptr, true},
                 {"fleet.example", nullptr, true}, {"127.0.0.1", "1", true},
                 {"192.168.1.10", "0", false}};
    for (const Case& c : cases) {
        // The file is removed every case, so a key written for one case cannot carry into the
        // next.
        QFile::remove(QString::fromStdString(sysdata));
        if (c.encrypt) WriteIni(sysdata, "Sysdata", "Encrypt", c.encrypt);
        EXPECT_EQ(EncryptedConnection(sysdata, QString::fromUtf8(c.server)), c.encrypted)
            << c.server << " " << (c.encrypt ? c.encrypt : "unset");
    }

    // The host settings show the choice and keep it.
    QFile::remove(QString::fromStdString(sysdata));
    // A remote host without the key makes the dialog propose TLS; choosing index 1 stores Encrypt
    // as 0.
    home.setHost(QStringLiteral("10.1.2.3"), 211);
    TfrmConnectSet dlg;
    dlg.show();
    EXPECT_EQ(dlg.EEncrypt->currentText(), QStringLiteral("加密连接(TLS)"));
    dlg.EEncrypt->setCurrentIndex(1);
    dlg.RzBitBtn1->click();
    EXPECT_EQ(home.ini(QString::fromUtf16(kSysdataIni), "Sysdata", "Encrypt"), "0");
}

TEST_F(StartUpTest, AnEncryptedConnectionAsksOnceAboutTheFingerprintAndRefusesAChangedOne) {
    Server server;
    ASSERT_NE(server.port(), 0) << server.log().toStdString();
    // Reads the server's certificate file and takes the fingerprint of its first certificate; an
    // unreadable or empty file gives an empty string.
    const auto fingerprint = [&] {
        QFile file(QDir(server.homePath()).filePath(QStringLiteral("tls/server.crt")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const auto chain = QSslCertificate::fromData(file.readAll());
        return chain.isEmpty() ? QString() : rpc::ServerTrust::Fingerprint(chain.first());
    };
    TDM dm;
    // Declined: not connected, nothing pinned.
    messages.questionAnswer = QMessageBox::No;
    // Declining the certificate question makes Connect throw RpcError.
    EXPECT_THROW(dm.Connect(QStringLiteral("127.0.0.1"), server.port(), true), rpc::RpcError);
    EXPECT_FALSE(dm.Connected());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("验证服务器证书"));
    EXPECT_TRUE(messages.last().contains(fingerprint())) << messages.last().toStdString();

    messages.questionAnswer = QMessageBox::Yes;
    // Accepting pins the fingerprint: the same certificate connects again below without a new
    // question.
    dm.Connect(QStringLiteral("127.0.0.1"), server.port(), true);
    EXPECT_TRUE(dm.Connected());
    EXPECT_TRUE(dm.Encrypted());
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(SignIn("admin"), 1);
    dm.Connect(QStringLiteral("127.0.0.1"), server.port(), true);
    EXPECT_EQ(messages.shown.size(), 2u); // pinned: not asked again

    // The server comes back with another certificate: refused, in words for the user.
    const QString before = fingerprint();
    server.kill();
    // Deleting the tls folder before the restart gives the server another certificate, as the next
    // assertion confirms.
    ASSERT_TRUE(QDir(QDir(server.homePath()).filePath(QStringLiteral("tls"))).removeRecursively());
    ASSERT_TRUE(server.restart());
    ASSERT_NE(fingerprint(), before);
    try {
        // Connect has to throw; reaching the next line means the changed certificate was taken.
        dm.Connect(QStringLiteral("127.0.0.1"), server.port(), true);
        ADD_FAILURE() << "a changed certificate was accepted";
    } catch (const rpc::RpcError& e) {
        // The error is of kind Untrusted, and ErrorText turns it into the message the user reads.
        EXPECT_EQ(e.kind(), rpc::RpcError::Kind::Untrusted);
        EXPECT_TRUE(ErrorText(e).contains(QStringLiteral("证书与首次连接时信任的不同")))
            << e.what();
    }
    // A changed certificate is refused without a new question, so the count stays at two.
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_FALSE(dm.Connected());
}

} // namespace
