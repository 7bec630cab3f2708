#pragma once
// The statement runner, in place of the ADO query: a statement text with `:Name`
// parameters, bound by name or by position, opened for rows or executed. A text in
// the call form of a registered procedure runs that procedure; any other text is SQL,
// rewritten for the engine (Dialect.h).

#include "Database.h"

#include "Variant.h"

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <concepts>
#include <memory>
#include <optional>
#include <vector>

namespace fleet::db {

namespace detail {
struct ParsedText; // a statement text as this connection has parsed (and prepared) it
} // namespace detail

/// One result column: its name as the statement spelled it and the engine's type
/// (invalid when unknown, e.g. an expression without rows on SQLite).
struct Column {
    QString name;
    QMetaType type;
};

/// Rows of a select or a procedure; callers cannot tell which one made them.
class ResultSet {
public:
    ResultSet() = default;
    /// A result with these columns and no rows (what procedures build).
    explicit ResultSet(const QStringList& columnNames);

    std::vector<Column> columns;
    std::vector<QVariantList> rows;

    int columnCount() const { return int(columns.size()); }
    int rowCount() const { return int(rows.size()); }
    bool isEmpty() const { return rows.empty(); }
    QStringList columnNames() const;
    /// Index of a column by name, ignoring ASCII case; -1 when there is none.
    int columnIndex(QStringView name) const;
    /// Value at (row, column); a null QVariant outside the result.
    QVariant value(int row, int column) const;
    QVariant value(int row, QStringView columnName) const;
    void addRow(QVariantList values);
};

/// Receives a result as it is read, so a caller can convert the values without a
/// second copy of the whole result (the data packet of a large list).
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void columns(const std::vector<Column>& columns) = 0;
    /// One row; the values are only valid during the call.
    virtual void row(const QVariantList& values) = 0;
};

/// One argument of a call-form text: a `:Name` parameter or a literal value.
struct CallArgument {
    QString name;   // parameter name without ':'; empty for a literal
    QVariant value; // the literal (text, integer or double; null for NULL)
    bool isParameter() const { return !name.isEmpty(); }
};

/// A parsed call form: "prName :A, :B" or "prName '京A',2,-1.5".
struct CallForm {
    QString procedure;
    std::vector<CallArgument> arguments;
};

/// Parses a text of the call form: a name (optionally behind `dbo.`), then blanks and
/// arguments separated by commas, each a `:Name`, a quoted text with '' escapes, a bare
/// number or NULL. Answers nothing when the text has another shape. Whether the name is
/// a registered procedure is the caller's question.
std::optional<CallForm> ParseCallForm(const QString& text);

/// The value of a wire variant for binding (empty and null become NULL).
QVariant ToQVariant(const fleet::Variant& value);

/// A statement over one Database.
class Statement {
public:
    explicit Statement(Database& db, const QString& text = {});

    void setText(const QString& text);
    const QString& text() const { return text_; }

    /// True when the text calls a registered procedure.
    bool isCallForm() const { return callForm_.has_value(); }
    /// The registered procedure the text calls, empty for SQL.
    QString procedureName() const;

    /// Distinct parameter names in order of first appearance, as first spelled.
    const QStringList& parameterNames() const { return parameterNames_; }

    /// Binds a parameter by name, ignoring ASCII case. Unbound parameters are NULL.
    /// Throws DbError when the statement has no such parameter.
    void bind(const QString& name, const QVariant& value);
    template <class T>
    requires std::same_as<T, fleet::Variant>
    void bind(const QString& name, const T& value) { bind(name, ToQVariant(value)); }
    /// Binds the parameter at `index` (0-based, order of first appearance), as
    /// operations 200 and 201 do. Throws DbError past the last parameter.
    void bindPositional(int index, const QVariant& value);
    template <class T>
    requires std::same_as<T, fleet::Variant>
    void bindPositional(int index, const T& value) { bindPositional(index, ToQVariant(value)); }
    void clearBindings();

    /// Runs the statement and answers its rows (the first result of a batch; no columns
    /// when nothing was selected). Throws DbError with the engine's message.
    ResultSet open();
    /// Runs the statement for its effect; answers the rows affected by the last
    /// statement of the text (-1 when unknown, e.g. a procedure).
    int exec();

    /// True when running the text cannot change data: a procedure registered as
    /// read-only, or SQL whose every statement is a query (SQLite asks the engine;
    /// PostgreSQL looks at the words, `openReadOnly` lets the engine enforce it).
    bool isReadOnly();
    /// As `open`, refusing anything that would change data: SQLite checks the
    /// prepared statements, PostgreSQL runs the text in a READ ONLY transaction.
    ResultSet openReadOnly();
    /// As `openReadOnly`, handing the rows to `sink` as they are read.
    void openReadOnly(RowSink& sink);

private:
    ResultSet runSql(bool readOnly, int* affected, RowSink* sink = nullptr);
    ResultSet runProcedure(bool readOnly);
    int parameterIndex(QStringView name) const;

    Database& db_;
    QString text_;
    // Shared with the connection's cache, which parses a text once and keeps its prepared
    // statements for the next Statement of the same text.
    std::shared_ptr<detail::ParsedText> parsed_;
    std::optional<CallForm> callForm_;
    QStringList parameterNames_;
    std::vector<QVariant> values_; // by parameter index; unbound = NULL
};

} // namespace fleet::db
