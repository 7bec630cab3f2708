#include "ProcSession.h"

#include "PasswordHash.h"
#include "Procedures.h"
#include "StatementRunner.h"
#include "Transaction.h"

namespace fleet::db {

namespace {

const QString kRefused = QStringLiteral("-1");

/// The password columns of one login, or nothing when there is no such login.
std::optional<StoredPassword> ReadPassword(const ResultSet& rows, int first) {
    if (rows.isEmpty()) return std::nullopt;
    return StoredPassword{rows.value(0, first).toString(), rows.value(0, first + 1).toString(),
                          rows.value(0, first + 2).toString()};
}

void StorePassword(Database& db, const QString& userId, const StoredPassword& stored) {
    Statement st(db, QStringLiteral("UPDATE TLogin SET Pass = :P, Salt = :S, HashKind = :K "
                                    "WHERE ZYID = :U"));
    st.bind(QStringLiteral("P"), stored.pass);
    st.bind(QStringLiteral("S"), stored.salt);
    st.bind(QStringLiteral("K"), stored.hashKind);
    st.bind(QStringLiteral("U"), userId);
    st.exec();
}

ResultSet LoginAnswer(const QString& userId, const QString& message, int level) {
    ResultSet result(
        {QStringLiteral("UserID"), QStringLiteral("Message"), QStringLiteral("ManageLevel")});
    result.addRow({userId, message, level});
    return result;
}

/// The management level of TLogin.BZ ("1", "2", "3"); anything else counts as the lowest.
int ManageLevel(const QVariant& bz) {
    bool ok = false;
    const int level = bz.toString().trimmed().toInt(&ok);
    return ok && level >= 0 && level <= 3 ? level : 3;
}

// prTLogin :ZYName,:Pass. The name is the staff member's name (TZY.ZYName) of a login.
ResultSet PrTLogin(ProcedureContext& context) {
    const QString name = context.text(0);
    const QString digest = context.text(1);
    Statement find(context.db,
                   QStringLiteral("SELECT l.ZYID, l.Pass, l.Salt, l.HashKind, l.BZ, l.ZT, z.ZT "
                                  "FROM TLogin l JOIN TZY z ON z.ZYCode = l.ZYID "
                                  "WHERE z.ZYName = :N"));
    find.bind(QStringLiteral("N"), name);
    const ResultSet rows = name.isEmpty() ? ResultSet() : find.open();
    const std::optional<StoredPassword> stored = ReadPassword(rows, 1);
    if (!stored) return LoginAnswer(kRefused, QStringLiteral("用户名不存在！"), 0);
    const QString userId = rows.value(0, 0).toString().trimmed();
    if (rows.value(0, 5).toInt() != 1 || rows.value(0, 6).toInt() != 1)
        return LoginAnswer(kRefused, QStringLiteral("该用户已被禁用,请与管理员联系！"), 0);
    const PasswordMatch match = CheckPasswordDigest(digest, *stored);
    if (match == PasswordMatch::No) return LoginAnswer(kRefused, QStringLiteral("密码错误！"), 0);
    if (match == PasswordMatch::YesPlain) {
        // Best effort: when the write cannot be had now, the next sign-in does it.
        try {
            Transaction savepoint(context.db); // a failed write leaves the sign-in usable
            StorePassword(context.db, userId, HashPasswordDigest(digest));
            savepoint.commit();
        } catch (const DbError&) {
        }
    }
    return LoginAnswer(userId, QStringLiteral("登录成功！"), ManageLevel(rows.value(0, 4)));
}

// prTPWD :UserID,:UserOldPW,:UserNewPW. A session changes only its own user's password.
ResultSet PrTPWD(ProcedureContext& context) {
    const QString userId = context.text(0);
    const QString oldDigest = context.text(1);
    const QString newDigest = context.text(2);
    if (!context.userId.isEmpty() && userId.compare(context.userId, Qt::CaseInsensitive) != 0)
        return StatusAnswer(kRefused, userId, QStringLiteral("只能修改本人的密码！"));
    Statement find(context.db,
                   QStringLiteral("SELECT Pass, Salt, HashKind FROM TLogin WHERE ZYID = :U"));
    find.bind(QStringLiteral("U"), userId);
    const std::optional<StoredPassword> stored =
        userId.isEmpty() ? std::nullopt : ReadPassword(find.open(), 0);
    if (!stored) return StatusAnswer(kRefused, userId, QStringLiteral("用户名不存在！"));
    if (CheckPasswordDigest(oldDigest, *stored) == PasswordMatch::No)
        return StatusAnswer(kRefused, userId, QStringLiteral("原密码错误！"));
    if (newDigest.isEmpty())
        return StatusAnswer(kRefused, userId, QStringLiteral("新密码不能为空！"));
    StorePassword(context.db, userId, HashPasswordDigest(newDigest));
    return StatusAnswer(QStringLiteral("1"), userId, QStringLiteral("密码修改成功！"));
}

} // namespace

void RegisterSessionProcedures() {
    // Registered as reading: a write transaction would hold SQLite's write lock through the
    // slow hash, and every refused guess would stall all writers. The one write it may do,
    // the upgrade of a plain digest, is best effort.
    RegisterProcedure(QStringLiteral("prTLogin"), PrTLogin, ProcedureAccess::ReadOnly);
    RegisterProcedure(QStringLiteral("prTPWD"), PrTPWD, ProcedureAccess::Write);
}

} // namespace fleet::db
