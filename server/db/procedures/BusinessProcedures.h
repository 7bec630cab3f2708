#pragma once
// The business procedures, one source file per area; `RegisterBusinessProcedures` is the
// one list of them that the procedure registry installs.

namespace fleet::db {

void RegisterBasicProcedures();     // dictionary, partners, repair items, brands, notes, icons
void RegisterVehicleProcedures();   // vehicles and attachments
void RegisterPeopleProcedures();    // staff, drivers, licence inspections
void RegisterDispatchProcedures();  // dispatch orders, trips, the dispatch centre's lists
void RegisterRequestProcedures();   // vehicle-use requests, approval flows, signatures
void RegisterRepairProcedures();    // repairs with items, maintenance, second-level maintenance
void RegisterInsuranceProcedures(); // insurance policies with their items
void RegisterFuelProcedures();      // refuellings, fuel cards, recharges
void RegisterCostProcedures();      // accidents, licences, violations, fees, supplies
void RegisterDeleteByIdProcedure(); // prTDeleteID: the areas register their table numbers
void RegisterSmsProcedures();       // the text-message account, queue and log
void RegisterImportProcedures();    // what the workbook import writes through
void RegisterReportProcedures();    // the reports (prQ…)
void RegisterReminderProcedures();  // the expiry reminders
void RegisterTaskProcedures();      // a vehicle's or driver's month day by day

inline void RegisterBusinessProcedures() {
    RegisterBasicProcedures();
    RegisterVehicleProcedures();
    RegisterPeopleProcedures();
    RegisterDispatchProcedures();
    RegisterRequestProcedures();
    RegisterRepairProcedures();
    RegisterInsuranceProcedures();
    RegisterFuelProcedures();
    RegisterCostProcedures();
    RegisterDeleteByIdProcedure();
    RegisterSmsProcedures();
    RegisterImportProcedures();
    RegisterReportProcedures();
    RegisterReminderProcedures();
    RegisterTaskProcedures();
}

} // namespace fleet::db
