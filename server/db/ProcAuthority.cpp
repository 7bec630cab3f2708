#include "ProcAuthority.h"

#include "PasswordDigest.h"
#include "PasswordHash.h"
#include "ProcTableId.h"
#include "Procedures.h"
#include "SeedData.h"
#include "StatementRunner.h"

#include <QSet>

namespace fleet::db {

namespace {

const QString kRefused = QStringLiteral("-1");
const QString kDone = QStringLiteral("1");

QString Key(const QString& code) {
    return code.trimmed().toLower();
}

bool IsAdministrator(const QString& userId) {
    return userId.trimmed() == AdministratorId();
}

/// Argument text, never a null QString: SQLite binds a null QString as NULL where
/// PostgreSQL would write '', and an empty text must compare alike on both.
QString Arg(const ProcedureContext& context, int index) {
    const QString text = context.text(index);
    return text.isNull() ? QStringLiteral("") : text;
}

/// The signed-in user of the session when there is one, else the user the caller named:
/// a screen passes its own user, which the session already knows in full.
QString CallingUser(const ProcedureContext& context, int index) {
    return context.userId.isEmpty() ? Arg(context, index) : context.userId;
}

bool Exists(Database& db, const QString& sql, const QStringList& values) {
    Statement st(db, sql);
    for (int i = 0; i < values.size(); ++i)
        st.bindPositional(i, values[i].isNull() ? QStringLiteral("") : values[i]);
    return !st.open().isEmpty();
}

/// The codes a user holds by its own rows and its roles' rows (not the administrator's
/// blanket grant), lower-cased; empty for a disabled or missing login.
QSet<QString> HeldCodes(Database& db, const QString& userId) {
    QSet<QString> codes;
    if (!Exists(db, QStringLiteral("SELECT 1 FROM TLogin WHERE ZYID = :U AND ZT = 1"), {userId}))
        return codes;
    Statement st(db, QStringLiteral(
                         "SELECT q.QXID FROM TURQX q WHERE q.ZT = 1 AND q.URCode = :U "
                         "AND q.TreeState IN (2, 3) "
                         "UNION ALL "
                         "SELECT q.QXID FROM TUR r JOIN TURQX q ON q.ZT = 2 AND q.URCode = r.RoID "
                         "WHERE r.ZYID = :U AND q.TreeState IN (2, 3)"));
    st.bind(QStringLiteral("U"), userId);
    for (const QVariantList& row : st.open().rows)
        codes.insert(Key(row.value(0).toString()));
    return codes;
}

// prTCheckAuth :UserID,:AuthID -> one row, 1 granted or 0 refused.
ResultSet PrTCheckAuth(ProcedureContext& context) {
    ResultSet result({QStringLiteral("Auth")});
    result.addRow({HoldsAuthority(context.db, Arg(context, 0), Arg(context, 1)) ? 1 : 0});
    return result;
}

// prTAuthItems 'user' -> one text: the caption of every catalogue item the user may see,
// each followed by "#". The parents of a held item are listed too, so that the submenus
// and navigation groups holding a granted command stay visible.
ResultSet PrTAuthItems(ProcedureContext& context) {
    const QString userId = CallingUser(context, 0);
    struct Item {
        QString name;
        QString parent;
    };
    QHash<QString, Item> catalogue;
    QStringList order;
    Statement all(context.db, QStringLiteral("SELECT QXCode, QXName, Prid FROM tAuth "
                                             "ORDER BY QXCode"));
    for (const QVariantList& row : all.open().rows) {
        const QString code = Key(row.value(0).toString());
        catalogue.insert(code, {row.value(1).toString().trimmed(), Key(row.value(2).toString())});
        order.append(code);
    }
    QSet<QString> visible;
    if (IsAdministrator(userId)) {
        visible = QSet<QString>(order.begin(), order.end());
    } else {
        for (QString code : HeldCodes(context.db, userId)) {
            // Bounded walk: a damaged catalogue with a cycle must not hang the sign-in.
            for (int depth = 0; depth < 32 && catalogue.contains(code); ++depth) {
                if (visible.contains(code)) break;
                visible.insert(code);
                code = catalogue.value(code).parent;
            }
        }
    }
    QString items;
    for (const QString& code : order)
        if (visible.contains(code)) items += catalogue.value(code).name + QLatin1Char('#');
    ResultSet result({QStringLiteral("AuthItems")});
    result.addRow({items});
    return result;
}

// prTAuth_Sel 'user','parent' -> the children of one catalogue item. The whole catalogue is
// offered: saving a user replaces all of the user's items, so hiding some would drop them.
ResultSet PrTAuthSel(ProcedureContext& context) {
    Statement st(context.db, QStringLiteral("SELECT QXCode, QXName, Prid FROM tAuth "
                                            "WHERE Prid = :P ORDER BY QXCode"));
    st.bind(QStringLiteral("P"), Arg(context, 1));
    return st.open();
}

/// A LIKE pattern finding the text anywhere.
QString Contains(const QString& text) {
    return QLatin1Char('%') + text + QLatin1Char('%');
}

// prTAuthUser_Sel 'user','search' -> the logins whose staff the user may see (FunIsdwNew),
// by name, mnemonic or identifier: identifier, name, level, node caption.
ResultSet PrTAuthUserSel(ProcedureContext& context) {
    const QString userId = CallingUser(context, 0);
    const QString search = Arg(context, 1);
    QString sql = QStringLiteral("SELECT l.ZYID, z.ZYName, l.BZ, z.ZYName AS Caption "
                                 "FROM TLogin l JOIN TZY z ON z.ZYCode = l.ZYID WHERE 1 = 1");
    if (!search.isEmpty())
        sql += QStringLiteral(" AND (z.ZYName LIKE :S OR z.PYJM LIKE :S OR l.ZYID LIKE :S)");
    if (!IsAdministrator(userId))
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM FunIsdwNew(:A) f WHERE f.DWID IS NULL "
                              "OR (z.BMID = f.DWID AND z.BMID1 = f.BMID))");
    sql += QStringLiteral(" ORDER BY l.ZYID");
    Statement st(context.db, sql);
    if (!search.isEmpty()) st.bind(QStringLiteral("S"), Contains(search));
    if (!IsAdministrator(userId)) st.bind(QStringLiteral("A"), userId);
    return st.open();
}

// prTRole_Sel 'keyword' -> 编号, 角色名称.
ResultSet PrTRoleSel(ProcedureContext& context) {
    const QString keyword = Arg(context, 0);
    QString sql = QStringLiteral("SELECT RoCode AS 编号, RoName AS 角色名称 FROM tRole");
    if (!keyword.isEmpty()) sql += QStringLiteral(" WHERE RoCode LIKE :K OR RoName LIKE :K");
    sql += QStringLiteral(" ORDER BY RoCode");
    Statement st(context.db, sql);
    if (!keyword.isEmpty()) st.bind(QStringLiteral("K"), Contains(keyword));
    return st.open();
}

/// A role code no role holds yet: the counter may lag behind codes written by hand.
QString NewRoleCode(Database& db) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString code = NextTableId(db, QStringLiteral("TRole"), true);
        if (!Exists(db, QStringLiteral("SELECT 1 FROM tRole WHERE RoCode = :C"), {code}))
            return code;
    }
    throw DbError(QStringLiteral("no free role code"));
}

