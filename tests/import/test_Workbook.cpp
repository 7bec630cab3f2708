// Reading one sheet of a workbook as texts: .xls (a committed fixture written by
// tools/gen_import_fixture.py), .xlsx and .csv in UTF-8 and GBK.

#include "Workbook.h"
#include "WorkbookReaders.h"
#include "XlsxTestFile.h"

#include <QDate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fleet::import;
using namespace fleet::import::test;

namespace {

const QString kXls = QStringLiteral(FLEET_SOURCE_DIR "/tests/import/fixtures/vehicles.xls");

TEST(Workbook, XlsSheetsAndCellsAsTexts) {
    EXPECT_EQ(WorkbookSheets(kXls),
              QStringList({QStringLiteral("车辆"), QStringLiteral("Sheet2")}));
    const SheetTable t = ReadSheet(kXls, QStringLiteral("车辆"));
    EXPECT_EQ(t.headers, QStringList({QStringLiteral("车牌号"), QStringLiteral("单位"),
                                      QStringLiteral("购买日期"), QStringLiteral("登记日期"),
                                      QStringLiteral("购买价格"), QStringLiteral("核定载客数"),
                                      QStringLiteral("备注")}));
    ASSERT_EQ(t.rows.size(), 3); // the empty row is left out
    // A date cell becomes year-month-day text, a date typed as text stays as typed, and the
    // apostrophe and non-ASCII in the last cell survive.
    EXPECT_EQ(t.rows[0], QStringList({QStringLiteral("京A12345"), QStringLiteral("第一车队"),
                                      QStringLiteral("2021-03-15"), QStringLiteral("2008.5.1"),
                                      QStringLiteral("215000.5"), QStringLiteral("5"),
                                      QStringLiteral("O'Brien 的车")}));
    EXPECT_EQ(t.rows[1][2], QStringLiteral("2019-12-31"));
    EXPECT_EQ(t.rows[1][4], QStringLiteral("98000"));
    EXPECT_EQ(t.rows[2][0], QStringLiteral("沪C54321"));
    // Rows keep one cell per header, even where trailing cells are empty.
    EXPECT_EQ(t.rows[2].size(), 7);
    EXPECT_TRUE(ReadSheet(kXls).rows.size() == 3); // no name: the first sheet
    EXPECT_TRUE(ReadSheet(kXls, QStringLiteral("Sheet2")).rows.isEmpty());
}

TEST(Workbook, XlsxSharedStringsNumbersAndDateCells) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    // The first sheet is a decoy, so reading by name must pick the second. A null QVariant writes
    // no cell at all, {} is an empty row, and the last row is shorter than the header row.
    WriteXlsx(path,
              {{QStringLiteral("说明"), {{QStringLiteral("x")}}},
               {QStringLiteral("车辆"),
                {{QStringLiteral("车牌号"), QStringLiteral("购买日期"), QStringLiteral("登记日期"),
                  QStringLiteral("购买价格"), QString(), QStringLiteral("备注")},
                 {QStringLiteral("京A12345"), QDate(2021, 3, 15), QStringLiteral("2008.5.1"),
                  215000.5, QVariant(), QStringLiteral("a,b \"c\"")},
                 {},
                 {QStringLiteral("京B1"), QVariant(), 39569.0, 1200}}}});
    EXPECT_EQ(WorkbookSheets(path), QStringList({QStringLiteral("说明"), QStringLiteral("车辆")}));
    const SheetTable t = ReadSheet(path, QStringLiteral("车辆"));
    // An empty header cell between two headers is kept (its column is ignored later).
    EXPECT_EQ(t.headers.size(), 6);
    // Of three data rows only two come back, because the empty one is dropped.
    ASSERT_EQ(t.rows.size(), 2);
    EXPECT_EQ(t.rows[0], QStringList({QStringLiteral("京A12345"), QStringLiteral("2021-03-15"),
                                      QStringLiteral("2008.5.1"), QStringLiteral("215000.5"),
                                      QString(), QStringLiteral("a,b \"c\"")}));
    // A serial day number without a date format stays a number (the date column reads it).
    EXPECT_EQ(t.rows[1], QStringList({QStringLiteral("京B1"), QString(), QStringLiteral("39569"),
                                      QStringLiteral("1200"), QString(), QString()}));
}

