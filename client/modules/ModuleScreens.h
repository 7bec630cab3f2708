#pragma once
// The business screens of the client.

namespace fleet::client {

/// Registers every business screen with the screen registry and the lookup picker's add
/// dialogs. Called once at start-up, before the main window is built.
void RegisterModuleScreens();

} // namespace fleet::client
