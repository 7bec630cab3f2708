#pragma once
// The operation codes of SetData with what each one carries: one table that the
// client's dialogs and list deletes and the server's dispatcher and record writes all
// read, so an operation's code and records are written down once.

#include "UnSetData.h"

#include <span>

namespace fleet {

/// The operation codes, by what they do.
namespace op {
enum : int {
    Login = 1,
    Role = 2,
    RoleAuthority = 3,
    UserRoles = 4,
    ExecStatement = 5,
    CountRows = 6,
    Dictionary = 10,
    Staff = 11,
    Driver = 12,
    Vehicle = 13,
    Brand = 14,
    Insurance = 15,
    BusinessUnit = 16,
    Accident = 17,
    Repair = 18,
    SecondLevelMaintenance = 19,
    Maintenance = 20,
    VehicleLicence = 21,
    Violation = 22,
    Refuelling = 23,
    VehicleFee = 24,
    Trip = 25,
    TripReturn = 26,
    Supply = 27,
    FuelCard = 28,
    FuelCardRecharge = 29,
    LicenceInspection = 30,
    VehiclePlan = 31,
    Note = 32,
    Attachment = 33,
    PasswordChange = 34,
    RepairItem = 35,
    DriverFee = 36,
    TypeIcon = 37,
    SmsSettings = 53,
    ApprovalFlow = 60,
    ApprovalSignature = 61,
    VehicleRequest = 62,
    FlowStep = 63,
    RequestReturn = 64,
    DispatchDeparture = 65,
    DispatchReturn = 68,
    BusinessDate = 100,
    DataClearing = 101,
    NoEffect = 102,
    AuthorityCheck = 103,
    SystemParameters = 104,
    CountTable = 110,
    SmsBalance = 111,
    ImportSheet = 120,
    SelectFirstRow = 200,
    ExecWithParameters = 201,
    UpdateVersion = 300,
    UpdateFileList = 301,
    UpdateFile = 302,
};
} // namespace op

/// One operation: its code, what it does, the record it carries in StrList (null when it
/// carries none) and the record of each element of the array in MS (null when none).
struct OperationInfo {
    int code;
    const char* name;
    const RecordLayout* record = nullptr;
    const RecordLayout* detail = nullptr;
};

/// Every operation the dispatcher knows, in code order.
std::span<const OperationInfo> OperationCatalogue();
/// The operation of a code; nullptr when there is none.
const OperationInfo* FindOperation(int code);
/// The record of an operation's StrList; throws std::out_of_range when it has none.
const RecordLayout& OperationRecord(int code);

} // namespace fleet