TEST(Workbook, CsvInUtf8AndGbk) {
    QTemporaryDir dir;
    const QList<QStringList> rows = {
        {QStringLiteral("驾驶员"), QStringLiteral("备注")},
        {QStringLiteral("张三"), QStringLiteral("一行,有逗号")},
        {QStringLiteral("李四"), QStringLiteral("两行\n\"引号\"")},
    };
    // Both encodings must give back the same rows. The sheet name is ignored for CSV, since the
    // file holds a single sheet.
    for (bool gbk : {false, true}) {
        const QString path =
            dir.filePath(gbk ? QStringLiteral("gbk.csv") : QStringLiteral("u.csv"));
        WriteCsv(path, rows, gbk);
        EXPECT_EQ(WorkbookSheets(path).size(), 1);
        const SheetTable t = ReadSheet(path, QStringLiteral("任意"));
        EXPECT_EQ(t.headers, rows[0]) << gbk;
        ASSERT_EQ(t.rows.size(), 2) << gbk;
        EXPECT_EQ(t.rows[0], rows[1]) << gbk;
        EXPECT_EQ(t.rows[1], rows[2]) << gbk;
    }
    // A UTF-8 byte-order mark is no part of the first header.
    EXPECT_EQ(detail::CsvText(QByteArray("\xEF\xBB\xBF") + QStringLiteral("车牌号").toUtf8()),
              QStringLiteral("车牌号"));
}

TEST(Workbook, CsvRecords) {
    const struct {
        const char* text;
        QList<QStringList> records;
    } cases[] = {
        {"a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
        {"a,b\r\n1,\r\n", {{"a", "b"}, {"1", ""}}},
        {"\"x,y\",\"say \"\"hi\"\"\"\n", {{"x,y", "say \"hi\""}}},
        {"\"line\nbreak\",z", {{"line\nbreak", "z"}}},
        {",", {{"", ""}}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detail::ParseCsv(QString::fromUtf8(c.text)), c.records) << c.text;
}

TEST(Workbook, RefusesWhatItCannotRead) {
    QTemporaryDir dir;
    // Text that is not a zip is saved under .xlsx and copied under .xls. A missing file and a .txt
    // file make up the other two failures.
    const QString fake = dir.filePath(QStringLiteral("fake.xlsx"));
    QFile f(fake);
    f.open(QIODevice::WriteOnly);
    f.write("not a zip");
    f.close();
    const QString fakeXls = dir.filePath(QStringLiteral("fake.xls"));
    QFile::copy(fake, fakeXls);
    for (const QString& path : {fake, fakeXls, dir.filePath(QStringLiteral("none.xls")),
                                dir.filePath(QStringLiteral("book.txt"))})
        EXPECT_THROW(ReadSheet(path), WorkbookError) << path.toStdString();
    EXPECT_THROW(ReadSheet(kXls, QStringLiteral("Sheet9")), WorkbookError);
}

TEST(Workbook, NumberAndSerialTexts) {
    // Numbers print in the shortest text that reads back the same, so 0.1 + 0.2 keeps all its
    // digits and negative zero prints as "0".
    EXPECT_EQ(NumberText(1200), QStringLiteral("1200"));
    EXPECT_EQ(NumberText(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(NumberText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(NumberText(-0.0), QStringLiteral("0"));
    EXPECT_EQ(SerialDateText(39569), QStringLiteral("2008-05-01"));
    // The fraction of a serial day is the time of day, so .5 adds 12:00:00, while negative or very
    // large serials give an empty text.
    EXPECT_EQ(SerialDateText(39569.5), QStringLiteral("2008-05-01 12:00:00"));
    EXPECT_EQ(SerialDateText(0), QStringLiteral("1899-12-30"));
    EXPECT_EQ(SerialDateText(-1), QString());
    EXPECT_EQ(SerialDateText(3e6), QString());
}

} // namespace