// prTRoleAdd :op,:RoCode,:RoName: 1 add (the code is assigned here), 2 rename, 3 delete.
ResultSet PrTRoleAdd(ProcedureContext& context) {
    if (auto refused = RefuseWithoutRight(context, "prTRoleAdd")) return *refused;
    Database& db = context.db;
    const int op = Arg(context, 0).toInt();
    QString code = Arg(context, 1);
    const QString name = Arg(context, 2);
    const bool known = !code.isEmpty() &&
                       Exists(db, QStringLiteral("SELECT 1 FROM tRole WHERE RoCode = :C"), {code});
    if (op == 2 || op == 3) {
        if (!known) return StatusAnswer(kRefused, code, QStringLiteral("该角色不存在！"));
    } else if (op != 1) {
        return StatusAnswer(kRefused, code, QStringLiteral("操作类型错误！"));
    }
    if (op == 3) {
        if (Exists(db, QStringLiteral("SELECT 1 FROM TUR WHERE RoID = :C"), {code}))
            return StatusAnswer(kRefused, code, QStringLiteral("该角色已分配给用户,不能删除！"));
        Statement del(db, QStringLiteral("DELETE FROM tRole WHERE RoCode = :C"));
        del.bind(QStringLiteral("C"), code);
        del.exec();
        return StatusAnswer(kDone, code, QStringLiteral("删除角色成功！"));
    }
    if (name.isEmpty()) return StatusAnswer(kRefused, code, QStringLiteral("角色名称不能为空！"));
    const bool taken =
        op == 1
            ? Exists(db, QStringLiteral("SELECT 1 FROM tRole WHERE RoName = :N"), {name})
            : Exists(db, QStringLiteral("SELECT 1 FROM tRole WHERE RoName = :N AND RoCode <> :C"),
                     {name, code});
    if (taken) return StatusAnswer(kRefused, code, QStringLiteral("角色名称已存在！"));
    if (op == 1) {
        code = NewRoleCode(db);
        Statement ins(db, QStringLiteral("INSERT INTO tRole (RoCode, RoName) VALUES (:C, :N)"));
        ins.bind(QStringLiteral("C"), code);
        ins.bind(QStringLiteral("N"), name);
        ins.exec();
        return StatusAnswer(kDone, code, QStringLiteral("新增角色成功！"));
    }
    Statement upd(db, QStringLiteral("UPDATE tRole SET RoName = :N WHERE RoCode = :C"));
    upd.bind(QStringLiteral("C"), code);
    upd.bind(QStringLiteral("N"), name);
    upd.exec();
    return StatusAnswer(kDone, code, QStringLiteral("修改角色成功！"));
}

