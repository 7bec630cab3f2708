#pragma once
// Migration 6: the view VLoginUser, the identifiers of the staff who hold a login. The
// users screen offers only staff without one; client statements may not name TLogin itself
// (it holds the credentials), so they read this view.

#include "Database.h"

namespace fleet::db {

void ApplyLoginUsersView(QSqlDatabase& db, Engine engine);

} // namespace fleet::db
