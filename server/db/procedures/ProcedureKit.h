#pragma once
// The kit of the business procedures: argument texts, existence checks, fresh codes,
// name-to-code resolution, keyword patterns and the rights conditions of the lists.

#include "PlateKey.h"
#include "Procedures.h"
#include "StatementRunner.h"

#include "CodeTexts.h"

#include <initializer_list>
#include <optional>
#include <span>
#include <utility>

namespace fleet::db::proc {

/// The argument as trimmed text, never a null QString (SQLite would bind a null QString
/// as NULL where PostgreSQL writes '').
QString Arg(const ProcedureContext& c, QStringView name);
QString Arg(const ProcedureContext& c, int index);

/// The user whose rights narrow a list: the session's signed-in user when there is one,
/// else the user the caller named in argument `index`.
QString CallingUser(const ProcedureContext& c, int index);

/// True when the select, with `values` bound by position, gives a row.
bool Exists(Database& db, const QString& sql, const QVariantList& values);
/// The first column of the first row, or a null QVariant.
QVariant ScalarValue(Database& db, const QString& sql, const QVariantList& values);
/// Runs a statement for its effect with `values` bound by position.
void Execute(Database& db, const QString& sql, const QVariantList& values);

/// A code for a new row of `table` that no row holds: the counter may lag behind codes
/// written by imports or by hand.
QString NewCode(Database& db, const QString& table, const QString& keyColumn);

/// The refusal row: status -1 with the message.
ResultSet Refuse(const QString& key, const QString& message);

/// A place where records keep a row's key: a row still named there is not deleted. `what`
/// names the records in the refusal.
struct KeyUse {
    const char* table;
    const char* column;
    const char16_t* what;
    bool byName = false; // the column keeps the row's name (as imports write it), not its code
};

/// The refusal of deleting `code` while the first of `uses`, in order, still holds it
/// (`name` for the uses by name): `message` with %1 replaced by its `what`. Nothing when no
/// record names the row.
std::optional<ResultSet> RefuseIfInUse(Database& db, std::span<const KeyUse> uses,
                                       const QString& code, const QString& message,
                                       const QString& name = {});

/// The success row of mode 1, 2 or 3 with the usual message.
ResultSet Done(int mode, const QString& key);

/// A list select built from its parts: conditions joined with AND, a keyword matched
/// anywhere in any of some columns (%, _ taken literally), a period on a date column
/// (an empty bound is open), named values, and the order.
class ListQuery {
public:
    explicit ListQuery(QString select) : select_(std::move(select)) {}
    ListQuery& where(const QString& condition);
    ListQuery& bind(const QString& name, const QVariant& value);
    /// Nothing when `keyword` is empty.
    ListQuery& keyword(const QString& keyword, std::initializer_list<const char*> columns);
    /// Rows `user` may see: `condition` names the user as :RightsUser (`RightsCondition`).
    ListQuery& rights(const QString& condition, const QString& user);
    ListQuery& period(const char* dateColumn, const QVariant& from, const QVariant& to);
    ResultSet open(Database& db, const QString& order) const;
    /// As `open`, for the list a procedure answers with (`Statement::answer`): a caller
    /// that reads rows as they come gets them straight.
    ResultSet answer(Database& db, const QString& order) const;

private:
    Statement statement(Database& db, const QString& order) const;

    QString select_;
    QStringList conditions_;
    QList<QPair<QString, QVariant>> binds_;
};

/// The LIKE pattern finding `keyword` anywhere, with %, _ and the escape character taken
/// literally; use it with `kEscape` after the pattern.
QString ContainsPattern(const QString& keyword);
inline constexpr char16_t kEscape[] = u" ESCAPE '!'";

/// A date-time text as the column value "YYYY-MM-DD HH:NN:SS", or NULL for an empty,
/// unparsable or zero date.
QVariant DateTimeValue(const QString& text);

/// A date text ("YYYY-MM-DD", optionally with a time) as the date column value, or NULL
/// for an empty, unparsable or zero date (1899-12-30, what an empty date box sends).
QVariant DateValue(const QString& text);
/// A day number (0 = empty box) as the date column value, or NULL.
QVariant DateValue(double dayNumber);
/// A number typed into a box and sent as text; 0 for empty or unparsable text.
double NumberValue(const QString& text);

/// Resolves a name as the dialogs send it: the code of the row whose name matches (ASCII
/// case ignored), else the row whose code equals the text. Empty text resolves to "";
/// nothing when no row matches. `nameSql`/`codeSql` select the code with :N bound.
std::optional<QString> Resolve(Database& db, const QString& text, const QString& nameSql,
                               const QString& codeSql);
/// A dictionary entry of `category` by name (or code).
std::optional<QString> DictionaryCode(Database& db, const QString& category, const QString& name);

/// Replaces the picture of a row: `table` (`keyColumn`, `blobColumn`) keeps one picture per
/// code; empty bytes remove it.
void StorePicture(Database& db, const QString& table, const QString& keyColumn,
                  const QString& blobColumn, const QString& code, const QByteArray& bytes);

/// A CASE expression giving the text of an integer code column, '' for other values.
QString CodeTextSql(const QString& column, std::span<const CodeText> texts);

/// One TSysSet flag (false when the table has no row).
bool SystemFlag(Database& db, const char* column);

/// The condition limiting rows to what `user` may see: units only (FunIsdwSee) or unit and
/// department pairs (FunIsdwNew) when `byDepartment`. `unitColumn` and `departmentColumn`
/// are the row's columns; the user is bound to :RightsUser.
QString RightsCondition(const QString& unitColumn, const QString& departmentColumn,
                        bool byDepartment);

/// The condition limiting rows to the vehicles `user` may see, `vehicle` being the alias of
/// their `TCar` row: by unit, or by unit and department when the system parameter of vehicle
/// department rights (`SysUseQX`) is on. The user is bound to :RightsUser.
QString VehicleRights(Database& db, const QString& vehicle = QStringLiteral("a"));

/// Whose rows a record belongs to for the data scope of writes: a user writes only the rows
/// of the vehicles, drivers, staff and fuel cards their lists show them (a card by the
/// vehicles that carry it, as `CardRights`).
enum class ScopeSubject { None, Vehicle, Driver, Staff, FuelCard };

/// True when `user` may see the vehicle, driver, staff member or fuel card `code` (by unit,
/// and by department when the subject's system parameter says so); an empty code is in scope.
bool InUserScope(Database& db, const QString& user, ScopeSubject subject, const QString& code);
/// The same for the session's user; the server's own tools (no user) write anywhere.
bool InSessionScope(const ProcedureContext& c, ScopeSubject subject, const QString& code);
/// True when `user` may see rows of `subject` kept under `unit` and `department`.
bool UnitInUserScope(Database& db, const QString& user, ScopeSubject subject, const QString& unit,
                     const QString& department);

} // namespace fleet::db::proc
