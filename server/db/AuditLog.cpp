/*
 * Records administration events in `TAuditLog` and lists them back. `AuditLog` inserts one row
 * inside a `Transaction` and reports any exception on standard error instead of passing it on.
 * `AuditProcedure` runs after a procedure has answered. It looks the name up in `kProcedures` and
 * builds the row's detail from the procedure name, optionally its arguments, and the answer's
 * third column. `AuditedOperation` gives the captions for SetData operation codes.
 * `RegisterAuditProcedures` exposes the read-only listing `prTAudit_Sel`, which joins each row to
 * `TZY` to show the user's name.
 */
#include "AuditLog.h"

#include "ProcAuthority.h"
#include "ProcedureKit.h"
#include "StatementRunner.h"
#include "Transaction.h"

#include <QDateTime>

#include <cstdio>

namespace fleet::db {

namespace {

/// The administration procedures the log records, with the caption of their changes.
/// The text-message account's arguments hold its password: none of them is recorded.
struct AuditedProcedure {
    // Matched against the called procedure's name without regard to case.
    const char* procedure;
    // Caption stored in the Action column of the row.
    const char16_t* action;
    // When false, only the procedure name and the answer's message reach the detail.
    bool withArguments;
};

// Scanned in order by AuditProcedure; the first name that matches is the one used.
constexpr AuditedProcedure kProcedures[] = {
    {"prTRoleAdd", u"角色", true},          {"prTZY_User", u"用户", true},
    {"prTURSel_Add", u"数据范围", true},    {"prTUserAuth_Save", u"用户权限", true},
    {"prTSysSet", u"参数设置", true},       {"prTDataClear", u"数据清理", true},
    {"prTSendSet_Add", u"短信设置", false},
};

// Long enough for a user's whole list of ticked codes to show what was granted.
constexpr int kDetailLimit = 2000;

// Local time to the second, in a form whose text order is its time order, so `ORDER BY a.Dt` and
// the day bounds of prTAudit_Sel compare correctly as text.
QString Now() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

/// Never a null QString: SQLite binds one as NULL.
QString Text(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

// Joins every argument with commas and no quoting: the arguments 'a', 'b' and '' give "a,b,".
QString ArgumentsText(const ProcedureContext& context) {
    QStringList values;
    for (int i = 0; i < context.argumentCount(); ++i)
        values << context.text(i);
    return values.join(QLatin1Char(','));
}

} // namespace

void AuditLog(Database& db, const AuditEntry& entry) {
    try {
        // The row is written and committed on its own, so the caller's own commit or rollback does
        // not decide whether the event is recorded.
        Transaction transaction(db);
        Statement insert(db, QStringLiteral("INSERT INTO TAuditLog (Dt, ZYID, UserName, Address, "
                                            "Action, Detail, Result) VALUES (:Dt, :U, :N, :A, "
                                            ":Action, :Detail, :R)"));
        insert.bind(QStringLiteral("Dt"), Now());
        // An entry without a user takes the session's user identifier; the same fallback applies
        // to the address below.
        insert.bind(QStringLiteral("U"), Text(entry.user.isEmpty() ? db.userId() : entry.user));
        insert.bind(QStringLiteral("N"), Text(entry.userName));
        insert.bind(QStringLiteral("A"),
                    Text(entry.address.isEmpty() ? db.clientAddress() : entry.address));
        insert.bind(QStringLiteral("Action"), Text(entry.action));
        // Longer details are cut to their first 2000 characters.
        insert.bind(QStringLiteral("Detail"), Text(entry.detail.left(kDetailLimit)));
        // Stored as 1 or 0; prTAudit_Sel shows 1 as success and anything else as refused.
        insert.bind(QStringLiteral("R"), entry.succeeded ? 1 : 0);
        insert.exec();
        transaction.commit();
    } catch (const std::exception& e) {
        // Only exceptions derived from std::exception are caught here; the action is printed so
        // the lost event can still be identified.
        std::fprintf(stderr, "fleetserver: the audit log could not record %s: %s\n",
                     entry.action.toUtf8().constData(), e.what());
    }
}

void AuditProcedure(const ProcedureContext& context, const QString& procedure,
                    const ResultSet& answer) {
    // Sessions without a user identifier, such as the server's own tools, leave no row.
    if (context.userId.isEmpty()) return;
    for (const AuditedProcedure& audited : kProcedures) {
        if (procedure.compare(QLatin1String(audited.procedure), Qt::CaseInsensitive) != 0) continue;
        // A procedure signals refusal by a first cell of "-1", surrounding spaces ignored. An
        // empty answer counts as success.
        const bool refused =
            !answer.isEmpty() && answer.value(0, 0).toString().trimmed() == QStringLiteral("-1");
        QString detail = QLatin1String(audited.procedure);
        if (audited.withArguments) detail += QLatin1Char(' ') + ArgumentsText(context);
        // With at least three columns, the first row's third cell is appended after a full-width
        // colon, giving e.g. "prTRoleAdd a,b：message".
        if (answer.columnCount() >= 3)
            detail += QStringLiteral("：") + answer.value(0, 2).toString();
        // User, address and login name are left empty, so AuditLog fills user and address from the
        // session.
        AuditLog(context.db, {QString::fromUtf16(audited.action), detail, !refused});
        return;
    }
}

// Operations 5 and 201 share one caption; every code not listed gives nullptr.
const char* AuditedOperation(int operation) {
    switch (operation) {
    case 2:
        return "角色";
    case 3:
        return "角色权限";
    case 4:
        return "用户角色";
    case 5:
    case 201:
        return "执行语句";
    case 53:
        return "短信设置";
    case 101:
        return "数据清理";
    case 104:
        return "参数设置";
    default:
        return nullptr;
    }
}

namespace {

// prTAudit_Sel 'keyword','user','from','to' -> 编号, 时间, 用户, 登录名, 地址, 操作, 内容, 结果:
// the log, newest first; the keyword is looked for in the user, login name, address, action
// and detail, the period bounds the day.
ResultSet PrTAuditSel(ProcedureContext& c) {
    // A session without the right gets the refusal as its answer and no query runs.
    if (auto refused = RefuseWithoutRight(c, "prTAudit_Sel")) return *refused;
    // Arguments 2 and 3 are the period; a null date is passed on unchanged, so that bound stays
    // null.
    const QVariant from = proc::DateValue(proc::Arg(c, 2));
    const QVariant to = proc::DateValue(proc::Arg(c, 3));
    return proc::ListQuery(
               QStringLiteral(
                   "SELECT a.AuditID AS 编号, a.Dt AS 时间, "
                   "CASE WHEN coalesce(z.ZYName, '') = '' THEN a.ZYID ELSE z.ZYName END AS 用户, "
                   "a.UserName AS 登录名, a.Address AS 地址, a.Action AS 操作, a.Detail AS 内容, "
                   "CASE WHEN a.Result = 1 THEN '成功' ELSE '拒绝' END AS 结果 "
                   "FROM TAuditLog a LEFT JOIN TZY z ON z.ZYCode = a.ZYID"))
        .keyword(proc::Arg(c, 0),
                 {"a.ZYID", "z.ZYName", "a.UserName", "a.Address", "a.Action", "a.Detail"})
        .period("a.Dt", from.isNull() ? from : from.toString() + QStringLiteral(" 00:00:00"),
                to.isNull() ? to : to.toString() + QStringLiteral(" 23:59:59"))
        .open(c.db, QStringLiteral("a.Dt DESC, a.AuditID DESC"));
}

} // namespace

// Registered as read-only.
void RegisterAuditProcedures() {
    RegisterProcedure(QStringLiteral("prTAudit_Sel"), PrTAuditSel, ProcedureAccess::ReadOnly);
}

} // namespace fleet::db
