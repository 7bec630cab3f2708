#include "StatementRunner.h"

#include "Dialect.h"
#include "PgQuery.h"
#include "Procedures.h"
#include "Transaction.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <sqlite3.h>

namespace fleet::db {

namespace {

bool IsBlank(QChar c) {
    return c.isSpace();
}
bool IsNameStart(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_');
}
bool IsNameChar(QChar c) {
    return IsNameStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

/// A value written into PostgreSQL statement text. Every scalar is an untyped quoted
/// literal, so the engine gives it the type its place needs (a text '5' compared with
/// an integer column, an integer 1 stored into a boolean column), as ADO's loose
/// binding did.
QString PgLiteral(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QStringLiteral("NULL");
    QString text;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        text = v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        text = QString::number(v.toDouble(), 'g', 17);
        break;
    case QMetaType::QDate:
        text = v.toDate().toString(Qt::ISODate);
        break;
    case QMetaType::QDateTime:
        text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        break;
    case QMetaType::QTime:
        text = v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
        break;
    case QMetaType::QByteArray:
        return QStringLiteral("'\\x") + QString::fromLatin1(v.toByteArray().toHex()) +
               QLatin1Char('\'');
    default:
        text = v.toString();
    }
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

/// Every statement of the text starts as a query does.
bool StartsAsQuery(const QString& statement) {
    const QStringList words = SqlWords(statement);
    if (words.isEmpty()) return statement.trimmed().startsWith(QLatin1Char('('));
    const QString trimmed = statement.trimmed();
    if (trimmed.startsWith(QLatin1Char('('))) return true;
    const QString& first = words.first();
    return SameWord(first, u"select") || SameWord(first, u"with") || SameWord(first, u"values") ||
           SameWord(first, u"table");
}

/// No data-changing word in a statement that starts as a query: PostgreSQL cannot be asked
/// without running it.
bool PgLooksReadOnly(const QString& statement) {
    if (!StartsAsQuery(statement)) return false;
    for (const QString& word : SqlWords(statement))
        for (const char16_t* verb :
             {u"insert", u"update", u"delete", u"merge", u"into", u"truncate", u"copy", u"lock"})
            if (SameWord(word, verb)) return false;
    return true;
}

[[noreturn]] void NotReadOnly() {
    throw DbError(QStringLiteral("only a read-only statement may run here"));
}

} // namespace

// ---- ResultRow, ResultSet ----

QVariantList ResultRow::values() const {
    QVariantList list;
    const int count = size();
    list.reserve(count);
    for (int c = 0; c < count; ++c)
        list.append(value(c));
    return list;
}

ResultSet::ResultSet(const QStringList& columnNames) {
    for (const QString& n : columnNames)
        columns.push_back({n, QMetaType()});
}

QStringList ResultSet::columnNames() const {
    QStringList names;
    for (const Column& c : columns)
        names.append(c.name);
    return names;
}

int ResultSet::columnIndex(QStringView name) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (SameWord(columns[i].name, name)) return int(i);
    return -1;
}

QVariant ResultSet::value(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= rows[size_t(row)].size())
        return QVariant();
    return rows[size_t(row)][column];
}

QVariant ResultSet::value(int row, QStringView columnName) const {
    return value(row, columnIndex(columnName));
}

void ResultSet::addRow(QVariantList values) {
    while (values.size() < qsizetype(columns.size()))
        values.append(QVariant());
    rows.push_back(std::move(values));
}

// ---- call form ----

