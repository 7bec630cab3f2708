#pragma once
// Exports of a list screen's grid: Excel workbook (.xlsx), HTML, XML, plain text and CSV,
// with the save dialog, the replace question and the success message of the print manager.

#include <QDate>
#include <QImage>
#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace fleet::client {

class ReportData;
class TQkGrid;

enum class ExportKind { Excel, Html, Xml, Text, Csv };

/// "xlsx", "html", "xml", "txt", "csv".
QString ExportExtension(ExportKind kind);

/// The file written for a chosen name: the name + "." + extension. A dot already in the
/// name stays part of it (清单.doc gives 清单.doc.html); only a name that already ends with
/// this export's own extension is taken as it is.
QString ExportFileName(const QString& chosen, ExportKind kind);

/// Proposed file name: the trimmed hint followed by the date as "YYYYMMDD".
QString ProposedExportName(const QString& hint, const QDate& date);

/// Writes the rows and columns (cells as displayed; numbers as numbers in the workbook) to
/// the file. `title` names the sheet, the HTML title and the XML table; a `picture` (a chart
/// of the rows) goes under the table of the HTML page and the workbook. Throws
/// std::runtime_error with a Chinese message when the file cannot be written.
void WriteExport(const ReportData& data, ExportKind kind, const QString& path, const QString& title,
                 const QImage& picture = {});

/// Asks for the file (folder, proposed name without extension); "" when cancelled.
using SaveFileChooser = std::function<QString(QWidget* parent, const QString& folder,
                                              const QString& proposedName, ExportKind kind)>;
/// Installs a chooser (an empty one restores the file dialog); returns the previous one.
SaveFileChooser SetSaveFileChooser(SaveFileChooser chooser);

/// The print manager's export: the rows under the grid's filter in grid order, its visible
/// columns, and the grid's picture. Save dialog in `folder` proposing hint + today; an existing
/// file asks "文件已存在,是否替换现有文件?" (Cancel ends); then "保存成功！". Answers the file
/// written,
/// "" when nothing was. Write errors are thrown.
QString ExportGrid(TQkGrid& grid, ExportKind kind, const QString& folder, QWidget* parent);

/// Width of a text in a fixed-width font: East Asian wide characters count 2.
int DisplayWidth(const QString& text);

} // namespace fleet::client
