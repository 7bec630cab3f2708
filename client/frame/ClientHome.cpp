#include "ClientHome.h"

#include "UnDM.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace fleet::client {

namespace {

QString& HomeSetting() {
    static QString home;
    return home;
}

QString& ProgramSetting() {
    static QString folder;
    return folder;
}

QString Clean(const QString& folder) {
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    return path;
}

// Copies the installed report templates into Report/ without overwriting what is there.
void CopyTemplates(const QString& reportFolder) {
    const QString shared = QDir(QCoreApplication::applicationDirPath())
                               .filePath(QStringLiteral("../share/fleetclient/Report"));
    if (!QFileInfo(shared).isDir()) return;
    QDirIterator it(shared, QDir::Files, QDirIterator::Subdirectories);
    const QDir source(shared);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = QDir(reportFolder).filePath(source.relativeFilePath(file));
        if (QFileInfo::exists(target)) continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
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
    return QFile::encodeName(HomePath(name)).toStdString();
}

bool PrepareHomeFolder() {
    const QDir home(HomeFolder());
    const bool first = !QFileInfo::exists(home.filePath(QString::fromUtf16(kReportFolder)));
    if (!QDir().mkpath(home.path())) return false;
    for (const char16_t* sub : {kGridiniFolder, kReportFolder, kReportFileFolder})
        QDir().mkpath(home.filePath(QString::fromUtf16(sub)));
    if (first) CopyTemplates(home.filePath(QString::fromUtf16(kReportFolder)));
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
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
                line.action = CommandLine::Error;
                line.message = QStringLiteral("选项 --home 缺少文件夹参数");
                return line;
            }
            line.home = arguments.at(++i);
            continue;
        }
        if (arg.startsWith(u"--home=")) {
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
