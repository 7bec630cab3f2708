#pragma once
// The backup schedule, kept in SysConfig.ini in the server's home folder: section "Backup:"
// key "disk" (the folder), "item:" "item" (0 daily, 1 weekly, 2 every N hours, 3 stopped),
// "Week:" "Week" (1 Sunday ... 7 Saturday), "Betide:" "Time" ("HH:mm:ss"), "Frequency:"
// "Hour" (1 to 10), "AlreadyTime:" "Value" (when the schedule was last saved; written only),
// and our own "Backup:" "Keep" (how many scheduled backups stay; 0 = all).

#include <QDateTime>
#include <QString>
#include <QTime>

namespace fleet::admin {

enum class BackupMode { Daily = 0, Weekly = 1, Interval = 2, Stopped = 3 };

struct BackupSchedule {
    QString folder; // absolute
    BackupMode mode = BackupMode::Daily;
    int week = 1; // 1 Sunday, 2 Monday ... 7 Saturday
    QTime time{17, 0, 0};
    int hours = 2; // 1 to 10
    int keep = 30;
    bool operator==(const BackupSchedule&) const = default;
};

QString SysConfigPath(const QString& home);

/// The schedule of the home folder, defaults for what is missing or out of range (the
/// folder: <home>/bak; a relative folder is taken in the home folder).
BackupSchedule ReadBackupSchedule(const QString& home);
/// Writes every key, "AlreadyTime:" with the time of `now`. Throws std::system_error when
/// the file cannot be written.
void WriteBackupSchedule(const QString& home, const BackupSchedule& schedule, const QDateTime& now);

/// What the schedule check remembers between checks.
struct ScheduleState {
    QDateTime lastCheck;    // the previous check
    QDateTime lastInterval; // the start, the last save of the schedule, the last interval backup
};

/// One check at `now`: true when a backup is due. A daily or weekly time counts as reached
/// when it lies after the previous check and not after now, so a check that misses the
/// exact second (a busy or suspended machine) still backs up, once. Updates the state.
bool IsBackupDue(const BackupSchedule& schedule, ScheduleState& state, const QDateTime& now);

} // namespace fleet::admin
