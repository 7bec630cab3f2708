#pragma once
// The table of business write rights, beside the administration rights (`ProcAuthority.h`):
// every SetData write, every write procedure a statement can reach and every `prTDeleteID`
// table, with the authority codes of the screens that send it. The client checks these
// codes too, but a modified client is no guard: the server checks each operation before
// its handler runs and each procedure when it runs for a signed-in session. What needs no
// code is listed as such (`WithoutRights`); an operation, write procedure or delete table
// that none of the tables names is refused to every user but the administrator (who holds
// every right), so a new one cannot slip through unchecked.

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

/// An operation or write procedure that runs without an authority code, and why.
struct WithoutRight {
    int operation;         // SetData code; 0 for a procedure
    const char* procedure; // nullptr for an operation
    const char* why;
};

/// What needs no authority code: sign-in, reads, the user's own password, the identifier
/// counters, and the calls whose procedures are checked one by one.
std::span<const WithoutRight> WithoutRights();

/// Whether the operation is listed as needing no right (it may need no database either).
bool RunsWithoutRight(int operation);

/// Whether the user holds one of the codes of the operation's administration or write right;
/// for a code neither table names, only the administrator does.
bool MayRunOperation(Database& db, const QString& userId, int operation);

/// The codes of a row.
QStringList WriteRightCodes(const WriteRight& right);

/// True when the user holds one of `codes`; a check that cannot run refuses.
bool HoldsAnyAuthority(Database& db, const QString& userId, const QStringList& codes);

/// The codes that admit the SetData operation (empty when the table has no row for it).
QStringList OperationWriteCodes(int operation);

/// For a write procedure run by a signed-in session: the refusal answer when the user holds
/// none of the codes of the rows naming it, or when no table names it and the user is not
/// the administrator (the administration procedures check their own rights). Nothing for the
/// server's own tools (no session user).
std::optional<ResultSet> RefuseWriteWithoutRight(const ProcedureContext& context,
                                                 const QString& procedure);

/// The same for a `prTDeleteID` table number; a number the table does not name is refused to
/// all but the administrator.
std::optional<ResultSet> RefuseDeleteWithoutRight(const ProcedureContext& context, int table);

} // namespace fleet::db
