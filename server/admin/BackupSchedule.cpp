/*
 * Reads and writes the backup schedule in SysConfig.ini, and decides check by check whether a
 * backup is due. ReadBackupSchedule passes each number through Integer and falls back to a default
 * for anything missing or out of range. WriteBackupSchedule writes every key and saves the file.
 * IsBackupDue compares the schedule with the previous check held in ScheduleState and updates that
 * state on every call, so the caller must hand the same state object to each check.
 */
#include "BackupSchedule.h"

#include "BackupFiles.h"
#include "IniFile.h"

#include <QDir>

namespace fleet::admin {

namespace {

const char kTimeFormat[] = "HH:mm:ss";

// Answers the trimmed value only when it parses as an integer within [least, most], and fallback
// otherwise; for example, "Hour" = "12" against the range 1..10 gives 2, and " 5 " gives 5.
int Integer(const IniFile& ini, const char* section, const char* key, int fallback, int least,
            int most) {
    bool ok = false;
    const int value = QString::fromStdString(ini.value(section, key)).trimmed().toInt(&ok);
    return ok && value >= least && value <= most ? value : fallback;
}

/// The weekday as the schedule counts it: 1 Sunday ... 7 Saturday.
int ScheduleWeekday(const QDate& date) {
    // Qt counts Monday 1 ... Sunday 7, so Sunday gives 7 % 7 + 1 = 1, Monday gives 1 % 7 + 1 = 2
    // and Saturday gives 6 % 7 + 1 = 7.
    return date.dayOfWeek() % 7 + 1;
}

} // namespace

QString SysConfigPath(const QString& home) {
    return QDir(home).filePath(QStringLiteral("SysConfig.ini"));
}

BackupSchedule ReadBackupSchedule(const QString& home) {
    const IniFile ini(SysConfigPath(home).toStdString());
    BackupSchedule s;
    const QString disk = QString::fromStdString(ini.value("Backup:", "disk")).trimmed();
    // A relative folder is resolved against home and cleaned; for example, "../bak2" under
    // /srv/fleet becomes /srv/bak2.
    s.folder = disk.isEmpty() ? DefaultBackupFolder(home)
                              : QDir::cleanPath(QDir(home).absoluteFilePath(disk));
    // The range 0..3 covers exactly the enum's four values, so the cast always yields a named
    // mode.
    s.mode = static_cast<BackupMode>(Integer(ini, "item:", "item", 0, 0, 3));
    s.week = Integer(ini, "Week:", "Week", 1, 1, 7);
    const QTime time = QTime::fromString(
        QString::fromStdString(ini.value("Betide:", "Time")).trimmed(), QLatin1String(kTimeFormat));
    // A missing or unparsable time keeps the struct's default of 17:00:00.
    if (time.isValid()) s.time = time;
    s.hours = Integer(ini, "Frequency:", "Hour", 2, 1, 10);
    // The fallback is the struct's own default for keep, not a literal.
    s.keep = Integer(ini, "Backup:", "Keep", s.keep, 0, 100000);
    return s;
}

void WriteBackupSchedule(const QString& home, const BackupSchedule& schedule,
                         const QDateTime& now) {
    IniFile ini(SysConfigPath(home).toStdString());
    ini.setValue("Backup:", "disk", schedule.folder.toStdString());
    ini.setValue("Backup:", "Keep", std::to_string(schedule.keep));
    ini.setValue("item:", "item", std::to_string(static_cast<int>(schedule.mode)));
    ini.setValue("Week:", "Week", std::to_string(schedule.week));
    ini.setValue("Betide:", "Time",
                 schedule.time.toString(QLatin1String(kTimeFormat)).toStdString());
    ini.setValue("Frequency:", "Hour", std::to_string(schedule.hours));
    // Only the time of day of now is stored, not its date.
    ini.setValue("AlreadyTime:", "Value",
                 now.time().toString(QLatin1String(kTimeFormat)).toStdString());
    ini.save();
}

bool IsBackupDue(const BackupSchedule& schedule, ScheduleState& state, const QDateTime& now) {
    const QDateTime previous = state.lastCheck.isValid() ? state.lastCheck : now;
    state.lastCheck = now;
    if (!state.lastInterval.isValid()) state.lastInterval = now;
    switch (schedule.mode) {
    case BackupMode::Daily:
    case BackupMode::Weekly: {
        if (previous >= now) return false; // the first check, or a clock set back
        // Only the days since the previous check; a longer gap backs up once.
        for (QDate day = now.date(); day >= previous.date(); day = day.addDays(-1)) {
            const QDateTime moment(day, schedule.time);
            // An earlier day's moment is earlier still, so no further day can lie after previous.
            if (moment <= previous) break;
            // Today's time has not come yet, but yesterday's may still fall inside the gap.
            if (moment > now) continue;
            if (schedule.mode == BackupMode::Daily || ScheduleWeekday(day) == schedule.week)
                return true;
        }
        return false;
    }
    case BackupMode::Interval:
        // With hours = 2 and lastInterval at 08:00, the backup is due at the first check at or
        // after 10:00. The next interval then counts from that check's time, not from exactly
        // 10:00.
        if (now < state.lastInterval.addSecs(qint64(schedule.hours) * 3600)) return false;
        state.lastInterval = now;
        return true;
    case BackupMode::Stopped:
        return false;
    }
    return false;
}

} // namespace fleet::admin
