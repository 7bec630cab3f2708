/*
 * Turns an HTML report template into a filled TReportJob and sends it to a printer, the print
 * preview or a PDF file, and runs the modal print manager that prints, previews, designs or
 * exports a grid. PrintReportFile and the print manager's buttons read the template
 * (ReadTemplate), fill it from the rows and settings (FillTemplate), then hand the job to the
 * installed ReportOutput or, when none is installed, to the platform dialogs. Those dialogs call
 * PaintReport, which lays the HTML out with QTextDocument page by page above a page-number footer.
 * The print manager keeps its dialog and grid in dialog_ and grid_ only while its exec() runs, and
 * ButClick and the helpers it calls depend on them during that time.
 */
#include "QkPrint.h"

#include "ClientDataset.h"
#include "ClientHome.h"
#include "QkGrid.h"
#include "ReportData.h"
#include "ReportDesigner.h"
#include "ReportTemplate.h"
#include "UnDM.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QUrl>

#include <set>
#include <stdexcept>

namespace fleet::client {

namespace {

// Margin on every side, in millimetres. SetUpPrinter applies it to the printer, and FillTemplate
// subtracts it twice from the paper width when it sizes the chart, so both stay in step.
constexpr double kMarginMm = 12.0;

// Gives the printer the job's page size, orientation, margins and document name before anything is
// painted, so that PaintReport's paint rectangle and page count follow the template's set-up.
void SetUpPrinter(QPrinter& printer, const TReportJob& job) {
    printer.setPageSize(QPageSize(job.pageSize));
    printer.setPageOrientation(job.orientation);
    printer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                           QPageLayout::Millimeter);
    printer.setDocName(job.title);
    printer.setCreator(QStringLiteral("fleetclient"));
}

// The print dialogs of the platform; a PDF can be saved from the preview's tool bar.
void DefaultOutput(const TReportJob& job, bool preview, QWidget* parent) {
    // HighResolution makes the printer report its device resolution, which PaintReport then uses
    // for layout and footer metrics.
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, job);
    if (!preview) {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("打印 - ") + job.title);
        // The report is painted only when the user accepts the dialog, so cancelling prints
        // nothing; an exception from PaintReport leaves this function.
        if (dialog.exec() == QDialog::Accepted) PaintReport(job, printer);
        return;
    }
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印预览 - ") + job.title);
    dialog.resize(1000, 760);
    // The preview asks for pages through this signal each time it repaints, for example after the
    // user changes the orientation. The lambda holds job by reference, which stays valid until
    // dialog.exec() returns.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&job](QPrinter* p) { PaintReport(job, *p); });
    // The PDF action goes onto the first tool bar findChild finds in the preview; a preview
    // without a tool bar is shown without the action.
    if (auto* bar = dialog.findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* pdf = bar->addAction(QStringLiteral("导出PDF"));
        pdf->setObjectName(QStringLiteral("ActPdf"));
        QObject::connect(pdf, &QAction::triggered, &dialog, [&dialog, &job, &printer] {
            // The proposed file is the title followed by today's date as yyyyMMdd and ".pdf",
            // placed in the export folder.
            const QString proposed =
                QDir(QkPrint1().ExportFolder())
                    .filePath(job.title +
                              QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                              QStringLiteral(".pdf"));
            const QString path = QFileDialog::getSaveFileName(
                &dialog, QStringLiteral("导出PDF"), proposed, QStringLiteral("PDF 文件 (*.pdf)"));
            // An empty path means the user cancelled the save dialog.
            if (path.isEmpty()) return;
            TReportJob shown = job; // with the orientation chosen in the preview
            // Only the orientation is taken from the preview's printer; page size and margins stay
            // as the job sets them.
            shown.orientation = printer.pageLayout().orientation();
            // WriteReportPdf judges success by the file's size, so an unwritable path ends in the
            // error message here, while an exception from PaintReport still propagates.
            if (WriteReportPdf(shown, path))
                ShowInfo(&dialog, QStringLiteral("保存成功！"));
            else
                ShowMessage(&dialog, {QMessageBox::Critical, QStringLiteral("提示"),
                                      QStringLiteral("文件写入失败：") + path, QMessageBox::Ok});
        });
    }
    dialog.exec();
}

