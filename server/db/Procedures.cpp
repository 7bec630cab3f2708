/*
 * Keeps the process-wide procedure registry and runs its entries. Registrations fill one
 * mutex-guarded Registry. FindProcedure and RegisteredProcedures first load the core set once,
 * then look names up by their lower-ASCII key. RunProcedure picks a transaction mode from the call
 * and the procedure's access, checks write rights, runs the function, commits and then audits
 * writes.
 */
#include "Procedures.h"

#include "AuditLog.h"
#include "BusinessProcedures.h"
#include "Dialect.h"
#include "ProcAuthority.h"
#include "ProcSession.h"
#include "ProcSystem.h"
#include "ProcTableId.h"
#include "Transaction.h"
#include "WriteRights.h"

#include <QHash>

#include <memory>
#include <mutex>

namespace fleet::db {

namespace {

QString Key(QStringView name) {
    return LowerAscii(name);
}

struct Registry {
    std::mutex mutex;
    // Entries are never removed, so a pointer handed out stays valid; a replaced
    // procedure keeps its old entry alive until the end of the process.
    QHash<QString, std::shared_ptr<const ProcedureInfo>> byName;
    // all holds every entry ever registered, replaced ones included, which is what keeps old
    // pointers alive; byName holds only the latest entry per key.
    std::vector<std::shared_ptr<const ProcedureInfo>> all;
};

void Insert(Registry& r, const QString& name, Procedure function, ProcedureAccess access) {
    auto info =
        std::make_shared<const ProcedureInfo>(ProcedureInfo{name, std::move(function), access});
    r.all.push_back(info);
    r.byName.insert(Key(name), info);
}

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

/// The procedures of this library register here, not from static objects, so that
/// linking the static library never drops them.
void EnsureCoreProcedures() {
    static std::once_flag once;
    // call_once makes concurrent first lookups register the core set exactly once, before anyone
    // reads the registry.
    std::call_once(once, [] {
        RegisterTableIdProcedures();
        RegisterSessionProcedures();
        RegisterAuthorityProcedures();
        RegisterSystemProcedures();
        RegisterBusinessProcedures();
        RegisterAuditProcedures();
    });
}

} // namespace

void RegisterProcedure(const QString& name, Procedure function, ProcedureAccess access) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    Insert(r, name, std::move(function), access);
}

const ProcedureInfo* FindProcedure(QStringView name) {
    // Called before taking the lock, because the core registrations take the same non-recursive
    // mutex through RegisterProcedure.
    EnsureCoreProcedures();
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.constFind(Key(name));
    return it == r.byName.cend() ? nullptr : it->get();
}

std::vector<const ProcedureInfo*> RegisteredProcedures() {
    EnsureCoreProcedures();
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::vector<const ProcedureInfo*> all;
    // Built from byName, so a replaced procedure appears only once, in no particular order.
    for (const auto& info : r.byName)
        all.push_back(info.get());
    return all;
}

ProcedureContext::ProcedureContext(Database& database, QVariantList values, QStringList names)
    : db(database), userId(database.userId()), values_(std::move(values)),
      names_(std::move(names)) {
    // Pads names with empty strings so that each value has a name slot; empty names never match a
    // name lookup.
    while (names_.size() < values_.size())
        names_.append(QString());
}

QVariant ProcedureContext::arg(int index) const {
    return index >= 0 && index < values_.size() ? values_[index] : QVariant();
}

QVariant ProcedureContext::arg(QStringView name) const {
    for (qsizetype i = 0; i < names_.size(); ++i)
        if (!names_[i].isEmpty() && SameWord(names_[i], name)) return values_[i];
    return QVariant();
}

bool ProcedureContext::hasArg(QStringView name) const {
    for (const QString& n : names_)
        if (!n.isEmpty() && SameWord(n, name)) return true;
    return false;
}

QString ProcedureContext::text(int index) const {
    const QVariant v = arg(index);
    return v.isNull() ? QString() : v.toString().trimmed();
}

QString ProcedureContext::text(QStringView name) const {
    const QVariant v = arg(name);
    return v.isNull() ? QString() : v.toString().trimmed();
}

ResultSet RunProcedure(Database& db, const ProcedureInfo& procedure, QVariantList values,
                       QStringList names, bool readOnly) {
    if (readOnly && procedure.access != ProcedureAccess::ReadOnly)
        throw DbError(QStringLiteral("procedure %1 changes data and cannot run read-only")
                          .arg(procedure.name));
    // A read-only call runs in ReadOnly mode, a ReadOnly procedure otherwise runs in Read mode,
    // and anything else runs in Write mode.
    const Transaction::Mode mode = readOnly ? Transaction::Mode::ReadOnly
                                   : procedure.access == ProcedureAccess::ReadOnly
                                       ? Transaction::Mode::Read
                                       : Transaction::Mode::Write;
    Transaction transaction(db, mode);
    ProcedureContext context(db, std::move(values), std::move(names));
    const bool writes = procedure.access == ProcedureAccess::Write;
    // A refused write returns its refusal answer without running the function or committing.
    if (writes)
        if (auto refused = RefuseWriteWithoutRight(context, procedure.name)) return *refused;
    try {
        ResultSet result = procedure.function(context);
        // Auditing happens only after a successful commit; an exception from the function or from
        // the commit skips it.
        transaction.commit();
        if (writes) AuditProcedure(context, procedure.name, result);
        return result;
    } catch (const DbError&) {
        throw;
    } catch (const std::exception& e) {
        // Other standard exceptions leave as DbError carrying their message, with the transaction
        // left uncommitted.
        throw DbError(QString::fromUtf8(e.what()));
    }
}

ResultSet StatusAnswer(const QString& status, const QString& key, const QString& message) {
    ResultSet result({QStringLiteral("Status"), QStringLiteral("Key"), QStringLiteral("Message")});
    result.addRow({status, key, message});
    return result;
}

} // namespace fleet::db
