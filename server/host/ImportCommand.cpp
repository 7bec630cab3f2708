/*
 * Runs the import sub-command. It checks the kind and the file, then opens or creates the database
 * named by the home folder's connection settings. It runs the sheet import with progress lines on
 * stderr, then prints the import's log lines on stdout and any message on stderr.
 */
#include "ImportCommand.h"

#include "DBLink.h"
#include "FleetServerMain.h"
#include "SheetImport.h"

#include <cstdio>

namespace fleet::host {

int ImportCommand(const QString& home, const QString& kind, const QString& file,
                  const QString& sheet) {
    const auto importKind = import::KindFromName(kind);
    if (!importKind || file.isEmpty()) {
        std::fprintf(stderr, "fleetserver: import needs --kind vehicles, drivers, staff or "
                             "insurance and a FILE (see --help)\n");
        return ExitUsage;
    }
    const std::unique_ptr<db::Database> db =
        OpenOrCreateDatabase(ConnectionOf(ReadDBLink(home), home));
    // -1 matches no percent, so the first callback always prints.
    int shown = -1;
    const import::ImportOutcome outcome =
        import::RunImport(*db, *importKind, file, sheet, [&](int done, int total) {
            // A line per percent at most, and the last one.
            const int percent = total ? done * 100 / total : 100;
            if (percent == shown) return;
            shown = percent;
            std::fprintf(stderr, "fleetserver: import %d/%d (%d%%)\n", done, total, percent);
        });
    for (const QString& line : outcome.log)
        std::printf("%s\n", line.toUtf8().constData());
    if (!outcome.message.isEmpty())
        std::fprintf(stderr, "fleetserver: %s\n", outcome.message.toUtf8().constData());
    // The exit code follows succeeded alone, whether or not a message was printed.
    return outcome.succeeded ? 0 : ExitFailure;
}

} // namespace fleet::host