/// The management level of a login ("1" head office, "2" branch, "3" ordinary); the
/// administrator counts as 0, anything unreadable as 3.
int ManageLevelOf(Database& db, const QString& userId) {
    if (IsAdministrator(userId)) return 0;
    Statement st(db, QStringLiteral("SELECT BZ FROM TLogin WHERE ZYID = :U"));
    st.bind(QStringLiteral("U"), userId);
    const ResultSet rows = st.open();
    bool ok = false;
    const int level = rows.isEmpty() ? 3 : rows.value(0, 0).toString().trimmed().toInt(&ok);
    return ok && level >= 0 && level <= 3 ? level : 3;
}

/// Refuses changing a user whose level is above the calling administrator's own.
std::optional<ResultSet> RefuseSuperior(ProcedureContext& context, const QString& userId) {
    if (context.userId.isEmpty() || IsAdministrator(context.userId)) return std::nullopt;
    if (IsAdministrator(userId) ||
        ManageLevelOf(context.db, userId) < ManageLevelOf(context.db, context.userId))
        return StatusAnswer(kRefused, userId, QStringLiteral("不能修改高于本人管理级别的用户！"));
    return std::nullopt;
}

// prTZY_User '1','staff code' makes a staff member a user (level 3, empty password);
// prTZY_User '2','user' removes the login with its rights (memberships, data scope and
// own items go with it); prTZY_User '3','user' empties the password. Nobody removes or
// resets a user of a higher level than their own.
ResultSet PrTZYUser(ProcedureContext& context) {
    if (auto refused = RefuseWithoutRight(context, "prTZY_User")) return *refused;
    Database& db = context.db;
    const int op = Arg(context, 0).toInt();
    const QString code = Arg(context, 1);
    if (op == 1) {
        Statement staff(db, QStringLiteral("SELECT ZYCode, ZT FROM TZY WHERE ZYCode = :C"));
        staff.bind(QStringLiteral("C"), code);
        const ResultSet rows = code.isEmpty() ? ResultSet() : staff.open();
        if (rows.isEmpty()) return StatusAnswer(kRefused, code, QStringLiteral("该职员不存在！"));
        const QString userId = rows.value(0, 0).toString();
        if (rows.value(0, 1).toInt() != 1)
            return StatusAnswer(kRefused, code, QStringLiteral("该职员已停用,不能设为用户！"));
        if (Exists(db, QStringLiteral("SELECT 1 FROM TLogin WHERE ZYID = :C"), {userId}))
            return StatusAnswer(kRefused, code, QStringLiteral("该职员已是系统用户！"));
        const StoredPassword password =
            HashPasswordDigest(QString::fromStdString(PasswordDigest("")));
        Statement ins(db, QStringLiteral("INSERT INTO TLogin (ZYID, Pass, Salt, HashKind, BZ, ZT) "
                                         "VALUES (:U, :P, :S, :K, '3', 1)"));
        ins.bind(QStringLiteral("U"), userId);
        ins.bind(QStringLiteral("P"), password.pass);
        ins.bind(QStringLiteral("S"), password.salt);
        ins.bind(QStringLiteral("K"), password.hashKind);
        ins.exec();
        return StatusAnswer(kDone, userId, QStringLiteral("新增用户成功,初始密码为空！"));
    }
    if (op != 2 && op != 3) return StatusAnswer(kRefused, code, QStringLiteral("操作类型错误！"));
    if (op == 2 && IsAdministrator(code))
        return StatusAnswer(kRefused, code, QStringLiteral("不能删除系统管理员！"));
    if (code.isEmpty() ||
        !Exists(db, QStringLiteral("SELECT 1 FROM TLogin WHERE ZYID = :C"), {code}))
        return StatusAnswer(kRefused, code, QStringLiteral("该用户不存在！"));
    if (auto refused = RefuseSuperior(context, code)) return *refused;
    if (op == 3) {
        const StoredPassword password =
            HashPasswordDigest(QString::fromStdString(PasswordDigest("")));
        Statement upd(db, QStringLiteral("UPDATE TLogin SET Pass = :P, Salt = :S, HashKind = :K "
                                         "WHERE ZYID = :U"));
        upd.bind(QStringLiteral("P"), password.pass);
        upd.bind(QStringLiteral("S"), password.salt);
        upd.bind(QStringLiteral("K"), password.hashKind);
        upd.bind(QStringLiteral("U"), code);
        upd.exec();
        return StatusAnswer(kDone, code, QStringLiteral("重置密码成功!密码为空"));
    }
    if (code.compare(context.userId, Qt::CaseInsensitive) == 0)
        return StatusAnswer(kRefused, code, QStringLiteral("不能删除当前登录的用户！"));
    Statement del(db, QStringLiteral("DELETE FROM TLogin WHERE ZYID = :C"));
    del.bind(QStringLiteral("C"), code);
    del.exec();
    return StatusAnswer(kDone, code, QStringLiteral("删除用户成功！"));
}

