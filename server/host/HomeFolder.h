#pragma once
// The server's home folder (what sits beside the program on Windows: DBLink.ini,
// fleetserver.ini, DB/, ZaDivizu/, bak/ ...) and the lock that keeps one server per home.

#include <QString>

namespace fleet::host {

/// `--home DIR` when given, else $FLEETSERVER_HOME, else $XDG_DATA_HOME/fleetserver (with
/// XDG_DATA_HOME defaulting to ~/.local/share). Absolute and clean; not created here.
QString ResolveHome(const QString& commandLineHome);

/// An exclusive lock on "fleetserver.lock" in the home folder, held for the life of the
/// object (and dropped by the kernel if the process dies). The file keeps the holder's pid.
class HomeLock {
public:
    HomeLock() = default;
    ~HomeLock();
    HomeLock(const HomeLock&) = delete;
    HomeLock& operator=(const HomeLock&) = delete;

    /// False when the lock cannot be had. Held by another process: `holder` receives that
    /// process's pid as text (or empty) and `error` stays empty. Otherwise `error` says why
    /// the file could not be used.
    bool acquire(const QString& home, QString* holder, QString* error = nullptr);
    bool held() const { return fd_ >= 0; }
    void release();

private:
    int fd_ = -1;
};

} // namespace fleet::host