// A function-local static exists from its first use. It stays empty until SetReportOutput installs
// an output.
ReportOutput& Output() {
    static ReportOutput output;
    return output;
}

// Id of the chart's <img> element. WithChartElement adds this element when it is missing, and
// FillTemplate either fills it or removes it.
constexpr char16_t kChartId[] = u"Chart";

// A template without a place for the chart gets one after the report.
QString WithChartElement(const QString& html, bool chart) {
    // Nothing changes when no chart is supplied or the template already has an element with this
    // id.
    if (!chart || ReportTemplate(html).has(QString::fromUtf16(kChartId))) return html;
    const QString element = QStringLiteral("<p align=\"center\"><img id=\"Chart\" src=\"\"></p>\n");
    // The element is inserted just before the last "</body>", matched in any case. Without that
    // tag it is appended at the very end.
    qsizetype end = html.lastIndexOf(QStringLiteral("</body>"), -1, Qt::CaseInsensitive);
    if (end < 0) end = html.size();
    return QString(html).insert(end, element);
}

// Numbers of the column slots ("ETitle3", "EData3", "ESum3") a template holds.
std::set<int> ColumnSlots(const QString& html) {
    // Matches id attributes with optional quotes and spaces, such as id = 'EData12', and captures
    // 12; the \b after the digits keeps the whole number. The pattern is static, so it is compiled
    // once.
    static const QRegularExpression kSlot(
        QStringLiteral(R"re(\bid\s*=\s*["']?\s*(?:ETitle|EData|ESum)(\d+)\b)re"),
        QRegularExpression::CaseInsensitiveOption);
    // A set, so a slot used by its title, data and sum cells appears once, in ascending order.
    std::set<int> numbers;
    auto it = kSlot.globalMatch(html);
    while (it.hasNext())
        numbers.insert(it.next().captured(1).toInt());
    return numbers;
}

} // namespace

// ---- rendering ---------------------------------------------------------------------------

void LoadReportDocument(QTextDocument& doc, const QString& html,
                        const QMap<QString, QImage>& images) {
    // Each image is registered under its key as a URL, matching the src of an <img> in the HTML.
    for (auto it = images.cbegin(); it != images.cend(); ++it)
        doc.addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
    // Headings are scaled from the default font; the application's font is sized in screen
    // pixels, which on a 1200 dpi printer would make a heading a speck. Points keep the
    // physical size on every device.
    QFont base = QApplication::font();
    // A font sized in pixels has no point size, so its pixel size is converted at 0.75 points per
    // pixel (96 dpi): 16 px becomes 12 pt. When neither size is set, 10 pt is used.
    if (base.pointSizeF() <= 0)
        base.setPointSizeF(base.pixelSize() > 0 ? base.pixelSize() * 0.75 : 10);
    doc.setDefaultFont(base);
    doc.setHtml(html);
    // A heading's own point size (h1 { font-size: 14pt }) wins over the heading's scaling.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            if (!format.hasProperty(QTextFormat::FontSizeAdjustment) ||
                !format.hasProperty(QTextFormat::FontPointSize))
                continue;
            format.clearProperty(QTextFormat::FontSizeAdjustment);
            // A cursor spanning exactly this fragment replaces its format with the copy that no
            // longer has the size adjustment.
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
}

