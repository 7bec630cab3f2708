#pragma once
// Demo data of the status board: the drawing of each demo vehicle type.

#include "Database.h"

namespace fleet::host {

/// Gives the demo vehicle types their status-board drawings (TDHImage), replacing any.
void FillStatusBoardDemo(db::Database& db);

} // namespace fleet::host
