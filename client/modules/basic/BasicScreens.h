#pragma once
// Registration of the master-data screens: the dictionary, the repair items, the staff file
// and the licence inspections, with the picker add dialogs of dictionary entries and staff.

namespace fleet::client {

/// Registers "TFrCode", "TFrJCWX", "TFrJCZY" and "TFrJZNJ", and the picker add dialogs of
/// the table tags "TCode" and "TZY".
void RegisterBasicScreens();

} // namespace fleet::client
