#pragma once
// The dispatcher's table: every code of the shared operation catalogue, and the
// handler each business area registers for its codes.

#include "OperationCatalogue.h"
#include "Variant.h"

#include <span>

namespace fleet::ops {

class TDBServer;

using OperationHandler = void (*)(TDBServer& session, Variant& OpZT, Variant& StrList, Variant& MS);

using OperationEntry = fleet::OperationInfo;

/// Every code of the operation table, in code order (the shared catalogue).
std::span<const OperationEntry> OperationTable();
bool IsKnownOperation(int code);

/// The handler of a code; nullptr for an unknown code or one whose handler has not
/// been installed. Installs every area's handlers on first use.
OperationHandler FindOperationHandler(int code);

/// Each area's registration function calls this for its codes.
void RegisterOperation(int code, OperationHandler handler);

} // namespace fleet::ops
