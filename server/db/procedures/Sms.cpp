// The text-message gateway account (TSendSet, one row) and the message queue and log
// (TSendMessage: ZT 0 waiting, 1 done with its result text in Remark at FSDT).
//
// The server's own sender calls these on a connection without a signed-in user; a client
// reaches them only with the authority of the SMS screens, and never reads the stored
// password back.

#include "BusinessProcedures.h"

#include "ProcAuthority.h"
#include "ProcedureKit.h"

#include <QDateTime>

namespace fleet::db {

namespace {

using namespace proc;

QString Now() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// prTSendSet_Add :SendServer,:SendID,:SendNo,:SendPass,:SendStatus — the one account row;
// an empty SendPass (the settings dialog's untouched box) keeps the stored password.
ResultSet PrTSendSetAdd(ProcedureContext& c) {
    if (auto refused = RefuseWithoutRight(c, "prTSendSet_Add")) return *refused;
    const QString pass = Arg(c, 3);
    const bool exists = Exists(c.db, QStringLiteral("SELECT 1 FROM TSendSet WHERE ID = 1"), {});
    if (!exists && pass.isEmpty()) return Refuse(QString(), QStringLiteral("请输入密码！"));
    const QVariantList values{Arg(c, 0), Arg(c, 1), Arg(c, 2), Arg(c, 4).toInt()};
    if (!exists)
        Execute(c.db,
                QStringLiteral("INSERT INTO TSendSet (ID, SendServer, SendID, SendNo, SendStatus, "
                               "SendPass) VALUES (1, :A, :B, :C, :D, :E)"),
                values + QVariantList{pass});
    else if (pass.isEmpty())
        Execute(c.db,
                QStringLiteral("UPDATE TSendSet SET SendServer = :A, SendID = :B, SendNo = :C, "
                               "SendStatus = :D WHERE ID = 1"),
                values);
    else
        Execute(c.db,
                QStringLiteral("UPDATE TSendSet SET SendServer = :A, SendID = :B, SendNo = :C, "
                               "SendStatus = :D, SendPass = :E WHERE ID = 1"),
                values + QVariantList{pass});
    return StatusAnswer(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("保存成功！"));
}

// prTSenMesg_Sel -> SendID, SendPass (enciphered), SendServer, SendNo, SendStatus. A client
// gets SendPass empty: the password stays on the server.
ResultSet PrTSenMesgSel(ProcedureContext& c) {
    if (auto refused = RefuseWithoutRight(c, "prTSenMesg_Sel")) return *refused;
    const QString pass =
        c.userId.isEmpty() ? QStringLiteral("coalesce(SendPass, '')") : QStringLiteral("''");
    return Statement(c.db, QStringLiteral("SELECT coalesce(SendID, '') AS SendID, ") + pass +
                               QStringLiteral(" AS SendPass, coalesce(SendServer, '') AS "
                                              "SendServer, coalesce(SendNo, '') AS SendNo, "
                                              "coalesce(SendStatus, 1) AS SendStatus "
                                              "FROM TSendSet WHERE ID = 1"))
        .open();
}

// prTSendMessage_Sel ['count'] -> SMid, Mobile, Content, Tries: the waiting messages, oldest
// first (at most `count` when given). On PostgreSQL the rows are locked and rows another
// transaction holds are skipped, so that servers sharing the database, each holding its
// transaction open while it sends, never send one message twice. While the account is
// switched off (停用) nothing is sent: the waiting messages are recorded as not sent, so
// that switching on again does not send a backlog of stale notices.
ResultSet PrTSendMessageSel(ProcedureContext& c) {
    if (auto refused = RefuseWithoutRight(c, "prTSendMessage_Sel")) return *refused;
    if (Exists(c.db, QStringLiteral("SELECT 1 FROM TSendSet WHERE ID = 1 AND SendStatus = 0"),
               {})) {
        Execute(c.db,
                QStringLiteral("UPDATE TSendMessage SET ZT = 1, Remark = :R, FSDT = :D "
                               "WHERE ZT = 0"),
                {QStringLiteral("短信已停用，未发送"), Now()});
        return ResultSet(QStringList{QStringLiteral("SMid"), QStringLiteral("Mobile"),
                                     QStringLiteral("Content"), QStringLiteral("Tries")});
    }
    const int count = Arg(c, 0).toInt();
    QString sql = QStringLiteral("SELECT SMid, coalesce(Mobile, '') AS Mobile, coalesce(Content, "
                                 "'') AS Content, Tries FROM TSendMessage WHERE ZT = 0 "
                                 "ORDER BY Dt, SMid");
    if (count > 0) sql += QStringLiteral(" LIMIT %1").arg(count);
    if (c.db.engine() == Engine::PostgreSQL) sql += QStringLiteral(" FOR UPDATE SKIP LOCKED");
    return Statement(c.db, sql).open();
}

// prTSendMessage_Add :SMid,:Remark — records the result of a waiting message; a message
// already done keeps its first result.
ResultSet PrTSendMessageAdd(ProcedureContext& c) {
    if (auto refused = RefuseWithoutRight(c, "prTSendMessage_Add")) return *refused;
    Execute(c.db,
            QStringLiteral("UPDATE TSendMessage SET ZT = 1, Remark = :R, FSDT = :D "
                           "WHERE SMid = :S AND ZT = 0"),
            {Arg(c, 1), Now(), Arg(c, 0)});
    return StatusAnswer(QStringLiteral("1"), Arg(c, 0), QStringLiteral("操作成功!"));
}

// prQSendSm_Sel 'keyword','from','to' -> the SMS log: 编号, 日期, 接收人, 手机号, 短信内容,
// 说明 (the recorded result; "等待发送" while queued), newest first; the keyword is looked
// for in recipient and text, the period bounds the queueing day.
ResultSet PrQSendSmSel(ProcedureContext& c) {
    if (auto refused = RefuseWithoutRight(c, "prQSendSm_Sel")) return *refused;
    const QVariant from = DateValue(Arg(c, 1));
    const QVariant to = DateValue(Arg(c, 2));
    return ListQuery(QStringLiteral(
                         "SELECT SMid AS 编号, Dt AS 日期, coalesce(JSR, '') AS 接收人, "
                         "coalesce(Mobile, '') AS 手机号, coalesce(Content, '') AS 短信内容, "
                         "CASE WHEN ZT = 0 THEN '等待发送' ELSE coalesce(Remark, '') END AS 说明 "
                         "FROM TSendMessage"))
        .keyword(Arg(c, 0), {"JSR", "Content"})
        .period("Dt", from.isNull() ? from : from.toString() + QStringLiteral(" 00:00:00"),
                to.isNull() ? to : to.toString() + QStringLiteral(" 23:59:59"))
        .open(c.db, QStringLiteral("Dt DESC, SMid DESC"));
}

} // namespace

void RegisterSmsProcedures() {
    const auto read = ProcedureAccess::ReadOnly;
    RegisterProcedure(QStringLiteral("prTSendSet_Add"), PrTSendSetAdd);
    RegisterProcedure(QStringLiteral("prTSenMesg_Sel"), PrTSenMesgSel, read);
    // Locks what it answers (PostgreSQL), so it is no read-only statement.
    RegisterProcedure(QStringLiteral("prTSendMessage_Sel"), PrTSendMessageSel);
    RegisterProcedure(QStringLiteral("prTSendMessage_Add"), PrTSendMessageAdd);
    RegisterProcedure(QStringLiteral("prQSendSm_Sel"), PrQSendSmSel, read);
}

} // namespace fleet::db
