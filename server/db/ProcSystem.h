#pragma once
// System administration procedures: `prTSysSet` (the one row of TSysSet) and
// `prTDataClear` (the four data-clearing options).

#include "Database.h"

#include <QDate>

namespace fleet::db {

/// What a clearing option removes. Options 1 to 3 empty whole data groups; option 4
/// removes business records dated on or before a day.
enum class ClearOption { Everything = 1, RecordsAndBusiness = 2, Business = 3, BusinessUpTo = 4 };

/// Runs one clearing option inside the caller's transaction. `upTo` is read by option 4 only.
void ClearData(Database& db, ClearOption option, const QDate& upTo);

/// Registers `prTSysSet` and `prTDataClear`; the procedure registry calls it.
void RegisterSystemProcedures();

} // namespace fleet::db
