#pragma once
// Procedures of the master data: the dictionary, business partners, repair items, brand
// and model entries, notes, status-board icons and the combo-box lists.

namespace fleet::db {

void RegisterMasterDataProcedures();

} // namespace fleet::db
