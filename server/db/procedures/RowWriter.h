#pragma once
// The declarative row writer behind the `_Add` procedures: a write procedure states its
// table, key, mode argument, texts, checks and columns once, and `WriteRow` runs the
// add (under a fresh code), edit or delete with the common checks and answers. Hooks hold
// the rules that really differ between procedures.

#include "ProcedureKit.h"

#include <QVariantHash>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace fleet::db::proc {

/// A column that must not be empty (text) or null (date) before the row is written.
struct Required {
    const char* column;
    const char16_t* message;
};

/// A column whose value no other row may hold (ASCII case ignored), optionally within the
/// rows that share the `scope` columns' values. `message` takes the value as %1.
struct UniqueValue {
    const char* column;
    const char16_t* message;
    std::vector<const char*> scope = {};
    bool skipEmpty = false; // an empty value is never a duplicate
};

/// A column that arrives as a name (or the code itself) and is stored as a code: the
/// code of the row of `table` whose `nameColumn` matches, else whose `codeColumn` does.
/// A name that resolves to nothing is refused: "对不起，<label>“<name>”不存在！".
struct NameLookup {
    const char* column;
    const char16_t* label;
    const char* table;
    const char* codeColumn;
    const char* nameColumn;
    const char* category = nullptr; // dictionary entries: the category (`TCode.LB`)
    bool keepName = false;          // the column keeps the name (checked, not turned into a code)
};
/// A dictionary entry of `category` by name.
constexpr NameLookup Dictionary(const char* column, const char16_t* label, const char* category) {
    return {column, label, "TCode", "ZDCode", "ZDMC", category};
}
/// A dictionary entry of `category` that the column keeps by its name.
constexpr NameLookup DictionaryName(const char* column, const char16_t* label,
                                    const char* category) {
    return {column, label, "TCode", "ZDCode", "ZDMC", category, true};
}

/// Rows deleted with the written row, by a condition on its code (:C).
struct Dependent {
    const char* table;
    const char* condition;
};

/// A one-to-one detail table (`TCarZL`, `TZYZL` …): rewritten on every save, deleted with
/// the row.
struct DetailTable {
    const char* table = nullptr;
    const char* keyColumn = nullptr;
    const char* columns = nullptr; // comma-separated, as `RowSpec::columns`
};

/// A column holding the code of a vehicle, driver, staff member or card (`ScopeSubject`).
struct ScopeColumn {
    ScopeSubject subject;
    const char* column;
};

struct RowSpec;

/// What the hooks see and change: the call, its mode, the row's code (the fresh one once
/// an add has taken it), the stored row (empty for an add) and the column values.
struct RowWrite {
    ProcedureContext& c;
    const RowSpec& spec;
    int mode;
    QString code;
    ResultSet stored;
    /// Column values by declared column name, converted by the schema's column kind.
    QVariantHash values;

    /// The stored value of a column of the row (null for an add).
    QVariant storedValue(const char* column) const;
    /// The refusal row with this row's code.
    ResultSet refuse(const QString& message) const { return Refuse(code, message); }
};

using RowCheck = std::function<std::optional<ResultSet>(RowWrite&)>;
using RowStep = std::function<void(RowWrite&)>;

/// One write procedure, declared. Columns are filled from the arguments of the same name
/// (ASCII case ignored) and converted by the schema's kind of the column: texts trimmed,
/// integers, numbers (0 for unreadable text), booleans, dates and date-times (NULL for
/// empty or day zero), bytes.
struct RowSpec {
    const char* table;
    const char* key;
    const char* mode = "OPZT"; // the argument carrying 1 add, 2 edit, 3 delete
    const char16_t* what; // the row for the user: u"该单位" → "对不起，该单位不存在…"
    const char* columns;          // comma-separated columns written on add and edit
    const char* insertOnly = "";  // columns written on add only (an edit keeps them)
    const char* emptyIsNull = ""; // columns stored as NULL when empty
    DetailTable detail = {};
    std::vector<Required> required = {};
    std::vector<UniqueValue> unique = {};
    std::vector<NameLookup> lookups = {};
    /// References that refuse a delete; `inUse` takes their `what` as %1 (when it has one).
    std::span<const KeyUse> uses = {};
    const char16_t* inUse = u"";
    std::vector<Dependent> dependents = {}; // deleted before the detail and the row
    /// Which modes besides 1 and 2 the procedure takes (3 delete by default).
    bool deletes = true;

    /// Before the required checks, after the values are read: derive or override values.
    RowStep prepare = {};
    /// After the required checks, before uniqueness and lookups: refuse what is invalid.
    RowCheck validate = {};
    /// After the code is known and before the row is written.
    RowStep beforeWrite = {};
    /// After the row and its detail are written (pictures, status changes, balances).
    RowStep afterWrite = {};
    /// Before a delete, after the existence check: a refusal of its own.
    RowCheck beforeDelete = {};
    /// Procedures whose mode argument takes more values than 1, 2, 3: the row writer's mode
    /// (1 add, 2 edit, 3 delete, else refused) of a requested one. Hooks read the requested
    /// mode from the argument.
    int (*modeOf)(int requested) = nullptr;
    /// The data scope of the row: a session user writes (adds, changes, deletes) only rows
    /// whose vehicle, driver or staff member is in their scope. `scopeColumn` names the
    /// column that holds that code; none: the row is one itself (its own unit and
    /// department columns).
    ScopeSubject scope = ScopeSubject::None;
    const char* scopeColumn = nullptr;
    /// Other owners the row names that must be in scope as well (a refuelling's card).
    std::vector<ScopeColumn> alsoScope = {};
};

/// Runs the write that the call asks for and answers the status row: 1/2/3 with the
/// usual message, or -1 with the refusal ("对不起，无效的操作类型！", "…不存在或已被删除！",
/// the checks' messages).
ResultSet WriteRow(ProcedureContext& c, const RowSpec& spec);

/// Deletes the row `code` of `spec` as its mode 3 does (checks, dependents, detail) and
/// answers the status row.
ResultSet DeleteRowByCode(ProcedureContext& c, const RowSpec& spec, const QString& code);

/// The same as a registered procedure body.
inline Procedure RowProcedure(const RowSpec& spec) {
    return [&spec](ProcedureContext& c) { return WriteRow(c, spec); };
}

/// The texts every write shares.
QString InvalidModeText();
QString MissingText(const char16_t* what);

} // namespace fleet::db::proc
