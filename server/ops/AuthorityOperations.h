#pragma once
// The authority operations of SetData: 2 (role maintenance), 3 (replace a role's
// authority set), 4 (replace a user's roles), 103 (authority check), and the server-side
// authority check of the operations that administer the system or write business records.

#include "OperationTable.h"

#include <map>

namespace fleet::ops {

void RegisterAuthorityOperations();

/// Puts the authority check (`db::MayRunOperation`) in front of every installed handler: a
/// code that neither the administration rights, the write rights nor the list of what needs
/// no right names is refused to all but the administrator. Call once, after every area has
/// registered its handlers.
void GuardOperations(std::map<int, OperationHandler>& handlers);

} // namespace fleet::ops
