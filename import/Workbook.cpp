/*
 * Reads one sheet of a workbook into a SheetTable and formats numeric cell values as text. The
 * format is chosen by file suffix before the file's existence is checked. The matching detail
 * reader then lists the sheets or returns a raw grid. ReadSheet checks the sheet name for the two
 * Excel formats, takes the first grid row as headers and fits every later row to the header width.
 * NumberText and SerialDateText are shared with the readers, so numbers and date serials give the
 * same text in every format.
 */
#include "Workbook.h"

#include "WorkbookReaders.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace fleet::import {

namespace {

enum class Format { Xls, Xlsx, Csv };

// The suffix test is case-insensitive, so DATA.XLSX is accepted. Any other suffix throws before
// the file is looked at.
Format FormatOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xls")) return Format::Xls;
    if (suffix == QLatin1String("xlsx")) return Format::Xlsx;
    if (suffix == QLatin1String("csv")) return Format::Csv;
    throw WorkbookError(QStringLiteral("不支持的文件类型“%1”，请选择 .xls、.xlsx 或 .csv 文件")
                            .arg(QFileInfo(path).fileName()));
}

void RequireFile(const QString& path) {
    if (!QFileInfo(path).isFile()) throw WorkbookError(QStringLiteral("文件“%1”不存在").arg(path));
}

} // namespace

QString NumberText(double value) {
    if (!std::isfinite(value)) return QString();
    // e.g. 1200.0 gives "1200" and 12.5 gives "12.5".
    if (value == 0) return QStringLiteral("0"); // no "-0"
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString SerialDateText(double serial) {
    // 2958465 is 9999-12-31, the last day Excel holds.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466) return QString();
    const double day = std::floor(serial);
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(day));
    // Serial 1.25: day 1 is the day after 1899-12-30, and the fraction rounds to 21600 seconds,
    // giving 06:00:00. A fraction that rounds to nothing or to a whole day gives the date alone.
    const int seconds = static_cast<int>(std::lround((serial - day) * 86400.0));
    if (seconds <= 0 || seconds >= 86400) return date.toString(Qt::ISODate);
    return date.toString(Qt::ISODate) + QLatin1Char(' ') +
           QTime(0, 0).addSecs(seconds).toString(QStringLiteral("HH:mm:ss"));
}

QStringList WorkbookSheets(const QString& path) {
    const Format format = FormatOf(path);
    RequireFile(path);
    switch (format) {
    case Format::Xls:
        return detail::XlsSheets(path);
    case Format::Xlsx:
        return detail::XlsxSheets(path);
    case Format::Csv:
        break;
    }
    // A CSV file is one sheet named after its base name, so data.csv gives data.
    return {QFileInfo(path).completeBaseName()};
}

SheetTable ReadSheet(const QString& path, const QString& sheet) {
    const Format format = FormatOf(path);
    RequireFile(path);
    QString name = sheet.trimmed();
    // CSV files ignore the sheet argument. For Excel, an empty name means the first sheet, and an
    // unknown name throws before any grid is read.
    if (format != Format::Csv) {
        const QStringList sheets = WorkbookSheets(path);
        if (sheets.isEmpty()) throw WorkbookError(QStringLiteral("工作簿中没有工作表"));
        if (name.isEmpty()) name = sheets.first();
        if (!sheets.contains(name))
            throw WorkbookError(QStringLiteral("工作簿中没有工作表“%1”").arg(name));
    }
    detail::Grid grid = format == Format::Xls    ? detail::XlsGrid(path, name)
                        : format == Format::Xlsx ? detail::XlsxGrid(path, name)
                                                 : detail::CsvGrid(path);
    SheetTable table;
    if (grid.isEmpty()) return table;
    table.headers = grid.takeFirst();
    // Trailing empty header cells belong to no column.
    while (!table.headers.isEmpty() && table.headers.last().trimmed().isEmpty())
        table.headers.removeLast();
    for (QString& header : table.headers)
        header = header.trimmed();
    // Each row is padded with null strings or cut to the header width, so cells under trailing
    // empty headers are dropped.
    const qsizetype width = table.headers.size();
    for (QStringList& row : grid) {
        row.resize(width);
        bool empty = true;
        for (QString& cell : row) {
            // Padding and reader gaps leave null strings. Turning them into empty ones leaves null
            // in PlannedRow::value meaning only a missing column.
            if (cell.isNull()) cell = QStringLiteral("");
            if (!cell.trimmed().isEmpty()) empty = false;
        }
        if (!empty) table.rows.append(std::move(row));
    }
    return table;
}

} // namespace fleet::import
