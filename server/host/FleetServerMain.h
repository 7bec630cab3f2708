#pragma once
// The command line of fleetserver: run the server (with its window on a desktop, headless
// with --service), or one of the administrator's sub-commands (init-db, set-connection,
// demo-data, backup, restore, backups, upgrade).

#include <QCoreApplication>

#include <memory>

namespace fleet::host {

class ServerHost;
class ServerAdmin;

/// The window of the desktop server, given by the program (the host library has no
/// widgets): its application object, and the window run on a started server until the
/// program ends (answers the exit code). `hidden`: start in the tray.
struct DesktopWindow {
    std::unique_ptr<QCoreApplication> (*makeApplication)(int& argc, char** argv) = nullptr;
    int (*run)(ServerHost& host, ServerAdmin& admin, bool hidden) = nullptr;
};

/// Exit codes besides 0.
enum ExitCode {
    ExitFailure = 1,        // the start or the sub-command failed; the message is on stderr
    ExitUsage = 2,          // the command line is wrong
    ExitAlreadyRunning = 3, // another server holds the home folder
};

/// The whole program; creates the application object itself. Without `--service`, and with
/// a display, a given window runs the server.
int FleetServerMain(int argc, char** argv, const DesktopWindow& window = {});

} // namespace fleet::host
