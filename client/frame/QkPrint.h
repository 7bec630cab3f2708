#pragma once
// The client's report printer `TQkPrint` (single instance `QkPrint1()`): the print manager
// dialog that prints, previews or exports a list screen's grid, and the template print used
// for the order forms. Templates are HTML files "<RepPath><name>.html" (see ReportTemplate.h)
// rendered with QTextDocument to the printer, the print preview or a PDF file.

#include "GridExport.h"

#include <QImage>
#include <QMap>
#include <QObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QDialog;
class QPrinter;
class QTextDocument;
class QWidget;
QT_END_NAMESPACE

namespace fleet::client {

class ClientDataset;
class ReportData;
class ReportTemplate;
class TQkGrid;

/// A filled report, ready for a printer: the HTML, its page set-up and its pictures
/// (resources of the document, named as the <img> sources of the HTML).
struct TReportJob {
    QString title;
    QString html;
    QPageSize::PageSizeId pageSize = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMap<QString, QImage> images;
};

/// Fills a document with a report's HTML and pictures as printing and the designer's
/// preview both show it: sizes in points, a heading at its own point size.
void LoadReportDocument(QTextDocument& doc, const QString& html,
                        const QMap<QString, QImage>& images = {});
/// Paints the report onto a printer (or the preview's printer): the pages of the document
/// and "第 n 页 / 共 m 页" under each.
void PaintReport(const TReportJob& job, QPrinter& printer);
/// Writes the report as a PDF file. False when the file cannot be written.
bool WriteReportPdf(const TReportJob& job, const QString& path);

/// Where a filled report goes: the print dialog (`preview` false) or the print preview
/// (true). The default shows the real dialogs; tests install one that writes a PDF.
using ReportOutput = std::function<void(const TReportJob& job, bool preview, QWidget* parent)>;
/// Installs an output (an empty one restores the default); returns the previous one.
ReportOutput SetReportOutput(ReportOutput output);

/// Texts and pictures a caller puts into named objects of its own template besides the
/// standard ones (e.g. the vehicle card's "PictureCar"); a null picture removes its element.
struct TReportExtras {
    QMap<QString, QString> texts;
    QMap<QString, QImage> pictures;
    /// A chart of the rows: in the template's element "Chart" (an <img>), else after the
    /// report at the page's width; without one the element "Chart" is removed.
    QImage chart;
};

/// The report printer. The main window sets the properties at start, the login sets `ZDR`,
/// screens with a period set `PrintRange` before printing.
class TQkPrint : public QObject {
    Q_OBJECT
public:
    explicit TQkPrint(QObject* parent = nullptr);
    ~TQkPrint() override;

    /// Initial folder of the export save dialog (home folder's "ReportFile/" when empty).
    QString FilePath;
    /// Folder of the templates, with its trailing slash (home folder's "Report/" when empty).
    QString RepPath;
    /// The organisation, written into the object "Company".
    QString Company;
    /// The maker (signed-in user), written into the object "ZDR".
    QString ZDR;
    /// The period printed, written into the object "PrintRange".
    QString PrintRange;
    /// True: `Company` goes before the template's own text of "Company"; false: replaces it.
    bool CompanyAdd = false;

    /// The print manager "打印管理" for the grid, modal. Answers the dialog's result (mrNo
    /// from "退    出").
    int ShowPrintManager(TQkGrid& grid, QWidget* parent);
    /// Click handler of the print manager's buttons, by tag: 1 print, 2 preview, 3 design,
    /// 4 Excel, 5 HTML, 6 XML, 7 text, 9 CSV, 8 close. Only while the manager is open.
    void ButClick(int tag);

    /// Prints (`preview` false) or previews the rows through the template `name`; the maker
    /// is written as "制单人:" + `ZDR`. False when the template is missing (after the
    /// message). Errors of reading or rendering the template are thrown.
    /// With the grid's picture as the chart.
    bool PrintReportFile(bool preview, const QString& name, TQkGrid& grid, QWidget* parent);
    bool PrintReportFile(bool preview, const QString& name, ClientDataset& data, QWidget* parent);
    bool PrintReportFile(bool preview, const QString& name, ClientDataset& data, QWidget* parent,
                         const TReportExtras& extras);
    /// One order form: kind 1 the dispatch order "车辆出车单" (prQCLOuter_Sel), kind 2 the
    /// repair order "车辆维修单" (prTWXD_Sel). "无数据可打印!" without rows, "打印失败!" on
    /// any failure.
    void PrintOrderForm(bool preview, int kind, const QString& code, QWidget* parent);

    /// Full path of the template of that name (`RepPath` + trimmed name + ".html").
    QString TemplateFile(const QString& name) const;
    /// The export folder in use.
    QString ExportFolder() const;

    /// Fills a template for the rows: with `gridColumns` the "ETitleN", "EDataN" and "ESumN"
    /// objects from the columns (slots beyond the last column are removed), then "ZDR"
    /// (`zdrText`), "Company", "PrintRange" and the extras; then renders it.
    TReportJob FillTemplate(const QString& templateHtml, const ReportData& data, bool gridColumns,
                            const QString& zdrText, const TReportExtras* extras = nullptr) const;

private:
    /// The template's text, or "" after the missing-template message.
    bool ReadTemplate(const QString& name, QString& html, QWidget* parent) const;
    bool PrintData(bool preview, const QString& name, const ReportData& data, QWidget* parent,
                   bool gridColumns, const QString& zdrText, const TReportExtras* extras);
    void ExportCurrentGrid(ExportKind kind);
    void DesignCurrentTemplate();

    QPointer<QDialog> dialog_;
    TQkGrid* grid_ = nullptr;
};

/// The single report printer of the client.
TQkPrint& QkPrint1();

/// The missing-template message.
inline constexpr char16_t kTemplateMissing[] = u"文件丢失!请重新安装软件或更新报表补丁！";

} // namespace fleet::client
