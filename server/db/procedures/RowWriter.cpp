/*
 * Runs a table-driven add, update or delete of one row as described by a RowSpec. WriteRow reads
 * the mode and key from the call and loads the stored row unless adding. It checks that row
 * against the session's data scope, then either deletes it or writes it. For a write, call
 * arguments are converted by schema kind into RowWrite::values. The spec's prepare, validate,
 * beforeWrite and afterWrite hooks see and may change those values in that order, between
 * required, unique, lookup and scope checks. A detail table, when the spec has one, is rewritten
 * by delete-then-insert on every add or update.
 */
#include "RowWriter.h"

#include "DayNumber.h"
#include "ProcAuthority.h"
#include "SchemaV1.h"

#include <cmath>

namespace fleet::db::proc {

namespace {

QString L(const char* name) {
    return QString::fromLatin1(name);
}

// Turns a comma list such as "A, B,,C" into A, B and C: each name is trimmed and empty entries are
// dropped.
QStringList Split(const char* list) {
    QStringList names;
    for (const QString& name : QString::fromLatin1(list).split(QLatin1Char(',')))
        if (!name.trimmed().isEmpty()) names << name.trimmed();
    return names;
}

// Column names match case-insensitively; an unknown table or column throws DbError, so nothing is
// written with an unconverted value.
schema::Kind KindOf(const char* table, const QString& column) {
    const schema::Table* t = schema::FindTable(L(table));
    if (t)
        for (const schema::Column& col : t->columns)
            if (column.compare(QLatin1String(col.name), Qt::CaseInsensitive) == 0) return col.kind;
    throw DbError(QStringLiteral("%1.%2 is not in the schema").arg(QLatin1String(table), column));
}

double Number(const QVariant& value) {
    if (value.typeId() == QMetaType::QString) return NumberValue(value.toString());
    const double number = value.toDouble();
    return std::isfinite(number) ? number : 0.0;
}

/// A day number or a date text as the day number; 0 for NULL and unreadable text.
double Day(const QVariant& value) {
    if (value.typeId() == QMetaType::QString)
        return DayNumberFromText(value.toString().trimmed().toStdString()).value_or(0.0);
    return value.isNull() ? 0.0 : value.toDouble();
}

// Normalizes one call argument to the column's kind: text is trimmed and NULL text becomes an
// empty string. Integer text that does not parse becomes 0 through toInt, and a DateTime whose day
// gives a null DateValue becomes NULL. Kinds outside the switch pass through unchanged.
QVariant Convert(const QVariant& value, schema::Kind kind) {
    using enum schema::Kind;
    switch (kind) {
    case Code:
    case Name:
    case Text:
        return value.isNull() ? QStringLiteral("") : value.toString().trimmed();
    case Integer:
    case BigInteger:
        return value.typeId() == QMetaType::QString ? value.toString().trimmed().toInt()
                                                    : value.toInt();
    case Money:
    case Double:
        return Number(value);
    case Boolean:
        return value.toBool();
    case Date:
        return DateValue(Day(value));
    case DateTime: {
        const double day = Day(value);
        if (DateValue(day).isNull()) return QVariant();
        return QString::fromStdString(DayNumberToDateTimeText(day));
    }
    case Blob:
        return value.toByteArray();
    }
    return value;
}

// Whitespace-only text is not empty here; Convert has already trimmed text columns, so it usually
// reaches this check as an empty string.
bool IsEmpty(const QVariant& value) {
    return value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

/// Reads every column of `table` named in `columns` from the call into `values`.
void ReadColumns(const ProcedureContext& c, const char* table, const QStringList& columns,
                 QVariantHash& values) {
    // KindOf is evaluated before each insert, so an unknown column throws out of the whole write.
    for (const QString& column : columns)
        values.insert(column, Convert(c.arg(column), KindOf(table, column)));
}

/// INSERT or UPDATE of `columns` of one row, every value bound by name.
void WriteColumns(Database& db, bool insert, const char* table, const char* keyColumn,
                  const QString& code, const QStringList& columns, const QVariantHash& values) {
    // An UPDATE with no columns would have an empty SET, so it is skipped; an INSERT still writes
    // the key alone.
    if (!insert && columns.isEmpty()) return;
    // Parameters are numbered by position: with columns A and B the insert is INSERT INTO T (K, A,
    // B) VALUES (:K, :V0, :V1) and the update is SET A = :V0, B = :V1 WHERE K = :K. Table and
    // column names go into the SQL text; only values are bound.
    QStringList names = {L(keyColumn)}, params = {QStringLiteral(":K")}, sets;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        names << columns[i];
        params << QStringLiteral(":V%1").arg(i);
        sets << QStringLiteral("%1 = :V%2").arg(columns[i]).arg(i);
    }
    const QString sql = insert ? QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(L(table), names.join(QStringLiteral(", ")),
                                          params.join(QStringLiteral(", ")))
                               : QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :K")
                                     .arg(L(table), sets.join(QStringLiteral(", ")), L(keyColumn));
    Statement st(db, sql);
    for (qsizetype i = 0; i < columns.size(); ++i)
        st.bind(QStringLiteral("V%1").arg(i), values.value(columns[i]));
    st.bind(QStringLiteral("K"), code);
    st.exec();
}

/// Deletes the rows of `table` whose `column` holds `code`.
void DeleteByKey(Database& db, const char* table, const char* column, const QString& code) {
    Execute(db, QStringLiteral("DELETE FROM %1 WHERE %2 = :C").arg(L(table), L(column)), {code});
}

// Refuses when another row already holds the rule's value within the same scope column values. On
// an add the row's own code is not known yet, so the exclusion compares against an empty code
// instead.
std::optional<ResultSet> CheckUnique(const RowWrite& row, const UniqueValue& rule) {
    const QString column = QLatin1String(rule.column);
    const QVariant value = row.values.value(column);
    if (rule.skipEmpty && IsEmpty(value)) return std::nullopt;
    QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :V AND %3 <> :C")
                      .arg(QLatin1String(row.spec.table), column, QLatin1String(row.spec.key));
    QVariantList binds = {value, row.mode == 1 ? QStringLiteral("") : row.code};
    for (const char* scope : rule.scope) {
        const QVariant scoped = row.values.value(QLatin1String(scope));
        // An empty scope matches rows that keep NULL there as well.
        if (IsEmpty(scoped)) {
            sql += QStringLiteral(" AND (%1 IS NULL OR %1 = '')").arg(QLatin1String(scope));
        } else {
            // The placeholder number is taken from binds.size() before the append, so it equals
            // the bind's index: the first bound scope is :S2, matching the loop from 2 below.
            sql += QStringLiteral(" AND %1 = :S%2").arg(QLatin1String(scope)).arg(binds.size());
            binds << scoped;
        }
    }
    Statement st(row.c.db, sql);
    st.bind(QStringLiteral("V"), binds[0]);
    st.bind(QStringLiteral("C"), binds[1]);
    for (qsizetype i = 2; i < binds.size(); ++i)
        st.bind(QStringLiteral("S%1").arg(i), binds[i]);
    if (st.open().isEmpty()) return std::nullopt;
    // Any returned row is a clash; the rule's message receives the clashing value as %1.
    return row.refuse(QString::fromUtf16(rule.message).arg(value.toString()));
}

using DictionaryCodes = QHash<QString, std::optional<QString>>;

/// The codes of the lookups that name dictionary entries, as DictionaryCode finds each (an
/// entry of that name first, else the entry of that code), all in one statement: by lookup
/// column, nothing where there is no such entry.
DictionaryCodes FindDictionaryCodes(const RowWrite& row) {
    DictionaryCodes codes;
    QStringList picks, columns;
    QVariantList binds;
    for (const NameLookup& lookup : row.spec.lookups) {
        if (!lookup.category) continue;
        const QString column = QLatin1String(lookup.column);
        const QString text = row.values.value(column).toString();
        // An empty name needs no query and maps to an empty code.
        if (text.isEmpty()) {
            codes.insert(column, QStringLiteral(""));
            continue;
        }
        // Each lookup becomes one scalar subquery column with its own L and N numbers; two lookups
        // give SELECT (…:L0…:N0…), (…:L1…:N1…). A subquery that finds nothing yields NULL in its
        // column.
        picks << QStringLiteral("(SELECT ZDCode FROM TCode WHERE LB = :L%1 AND (ZDMC = :N%1 OR "
                                "ZDCode = :N%1) ORDER BY CASE WHEN ZDMC = :N%1 THEN 0 ELSE 1 "
                                "END, ZDCode LIMIT 1)")
                     .arg(columns.size());
        columns << column;
        binds << QLatin1String(lookup.category) << text;
    }
    if (columns.isEmpty()) return codes;
    Statement st(row.c.db, QStringLiteral("SELECT ") + picks.join(QStringLiteral(", ")));
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // binds holds category then text for each lookup, so lookup i sits at 2i and 2i+1.
        st.bind(QStringLiteral("L%1").arg(i), binds[2 * i]);
        st.bind(QStringLiteral("N%1").arg(i), binds[2 * i + 1]);
    }
    const ResultSet found = st.open();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // Result columns follow the order of columns; NULL becomes no code, which ResolveName then
        // refuses.
        const QVariant code = found.value(0, int(i));
        codes.insert(columns[i], code.isNull() ? std::nullopt : std::optional(code.toString()));
    }
    return codes;
}

