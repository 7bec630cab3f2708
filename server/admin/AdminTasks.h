#pragma once
// The administrator's tasks on a home folder, as the window and the command line run them:
// a backup recorded in the backup log, a restore behind its checks and a safety backup,
// an upgrade script behind a backup.

#include "Database.h"
#include "UpgradeScript.h"

#include <QDateTime>
#include <QString>

namespace fleet::admin {

/// The backup log in the home folder: one line per backup, restore and upgrade.
QString BackupLogPath(const QString& home);
/// Appends a line, stamped with the time, to the backup log and to standard error.
void LogAdminEvent(const QString& home, const QString& line);

struct BackupDone {
    QString path;
    qint64 size = 0;
    qint64 milliseconds = 0;
};

/// Backs up to `path` (empty: the schedule's folder, under the name of a backup taken
/// `now`, with `suffix`, and "(2)", "(3)" ... when that name is taken) and logs the outcome with
/// its size and time. Throws AdminError after logging the failure.
BackupDone BackupNow(const QString& home, const db::ConnectionSettings& settings,
                     const QString& path = {}, const QString& suffix = {},
                     const QDateTime& now = QDateTime::currentDateTime());

/// Checks the backup, takes a safety backup of the current database ("_还原前"), puts the
/// backup in its place and brings its schema up to date. The caller has ended every
/// session on the database first. Answers the safety backup. Throws AdminError (nothing
/// is changed when the check or the safety backup fails).
BackupDone RestoreFromBackup(const QString& home, const db::ConnectionSettings& settings,
                             const QString& file);

/// Backs up first ("_升级前"), then runs the script. Throws AdminError when the backup
/// fails (the script does not run then).
UpgradeResult UpgradeFromScript(const QString& home, const db::ConnectionSettings& settings,
                                const QString& script);

} // namespace fleet::admin