std::optional<CallForm> ParseCallForm(const QString& text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && IsBlank(text[i]))
            ++i;
    };
    skipBlanks();
    if (i >= n || !IsNameStart(text[i])) return std::nullopt;
    qsizetype start = i;
    while (i < n && IsNameChar(text[i]))
        ++i;
    CallForm call;
    call.procedure = text.mid(start, i - start);
    if (SameWord(call.procedure, u"dbo") && i < n && text[i] == QLatin1Char('.')) {
        start = ++i;
        if (i >= n || !IsNameStart(text[i])) return std::nullopt;
        while (i < n && IsNameChar(text[i]))
            ++i;
        call.procedure = text.mid(start, i - start);
    }
    auto atEnd = [&] {
        qsizetype j = i;
        while (j < n && IsBlank(text[j]))
            ++j;
        if (j < n && text[j] == QLatin1Char(';')) ++j;
        while (j < n && IsBlank(text[j]))
            ++j;
        return j >= n;
    };
    if (atEnd()) return call;
    if (!IsBlank(text[i])) return std::nullopt;
    for (;;) {
        skipBlanks();
        if (i >= n) return std::nullopt;
        CallArgument arg;
        const QChar c = text[i];
        if (c == QLatin1Char(':')) {
            start = ++i;
            if (i >= n || !IsNameStart(text[i])) return std::nullopt;
            while (i < n && IsNameChar(text[i]))
                ++i;
            arg.name = text.mid(start, i - start);
        } else if (c == QLatin1Char('\'')) {
            QString value;
            ++i;
            for (;;) {
                if (i >= n) return std::nullopt; // unterminated text
                if (text[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('\'')) {
                        value += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            arg.value = value;
        } else if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+')) {
            start = i;
            if (c == QLatin1Char('-') || c == QLatin1Char('+')) ++i;
            const qsizetype digits = i;
            while (i < n && text[i].isDigit() && text[i].unicode() < 128)
                ++i;
            if (i == digits) return std::nullopt;
            bool decimal = false;
            if (i < n && text[i] == QLatin1Char('.')) {
                decimal = true;
                const qsizetype fraction = ++i;
                while (i < n && text[i].isDigit() && text[i].unicode() < 128)
                    ++i;
                if (i == fraction) return std::nullopt;
            }
            const QString number = text.mid(start, i - start);
            bool ok = false;
            if (decimal) {
                arg.value = number.toDouble(&ok);
            } else {
                arg.value = number.toLongLong(&ok);
                if (!ok) arg.value = number.toDouble(&ok);
            }
            if (!ok) return std::nullopt;
        } else if (IsNameStart(c)) {
            start = i;
            while (i < n && IsNameChar(text[i]))
                ++i;
            if (!SameWord(QStringView(text).mid(start, i - start), u"null")) return std::nullopt;
            arg.value = QVariant();
        } else {
            return std::nullopt;
        }
        call.arguments.push_back(std::move(arg));
        skipBlanks();
        if (atEnd()) return call;
        if (i >= n || text[i] != QLatin1Char(',')) return std::nullopt;
        ++i;
    }
}

QVariant ToQVariant(const fleet::Variant& value) {
    switch (value.kind()) {
    case fleet::Variant::Kind::Empty:
    case fleet::Variant::Kind::Null:
        return QVariant();
    case fleet::Variant::Kind::Integer:
        return QVariant(qlonglong(value.integer()));
    case fleet::Variant::Kind::Double:
        return QVariant(value.dbl());
    case fleet::Variant::Kind::Boolean:
        return QVariant(value.boolean());
    case fleet::Variant::Kind::Text:
        return QVariant(QString::fromStdString(value.text()));
    case fleet::Variant::Kind::Bytes:
        return QVariant(QByteArray(reinterpret_cast<const char*>(value.bytes().data()),
                                   qsizetype(value.bytes().size())));
    case fleet::Variant::Kind::Array:
        break;
    }
    throw DbError(QStringLiteral("a variant array cannot be bound to a parameter"));
}

// ---- the connection's cache of statement texts ----

namespace detail {

struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using StmtHandle = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

/// One statement of a SQL text, rewritten for the engine.
struct SqlPart {
    QString sql;             // as rewritten, with its :Name parameters
    bool query = false;      // starts as a query does
    std::vector<int> params; // per parameter occurrence: its index among the text's names
    QStringList pieces;      // PostgreSQL: the text around the occurrences
    QByteArray positional;   // SQLite: '?' for each occurrence, UTF-8
    StmtHandle stmt;         // SQLite: prepared on first use, kept while the text is cached
    bool running = false;    // the kept handle is in use (a statement run from a row sink)
    std::optional<QHash<QString, QString>> spelling; // lower-case word -> as spelled
};

/// A text as this connection has parsed it. Everything here depends on the text and the
/// engine alone, except the prepared handles, which belong to the connection.
struct ParsedText {
    std::optional<CallForm> call; // the text read as a call form (registered or not)
    QStringList callParameters;   // distinct :Name arguments of the call form
    std::optional<QStringList> sqlParameters;
    std::optional<std::vector<SqlPart>> parts;
    std::optional<bool> pgReadOnly;
};

} // namespace detail

namespace {

using detail::ParsedText;
using detail::SqlPart;

/// The statement runner's cache of one connection: texts most recently used, parsed once,
/// with their prepared statements. A small bound keeps one-off selects from piling up.
class TextCache final : public Database::Cache {
public:
    static TextCache& of(Database& db) {
        auto* cache = dynamic_cast<TextCache*>(db.cache());
        if (!cache) {
            auto made = std::make_unique<TextCache>();
            cache = made.get();
            db.setCache(std::move(made));
        }
        // A connection opened anew cannot run the handles prepared on the old one.
        sqlite3* handle = db.sqliteHandle();
        if (cache->handle_ != handle) {
            cache->entries_.clear();
            cache->handle_ = handle;
        }
        return *cache;
    }

    /// A free statement's text is kept apart: its statements were prepared (and
    /// authorized) under the rules of free statements.
    std::shared_ptr<ParsedText> find(const QString& text, bool free) {
        const QString key = free ? QStringLiteral("\x01") + text : text;
        auto it = entries_.find(key);
        if (it != entries_.end()) {
            it->used = ++clock_;
            return it->parsed;
        }
        if (entries_.size() >= kCapacity) evictOldest();
        auto parsed = std::make_shared<ParsedText>();
        parsed->call = ParseCallForm(text);
        if (parsed->call)
            for (const CallArgument& a : parsed->call->arguments) {
                if (!a.isParameter()) continue;
                bool seen = false;
                for (const QString& n : parsed->callParameters)
                    seen = seen || SameWord(n, a.name);
                if (!seen) parsed->callParameters.append(a.name);
            }
        entries_.insert(key, Entry{parsed, ++clock_});
        return parsed;
    }

private:
    static constexpr qsizetype kCapacity = 64;
    struct Entry {
        std::shared_ptr<ParsedText> parsed; // a running Statement may share it past eviction
        quint64 used = 0;
    };
    void evictOldest() {
        auto oldest = entries_.begin();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->used < oldest->used) oldest = it;
        entries_.erase(oldest);
    }

    QHash<QString, Entry> entries_;
    quint64 clock_ = 0;
    sqlite3* handle_ = nullptr;
};

const QStringList& SqlParameters(ParsedText& parsed, const QString& text) {
    if (!parsed.sqlParameters) parsed.sqlParameters = ParameterNames(text);
    return *parsed.sqlParameters;
}

int IndexOf(const QStringList& names, QStringView name) {
    for (qsizetype i = 0; i < names.size(); ++i)
        if (SameWord(names[i], name)) return int(i);
    return -1;
}

std::vector<SqlPart>& SqlParts(ParsedText& parsed, const QString& text, Engine engine) {
    if (parsed.parts) return *parsed.parts;
    const QStringList& names = SqlParameters(parsed, text);
    std::vector<SqlPart> parts;
    for (const QString& statement : SplitStatements(RewriteSql(text, engine))) {
        SqlPart& part = parts.emplace_back();
        part.sql = statement;
        part.query = StartsAsQuery(statement);
        ParameterPieces cut = CutParameters(statement);
        for (const QString& name : cut.names)
            part.params.push_back(IndexOf(names, name));
        if (engine == Engine::SQLite)
            part.positional = cut.pieces.join(QLatin1Char('?')).toUtf8();
        else
            part.pieces = std::move(cut.pieces);
    }
    parsed.parts = std::move(parts);
    return *parsed.parts;
}

/// PostgreSQL folds unquoted names to lower case and SQLite answers a column's declared
/// name; give back the statement's spelling.
void RestoreSpelling(std::vector<Column>& columns, SqlPart& part) {
    if (!part.spelling) {
        QHash<QString, QString> spelled;
        for (const QString& word : SqlWords(part.sql)) {
            const QString key = LowerAscii(word);
            if (!spelled.contains(key)) spelled.insert(key, word);
        }
        part.spelling = std::move(spelled);
    }
    for (Column& c : columns) {
        auto it = part.spelling->constFind(LowerAscii(c.name));
        if (it != part.spelling->cend()) c.name = *it;
    }
}

// ---- SQLite straight on the engine handle ----
// The rows of a list go from the engine into the caller's values without the driver's row
// cache in between, and a statement is prepared once per connection. Values, column types
// and messages are those the Qt driver gives.

[[noreturn]] void ThrowSqlite(sqlite3* handle) {
    throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
}

/// A text or blob longer than the connection allows (the answer's limit) is a limit of
/// the server, said as such.
void ThrowSqliteLimit(sqlite3* handle) {
    if (sqlite3_errcode(handle) == SQLITE_TOOBIG)
        throw LimitError(QStringLiteral("a value of the answer passes the limit of %1 bytes and "
                                        "the statement was stopped")
                             .arg(sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, -1)));
}

