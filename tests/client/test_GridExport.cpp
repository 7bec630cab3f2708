// Exports of a list grid: every kind written and read back (rows under the filter, visible
// columns, cells as displayed), the file name rules, and the replace question.

#include "ClientTestSupport.h"
#include "GridExport.h"
#include "QkGrid.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace fleet;
using namespace fleet::client;

namespace {

// Of the three rows, the second has an amount of 99999, which is at least 10000, so the fixture's
// filter drops it. The first row's remark holds a comma and double quotes, which exercise CSV
// quoting and HTML escaping. The third row's remark holds markup, a tab and a newline, which
// exercise escaping and the flattening in the text export.
rpc::DataPacket CostPacket() {
    rpc::DataPacket p;
    p.columns = {{QStringLiteral("编号"), QStringLiteral("text")},
                 {QStringLiteral("车牌号"), QStringLiteral("text")},
                 {QStringLiteral("金额"), QStringLiteral("float")},
                 {QStringLiteral("备注"), QStringLiteral("text")}};
    p.rows = {{Variant("1"), Variant("京A12345"), Variant(1234.5), Variant("A,B \"q\"")},
              {Variant("2"), Variant("粤C999"), Variant(99999.0), Variant("filtered out")},
              {Variant("3"), Variant("沪B0001"), Variant(0.1), Variant("<b>x</b>\tline1\nline2")}};
    return p;
}

// Gives an empty array when the file cannot be opened, so a missing export fails the comparisons
// below instead of throwing.
QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the external unzip with -p, which prints one archive member to standard output, and waits
// up to 30 seconds. A missing member or a failed run gives an empty string, so the contains checks
// simply fail.
QString Unzip(const QString& archive, const QString& member) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, member});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

/// A grid of three columns (the identifier hidden) with one row filtered away, and a
/// chooser that answers a fixed name in the export folder.
class GridExportTest : public ::testing::Test {
protected:
    // The hint has spaces around it. Both the proposed name and the workbook's sheet name are
    // expected without them. The 编号 column is created hidden, so no export may contain its caption
    // or values.
    void SetUp() override {
        test::EnsureApp();
        folder = home.path(QStringLiteral("ReportFile"));
        grid.setHint(QStringLiteral(" 车辆费用 "));
        grid.setColumns({{QStringLiteral("编号"), {}, 60, false},
                         {QStringLiteral("车牌号"), {}, 100, true},
                         {QStringLiteral("金额"), {}, 80, true},
                         {QStringLiteral("备注"), {}, 200, true}});
        grid.dataset().load(CostPacket());
        grid.setFilter(
            {{QStringLiteral("金额"), GridFilterCondition::Less, QStringLiteral("10000")}});
        // Replaces the save dialog with a stub that records the folder and proposed name it was
        // given and answers `chosen`. Each test sets `chosen` before exporting, and an empty
        // `chosen` stands for a cancelled dialog.
        previous_ = SetSaveFileChooser(
            [this](QWidget*, const QString& f, const QString& proposed, ExportKind) {
                askedFolder = f;
                askedName = proposed;
                return chosen;
            });
    }
    // Puts the previous chooser back so later tests do not keep this fixture's stub.
    void TearDown() override { SetSaveFileChooser(previous_); }

    test::ClientHomeDir home;
    TQkGrid grid;
    QString folder;
    // Full path the stub chooser returns, without the extension the export adds.
    QString chosen;
    QString askedFolder, askedName;
    SaveFileChooser previous_;
};

