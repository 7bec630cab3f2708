#pragma once
// SetData operations of accidents, licences, violations, fees and supplies: 17, 21, 22, 24,
// 27 and 36.

namespace fleet::ops {

void RegisterCostOperations();

} // namespace fleet::ops
