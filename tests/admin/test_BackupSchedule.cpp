// The backup schedule: when a backup is due (daily, weekly, every N hours, stopped) with an
// injected clock, the scheduler's backup at its time, a failed backup tried again, and the
// pruning of old scheduled backups.

#include "BackupFiles.h"
#include "BackupScheduler.h"
#include "TestDatabases.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace fleet;
using namespace fleet::admin;

namespace {

// Parses a fixed "yyyy-MM-dd hh:mm:ss" local time. A text in another shape gives an invalid
// QDateTime.
QDateTime At(const char* text) {
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

struct Check {
    const char* at;
    bool due;
};

// One scenario: the start moment is checked first and must not be due, then each check runs in
// order on the same state.
struct Case {
    const char* name;
    BackupSchedule schedule;
    const char* start;
    std::vector<Check> checks;
};

// Every schedule built here is set to 17:00:00, so each case's times sit around that moment. The
// week and hours arguments default to 1 and 2.
BackupSchedule Mode(BackupMode mode, int week = 1, int hours = 2) {
    BackupSchedule s;
    s.mode = mode;
    s.week = week;
    s.hours = hours;
    s.time = QTime(17, 0, 0);
    return s;
}

TEST(BackupSchedule, DueAtItsTimeOnceEvenWhenTheExactSecondIsMissed) {
    // Read across the rows: a daily backup counts once per day even when checked a few seconds
    // late or after days without checks, and a start later than 17:00 waits for the next day. Week
    // 1 is the Sunday and 2 the Monday. An interval counts from the start: 08:00 plus 2 hours is
    // due at 10:00 and 12:00, not 11:00. After the clock is set back from 17:30 to 16:00, the
    // 17:00 of that same day is due again.
    const Case cases[] = {
        {"daily on the second",
         Mode(BackupMode::Daily),
         "2026-12-14 16:59:58",
         {{"2026-12-14 16:59:59", false},
          {"2026-12-14 17:00:00", true},
          {"2026-12-14 17:00:01", false},
          {"2026-12-15 16:59:59", false},
          {"2026-12-15 17:00:00", true}}},
        {"daily with the second missed (a busy or sleeping machine)",
         Mode(BackupMode::Daily),
         "2026-12-14 16:59:58",
         {{"2026-12-14 17:00:03", true}, {"2026-12-14 18:00:00", false}}},
        {"daily after three days off: once",
         Mode(BackupMode::Daily),
         "2026-12-14 18:00:00",
         {{"2026-12-17 18:00:00", true}, {"2026-12-17 18:00:01", false}}},
        {"a start after the time waits for the next day",
         Mode(BackupMode::Daily),
         "2026-12-14 17:00:30",
         {{"2026-12-14 17:00:31", false}, {"2026-12-14 23:59:59", false}}},
        {"weekly on Sunday (1); 2026-12-20 is a Sunday",
         Mode(BackupMode::Weekly, 1),
         "2026-12-14 16:00:00",
         {{"2026-12-14 17:00:00", false},
          {"2026-12-19 17:00:00", false},
          {"2026-12-20 17:00:00", true},
          {"2026-12-21 17:00:00", false}}},
        {"weekly on Monday (2)",
         Mode(BackupMode::Weekly, 2),
         "2026-12-14 16:00:00",
         {{"2026-12-14 17:00:05", true}}},
        {"every 2 hours from the start",
         Mode(BackupMode::Interval, 1, 2),
         "2026-12-14 08:00:00",
         {{"2026-12-14 09:59:59", false},
          {"2026-12-14 10:00:00", true},
          {"2026-12-14 11:00:00", false},
          {"2026-12-14 12:00:00", true}}},
        {"stopped",
         Mode(BackupMode::Stopped),
         "2026-12-14 16:00:00",
         {{"2026-12-14 17:00:00", false}, {"2026-12-15 17:00:00", false}}},
        {"a clock set back does not back up",
         Mode(BackupMode::Daily),
         "2026-12-14 17:30:00",
         {{"2026-12-14 16:00:00", false},
          {"2026-12-14 16:59:00", false},
          {"2026-12-14 17:00:00", true}}},
    };
    for (const Case& c : cases) {
        // A fresh state per case. Within a case the state carries what earlier calls decided, so
        // 17:00:01 is not due only because 17:00:00 already was.
        ScheduleState state;
        // The start call primes the state, which is why a start at 17:00:30 is not due at all that
        // day.
        EXPECT_FALSE(IsBackupDue(c.schedule, state, At(c.start))) << c.name;
        for (const Check& check : c.checks)
            EXPECT_EQ(IsBackupDue(c.schedule, state, At(check.at)), check.due)
                << c.name << " at " << check.at;
    }
}

TEST(BackupSchedule, SysConfigRoundTripAndDefaults) {
    QTemporaryDir home;
    BackupSchedule defaults = ReadBackupSchedule(home.path());
    // Without a settings file the defaults apply: a bak folder inside home, daily at 17:00, every
    // 2 hours.
    EXPECT_EQ(defaults.folder, QDir(home.path()).filePath(QStringLiteral("bak")));
    EXPECT_EQ(defaults.mode, BackupMode::Daily);
    EXPECT_EQ(defaults.time, QTime(17, 0, 0));
    EXPECT_EQ(defaults.hours, 2);

    BackupSchedule s;
    // A non-ASCII folder name checks that the file is written and read back as UTF-8.
    s.folder = QStringLiteral("/srv/备份");
    s.mode = BackupMode::Weekly;
    s.week = 7;
    s.time = QTime(3, 30, 15);
    s.hours = 10;
    s.keep = 5;
    // The third argument is the moment of the last backup; its time of day appears as
    // Value=09:08:07 below.
    WriteBackupSchedule(home.path(), s, At("2026-12-14 09:08:07"));
    EXPECT_EQ(ReadBackupSchedule(home.path()), s);
    QFile file(SysConfigPath(home.path()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Weekly is written as item=1, and the week, time and hours each get their own section.
    for (const char* line :
         {"[Backup:]", "disk=/srv/备份", "[item:]", "item=1", "[Week:]", "Week=7", "[Betide:]",
          "Time=03:30:15", "[Frequency:]", "Hour=10", "[AlreadyTime:]", "Value=09:08:07"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
}

/// Spins the event loop until `done` or a generous limit.
bool WaitFor(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer poll;
    // Polls every 10 ms and leaves the loop as soon as the condition holds.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    poll.start(10);
    // A 60-second cap ends the loop anyway, and the final done() then reports false.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    // Entering the loop only when needed avoids waiting for the first poll when the condition
    // already holds.
    if (!done()) loop.exec();
    return done();
}

TEST(BackupScheduler, BacksUpAtItsTimeAndTriesAFailureAgainAMinuteLater) {
    // A real SQLite database with one table gives the scheduler something to back up.
    db::test::TestDatabase database(db::Engine::SQLite);
    database.open()->execRaw(QStringLiteral("create table T (x integer)"));
    QTemporaryDir home;
    const QString folder = QDir(home.path()).filePath(QStringLiteral("bak"));
    // The folder's place is taken by a file: the first backup fails.
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    BackupSchedule s;
    s.folder = folder;
    s.time = QTime(17, 0, 0);
    // Written with a last-run moment of 12:00 the same day, hours before the 17:00 time.
    WriteBackupSchedule(home.path(), s, At("2026-12-14 12:00:00"));

    QDateTime now = At("2026-12-14 16:59:58");
    BackupScheduler scheduler(home.path(), [&] { return database.settings(); });
    // The clock lambda captures now by reference, so each assignment below moves the scheduler's
    // time without any real waiting.
    scheduler.setClock([&] { return now; });
    QStringList failures, done;
    QObject::connect(&scheduler, &BackupScheduler::backupFailed,
                     [&](const QString& message) { failures << message; });
    QObject::connect(&scheduler, &BackupScheduler::backupFinished,
                     [&](const BackupDone& d) { done << d.path; });
    scheduler.start();
    scheduler.stop(); // the test ticks by hand
    // At 16:59:58 and 16:59:59 nothing is due, so no backup is started.
    scheduler.check();
    now = At("2026-12-14 16:59:59");
    scheduler.check();
    EXPECT_FALSE(scheduler.isRunning());

    now = At("2026-12-14 17:00:01"); // the exact second was missed
    scheduler.check();
    // The failure arrives as a signal once the event loop runs, so the test spins the loop before
    // looking.
    ASSERT_TRUE(WaitFor([&] { return !failures.isEmpty(); }));
    EXPECT_TRUE(scheduler.isRetrying());
    EXPECT_TRUE(done.isEmpty());

    QFile::remove(folder); // the administrator mends it
    now = now.addSecs(30); // not yet: a failing backup is not hammered every second
    scheduler.check();
    EXPECT_FALSE(scheduler.isRunning());
    // Now 30 seconds plus kRetrySeconds after the failure, past the retry delay, so the backup is
    // tried again.
    now = now.addSecs(BackupScheduler::kRetrySeconds);
    scheduler.check();
    ASSERT_TRUE(WaitFor([&] { return !done.isEmpty(); }));
    EXPECT_FALSE(scheduler.isRetrying());
    // The file name carries the scheduled 1700, not the 17:00:01 of the first attempt nor the
    // later retry time.
    EXPECT_EQ(done.value(0),
              QDir(folder).filePath(QStringLiteral("RODIZU2026年12月14日_1700.Bak")));
    EXPECT_TRUE(QFile::exists(done.value(0)));
    // One failure only: the successful retry adds none and ends the retrying state.
    EXPECT_EQ(failures.size(), 1);
}

TEST(BackupFiles, PruningKeepsTheNewestScheduledBackupsAndNothingElseGoes) {
    QTemporaryDir dir;
    const QDateTime base = At("2026-12-01 17:00:00");
    QStringList scheduled;
    for (int day = 0; day < 5; ++day) {
        const QString path = dir.filePath(BackupFileName(base.addDays(day)));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        // setFileTime needs an open file, so the file is reopened. Each backup's modification time
        // then matches the day in its name.
        f.open(QIODevice::ReadWrite);
        f.setFileTime(base.addDays(day), QFileDevice::FileModificationTime);
        scheduled << path;
    }
    const QStringList others = {dir.filePath(BackupFileName(base, QStringLiteral("_还原前"))),
                                dir.filePath(QStringLiteral("manual.bak")),
                                dir.filePath(QStringLiteral("notes.txt"))};
    for (const QString& path : others) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Seven of the eight files count as backups: the five scheduled ones plus two of the others.
    EXPECT_EQ(ListBackups(dir.path()).size(), 7u);
    const QStringList deleted = PruneBackups(dir.path(), 2);
    EXPECT_EQ(deleted.size(), 3);
    // With 2 kept, days 3 and 4 survive and the three oldest are deleted.
    for (int day = 0; day < 5; ++day)
        EXPECT_EQ(QFile::exists(scheduled[day]), day >= 3) << day;
    // Only scheduled backups are pruned; the suffixed backup, manual.bak and notes.txt all stay.
    for (const QString& path : others)
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    EXPECT_TRUE(PruneBackups(dir.path(), 0).isEmpty()) << "0 keeps all";
}

} // namespace
