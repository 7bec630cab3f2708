/*
 * Turns a scrambled upgrade script into statements and runs them against the database in one
 * transaction, writing a report beside the script. RunUpgradeScript unscrambles and decodes the
 * file, splits it with SplitScript and rejects the whole script if Refusal objects to any
 * statement. Only then does it migrate the schema and execute the statements in order, committing
 * only when every one succeeds. The report's name comes from the start time, and it is written
 * both when the script is refused and after a run. ScrambleScript makes the scrambled form from a
 * plain file.
 */
#include "UpgradeScript.h"

#include "AdminError.h"
#include "GbkCodec.h"
#include "Migrations.h"
#include "QkFuction.h"
#include "Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringConverter>

namespace fleet::admin {

namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AdminError(QStringLiteral("请选择数据库对象升级脚本！"));
    return f.readAll();
}

/// UTF-8, else GBK (scripts written on Chinese Windows).
QString Decode(const QByteArray& bytes) {
    // A strict UTF-8 decode flags any invalid sequence, and only then is GBK tried, so a valid
    // UTF-8 file is never read as GBK.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    return QString::fromStdString(GbkToUtf8(std::string_view(bytes.constData(), bytes.size())));
}

QString Describe(const db::ConnectionSettings& s) {
    if (s.engine == db::Engine::SQLite) return QStringLiteral("SQLite 数据库 %1").arg(s.sqliteFile);
    // The password is shown as asterisks, so the report never holds it.
    return QStringLiteral("服务器:%1 端口:%2 数据库:%3 用户名:%4 密码: ****")
        .arg(s.host)
        .arg(s.port)
        .arg(s.database, s.user);
}