// Replaces a lookup column's text with the code it names, unless keepName keeps the text.
// Dictionary lookups use the batch result, while the others query their own table; empty text
// resolves to an empty code without a query. A name with no match refuses the write with a message
// built from the lookup's label and the text.
std::optional<ResultSet> ResolveName(RowWrite& row, const NameLookup& lookup,
                                     const DictionaryCodes& dictionary) {
    const QString column = QLatin1String(lookup.column);
    const QString text = row.values.value(column).toString();
    std::optional<QString> code;
    if (lookup.category) {
        code = dictionary.value(column);
    } else if (text.isEmpty()) {
        code = QStringLiteral("");
    } else {
        // One statement: a row of that name first, else the row of that code.
        const QVariant found =
            ScalarValue(row.c.db,
                        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :N OR %1 = :N "
                                       "ORDER BY CASE WHEN %3 = :N THEN 0 ELSE 1 END, %1")
                            .arg(QLatin1String(lookup.codeColumn), QLatin1String(lookup.table),
                                 QLatin1String(lookup.nameColumn)),
                        {text});
        if (!found.isNull()) code = found.toString();
    }
    if (!code)
        return row.refuse(
            QStringLiteral("对不起，%1“%2”不存在！").arg(QString::fromUtf16(lookup.label), text));
    if (!lookup.keepName) row.values.insert(column, *code);
    return std::nullopt;
}

