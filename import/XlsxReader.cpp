// Excel 2007+ workbooks: the zip container (ZipArchive), its XML parts through
// QXmlStreamReader. A number cell whose style is a date format reads as a date.

#include "WorkbookReaders.h"

#include "ZipArchive.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

namespace fleet::import::detail {

namespace {

/// The parts of one workbook.
class XlsxPackage {
public:
    // Each part() call asks the archive for one member by its path inside the zip.
    explicit XlsxPackage(const QString& path) : zip_(path) {}
    /// The bytes of a part; empty when the package has none of that name.
    QByteArray part(const QString& name) { return zip_.member(name); }

private:
    ZipArchive zip_;
};

// QXmlStreamReader::name() is the local name, so prefixed and unprefixed elements match alike.
bool Is(const QXmlStreamReader& xml, QLatin1String name) {
    return xml.name() == name;
}

// QXmlStreamReader stops at its first error and reports it only through hasError, so this is
// called after each parse loop.
void Check(const QXmlStreamReader& xml, const QString& part) {
    if (xml.hasError())
        throw WorkbookError(
            QStringLiteral("工作簿的“%1”不能读取：%2").arg(part, xml.errorString()));
}

/// The sheets in order with the part that holds each.
QList<QPair<QString, QString>> SheetParts(XlsxPackage& package) {
    // Maps each relationship Id to a part path inside the zip.
    QHash<QString, QString> targets;
    {
        QXmlStreamReader xml(package.part(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement() || !Is(xml, QLatin1String("Relationship"))) continue;
            QString target = xml.attributes().value(QLatin1String("Target")).toString();
            // Absolute targets such as /xl/worksheets/sheet1.xml lose the slash. Relative ones
            // such as worksheets/sheet1.xml are resolved against xl/.
            target = target.startsWith(QLatin1Char('/')) ? target.mid(1)
                                                         : QStringLiteral("xl/") + target;
            targets.insert(xml.attributes().value(QLatin1String("Id")).toString(), target);
        }
        Check(xml, QStringLiteral("workbook.xml.rels"));
    }
    QList<QPair<QString, QString>> sheets;
    QXmlStreamReader xml(package.part(QStringLiteral("xl/workbook.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && Is(xml, QLatin1String("sheet"))) {
            QString id;
            // The relationship id is matched by local name, whatever prefix the workbook gives it.
            for (const QXmlStreamAttribute& a : xml.attributes())
                if (a.name() == QLatin1String("id")) id = a.value().toString(); // r:id
            // A sheet whose id has no relationship gets an empty part name, which XlsxGrid reports
            // as a sheet it cannot open.
            sheets.append(
                {xml.attributes().value(QLatin1String("name")).toString(), targets.value(id)});
        }
    }
    Check(xml, QStringLiteral("workbook.xml"));
    if (sheets.isEmpty()) throw WorkbookError(QStringLiteral("工作簿中没有工作表"));
    return sheets;
}

/// The text of an <si> or <is> element: its <t> elements joined (rich text has several).
QString InlineText(QXmlStreamReader& xml, QLatin1String end) {
    // Reads forward from the opening element to its matching end tag, so the caller's loop resumes
    // after it.
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && Is(xml, QLatin1String("t")))
            text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.isStartElement() && Is(xml, QLatin1String("rPh")))
            xml.skipCurrentElement(); // phonetic hints are no part of the text
        else if (xml.isEndElement() && xml.name() == end)
            break;
    }
    return text;
}

QStringList SharedStrings(XlsxPackage& package) {
    // A string's position in this list is the index that a cell of type s stores, so every si is
    // appended, even an empty one.
    QStringList strings;
    QXmlStreamReader xml(package.part(QStringLiteral("xl/sharedStrings.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && Is(xml, QLatin1String("si")))
            strings << InlineText(xml, QLatin1String("si"));
    }
    Check(xml, QStringLiteral("sharedStrings.xml"));
    return strings;
}

/// Whether a number format shows a date: the built-in date formats and custom codes with
/// day, month or year parts outside quotes and brackets.
bool IsDateFormat(int id, const QString& code) {
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
        (id >= 50 && id <= 58))
        return true;
    // e.g. yyyy-mm-dd is a date because of the y. [Red]0.00 is not, since the bracket hides its d,
    // and "d"0 is not, since its d is quoted.
    bool quoted = false, bracket = false;
    for (QChar ch : code) {
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && ch == QLatin1Char('['))
            bracket = true;
        else if (!quoted && ch == QLatin1Char(']'))
            bracket = false;
        else if (!quoted && !bracket && QStringLiteral("dDyY").contains(ch))
            return true;
    }
    return false;
}

