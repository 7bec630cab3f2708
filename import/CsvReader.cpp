// Comma-separated text in UTF-8 or GBK.

#include "WorkbookReaders.h"

#include "GbkCodec.h"

#include <QFile>
#include <QStringDecoder>

namespace fleet::import::detail {

// Strips a UTF-8 byte order mark. If any bytes are invalid UTF-8, the whole body is read as GBK
// instead.
QString CsvText(const QByteArray& bytes) {
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF")) body.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    if (!utf8.hasError()) return text;
    return QString::fromStdString(
        GbkToUtf8(std::string_view(body.constData(), size_t(body.size()))));
}

// A doubled quote inside quotes becomes one literal quote, and commas and line breaks inside
// quotes stay in the cell. For example, a,"b,""c""" followed by CRLF gives the row a and b,"c".
Grid ParseCsv(const QString& text) {
    Grid grid;
    QStringList row;
    QString cell;
    bool quoted = false;  // inside a quoted cell
    bool rowOpen = false; // the current row has content or a separator
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch != QLatin1Char('"')) {
                cell += ch;
            } else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                cell += ch;
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        // A quote opens quoting even in the middle of a cell, and text after the closing quote
        // joins the same cell.
        if (ch == QLatin1Char('"')) {
            quoted = true;
            rowOpen = true;
        } else if (ch == QLatin1Char(',')) {
            row << cell;
            cell.clear();
            rowOpen = true;
        } else if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            row << cell;
            grid << row;
            row.clear();
            cell.clear();
            rowOpen = false;
        } else {
            cell += ch;
            rowOpen = true;
        }
    }
    // A last row without a final line break is kept, while a trailing line break adds no empty
    // row.
    if (rowOpen || !cell.isEmpty()) {
        row << cell;
        grid << row;
    }
    return grid;
}

Grid CsvGrid(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw WorkbookError(QStringLiteral("不能打开文件：%1").arg(file.errorString()));
    return ParseCsv(CsvText(file.readAll()));
}

} // namespace fleet::import::detail
