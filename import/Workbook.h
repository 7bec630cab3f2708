#pragma once
// One sheet of a workbook as texts: the first row holds the column headers, every later row
// is one record, and every cell is read as text (numbers in their shortest decimal form,
// date cells as "YYYY-MM-DD"). Reads Excel 97-2003 (.xls, FreeXL), Excel 2007+ (.xlsx) and
// comma-separated text (.csv, UTF-8 or GBK).

#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace fleet::import {

struct SheetTable {
    QStringList headers;
    /// The records; each has as many cells as there are headers. Rows whose cells are all
    /// empty are left out.
    QList<QStringList> rows;
};

/// A workbook that cannot be read; the message is for the user.
class WorkbookError : public std::runtime_error {
public:
    explicit WorkbookError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

/// The names of the workbook's sheets in their order (a .csv file has one, its base name).
/// Throws WorkbookError.
QStringList WorkbookSheets(const QString& path);

/// The named sheet (the first one when `sheet` is empty). Throws WorkbookError.
SheetTable ReadSheet(const QString& path, const QString& sheet = {});

/// The text of a number cell: its shortest decimal form (1200, 12.5).
QString NumberText(double value);
/// The "YYYY-MM-DD" (with " HH:MM:SS" when it has a time of day) of an Excel serial day
/// number (day 0 = 1899-12-30); empty for a number outside the dates Excel can hold.
QString SerialDateText(double serial);

} // namespace fleet::import
