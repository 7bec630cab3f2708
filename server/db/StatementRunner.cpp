#include "StatementRunner.h"

#include "Dialect.h"
#include "Procedures.h"
#include "Transaction.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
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

/// SQLite: the engine's own verdict for each statement of the text.
bool SqliteReadOnly(sqlite3* handle, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const char* tail = utf8.constData();
    const char* end = tail + utf8.size();
    while (tail < end) {
        sqlite3_stmt* stmt = nullptr;
        const char* next = nullptr;
        if (sqlite3_prepare_v2(handle, tail, int(end - tail), &stmt, &next) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
        if (!next || next == tail) next = end;
        if (stmt) {
            // BEGIN, ATTACH and the like count as read-only to the engine: only queries pass.
            const bool query = StartsAsQuery(QString::fromUtf8(sqlite3_sql(stmt)));
            const bool readOnly = sqlite3_stmt_readonly(stmt) != 0;
            sqlite3_finalize(stmt);
            if (!query || !readOnly) return false;
        }
        tail = next;
    }
    return true;
}

/// PostgreSQL has no way to ask without running: every statement must be a query
/// with no word that changes data.
bool PgLooksReadOnly(const QString& text) {
    const QStringList statements = SplitStatements(text);
    if (statements.isEmpty()) return false;
    for (const QString& statement : statements) {
        if (!StartsAsQuery(statement)) return false;
        for (const QString& word : SqlWords(statement))
            for (const char16_t* verb : {u"insert", u"update", u"delete", u"merge", u"into",
                                         u"truncate", u"copy", u"lock"})
                if (SameWord(word, verb)) return false;
    }
    return true;
}

/// PostgreSQL folds unquoted names to lower case and SQLite answers a column's declared
/// name; give back the statement's spelling.
void RestoreSpelling(ResultSet& result, const QString& sql) {
    QHash<QString, QString> spelled;
    for (const QString& word : SqlWords(sql)) {
        const QString key = LowerAscii(word);
        if (!spelled.contains(key)) spelled.insert(key, word);
    }
    for (Column& c : result.columns) {
        auto it = spelled.constFind(LowerAscii(c.name));
        if (it != spelled.cend()) c.name = *it;
    }
}

[[noreturn]] void NotReadOnly() {
    throw DbError(QStringLiteral("only a read-only statement may run here"));
}

} // namespace

// ---- ResultSet ----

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

// ---- Statement ----

Statement::Statement(Database& db, const QString& text) : db_(db) {
    setText(text);
}

void Statement::setText(const QString& text) {
    text_ = text;
    values_.clear();
    parameterNames_.clear();
    callForm_ = ParseCallForm(text);
    if (callForm_) {
        const ProcedureInfo* procedure = FindProcedure(callForm_->procedure);
        if (procedure) {
            callForm_->procedure = procedure->name;
            for (const CallArgument& a : callForm_->arguments) {
                if (!a.isParameter()) continue;
                bool seen = false;
                for (const QString& n : parameterNames_)
                    seen = seen || SameWord(n, a.name);
                if (!seen) parameterNames_.append(a.name);
            }
            return;
        }
        callForm_.reset();
    }
    parameterNames_ = ParameterNames(text);
}

QString Statement::procedureName() const {
    return callForm_ ? callForm_->procedure : QString();
}

void Statement::bind(const QString& name, const QVariant& value) {
    for (const QString& n : parameterNames_) {
        if (SameWord(n, name)) {
            values_.insert(LowerAscii(name), value);
            return;
        }
    }
    throw DbError(QStringLiteral("parameter %1 not found").arg(name));
}

void Statement::bindPositional(int index, const QVariant& value) {
    if (index < 0 || index >= parameterNames_.size())
        throw DbError(QStringLiteral("parameter %1 not found: the statement has %2")
                          .arg(index + 1)
                          .arg(parameterNames_.size()));
    values_.insert(LowerAscii(parameterNames_[index]), value);
}

QVariant Statement::boundValue(const QString& name) const {
    return values_.value(LowerAscii(name));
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
    const QString sql = ConvertNamedParameters(RewriteSql(text_, db_.engine())).sql;
    if (db_.engine() == Engine::SQLite) return SqliteReadOnly(db_.sqliteHandle(), sql);
    return PgLooksReadOnly(sql);
}

