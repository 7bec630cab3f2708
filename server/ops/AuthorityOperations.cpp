/*
 * Installs the authority operations (roles, role rights, user roles, authority check) and puts a
 * right check in front of registered handlers. GuardOperations moves each handler into a static
 * table and installs Guarded in its place. Guarded finds the real handler by the code in OpZT,
 * refuses and audits when the session user lacks the right, and otherwise runs it, auditing the
 * two replacing operations. The replacing handlers work in one transaction and answer 1 or -1 in
 * OpZT, with a message in MS.
 */
#include "AuthorityOperations.h"

#include "AuditLog.h"
#include "DataPacketBuilder.h"
#include "ProcAuthority.h"
#include "ServerTexts.h"
#include "StatementRunner.h"
#include "Transaction.h"
#include "UnDBServer.h"
#include "UnSetData.h"
#include "WriteOperation.h"
#include "WriteRights.h"

#include <stdexcept>

namespace fleet::ops {

namespace {

// Text for the wire, converted through QString::toStdString.
Variant WireText(const QString& s) {
    return Variant(s.toStdString());
}

/// The handlers the authority check stands in front of, by operation code; written once
/// while the handlers are installed.
std::map<int, OperationHandler>& GuardedHandlers() {
    // A function-local static, built on first use.
    static std::map<int, OperationHandler> handlers;
    return handlers;
}

// The handler installed for every guarded code; OpZT still holds the code on entry.
void Guarded(TDBServer& session, Variant& OpZT, Variant& StrList, Variant& MS) {
    // The handler later replaces OpZT with its result, so the code is read first.
    const int code = static_cast<int>(OpZT.toInt());
    const auto handler = GuardedHandlers().find(code);
    const char* audited = db::AuditedOperation(code);
    // Refused when no real handler is known for the code, or when the code needs a right the user
    // does not hold. Only codes that have an audit name are logged.
    if (handler == GuardedHandlers().end() ||
        !(db::RunsWithoutRight(code) ||
          db::MayRunOperation(session.database(), session.userId(), code))) {
        OpZT = Variant(-1);
        MS = WireText(db::NoAuthorityMessage());
        if (audited)
            db::AuditLog(session.database(),
                         {QString::fromUtf8(audited),
                          QStringLiteral("操作 %1：%2").arg(code).arg(db::NoAuthorityMessage()),
                          false});
        return;
    }
    handler->second(session, OpZT, StrList, MS);
    // The others run a procedure, which records itself.
    if (code == op::RoleAuthority || code == op::UserRoles) {
        // Success is judged by the 1 the handler leaves in OpZT; the user roles entry also logs
        // StrList, the user.
        const bool done = OpZT.toInt() == 1;
        db::AuditLog(session.database(),
                     {QString::fromUtf8(audited),
                      QStringLiteral("操作 %1 %2：%3")
                          .arg(code)
                          .arg(QString::fromStdString(code == op::UserRoles ? StrList.toText()
                                                                            : std::string()))
                          .arg(QString::fromStdString(MS.toText())),
                      done});
    }
}

void MaintainRole(TDBServer& session, Variant& OpZT, Variant& StrList, Variant& MS) {
    // Built once, on the first call.
    static const WriteOperation write{op::Role, "prTRoleAdd :op,:RoCode,:RoName"};
    RunWriteOperation(session, write, OpZT, StrList, MS);
}

// Operation 3: the role's whole set is replaced in one transaction, so a failing item
// leaves the previous set as it was.
void ReplaceRoleAuthority(TDBServer& session, Variant& OpZT, Variant& StrList, Variant& MS) {
    // Stays -1 unless every step below succeeds.
    OpZT = Variant(-1);
    Record head(TRoleAuthHead);
    // A result of 1 means the head could not be read as a record.
    if (VariantToRecord(StrList, head) == 1) {
        MS = WireText(MsgBadRecord());
        return;
    }
    try {
        std::vector<Record> items;
        if (VariantToRecords(MS, TRoleAuthItem, items) == 1)
            throw std::invalid_argument("the authority items are not an array of records");
        db::Database& db = session.database();
        const QString role = QString::fromStdString(head.text("URCode")).trimmed();
        db::Transaction transaction(db);
        db::Statement known(db,
                            QStringLiteral("select RoCode from dbo.tRole where RoCode=:URCode"));
        known.bind(QStringLiteral("URCode"), role);
        // An empty or unknown role throws, and the catch below reports failure.
        if (role.isEmpty() || known.open().isEmpty()) throw std::invalid_argument("no such role");
        // Only the role's rows with ZT = 2 are removed; the new rows are inserted with ZT = 2.
        db::Statement remove(db, QStringLiteral("Delete dbo.TURQX where ZT=2 and URCode=:URCode"));
        remove.bind(QStringLiteral("URCode"), role);
        remove.exec();
        for (const Record& item : items) {
            const QString state = QString::fromStdString(item.text("TreeState")).trimmed();
            // A single bad state aborts the whole set, before the commit.
            if (state != QStringLiteral("2") && state != QStringLiteral("3"))
                throw std::invalid_argument("a tick state is neither 2 nor 3");
            db::Statement insert(db, QStringLiteral("insert into dbo.TURQX (URCode,QXID,TreeState,"
                                                    "ZT) Values(:URCode,:QXID,:TreeState,2)"));
            // The item's fields are bound first; the role and the trimmed state then override
            // them.
            BindRecordFields(insert, item);
            insert.bind(QStringLiteral("URCode"), role);
            insert.bind(QStringLiteral("TreeState"), state);
            insert.exec();
        }
        transaction.commit();
        MS = WireText(MsgOperationDone());
        OpZT = Variant(1);
    } catch (const std::exception&) {
        OpZT = Variant(-1);
        MS = WireText(MsgOperationFailed());
    }
}

// Operation 4: the user's memberships are replaced in one transaction; every row takes
// a fresh identifier inside it.
void ReplaceUserRoles(TDBServer& session, Variant& OpZT, Variant& StrList, Variant& MS) {
    OpZT = Variant(-1);
    try {
        std::vector<Record> roles;
        if (VariantToRecords(MS, TRoleRec, roles) == 1)
            throw std::invalid_argument("the roles are not an array of records");
        db::Database& db = session.database();
        const QString user = QString::fromStdString(StrList.toText()).trimmed();
        db::Transaction transaction(db);
        db::Statement remove(db, QStringLiteral("delete dbo.TUR where ZYID=:ZYID"));
        remove.bind(QStringLiteral("ZYID"), user);
        remove.exec();
        for (const Record& role : roles) {
            // One identifier per inserted row; an empty answer throws and aborts the whole
            // replacement.
            db::Statement next(db, QStringLiteral("PrTableID_Sel :Field,:ZT"));
            next.bind(QStringLiteral("Field"), QStringLiteral("TUR"));
            next.bind(QStringLiteral("ZT"), QVariant(true));
            const db::ResultSet id = next.open();
            if (id.isEmpty()) throw db::DbError("PrTableID_Sel answered no identifier");
            db::Statement insert(
                db,
                QStringLiteral("insert into dbo.TUR(URID,ZYID,RoID)  Values(:URID,:ZYID,:RoID)"));
            insert.bind(QStringLiteral("URID"), ValueText(id.value(0, 0)));
            insert.bind(QStringLiteral("ZYID"), user);
            insert.bind(QStringLiteral("RoID"),
                        QString::fromStdString(role.text("RoCode")).trimmed());
            insert.exec();
        }
        transaction.commit();
        MS = WireText(MsgOperationDone());
        OpZT = Variant(1);
    } catch (const std::exception&) {
        OpZT = Variant(-1);
        MS = WireText(MsgOperationFailed());
    }
}

// Operation 103 answers for the session's own user, whatever identifier the client sends:
// the client's copy may be cut, and no one asks on another's behalf.
void CheckAuthority(TDBServer& session, Variant& OpZT, Variant&, Variant& MS) {
    // Defaults to text "0"; the answer is the first column of prTCheckAuth's first row, and any
    // error gives "0".
    OpZT = Variant("0");
    try {
        db::Statement query(session.database(), QStringLiteral("prTCheckAuth :UserID,:AuthID"));
        // The user comes from the session and not from the request.
        query.bind(QStringLiteral("UserID"), session.userId());
        query.bind(QStringLiteral("AuthID"), QString::fromStdString(MS.toText()));
        const db::ResultSet rows = query.open();
        if (!rows.isEmpty() && rows.columnCount() > 0) OpZT = WireText(ValueText(rows.value(0, 0)));
    } catch (const std::exception&) {
        OpZT = Variant("0");
    }
}

} // namespace

void RegisterAuthorityOperations() {
    RegisterOperation(op::Role, MaintainRole);
    RegisterOperation(op::RoleAuthority, ReplaceRoleAuthority);
    RegisterOperation(op::UserRoles, ReplaceUserRoles);
    RegisterOperation(op::AuthorityCheck, CheckAuthority);
}

// Handlers that are already Guarded are skipped, so a second call does not overwrite the table
// with the guard itself.
void GuardOperations(std::map<int, OperationHandler>& handlers) {
    for (auto& [code, handler] : handlers) {
        if (handler == Guarded) continue;
        GuardedHandlers()[code] = handler;
        handler = Guarded;
    }
}

} // namespace fleet::ops
