#pragma once
// The table of business write rights, beside the administration rights (`ProcAuthority.h`):
// every SetData write, every write procedure a statement can reach and every `prTDeleteID`
// table, with the authority codes of the screens that send it. The client checks these
// codes too, but a modified client is no guard: the server checks each operation before
// its handler runs and each procedure when it runs for a signed-in session.

#include "Procedures.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace fleet::db {

struct WriteRight {
    int operation;           // SetData code; 0 when only statements reach it
    const char* procedure;   // the procedure that writes; nullptr for none
    int deleteTable;         // the `prTDeleteID` table number; 0 for none
    const char* authorities; // the screens' codes, blank-separated; holding one admits
};

/// The one table of business write rights.
std::span<const WriteRight> WriteRights();

/// The codes of a row.
QStringList WriteRightCodes(const WriteRight& right);

/// True when the user holds one of `codes`; a check that cannot run refuses.
bool HoldsAnyAuthority(Database& db, const QString& userId, const QStringList& codes);

/// The codes that admit the SetData operation (empty when the table has no row for it).
QStringList OperationWriteCodes(int operation);

/// For a write procedure run by a signed-in session: the refusal answer when the user holds
/// none of the codes of the rows naming it. Nothing for procedures the table does not name
/// and for the server's own tools (no session user).
std::optional<ResultSet> RefuseWriteWithoutRight(const ProcedureContext& context,
                                                 const QString& procedure);

/// The same for a `prTDeleteID` table number; a number the table does not name is refused.
std::optional<ResultSet> RefuseDeleteWithoutRight(const ProcedureContext& context, int table);

} // namespace fleet::db