// prTURSel_Add :op,:ZYID,:BMID,:BMID1: 1 adds a unit and department the user may see,
// 3 removes one.
ResultSet PrTURSelAdd(ProcedureContext& context) {
    if (auto refused = RefuseWithoutRight(context, "prTURSel_Add")) return *refused;
    Database& db = context.db;
    const int op = Arg(context, 0).toInt();
    const QString userId = Arg(context, 1);
    const QString unit = Arg(context, 2);
    const QString department = Arg(context, 3);
    if (op == 3) {
        Statement del(db, QStringLiteral("DELETE FROM TURSel WHERE ZYID = :U AND "
                                         "coalesce(BMID, '') = :B AND coalesce(BMID1, '') = :D"));
        del.bind(QStringLiteral("U"), userId);
        del.bind(QStringLiteral("B"), unit);
        del.bind(QStringLiteral("D"), department);
        if (del.exec() <= 0)
            return StatusAnswer(kRefused, userId, QStringLiteral("该记录不存在！"));
        return StatusAnswer(kDone, userId, QStringLiteral("删除成功！"));
    }
    if (op != 1) return StatusAnswer(kRefused, userId, QStringLiteral("操作类型错误！"));
    if (userId.isEmpty() ||
        !Exists(db, QStringLiteral("SELECT 1 FROM TLogin WHERE ZYID = :U"), {userId}))
        return StatusAnswer(kRefused, userId, QStringLiteral("该用户不存在！"));
    if (unit.isEmpty()) return StatusAnswer(kRefused, userId, QStringLiteral("请选择单位！"));
    if (department.isEmpty()) return StatusAnswer(kRefused, userId, QStringLiteral("请选择部门！"));
    const QString dictionary = QStringLiteral("SELECT 1 FROM TCode WHERE ZDCode = :C AND LB = :L");
    if (!Exists(db, dictionary, {unit, QStringLiteral("DW")}))
        return StatusAnswer(kRefused, userId, QStringLiteral("该单位不存在！"));
    if (!Exists(db, dictionary, {department, QStringLiteral("BM")}))
        return StatusAnswer(kRefused, userId, QStringLiteral("该部门不存在！"));
    if (Exists(db,
               QStringLiteral("SELECT 1 FROM TURSel WHERE ZYID = :U AND BMID = :B AND "
                              "BMID1 = :D"),
               {userId, unit, department}))
        return StatusAnswer(kRefused, userId, QStringLiteral("该单位部门已添加！"));
    Statement ins(db, QStringLiteral("INSERT INTO TURSel (ZYID, BMID, BMID1) VALUES (:U, :B, :D)"));
    ins.bind(QStringLiteral("U"), userId);
    ins.bind(QStringLiteral("B"), unit);
    ins.bind(QStringLiteral("D"), department);
    ins.exec();
    return StatusAnswer(kDone, userId, QStringLiteral("添加成功！"));
}