TEST_F(GridExportTest, EveryKindHoldsTheRowsUnderTheFilterAndTheVisibleColumns) {
    test::Messages messages;
    // Chosen without an extension, so every kind writes `导出` with its own extension into the same
    // folder, and the five files do not overwrite each other.
    chosen = QDir(folder).filePath(QStringLiteral("导出"));
    const ExportKind kinds[] = {ExportKind::Excel, ExportKind::Html, ExportKind::Xml,
                                ExportKind::Text, ExportKind::Csv};
    for (ExportKind kind : kinds) {
        const QString path = ExportGrid(grid, kind, folder, nullptr);
        ASSERT_EQ(path, chosen + u'.' + ExportExtension(kind));
        ASSERT_TRUE(QFileInfo::exists(path));
    }
    // One success message per export, in the order the kinds ran.
    EXPECT_EQ(messages.texts(), QStringList(5, QStringLiteral("保存成功！")));

    // Text: padded columns, numbers to the right, no tabs, one line per row.
    EXPECT_EQ(QString::fromUtf8(ReadBytes(chosen + QStringLiteral(".txt"))),
              QStringLiteral("车牌号    金额     备注\n"
                             "京A12345  1234.50  A,B \"q\"\n"
                             "沪B0001      0.10  <b>x</b> line1 line2\n"));

    // CSV: UTF-8 with byte order mark, CRLF, quoted fields as RFC 4180 has them.
    EXPECT_EQ(ReadBytes(chosen + QStringLiteral(".csv")),
              QByteArray("\xEF\xBB\xBF") +
                  QStringLiteral("车牌号,金额,备注\r\n"
                                 "京A12345,1234.50,\"A,B \"\"q\"\"\"\r\n"
                                 "沪B0001,0.10,\"<b>x</b>\tline1\nline2\"\r\n")
                      .toUtf8());

    // HTML: a table with every value escaped.
    const QString html = QString::fromUtf8(ReadBytes(chosen + QStringLiteral(".html")));
    // Only the three visible captions appear, in grid order, with the hidden 编号 left out.
    EXPECT_TRUE(html.contains(QStringLiteral("<th>车牌号</th><th>金额</th><th>备注</th>")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("A,B &quot;q&quot;")));
    // The raw tag from row three must not survive; only its escaped form above may appear.
    EXPECT_FALSE(html.contains(QStringLiteral("<b>x")));
    EXPECT_FALSE(html.contains(QStringLiteral("粤C999")));
    EXPECT_FALSE(html.contains(QStringLiteral("编号")));

    // XML: well-formed, the cells as the grid shows them.
    QXmlStreamReader xml(ReadBytes(chosen + QStringLiteral(".xml")));
    QStringList captions, cells;
    while (!xml.atEnd()) {
        // readElementText consumes up to the matching end element, so each column and cell is
        // collected once.
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"column") captions.append(xml.readElementText());
        if (xml.name() == u"cell") cells.append(xml.readElementText());
    }
    // Checked after the loop, because atEnd also turns true when the reader stops on an error.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("车牌号"), QStringLiteral("金额"),
                                     QStringLiteral("备注")}));
    EXPECT_EQ(cells,
              (QStringList{QStringLiteral("京A12345"), QStringLiteral("1234.50"),
                           QStringLiteral("A,B \"q\""), QStringLiteral("沪B0001"),
                           QStringLiteral("0.10"), QStringLiteral("<b>x</b>\tline1\nline2")}));

    // Excel: read back with unzip; texts are shared strings, amounts are numbers.
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    // Texts go to the shared string table, while amounts are written as numbers in the sheet.
    // Hence "1234.5" must be absent from the strings but present as a <v> value, without the two
    // decimals the grid shows.
    const QString book = chosen + QStringLiteral(".xlsx");
    const QString strings = Unzip(book, QStringLiteral("xl/sharedStrings.xml"));
    for (const char* s : {"车牌号", "金额", "备注", "京A12345", "沪B0001"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(s))) << s;
    for (const char* s : {"粤C999", "编号", "1234.5"})
        EXPECT_FALSE(strings.contains(QString::fromUtf8(s))) << s;
    const QString sheet = Unzip(book, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>1234.5</v>"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>0.1</v>")));
    // Row 1 is the header and rows 2 and 3 hold the two rows the filter keeps. A row 4 would mean
    // the filtered row was written.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<row r=\"3\"")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("<row r=\"4\"")));
    EXPECT_TRUE(Unzip(book, QStringLiteral("xl/workbook.xml"))
                    .contains(QStringLiteral("name=\"车辆费用\"")));
}

