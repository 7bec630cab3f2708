/*
 * Runs scheduled backups. The one-second timer calls check, which asks IsBackupDue and calls run
 * only while no worker thread exists. run backs up and prunes on a QThread, then queues finished
 * back onto the scheduler's thread. finished clears the worker and either reports success or sets
 * retryAt_ one minute on, at which point check reruns the backup with the failed attempt's time.
 * start loads the schedule and resets the state, so checks only make sense after it.
 */
#include "BackupScheduler.h"

#include "AdminError.h"
#include "BackupFiles.h"

#include <QDir>

namespace fleet::admin {

BackupScheduler::BackupScheduler(QString home, Connection connection, QObject* parent)
    : QObject(parent), home_(std::move(home)), connection_(std::move(connection)),
      clock_([] { return QDateTime::currentDateTime(); }) {
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &BackupScheduler::check);
}

BackupScheduler::~BackupScheduler() {
    stop();
    if (worker_) worker_->wait();
}

void BackupScheduler::start() {
    schedule_ = ReadBackupSchedule(home_);
    state_ = {};
    state_.lastInterval = now();
    timer_.start();
}

void BackupScheduler::stop() {
    timer_.stop();
}

void BackupScheduler::setSchedule(const BackupSchedule& schedule) {
    schedule_ = schedule;
    state_.lastInterval = now();
}

void BackupScheduler::check() {
    const QDateTime t = now();
    const bool due = IsBackupDue(schedule_, state_, t);
    // IsBackupDue has already run, so state_ keeps advancing during a backup, and a time that
    // passes while one runs is consumed rather than run afterwards.
    if (isRunning()) return; // a backup due meanwhile is the one running
    if (due) {
        retryAt_ = {};
        // A due backup drops any pending retry.
        run(t);
    } else if (retryAt_.isValid() && t >= retryAt_) {
        // The retry reuses the failed attempt's time, so BackupFileName is given the same moment
        // again.
        run(retryName_);
    }
}

void BackupScheduler::run(const QDateTime& now) {
    retryName_ = now;
    const db::ConnectionSettings settings = connection_();
    const QString folder = schedule_.folder;
    const int keep = schedule_.keep;
    const QString path = QDir(folder).filePath(BackupFileName(now));
    emit backupStarted(path);
    // The worker gets copies of home, settings, path, folder and keep taken here, and reads no
    // member of the scheduler.
    QPointer<BackupScheduler> self(this);
    worker_ = QThread::create([self, home = home_, settings, path, folder, keep] {
        BackupDone done;
        QString error;
        try {
            done = BackupNow(home, settings, path);
            PruneBackups(folder, keep);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        if (self)
            QMetaObject::invokeMethod(
                self,
                [self, done, error] {
                    if (self) self->finished(done, error);
                },
                Qt::QueuedConnection);
    });
    // The thread deletes itself after finishing, and the QPointer worker_ then reads as null.
    connect(worker_, &QThread::finished, worker_, &QObject::deleteLater);
    worker_->start();
}

void BackupScheduler::finished(const BackupDone& done, const QString& error) {
    if (worker_) {
        // Waiting here lets the thread end before worker_ is cleared, so isRunning stays true
        // until then.
        worker_->wait();
        worker_ = nullptr;
    }
    if (error.isEmpty()) {
        retryAt_ = {};
        lastError_.clear();
        emit backupFinished(done);
        return;
    }
    lastError_ = error;
    // The retry counts from the failure's report; for example, a failure at 17:03:10 retries at
    // the first check at or after 17:04:10.
    retryAt_ = now().addSecs(kRetrySeconds);
    emit backupFailed(error);
}

} // namespace fleet::admin
