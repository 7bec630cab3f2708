#pragma once
// Upgrade scripts ("系统升级"): a scrambled SQL script (.vq) that runs in one transaction on
// the server's own connection, after the schema migrations, with a report log beside it.

#include "Database.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace fleet::admin {

/// The script's text: refuses a file without the trailer marker ("不是有效的升级文件,请重新
/// 选择!") or one that cannot be unscrambled ("对不起,文件解密错误!"). The plain text stays
/// in memory. Throws AdminError.
QString UnscrambleScript(const QString& path);

/// Scrambles a plain script into a .vq file (for the people who write upgrade scripts).
void ScrambleScript(const QString& plainPath, const QString& vqPath);

/// The statements of a script: split at ";" and at lines holding only "GO", outside quotes,
/// comments and the body of a CREATE TRIGGER. Empty statements are dropped.
QStringList SplitScript(const QString& text);

/// The report's path: the script's folder, its name without the extension, then
/// "数据库对象升级脚本" + "yyyy年MM月dd日hh时mm分ss秒执行报告" + ".log".
QString UpgradeReportPath(const QString& scriptPath, const QDateTime& start);

struct UpgradeResult {
    bool committed = false;
    int statements = 0; // run before the end (all of them when committed)
    QString reportPath;
    QString error; // the engine's message of the failed statement, or why nothing ran
};

/// Runs the statements in one transaction (a failing statement undoes them all) and writes
/// the report. Statements that control transactions or touch the migrations' version table
/// are refused before anything runs.
UpgradeResult RunUpgradeScript(const db::ConnectionSettings& settings, const QString& scriptPath,
                               const QDateTime& start);

} // namespace fleet::admin
