#pragma once
// The general vehicle lookup: the vehicles of the units and departments the signed-in user
// may see. Its code column is `CLCode`, the picker's fourth column, so a lookup field on it
// takes the code from the chosen row by name.

namespace fleet::client {

class TFrQuery;
class TLookupEdit;

/// The picker over the vehicles (`TableTag` "TCAR", `CodeCaption` "车辆").
void ConfigureVehiclePicker(TFrQuery& picker);

/// Makes a lookup field a vehicle lookup: the picker above, the chosen row's `车牌号` as the
/// text and its `CLCode` as the code.
void SetVehicleLookup(TLookupEdit& edit);

} // namespace fleet::client
