#pragma once
// "prTDeleteID :Op,:Code", the list screens' generic delete: Op is a table number, Code the
// row's 编号. Each business area registers the deletes of its table numbers.

#include "Procedures.h"

#include <functional>
#include <vector>

namespace fleet::db::proc {

/// Deletes the row `code` of one table number and answers the status row.
using DeleteById = std::function<ResultSet(ProcedureContext& c, const QString& code)>;

/// Registers the delete of table number `table` (45 dispatch order, 46 trip record, ...).
void RegisterDeleteTable(int table, DeleteById remove);

/// The table numbers registered now.
std::vector<int> RegisteredDeleteTables();

} // namespace fleet::db::proc