detail::StmtHandle PrepareSqlite(sqlite3* handle, const QByteArray& sql, unsigned flags) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(handle, sql.constData(), int(sql.size()), flags, &stmt, &tail) !=
        SQLITE_OK)
        ThrowSqlite(handle);
    detail::StmtHandle owned(stmt);
    if (tail && !QByteArrayView(tail, sql.constData() + sql.size() - tail).trimmed().isEmpty())
        throw DbError(QStringLiteral("Unable to execute multiple statements at a time"));
    return owned;
}

/// The part's prepared statement for one run: the kept handle, or a handle of its own when
/// the kept one is busy further up the stack. Reset and unbound again afterwards.
class PreparedRun {
public:
    PreparedRun(SqlPart& part, sqlite3* handle) {
        if (!part.running) {
            if (!part.stmt)
                part.stmt = PrepareSqlite(handle, part.positional, SQLITE_PREPARE_PERSISTENT);
            part.running = true;
            kept_ = &part;
            stmt_ = part.stmt.get();
        } else {
            own_ = PrepareSqlite(handle, part.positional, 0);
            stmt_ = own_.get();
        }
    }
    ~PreparedRun() {
        if (stmt_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
        if (kept_) kept_->running = false;
    }
    PreparedRun(const PreparedRun&) = delete;
    PreparedRun& operator=(const PreparedRun&) = delete;
    sqlite3_stmt* get() const { return stmt_; }

private:
    SqlPart* kept_ = nullptr;
    detail::StmtHandle own_;
    sqlite3_stmt* stmt_ = nullptr;
};

/// Whether the Qt drivers bind this value as NULL.
bool IsNullValue(const QVariant& v) {
    if (v.isNull()) return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime*>(v.constData())->isValid();
    case QMetaType::QDate:
        return !static_cast<const QDate*>(v.constData())->isValid();
    case QMetaType::QTime:
        return !static_cast<const QTime*>(v.constData())->isValid();
    default:
        return false;
    }
}

