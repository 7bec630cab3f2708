#pragma once
// SetData operations of vehicle use: 25, 26, 31 (trips, plans, trip returns), 60 to 64
// (flows, signatures, requests, flow steps, returns against a request), 65 and 68
// (dispatch departure and return).

namespace fleet::ops {

void RegisterDispatchOperations();

} // namespace fleet::ops
