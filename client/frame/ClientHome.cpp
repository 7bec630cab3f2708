/*
 * Resolves the client's home folder and program folder and reads the command line. The home folder
 * is worked out the first time `HomeFolder` is asked, from the environment, and kept for the rest
 * of the run unless `SetHomeFolder` replaced it first, so a `--home` value must be set before any
 * `HomePath` or `HomeFile` call that should see it. `PrepareHomeFolder` builds the folder tree and
 * then copies in the report templates that are missing. `ParseCommandLine` only reports what was
 * asked; the caller acts on its `action`.
 */
#include "ClientHome.h"

#include "UnDM.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace fleet::client {

namespace {

// Function-local static shared by every caller: empty until `HomeFolder` computes the default or
// `SetHomeFolder` stores a folder.
QString& HomeSetting() {
    static QString home;
    return home;
}

// An empty value means the folder of the running program is used.
QString& ProgramSetting() {
    static QString folder;
    return folder;
}

// absolutePath resolves a relative folder against the current working directory and cleanPath
// drops "." and ".." parts and trailing or doubled separators, so "work/../home/" run from /tmp
// gives "/tmp/home".
QString Clean(const QString& folder) {
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    return path;
}

// Where the delivered report templates are: $FLEETCLIENT_REPORTS, the installed share folder
// beside the program, or (for a program run from its build tree) the source tree's folder.
QString TemplateSource() {
    // Candidates in priority order; the first one that exists as a folder wins.
    QStringList candidates;
    const QString env = qEnvironmentVariable("FLEETCLIENT_REPORTS");
    if (!env.trimmed().isEmpty()) candidates.append(env.trimmed());
    const QDir program(QCoreApplication::applicationDirPath());
    // Relative to the program folder, so a program in <prefix>/bin looks in
    // <prefix>/share/fleetclient/report.
    candidates.append(program.filePath(QStringLiteral("../share/fleetclient/report")));
#ifdef FLEET_SOURCE_DIR
    candidates.append(QStringLiteral(FLEET_SOURCE_DIR "/packaging/report"));
#endif
    for (const QString& folder : candidates)
        if (QFileInfo(folder).isDir()) return QDir(folder).absolutePath();
    // No folder found: `CopyTemplates` then copies nothing.
    return {};
}

// Copies the delivered templates that Report/ lacks; a template that is there, edited by the
// user or not, is never overwritten.
void CopyTemplates(const QString& reportFolder) {
    const QString shared = TemplateSource();
    if (shared.isEmpty()) return;
    // Walks subfolders too; relativeFilePath keeps their layout under Report/, so
    // <source>/a/b.html goes to Report/a/b.html.
    QDirIterator it(shared, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
    const QDir source(shared);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = QDir(reportFolder).filePath(source.relativeFilePath(file));
        if (QFileInfo::exists(target)) continue;
        // The target's subfolder may not exist yet when the template sits in a subfolder of the
        // source.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
        // Copies of installed files are read-only; the designer must be able to save.
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
    }
}

} // namespace

QString DefaultHomeFolder() {
    const QString env = qEnvironmentVariable("FLEETCLIENT_HOME");
    if (!env.trimmed().isEmpty()) return Clean(env);
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.trimmed().isEmpty() || QDir::isRelativePath(config))
        config = QDir::home().filePath(QStringLiteral(".config"));
    return Clean(QDir(config).filePath(QStringLiteral("fleetclient")));
}

QString HomeFolder() {
    // The first call computes the default; later calls reuse the stored folder.
    if (HomeSetting().isEmpty()) HomeSetting() = DefaultHomeFolder();
    return HomeSetting();
}

void SetHomeFolder(const QString& folder) {
    HomeSetting() = Clean(folder);
}

QString HomePath(const QString& name) {
    return QDir(HomeFolder()).filePath(name);
}

std::string HomeFile(const QString& name) {
    // encodeName converts to the local 8-bit file-name encoding.
    return QFile::encodeName(HomePath(name)).toStdString();
}

bool PrepareHomeFolder() {
    const QDir home(HomeFolder());
    // mkpath also succeeds when the folder already exists; only a home folder that cannot be made
    // fails, not its subfolders.
    if (!QDir().mkpath(home.path())) return false;
    for (const char16_t* sub : {kGridiniFolder, kReportFolder, kReportFileFolder})
        QDir().mkpath(home.filePath(QString::fromUtf16(sub)));
    // Every start fills in templates that are missing (first run, or new ones of an update).
    CopyTemplates(home.filePath(QString::fromUtf16(kReportFolder)));
    return true;
}

QString ProgramFolder() {
    if (!ProgramSetting().isEmpty()) return ProgramSetting();
    return QCoreApplication::applicationDirPath();
}

void SetProgramFolder(const QString& folder) {
    ProgramSetting() = folder;
}

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine line;
    // Element 0 is the program. Help and version return at once, so "--help --bogus" gives Help
    // while "--bogus --help" gives Error; a later --home replaces an earlier one.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == u"--help" || arg == u"-h") {
            line.action = CommandLine::Help;
            return line;
        }
        if (arg == u"--version" || arg == u"-v") {
            line.action = CommandLine::Version;
            return line;
        }
        if (arg == u"--home") {
            // The next argument is taken as the folder whatever it is, so "--home --help" uses
            // "--help" as the folder.
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
                line.action = CommandLine::Error;
                line.message = QStringLiteral("选项 --home 缺少文件夹参数");
                return line;
            }
            line.home = arguments.at(++i);
            continue;
        }
        if (arg.startsWith(u"--home=")) {
            // mid(7) drops the seven characters of "--home=".
            line.home = arg.mid(7);
            if (line.home.isEmpty()) {
                line.action = CommandLine::Error;
                line.message = QStringLiteral("选项 --home 缺少文件夹参数");
                return line;
            }
            continue;
        }
        line.action = CommandLine::Error;
        line.message = QStringLiteral("未知的参数：%1").arg(arg);
        return line;
    }
    // No arguments leaves action Run with an empty home.
    return line;
}

QString HelpText() {
    return QStringLiteral(
        "用法：fleetclient [选项]\n"
        "远驰车队管理系统客户端。\n"
        "\n"
        "选项：\n"
        "  --home DIR   使用 DIR 作为客户端主文件夹（Sysdata.ini、Config.ini 等）；\n"
        "               缺省为 $FLEETCLIENT_HOME，否则为 $XDG_CONFIG_HOME/fleetclient\n"
        "  --version    显示版本后退出\n"
        "  --help       显示本帮助后退出\n");
}

QString VersionText() {
    return QStringLiteral("fleetclient %1\n").arg(ClientVersion());
}

} // namespace fleet::client