/// Binds as the Qt driver does: texts as UTF-16 (kept alive by the caller's value), blobs,
/// Int/Bool as int, UInt/LongLong as int64, Double; anything else as its text.
int BindSqlite(sqlite3_stmt* stmt, int index, const QVariant& v) {
    if (IsNullValue(v)) return sqlite3_bind_null(stmt, index);
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const auto* bytes = static_cast<const QByteArray*>(v.constData());
        return sqlite3_bind_blob(stmt, index, bytes->constData(), int(bytes->size()),
                                 SQLITE_STATIC);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, index, v.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, index, v.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, index, v.toLongLong());
    case QMetaType::QString: {
        const auto* text = static_cast<const QString*>(v.constData());
        return sqlite3_bind_text16(stmt, index, text->utf16(), int(text->size() * 2),
                                   SQLITE_STATIC);
    }
    default: {
        const QString text = v.toString();
        return sqlite3_bind_text16(stmt, index, text.utf16(), int(text.size() * 2),
                                   SQLITE_TRANSIENT);
    }
    }
}

QMetaType SqliteDeclaredType(const char* declared) {
    const QString type = QString::fromUtf8(declared).toLower();
    if (type == QLatin1String("integer") || type == QLatin1String("int"))
        return QMetaType(QMetaType::Int);
    if (type == QLatin1String("double") || type == QLatin1String("float") ||
        type == QLatin1String("real") || type.startsWith(QLatin1String("numeric")))
        return QMetaType(QMetaType::Double);
    if (type == QLatin1String("blob")) return QMetaType(QMetaType::QByteArray);
    if (type == QLatin1String("boolean") || type == QLatin1String("bool"))
        return QMetaType(QMetaType::Bool);
    return QMetaType(QMetaType::QString);
}