/// Why the statement may not run in an upgrade script, or "".
QString Refusal(const QString& statement) {
    // Matches only at the statement's start and on a whole word: "begin transaction" and "vacuum"
    // are refused, while "BeginDate = 1" or a SELECT that contains END are not. Such statements
    // would end or nest the Transaction that RunUpgradeScript opens.
    static const QRegularExpression control(
        QStringLiteral("^\\s*(BEGIN|COMMIT|ROLLBACK|END|SAVEPOINT|RELEASE|START\\s+TRANSACTION|"
                       "VACUUM|ATTACH|DETACH)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // Any whole-word mention anywhere in the statement refuses it, even inside a SELECT.
    static const QRegularExpression version(QStringLiteral("\\bSchemaVersion\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (control.match(statement).hasMatch())
        return QStringLiteral("升级脚本在一个事务中执行,不能含有事务控制语句");
    if (version.match(statement).hasMatch())
        return QStringLiteral("数据库版本表由程序自身的升级维护,脚本不能修改");
    return {};
}

QString FirstLine(const QString& statement) {
    const QString line = statement.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    // A 150-character first line becomes its first 100 characters plus an ellipsis.
    return line.size() > 100 ? line.left(100) + QStringLiteral("…") : line;
}

} // namespace

QString UnscrambleScript(const QString& path) {
    if (!QFileInfo(path).isFile()) throw AdminError(QStringLiteral("请选择数据库对象升级脚本！"));
    const QByteArray bytes = ReadAll(path);
    MemoryStream stream(std::string_view(bytes.constData(), bytes.size()));
    // The marker is checked before unscrambling, so a file without it gets its own error instead
    // of an unscramble failure.
    if (!HasScrambleMarker(stream))
        throw AdminError(QStringLiteral("不是有效的升级文件,请重新选择!"));
    if (!UnscrambleFile(stream)) throw AdminError(QStringLiteral("对不起,文件解密错误!"));
    const std::string_view plain = stream.view();
    return Decode(QByteArray(plain.data(), static_cast<qsizetype>(plain.size())));
}

void ScrambleScript(const QString& plainPath, const QString& vqPath) {
    const QByteArray bytes = ReadAll(plainPath);
    MemoryStream stream(std::string_view(bytes.constData(), bytes.size()));
    ScrambleWithMarker(stream);
    // QSaveFile replaces vqPath only on a successful commit, so a failed write leaves any existing
    // file as it was.
    QSaveFile out(vqPath);
    const std::string_view data = stream.view();
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(data.data(), static_cast<qint64>(data.size())) != qint64(data.size()) ||
        !out.commit())
        throw AdminError(QStringLiteral("无法写入 %1").arg(vqPath));
}

QStringList SplitScript(const QString& text) {
    QStringList statements;
    QString current;
    const auto finish = [&] {
        // Statements are trimmed and blank ones are dropped, so ";;" or a GO line on its own adds
        // nothing.
        if (!current.trimmed().isEmpty()) statements << current.trimmed();
        current.clear();
    };
    // A trigger body holds ';' between its own statements, so inside CREATE TRIGGER a ';' ends the
    // statement only when the text so far ends in END. In "CREATE TRIGGER t ... BEGIN UPDATE x SET
    // a=1; END;" the first ';' is kept and the second one splits.
    static const QRegularExpression trigger(QStringLiteral("^CREATE\\s+(TEMP\\s+|TEMPORARY\\s+)?"
                                                           "TRIGGER\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression endWord(QStringLiteral("\\bEND\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool lineStart = true;
    while (i < n) {
        const QChar c = text[i];
        if (lineStart) {
            // A line holding only GO ends the batch, as osql reads it.
            const qsizetype eol = text.indexOf(QLatin1Char('\n'), i);
            const QString line = text.mid(i, (eol < 0 ? n : eol) - i).trimmed();
            // Compared case-insensitively after trimming; the GO line and its line break are
            // dropped, and no text is added.
            if (line.compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0) {
                finish();
                i = eol < 0 ? n : eol + 1;
                continue;
            }
            lineStart = false;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text is copied whole, so ';' or "--" inside it never splits or strips
            // anything. A doubled quote closes and reopens the quote, which gives the same text,
            // and an unclosed quote runs to the end of the script.
            const qsizetype close = text.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? n : close + 1;
            current += text.mid(i, end - i);
            i = end;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && text[i + 1] == QLatin1Char('-')) {
            const qsizetype eol = text.indexOf(QLatin1Char('\n'), i);
            // Because the line break stays, lineStart is set on it, and a GO on the next line is
            // still recognized.
            i = eol < 0 ? n : eol; // the comment goes; its line break stays
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            const qsizetype close = text.indexOf(QStringLiteral("*/"), i + 2);
            i = close < 0 ? n : close + 2;
            current += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('$')) { // PostgreSQL dollar quoting: $tag$ ... $tag$
            // \G anchors the match at i, so "$body$ ... $body$" and "$$ ... $$" are copied whole,
            // while "$1," finds no closing '$' and its '$' is kept as an ordinary character.
            static const QRegularExpression tag(QStringLiteral("\\G\\$[A-Za-z_0-9]*\\$"));
            const QRegularExpressionMatch m = tag.match(text, i);
            if (m.hasMatch()) {
                const qsizetype close = text.indexOf(m.captured(), i + m.capturedLength());
                const qsizetype end = close < 0 ? n : close + m.capturedLength();
                current += text.mid(i, end - i);
                i = end;
                continue;
            }
        }
        if (c == QLatin1Char(';')) {
            const QString sofar = current.trimmed();
            if (!trigger.match(sofar).hasMatch() || endWord.match(sofar).hasMatch()) {
                finish();
                ++i;
                continue;
            }
        }
        current += c;
        if (c == QLatin1Char('\n')) lineStart = true;
        ++i;
    }
    // Text after the last ';' or GO becomes the final statement.
    finish();
    return statements;
}

QString UpgradeReportPath(const QString& scriptPath, const QDateTime& start) {
    const QFileInfo info(scriptPath);
    QString name = info.fileName();
    const QString extension = info.suffix();
    // For example, "up.vq" loses ".vq", and the report lands in the script's folder as "up" plus
    // the fixed text, the start time and ".log".
    if (!extension.isEmpty()) name.remove(QLatin1Char('.') + extension, Qt::CaseInsensitive);
    return info.absoluteDir().filePath(
        name + QStringLiteral("数据库对象升级脚本") +
        start.toString(QStringLiteral("yyyy年MM月dd日hh时mm分ss秒执行报告")) +
        QStringLiteral(".log"));
}

UpgradeResult RunUpgradeScript(const db::ConnectionSettings& settings, const QString& scriptPath,
                               const QDateTime& start) {
    UpgradeResult result;
    result.reportPath = UpgradeReportPath(scriptPath, start);
    QStringList report;
    report << QStringLiteral("脚本程序开始运行时间：[%1]")
                  .arg(start.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
           << QStringLiteral("升级脚本：%1").arg(QFileInfo(scriptPath).fileName())
           << QStringLiteral("当前使用的数据库连接：%1").arg(Describe(settings))
           << QStringLiteral("执行报告:");
    const auto writeReport = [&] {
        QSaveFile out(result.reportPath);
        // Lines are joined with CRLF and end with one CRLF. A failed write throws AdminError out
        // of RunUpgradeScript and leaves no half-written report.
        const QByteArray bytes = report.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            throw AdminError(QStringLiteral("无法写入执行报告 %1").arg(result.reportPath));
    };
    QStringList statements;
    try {
        statements = SplitScript(UnscrambleScript(scriptPath));
        if (statements.isEmpty()) throw AdminError(QStringLiteral("升级脚本中没有语句"));
        // Every statement is checked before the database is opened, so a refused script touches
        // nothing; statements are numbered from 1 in the message.
        for (int k = 0; k < statements.size(); ++k)
            if (const QString why = Refusal(statements[k]); !why.isEmpty())
                throw AdminError(QStringLiteral("第 %1 条语句(%2): %3")
                                     .arg(k + 1)
                                     .arg(FirstLine(statements[k]), why));
    } catch (const AdminError& e) {
        result.error = e.text();
        report << QStringLiteral("未执行: %1").arg(result.error);
        writeReport();
        return result;
    }
    try {
        const auto db = db::Database::open(settings);
        // Migrate runs before tx is opened, so its changes lie outside the script's transaction.
        db::Migrate(*db); // the schema of this release first; a script only adds to it
        db::Transaction tx(*db);
        for (const QString& statement : statements) {
            QSqlQuery q(db->sql());
            if (!q.exec(statement)) {
                result.error = db::EngineMessage(q.lastError());
                report << QStringLiteral("[%1] %2 — 出错: %3")
                              .arg(result.statements + 1)
                              .arg(FirstLine(statement), result.error);
                // The first failing statement stops the run; result.statements counts only the
                // successes, so the failing statement is numbered statements + 1.
                break;
            }
            ++result.statements;
            // Only a positive count appears in the report; DDL and statements with an unknown
            // count show none.
            const int rows = q.numRowsAffected();
            report << QStringLiteral("[%1] %2 — 完成%3")
                          .arg(result.statements)
                          .arg(FirstLine(statement),
                               rows > 0 ? QStringLiteral(" (%1 行)").arg(rows) : QString());
        }
        // The commit happens only when no statement failed, and only then is committed set.
        if (result.error.isEmpty()) {
            tx.commit();
            result.committed = true;
        }
    } catch (const db::DbError& e) {
        // A DbError from opening, Migrate, the transaction or the commit is recorded, and
        // committed stays false.
        result.error = QString::fromUtf8(e.what());
        report << QStringLiteral("出错: %1").arg(result.error);
    }
    report << (result.committed
                   ? QStringLiteral("结果: 全部 %1 条语句已执行并提交").arg(result.statements)
                   : QStringLiteral("结果: 执行失败,全部更改已撤销"))
           << QStringLiteral("结束时间：[%1]")
                  .arg(
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    writeReport();
    return result;
}

} // namespace fleet::admin
