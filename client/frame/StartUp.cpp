/*
 * Runs the client's start. `ClientMain` answers help and version before any QApplication exists;
 * otherwise it builds a `TApplication` (client font, Chinese locale, and a `notify` that shows
 * escaping exceptions) and hands the command line to `RunParsed`. `RunParsed` prepares the home
 * folder and then calls `RunStartSequence`, which creates the data module, shows the splash and
 * checks the connection. That sequence then either signs in, confirms the business date and shows
 * the main window, or opens the host settings. Its outcome decides whether the event loop runs,
 * the program restarts itself or it ends; the data module and sign-in values are cleared before
 * the exit code is returned.
 */
#include "StartUp.h"

#include "ClientHome.h"
#include "PacketMemory.h"
#include "UnDM.h"
#include "UnLogin.h"
#include "UnSetTime.h"
#include "unConnectSet.h"
#include "untSplash.h"

#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QProcess>
#include <QTranslator>

#include <cstdio>

namespace fleet::client {

namespace {

QString Tr(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Converts to the local 8-bit encoding and flushes at once, so the text is out before the caller
// returns its exit code.
void Print(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

QString ApplicationTitle() {
    return Tr("远驰车队管理系统");
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("fleetclient"));
    setApplicationVersion(ClientVersion());
    setDesktopFileName(QStringLiteral("fleetclient"));
    UseClientFont(*this);
    UseChineseLocale(*this);
}

// Returning false after the error box means the event counts as unhandled, but the program goes on
// running.
bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowError(activeWindow(), e);
    } catch (...) {
        ShowInfo(activeWindow(), Tr("发生未知错误！"));
    }
    return false;
}

// Tries the catalogue names in order and stops at the first that both loads and installs; a
// translator that failed is deleted, so only an installed one stays parented to `app`.
bool UseChineseLocale(QApplication& app) {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt_zh_CN" gathers the catalogues of the Qt modules; "qtbase_zh_CN" is the one we use.
    for (const char* name : {"qt_zh_CN", "qtbase_zh_CN"}) {
        auto* translator = new QTranslator(&app);
        if (translator->load(QString::fromLatin1(name), folder) &&
            QCoreApplication::installTranslator(translator))
            return true;
        delete translator;
    }
    return false;
}

// Uses the first listed family that is installed, at 13 pixels; when none is installed, Qt's
// default font stays.
void UseClientFont(QApplication& app) {
    const QStringList families = QFontDatabase::families();
    for (const char* wanted : {"Noto Sans CJK SC", "Noto Sans SC", "Noto Sans CJK"}) {
        const QString name = QString::fromLatin1(wanted);
        if (families.contains(name)) {
            QFont font(name);
            font.setPixelSize(13);
            app.setFont(font);
            return;
        }
    }
}

// `dataModule` owns the `TDM` whose constructor makes it `DM`, so `DM` below is that object; on an
// exception the error is shown and whatever was created stays in `dataModule`.
StartOutcome RunStartSequence(std::unique_ptr<TDM>& dataModule,
                              const std::function<void()>& showMainWindow) {
    try {
        dataModule = std::make_unique<TDM>();

        auto splash = std::make_unique<TfrmSplash>();
        splash->show();
        splash->repaint();
        // Paints the splash before the blocking connection check starts.
        QApplication::processEvents();

        if (splash->CheckConnect()) {
            if (splash->UpdateStarted()) {
                DM->Close();
                return StartOutcome::UpdateStarted;
            }
            auto login = std::make_unique<TFrmLogin>();
            splash->repaint();
            splash->hide();
            if (login->exec() == mrOk) {
                // Splash and login are released before the business-date dialog runs.
                splash.reset();
                login.reset();
                TFrSetTime setTime;
                setTime.exec();
                showMainWindow();
                return StartOutcome::MainWindow;
            }
            login.reset();
            DM->Close();
            return StartOutcome::LoginCancelled;
        }

        splash.reset();
        TfrmConnectSet settings;
        const int result = settings.exec();
        // Only an accepted settings dialog gives `SettingsSaved`, which `RunParsed` turns into a
        // restart.
        return result == mrOk ? StartOutcome::SettingsSaved : StartOutcome::SettingsClosed;
    } catch (const std::exception& e) {
        ShowError(nullptr, e);
        return StartOutcome::Failed;
    }
}

bool RestartProgram() {
    QStringList arguments = QCoreApplication::arguments();
    // argv[0] is dropped because `startDetached` takes the program separately: "client --home /x"
    // restarts with {"--home", "/x"}.
    if (!arguments.isEmpty()) arguments.removeFirst();
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
}

namespace {

// Everything after the command line was read; `app` is null for --help and --version.
int RunParsed(QApplication* app, const QStringList& arguments,
              const std::function<void()>& showMainWindow) {
    // Exit codes: 0 for help and version, 2 for a bad command line, 1 for a missing application,
    // an unusable home folder, a failed restart or a failed sequence.
    const CommandLine line = ParseCommandLine(arguments);
    switch (line.action) {
    case CommandLine::Help:
        Print(stdout, HelpText());
        return 0;
    case CommandLine::Version:
        Print(stdout, VersionText());
        return 0;
    case CommandLine::Error:
        Print(stderr, line.message + u'\n' + HelpText());
        return 2;
    case CommandLine::Run:
        break;
    }
    if (!app) return 1;
    SetHomeFolder(line.home.isEmpty() ? DefaultHomeFolder() : line.home);
    if (!PrepareHomeFolder()) {
        const QString text = Tr("无法创建客户端主文件夹：%1").arg(HomeFolder());
        Print(stderr, text + u'\n');
        ShowMessage(nullptr, {QMessageBox::Critical, Tr("提示"), text, QMessageBox::Ok});
        return 1;
    }
    app->setQuitOnLastWindowClosed(true);

    std::unique_ptr<TDM> dataModule;
    int code = 0;
    // The outcomes not listed (login cancelled, settings closed, update started) end with code 0.
    switch (RunStartSequence(dataModule, showMainWindow)) {
    case StartOutcome::MainWindow:
        code = app->exec();
        break;
    case StartOutcome::SettingsSaved:
        // Destroying the data module runs `TDM::Close` before the new process starts.
        dataModule.reset();
        if (!RestartProgram()) {
            ShowInfo(nullptr, Tr("无法重新启动程序,请手动启动！"));
            code = 1;
        }
        break;
    case StartOutcome::Failed:
        code = 1;
        break;
    default:
        break;
    }
    dataModule.reset();
    LoginUserID.clear();
    LoginUserName.clear();
    return code;
}

} // namespace

int ClientMain(int argc, char** argv, const std::function<void()>& showMainWindow) {
    rpc::KeepPacketMemory();
    // Help and version must work where there is no display to open.
    QStringList raw;
    // The raw arguments are scanned before `TApplication` is created; the first help or version
    // argument wins, so "client --home x -v" is handled as {argv0, "-v"} and `--home` is ignored.
    for (int i = 0; i < argc; ++i)
        raw.append(QString::fromLocal8Bit(argv[i]));
    for (const QString& arg : std::as_const(raw).mid(1)) {
        if (arg == u"--help" || arg == u"-h" || arg == u"--version" || arg == u"-v")
            return RunParsed(nullptr, {raw.first(), arg}, showMainWindow);
    }
    TApplication app(argc, argv);
    return RunParsed(&app, QCoreApplication::arguments(), showMainWindow);
}

// For callers that already own a QApplication; this takes the same path as `ClientMain` after the
// application exists.
int RunClient(QApplication& app, const std::function<void()>& showMainWindow) {
    return RunParsed(&app, QCoreApplication::arguments(), showMainWindow);
}

} // namespace fleet::client