/// The column's declared type, or without one the type of its value in the first row.
QMetaType SqliteColumnType(sqlite3_stmt* stmt, int column, bool haveRow) {
    const char* declared = sqlite3_column_decltype(stmt, column);
    if (declared && *declared) return SqliteDeclaredType(declared);
    switch (haveRow ? sqlite3_column_type(stmt, column) : -1) {
    case SQLITE_INTEGER:
        return QMetaType(QMetaType::Int);
    case SQLITE_FLOAT:
        return QMetaType(QMetaType::Double);
    case SQLITE_BLOB:
        return QMetaType(QMetaType::QByteArray);
    case SQLITE_TEXT:
        return QMetaType(QMetaType::QString);
    default:
        return QMetaType();
    }
}

QVariant SqliteValue(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
        const void* data = sqlite3_column_blob(stmt, column);
        return QVariant(
            QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(stmt, column)));
    }
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)));
    }
    }
}

/// The current row of a stepped SQLite statement.
class SqliteRow final : public ResultRow {
public:
    explicit SqliteRow(sqlite3_stmt* stmt) : stmt_(stmt), count_(sqlite3_column_count(stmt)) {}
    int size() const override { return count_; }
    Kind kind(int column) const override {
        switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_INTEGER:
            return Kind::Integer;
        case SQLITE_FLOAT:
            return Kind::Real;
        case SQLITE_NULL:
            return Kind::Null;
        case SQLITE_TEXT:
            return Kind::Text;
        default:
            return Kind::Other;
        }
    }
    std::int64_t integer(int column) const override { return sqlite3_column_int64(stmt_, column); }
    double real(int column) const override { return sqlite3_column_double(stmt_, column); }
    std::string_view text(int column) const override {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return {text, std::size_t(sqlite3_column_bytes(stmt_, column))};
    }
    QVariant value(int column) const override { return SqliteValue(stmt_, column); }

private:
    sqlite3_stmt* stmt_;
    int count_;
};

} // namespace

// ---- Statement ----

Statement::Statement(Database& db, const QString& text) : db_(db) {
    setText(text);
}

void Statement::setText(const QString& text) {
    text_ = text;
    parsed_ = TextCache::of(db_).find(text, db_.inFreeStatement());
    callForm_.reset();
    if (parsed_->call) {
        if (const ProcedureInfo* procedure = FindProcedure(parsed_->call->procedure)) {
            callForm_ = parsed_->call;
            callForm_->procedure = procedure->name;
        }
    }
    parameterNames_ = callForm_ ? parsed_->callParameters : SqlParameters(*parsed_, text_);
    values_.assign(std::size_t(parameterNames_.size()), QVariant());
}

QString Statement::procedureName() const {
    return callForm_ ? callForm_->procedure : QString();
}

int Statement::parameterIndex(QStringView name) const {
    return IndexOf(parameterNames_, name);
}

void Statement::bind(const QString& name, const QVariant& value) {
    const int index = parameterIndex(name);
    if (index < 0) throw DbError(QStringLiteral("parameter %1 not found").arg(name));
    values_[std::size_t(index)] = value;
}

void Statement::bindPositional(int index, const QVariant& value) {
    if (index < 0 || index >= parameterNames_.size())
        throw DbError(QStringLiteral("parameter %1 not found: the statement has %2")
                          .arg(index + 1)
                          .arg(parameterNames_.size()));
    values_[std::size_t(index)] = value;
}

void Statement::clearBindings() {
    for (QVariant& v : values_)
        v = QVariant();
}

ResultSet Statement::open() {
    if (callForm_) return runProcedure(false);
    return runSql(false, nullptr);
}

int Statement::exec() {
    if (callForm_) {
        runProcedure(false);
        return -1;
    }
    int affected = -1;
    runSql(false, &affected);
    return affected;
}

