// Excel 97-2003 workbooks through FreeXL.

#include "WorkbookReaders.h"

#include <freexl.h>

#include <QFile>

namespace fleet::import::detail {

namespace {

/// An open workbook, closed when it goes.
class XlsHandle {
public:
    // The destructor never runs when a constructor throws, so the handle is released here before
    // throwing. The FreeXL error code is shown in the message.
    explicit XlsHandle(const QString& path) {
        const int rc = freexl_open(QFile::encodeName(path).constData(), &handle_);
        if (rc != FREEXL_OK) {
            close();
            throw WorkbookError(
                QStringLiteral("不能读取 Excel 97-2003 工作簿（错误代码 %1）").arg(rc));
        }
    }
    ~XlsHandle() { close(); }
    XlsHandle(const XlsHandle&) = delete;
    XlsHandle& operator=(const XlsHandle&) = delete;
    const void* get() const { return handle_; }

    QStringList sheets() const {
        unsigned int count = 0;
        // A failed count gives an empty list, which ReadSheet reports as a workbook with no
        // sheets. A failed name throws instead.
        if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) return {};
        QStringList names;
        for (unsigned int i = 0; i < count; ++i) {
            const char* name = nullptr;
            if (freexl_get_worksheet_name(handle_, static_cast<unsigned short>(i), &name) !=
                FREEXL_OK)
                throw WorkbookError(QStringLiteral("不能读取工作表的名称"));
            names << QString::fromUtf8(name ? name : "");
        }
        return names;
    }

private:
    void close() {
        if (handle_) freexl_close(handle_);
        handle_ = nullptr;
    }
    const void* handle_ = nullptr;
};

QString CellText(const FreeXL_CellValue& cell) {
    // Integers and doubles are turned into text here. Text, date and time cells already arrive
    // from FreeXL as strings.
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return NumberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(cell.value.text_value ? cell.value.text_value : "");
    // e.g. "2001-02-03 00:00:00" becomes "2001-02-03", while any other time of day is kept.
    case FREEXL_CELL_DATETIME: {
        QString text = QString::fromUtf8(cell.value.text_value ? cell.value.text_value : "");
        // A date cell whose time of day is midnight is a plain date.
        if (text.endsWith(QLatin1String(" 00:00:00"))) text.chop(9);
        return text;
    }
    // Empty and unrecognised cell types give an empty, non-null string.
    default:
        return QStringLiteral("");
    }
}

} // namespace

QStringList XlsSheets(const QString& path) {
    return XlsHandle(path).sheets();
}

Grid XlsGrid(const QString& path, const QString& sheet) {
    // The workbook is opened again even after ReadSheet listed its sheets. The index is that of
    // the first sheet whose name matches.
    XlsHandle xls(path);
    const int index = int(xls.sheets().indexOf(sheet));
    if (index < 0) throw WorkbookError(QStringLiteral("工作簿中没有工作表“%1”").arg(sheet));
    if (freexl_select_active_worksheet(xls.get(), static_cast<unsigned short>(index)) != FREEXL_OK)
        throw WorkbookError(QStringLiteral("不能打开工作表“%1”").arg(sheet));
    unsigned int rows = 0;
    unsigned short columns = 0;
    // The full dimensions are read up front, so every row gets the same width, empty cells
    // included.
    if (freexl_worksheet_dimensions(xls.get(), &rows, &columns) != FREEXL_OK)
        throw WorkbookError(QStringLiteral("不能读取工作表“%1”的大小").arg(sheet));
    Grid grid;
    grid.reserve(rows);
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList row;
        row.reserve(columns);
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell{};
            // A cell FreeXL cannot read becomes a null string, which ReadSheet later turns into an
            // empty one.
            row << (freexl_get_cell_value(xls.get(), r, c, &cell) == FREEXL_OK ? CellText(cell)
                                                                               : QString());
        }
        grid << row;
    }
    return grid;
}

} // namespace fleet::import::detail
