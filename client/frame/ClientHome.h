#pragma once
// The client's home folder, which holds what the Windows client kept beside its program
// ("Sysdata.ini", "Config.ini", "ClientSet.ini", "SysVersion.ini", "Gridini/", "Report/",
// "ReportFile/"), and the program's command line.

#include <QString>
#include <QStringList>

#include <string>

namespace fleet::client {

/// File names inside the home folder.
inline constexpr char16_t kSysdataIni[] = u"Sysdata.ini";
inline constexpr char16_t kConfigIni[] = u"Config.ini";
inline constexpr char16_t kClientSetIni[] = u"ClientSet.ini";
inline constexpr char16_t kSysVersionIni[] = u"SysVersion.ini";
inline constexpr char16_t kGridiniFolder[] = u"Gridini";
inline constexpr char16_t kReportFolder[] = u"Report";
inline constexpr char16_t kReportFileFolder[] = u"ReportFile";

/// `--home DIR`, else $FLEETCLIENT_HOME, else $XDG_CONFIG_HOME/fleetclient (with the XDG
/// default ~/.config when that variable is unset).
QString DefaultHomeFolder();

/// The home folder in use (absolute, without a trailing slash). Until `SetHomeFolder` is
/// called it is `DefaultHomeFolder()` without a `--home`.
QString HomeFolder();
/// Makes `folder` the home folder for the rest of the run.
void SetHomeFolder(const QString& folder);
/// Full path of a file or folder inside the home folder.
QString HomePath(const QString& name);
/// Native 8-bit path of a home file, for the INI helpers of the shared library.
std::string HomeFile(const QString& name);

/// Creates the home folder with "Gridini/", "Report/" and "ReportFile/", and on every start
/// copies the report templates that "Report/" lacks ($FLEETCLIENT_REPORTS, else
/// <prefix>/share/fleetclient/report, else the source tree); a template already there, edited
/// or not, is never overwritten. Answers false when the home folder cannot be created.
bool PrepareHomeFolder();

/// The folder of the program file: where the update program `updater` is looked for.
/// Tests may point it elsewhere with `SetProgramFolder`.
QString ProgramFolder();
void SetProgramFolder(const QString& folder);

/// What the command line asks for.
struct CommandLine {
    enum Action { Run, Version, Help, Error };
    Action action = Run;
    QString home;    // the --home value, "" when not given
    QString message; // Error: what is wrong, in Chinese
};
/// Reads `--home DIR` (or `--home=DIR`), `--version`, `--help` / `-h`. The first element is
/// the program. Unknown options are errors; Qt's own options are taken out by QApplication
/// before this sees them.
CommandLine ParseCommandLine(const QStringList& arguments);
/// The text printed by `--help`.
QString HelpText();
/// The text printed by `--version`.
QString VersionText();

} // namespace fleet::client
