#pragma once
// The authority operations of SetData: 2 (role maintenance), 3 (replace a role's
// authority set), 4 (replace a user's roles), 103 (authority check), and the server-side
// authority check of the operations that administer the system or write business records.

#include "OperationTable.h"

#include <map>

namespace fleet::ops {

void RegisterAuthorityOperations();

/// Puts the authority check in front of every installed handler whose code the table of
/// administration rights (`db::AdministrationRights`) or of write rights
/// (`db::WriteRights`) names. Call once, after every area has registered its handlers.
void GuardOperations(std::map<int, OperationHandler>& handlers);

} // namespace fleet::ops