// The order matters: the hook and the in-use check run before anything is deleted, then dependents
// and detail rows go before the main row. Each dependent condition is raw SQL that receives the
// code as its single bound value.
ResultSet DeleteRow(RowWrite& row) {
    const RowSpec& spec = row.spec;
    if (spec.beforeDelete)
        if (auto refused = spec.beforeDelete(row)) return *refused;
    if (auto refused = RefuseIfInUse(row.c.db, spec.uses, row.code, QString::fromUtf16(spec.inUse)))
        return *refused;
    for (const Dependent& dependent : spec.dependents)
        Execute(row.c.db,
                QStringLiteral("DELETE FROM %1 WHERE %2")
                    .arg(QLatin1String(dependent.table), QLatin1String(dependent.condition)),
                {row.code});
    if (spec.detail.table)
        DeleteByKey(row.c.db, spec.detail.table, spec.detail.keyColumn, row.code);
    DeleteByKey(row.c.db, spec.table, spec.key, row.code);
    return Done(3, row.code);
}

} // namespace

QString InvalidModeText() {
    return QStringLiteral("对不起，无效的操作类型！");
}

QString MissingText(const char16_t* what) {
    return QStringLiteral("对不起，%1不存在或已被删除！").arg(QString::fromUtf16(what));
}

QVariant RowWrite::storedValue(const char* column) const {
    return stored.value(0, L(column));
}

namespace {

// Loads the whole row by key; an empty result means no row has that code.
ResultSet StoredRow(Database& db, const RowSpec& spec, const QString& code) {
    Statement stored(db, QStringLiteral("SELECT * FROM %1 WHERE %2 = :C")
                             .arg(QLatin1String(spec.table), QLatin1String(spec.key)));
    stored.bind(QStringLiteral("C"), code);
    return stored.open();
}

/// The refusal of a row outside the session user's data scope: the stored row (`stored`) or
/// the values about to be written.
std::optional<ResultSet> RefuseOutOfScope(const RowWrite& row, bool stored) {
    const RowSpec& spec = row.spec;
    // Without a session user, no scope is checked at all.
    if (row.c.userId.isEmpty()) return std::nullopt;
    const auto value = [&](const char* column) {
        return (stored ? row.storedValue(column) : row.values.value(QLatin1String(column)))
            .toString();
    };
    // alsoScope columns are checked even when spec.scope is None.
    for (const ScopeColumn& also : spec.alsoScope)
        if (!InSessionScope(row.c, also.subject, value(also.column)))
            return row.refuse(NoAuthorityMessage());
    if (spec.scope == ScopeSubject::None) return std::nullopt;
    bool inScope = true;
    if (spec.scopeColumn) {
        inScope = InSessionScope(row.c, spec.scope, value(spec.scopeColumn));
    } else {
        // Without a scopeColumn, the unit check reads fixed column pairs: GSBM and GSBM1 for
        // vehicles, BMID and BMID1 otherwise.
        const bool vehicle = spec.scope == ScopeSubject::Vehicle;
        inScope =
            UnitInUserScope(row.c.db, row.c.userId, spec.scope, value(vehicle ? "GSBM" : "BMID"),
                            value(vehicle ? "GSBM1" : "BMID1"));
    }
    if (inScope) return std::nullopt;
    return row.refuse(NoAuthorityMessage());
}

} // namespace

