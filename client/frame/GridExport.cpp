/*
 * Turns a grid's rows into one of five file formats and runs the save flow around them.
 * `ExportGrid` gets a name from the installed chooser or the file dialog, adds the extension and
 * asks before replacing a file. It then builds a `ReportData` from the grid and hands it to
 * `WriteExport`, which dispatches by kind. The workbook is written through libxlsxwriter into a
 * temporary file that is renamed over the target, while the text formats are built in memory and
 * written through `QSaveFile`. The one shared state is the process-wide chooser behind
 * `Chooser()`, which `SetSaveFileChooser` swaps, and `DisplayWidth` sizes both the workbook
 * columns and the plain-text padding.
 */
#include "GridExport.h"

#include "QkGrid.h"
#include "ReportData.h"
#include "ReportTemplate.h"
#include "UnDM.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

#include <stdexcept>

namespace fleet::client {

namespace {

// Returns the exception rather than throwing it, so callers write `throw WriteError(...)`. The
// message holds the path in native separators, with the detail on a second line only when one is
// given.
std::runtime_error WriteError(const QString& path, const QString& detail = {}) {
    QString text = QStringLiteral("文件写入失败：") + QDir::toNativeSeparators(path);
    if (!detail.isEmpty()) text += QStringLiteral("\n") + detail;
    return std::runtime_error(text.toStdString());
}

// ---- Excel -------------------------------------------------------------------------------

QString SheetName(const QString& title) {
    // Replaces each character Excel rejects in a sheet name with '_', strips apostrophes from both
    // ends and cuts the name to 31 units. For example " 车辆/司机 " gives "车辆_司机". A title that ends
    // up empty gives "Sheet1".
    QString name = title.trimmed();
    for (QChar& c : name)
        if (QStringLiteral("[]:*?/\\").contains(c)) c = u'_';
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    while (name.endsWith(u'\''))
        name.chop(1);
    if (name.size() > 31) name.truncate(31);
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

// Excel keeps at most 32767 characters in a cell.
QByteArray CellText(const QString& text) {
    return (text.size() > 32767 ? text.left(32767) : text).toUtf8();
}

// Encodes the image into memory. The same bytes feed both the workbook image and the base64 `src`
// of the HTML page.
QByteArray PngBytes(const QImage& picture) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

void WriteExcel(const ReportData& data, const QString& path, const QString& title,
                const QImage& picture) {
    // The workbook goes to a temporary file beside the target and replaces it only when
    // complete, so that a failed export never leaves half a file in place of an old one.
    const QFileInfo target(path);
    // The XXXXXX template makes a unique hidden name in the target's own folder, so the final
    // rename stays within one directory.
    QTemporaryFile temp(target.absoluteDir().filePath(QStringLiteral(".export-XXXXXX.xlsx")));
    if (!temp.open()) throw WriteError(path, temp.errorString());
    const QByteArray tempName = QFile::encodeName(temp.fileName());
    temp.close();

    lxw_workbook* book = workbook_new(tempName.constData());
    if (!book) throw WriteError(path);
    const QByteArray sheetName = SheetName(title).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.constData());
    // When the title's sheet name is refused, a null name lets the library choose its default one.
    if (!sheet) sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* header = workbook_add_format(book);
    format_set_bold(header);
    format_set_bottom(header, LXW_BORDER_THIN);

    // Once any write fails, `error` stops the remaining writes, but the workbook is still closed
    // below.
    lxw_error error = LXW_NO_ERROR;
    for (int c = 0; c < data.columnCount() && !error; ++c) {
        const QString caption = data.column(c).caption.trimmed();
        error = worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c),
                                       CellText(caption).constData(), header);
    }
    std::vector<int> widths(static_cast<std::size_t>(data.columnCount()), 0);
    for (int c = 0; c < data.columnCount(); ++c)
        widths[static_cast<std::size_t>(c)] = DisplayWidth(data.column(c).caption.trimmed());
    for (int r = 0; r < data.rowCount() && !error; ++r) {
        // Sheet row 0 holds the captions, so data row r lands on sheet row r+1.
        const auto row = static_cast<lxw_row_t>(r + 1);
        for (int c = 0; c < data.columnCount() && !error; ++c) {
            const auto col = static_cast<lxw_col_t>(c);
            const QString text = data.cell(r, c);
            widths[static_cast<std::size_t>(c)] =
                std::max(widths[static_cast<std::size_t>(c)], DisplayWidth(text));
            const QVariant value = data.value(r, c);
            // A numeric column's value is written as a number only when it converts to double. A
            // null or invalid value, or one that fails to convert, falls through to the displayed
            // text. Empty text leaves the cell unwritten.
            if (data.column(c).numeric && value.isValid() && !value.isNull()) {
                bool ok = false;
                const double number = value.toDouble(&ok);
                if (ok) {
                    error = worksheet_write_number(sheet, row, col, number, nullptr);
                    continue;
                }
            }
            if (!text.isEmpty())
                error =
                    worksheet_write_string(sheet, row, col, CellText(text).constData(), nullptr);
        }
    }
    for (int c = 0; c < data.columnCount(); ++c)
        worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                             std::clamp(widths[static_cast<std::size_t>(c)] + 2, 6, 60), nullptr);
    // Freezes the caption row so it stays visible while scrolling.
    worksheet_freeze_panes(sheet, 1, 0);
    const QByteArray png = picture.isNull() ? QByteArray() : PngBytes(picture);
    // The image is anchored two rows below the last data row. With 10 data rows on sheet rows
    // 1..10, it sits at row 12 and leaves row 11 blank.
    if (!png.isEmpty() && !error)
        error =
            worksheet_insert_image_buffer(sheet, static_cast<lxw_row_t>(data.rowCount() + 2), 0,
                                          reinterpret_cast<const unsigned char*>(png.constData()),
                                          static_cast<size_t>(png.size()));
    // Closing always happens, even after a failed write. The message names the first write error,
    // else the close error. Throwing here leaves any old file untouched, and the temporary file is
    // removed on destruction.
    const lxw_error closed = workbook_close(book);
    if (error || closed)
        throw WriteError(path, QString::fromUtf8(lxw_strerror(error ? error : closed)));
    // The old file is removed first because `QFile::rename` does not overwrite an existing target.
    QFile::remove(path);
    if (!QFile::rename(temp.fileName(), path)) throw WriteError(path);
    // Auto-removal is turned off so the temporary object no longer tries to delete the file when
    // it is destroyed.
    temp.setAutoRemove(false);
}