bool Statement::isReadOnly() {
    if (callForm_) {
        const ProcedureInfo* p = FindProcedure(callForm_->procedure);
        return p && p->access == ProcedureAccess::ReadOnly;
    }
    std::vector<SqlPart>& parts = SqlParts(*parsed_, text_, db_.engine());
    if (db_.engine() == Engine::SQLite) {
        sqlite3* handle = db_.sqliteHandle();
        if (!handle) throw DbError(QStringLiteral("the database connection is closed"));
        // The engine's own verdict for each statement; BEGIN, ATTACH and the like count as
        // read-only to the engine, so only queries pass.
        for (SqlPart& part : parts) {
            PreparedRun run(part, handle);
            if (run.get() && (!part.query || !sqlite3_stmt_readonly(run.get()))) return false;
        }
        return true;
    }
    if (!parsed_->pgReadOnly) {
        bool readOnly = !parts.empty();
        for (const SqlPart& part : parts)
            readOnly = readOnly && PgLooksReadOnly(part.sql);
        parsed_->pgReadOnly = readOnly;
    }
    return *parsed_->pgReadOnly;
}

ResultSet Statement::openReadOnly() {
    if (callForm_) return runProcedure(true);
    return runSql(true, nullptr);
}

void Statement::openReadOnly(RowSink& sink) {
    if (callForm_) {
        bool delivered = false;
        const ResultSet rows = runProcedure(true, &sink, &delivered);
        if (delivered) return;
        sink.columns(rows.columns);
        for (const QVariantList& row : rows.rows)
            sink.row(VariantRow(row));
        return;
    }
    runSql(true, nullptr, &sink);
}

ResultSet Statement::answer() {
    RowSink* sink = db_.answerSink();
    if (!sink || callForm_) return open();
    db_.setAnswerSink(nullptr); // once: the rows of one list
    runSql(false, nullptr, sink);
    return {};
}

ResultSet Statement::runProcedure(bool readOnly, RowSink* sink, bool* delivered) {
    // The caller's sink is this procedure's alone, not that of a procedure it calls.
    struct AnswerScope {
        Database& db;
        RowSink* saved;
        AnswerScope(Database& d, RowSink* sink) : db(d), saved(d.answerSink()) {
            db.setAnswerSink(sink);
        }
        ~AnswerScope() { db.setAnswerSink(saved); }
    } answering(db_, sink);
    const Database::BudgetScope budget(db_);
    const ProcedureInfo* procedure = FindProcedure(callForm_->procedure);
    if (!procedure) throw DbError(QStringLiteral("procedure %1 not found").arg(text_));
    // Those that read or test passwords serve their own operations only.
    if (db_.inFreeStatement() &&
        (SameWord(procedure->name, u"prTLogin") || SameWord(procedure->name, u"prTPWD")))
        throw DbError(QStringLiteral("procedure %1 cannot be called here").arg(procedure->name));
    // The procedure's own statements are trusted code, not the client's text.
    const Database::FreeStatement trusted(db_, false);
    QVariantList values;
    QStringList names;
    values.reserve(qsizetype(callForm_->arguments.size()));
    names.reserve(qsizetype(callForm_->arguments.size()));
    for (const CallArgument& a : callForm_->arguments) {
        values.append(a.isParameter() ? values_[std::size_t(parameterIndex(a.name))] : a.value);
        names.append(a.name);
    }
    ResultSet result = RunProcedure(db_, *procedure, std::move(values), std::move(names), readOnly);
    if (delivered) *delivered = sink && !db_.answerSink();
    return result;
}

