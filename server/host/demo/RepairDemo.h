#pragma once
// Demo data of repairs, maintenance and insurance, written after the office's vehicles and
// their dispatch orders.

#include "Database.h"

namespace fleet::host {

/// Adds a year of repairs with items (a few vehicles still in the shop), maintenance and
/// second-level maintenance with their next dates, and a policy with items per vehicle,
/// some expiring soon. Throws DbError when a procedure refuses.
void FillRepairDemo(db::Database& db);

} // namespace fleet::host
