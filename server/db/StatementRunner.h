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
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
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

/// One row of a result as the engine holds it, for a reader that takes the common values
/// without a QVariant each (the data packet of a large list).
class ResultRow {
public:
    /// What a value is, as far as it can be read without conversion; `Other` is read as
    /// `value`.
    enum class Kind { Null, Integer, Real, Text, Date, DateTime, Other };

    virtual ~ResultRow() = default;
    virtual int size() const = 0;
    virtual Kind kind(int column) const = 0;
    virtual std::int64_t integer(int column) const = 0; // Integer
    virtual double real(int column) const = 0;          // Real
    /// Text: the engine's bytes (UTF-8 unless the data is damaged); Date and DateTime:
    /// "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS".
    virtual std::string_view text(int column) const = 0;
    /// Any value as the Qt drivers give it.
    virtual QVariant value(int column) const = 0;
    QVariantList values() const;
};

/// A row held as values (what procedures build): read as `value`.
class VariantRow final : public ResultRow {
public:
    explicit VariantRow(const QVariantList& values) : values_(values) {}
    int size() const override { return int(values_.size()); }
    Kind kind(int column) const override {
        return values_.at(column).isNull() ? Kind::Null : Kind::Other;
    }
    std::int64_t integer(int column) const override { return values_.at(column).toLongLong(); }
    double real(int column) const override { return values_.at(column).toDouble(); }
    std::string_view text(int) const override { return {}; }
    QVariant value(int column) const override { return values_.at(column); }

private:
    const QVariantList& values_;
};

/// Receives a result as it is read, so a caller can convert the values without a
/// second copy of the whole result (the data packet of a large list).
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void columns(const std::vector<Column>& columns) = 0;
    /// One row, only valid during the call.
    virtual void row(const ResultRow& row) = 0;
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
    /// As `openReadOnly`, handing the rows to `sink` as they are read. A procedure's list
    /// answered with `answer` goes to `sink` as it is read too.
    void openReadOnly(RowSink& sink);
    /// For the list a procedure answers with: as `open`, except that while the procedure
    /// answers a caller reading rows as they come, the rows go straight to that caller and
    /// an empty result comes back (return it as it is).
    ResultSet answer();

private:
    ResultSet runSql(bool readOnly, int* affected, RowSink* sink = nullptr);
    /// `sink`: the caller's, for the procedure's `answer`; `delivered` says it was used.
    ResultSet runProcedure(bool readOnly, RowSink* sink = nullptr, bool* delivered = nullptr);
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
