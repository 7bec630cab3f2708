#pragma once
// Demo data for the reports beyond what the other areas' demo data holds: the paid trips of
// the last three months (对外营运), recorded with their cost returns, so that the departure
// reports show income, driver commission, fuel and tolls beside the office's own use; and the
// drivers' fees of the last quarter.

#include "Database.h"

namespace fleet::host {

/// Adds a few paid trips a month on the coaches and business vans over the last three
/// months, each with its return (operating income, commission, fuel, tolls, other costs), a
/// safety training fee for most drivers and a medical check for the others. Throws DbError
/// when a procedure refuses.
void FillReportsDemo(db::Database& db);

} // namespace fleet::host