// ---- text formats --------------------------------------------------------------------------

void SaveText(const QString& path, const QByteArray& bytes) {
    // `QSaveFile` writes beside the target and replaces it only on `commit`. A short write or a
    // failed commit throws and leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw WriteError(path, file.errorString());
}

// Every caption, cell and the title go through `EscapeReportText`, and line breaks inside a cell
// become <br>. Numeric columns get class "n" so they are right-aligned. The picture is embedded as
// a base64 data URI, so the page needs no second file.
QString Html(const ReportData& data, const QString& title, const QImage& picture) {
    QString out;
    out += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>");
    out += EscapeReportText(title.trimmed());
    out +=
        QStringLiteral("</title>\n<style>\n"
                       "table { border-collapse: collapse; }\n"
                       "th, td { border: 1px solid #999; padding: 2px 6px; white-space: nowrap; }\n"
                       "th { background: #eee; }\n"
                       "td.n { text-align: right; }\n"
                       "</style>\n</head>\n<body>\n<table>\n<thead>\n<tr>");
    for (const auto& col : data.columns())
        out += QStringLiteral("<th>") + EscapeReportText(col.caption.trimmed()) +
               QStringLiteral("</th>");
    out += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    for (int r = 0; r < data.rowCount(); ++r) {
        out += QStringLiteral("<tr>");
        for (int c = 0; c < data.columnCount(); ++c) {
            out += data.column(c).numeric ? QStringLiteral("<td class=\"n\">")
                                          : QStringLiteral("<td>");
            out += EscapeReportText(data.cell(r, c)).replace(u'\n', QStringLiteral("<br>"));
            out += QStringLiteral("</td>");
        }
        out += QStringLiteral("</tr>\n");
    }
    out += QStringLiteral("</tbody>\n</table>\n");
    if (!picture.isNull())
        out += QStringLiteral("<p><img alt=\"图表\" src=\"data:image/png;base64,") +
               QString::fromLatin1(PngBytes(picture).toBase64()) + QStringLiteral("\"></p>\n");
    out += QStringLiteral("</body>\n</html>\n");
    return out;
}

// XML 1.0 allows no control characters but tab, line feed and carriage return.
QString XmlSafe(const QString& text) {
    // Keeps surrogate pairs whole. It drops lone surrogates, U+FFFE, U+FFFF and the controls below
    // 0x20 other than tab, LF and CR. For example "A\x01B" becomes "AB".
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF) continue;
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') continue;
        out += c;
    }
    return out;
}

