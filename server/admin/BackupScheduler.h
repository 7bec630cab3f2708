#pragma once
// The backup schedule at work: a one-second timer checks it (in the windowed and the
// headless server alike) and runs a due backup on a thread of its own, so that listeners
// and the window go on meanwhile. A failed backup is reported and tried again a minute
// later, until it succeeds; it is never skipped silently. The clock can be replaced (tests).

#include "AdminTasks.h"
#include "BackupSchedule.h"

#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <functional>

namespace fleet::admin {

class BackupScheduler : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    using Connection = std::function<db::ConnectionSettings()>;

    /// `connection` answers the database to back up at the moment of the backup.
    BackupScheduler(QString home, Connection connection, QObject* parent = nullptr);
    ~BackupScheduler() override;

    void setClock(Clock clock) { clock_ = std::move(clock); }
    QDateTime now() const { return clock_(); }

    /// Reads the schedule from SysConfig.ini and starts the one-second timer.
    void start();
    void stop();
    /// One check, as the timer makes it.
    void check();

    const BackupSchedule& schedule() const { return schedule_; }
    /// A schedule the administrator saved: the interval counts from now.
    void setSchedule(const BackupSchedule& schedule);

    bool isRunning() const { return worker_ != nullptr; }
    /// A failed backup waits for its next attempt.
    bool isRetrying() const { return retryAt_.isValid(); }
    /// The message of the last failure since the last success, or "".
    const QString& lastError() const { return lastError_; }

    /// The gap between attempts of a failing backup.
    static constexpr int kRetrySeconds = 60;

signals:
    void backupStarted(const QString& path);
    void backupFinished(const fleet::admin::BackupDone& done);
    void backupFailed(const QString& message);

private:
    void run(const QDateTime& now);
    void finished(const BackupDone& done, const QString& error);

    QString home_;
    Connection connection_;
    Clock clock_;
    BackupSchedule schedule_;
    ScheduleState state_;
    QTimer timer_;
    QPointer<QThread> worker_;
    QDateTime retryAt_;
    QDateTime retryName_; // the time that names the backup being retried
    QString lastError_;
};

} // namespace fleet::admin
