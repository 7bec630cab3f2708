#pragma once
// Demo data of vehicle use (approval flows, requests, dispatch orders), written after the
// office's master data.

#include "Database.h"

namespace fleet::host {

/// Adds two approval flows, thirty requests in every state and three months of dispatch
/// orders, open and returned, to the demo office. Throws DbError when a procedure refuses.
void FillDispatchDemo(db::Database& db);

} // namespace fleet::host
