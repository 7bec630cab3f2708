#pragma once
// The command line of fleetserver: run the server, or one of the administrator's
// sub-commands (init-db, set-connection, demo-data).

namespace fleet::host {

/// Exit codes besides 0.
enum ExitCode {
    ExitFailure = 1,        // the start or the sub-command failed; the message is on stderr
    ExitUsage = 2,          // the command line is wrong
    ExitAlreadyRunning = 3, // another server holds the home folder
};

/// The whole program; creates the application object itself.
int FleetServerMain(int argc, char** argv);

} // namespace fleet::host
