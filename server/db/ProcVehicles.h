#pragma once
// Procedures of the vehicle file: vehicles with their pictures (prTCar_Add, prTCar_Sel,
// prTCarID_Sel) and attachments (prTFile_Add, prTFile_Sel).

namespace fleet::db {

void RegisterVehicleProcedures();

} // namespace fleet::db
