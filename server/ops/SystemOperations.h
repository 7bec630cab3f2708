#pragma once
// The system administration operations of SetData: 101 (data clearing) and 104
// (system parameters).

namespace fleet::ops {

void RegisterSystemOperations();

} // namespace fleet::ops
