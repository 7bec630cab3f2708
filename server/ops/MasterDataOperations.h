#pragma once
// SetData operations of the master data: 10 to 14, 16, 30, 32, 33, 35 and 37.

namespace fleet::ops {

void RegisterMasterDataOperations();

} // namespace fleet::ops