// A chosen name that already has a dot keeps it, and the kind's extension is appended after it.
TEST_F(GridExportTest, NameIsProposedFromHintAndDateAndKeepsDotsOfTheChosenName) {
    test::Messages messages;
    chosen = QDir(folder).filePath(QStringLiteral("清单.doc"));
    EXPECT_EQ(ExportGrid(grid, ExportKind::Html, folder, nullptr),
              chosen + QStringLiteral(".html"));
    EXPECT_EQ(askedFolder, folder);
    // Proposed name: the trimmed hint followed by today's date as yyyyMMdd.
    EXPECT_EQ(askedName, QStringLiteral("车辆费用") +
                             QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    EXPECT_EQ(ExportGrid(grid, ExportKind::Excel, folder, nullptr),
              chosen + QStringLiteral(".xlsx"));

    // " 车辆维修 " and 2013-05-27 give "车辆维修20130527": the spaces are trimmed and the date is appended
    // with no separator.
    EXPECT_EQ(ProposedExportName(QStringLiteral(" 车辆维修 "), QDate(2013, 5, 27)),
              QStringLiteral("车辆维修20130527"));
    // The extension is appended unless the chosen name already ends with the kind's own extension.
    // The .CSV case shows the upper-case ending still counts as a match.
    struct Case {
        const char* chosen;
        ExportKind kind;
        const char* written;
    } cases[] = {
        {"清单.doc", ExportKind::Html, "清单.doc.html"},
        {"清单.doc", ExportKind::Excel, "清单.doc.xlsx"},
        {"清单", ExportKind::Text, "清单.txt"},
        {"清单.html", ExportKind::Xml, "清单.html.xml"},
        {"清单.CSV", ExportKind::Csv, "清单.CSV"}, // picked from the dialog's list: kept
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportFileName(QString::fromUtf8(c.chosen), c.kind), QString::fromUtf8(c.written))
            << c.chosen;

    // Cancelling the save dialog writes nothing and says nothing more.
    messages.shown.clear();
    // An empty answer from the stub acts as Cancel, and ExportGrid then returns an empty path.
    chosen.clear();
    EXPECT_EQ(ExportGrid(grid, ExportKind::Csv, folder, nullptr), QString());
    EXPECT_TRUE(messages.shown.empty());
}

// A file already at the target path must trigger a question, and its contents change only when the
// answer is Ok.
TEST_F(GridExportTest, ExistingFileIsReplacedOnlyAfterOk) {
    chosen = QDir(folder).filePath(QStringLiteral("费用"));
    const QString path = chosen + QStringLiteral(".csv");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    std::vector<MessageRequest> shown;
    // Records every message and answers the question with `answer`; any other message gets Ok.
    const auto previous = SetMessageHandler([&](QWidget*, const MessageRequest& r) {
        shown.push_back(r);
        return r.icon == QMessageBox::Question ? answer : QMessageBox::Ok;
    });

    // With Cancel, nothing is written, the old bytes stay, and the question is the only message
    // shown, with no success message.
    EXPECT_EQ(ExportGrid(grid, ExportKind::Csv, folder, nullptr), QString());
    EXPECT_EQ(ReadBytes(path), QByteArray("old"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("文件已存在,是否替换现有文件?"));
    EXPECT_EQ(shown[0].title, QStringLiteral("提示"));
    EXPECT_EQ(shown[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);

    shown.clear();
    // With Ok, the file is replaced, and two messages are recorded: the question, then the success
    // message.
    answer = QMessageBox::Ok;
    EXPECT_EQ(ExportGrid(grid, ExportKind::Csv, folder, nullptr), path);
    EXPECT_TRUE(ReadBytes(path).contains("京A12345"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, QStringLiteral("保存成功！"));
    SetMessageHandler(previous);
}

} // namespace
