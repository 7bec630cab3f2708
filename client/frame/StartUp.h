#pragma once
// The program's start sequence: data module, splash and connection check, login, business
// date, main window; the host settings dialog instead when the connection fails.

#include <QApplication>
#include <QStringList>

#include <functional>
#include <memory>

namespace fleet::client {

class TDM;

/// Title of the application and caption of the main window.
QString ApplicationTitle(); // "远驰车队管理系统"

/// The client's QApplication. An exception that escapes an event handler is shown in the
/// application's error box (title "提示") instead of ending the program, as the screens
/// expect of raising wrappers such as `SetDataMsg`. Sets the CJK user-interface font.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

/// Picks a CJK font (Noto Sans CJK SC when installed) for the whole application.
void UseClientFont(QApplication& app);
/// The client speaks Chinese whatever the system's locale: zh_CN is the default locale
/// (calendars, day and month names) and Qt's own Chinese translations (package
/// qt6-translations-l10n) put its standard dialogs and buttons in Chinese. False when the
/// translations are not installed.
bool UseChineseLocale(QApplication& app);

/// How the start sequence ended.
enum class StartOutcome {
    MainWindow, // signed in, date confirmed, main window shown: run the event loop
    LoginCancelled,
    SettingsSaved, // host settings saved: start the program again
    SettingsClosed,
    UpdateStarted, // the update program runs: end this one
    Failed,        // an error ended the sequence (already shown)
};

/// Steps 2 to 6 of the program start: creates the data module `DM` (kept until the program
/// ends, in `dataModule`), shows the splash, checks the connection, then either signs in and
/// confirms the business date and calls `showMainWindow`, or opens the host settings.
StartOutcome RunStartSequence(std::unique_ptr<TDM>& dataModule,
                              const std::function<void()>& showMainWindow);

/// The whole program after the application object exists: reads the command line
/// (`--home`, `--version`, `--help`), prepares the home folder, runs the start sequence and
/// the event loop, restarts after saved host settings. Answers the exit code.
int RunClient(QApplication& app, const std::function<void()>& showMainWindow);

/// The program's main: answers `--version` and `--help` without a display, then creates the
/// `TApplication` and runs `RunClient`.
int ClientMain(int argc, char** argv, const std::function<void()>& showMainWindow);

/// Starts the program again, detached, with the same arguments and answers whether that
/// worked. The caller ends this run.
bool RestartProgram();

} // namespace fleet::client
