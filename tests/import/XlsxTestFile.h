#pragma once
// Workbooks the import tests write: .xlsx through libxlsxwriter (texts, numbers and date
// cells with a date format) and .csv in UTF-8 or GBK.

#include "GbkCodec.h"

#include <xlsxwriter.h>

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>

#include <string>

namespace fleet::import::test {

/// A cell: a text, a number (double or int) or a date (QDate, written as a date cell).
using Cells = QList<QVariant>;

struct TestSheet {
    QString name;
    QList<Cells> rows; // the first row holds the headers
};

inline void WriteXlsx(const QString& path, const QList<TestSheet>& sheets) {
    lxw_workbook* book = workbook_new(path.toLocal8Bit().constData());
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    for (const TestSheet& sheet : sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(book, sheet.name.toUtf8().constData());
        for (int r = 0; r < sheet.rows.size(); ++r)
            for (int c = 0; c < sheet.rows[r].size(); ++c) {
                const QVariant& v = sheet.rows[r][c];
                const auto row = lxw_row_t(r);
                const auto col = lxw_col_t(c);
                if (v.typeId() == QMetaType::QDate) {
                    const QDate d = v.toDate();
                    lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                    worksheet_write_datetime(ws, row, col, &dt, date);
                } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int) {
                    worksheet_write_number(ws, row, col, v.toDouble(), nullptr);
                } else if (!v.isNull()) {
                    worksheet_write_string(ws, row, col, v.toString().toUtf8().constData(),
                                           nullptr);
                }
            }
    }
    workbook_close(book);
}

/// Writes the rows as comma-separated text (cells quoted where needed).
inline void WriteCsv(const QString& path, const QList<QStringList>& rows, bool gbk) {
    QString text;
    for (const QStringList& row : rows) {
        QStringList cells;
        for (QString cell : row) {
            if (cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"')) ||
                cell.contains(QLatin1Char('\n')))
                cell = QLatin1Char('"') +
                       cell.replace(QStringLiteral("\""), QStringLiteral("\"\"")) +
                       QLatin1Char('"');
            cells << cell;
        }
        text += cells.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    QByteArray bytes = text.toUtf8();
    if (gbk) bytes = QByteArray::fromStdString(Utf8ToGbk(text.toStdString()));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

} // namespace fleet::import::test
