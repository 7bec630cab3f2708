/*
 * Exposes three user-rights lookups and a sex-code-to-text function to SQL on SQLite and
 * PostgreSQL. On SQLite, RegisterSqliteFunctions registers one eponymous virtual-table module per
 * kSpecs entry, passing that entry as the module's aux pointer. Connect declares the entry's
 * schema. BestIndex insists on an equality value for the hidden user column. Filter either yields
 * one all-NULL row for a user who sees everything or loads the user's rows into the cursor, and
 * Next, Eof and ColumnValue then walk that vector. On PostgreSQL, InstallTableFunctions creates
 * plain SQL functions that give the same answers.
 */
#include "TableFunctions.h"

#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

namespace fleet::db {

namespace {

// ---- SQLite: eponymous virtual tables ----

enum class RightsFunction { IsdwNew, IsdwSee, IsbmSee };

// hiddenColumn is both the index of the user column and the number of visible columns, which
// Filter uses as the row width: FunIsdwNew declares DWID, BMID, ZYID, so 2 means two output
// columns.
struct FunctionSpec {
    RightsFunction kind;
    const char* name;
    const char* declaration;
    int hiddenColumn;    // the user argument
    const char* rowsSql; // rows of a user who does not see everything
};

// Each rowsSql's select list fills the declared columns by position, so for FunIsdwNew BMID lands
// in DWID and BMID1 in BMID. The entries live in static storage because their addresses are kept
// by SQLite as module aux data.
const FunctionSpec kSpecs[] = {
    {RightsFunction::IsdwNew, "FunIsdwNew",
     "CREATE TABLE x(DWID TEXT COLLATE NOCASE, BMID TEXT COLLATE NOCASE, ZYID HIDDEN)", 2,
     "SELECT DISTINCT BMID, BMID1 FROM TURSel WHERE ZYID = ?1 AND coalesce(BMID, '') <> '' "
     "AND coalesce(BMID1, '') <> ''"},
    {RightsFunction::IsdwSee, "FunIsdwSee", "CREATE TABLE x(DWID TEXT COLLATE NOCASE, ZYID HIDDEN)",
     1, "SELECT DISTINCT BMID FROM TURSel WHERE ZYID = ?1 AND coalesce(BMID, '') <> ''"},
    {RightsFunction::IsbmSee, "FunIsbmSee", "CREATE TABLE x(BMID TEXT COLLATE NOCASE, ZYID HIDDEN)",
     1, "SELECT DISTINCT BMID1 FROM TURSel WHERE ZYID = ?1 AND coalesce(BMID1, '') <> ''"},
};

// Any row at all means the user sees everything; BZ is trimmed before the text comparison.
const char* const kSeesAllSql = "SELECT 1 FROM TLogin WHERE ZYID = ?1 AND trim(BZ) IN ('0', '1')";

using Row = std::vector<std::optional<std::string>>;

// base must stay the first member: SQLite hands back only the sqlite3_vtab pointer, and every
// callback reinterpret_casts it to RightsTable.
struct RightsTable {
    sqlite3_vtab base{};
    sqlite3* db = nullptr;
    const FunctionSpec* spec = nullptr;
};

// As with RightsTable, base must come first. position is both the index of the current row and its
// rowid.
struct RightsCursor {
    sqlite3_vtab_cursor base{};
    std::vector<Row> rows;
    size_t position = 0;
};

// zErrMsg must hold memory from sqlite3_mprintf, so any earlier message is freed first. Call this
// straight after the failing call, before another call replaces the connection's error text.
int SetError(sqlite3_vtab* table, sqlite3* db) {
    sqlite3_free(table->zErrMsg);
    table->zErrMsg = sqlite3_mprintf("%s", sqlite3_errmsg(db));
    return SQLITE_ERROR;
}

/// Runs `sql` with the user bound to ?1 and collects its rows.
int Collect(sqlite3* db, const char* sql, const std::string& user, int columns,
            std::vector<Row>& rows) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string need not outlive the
    // statement.
    sqlite3_bind_text(stmt, 1, user.data(), int(user.size()), SQLITE_TRANSIENT);
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Row row;
        for (int c = 0; c < columns; ++c) {
            const unsigned char* text = sqlite3_column_text(stmt, c);
            // A NULL column stays nullopt and ColumnValue turns it back into SQL NULL, not an
            // empty string.
            if (text)
                row.emplace_back(reinterpret_cast<const char*>(text));
            else
                row.emplace_back(std::nullopt);
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    // SQLITE_DONE becomes SQLITE_OK. Any other step code is returned as is, and rows already
    // appended stay in `rows`.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// aux is the FunctionSpec given at registration. Each connection that uses the function gets its
// own RightsTable.
int Connect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**) {
    const auto* spec = static_cast<const FunctionSpec*>(aux);
    const int rc = sqlite3_declare_vtab(db, spec->declaration);
    if (rc != SQLITE_OK) return rc;
    auto* table = new RightsTable;
    table->db = db;
    table->spec = spec;
    *out = &table->base;
    return SQLITE_OK;
}

int Disconnect(sqlite3_vtab* vtab) {
    delete reinterpret_cast<RightsTable*>(vtab);
    return SQLITE_OK;
}

// The value SQLite gets for the user comes through argv[0] in Filter. A plan that lacks it, or
// constrains it with anything but usable equality, is answered with SQLITE_CONSTRAINT so SQLite
// rejects that plan.
int BestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
    const auto* table = reinterpret_cast<RightsTable*>(vtab);
    bool found = false;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (c.iColumn != table->spec->hiddenColumn) continue;
        if (c.op != SQLITE_INDEX_CONSTRAINT_EQ || !c.usable) return SQLITE_CONSTRAINT;
        info->aConstraintUsage[i].argvIndex = 1;
        // omit is required: ColumnValue returns NULL for the hidden column, so if SQLite rechecked
        // ZYID = 'x' itself every row would be dropped.
        info->aConstraintUsage[i].omit = 1;
        found = true;
    }
    // Without the user the function has no rows to offer.
    if (!found) return SQLITE_CONSTRAINT;
    // Fixed estimates, since the real row count is not known before Filter runs.
    info->estimatedCost = 10;
    info->estimatedRows = 10;
    return SQLITE_OK;
}