ResultSet Statement::openReadOnly() {
    if (callForm_) return runProcedure(true);
    return runSql(true, nullptr);
}

void Statement::openReadOnly(RowSink& sink) {
    if (callForm_) {
        const ResultSet rows = runProcedure(true);
        sink.columns(rows.columns);
        for (const QVariantList& row : rows.rows)
            sink.row(row);
        return;
    }
    runSql(true, nullptr, &sink);
}

ResultSet Statement::runProcedure(bool readOnly) {
    const ProcedureInfo* procedure = FindProcedure(callForm_->procedure);
    if (!procedure) throw DbError(QStringLiteral("procedure %1 not found").arg(text_));
    QVariantList values;
    QStringList names;
    for (const CallArgument& a : callForm_->arguments) {
        values.append(a.isParameter() ? boundValue(a.name) : a.value);
        names.append(a.name);
    }
    return RunProcedure(db_, *procedure, std::move(values), std::move(names), readOnly);
}

ResultSet Statement::runSql(bool readOnly, int* affected, RowSink* sink) {
    const Engine engine = db_.engine();
    const QStringList statements = SplitStatements(RewriteSql(text_, engine));
    if (statements.isEmpty()) throw DbError(QStringLiteral("empty statement"));
    if (readOnly) {
        if (engine == Engine::SQLite) {
            if (!SqliteReadOnly(db_.sqliteHandle(),
                                ConvertNamedParameters(statements.join(QStringLiteral(";\n"))).sql))
                NotReadOnly();
        } else {
            // The READ ONLY transaction is the guard; this only keeps transaction
            // control ("COMMIT; DELETE ..") from ending it.
            for (const QString& s : statements)
                if (!StartsAsQuery(s)) NotReadOnly();
        }
    }
    // On PostgreSQL a failed statement aborts the whole enclosing transaction; SQLite
    // only undoes the statement. A savepoint per statement inside a caller's transaction
    // makes both behave alike, so a procedure may catch an error and go on.
    const bool statementSavepoints = engine == Engine::PostgreSQL && db_.transactionDepth() > 0;
    // A batch is one unit: either every statement of it takes effect or none.
    std::optional<Transaction> transaction;
    if (readOnly)
        transaction.emplace(db_, Transaction::Mode::ReadOnly);
    else if (statements.size() > 1)
        transaction.emplace(db_, Transaction::Mode::Write);

    ResultSet result;
    bool haveResult = false;
    for (const QString& statement : statements) {
        std::optional<Transaction> savepoint;
        if (statementSavepoints) savepoint.emplace(db_, Transaction::Mode::Write);
        QSqlQuery q(db_.sql());
        q.setForwardOnly(true);
        if (engine == Engine::SQLite) {
            const PositionalSql p = ConvertNamedParameters(statement);
            if (!q.prepare(p.sql)) ThrowSqlError(q.lastError());
            for (const QString& name : p.occurrences)
                q.addBindValue(boundValue(name));
            if (!q.exec()) ThrowSqlError(q.lastError());
        } else {
            // Values go into the text as literals: one round trip, and no server-side
            // prepared statement that would have to guess each parameter's type.
            const QString sql = ReplaceParameters(
                statement, [this](const QString& name) { return PgLiteral(boundValue(name)); });
            if (!q.exec(sql)) ThrowSqlError(q.lastError());
        }
        if (affected) *affected = q.numRowsAffected();
        if (!haveResult && q.isSelect()) {
            haveResult = true;
            const QSqlRecord record = q.record();
            for (int c = 0; c < record.count(); ++c)
                result.columns.push_back({record.fieldName(c), record.field(c).metaType()});
            RestoreSpelling(result, statement);
            if (sink) {
                sink->columns(result.columns);
                QVariantList row;
                row.reserve(record.count());
                while (q.next()) {
                    row.clear();
                    for (int c = 0; c < record.count(); ++c)
                        row.append(q.value(c));
                    sink->row(row);
                }
            } else {
                while (q.next()) {
                    QVariantList row;
                    row.reserve(record.count());
                    for (int c = 0; c < record.count(); ++c)
                        row.append(q.value(c));
                    result.rows.push_back(std::move(row));
                }
            }
        }
        if (savepoint) savepoint->commit();
    }
    if (transaction) transaction->commit();
    return result;
}

} // namespace fleet::db
