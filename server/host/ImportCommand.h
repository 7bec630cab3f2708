#pragma once
// `fleetserver import --kind vehicles|drivers|staff|insurance FILE [--sheet NAME]`: one sheet
// of a workbook written into the configured database on a connection of its own, in one
// transaction.

#include <QString>

namespace fleet::host {

/// Prints the memo lines on standard output and the progress on standard error; answers
/// the exit code (0 when the sheet was written).
int ImportCommand(const QString& home, const QString& kind, const QString& file,
                  const QString& sheet);

} // namespace fleet::host