// Lays the document out at the page height minus a footer band. Each page is drawn by shifting the
// painter up by whole body heights and clipping to that page's slice. The footer is drawn after
// restore(), so it is neither clipped nor shifted.
void PaintReport(const TReportJob& job, QPrinter& printer) {
    QTextDocument doc;
    // Laid out for the printer itself, so that points and pixels of the template keep
    // their physical size at any printer resolution.
    doc.documentLayout()->setPaintDevice(&printer);
    // Margins come from the printer's page layout, so the document adds none of its own.
    doc.setDocumentMargin(0);
    LoadReportDocument(doc, job.html, job.images);

    QPainter painter;
    // The failure is thrown, and callers such as PrintOrderForm's catch or the manager's Guarded
    // wrapper see it.
    if (!painter.begin(&printer)) throw std::runtime_error("打印机无法开始打印");
    // The paintable rectangle inside the margins, in printer device pixels.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    QFont footerFont = doc.defaultFont();
    footerFont.setPointSizeF(9);
    const QFontMetricsF footerMetrics(footerFont, &printer);
    // The footer band is 2.2 lines of the 9 pt footer font, and the document body gets the rest of
    // the page height.
    const double footer = footerMetrics.height() * 2.2;
    const QSizeF body(page.width(), page.height() - footer);
    doc.setPageSize(body);
    // At least one page is printed even if the layout reports none.
    const int pages = std::max(1, doc.pageCount());
    for (int p = 0; p < pages; ++p) {
        if (p > 0) printer.newPage();
        painter.save();
        // Page p occupies document y from p times the body height, and translating up by that
        // amount puts it at the top of the sheet. With a 5000-pixel body, page index 1 is drawn
        // from document y 5000 at sheet y 0.
        painter.translate(0, -p * body.height());
        QAbstractTextDocumentLayout::PaintContext context;
        // The clip is in document coordinates, which the translation maps onto the sheet's body
        // area, so lines of neighbouring pages do not spill into the footer.
        context.clip = QRectF(0, p * body.height(), body.width(), body.height());
        painter.setClipRect(context.clip);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
        painter.setFont(footerFont);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, body.height(), body.width(), footer), Qt::AlignCenter,
                         QStringLiteral("第 %1 页 / 共 %2 页").arg(p + 1).arg(pages));
    }
    painter.end();
}

// Any older file is removed first, so the size check after painting reflects only this write.
bool WriteReportPdf(const TReportJob& job, const QString& path) {
    QFile::remove(path);
    {
        // The printer is scoped so that its destruction finishes the PDF before the file's size is
        // read.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        SetUpPrinter(printer, job);
        PaintReport(job, printer);
    }
    // Success means a non-empty file exists; an exception from PaintReport propagates instead of
    // returning false.
    return QFileInfo(path).size() > 0;
}

// The current output is moved out before the new one is assigned. Installing an empty output makes
// PrintData fall back to DefaultOutput.
ReportOutput SetReportOutput(ReportOutput output) {
    ReportOutput previous = std::move(Output());
    Output() = std::move(output);
    return previous;
}

// ---- TQkPrint ------------------------------------------------------------------------------

TQkPrint::TQkPrint(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("QkPrint1"));
}

TQkPrint::~TQkPrint() = default;

// Created on first call and shared for the rest of the program.
TQkPrint& QkPrint1() {
    static TQkPrint instance;
    return instance;
}

QString TQkPrint::TemplateFile(const QString& name) const {
    // A non-blank RepPath is used trimmed; otherwise the home folder's report folder is used. The
    // name is trimmed and ".html" is appended, so " Cars " gives "<folder>/Cars.html".
    const QString folder = RepPath.trimmed().isEmpty() ? HomePath(QString::fromUtf16(kReportFolder))
                                                       : RepPath.trimmed();
    return QDir(folder).filePath(name.trimmed() + QStringLiteral(".html"));
}

// The same fallback rule as TemplateFile, applied to FilePath and the export folder.
QString TQkPrint::ExportFolder() const {
    return FilePath.trimmed().isEmpty() ? HomePath(QString::fromUtf16(kReportFileFolder))
                                        : FilePath.trimmed();
}

bool TQkPrint::ReadTemplate(const QString& name, QString& html, QWidget* parent) const {
    const QString path = TemplateFile(name);
    // A missing file is reported to the user and answered with false. An existing file that cannot
    // be opened is thrown instead, with the path and the system's error text.
    if (!QFileInfo(path).isFile()) {
        ShowInfo(parent, QString::fromUtf16(kTemplateMissing));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            (QStringLiteral("报表模板无法读取：") + path + u'\n' + file.errorString())
                .toStdString());
    // Templates are read as UTF-8.
    html = QString::fromUtf8(file.readAll());
    return true;
}