int Open(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    auto* cursor = new RightsCursor;
    *out = &cursor->base;
    return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor* cur) {
    delete reinterpret_cast<RightsCursor*>(cur);
    return SQLITE_OK;
}

int Filter(sqlite3_vtab_cursor* cur, int, const char*, int argc, sqlite3_value** argv) {
    auto* cursor = reinterpret_cast<RightsCursor*>(cur);
    auto* table = reinterpret_cast<RightsTable*>(cur->pVtab);
    // The same cursor can be filtered again, for instance as the inner side of a join, so earlier
    // rows must go.
    cursor->rows.clear();
    cursor->position = 0;
    std::string user;
    if (argc > 0 && sqlite3_value_type(argv[0]) != SQLITE_NULL)
        user = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    // Trailing spaces are dropped, so 'abc  ' is looked up as 'abc'. A NULL or all-space user
    // yields no rows.
    while (!user.empty() && user.back() == ' ')
        user.pop_back();
    if (user.empty()) return SQLITE_OK;

    const int columns = table->spec->hiddenColumn;
    // User "1000" skips the TLogin lookup entirely.
    bool seesAll = user == "1000";
    if (!seesAll) {
        std::vector<Row> admin;
        if (Collect(table->db, kSeesAllSql, user, 1, admin) != SQLITE_OK)
            return SetError(cur->pVtab, table->db);
        seesAll = !admin.empty();
    }
    if (seesAll) {
        // A user who sees everything gets one row of NULLs, such as (NULL, NULL) from FunIsdwNew.
        cursor->rows.push_back(Row(size_t(columns), std::nullopt));
        return SQLITE_OK;
    }
    // Collect appends straight into the cursor, which was emptied above.
    if (Collect(table->db, table->spec->rowsSql, user, columns, cursor->rows) != SQLITE_OK)
        return SetError(cur->pVtab, table->db);
    return SQLITE_OK;
}

int Next(sqlite3_vtab_cursor* cur) {
    ++reinterpret_cast<RightsCursor*>(cur)->position;
    return SQLITE_OK;
}

// With zero rows, Eof is true at once and ColumnValue is never reached.
int Eof(sqlite3_vtab_cursor* cur) {
    const auto* cursor = reinterpret_cast<RightsCursor*>(cur);
    return cursor->position >= cursor->rows.size();
}

int ColumnValue(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int column) {
    const auto* cursor = reinterpret_cast<RightsCursor*>(cur);
    const Row& row = cursor->rows[cursor->position];
    // The hidden user column lies past the row's width and reads as NULL, as does any missing
    // value.
    if (column < 0 || size_t(column) >= row.size() || !row[size_t(column)]) {
        sqlite3_result_null(ctx);
    } else {
        const std::string& text = *row[size_t(column)];
        // SQLITE_TRANSIENT copies the text, because the next Filter clears the rows it points
        // into.
        sqlite3_result_text(ctx, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }
    return SQLITE_OK;
}

// Rowids are 0 to n-1 for each Filter call and are not stable across queries.
int RowId(sqlite3_vtab_cursor* cur, sqlite_int64* rowid) {
    *rowid = sqlite_int64(reinterpret_cast<RightsCursor*>(cur)->position);
    return SQLITE_OK;
}

sqlite3_module MakeModule() {
    sqlite3_module m{};
    m.iVersion = 0;
    // Without xCreate, the module can only be used under its own name as a table-valued function;
    // CREATE VIRTUAL TABLE cannot be used with it. xDestroy can share Disconnect because nothing
    // persists. The update callbacks are left null, so the tables are read-only.
    m.xCreate = nullptr; // eponymous only: the function is its own table
    m.xConnect = Connect;
    m.xBestIndex = BestIndex;
    m.xDisconnect = Disconnect;
    m.xDestroy = Disconnect;
    m.xOpen = Open;
    m.xClose = Close;
    m.xFilter = Filter;
    m.xNext = Next;
    m.xEof = Eof;
    m.xColumn = ColumnValue;
    m.xRowid = RowId;
    return m;
}

// Static storage, because sqlite3_create_module_v2 keeps this pointer for as long as the
// connection lives.
const sqlite3_module kModule = MakeModule();

// ---- SQLite: FunSex ----

void FunSex(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Code 0 is the fallback for NULL, blobs and any unrecognised value, and it yields an empty
    // string.
    int code = 0;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        // Numbers are truncated through double: 1.9 gives 1 and 2.0 gives 2.
        code = int(sqlite3_value_double(argv[0]));
        break;
    case SQLITE_TEXT: {
        std::string text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        while (!text.empty() && text.front() == ' ')
            text.erase(0, 1);
        // After trimming both ends, " 2 " gives 2 but "02" gives 0, because the comparison is
        // exact.
        code = text == "1" ? 1 : text == "2" ? 2 : 0;
        break;
    }
    default:
        break;
    }
    const char* answer = code == 1 ? "男" : code == 2 ? "女" : "";
    // SQLITE_STATIC is correct here because every answer is a string literal.
    sqlite3_result_text(ctx, answer, -1, SQLITE_STATIC);
}

