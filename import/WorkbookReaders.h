#pragma once
// The readers behind `ReadSheet`, one per file format. Each fills the sheet's cells as a
// grid (first row the headers) and throws WorkbookError.

#include "Workbook.h"

namespace fleet::import::detail {

using Grid = QList<QStringList>;

QStringList XlsSheets(const QString& path);
Grid XlsGrid(const QString& path, const QString& sheet);

QStringList XlsxSheets(const QString& path);
Grid XlsxGrid(const QString& path, const QString& sheet);

Grid CsvGrid(const QString& path);
/// The text of a .csv file's bytes: UTF-8 (with or without its byte-order mark) when the
/// bytes are valid UTF-8, else GBK.
QString CsvText(const QByteArray& bytes);
/// The records of a comma-separated text (double quotes around a cell keep commas, line
/// breaks and doubled quotes in it).
Grid ParseCsv(const QString& text);

} // namespace fleet::import::detail