// prTUserAuth_Save :ZYID,:BZ,:Items replaces a user's own authority items and sets the
// management level in one transaction. Items: "code:state" entries joined by ";", state 2
// or 3. Nobody grants a level above their own; memberships are operation 4's.
ResultSet PrTUserAuthSave(ProcedureContext& context) {
    if (auto refused = RefuseWithoutRight(context, "prTUserAuth_Save")) return *refused;
    Database& db = context.db;
    const QString userId = Arg(context, 0);
    const QString level = Arg(context, 1);
    if (userId.isEmpty() ||
        !Exists(db, QStringLiteral("SELECT 1 FROM TLogin WHERE ZYID = :U"), {userId}))
        return StatusAnswer(kRefused, userId, QStringLiteral("该用户不存在！"));
    if (level != QStringLiteral("1") && level != QStringLiteral("2") &&
        level != QStringLiteral("3"))
        return StatusAnswer(kRefused, userId, QStringLiteral("管理级别无效！"));
    if (auto refused = RefuseSuperior(context, userId)) return *refused;
    const int own = context.userId.isEmpty() ? 0 : ManageLevelOf(db, context.userId);
    if (level.toInt() < own)
        return StatusAnswer(kRefused, userId, QStringLiteral("不能授予高于本人的管理级别！"));
    QList<QPair<QString, QString>> items;
    for (const QString& entry : Arg(context, 2).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString code = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        const QString state = entry.section(QLatin1Char(':'), 1).trimmed();
        if (state != QStringLiteral("2") && state != QStringLiteral("3"))
            return StatusAnswer(kRefused, userId, QStringLiteral("权限勾选状态无效！"));
        if (!Exists(db, QStringLiteral("SELECT 1 FROM tAuth WHERE QXCode = :C"), {code}))
            return StatusAnswer(kRefused, userId, QStringLiteral("权限项目不存在：%1").arg(code));
        items.append({code, state});
    }
    Statement del(db, QStringLiteral("DELETE FROM TURQX WHERE ZT = 1 AND URCode = :U"));
    del.bind(QStringLiteral("U"), userId);
    del.exec();
    Statement upd(db, QStringLiteral("UPDATE TLogin SET BZ = :B WHERE ZYID = :U"));
    upd.bind(QStringLiteral("B"), level);
    upd.bind(QStringLiteral("U"), userId);
    upd.exec();
    for (const auto& [code, state] : items) {
        Statement ins(db, QStringLiteral("INSERT INTO TURQX (URCode, QXID, TreeState, ZT) "
                                         "VALUES (:U, :C, :S, 1)"));
        ins.bind(QStringLiteral("U"), userId);
        ins.bind(QStringLiteral("C"), code);
        ins.bind(QStringLiteral("S"), state.toInt());
        ins.exec();
    }
    return StatusAnswer(kDone, userId, QStringLiteral("设置当前用户权限成功!"));
}

} // namespace