// The output is `table` (name = title), then `columns` with one `column` per index carrying the
// field attribute and the caption as text, then `rows`. Each `cell` inside a row repeats its
// caption in a `column` attribute.
QByteArray Xml(const ReportData& data, const QString& title) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("table"));
    xml.writeAttribute(QStringLiteral("name"), XmlSafe(title.trimmed()));
    xml.writeStartElement(QStringLiteral("columns"));
    for (int c = 0; c < data.columnCount(); ++c) {
        xml.writeStartElement(QStringLiteral("column"));
        xml.writeAttribute(QStringLiteral("index"), QString::number(c));
        xml.writeAttribute(QStringLiteral("field"), XmlSafe(data.column(c).field));
        xml.writeCharacters(XmlSafe(data.column(c).caption.trimmed()));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("rows"));
    for (int r = 0; r < data.rowCount(); ++r) {
        xml.writeStartElement(QStringLiteral("row"));
        for (int c = 0; c < data.columnCount(); ++c) {
            xml.writeStartElement(QStringLiteral("cell"));
            xml.writeAttribute(QStringLiteral("column"), XmlSafe(data.column(c).caption.trimmed()));
            xml.writeCharacters(XmlSafe(data.cell(r, c)));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

// Tabs and line breaks become blanks so that each row stays on one line and the padding widths
// stay right.
QString OneLine(QString text) {
    for (QChar& c : text)
        if (c == u'\t' || c == u'\r' || c == u'\n') c = u' ';
    return text;
}

// Columns padded to their widths, two blanks apart; numbers right-aligned.
QString PlainText(const ReportData& data) {
    const int columns = data.columnCount();
    std::vector<int> widths(static_cast<std::size_t>(columns), 0);
    // lines[0] is the caption row, and lines[r+1] is data row r.
    std::vector<QStringList> lines(static_cast<std::size_t>(data.rowCount() + 1));
    for (int c = 0; c < columns; ++c) {
        const QString caption = OneLine(data.column(c).caption.trimmed());
        lines[0].append(caption);
        widths[static_cast<std::size_t>(c)] = DisplayWidth(caption);
    }
    for (int r = 0; r < data.rowCount(); ++r)
        for (int c = 0; c < columns; ++c) {
            const QString text = OneLine(data.cell(r, c));
            lines[static_cast<std::size_t>(r + 1)].append(text);
            widths[static_cast<std::size_t>(c)] =
                std::max(widths[static_cast<std::size_t>(c)], DisplayWidth(text));
        }
    QString out;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        QString line;
        for (int c = 0; c < columns; ++c) {
            const QString& text = lines[l].at(c);
            // Pad is the column width minus this text's display width. For example, width 8 and
            // "车队" (4) give 4 blanks. Captions are always left-aligned because `right` needs l >
            // 0.
            const QString pad(widths[static_cast<std::size_t>(c)] - DisplayWidth(text), u' ');
            const bool right = l > 0 && data.column(c).numeric;
            if (c > 0) line += QStringLiteral("  ");
            line += right ? pad + text : text + pad;
        }
        // Trailing blanks are stripped from each line, including the padding of its last column.
        while (line.endsWith(u' '))
            line.chop(1);
        out += line + u'\n';
    }
    return out;
}

QString CsvField(const QString& text) {
    // A field is quoted only when it holds a comma, quote, CR or LF, and inner quotes are doubled:
    // a"b becomes "a""b". Each row ends with CRLF.
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\r') &&
        !text.contains(u'\n'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QByteArray Csv(const ReportData& data) {
    QString out;
    QStringList fields;
    for (const auto& col : data.columns())
        fields.append(CsvField(col.caption.trimmed()));
    out += fields.join(u',') + QStringLiteral("\r\n");
    for (int r = 0; r < data.rowCount(); ++r) {
        fields.clear();
        for (int c = 0; c < data.columnCount(); ++c)
            fields.append(CsvField(data.cell(r, c)));
        out += fields.join(u',') + QStringLiteral("\r\n");
    }
    // The byte order mark makes Excel read the file as UTF-8.
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

// ---- file choice -------------------------------------------------------------------------

QString FilterOf(ExportKind kind) {
    switch (kind) {
    case ExportKind::Excel:
        return QStringLiteral("Excel 工作簿 (*.xlsx)");
    case ExportKind::Html:
        return QStringLiteral("HTML 文件 (*.html)");
    case ExportKind::Xml:
        return QStringLiteral("XML 文件 (*.xml)");
    case ExportKind::Text:
        return QStringLiteral("文本文件 (*.txt)");
    case ExportKind::Csv:
        return QStringLiteral("CSV 文件 (*.csv)");
    }
    return {};
}

// Opens in `folder` with the proposed name and passes no selected-filter pointer. Overwrite
// confirmation is left to `ExportGrid`.
QString DialogChooser(QWidget* parent, const QString& folder, const QString& proposed,
                      ExportKind kind) {
    // The replace question is asked for the final name, after the extension is added.
    return QFileDialog::getSaveFileName(parent, QStringLiteral("另存为"),
                                        QDir(folder).filePath(proposed), FilterOf(kind), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

// A function-local static that stays empty until `SetSaveFileChooser` installs a function. While
// it is empty, `ExportGrid` uses the file dialog.
SaveFileChooser& Chooser() {
    static SaveFileChooser chooser;
    return chooser;
}

} // namespace

QString ExportExtension(ExportKind kind) {
    switch (kind) {
    case ExportKind::Excel:
        return QStringLiteral("xlsx");
    case ExportKind::Html:
        return QStringLiteral("html");
    case ExportKind::Xml:
        return QStringLiteral("xml");
    case ExportKind::Text:
        return QStringLiteral("txt");
    case ExportKind::Csv:
        return QStringLiteral("csv");
    }
    return {};
}

QString ExportFileName(const QString& chosen, ExportKind kind) {
    const QString suffix = u'.' + ExportExtension(kind);
    // The comparison ignores case, so "清单.XLSX" is kept unchanged for Excel.
    if (chosen.endsWith(suffix, Qt::CaseInsensitive)) return chosen;
    return chosen + suffix;
}

QString ProposedExportName(const QString& hint, const QDate& date) {
    // The date follows the trimmed hint directly, with no separator.
    return hint.trimmed() + date.toString(QStringLiteral("yyyyMMdd"));
}

// Walks the UTF-16 units and joins each surrogate pair into one code point. Wide ranges such as
// Hangul Jamo, CJK, syllables and full-width forms count 2, everything else 1. For example "京A12"
// gives 2+1+1+1 = 5.
int DisplayWidth(const QString& text) {
    int width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t u = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size()) {
            u = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                          (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                          (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                          (u >= 0xFFE0 && u <= 0xFFE6) || (u >= 0x20000 && u <= 0x3FFFD);
        width += wide ? 2 : 1;
    }
    return width;
}

void WriteExport(const ReportData& data, ExportKind kind, const QString& path, const QString& title,
                 const QImage& picture) {
    // Only Excel and HTML use the picture, and XML, text and CSV ignore it. Each text format is
    // built whole in memory before it is saved.
    switch (kind) {
    case ExportKind::Excel:
        WriteExcel(data, path, title, picture);
        return;
    case ExportKind::Html:
        SaveText(path, Html(data, title, picture).toUtf8());
        return;
    case ExportKind::Xml:
        SaveText(path, Xml(data, title));
        return;
    case ExportKind::Text:
        SaveText(path, PlainText(data).toUtf8());
        return;
    case ExportKind::Csv:
        SaveText(path, Csv(data));
        return;
    }
}

SaveFileChooser SetSaveFileChooser(SaveFileChooser chooser) {
    // The current chooser is moved out before the new one goes in, so the caller can restore it
    // later. Installing an empty function brings back the dialog.
    SaveFileChooser previous = std::move(Chooser());
    Chooser() = std::move(chooser);
    return previous;
}

QString ExportGrid(TQkGrid& grid, ExportKind kind, const QString& folder, QWidget* parent) {
    // Creates the folder so that the dialog can open in it. A failure is ignored.
    QDir().mkpath(folder);
    const QString proposed = ProposedExportName(grid.hint(), QDate::currentDate());
    const QString chosen = Chooser() ? Chooser()(parent, folder, proposed, kind)
                                     : DialogChooser(parent, folder, proposed, kind);
    if (chosen.isEmpty()) return {};
    const QString path = ExportFileName(chosen, kind);
    // Existence is tested on the final name with its extension, which is why the dialog itself
    // does not confirm.
    if (QFileInfo::exists(path)) {
        const auto answer = ShowMessage(parent, {QMessageBox::Question, QStringLiteral("提示"),
                                                 QStringLiteral("文件已存在,是否替换现有文件?"),
                                                 QMessageBox::Ok | QMessageBox::Cancel});
        if (answer != QMessageBox::Ok) return {};
    }
    // When the hint is blank, the help keyword names the sheet, page and table.
    const QString title =
        grid.hint().trimmed().isEmpty() ? grid.helpKeyword().trimmed() : grid.hint().trimmed();
    // A write error propagates from here, so the success message is skipped.
    WriteExport(ReportData::FromGrid(grid), kind, path, title, grid.picture());
    ShowInfo(parent, QStringLiteral("保存成功！"));
    return path;
}

} // namespace fleet::client
