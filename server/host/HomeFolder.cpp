/*
 * Picks the server's home folder from the command line, then the environment, then the XDG data
 * folder. It also holds an advisory flock on a lock file inside that folder, so only one process
 * serves a home at a time. The lock lives as long as the descriptor in fd_: acquire drops any
 * earlier lock before it takes a new one, and release closes the descriptor but leaves the file in
 * place.
 */
#include "HomeFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fleet::host {

QString ResolveHome(const QString& commandLineHome) {
    QString home = commandLineHome;
    if (home.isEmpty()) home = qEnvironmentVariable("FLEETSERVER_HOME");
    if (home.isEmpty()) {
        QString data = qEnvironmentVariable("XDG_DATA_HOME");
        if (data.isEmpty()) data = QDir::home().filePath(QStringLiteral(".local/share"));
        home = QDir(data).filePath(QStringLiteral("fleetserver"));
    }
    // A relative home is resolved against the working directory: "data" given from /srv becomes
    // /srv/data, and cleanPath removes "." and ".." segments.
    return QDir::cleanPath(QDir::current().absoluteFilePath(home));
}

HomeLock::~HomeLock() {
    release();
}

bool HomeLock::acquire(const QString& home, QString* holder, QString* error) {
    // A second acquire gives up the first lock before trying the new home.
    release();
    const QByteArray path =
        QFile::encodeName(QDir(home).filePath(QStringLiteral("fleetserver.lock")));
    // O_CLOEXEC keeps the descriptor, and with it the lock, from passing to programs started by
    // exec.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("cannot open %1: %2")
                         .arg(QString::fromLocal8Bit(path),
                              QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved here because pread and close below can overwrite it.
        const int why = errno;
        if (holder) {
            char buffer[32] = {};
            const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
            *holder = n > 0 ? QString::fromLatin1(buffer, n).trimmed() : QString();
        }
        // EWOULDBLOCK means another process holds the lock, so only holder reports it and error
        // stays untouched.
        if (error && why != EWOULDBLOCK)
            *error =
                QStringLiteral("cannot lock %1: %2")
                    .arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(std::strerror(why)));
        ::close(fd);
        return false;
    }
    const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    // Truncating first stops leftover digits of a longer earlier pid from trailing the new one; a
    // failed write loses only the pid text, not the lock.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.constData(), pid.size(), 0);
    }
    fd_ = fd;
    return true;
}

void HomeLock::release() {
    if (fd_ < 0) return;
    // The file stays: removing it would let a third process lock a new file while a
    // second one still waits on the old.
    ::close(fd_);
    fd_ = -1;
}

} // namespace fleet::host
