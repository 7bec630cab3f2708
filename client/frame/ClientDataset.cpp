/*
 * Holds one packet of query results as a Qt table model. load replaces the columns and raw rows,
 * and close empties them. Each read converts the raw value to a typed QVariant, and local edits in
 * edits_ take precedence over the packet. Sort values are converted once per column on the first
 * SortRole request and kept until the next load or close; setData keeps them in step. The named
 * accessors find columns by case-folded name and coerce strings, doubles and dates to the type
 * asked for.
 */
#include "ClientDataset.h"

#include "DayNumber.h"

#include <QLocale>

#include <cmath>

namespace fleet::client {

namespace {

using FieldType = ClientDataset::FieldType;

// Any type name not listed, including an empty one, is treated as Text.
FieldType TypeFromName(const QString& type) {
    using namespace fleet::rpc;
    if (type == kColumnInteger) return FieldType::Integer;
    if (type == kColumnFloat) return FieldType::Float;
    if (type == kColumnBoolean) return FieldType::Boolean;
    if (type == kColumnDate) return FieldType::Date;
    if (type == kColumnDateTime) return FieldType::DateTime;
    if (type == kColumnBlob) return FieldType::Blob;
    return FieldType::Text;
}

// Returns an invalid QDateTime when the text does not parse, so callers can fall back to the raw
// text.
QDateTime ParseDateTime(const std::string& text) {
    const auto day = fleet::DayNumberFromText(text);
    if (!day) return {};
    const fleet::CalendarDateTime dt = fleet::DateTimeFromDayNumber(*day);
    return QDateTime(QDate(dt.date.year, dt.date.month, dt.date.day),
                     QTime(dt.hour, dt.minute, dt.second));
}

// A date without a QDateTime in between, whose local-time lookup is the dear part.
QDate ParseDate(const std::string& text) {
    const auto day = fleet::DayNumberFromText(text);
    if (!day) return {};
    const fleet::CalendarDate date = fleet::DateTimeFromDayNumber(*day).date;
    return QDate(date.year, date.month, date.day);
}

// One packet value as the typed QVariant of its column. Values of another kind than the
// column says (SQLite is loose about types) keep their own kind.
QVariant Convert(const fleet::Variant& v, FieldType type) {
    using Kind = fleet::Variant::Kind;
    switch (v.kind()) {
    case Kind::Empty:
    case Kind::Null:
        return {};
    // Integers follow the column type: 3 in a Float column reads as 3.0, 3 in a Boolean column
    // reads as true (as does any non-zero value), and otherwise it is a 64-bit integer.
    case Kind::Integer:
        if (type == FieldType::Float) return QVariant(static_cast<double>(v.integer()));
        if (type == FieldType::Boolean) return QVariant(v.integer() != 0);
        return QVariant(static_cast<qlonglong>(v.integer()));
    case Kind::Double:
        return QVariant(v.dbl());
    case Kind::Boolean:
        return QVariant(v.boolean());
    case Kind::Text:
        // Text in a Date or DateTime column is parsed. If parsing fails, the value stays as the
        // original string rather than becoming null.
        if (type == FieldType::Date) {
            const QDate date = ParseDate(v.text());
            if (date.isValid()) return QVariant(date);
        } else if (type == FieldType::DateTime) {
            const QDateTime dt = ParseDateTime(v.text());
            if (dt.isValid()) return QVariant(dt);
        }
        return QVariant(QString::fromStdString(v.text()));
    case Kind::Bytes: {
        const auto& b = v.bytes();
        return QVariant(
            QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size())));
    }
    // Arrays have no cell form and read as null, like Empty and Null.
    case Kind::Array:
        return {};
    }
    return {};
}

QString FormatDouble(double d) {
    if (!std::isfinite(d)) return QString::number(d);
    // Shortest text that reads back as the same number, never in exponent form.
    return QString::number(d, 'f', QLocale::FloatingPointShortest);
}

} // namespace

ClientDataset::ClientDataset(QObject* parent) : QAbstractTableModel(parent) {}

// A name counts as an amount when any listed word appears anywhere in it, including inside a
// longer name.
bool ClientDataset::IsAmountField(QStringView name) {
    for (const char16_t* word : {u"金额", u"费", u"价", u"额", u"押金", u"款", u"收入", u"提成",
                                 u"险", u"税", u"充值", u"合计", u"支出"})
        if (name.contains(QStringView(word))) return true;
    return false;
}

