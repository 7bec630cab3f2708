#pragma once
// `fleetserver demo-data`: a small fleet office written into an empty database through the
// master-data procedures, for trying the system out and for demonstrations.

#include "Database.h"

#include <stdexcept>

namespace fleet::host {

/// The database already holds business data; nothing was written.
class DemoDataRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// What the demo data added.
struct DemoDataSummary {
    int units = 0, departments = 0, dictionaryEntries = 0, partners = 0, repairItems = 0;
    int vehicles = 0, drivers = 0, staff = 0;
};

/// Fills a migrated database that holds no business data (only the seeded system rows and
/// the administrator) in one transaction. Throws DemoDataRefused when it holds any, and
/// DbError when a procedure refuses or a statement fails (nothing is left behind).
DemoDataSummary FillDemoData(db::Database& db);

} // namespace fleet::host
