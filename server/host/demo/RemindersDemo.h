#pragma once
// Demo data for the expiry reminders: what the other demo data leaves out, so that the
// reminder screen shows every kind on a demo home.

#include "Database.h"

namespace fleet::host {

/// Repair items that warn (an oil change every 5000 km, spark plugs every 12 months), two
/// vehicles whose oil change is near or past its mileage, licence inspections of a quarter
/// of the drivers with the next ones spread over the coming weeks, and two driving licences
/// that run out within days.
void FillRemindersDemo(db::Database& db);

} // namespace fleet::host
