#pragma once
// SetData operations of repairs, maintenance and insurance: 15, 18, 19 and 20.

namespace fleet::ops {

void RegisterRepairOperations();

} // namespace fleet::ops