// ---- PostgreSQL ----

const char* const kSeesAllPg =
    "(p_user = '1000' OR EXISTS (SELECT 1 FROM TLogin l WHERE l.ZYID = p_user "
    "AND btrim(l.BZ::text) IN ('0', '1')))";

} // namespace

void RegisterSqliteFunctions(sqlite3* handle) {
    for (const FunctionSpec& spec : kSpecs) {
        // The const_cast only fits the void* aux parameter; the module only reads the spec. No
        // destructor is passed because the specs are static. The first failure throws, and modules
        // registered before it stay registered.
        if (sqlite3_create_module_v2(handle, spec.name, &kModule, const_cast<FunctionSpec*>(&spec),
                                     nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
    }
    // Registered with exactly one argument. The DETERMINISTIC and INNOCUOUS flags let SQLite use
    // the function in more places, such as index expressions.
    if (sqlite3_create_function_v2(handle, "FunSex", 1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   FunSex, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
}

void InstallTableFunctions(QSqlDatabase& db, Engine engine) {
    if (engine != Engine::PostgreSQL) return;
    const QString seesAll = QString::fromLatin1(kSeesAllPg);
    // In each table function, %1 (replaced at both places by one arg call) guards the first branch
    // and NOT %1 guards the second, so only one branch returns rows. kSeesAllPg names p_user, so
    // it is valid only inside these bodies. FunSex is defined twice, and PostgreSQL chooses the
    // version by the argument's type, bigint or text.
    const QStringList statements = {
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION FunIsdwNew(p_user text) RETURNS TABLE (DWID text, "
            "BMID text) LANGUAGE sql STABLE AS $f$ "
            "SELECT NULL::text, NULL::text WHERE %1 "
            "UNION ALL "
            "SELECT DISTINCT s.BMID::text, s.BMID1::text FROM TURSel s WHERE s.ZYID = p_user "
            "AND coalesce(s.BMID::text, '') <> '' AND coalesce(s.BMID1::text, '') <> '' "
            "AND NOT %1 $f$")
            .arg(seesAll),
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION FunIsdwSee(p_user text) RETURNS TABLE (DWID text) "
            "LANGUAGE sql STABLE AS $f$ "
            "SELECT NULL::text WHERE %1 "
            "UNION ALL "
            "SELECT DISTINCT s.BMID::text FROM TURSel s WHERE s.ZYID = p_user "
            "AND coalesce(s.BMID::text, '') <> '' AND NOT %1 $f$")
            .arg(seesAll),
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION FunIsbmSee(p_user text) RETURNS TABLE (BMID text) "
            "LANGUAGE sql STABLE AS $f$ "
            "SELECT NULL::text WHERE %1 "
            "UNION ALL "
            "SELECT DISTINCT s.BMID1::text FROM TURSel s WHERE s.ZYID = p_user "
            "AND coalesce(s.BMID1::text, '') <> '' AND NOT %1 $f$")
            .arg(seesAll),
        QStringLiteral("CREATE OR REPLACE FUNCTION FunSex(code bigint) RETURNS text "
                       "LANGUAGE sql IMMUTABLE AS $f$ "
                       "SELECT CASE code WHEN 1 THEN '男' WHEN 2 THEN '女' ELSE '' END $f$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION FunSex(code text) RETURNS text "
                       "LANGUAGE sql IMMUTABLE AS $f$ "
                       "SELECT CASE btrim(code) WHEN '1' THEN '男' WHEN '2' THEN '女' "
                       "ELSE '' END $f$"),
    };
    QSqlQuery q(db);
    // The statements run in order and the first failure throws; the ones before it have already
    // been executed.
    for (const QString& sql : statements)
        if (!q.exec(sql)) ThrowSqlError(q.lastError());
}

} // namespace fleet::db