// Shows at least two decimals: 7 gives "7.00" and 12.5 gives "12.50", while 0.125 keeps its three
// decimals because cutting to two would change the shown value.
QString ClientDataset::FormatAmount(double value) {
    const QString shortest = FormatDouble(value);
    const qsizetype dot = shortest.indexOf(u'.');
    if (!std::isfinite(value) || (dot >= 0 && shortest.size() - dot - 1 > 2)) return shortest;
    return QString::number(value, 'f', 2);
}

// Replaces the whole model inside a reset so attached views reload. Clearing columns_ also drops
// every cached sort column, and clearing edits_ drops the local edits.
void ClientDataset::load(fleet::rpc::DataPacket packet) {
    beginResetModel();
    columns_.clear();
    columns_.reserve(packet.columns.size());
    for (const auto& c : packet.columns)
        columns_.push_back({c.name, TypeFromName(c.type), {}});
    rows_ = std::move(packet.rows);
    edits_.clear();
    active_ = true;
    endResetModel();
}

void ClientDataset::close() {
    beginResetModel();
    columns_.clear();
    rows_.clear();
    edits_.clear();
    active_ = false;
    endResetModel();
}

// Reports no rows while there are no columns, even if rows_ holds data.
int ClientDataset::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || columns_.empty() ? 0 : static_cast<int>(rows_.size());
}

int ClientDataset::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// Every public cell access passes this check, because cell indexes rows_ and columns_ without
// checking bounds.
bool ClientDataset::validCell(int row, int column) const {
    return row >= 0 && row < rowCount() && column >= 0 &&
           column < static_cast<int>(columns_.size());
}

// An edit made through setData hides the packet value of that cell. A row shorter than the column
// list reads null in its missing columns.
QVariant ClientDataset::cell(int row, int column) const {
    if (!edits_.isEmpty()) {
        const auto it = edits_.constFind(cellKey(row, column));
        if (it != edits_.constEnd()) return *it;
    }
    const std::vector<fleet::Variant>& values = rows_[static_cast<std::size_t>(row)];
    if (static_cast<std::size_t>(column) >= values.size()) return {};
    return Convert(values[static_cast<std::size_t>(column)], columns_[column].type);
}

// Converts the whole column the first time any of its cells is sorted on, so later comparisons do
// not run Convert again. This const method still fills the cache.
const QVariant& ClientDataset::sortValue(int row, int column) const {
    std::vector<QVariant>& values = columns_[column].sortValues;
    if (values.empty()) {
        values.reserve(rows_.size());
        for (int r = 0; r < rowCount(); ++r)
            values.push_back(cell(r, column));
    }
    return values[static_cast<std::size_t>(row)];
}

QVariant ClientDataset::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !validCell(index.row(), index.column())) return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return FormatValue(cell(index.row(), column));
    case Qt::EditRole:
        return cell(index.row(), column);
    case SortRole:
        return sortValue(index.row(), column);
    case Qt::TextAlignmentRole:
        if (isNumeric(column))
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant ClientDataset::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return fieldName(section);
    // Rows are numbered from 1 in the vertical header, so section 0 shows 1.
    return section + 1;
}

// Edits are stored beside the packet rather than written into it. The cached sort value is updated
// in place, so sorting sees the edit without rebuilding the column.
bool ClientDataset::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !validCell(index.row(), index.column()))
        return false;
    edits_.insert(cellKey(index.row(), index.column()), value);
    std::vector<QVariant>& sorted = columns_[index.column()].sortValues;
    if (!sorted.empty()) sorted[static_cast<std::size_t>(index.row())] = value;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole, SortRole});
    return true;
}

Qt::ItemFlags ClientDataset::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Cells are not flagged editable, so views open no editors; setData is reached only from code.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// Returns the first matching column or -1. A length mismatch rejects early because folding never
// changes length. For example, "PlateNo" matches "plateno", but accented letters must match
// exactly.
int ClientDataset::fieldIndex(QStringView name) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const QString& own = columns_[i].name;
        if (own.size() != name.size()) continue;
        // ASCII letters fold; every other character (Chinese aliases) compares as it is.
        bool same = true;
        for (qsizetype k = 0; k < own.size() && same; ++k) {
            char16_t a = own[k].unicode(), b = name[k].unicode();
            if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a + 32);
            if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b + 32);
            same = a == b;
        }
        if (same) return static_cast<int>(i);
    }
    return -1;
}

QString ClientDataset::fieldName(int column) const {
    if (column < 0 || column >= static_cast<int>(columns_.size())) return {};
    return columns_[column].name;
}

ClientDataset::FieldType ClientDataset::fieldType(int column) const {
    if (column < 0 || column >= static_cast<int>(columns_.size())) return FieldType::Text;
    return columns_[column].type;
}

