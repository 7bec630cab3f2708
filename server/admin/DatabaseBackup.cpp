/*
 * Sends backup, check, restore and session handling to the SQLite or PostgreSQL routines according
 * to settings.engine; for backup, check and restore, every engine other than SQLite takes the
 * PostgreSQL path. BackupDatabase wraps the engine copy in folder creation, a ".part" file, a
 * flush to disk, owner-only permissions and a final rename.
 */
#include "DatabaseBackup.h"

#include "AdminError.h"
#include "BackupEngines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace fleet::admin {

using db::Engine;

qint64 BackupDatabase(const db::ConnectionSettings& settings, const QString& path) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw AdminError(QStringLiteral("无法创建备份文件夹 %1").arg(info.absolutePath()));
    // Written beside the target and renamed when whole: a failed or interrupted backup
    // never leaves a file that looks like a backup.
    const QString part = info.absoluteFilePath() + QStringLiteral(".part");
    // A leftover .part from an earlier interrupted run is removed first, so the engine never
    // starts from an old partial file.
    QFile::remove(part);
    try {
        if (settings.engine == Engine::SQLite)
            detail::SqliteBackup(settings, part);
        else
            detail::PostgresBackup(settings, part);
    } catch (...) {
        // Any exception from the engine removes the partial file and is rethrown unchanged.
        QFile::remove(part);
        throw;
    }
    QFile written(part);
    // The file is opened only to get a handle for fsync, which flushes the finished copy to disk
    // before the rename makes it visible under its real name.
    if (!written.open(QIODevice::ReadWrite) || ::fsync(written.handle()) != 0) {
        QFile::remove(part);
        throw AdminError(QStringLiteral("备份文件无法写入磁盘: %1").arg(part));
    }
    written.close();
    // A backup holds every password hash and the whole fleet: the owner's only.
    QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // QFile::rename fails when the target exists, so an earlier backup of the same name is removed
    // first.
    QFile::remove(info.absoluteFilePath());
    if (!QFile::rename(part, info.absoluteFilePath())) {
        QFile::remove(part);
        throw AdminError(QStringLiteral("备份文件无法改名为 %1").arg(info.absoluteFilePath()));
    }
    return QFileInfo(info.absoluteFilePath()).size();
}

void CheckBackup(const db::ConnectionSettings& settings, const QString& path) {
    const QFileInfo info(path);
    // A missing file and an empty file are refused before the engine reads anything.
    if (!info.isFile()) throw AdminError(QStringLiteral("对不起,文件不存在,不能恢复!"));
    if (info.size() == 0) throw AdminError(QStringLiteral("备份文件是空的: %1").arg(path));
    if (settings.engine == Engine::SQLite)
        detail::SqliteCheck(info.absoluteFilePath());
    else
        detail::PostgresCheck(info.absoluteFilePath());
}

void RestoreDatabase(const db::ConnectionSettings& settings, const QString& path) {
    if (settings.engine == Engine::SQLite)
        detail::SqliteRestore(settings, path);
    else
        detail::PostgresRestore(settings, path);
}

int OtherDatabaseSessions(const db::ConnectionSettings& settings) {
    // SQLite always answers 0; only PostgreSQL counts other sessions.
    return settings.engine == Engine::PostgreSQL ? detail::PostgresOtherSessions(settings) : 0;
}

void EndOtherDatabaseSessions(const db::ConnectionSettings& settings) {
    if (settings.engine == Engine::PostgreSQL) detail::PostgresEndOtherSessions(settings);
}

} // namespace fleet::admin
