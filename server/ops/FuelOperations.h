#pragma once
// SetData operations of fuel: 23 refuelling, 28 fuel card, 29 recharge.

namespace fleet::ops {

void RegisterFuelOperations();

} // namespace fleet::ops
