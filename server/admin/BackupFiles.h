#pragma once
// Backup files: their names, the backup folder and the list of what it holds.

#include <QDateTime>
#include <QString>

#include <vector>

namespace fleet::admin {

/// "RODIZU" + "yyyy年MM月dd日_hhmm" + suffix + ".Bak": the name of a scheduled backup
/// (suffix empty) and the proposed name of a manual one.
QString BackupFileName(const QDateTime& when, const QString& suffix = {});

/// The folder a home's backups go to when the schedule names none: <home>/bak.
QString DefaultBackupFolder(const QString& home);

struct BackupFileInfo {
    QString path;
    qint64 size = 0;
    QDateTime modified;
    bool scheduled = false; // named as a scheduled backup (the ones `PruneBackups` removes)
};

/// The .Bak files of the folder (any case of the extension), newest first.
std::vector<BackupFileInfo> ListBackups(const QString& folder);

/// Keeps the `keep` newest scheduled backups of the folder and deletes the older ones
/// (keep 0: all stay). Other files, safety backups among them, are never touched. Answers
/// the deleted paths.
QStringList PruneBackups(const QString& folder, int keep);

} // namespace fleet::admin
