#pragma once
// Demo data of accidents, licences, violations, vehicle and driver fees and supplies,
// written after the office's vehicles and drivers.

#include "Database.h"

namespace fleet::host {

/// Adds a year of vehicle fees, driver fees and supplies, a periodic licence per vehicle
/// (some falling due within days, a few overdue), violations with points (a few vehicles
/// reaching the points reminder) and a few accidents. Throws DbError when a procedure
/// refuses.
void FillCostDemo(db::Database& db);

} // namespace fleet::host