ResultSet Statement::runSql(bool readOnly, int* affected, RowSink* sink) {
    const Database::BudgetScope budget(db_);
    const Engine engine = db_.engine();
    // Kept alive for this run even if a nested statement pushes it out of the cache.
    const std::shared_ptr<ParsedText> parsed = parsed_;
    std::vector<SqlPart>& parts = SqlParts(*parsed, text_, engine);
    if (parts.empty()) throw DbError(QStringLiteral("empty statement"));
    sqlite3* handle = nullptr;
    if (engine == Engine::SQLite) {
        handle = db_.sqliteHandle();
        if (!handle) throw DbError(QStringLiteral("the database connection is closed"));
    }
    if (readOnly) {
        if (engine == Engine::SQLite) {
            if (!isReadOnly()) NotReadOnly();
        } else {
            // The READ ONLY transaction is the guard; this only keeps transaction
            // control ("COMMIT; DELETE ..") from ending it.
            for (const SqlPart& part : parts)
                if (!part.query) NotReadOnly();
        }
    }
    const auto value = [this](int slot) -> const QVariant& {
        static const QVariant null;
        return slot >= 0 ? values_[std::size_t(slot)] : null;
    };
    // No savepoint per statement: on PostgreSQL a failed statement aborts the enclosing
    // transaction (SQLite undoes only the statement), and code that catches a statement's
    // error and goes on opens a Transaction, a savepoint, around it. Everywhere else the
    // error ends the transaction anyway, and a savepoint would cost two round trips.
    // A batch is one unit: either every statement of it takes effect or none.
    std::optional<Transaction> transaction;
    if (readOnly)
        transaction.emplace(db_, Transaction::Mode::ReadOnly);
    else if (parts.size() > 1)
        transaction.emplace(db_, Transaction::Mode::Write);

    ResultSet result;
    bool haveResult = false;
    // SQLite: a write that committed on its own, outside any transaction, still has to
    // reach the disk before it is acknowledged.
    bool autocommitWrite = false;
    for (SqlPart& part : parts) {
        if (engine == Engine::SQLite) {
            PreparedRun run(part, handle);
            sqlite3_stmt* stmt = run.get();
            if (!stmt) throw DbError(QStringLiteral("No query"));
            if (sqlite3_bind_parameter_count(stmt) != int(part.params.size()))
                throw DbError(QStringLiteral("Parameter count mismatch"));
            for (std::size_t i = 0; i < part.params.size(); ++i)
                if (BindSqlite(stmt, int(i) + 1, value(part.params[i])) != SQLITE_OK)
                    ThrowSqlite(handle);
            int step = sqlite3_step(stmt);
            if (step != SQLITE_ROW && step != SQLITE_DONE) {
                db_.throwIfStopped();
                ThrowSqliteLimit(handle);
                ThrowSqlite(handle);
            }
            if (db_.transactionDepth() == 0 && !sqlite3_stmt_readonly(stmt)) autocommitWrite = true;
            if (affected) *affected = sqlite3_changes(handle);
            const int count = sqlite3_column_count(stmt);
            if (!haveResult && count > 0) {
                haveResult = true;
                for (int c = 0; c < count; ++c)
                    result.columns.push_back(
                        {QString::fromUtf8(sqlite3_column_name(stmt, c)).remove(QLatin1Char('"')),
                         SqliteColumnType(stmt, c, step == SQLITE_ROW)});
                RestoreSpelling(result.columns, part);
                if (sink) sink->columns(result.columns);
                const SqliteRow current(stmt);
                for (; step == SQLITE_ROW; step = sqlite3_step(stmt)) {
                    if (sink)
                        sink->row(current);
                    else
                        result.rows.push_back(current.values());
                }
                if (step != SQLITE_DONE) {
                    db_.throwIfStopped();
                    ThrowSqliteLimit(handle);
                    ThrowSqlite(handle);
                }
            }
        } else {
            // Values go into the text as literals: one round trip, and no server-side
            // prepared statement that would have to guess each parameter's type.
            QString sql = part.pieces.value(0);
            for (std::size_t i = 0; i < part.params.size(); ++i)
                sql += PgLiteral(value(part.params[i])) + part.pieces.value(qsizetype(i) + 1);
            PgQuery query(db_, sql.toUtf8());
            if (affected) *affected = query.affected();
            if (!haveResult && query.isSelect()) {
                haveResult = true;
                result.columns = query.columns();
                RestoreSpelling(result.columns, part);
                if (sink) sink->columns(result.columns);
                while (query.next()) {
                    if (sink)
                        sink->row(query.row());
                    else
                        result.rows.push_back(query.row().values());
                }
            }
            query.finish();
        }
    }
    if (transaction) transaction->commit();
    if (autocommitWrite) db_.syncCommits();
    return result;
}

} // namespace fleet::db
