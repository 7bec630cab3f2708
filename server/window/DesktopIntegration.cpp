/*
 * Keeps the server's logon entry and product keys on a Linux desktop. AutostartPath names the XDG
 * autostart file. SetAutostart writes that file or removes it, and AutostartEnabled tests only
 * whether it exists. WriteProductKeys updates the Product section of an ini file and saves only on
 * change.
 */
#include "DesktopIntegration.h"

#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace fleet::window {

namespace {

/// A value of a desktop entry's Exec key: quoted, with the characters the desktop entry format
/// reserves inside quotes escaped.
QString ExecArgument(const QString& argument) {
    // Example: a"b%c becomes a\"b%c in the loop, a\"b%%c after the percent doubling, then a\\"b%%c
    // and, quoted, "a\\"b%%c".
    QString escaped;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // The desktop file's own escape level doubles each backslash again.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

QString AutostartPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("autostart/fleetserver.desktop"));
}

bool AutostartEnabled() {
    return QFile::exists(AutostartPath());
}

bool SetAutostart(bool enabled, const QString& program, const QString& home, QString* error) {
    const QString path = AutostartPath();
    if (!enabled) {
        // Turning autostart off succeeds when there is no file to remove.
        if (!QFile::exists(path) || QFile::remove(path)) return true;
        if (error) *error = QStringLiteral("无法删除 %1").arg(path);
        return false;
    }
    // Creates the autostart folder when it is absent, so the first write can succeed.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=远驰应用服务器\n"
                                        "Comment=车辆管理系统的应用服务器\n"
                                        "Exec=%1 --home %2 --hidden\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(ExecArgument(program), ExecArgument(home));
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves any earlier entry in place.
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error) *error = QStringLiteral("无法写入 %1").arg(path);
    return false;
}

void WriteProductKeys(const QString& storePath, const QString& buildPath,
                      const QString& productName) {
    IniFile ini(storePath.toStdString());
    bool changed = false;
    for (const auto& [key, value] :
         {std::pair{"BuildPath", buildPath}, std::pair{"ProductName", productName}}) {
        // A key equal to its stored value is skipped, so the file is not rewritten when nothing
        // changed.
        if (ini.value("Product", key) == value.toStdString()) continue;
        ini.setValue("Product", key, value.toStdString());
        changed = true;
    }
    if (changed) ini.save();
}

} // namespace fleet::window
