/*
 * Runs the administrator's backup, restore and upgrade tasks on top of the database backup,
 * migration and upgrade-script calls. Each outcome is logged to Backup.log in the home folder and
 * to standard error. RestoreFromBackup and UpgradeFromScript both call BackupNow before changing
 * anything, so a backup exists before the database is replaced or a script runs. After that point,
 * a failed restore becomes an AdminError that names the safety backup.
 */
#include "AdminTasks.h"

#include "AdminError.h"
#include "BackupFiles.h"
#include "BackupSchedule.h"
#include "DatabaseBackup.h"
#include "Migrations.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cstdio>

namespace fleet::admin {

QString BackupLogPath(const QString& home) {
    return QDir(home).filePath(QStringLiteral("Backup.log"));
}

// Standard error gets the line without the time stamp, in the local 8-bit encoding. The file gets
// the stamped line in UTF-8. If the log cannot be opened, the line is not written there, with no
// error.
void LogAdminEvent(const QString& home, const QString& line) {
    const QString stamped =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) + line;
    std::fprintf(stderr, "fleetserver: %s\n", line.toLocal8Bit().constData());
    QFile log(BackupLogPath(home));
    if (log.open(QIODevice::Append | QIODevice::Text)) log.write(stamped.toUtf8() + '\n');
}

namespace {

/// A name of its own in the folder: a backup taken in the same minute as another (a safety
/// backup before a second restore, say) never replaces it.
QString UnusedPath(const QString& folder, const QDateTime& now, const QString& suffix) {
    const QDir dir(folder);
    QString path = dir.filePath(BackupFileName(now, suffix));
    // Example: if the plain name with suffix "_还原前" exists, the next try puts "(2)" after the
    // suffix, then "(3)", until a free name is found.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(BackupFileName(now, suffix + QStringLiteral("(%1)").arg(n)));
    return path;
}

} // namespace

BackupDone BackupNow(const QString& home, const db::ConnectionSettings& settings,
                     const QString& path, const QString& suffix, const QDateTime& now) {
    BackupDone done;
    // An explicit path is resolved against the current directory and cleaned. An empty path picks
    // a free name in the schedule's folder.
    done.path = path.isEmpty() ? UnusedPath(ReadBackupSchedule(home).folder, now, suffix)
                               : QDir::cleanPath(QDir::current().absoluteFilePath(path));
    QElapsedTimer timer;
    timer.start();
    try {
        done.size = BackupDatabase(settings, done.path);
    } catch (const AdminError& e) {
        LogAdminEvent(home, QStringLiteral("备份失败 %1: %2").arg(done.path, e.text()));
        throw;
    }
    done.milliseconds = timer.elapsed();
    LogAdminEvent(home, QStringLiteral("备份成功 %1, %2 字节, 用时 %3 秒")
                            .arg(done.path)
                            .arg(done.size)
                            .arg(QLocale::c().toString(done.milliseconds / 1000.0, 'f', 1)));
    return done;
}

BackupDone RestoreFromBackup(const QString& home, const db::ConnectionSettings& settings,
                             const QString& file) {
    const QString path = QDir::cleanPath(QDir::current().absoluteFilePath(file));
    try {
        // The backup file is checked before any safety backup, so a rejected file leaves nothing
        // behind.
        CheckBackup(settings, path);
    } catch (const AdminError& e) {
        LogAdminEvent(home, QStringLiteral("拒绝还原 %1: %2").arg(path, e.text()));
        throw;
    }
    // This call sits outside the try, so its AdminError, already logged by BackupNow, propagates
    // unchanged and nothing is restored.
    const BackupDone safety = BackupNow(home, settings, {}, QStringLiteral("_还原前"));
    try {
        RestoreDatabase(settings, path);
        const auto db = db::Database::open(settings);
        db::Migrate(*db);
    } catch (const std::exception& e) {
        const QString why = QString::fromUtf8(e.what());
        LogAdminEvent(
            home, QStringLiteral("还原失败 %1: %2 (还原前的备份: %3)").arg(path, why, safety.path));
        throw AdminError(
            QStringLiteral("数据恢复失败: %1\n还原前的备份: %2").arg(why, safety.path));
    }
    LogAdminEvent(home, QStringLiteral("还原成功 %1 (还原前的备份: %2)").arg(path, safety.path));
    return safety;
}

UpgradeResult UpgradeFromScript(const QString& home, const db::ConnectionSettings& settings,
                                const QString& script) {
    UnscrambleScript(script); // a file that is no upgrade script costs no backup
    // The backup's result is discarded. If it throws, the script below never runs.
    BackupNow(home, settings, {}, QStringLiteral("_升级前"));
    const UpgradeResult r = RunUpgradeScript(settings, script, QDateTime::currentDateTime());
    // The result is logged either way, and an uncommitted upgrade is returned rather than thrown.
    LogAdminEvent(
        home,
        r.committed
            ? QStringLiteral("系统升级完成 %1, %2 条语句, 报告 %3")
                  .arg(script)
                  .arg(r.statements)
                  .arg(r.reportPath)
            : QStringLiteral("系统升级失败 %1: %2, 报告 %3").arg(script, r.error, r.reportPath));
    return r;
}

} // namespace fleet::admin