/// The style indexes (`s` of a cell) whose number format is a date.
QSet<int> DateStyles(XlsxPackage& package) {
    // Custom codes are looked up as each xf is read, so a code counts only if its numFmt comes
    // before cellXfs in the part.
    QHash<int, QString> codes;
    QSet<int> dates;
    QXmlStreamReader xml(package.part(QStringLiteral("xl/styles.xml")));
    bool inCellXfs = false;
    // index counts only the xf elements inside cellXfs, matching a cell's s attribute; xf elements
    // elsewhere are ignored.
    int index = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && Is(xml, QLatin1String("numFmt")))
            codes.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                         xml.attributes().value(QLatin1String("formatCode")).toString());
        else if (xml.isStartElement() && Is(xml, QLatin1String("cellXfs")))
            inCellXfs = true;
        else if (xml.isEndElement() && Is(xml, QLatin1String("cellXfs")))
            inCellXfs = false;
        else if (inCellXfs && xml.isStartElement() && Is(xml, QLatin1String("xf"))) {
            const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
            if (IsDateFormat(id, codes.value(id))) dates.insert(index);
            ++index;
        }
    }
    Check(xml, QStringLiteral("styles.xml"));
    return dates;
}

/// The column index of a cell reference ("C7" → 2); -1 when it has none.
int ColumnOf(QStringView reference) {
    // e.g. "AB12" gives 1*26+2 = 28, returned as 27. A reference starting with a digit gives -1.
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference[i].isLetter(); ++i)
        column = column * 26 + (reference[i].toUpper().unicode() - u'A' + 1);
    return i == 0 ? -1 : column - 1;
}

} // namespace

QStringList XlsxSheets(const QString& path) {
    XlsxPackage package(path);
    QStringList names;
    for (const auto& sheet : SheetParts(package))
        names << sheet.first;
    return names;
}

Grid XlsxGrid(const QString& path, const QString& sheet) {
    XlsxPackage package(path);
    QString partName;
    // Sheet names are compared exactly.
    for (const auto& s : SheetParts(package))
        if (s.first == sheet) partName = s.second;
    const QByteArray bytes = package.part(partName);
    // An unknown sheet, a sheet without a part and an empty part all give the same error.
    if (partName.isEmpty() || bytes.isEmpty())
        throw WorkbookError(QStringLiteral("不能打开工作表“%1”").arg(sheet));
    const QStringList shared = SharedStrings(package);
    const QSet<int> dateStyles = DateStyles(package);

    Grid grid;
    QXmlStreamReader xml(bytes);
    // Stays -1 until the first row element, so cells before any row are ignored.
    int rowIndex = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && Is(xml, QLatin1String("row"))) {
            const int number = xml.attributes().value(QLatin1String("r")).toInt();
            // A row uses its 1-based r attribute, or follows the previous row when r is absent.
            // Rows skipped between, e.g. r=2 then r=5, are filled with empty rows so indexes stay
            // aligned.
            rowIndex = number > 0 ? number - 1 : rowIndex + 1;
            // 1048575 and 16383 are the last row and column indexes an Excel sheet has, which also
            // caps how far the padding can grow.
            if (rowIndex > 1048575) throw WorkbookError(QStringLiteral("工作表的行号无效"));
            while (grid.size() <= rowIndex)
                grid.append(QStringList());
            continue;
        }
        if (!xml.isStartElement() || !Is(xml, QLatin1String("c")) || rowIndex < 0) continue;
        const QXmlStreamAttributes a = xml.attributes();
        const QString type = a.value(QLatin1String("t")).toString();
        const int style = a.value(QLatin1String("s")).toInt();
        QStringList& row = grid[rowIndex];
        int column = ColumnOf(a.value(QLatin1String("r")));
        // A cell without a usable reference is placed after the row's last cell.
        if (column < 0) column = int(row.size());
        if (column > 16383) throw WorkbookError(QStringLiteral("工作表的列号无效"));
        QString value;
        QString text;
        // Reads to the cell's end tag: v gives the stored or cached value, and is gives the inline
        // text.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && Is(xml, QLatin1String("v")))
                value = xml.readElementText();
            else if (xml.isStartElement() && Is(xml, QLatin1String("is")))
                text = InlineText(xml, QLatin1String("is"));
            else if (xml.isStartElement())
                xml.skipCurrentElement(); // formulas: the cached value is what counts
            else if (xml.isEndElement() && Is(xml, QLatin1String("c")))
                break;
        }
        QString cell;
        // Cell types: s indexes the shared strings, and an out-of-range index leaves the cell
        // null. inlineStr uses the inline text, str and e keep the value, b becomes TRUE or FALSE,
        // and anything else is read as a number.
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (ok && index >= 0 && index < shared.size()) cell = shared[index];
        } else if (type == QLatin1String("inlineStr")) {
            cell = text;
        } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
            cell = value;
        } else if (type == QLatin1String("b")) {
            cell = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (!value.isEmpty()) {
            bool ok = false;
            const double number = value.toDouble(&ok);
            // e.g. v=1.5 with a date style gives 1899-12-31 12:00:00. A date-styled number outside
            // Excel's range falls back to its number text, and a value that is not a number is
            // kept as written.
            const QString date =
                ok && dateStyles.contains(style) ? SerialDateText(number) : QString();
            cell = !date.isEmpty() ? date : ok ? NumberText(number) : value;
        }
        // Skipped columns are padded with null strings, which ReadSheet turns into empty cells.
        while (row.size() <= column)
            row.append(QString());
        row[column] = cell;
    }
    // Parse errors in the sheet part surface only here, after the loop has built the grid.
    Check(xml, partName);
    return grid;
}

} // namespace fleet::import::detail
