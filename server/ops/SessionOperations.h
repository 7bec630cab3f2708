#pragma once
// The session operations of SetData: 1 (login), 34 (password change), 100 (business
// date), and the client update files 300 (version), 301 (file list) and 302 (one file).

#include <QString>

namespace fleet::ops {

void RegisterSessionOperations();

/// The update folder: "ZaDivizu" in the server's home (TConn ProgramPath); empty when
/// the home is not set.
QString UpdateFolder();

} // namespace fleet::ops
