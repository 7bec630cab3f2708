#pragma once
// What the fuel procedures offer beyond their registration: the consumption chain of a
// vehicle, for writers that add refuellings in bulk (demo data, imports).

#include "Database.h"

#include <QString>

namespace fleet::db {

/// Recomputes the previous reading, distance, fuel and litres per 100 km of every
/// refuelling of the vehicle, in order of date and reading, and sets the vehicle's reading
/// at its last refuelling (`TCar.CLWX`).
void RecomputeConsumption(Database& db, const QString& vehicle);

} // namespace fleet::db
