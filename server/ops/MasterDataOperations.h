#pragma once
// SetData operations of the master data: the dictionary so far.

namespace fleet::ops {

void RegisterMasterDataOperations();

} // namespace fleet::ops
