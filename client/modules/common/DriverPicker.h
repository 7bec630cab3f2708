#pragma once
// The driver lookup: the employed drivers of the units and departments the signed-in user
// may see. Its code column is `JSCode`, not the picker's third column, so a lookup field
// on it takes the code from the chosen row by name.

namespace fleet::client {

class TFrQuery;
class TLookupEdit;

/// The picker over the drivers (`TableTag` "TJSY", `CodeCaption` "驾驶员").
void ConfigureDriverPicker(TFrQuery& picker);

/// Makes a lookup field a driver lookup: the picker above, the chosen row's `驾驶员` as the
/// text and its `JSCode` as the code.
void SetDriverLookup(TLookupEdit& edit);

} // namespace fleet::client
