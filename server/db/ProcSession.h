#pragma once
// Sign-in and password procedures: `prTLogin` (user name and password digest -> user
// identifier, message, management level) and `prTPWD` (password change).

namespace fleet::db {

/// Registers `prTLogin` and `prTPWD`; the procedure registry calls it.
void RegisterSessionProcedures();

} // namespace fleet::db
