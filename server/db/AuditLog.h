#pragma once
// The audit log `TAuditLog`: sign-ins (granted and refused) and changes to the system's
// administration (users, roles, authority, parameters, data clearing, restores, imports),
// each with who, from where, when and whether it was done. Administrators list and print it
// through `prTAudit_Sel`.

#include "Procedures.h"

#include <QString>

namespace fleet::db {

/// One audited event. An empty user or address is taken from the session on the database.
struct AuditEntry {
    QString action; // what kind of change, as the log shows it: 登录, 用户, 数据导入 ...
    QString detail; // what was done, never a password or key
    bool succeeded = true; // false: refused or failed
    QString user = {};     // the acting user's identifier
    QString address = {};  // the client's address
    QString userName = {}; // the login name as typed (sign-ins)
};

/// Writes one row of the audit log in its own transaction (a savepoint inside a caller's).
/// Never throws: an entry that cannot be written is reported on standard error.
void AuditLog(Database& db, const AuditEntry& entry);

/// After an administration procedure ran for a signed-in session: its audit row, from its
/// arguments and answer. Nothing for other procedures and for the server's own tools.
void AuditProcedure(const ProcedureContext& context, const QString& procedure,
                    const ResultSet& answer);

/// The caption under which an administration SetData operation is audited (its refusals;
/// for 3 a role's authority and 4 a user's roles, which run no procedure, also its results);
/// nullptr for codes not audited.
const char* AuditedOperation(int operation);

/// Registers `prTAudit_Sel 'keyword','user','from','to'`: the log, newest first.
void RegisterAuditProcedures();

} // namespace fleet::db
