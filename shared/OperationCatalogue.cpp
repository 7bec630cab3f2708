/*
 * Holds the one table of operations and the three lookups over it. kOperations lists each code
 * with a short description and up to two record layouts. OperationCatalogue exposes the whole
 * table, FindOperation finds one entry by its code, and OperationRecord narrows that entry to its
 * StrList layout and throws when there is none.
 */
#include "OperationCatalogue.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace fleet {

namespace {

// Entries are in ascending code order, as OperationCatalogue promises, and each code appears once;
// a layout left out is nullptr. Several codes share a layout, such as Trip and VehiclePlan with
// TCCRec. UserRoles carries only a detail layout, so its StrList has no record.
constexpr OperationInfo kOperations[] = {
    {op::Login, "login", &TLoginRec},
    {op::Role, "add, edit or delete a role", &TRoleRec},
    {op::RoleAuthority, "replace the authority set of a role", &TRoleAuthHead, &TRoleAuthItem},
    {op::UserRoles, "replace the roles of a user", nullptr, &TRoleRec},
    {op::ExecStatement, "execute one statement text"},
    {op::CountRows, "count the rows of a select text"},
    {op::Dictionary, "dictionary code", &TCodeRec},
    {op::Staff, "staff member", &TZYRec},
    {op::Driver, "driver", &TSJRec},
    {op::Vehicle, "vehicle", &TCarRec},
    {op::Brand, "brand and model", &TPPXHRec},
    {op::Insurance, "insurance with its lines", &TBXRec, &TBXMXRec},
    {op::BusinessUnit, "business unit", &TDWRec},
    {op::Accident, "traffic accident", &TSGRec},
    {op::Repair, "repair with its lines", &TWXRec, &TWXMXRec},
    {op::SecondLevelMaintenance, "second-level maintenance", &TWFRec},
    {op::Maintenance, "maintenance", &TBYRec},
    {op::VehicleLicence, "vehicle licence or certificate", &TZZRec},
    {op::Violation, "traffic violation", &TWZRec},
    {op::Refuelling, "refuelling", &TJYRec},
    {op::VehicleFee, "vehicle fee", &TGFRec},
    {op::Trip, "trip", &TCCRec},
    {op::TripReturn, "trip return", &TSCRec},
    {op::Supply, "supply item", &TZCRec},
    {op::FuelCard, "fuel card", &TYKZLRec},
    {op::FuelCardRecharge, "fuel-card recharge", &TYKCZRec},
    {op::LicenceInspection, "driving-licence inspection", &TJZNJRec},
    {op::VehiclePlan, "vehicle plan", &TCCRec},
    {op::Note, "note", &TNoteRec},
    {op::Attachment, "attachment", &TFileRec},
    {op::PasswordChange, "password change", &TPwdRec},
    {op::RepairItem, "repair item", &TWXXMRec},
    {op::DriverFee, "driver fee", &TGFRec},
    {op::TypeIcon, "status-board icon of a vehicle type"},
    {op::SmsSettings, "message-gateway settings", &TSendSetRec},
    {op::ApprovalFlow, "approval flow with its steps", &TLCXDRec, &TLCXDQZRec},
    {op::ApprovalSignature, "approval signature", &TCLSPQZRec},
    {op::VehicleRequest, "vehicle request", &TCLSQRec},
    {op::FlowStep, "flow step", &TFlowRec},
    {op::RequestReturn, "request return", &TCLSQPCSCRec},
    {op::DispatchDeparture, "dispatch departure", &TCLPCRec},
    {op::DispatchReturn, "dispatch return", &TCLPCRec},
    {op::BusinessDate, "business date"},
    {op::DataClearing, "data clearing"},
    {op::NoEffect, "no effect"},
    {op::AuthorityCheck, "authority check"},
    {op::SystemParameters, "system parameters", &TSysSetRec},
    {op::CountTable, "count the rows of a table text"},
    {op::SmsBalance, "message-gateway balance"},
    {op::ImportSheet, "import one sheet of a workbook in one transaction"},
    {op::SelectFirstRow, "generic select with parameters, first row as a list"},
    {op::ExecWithParameters, "generic statement with parameters"},
    {op::UpdateVersion, "client update: version number"},
    {op::UpdateFileList, "client update: file list"},
    {op::UpdateFile, "client update: one file"},
};

} // namespace

// The span views the static array, so it stays valid for the life of the program.
std::span<const OperationInfo> OperationCatalogue() {
    return kOperations;
}

// A linear scan of the table; because each code appears once, the first match is the only match.
const OperationInfo* FindOperation(int code) {
    const auto* it = std::find_if(std::begin(kOperations), std::end(kOperations),
                                  [code](const OperationInfo& e) { return e.code == code; });
    return it == std::end(kOperations) ? nullptr : it;
}

// Throws both for an unknown code and for an operation with no StrList record, including one that
// has only a detail layout; for code 5 the message reads "operation 5 carries no record".
const RecordLayout& OperationRecord(int code) {
    const OperationInfo* info = FindOperation(code);
    if (!info || !info->record)
        throw std::out_of_range("operation " + std::to_string(code) + " carries no record");
    return *info->record;
}

} // namespace fleet
