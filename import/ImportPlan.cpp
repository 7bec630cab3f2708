/*
 * Turns a SheetTable into an ImportPlan without writing anything, and supplies the cell
 * conversions the plan uses. PlanImport first matches the sheet's headers to the kind's columns,
 * keeping one sheet column per procedure argument, and then checks for the required header or
 * headers. It then converts every row column by column through Convert. Convert dispatches to
 * NumberCell, DateCell or SexCell and records a note when a non-empty cell does not read as its
 * type. Rows without the required value get a skip memo but stay in the plan.
 */
#include "ImportPlan.h"

#include "HzSpell.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

namespace fleet::import {

// Empty text counts as ok and gives "0". " 12.50 " gives "12.5", and "abc" gives "0" with ok
// false.
QString NumberCell(const QString& cell, bool* ok) {
    const QString text = cell.trimmed();
    bool read = false;
    const double number = QLocale::c().toDouble(text, &read);
    if (ok) *ok = read || text.isEmpty();
    return read ? NumberText(number) : QStringLiteral("0");
}

// ok starts true only for empty text, which then falls through to kNoDate. Dots and slashes become
// dashes first, so 2001.2.3 and 2001/2/3 both match and give 2001-02-03.
QString DateCell(const QString& cell, bool* ok) {
    QString text = cell.trimmed();
    text.replace(QLatin1Char('.'), QLatin1Char('-')).replace(QLatin1Char('/'), QLatin1Char('-'));
    if (ok) *ok = text.isEmpty();
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    const QRegularExpressionMatch m = form.match(text);
    QDate date;
    if (m.hasMatch()) {
        // QDate rejects impossible days such as month 13 or February 30, which ends in kNoDate
        // with ok still false.
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // The time part must be a valid time of day or the whole date is dropped; otherwise its
        // value is discarded. A missing seconds group reads as 0.
        if (m.hasCaptured(4) &&
            !QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.capturedView(6).toInt())
                 .isValid())
            date = QDate();
    } else {
        // An Excel serial day number, as a date cell without its date format reads.
        bool number = false;
        // A bare number such as 36934 is taken as a serial day. Values below 1, and text that is
        // not a number, leave the date invalid. left(10) cuts off any time of day in the serial
        // text.
        const double serial = QLocale::c().toDouble(text, &number);
        if (number && serial >= 1)
            date = QDate::fromString(SerialDateText(serial).left(10), Qt::ISODate);
    }
    // Unreadable non-empty text ends here with ok still false.
    if (!date.isValid()) return QString::fromUtf16(kNoDate);
    if (ok) *ok = true;
    return date.toString(Qt::ISODate);
}

QString SexCell(const QString& cell) {
    return cell.trimmed() == QStringLiteral("女") ? QStringLiteral("2") : QStringLiteral("1");
}

QString Initials(const QString& text) {
    return QString::fromStdString(THzSpell::InitialsOf(text.toStdString())).toUpper();
}

// Linear search by argument name. A null result means no planned cell has that argument, which is
// what has() tests.
QString PlannedRow::value(const char* argument) const {
    for (const PlannedCell& cell : cells)
        if (qstrcmp(cell.column->argument, argument) == 0) return cell.value;
    return QString();
}

int ImportPlan::skippedRows() const {
    return int(std::count_if(rows.begin(), rows.end(),
                             [](const PlannedRow& r) { return !r.skip.isEmpty(); }));
}

QString ImportPlan::missingHeaderText() const {
    return missingHeader.isEmpty() ? QString()
                                   : QStringLiteral("电子文档中没检索到项目:") + missingHeader;
}

namespace {

/// A cell converted by its column; `note` tells how a cell was read otherwise.
QString Convert(const ImportColumn& column, const QString& cell, QString& note) {
    bool ok = true;
    QString value;
    switch (column.conversion) {
    // Text keeps the cell as it is, spaces included. The code columns are only trimmed here; they
    // still hold the name.
    case Conversion::Text:
        return cell;
    case Conversion::Code:
    case Conversion::DictionaryName:
        return cell.trimmed();
    case Conversion::Sex:
        return SexCell(cell);
    case Conversion::Number:
        value = NumberCell(cell, &ok);
        if (!ok) note = QStringLiteral("“%1”不是数字,按0导入").arg(cell.trimmed());
        return value;
    case Conversion::Date:
        value = DateCell(cell, &ok);
        if (!ok) note = QStringLiteral("“%1”不是日期,按空日期导入").arg(cell.trimmed());
        return value;
    }
    return cell;
}

} // namespace

ImportPlan PlanImport(ImportKind kind, const SheetTable& sheet) {
    const KindInfo& info = KindInfoOf(kind);
    ImportPlan plan;
    plan.kind = kind;
    QList<QPair<int, const ImportColumn*>> columns;
    QSet<QString> arguments;
    for (int i = 0; i < sheet.headers.size(); ++i) {
        const QString& header = sheet.headers[i];
        const ImportColumn* column = FindColumn(kind, header);
        // A header is not imported if it matches no column, or if an earlier column already took
        // its argument. For example, a vehicle sheet with 部门 and then 归属部门 imports 部门 into GSBM1
        // and lists 归属部门（重复）. Empty headers are dropped silently.
        if (!column || arguments.contains(QLatin1String(column->argument))) {
            if (!header.isEmpty())
                plan.unrecognised << (column ? header + QStringLiteral("（重复）") : header);
            continue;
        }
        arguments.insert(QLatin1String(column->argument));
        columns.append({i, column});
        plan.recognised << header;
    }
    // Insurance needs every one of its headers; the other kinds their key.
    if (kind == ImportKind::Insurance) {
        // Only the first missing insurance header, in table order, is reported.
        for (const ImportColumn& column : info.columns)
            if (!sheet.headers.contains(QString::fromUtf16(column.header))) {
                plan.missingHeader = QString::fromUtf16(column.header);
                break;
            }
    } else if (!sheet.headers.contains(QString::fromUtf16(info.required))) {
        plan.missingHeader = QString::fromUtf16(info.required);
    }
    const QString required = QString::fromUtf16(info.required);
    // Rows are planned even when a header is missing; missingHeader alone tells the caller to
    // import nothing.
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const QStringList& cells = sheet.rows[r];
        PlannedRow row;
        // The number counts the records ReadSheet kept, and ReadSheet leaves out all-empty rows.
        row.number = r + 1;
        for (const auto& [index, column] : columns) {
            QString note;
            // value() gives an empty string for an index past the row's end.
            const QString cell = cells.value(index);
            row.cells.append({column, Convert(*column, cell, note)});
            // The key comes from the raw cell, not the converted value, so it is the trimmed sheet
            // text.
            if (QStringView(column->header) == required) row.key = cell.trimmed();
            // e.g. record 3 with "abc" under 购买价格 gives 第: 3行购买价格“abc”不是数字,按0导入.
            if (!note.isEmpty())
                row.notes << QStringLiteral("第: %1行%2%3")
                                 .arg(row.number)
                                 .arg(QString::fromUtf16(column->header), note);
        }
        // e.g. record 5 of a vehicle sheet with no plate gets 第: 5行数据丢失,缺少车牌号!. A sheet without
        // the required column at all skips every row, since no key is ever set.
        if (row.key.isEmpty())
            row.skip =
                QStringLiteral("第: %1%2").arg(row.number).arg(QString::fromUtf16(info.missing));
        plan.rows.append(std::move(row));
    }
    return plan;
}

} // namespace fleet::import
