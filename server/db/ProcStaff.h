#pragma once
// Procedures of the people: staff (prTZY_Add, prTZY_Sel), drivers with their pictures
// (prTSJ_Add, prTSJ_Sel, prTSJid_Sel) and driver licence inspections (prTJZNJ_Add,
// prTJZNJ_Sel).

namespace fleet::db {

void RegisterStaffProcedures();

} // namespace fleet::db
