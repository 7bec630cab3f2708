#pragma once
// Stored procedures written in C++: a registry by name (ASCII case ignored). A call-form
// statement text runs the procedure of its name; each run is one transaction (a
// savepoint inside a caller's transaction).

#include "StatementRunner.h"

#include <functional>
#include <vector>

namespace fleet::db {

/// Whether a procedure only reads; read-only ones may answer ResultData and the
/// read-only operations, and run under the engine's read-only guard there.
enum class ProcedureAccess { ReadOnly, Write };

/// What a procedure sees: the connection, its arguments and the session's user.
class ProcedureContext {
public:
    ProcedureContext(Database& db, QVariantList values, QStringList names);

    Database& db;
    /// The signed-in user of the session (empty when nobody is signed in).
    QString userId;

    int argumentCount() const { return int(values_.size()); }
    /// Argument by position; a null QVariant past the end.
    QVariant arg(int index) const;
    /// Argument by parameter name, ignoring ASCII case; null when absent.
    QVariant arg(QStringView name) const;
    bool hasArg(QStringView name) const;
    /// Argument as trimmed text ("" for NULL).
    QString text(int index) const;
    QString text(QStringView name) const;

private:
    QVariantList values_;
    QStringList names_; // empty where the argument was a literal
};

using Procedure = std::function<ResultSet(ProcedureContext&)>;

struct ProcedureInfo {
    QString name;
    Procedure function;
    ProcedureAccess access = ProcedureAccess::Write;
};

/// Registers (or replaces) a procedure. Register before connections are served.
void RegisterProcedure(const QString& name, Procedure function,
                       ProcedureAccess access = ProcedureAccess::Write);
/// The procedure of that name (ASCII case ignored), or nullptr.
const ProcedureInfo* FindProcedure(QStringView name);
/// Every procedure registered now, one per name (what the authority tables are checked
/// against).
std::vector<const ProcedureInfo*> RegisteredProcedures();

/// Runs a procedure in its own transaction or savepoint; an exception rolls it back
/// and leaves as DbError. `readOnly` runs it under the engine's read-only guard.
ResultSet RunProcedure(Database& db, const ProcedureInfo& procedure, QVariantList values,
                       QStringList names, bool readOnly = false);

/// The answer row of a write procedure: status ("-1" = refused), key, message.
ResultSet StatusAnswer(const QString& status, const QString& key, const QString& message);

/// Registers a procedure from a static object in the file that defines it. The file
/// must be linked into the program (a static library drops unreferenced objects).
struct ProcedureRegistrar {
    ProcedureRegistrar(const QString& name, Procedure function,
                       ProcedureAccess access = ProcedureAccess::Write) {
        RegisterProcedure(name, std::move(function), access);
    }
};

} // namespace fleet::db
