#pragma once
// What the fuel procedures offer beyond their registration: the consumption chain of a
// vehicle, for writers that add refuellings in bulk (demo data, imports), and the rights
// condition of fuel cards (the reports).

#include "Database.h"

#include <QString>

namespace fleet::db {

/// Recomputes the previous reading, distance, fuel and litres per 100 km of every
/// refuelling of the vehicle, in order of date and reading, and sets the vehicle's reading
/// at its last refuelling (`TCar.CLWX`).
void RecomputeConsumption(Database& db, const QString& vehicle);

/// The condition limiting fuel cards (alias `card` of TYKZL) to those the user bound to
/// :RightsUser may see: cards no vehicle uses, and those of a vehicle the user may see.
QString CardRights(Database& db, const QString& card);

} // namespace fleet::db