ResultSet DeleteRowByCode(ProcedureContext& c, const RowSpec& spec, const QString& code) {
    // Unlike WriteRow, this path never consults spec.deletes or modeOf and always treats the
    // request as mode 3.
    RowWrite row{c, spec, 3, code, StoredRow(c.db, spec, code), {}};
    if (row.stored.isEmpty()) return row.refuse(MissingText(spec.what));
    if (auto refused = RefuseOutOfScope(row, true)) return *refused;
    return DeleteRow(row);
}

ResultSet WriteRow(ProcedureContext& c, const RowSpec& spec) {
    // modeOf may remap the requested mode; after that, 1 adds, 2 updates and 3 deletes.
    const int requested = c.arg(L(spec.mode)).toInt();
    RowWrite row{c,  spec, spec.modeOf ? spec.modeOf(requested) : requested, Arg(c, L(spec.key)),
                 {}, {}};
    // An add never reads the row of the code the dialog proposed.
    if (row.mode != 1) row.stored = StoredRow(c.db, spec, row.code);
    const bool exists = !row.stored.isEmpty();
    // The stored row is scope-checked before any mode decision, so an update or delete cannot
    // touch a row outside scope; the new values are checked again later.
    if (exists)
        if (auto refused = RefuseOutOfScope(row, true)) return *refused;

    // Deletes run only when the spec allows them; otherwise mode 3 falls through to the
    // invalid-mode refusal.
    if (row.mode == 3 && spec.deletes) {
        if (!exists) return row.refuse(MissingText(spec.what));
        return DeleteRow(row);
    }
    if (row.mode != 1 && row.mode != 2) return row.refuse(InvalidModeText());
    if (row.mode == 2 && !exists) return row.refuse(MissingText(spec.what));

    // insertOnly columns are read, converted and checked on every write but written only on an
    // add.
    const QStringList columns = Split(spec.columns);
    const QStringList insertOnly = Split(spec.insertOnly);
    const QStringList detailColumns =
        spec.detail.table ? Split(spec.detail.columns) : QStringList();
    ReadColumns(c, spec.table, columns + insertOnly, row.values);
    if (spec.detail.table) ReadColumns(c, spec.detail.table, detailColumns, row.values);
    // prepare runs before the required checks, so it can fill or adjust values they test.
    if (spec.prepare) spec.prepare(row);

    for (const Required& required : spec.required)
        if (IsEmpty(row.values.value(QLatin1String(required.column))))
            return row.refuse(QString::fromUtf16(required.message));
    if (spec.validate)
        if (auto refused = spec.validate(row)) return *refused;
    for (const UniqueValue& rule : spec.unique)
        if (auto refused = CheckUnique(row, rule)) return *refused;
    // Dictionary codes are fetched once, after validation; then each lookup, in spec order,
    // replaces its text with its code.
    const DictionaryCodes dictionary = FindDictionaryCodes(row);
    for (const NameLookup& lookup : spec.lookups)
        if (auto refused = ResolveName(row, lookup, dictionary)) return *refused;
    // This runs after the lookups, so a lookup that resolved to an empty code is stored as NULL.
    for (const QString& column : Split(spec.emptyIsNull))
        if (IsEmpty(row.values.value(column))) row.values.insert(column, QVariant());
    // The written values are scope-checked only after lookups have turned names into codes.
    if (auto refused = RefuseOutOfScope(row, false)) return *refused;

    // The add's code is generated only after every check, so a refused add never takes a code; the
    // key passed in the call is discarded.
    if (row.mode == 1) row.code = NewCode(c.db, QLatin1String(spec.table), QLatin1String(spec.key));
    if (spec.beforeWrite) spec.beforeWrite(row);
    WriteColumns(c.db, row.mode == 1, spec.table, spec.key, row.code,
                 row.mode == 1 ? columns + insertOnly : columns, row.values);
    // Detail rows are replaced wholesale on both add and update: deleted by key, then reinserted
    // from the same values hash.
    if (spec.detail.table) {
        DeleteByKey(c.db, spec.detail.table, spec.detail.keyColumn, row.code);
        WriteColumns(c.db, true, spec.detail.table, spec.detail.keyColumn, row.code, detailColumns,
                     row.values);
    }
    if (spec.afterWrite) spec.afterWrite(row);
    return Done(row.mode, row.code);
}

} // namespace fleet::db::proc
