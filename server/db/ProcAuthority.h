#pragma once
// Authority: the check whether a user holds an authority code (through a user row or a
// role of the user, TURQX/TUR), the table of administration rights, and the procedures
// of the users, roles and authority screens: `prTCheckAuth`, `prTAuthItems`,
// `prTAuth_Sel`, `prTAuthUser_Sel`, `prTRole_Sel`, `prTRoleAdd`, `prTZY_User`,
// `prTURSel_Add`, `prTUserAuth_Save`.

#include "Procedures.h"

#include <QString>

#include <array>
#include <optional>
#include <span>

namespace fleet::db {

/// True when the user holds the code: the administrator (`AdministratorId`) always; any
/// other user while the login is active and a user row or a row of one of the user's
/// roles grants the code ticked or partly ticked.
bool HoldsAuthority(Database& db, const QString& userId, const QString& code);

/// What administers the system and the authority codes of the screens that send it;
/// holding any one of a row's codes admits. The client checks these too, but a client
/// is no guard: the server checks each SetData operation before its handler runs, and
/// each procedure when it runs for a signed-in session (operation 200 reaches
/// procedures by their call form).
struct AdministrationRight {
    int operation;         // SetData code; 0 when only statements reach it
    const char* procedure; // the procedure that does the work; nullptr for none
    std::array<const char*, 2> authorities;
};

/// The one table of administration rights.
std::span<const AdministrationRight> AdministrationRights();

/// True when the user holds one of the right's codes; a check that cannot run refuses.
bool HoldsRight(Database& db, const QString& userId, const AdministrationRight& right);

/// The refusal of something the user holds no authority for.
QString NoAuthorityMessage();

/// For a procedure of the table run by a signed-in session: the refusal answer when the
/// session's user holds none of its codes. Nothing for everyone else (the server's own
/// tools run without a session user).
std::optional<ResultSet> RefuseWithoutRight(const ProcedureContext& context, const char* procedure);

/// Registers the procedures of this area; the procedure registry calls it.
void RegisterAuthorityProcedures();

} // namespace fleet::db
