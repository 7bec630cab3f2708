#include "OperationTable.h"

#include "AuthorityOperations.h"
#include "MasterDataOperations.h"
#include "SessionOperations.h"
#include "StatementOperations.h"
#include "SystemOperations.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>

namespace fleet::ops {

namespace {

constexpr OperationEntry kOperations[] = {
    {1, "login"},
    {2, "add, edit or delete a role"},
    {3, "replace the authority set of a role"},
    {4, "replace the roles of a user"},
    {5, "execute one statement text"},
    {6, "count the rows of a select text"},
    {10, "dictionary code"},
    {11, "staff member"},
    {12, "driver"},
    {13, "vehicle"},
    {14, "brand and model"},
    {15, "insurance with its lines"},
    {16, "business unit"},
    {17, "traffic accident"},
    {18, "repair with its lines"},
    {19, "second-level maintenance"},
    {20, "maintenance"},
    {21, "vehicle licence or certificate"},
    {22, "traffic violation"},
    {23, "refuelling"},
    {24, "vehicle fee"},
    {25, "trip"},
    {26, "trip return"},
    {27, "supply item"},
    {28, "fuel card"},
    {29, "fuel-card recharge"},
    {30, "driving-licence inspection"},
    {31, "vehicle plan"},
    {32, "note"},
    {33, "attachment"},
    {34, "password change"},
    {35, "repair item"},
    {36, "driver fee"},
    {37, "status-board icon of a vehicle type"},
    {53, "message-gateway settings"},
    {60, "approval flow with its steps"},
    {61, "approval signature"},
    {62, "vehicle request"},
    {63, "flow step"},
    {64, "request return"},
    {65, "dispatch departure"},
    {68, "dispatch return"},
    {100, "business date"},
    {101, "data clearing"},
    {102, "no effect"},
    {103, "authority check"},
    {104, "system parameters"},
    {110, "count the rows of a table text"},
    {111, "message-gateway balance"},
    {200, "generic select with parameters, first row as a list"},
    {201, "generic statement with parameters"},
    {300, "client update: version number"},
    {301, "client update: file list"},
    {302, "client update: one file"},
};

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
    // Last: wraps the administration handlers registered above in the authority check.
    GuardAdministrationOperations(Handlers());
}

} // namespace

std::span<const OperationEntry> OperationTable() { return kOperations; }

bool IsKnownOperation(int code) {
    return std::any_of(std::begin(kOperations), std::end(kOperations),
                       [code](const OperationEntry& e) { return e.code == code; });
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