bool ClientDataset::isNumeric(int column) const {
    const FieldType t = fieldType(column);
    return t == FieldType::Integer || t == FieldType::Float;
}

QStringList ClientDataset::fieldNames() const {
    QStringList names;
    names.reserve(static_cast<qsizetype>(columns_.size()));
    for (const auto& c : columns_)
        names.append(c.name);
    return names;
}

// Out-of-range cells, including the -1 returned for an unknown name, give an invalid QVariant.
QVariant ClientDataset::value(int row, int column) const {
    return validCell(row, column) ? cell(row, column) : QVariant();
}

QVariant ClientDataset::value(int row, QStringView name) const {
    return value(row, fieldIndex(name));
}

// An unknown field name also counts as null.
bool ClientDataset::isNull(int row, QStringView name) const {
    return !value(row, name).isValid();
}

QString ClientDataset::text(int row, int column) const {
    if (!validCell(row, column)) return {};
    return FormatValue(cell(row, column));
}

QString ClientDataset::text(int row, QStringView name) const {
    return text(row, fieldIndex(name));
}

// Doubles round to nearest, with halves away from zero, so 2.5 gives 3. A string is tried as an
// integer first and then as a number, so " 12.6 " gives 13 and unparsable text gives 0.
qlonglong ClientDataset::intValue(int row, QStringView name) const {
    const QVariant v = value(row, name);
    switch (v.typeId()) {
    case QMetaType::Double:
        return static_cast<qlonglong>(std::llround(v.toDouble()));
    case QMetaType::QString: {
        bool ok = false;
        const QString s = v.toString().trimmed();
        const qlonglong i = s.toLongLong(&ok);
        if (ok) return i;
        const double d = s.toDouble(&ok);
        return ok ? static_cast<qlonglong>(std::llround(d)) : 0;
    }
    default:
        return v.toLongLong();
    }
}

double ClientDataset::doubleValue(int row, QStringView name) const {
    const QVariant v = value(row, name);
    if (v.typeId() == QMetaType::QString) return v.toString().trimmed().toDouble();
    return v.toDouble();
}

// A string is true when it reads "true" in any case or parses as a non-zero integer: "TRUE" and
// "2" are true, while "yes" and "1.5" are false.
bool ClientDataset::boolValue(int row, QStringView name) const {
    const QVariant v = value(row, name);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return s.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0 ||
               (s.toLongLong() != 0);
    }
    return v.toBool();
}

QDate ClientDataset::dateValue(int row, QStringView name) const {
    const QVariant v = value(row, name);
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate();
    case QMetaType::QDateTime:
        return v.toDateTime().date();
    case QMetaType::QString:
        return ParseDateTime(v.toString().toStdString()).date();
    case QMetaType::Double:
        // A double counts whole days from 1899-12-30 and drops the fraction, so 2.75 gives
        // 1900-01-01.
        return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(v.toDouble())));
    default:
        return {};
    }
}

// A plain date becomes midnight of that day. Unlike dateValue, doubles give an invalid QDateTime.
QDateTime ClientDataset::dateTimeValue(int row, QStringView name) const {
    const QVariant v = value(row, name);
    switch (v.typeId()) {
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QString:
        return ParseDateTime(v.toString().toStdString());
    default:
        return {};
    }
}

// Compares the display text of each cell, so wanted must match FormatValue output, such as
// yyyy-MM-dd for dates or "True" for booleans. Returns the first matching row, or -1.
int ClientDataset::locate(QStringView name, const QString& wanted) const {
    const int column = fieldIndex(name);
    if (column < 0) return -1;
    for (int r = 0; r < rowCount(); ++r)
        if (FormatValue(cell(r, column)) == wanted) return r;
    return -1;
}

// Adds up every cell in the column, reading strings as numbers and skipping nulls. Text that does
// not parse adds 0, and booleans add 1 or 0.
double ClientDataset::sum(int column) const {
    if (column < 0 || column >= static_cast<int>(columns_.size())) return 0;
    double total = 0;
    for (int r = 0; r < rowCount(); ++r) {
        const QVariant v = cell(r, column);
        if (v.typeId() == QMetaType::QString)
            total += v.toString().trimmed().toDouble();
        else if (v.isValid())
            total += v.toDouble();
    }
    return total;
}

// Produces the text shown in views and compared by locate. Null gives an empty string, and byte
// arrays show a fixed placeholder rather than their contents.
QString ClientDataset::FormatValue(const QVariant& value) {
    if (!value.isValid()) return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Double:
        return FormatDouble(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QStringLiteral("(BLOB)");
    default:
        return value.toString();
    }
}

} // namespace fleet::client