std::span<const AdministrationRight> AdministrationRights() {
    static constexpr AdministrationRight kRights[] = {
        {2, "prTRoleAdd", {"0902", "0901"}},      // roles
        {3, nullptr, {"0902", "0901"}},           // a role's authority set
        {4, nullptr, {"0902"}},                   // a user's roles
        {5, nullptr, {"0902", "0905"}},           // free statement: users screen, import
        {201, nullptr, {"0902", "0905"}},         // free statement with parameters
        {0, "prTZY_User", {"0902"}},              // logins
        {0, "prTURSel_Add", {"0902"}},            // a user's data scope
        {0, "prTUserAuth_Save", {"0902"}},        // a user's own items and level
        {101, "prTDataClear", {"0904"}},          // data clearing
        {104, "prTSysSet", {"0903"}},             // system parameters
        {53, "prTSendSet_Add", {"0908", "0909"}}, // text-message account
        {111, nullptr, {"0908", "0909"}},         // the account at the gateway
        {120, nullptr, {"0905", nullptr}},        // workbook import
        {0, "prTSenMesg_Sel", {"0908", "0909"}},
        {0, "prTSendMessage_Sel", {"0909", nullptr}}, // the queue is the sender's
        {0, "prTSendMessage_Add", {"0909", nullptr}},
        {0, "prQSendSm_Sel", {"0805", "0909"}}, // the log
        {0, "prTAudit_Sel", {"0910", nullptr}}, // the audit log
    };
    return kRights;
}

bool HoldsRight(Database& db, const QString& userId, const AdministrationRight& right) {
    try {
        for (const char* code : right.authorities)
            if (code && HoldsAuthority(db, userId, QString::fromLatin1(code))) return true;
    } catch (const std::exception&) {
    }
    return false;
}

QString NoAuthorityMessage() {
    return QStringLiteral("对不起,您无该项操作权限,请与管理员联系!");
}

std::optional<ResultSet> RefuseWithoutRight(const ProcedureContext& context,
                                            const char* procedure) {
    if (context.userId.isEmpty()) return std::nullopt;
    for (const AdministrationRight& right : AdministrationRights()) {
        if (!right.procedure || qstrcmp(right.procedure, procedure) != 0) continue;
        if (HoldsRight(context.db, context.userId, right)) return std::nullopt;
        return StatusAnswer(QStringLiteral("-1"), QString(), NoAuthorityMessage());
    }
    return std::nullopt;
}

bool HoldsAuthority(Database& db, const QString& userId, const QString& code) {
    if (IsAdministrator(userId)) return true;
    if (userId.trimmed().isEmpty() || code.trimmed().isEmpty()) return false;
    return Exists(
        db,
        QStringLiteral("SELECT 1 FROM TLogin l WHERE l.ZYID = :U AND l.ZT = 1 AND ("
                       "EXISTS (SELECT 1 FROM TURQX q WHERE q.ZT = 1 AND q.URCode = l.ZYID "
                       "AND q.QXID = :C AND q.TreeState IN (2, 3)) OR "
                       "EXISTS (SELECT 1 FROM TUR r JOIN TURQX q ON q.ZT = 2 AND q.URCode = r.RoID "
                       "WHERE r.ZYID = l.ZYID AND q.QXID = :C AND q.TreeState IN (2, 3)))"),
        {userId.trimmed(), code.trimmed()});
}

void RegisterAuthorityProcedures() {
    RegisterProcedure(QStringLiteral("prTCheckAuth"), PrTCheckAuth, ProcedureAccess::ReadOnly);
    RegisterProcedure(QStringLiteral("prTAuthItems"), PrTAuthItems, ProcedureAccess::ReadOnly);
    RegisterProcedure(QStringLiteral("prTAuth_Sel"), PrTAuthSel, ProcedureAccess::ReadOnly);
    RegisterProcedure(QStringLiteral("prTAuthUser_Sel"), PrTAuthUserSel, ProcedureAccess::ReadOnly);
    RegisterProcedure(QStringLiteral("prTRole_Sel"), PrTRoleSel, ProcedureAccess::ReadOnly);
    RegisterProcedure(QStringLiteral("prTRoleAdd"), PrTRoleAdd, ProcedureAccess::Write);
    RegisterProcedure(QStringLiteral("prTZY_User"), PrTZYUser, ProcedureAccess::Write);
    RegisterProcedure(QStringLiteral("prTURSel_Add"), PrTURSelAdd, ProcedureAccess::Write);
    RegisterProcedure(QStringLiteral("prTUserAuth_Save"), PrTUserAuthSave, ProcedureAccess::Write);
}

} // namespace fleet::db
