#pragma once
// Procedures of the master data: the dictionary so far.

namespace fleet::db {

void RegisterMasterDataProcedures();

} // namespace fleet::db