TReportJob TQkPrint::FillTemplate(const QString& templateHtml, const ReportData& data,
                                  bool gridColumns, const QString& zdrText,
                                  const TReportExtras* extras) const {
    // A null chart means no chart: WithChartElement then adds nothing, and the Chart element is
    // removed further down.
    const QImage chart = extras ? extras->chart : QImage();
    ReportTemplate t(WithChartElement(templateHtml, !chart.isNull()));
    // Slots are numbered from 0 by column position. Column 2's caption fills ETitle2 and its field
    // reference [\"field\"] fills EData2. A numeric column's EData2 is also aligned right, and its
    // ESum2 gets [Sum(\"field\")].
    if (gridColumns) {
        const int n = data.columnCount();
        for (int i = 0; i < n; ++i) {
            const auto& col = data.column(i);
            const QString number = QString::number(i);
            t.setText(QStringLiteral("ETitle") + number, col.caption.trimmed());
            // The field name is escaped before it is wrapped in the bracketed reference and set as
            // HTML.
            t.setHtml(QStringLiteral("EData") + number,
                      QStringLiteral("[\"") + EscapeReportText(col.field) + QStringLiteral("\"]"));
            if (col.numeric)
                t.setAttribute(QStringLiteral("EData") + number, QStringLiteral("align"),
                               QStringLiteral("right"));
            if (col.numeric)
                t.setHtml(QStringLiteral("ESum") + number, QStringLiteral("[Sum(\"") +
                                                               EscapeReportText(col.field) +
                                                               QStringLiteral("\")]"));
        }
        // A layout with more column slots than the grid has columns loses the spare ones.
        for (int slot : ColumnSlots(t.html())) {
            if (slot < n) continue;
            for (const char16_t* prefix : {u"ETitle", u"EData", u"ESum"})
                while (t.remove(QString::fromUtf16(prefix) + QString::number(slot))) {
                }
        }
    }
    t.setText(QStringLiteral("ZDR"), zdrText);
    t.setText(QStringLiteral("Company"),
              CompanyAdd ? Company + t.text(QStringLiteral("Company")) : Company);
    t.setText(QStringLiteral("PrintRange"), PrintRange);

    TReportJob job;
    if (chart.isNull()) {
        t.remove(QString::fromUtf16(kChartId));
    } else {
        // The page's width between the margins, in the document's pixels (1/96 inch).
        const double width =
            (t.orientation() == QPageLayout::Landscape ? 297.0 : 210.0) - 2 * kMarginMm;
        const int pixels = static_cast<int>(width / 25.4 * 96);
        const QString source = QStringLiteral("report-image-Chart");
        t.setSource(QString::fromUtf16(kChartId), source);
        t.setAttribute(QString::fromUtf16(kChartId), QStringLiteral("width"),
                       QString::number(pixels));
        t.setAttribute(QString::fromUtf16(kChartId), QStringLiteral("height"),
                       QString::number(pixels * chart.height() / std::max(1, chart.width())));
        // The image is stored under the same name given as the element's source, so
        // LoadReportDocument registers it where the <img> looks for it.
        job.images.insert(source, chart);
    }
    if (extras) {
        // Extra texts are written after the standard objects, so an extra with the name of one of
        // them overrides it.
        for (auto it = extras->texts.cbegin(); it != extras->texts.cend(); ++it)
            t.setText(it.key(), it.value());
        for (auto it = extras->pictures.cbegin(); it != extras->pictures.cend(); ++it) {
            if (it.value().isNull()) { // no picture: an empty box, not a broken-image icon
                t.remove(it.key());
                continue;
            }
            // Each picture's source is "report-image-" plus its key, and the image joins the job
            // only when setSource found that element.
            const QString source = QStringLiteral("report-image-") + it.key();
            if (t.setSource(it.key(), source)) job.images.insert(source, it.value());
        }
    }
    // Title, page size and orientation are read from the filled template, and render(data)
    // produces the final HTML.
    job.title = t.title();
    job.pageSize = t.pageSize();
    job.orientation = t.orientation();
    job.html = t.render(data);
    return job;
}

