#pragma once
// The client's statement texts are written in the SQL Server forms they were given
// in; these pure functions turn them into text both engines accept. Everything
// inside string literals, quoted identifiers and comments is left untouched.

#include "Database.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace fleet::db {

/// Rewrites the SQL Server forms the statements use: drops the owner prefix `dbo.`,
/// `Isnull(` -> `coalesce(`, `Delete [dbo.]T where` -> `Delete FROM T where`,
/// `N'..'` -> `'..'`, and separates batches written without semicolons
/// ("delete .. update .. insert ..") with ';'. On PostgreSQL `LIKE` becomes `ILIKE`
/// with an explicit default collation on its pattern, as the case-insensitive
/// collation of name columns does not support pattern matching there.
QString RewriteSql(const QString& sql, Engine engine);

/// Splits a text at its top-level semicolons; blank statements are dropped.
QStringList SplitStatements(const QString& sql);

/// One statement with its `:Name` parameters replaced by '?'.
struct PositionalSql {
    QString sql;
    QStringList occurrences; // parameter names, one per '?', as spelled
};
/// Replaces every `:Name` parameter (not '::' casts, not inside literals) by '?'.
PositionalSql ConvertNamedParameters(const QString& sql);

/// One statement cut at its `:Name` parameters: the texts before, between and after them
/// (one more than there are parameters) and the names, as spelled.
struct ParameterPieces {
    QStringList pieces;
    QStringList names;
};
ParameterPieces CutParameters(const QString& sql);

/// Replaces every `:Name` parameter by the text `replacement(Name)` gives.
QString ReplaceParameters(const QString& sql,
                          const std::function<QString(const QString& name)>& replacement);

/// The distinct parameter names of a text in order of first appearance (ASCII case
/// ignored), as first spelled.
QStringList ParameterNames(const QString& sql);

/// Every identifier-like word outside literals and comments, as spelled.
QStringList SqlWords(const QString& sql);

/// Column type of names and codes: comparisons ignore ASCII case on both engines.
QString CaseInsensitiveTextType(Engine engine);

/// Creates the case-insensitive collation that `CaseInsensitiveTextType` names
/// (PostgreSQL; nothing to do on SQLite). Idempotent.
void EnsureCollation(QSqlDatabase& db, Engine engine);

/// The text with ASCII capitals lowered and everything else kept: the key of names that
/// compare without regard to ASCII case.
QString LowerAscii(QStringView text);

/// True when `word` equals `keyword` ignoring ASCII case.
bool SameWord(QStringView word, QStringView keyword);

} // namespace fleet::db
