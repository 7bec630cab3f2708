#include "OperationTable.h"

#include "AuthorityOperations.h"
#include "CostOperations.h"
#include "DispatchOperations.h"
#include "FuelOperations.h"
#include "ImportOperations.h"
#include "MasterDataOperations.h"
#include "RepairOperations.h"
#include "SessionOperations.h"
#include "SmsOperations.h"
#include "StatementOperations.h"
#include "SystemOperations.h"

#include <map>
#include <mutex>
#include <stdexcept>

namespace fleet::ops {

namespace {

std::map<int, OperationHandler>& Handlers() {
    static std::map<int, OperationHandler> handlers;
    return handlers;
}

// Every area adds its registration call here, so no handler depends on static
// initialisation surviving the static library's linking.
void InstallHandlers() {
    RegisterStatementOperations();
    RegisterSessionOperations();
    RegisterAuthorityOperations();
    RegisterSystemOperations();
    RegisterMasterDataOperations();
    RegisterDispatchOperations();
    RegisterFuelOperations();
    RegisterRepairOperations();
    RegisterCostOperations();
    RegisterImportOperations();
    RegisterSmsOperations(Handlers()); // after the vehicle-use operations it wakes after
    // Last: wraps the administration and write handlers registered above in the authority
    // check.
    GuardOperations(Handlers());
}

} // namespace

std::span<const OperationEntry> OperationTable() {
    return OperationCatalogue();
}

bool IsKnownOperation(int code) {
    return FindOperation(code) != nullptr;
}

void RegisterOperation(int code, OperationHandler handler) {
    if (!IsKnownOperation(code))
        throw std::logic_error("operation code " + std::to_string(code) + " is not in the table");
    Handlers()[code] = handler;
}

OperationHandler FindOperationHandler(int code) {
    static std::once_flag once;
    std::call_once(once, InstallHandlers);
    auto it = Handlers().find(code);
    return it == Handlers().end() ? nullptr : it->second;
}

} // namespace fleet::ops
