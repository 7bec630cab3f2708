/*
 * Shared helpers for the business procedures. They read arguments as text, with null read as
 * empty; run statements bound by position; issue free codes and status answers; build filtered
 * list queries; convert date and number text; resolve names to codes; and check whether a user's
 * rights reach a record or a unit. ListQuery collects conditions and named binds, and statement()
 * joins them into one SELECT. Every rights condition names :RightsUser, which rights() or the
 * scope checks must bind. The scope checks read a TSysSet flag on each call to choose between
 * unit-only and unit-and-department rights.
 */
#include "ProcedureKit.h"

#include "DayNumber.h"
#include "FuelProcedures.h"
#include "ProcTableId.h"
#include "SeedData.h"

#include <QSet>

#include <cmath>

namespace fleet::db::proc {

// A null text becomes an empty string, so callers test isEmpty() and never have to tell an absent
// argument from an empty one.
QString Arg(const ProcedureContext& c, QStringView name) {
    const QString text = c.text(name);
    return text.isNull() ? QStringLiteral("") : text;
}

QString Arg(const ProcedureContext& c, int index) {
    const QString text = c.text(index);
    return text.isNull() ? QStringLiteral("") : text;
}

// The session's user wins; the user is taken from the argument at index only when the context has
// none.
QString CallingUser(const ProcedureContext& c, int index) {
    return c.userId.isEmpty() ? Arg(c, index) : c.userId;
}

namespace {

// Values are bound by position 0, 1, … in list order, so the list must follow the statement's
// placeholders.
Statement Bound(Database& db, const QString& sql, const QVariantList& values) {
    Statement st(db, sql);
    for (int i = 0; i < values.size(); ++i)
        st.bindPositional(i, values[i]);
    return st;
}

} // namespace

bool Exists(Database& db, const QString& sql, const QVariantList& values) {
    return !Bound(db, sql, values).open().isEmpty();
}

// The first column of the first row; callers treat a null result as no row.
QVariant ScalarValue(Database& db, const QString& sql, const QVariantList& values) {
    return Bound(db, sql, values).open().value(0, 0);
}

void Execute(Database& db, const QString& sql, const QVariantList& values) {
    Bound(db, sql, values).exec();
}

// Candidates come from NextTableId until one is not yet stored in the key column; after 100000
// taken codes it throws DbError instead of looping forever.
QString NewCode(Database& db, const QString& table, const QString& keyColumn) {
    const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :C").arg(table, keyColumn);
    for (int attempt = 0; attempt < 100000; ++attempt) {
        const QString code = NextTableId(db, table, true);
        if (!Exists(db, sql, {code})) return code;
    }
    throw DbError(QStringLiteral("no free code for %1").arg(table));
}

ResultSet Refuse(const QString& key, const QString& message) {
    return StatusAnswer(QStringLiteral("-1"), key, message);
}

// Uses are checked in their order and the first table that holds the value refuses: the name for a
// byName use, the code otherwise. A %1 in the message is filled with that use's description, so
// one message serves every use.
std::optional<ResultSet> RefuseIfInUse(Database& db, std::span<const KeyUse> uses,
                                       const QString& code, const QString& message,
                                       const QString& name) {
    for (const KeyUse& use : uses) {
        const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :C")
                                .arg(QLatin1String(use.table), QLatin1String(use.column));
        if (Exists(db, sql, {use.byName ? name : code}))
            return Refuse(code, message.contains(QStringLiteral("%1"))
                                    ? message.arg(QString::fromUtf16(use.what))
                                    : message);
    }
    return std::nullopt;
}

// Mode 1 answers status "1" and mode 2 answers "2"; any other mode is reported as a delete with
// status "3".
ResultSet Done(int mode, const QString& key) {
    switch (mode) {
    case 1:
        return StatusAnswer(QStringLiteral("1"), key, QStringLiteral("保存成功！"));
    case 2:
        return StatusAnswer(QStringLiteral("2"), key, QStringLiteral("修改成功！"));
    default:
        return StatusAnswer(QStringLiteral("3"), key, QStringLiteral("删除成功！"));
    }
}

ListQuery& ListQuery::where(const QString& condition) {
    conditions_ << condition;
    return *this;
}

ListQuery& ListQuery::bind(const QString& name, const QVariant& value) {
    binds_.append({name, value});
    return *this;
}

ListQuery& ListQuery::keyword(const QString& keyword, std::initializer_list<const char*> columns) {
    if (keyword.isEmpty()) return *this;
    QStringList matches;
    for (const char* column : columns)
        matches << QStringLiteral("%1 LIKE :K%2")
                       .arg(QLatin1String(column), QString::fromUtf16(kEscape));
    return where(QLatin1Char('(') + matches.join(QStringLiteral(" OR ")) + QLatin1Char(')'))
        .bind(QStringLiteral("K"), ContainsPattern(keyword));
}

ListQuery& ListQuery::rights(const QString& condition, const QString& user) {
    return where(condition).bind(QStringLiteral("RightsUser"), user);
}

// A null bound leaves that side open, and both sides are inclusive. The bind names are fixed
// whatever the column.
ListQuery& ListQuery::period(const char* dateColumn, const QVariant& from, const QVariant& to) {
    if (!from.isNull())
        where(QStringLiteral("%1 >= :PeriodFrom").arg(QLatin1String(dateColumn)))
            .bind(QStringLiteral("PeriodFrom"), from);
    if (!to.isNull())
        where(QStringLiteral("%1 <= :PeriodTo").arg(QLatin1String(dateColumn)))
            .bind(QStringLiteral("PeriodTo"), to);
    return *this;
}

// Conditions join with AND in the order they were added, and an empty order adds no ORDER BY. Each
// collected bind is applied by name.
Statement ListQuery::statement(Database& db, const QString& order) const {
    QString sql = select_;
    if (!conditions_.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions_.join(QStringLiteral(" AND "));
    if (!order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order;
    Statement st(db, sql);
    for (const auto& [name, value] : binds_)
        st.bind(name, value);
    return st;
}

ResultSet ListQuery::open(Database& db, const QString& order) const {
    return statement(db, order).open();
}

ResultSet ListQuery::answer(Database& db, const QString& order) const {
    return statement(db, order).answer();
}

// Wraps the keyword in % so it matches anywhere, with '!' escaping %, _ and '!' itself. For
// example, "50%" becomes "%50!%%".
QString ContainsPattern(const QString& keyword) {
    QString escaped;
    escaped.reserve(keyword.size() + 2);
    escaped += QLatin1Char('%');
    for (QChar ch : keyword) {
        if (ch == u'%' || ch == u'_' || ch == u'!') escaped += QLatin1Char('!');
        escaped += ch;
    }
    escaped += QLatin1Char('%');
    return escaped;
}

// Null unless the text parses to a day number that DateValue(double) accepts, so both functions
// reject the same days.
QVariant DateTimeValue(const QString& text) {
    const std::optional<double> day = DayNumberFromText(text.trimmed().toStdString());
    if (!day || DateValue(*day).isNull()) return QVariant();
    return QVariant(QString::fromStdString(DayNumberToDateTimeText(*day)));
}

QVariant DateValue(const QString& text) {
    const std::optional<double> day = DayNumberFromText(text.trimmed().toStdString());
    if (!day) return QVariant();
    return DateValue(*day);
}

// Rejects non-finite and negative numbers and any number whose whole part is 0, the empty-box
// value. For example, 0.75 gives null, while 1.5 gives the text of day 1.
QVariant DateValue(double dayNumber) {
    if (!std::isfinite(dayNumber) || std::floor(dayNumber) == 0.0 || dayNumber < 0)
        return QVariant();
    return QVariant(QString::fromStdString(DayNumberToDateText(dayNumber)));
}

// Text that does not parse, or parses to infinity, yields 0.
double NumberValue(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// Empty text resolves to "" without a lookup. The name statement is tried before the code
// statement, and nullopt means neither found a value.
std::optional<QString> Resolve(Database& db, const QString& text, const QString& nameSql,
                               const QString& codeSql) {
    if (text.isEmpty()) return QStringLiteral("");
    for (const QString& sql : {nameSql, codeSql}) {
        const QVariant code = ScalarValue(db, sql, {text});
        if (!code.isNull()) return code.toString();
    }
    return std::nullopt;
}

// An empty name answers "" rather than nullopt. A text that is one entry's name and another's code
// resolves to the name match, and ties fall to the smallest code.
std::optional<QString> DictionaryCode(Database& db, const QString& category, const QString& name) {
    if (name.isEmpty()) return QStringLiteral("");
    // One statement: an entry of that name first, else the entry of that code.
    const QVariant code = ScalarValue(
        db,
        QStringLiteral("SELECT ZDCode FROM TCode WHERE LB = :L AND (ZDMC = :N OR ZDCode = :N) "
                       "ORDER BY CASE WHEN ZDMC = :N THEN 0 ELSE 1 END, ZDCode"),
        {category, name});
    if (code.isNull()) return std::nullopt;
    return code.toString();
}

// The old picture is always deleted first, so empty bytes clear it and a non-empty array replaces
// it.
void StorePicture(Database& db, const QString& table, const QString& keyColumn,
                  const QString& blobColumn, const QString& code, const QByteArray& bytes) {
    Execute(db, QStringLiteral("DELETE FROM %1 WHERE %2 = :C").arg(table, keyColumn), {code});
    if (!bytes.isEmpty())
        Execute(db,
                QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (:C, :B)")
                    .arg(table, keyColumn, blobColumn),
                {code, bytes});
}

// For example, entries {1,"x"} and {2,"y"} on a.ZT give "CASE a.ZT WHEN 1 THEN 'x' WHEN 2 THEN 'y'
// ELSE '' END", so an unknown code shows as empty text.
QString CodeTextSql(const QString& column, std::span<const CodeText> texts) {
    QString sql = QStringLiteral("CASE ") + column;
    for (const CodeText& entry : texts)
        sql +=
            QStringLiteral(" WHEN %1 THEN '%2'").arg(entry.code).arg(QString::fromUtf8(entry.text));
    return sql + QStringLiteral(" ELSE '' END");
}

// Reads the column from TSysSet's first row; no row or NULL counts as off, and any non-zero value
// as on.
bool SystemFlag(Database& db, const char* column) {
    const QVariant value =
        ScalarValue(db, QStringLiteral("SELECT %1 FROM TSysSet").arg(QLatin1String(column)), {});
    return !value.isNull() && value.toInt() != 0;
}

// A row of the rights function with a null DWID grants every unit. In department mode a row must
// match both unit and department; otherwise the unit alone decides.
QString RightsCondition(const QString& unitColumn, const QString& departmentColumn,
                        bool byDepartment) {
    if (byDepartment)
        return QStringLiteral(
                   "EXISTS (SELECT 1 FROM FunIsdwNew(:RightsUser) z WHERE z.DWID IS NULL "
                   "OR (z.DWID = %1 AND z.BMID = %2))")
            .arg(unitColumn, departmentColumn);
    return QStringLiteral("EXISTS (SELECT 1 FROM FunIsdwSee(:RightsUser) z WHERE z.DWID IS NULL "
                          "OR z.DWID = %1)")
        .arg(unitColumn);
}

// The argument is a table alias whose GSBM and GSBM1 columns are checked under the SysUseQX flag.
QString VehicleRights(Database& db, const QString& vehicle) {
    return RightsCondition(vehicle + QStringLiteral(".GSBM"), vehicle + QStringLiteral(".GSBM1"),
                           SystemFlag(db, "SysUseQX"));
}

namespace {

// Cards carry null unit, department and flag names, which sends their checks to CardRights or
// refuses them by unit.
struct SubjectTable {
    const char* table;
    const char* key;
    const char* unit;
    const char* department;
    const char* byDepartment; // the TSysSet flag
};

// ScopeSubject::None yields a null table, which both scope checks treat as unrestricted.
SubjectTable TableOf(ScopeSubject subject) {
    switch (subject) {
    case ScopeSubject::Vehicle:
        return {"TCar", "CLCode", "GSBM", "GSBM1", "SysUseQX"};
    case ScopeSubject::Driver:
        return {"TJSY", "JSCode", "BMID", "BMID1", "SysSJQX"};
    case ScopeSubject::Staff:
        return {"TZY", "ZYCode", "BMID", "BMID1", "SysZYQX"};
    case ScopeSubject::FuelCard:
        return {"TYKZL", "YKCode", nullptr, nullptr, nullptr};
    case ScopeSubject::None:
        break;
    }
    return {};
}

} // namespace

// Blank codes, subjects without a table and the administrator pass before any query. A code the
// rights hide still passes when no such row exists at all, so the calling procedure reports the
// missing record itself.
bool InUserScope(Database& db, const QString& user, ScopeSubject subject, const QString& code) {
    const SubjectTable t = TableOf(subject);
    if (!t.table || code.trimmed().isEmpty()) return true;
    // The rights functions let the administrator see every unit: no statement needed.
    if (user == AdministratorId()) return true;
    const QString rights = t.unit
                               ? RightsCondition(QStringLiteral("s.") + QLatin1String(t.unit),
                                                 QStringLiteral("s.") + QLatin1String(t.department),
                                                 SystemFlag(db, t.byDepartment))
                               : CardRights(db, QStringLiteral("s"));
    const QString sql = QStringLiteral("SELECT 1 FROM %1 s WHERE s.%2 = :C AND ")
                            .arg(QLatin1String(t.table), QLatin1String(t.key)) +
                        rights;
    Statement st(db, sql);
    st.bind(QStringLiteral("C"), code.trimmed());
    st.bind(QStringLiteral("RightsUser"), user);
    // A row that does not exist is the procedure's to refuse.
    if (!st.open().isEmpty()) return true;
    return !Exists(db,
                   QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :C")
                       .arg(QLatin1String(t.table), QLatin1String(t.key)),
                   {code.trimmed()});
}

// A context without a session user, such as an internal call, is never limited.
bool InSessionScope(const ProcedureContext& c, ScopeSubject subject, const QString& code) {
    return c.userId.isEmpty() || InUserScope(c.db, c.userId, subject, code);
}

// Checks a unit and department before any record exists by binding them where RightsCondition
// expects columns. :ScopeDepartment is bound only in department mode, the only time the condition
// names it. Cards always answer false here.
bool UnitInUserScope(Database& db, const QString& user, ScopeSubject subject, const QString& unit,
                     const QString& department) {
    const SubjectTable t = TableOf(subject);
    if (!t.table) return true;
    if (!t.unit) return false; // a card has no unit of its own: it is scoped by its code
    if (user == AdministratorId()) return true;
    const bool byDepartment = SystemFlag(db, t.byDepartment);
    Statement st(db, QStringLiteral("SELECT 1 WHERE ") +
                         RightsCondition(QStringLiteral(":ScopeUnit"),
                                         QStringLiteral(":ScopeDepartment"), byDepartment));
    st.bind(QStringLiteral("ScopeUnit"), unit.trimmed());
    if (byDepartment) st.bind(QStringLiteral("ScopeDepartment"), department.trimmed());
    st.bind(QStringLiteral("RightsUser"), user);
    return !st.open().isEmpty();
}

} // namespace fleet::db::proc
