#pragma once
// What an import will do with a sheet, worked out before anything is written: the
// recognised and unrecognised headers, each row's converted cells, the rows skipped for a
// missing required value and the cells read otherwise than they show. The client shows it
// as the preview; the server writes from it.

#include "ImportKinds.h"
#include "Workbook.h"

namespace fleet::import {

struct PlannedCell {
    const ImportColumn* column;
    QString value; // converted; code lookups still hold the name
};

struct PlannedRow {
    int number = 0; // the record's number, from 1 (the header row not counted)
    QList<PlannedCell> cells;
    QString key;       // the required value, trimmed
    QString skip;      // the memo line of a row that is not written ("" = written)
    QStringList notes; // cells read otherwise than they show
    /// The converted value of an argument, null when the sheet has no such column.
    QString value(const char* argument) const;
    bool has(const char* argument) const { return !value(argument).isNull(); }
};

struct ImportPlan {
    ImportKind kind = ImportKind::Vehicles;
    QStringList recognised;
    QStringList unrecognised;
    /// A required header the sheet lacks; nothing is imported then.
    QString missingHeader;
    QList<PlannedRow> rows;

    int skippedRows() const;
    /// "电子文档中没检索到项目:" + the missing header, or "".
    QString missingHeaderText() const;
};

ImportPlan PlanImport(ImportKind kind, const SheetTable& sheet);

/// The conversions of a cell. `ok` is false when a non-empty cell does not read as a
/// number or date (it then gives 0 or 1899-12-30).
QString NumberCell(const QString& cell, bool* ok = nullptr);
QString DateCell(const QString& cell, bool* ok = nullptr);
QString SexCell(const QString& cell);
/// The upper-case pinyin initials of a text (mnemonic codes).
QString Initials(const QString& text);

/// The day that stands for "no date".
inline constexpr char16_t kNoDate[] = u"1899-12-30";

} // namespace fleet::import