bool TQkPrint::PrintData(bool preview, const QString& name, const ReportData& data, QWidget* parent,
                         bool gridColumns, const QString& zdrText, const TReportExtras* extras) {
    QString html;
    // ReadTemplate has already shown the message when it returns false.
    if (!ReadTemplate(name, html, parent)) return false;
    TReportJob job = FillTemplate(html, data, gridColumns, zdrText, extras);
    // A template without a title takes the trimmed template name. That name then titles the
    // dialogs, the print job and the proposed PDF file.
    if (job.title.isEmpty()) job.title = name.trimmed();
    // An installed output replaces the dialogs entirely.
    if (Output())
        Output()(job, preview, parent);
    else
        DefaultOutput(job, preview, parent);
    return true;
}

bool TQkPrint::PrintReportFile(bool preview, const QString& name, TQkGrid& grid, QWidget* parent) {
    TReportExtras extras;
    // The grid's picture becomes the chart, and a grid tag of 1 switches on the column slots.
    extras.chart = grid.picture();
    return PrintData(preview, name, ReportData::FromGrid(grid), parent, grid.tag() == 1,
                     QStringLiteral("制单人:") + ZDR, &extras);
}

bool TQkPrint::PrintReportFile(bool preview, const QString& name, ClientDataset& data,
                               QWidget* parent) {
    // Datasets never fill column slots, so the template must name its own objects.
    return PrintData(preview, name, ReportData::FromDataset(data), parent, false,
                     QStringLiteral("制单人:") + ZDR, nullptr);
}

bool TQkPrint::PrintReportFile(bool preview, const QString& name, ClientDataset& data,
                               QWidget* parent, const TReportExtras& extras) {
    return PrintData(preview, name, ReportData::FromDataset(data), parent, false,
                     QStringLiteral("制单人:") + ZDR, &extras);
}

// Chooses the query and the template name by kind, queries the rows and prints them through that
// template. Any exception, including an unknown kind or no data module, ends in the single failure
// message.
void TQkPrint::PrintOrderForm(bool preview, int kind, const QString& code, QWidget* parent) {
    try {
        QString statement;
        QString name;
        if (kind == 1) {
            // The code goes through QuotedArg before it is joined to the statement.
            statement = QStringLiteral("prQCLOuter_Sel ") + QuotedArg(code);
            name = QStringLiteral("车辆出车单");
        } else if (kind == 2) {
            statement = QStringLiteral("prTWXD_Sel ") + QuotedArg(code);
            name = QStringLiteral("车辆维修单");
        } else {
            throw std::invalid_argument("unknown order form");
        }
        if (!DM) throw std::runtime_error("no data module");
        ClientDataset data;
        DM->QueryData(statement, data);
        // An inactive or empty result shows the no-data message instead of printing an empty form.
        if (data.isActive() && !data.isEmpty())
            PrintReportFile(preview, name, data, parent);
        else
            ShowInfo(parent, QStringLiteral("无数据可打印!"));
    } catch (...) {
        ShowInfo(parent, QStringLiteral("打印失败!"));
    }
}

// ---- the print manager -------------------------------------------------------------------

