#pragma once
// Calling a registered procedure from C++ with named arguments, as a screen's statement
// would: the import writes its rows through the same procedures the screens use.

#include "Procedures.h"

#include <QList>
#include <QPair>

namespace fleet::db {

using Arguments = QList<QPair<QString, QVariant>>;

/// Runs the procedure `name` (a savepoint inside the caller's transaction). Throws DbError
/// when there is no such procedure or it fails.
ResultSet CallProcedure(Database& db, const QString& name, const Arguments& arguments);

/// Appends the columns of row `row` of `rows` as arguments of the same names, dates and
/// date-times as text (what the dialogs send).
void AppendRowArguments(const ResultSet& rows, int row, Arguments& arguments);

/// Sets an argument, replacing one of the same name (ASCII case ignored).
void SetArgument(Arguments& arguments, const QString& name, const QVariant& value);

/// The status row of a write procedure: true when it is no refusal ("-1").
bool Accepted(const ResultSet& answer);
/// The message of a status row (its third column).
QString AnswerMessage(const ResultSet& answer);

} // namespace fleet::db
