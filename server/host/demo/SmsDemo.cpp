/*
 * Backdates the messages the demo requests left waiting and records a sender's result for those of
 * past days. One query reads each waiting message (ZT = 0) with its request's time, ordered by
 * that time. Each row is then updated in place: its queue time, and for past days the state, the
 * result text and the send time.
 */
#include "SmsDemo.h"

#include "StatementRunner.h"

#include <QDate>
#include <QDateTime>

namespace fleet::host {

void FillSmsDemo(db::Database& db) {
    // The requests queued their messages as the demo wrote them, all at once: each gets its
    // request's time, and those of past days the result a sender would have recorded.
    const db::ResultSet rows =
        db::Statement(db, QStringLiteral("SELECT m.SMid, coalesce(m.Mobile, ''), q.SQDT FROM "
                                         "TSendMessage m JOIN TCLSQ q ON q.CCCode = m.CCCode "
                                         "WHERE m.ZT = 0 ORDER BY q.SQDT, m.SMid"))
            .open();
    const QDate today = QDate::currentDate();
    for (int i = 0; i < rows.rowCount(); ++i) {
        // SQDT may come back as a date-time or as text; the fallback parses the first 19
        // characters of the text, and a row that is neither is skipped and stays waiting.
        QDateTime queued = rows.value(i, 2).toDateTime();
        if (!queued.isValid())
            queued = QDateTime::fromString(rows.value(i, 2).toString().left(19),
                                           QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!queued.isValid()) continue;
        // Adds 0 to 6 minutes by position, so the messages of one request do not all share the
        // same second.
        queued = queued.addSecs(60 * (i % 7));
        const bool past = queued.date() < today;
        QString result = QStringLiteral("发送成功");
        // A blank mobile always gives 手机号无效！; otherwise every 23rd row (i = 22, 45, …) gets 号码错误.
        if (rows.value(i, 1).toString().trimmed().isEmpty())
            result = QStringLiteral("手机号无效！");
        else if (i % 23 == 22)
            result = QStringLiteral("号码错误");
        const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
        db::Statement update(db, QStringLiteral("UPDATE TSendMessage SET Dt = :D, ZT = :Z, "
                                                "Remark = :R, FSDT = :F WHERE SMid = :S"));
        update.bind(QStringLiteral("D"), queued.toString(format));
        // Messages queued today or later are put back to waiting, with no result and no send time;
        // past ones get state 1 and a send time 20 seconds after they were queued.
        update.bind(QStringLiteral("Z"), past ? 1 : 0);
        update.bind(QStringLiteral("R"), past ? QVariant(result) : QVariant());
        update.bind(QStringLiteral("F"),
                    past ? QVariant(queued.addSecs(20).toString(format)) : QVariant());
        update.bind(QStringLiteral("S"), rows.value(i, 0));
        update.exec();
    }
}

} // namespace fleet::host