int TQkPrint::ShowPrintManager(TQkGrid& grid, QWidget* parent) {
    // Without a parent, the dialog is parented to the active window, if there is one.
    if (!parent) parent = QApplication::activeWindow();
    QDialog dialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog.setObjectName(QStringLiteral("FrPrintManager"));
    dialog.setWindowTitle(QStringLiteral("打印管理"));
    dialog.setFont(QFont(QStringLiteral("宋体"), 10));
    dialog.setAutoFillBackground(true);
    dialog.setBackgroundRole(QPalette::Button);

    // Nine buttons 32 pixels apart from the top 32, 110 wide at the left 40; CSV joins the
    // export buttons before the close button.
    const std::pair<const char16_t*, int> buttons[] = {
        {u"开始打印", 1}, {u"打印预览", 2}, {u"编辑设计", 3}, {u"Excel表格", 4}, {u"Html文件", 5},
        {u"Xml 文件", 6}, {u"Txt 文档", 7}, {u"CSV 文件", 9}, {u"退    出", 8}};
    // top starts at 32 and grows by 32 per button, so nine buttons leave it at 320 and the dialog
    // is 190 × 344. Each tag is the button's ButClick action, so CSV keeps tag 9 even though it
    // sits above the close button with tag 8.
    int top = 32;
    for (const auto& [caption, tag] : buttons) {
        auto* button = new QPushButton(QString::fromUtf16(caption), &dialog);
        button->setObjectName(QStringLiteral("But%1").arg(tag));
        button->setProperty("tag", tag);
        // No button is auto-default, so Enter in the dialog presses none of them.
        button->setAutoDefault(false);
        button->setGeometry(40, top, 110, 26);
        top += 32;
        // The tag is copied into t because the lambda captures it by value.
        const int t = tag;
        connect(button, &QPushButton::clicked, this, [this, t] { ButClick(t); });
    }
    dialog.setFixedSize(190, top + 24);

    // dialog_ and grid_ are set only for the duration of exec(), and ButClick ignores clicks while
    // either is null. Because dialog_ is a QPointer, it also clears if the dialog is destroyed.
    dialog_ = &dialog;
    grid_ = &grid;
    const int result = dialog.exec();
    dialog_ = nullptr;
    grid_ = nullptr;
    return result;
}

// Tags 1 to 3 first check that the template named by the grid's help keyword exists. Tags 1 and 2
// then print or preview inside Guarded, and tag 3 opens the designer. Tags 4 to 7 and 9 export,
// and tag 8 closes the dialog with mrNo.
void TQkPrint::ButClick(int tag) {
    if (!dialog_ || !grid_) return;
    QWidget* parent = dialog_;
    switch (tag) {
    case 1:
    case 2:
    case 3: {
        const QString name = grid_->helpKeyword().trimmed();
        if (!QFileInfo(TemplateFile(name)).isFile()) {
            ShowInfo(parent, QString::fromUtf16(kTemplateMissing));
            return;
        }
        if (tag == 3) {
            DesignCurrentTemplate();
            return;
        }
        Guarded(parent, [&] {
            TReportExtras extras;
            extras.chart = grid_->picture();
            PrintData(tag == 2, name, ReportData::FromGrid(*grid_), parent, grid_->tag() == 1, ZDR,
                      &extras);
        });
        return;
    }
    case 4:
        ExportCurrentGrid(ExportKind::Excel);
        return;
    case 5:
        ExportCurrentGrid(ExportKind::Html);
        return;
    case 6:
        ExportCurrentGrid(ExportKind::Xml);
        return;
    case 7:
        ExportCurrentGrid(ExportKind::Text);
        return;
    case 9:
        ExportCurrentGrid(ExportKind::Csv);
        return;
    case 8:
        dialog_->done(mrNo);
        return;
    default:
        return;
    }
}

void TQkPrint::ExportCurrentGrid(ExportKind kind) {
    QWidget* parent = dialog_;
    // Runs the export inside Guarded, with the print manager dialog as parent and the folder from
    // ExportFolder.
    Guarded(parent, [&] { ExportGrid(*grid_, kind, ExportFolder(), parent); });
}

// The lambda captures a copy of the grid's rows and its column flag, so the designer's preview
// fills each edited template the same way printing does. The designer is modal over the print
// manager, which keeps grid_ and dialog_ set while it runs.
void TQkPrint::DesignCurrentTemplate() {
    const QString file = TemplateFile(grid_->helpKeyword());
    const ReportData data = ReportData::FromGrid(*grid_);
    const bool gridColumns = grid_->tag() == 1;
    TReportDesigner designer(
        file,
        [this, data, gridColumns](const QString& html) {
            return FillTemplate(html, data, gridColumns, ZDR).html;
        },
        dialog_);
    designer.exec();
}

} // namespace fleet::client
