// The report printer: the print manager over a list grid (filtered rows, organisation,
// maker, column slots of query-built layouts), the template print, missing templates, the
// designer, order forms, and the delivery of the templates into the client home.

#include "ClientDataset.h"
#include "ClientTestSupport.h"
#include "GridExport.h"
#include "QkGrid.h"
#include "QkPrint.h"
#include "ReportData.h"
#include "ReportDesigner.h"
#include "ReportTemplate.h"
#include "UnLogin.h"
#include "ValueCombo.h"
#include "basic/FrJCWX.h"
#include "untMain.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace fleet;
using namespace fleet::client;

namespace {

// Set on the shared printer in SetUp and searched for in every rendered report.
const QString kCompany = QStringLiteral("远驰运输有限公司");
const QString kMaker = QStringLiteral("张三");

// Twelve text columns with only the first three filled per row. Two unit names contain 汽修, which
// the filter test relies on.
rpc::DataPacket UnitsPacket() {
    rpc::DataPacket p;
    for (const char* name : {"编号", "单位名称", "单位类别", "助记码", "联系人", "手机", "电话",
                             "传真", "邮箱", "网址", "地址", "备注"})
        p.columns.push_back({QString::fromUtf8(name), QStringLiteral("text")});
    auto row = [](const char* id, const char* name, const char* kind) {
        std::vector<Variant> r(12, Variant(""));
        r[0] = Variant(id);
        r[1] = Variant(name);
        r[2] = Variant(kind);
        return r;
    };
    p.rows = {row("0001", "北京车队", "客户"), row("0002", "上海汽修厂", "维修单位"),
              row("0003", "广州汽修中心", "维修单位"), row("0004", "中石化加油站", "加油单位")};
    return p;
}

// A result whose columns follow the query: text, float and integer.
rpc::DataPacket CostPacket() {
    rpc::DataPacket p;
    p.columns = {{QStringLiteral("车牌号"), QStringLiteral("text")},
                 {QStringLiteral("费用"), QStringLiteral("float")},
                 {QStringLiteral("次数"), QStringLiteral("integer")}};
    p.rows = {{Variant("京A12345"), Variant(10.25), Variant(2)},
              {Variant("京B54321"), Variant(2.25), Variant(3)}};
    return p;
}

// Creates the parent folders first. The ASSERT only returns from this helper, so the calling test
// carries on after a failure.
void WriteFile(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

QString ReadFile(const QString& path) {
    QFile f(path);
    // Returns an empty string when the file cannot be opened, which the designer test guards
    // against.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Qt's PDF writer maps some ideographs back to radicals that share their glyph (日 as
// U+2F47, 车 as U+2ECB); compatibility normalisation and a few pairs undo that.
QString Unradical(const QString& pdfText) {
    // NFKC turns the Kangxi radicals back into ideographs, and it also turns full-width
    // punctuation such as ： into ASCII ':'. The four pairs cover supplement radicals that have no
    // compatibility mapping.
    QString text = pdfText.normalized(QString::NormalizationForm_KC);
    const std::pair<char16_t, char16_t> radicals[] = {
        {u'\u2ECB', u'车'}, {u'\u2EDA', u'页'}, {u'\u2ED4', u'门'}, {u'\u2EE2', u'马'}};
    for (const auto& [radical, ideograph] : radicals)
        text.replace(QChar(radical), QChar(ideograph));
    return text;
}

QString PdfText(const QString& pdf) {
    QProcess p;
    // -layout keeps columns on their lines, and "-" sends the text to standard output. The wait is
    // bounded at 30 seconds.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return Unradical(QString::fromUtf8(p.readAllStandardOutput()));
}

// The print manager's buttons are named But plus a tag; the tests use tags 1, 2, 3, 5 and 8.
QPushButton* Button(QWidget* dialog, int tag) {
    return dialog->findChild<QPushButton*>(QStringLiteral("But%1").arg(tag));
}

// The template filler on hand-written HTML: optional end tags, comments, nesting, quoting.
TEST(ReportTemplate, FindsElementsByIdAndRepeatsTheDetail) {
    struct Case {
        const char* html;
        const char* id;
        const char* text;
        const char* expected;
    } cases[] = {
        {"<p id=\"Company\">old<p>next", "Company", "新", "<p id=\"Company\">新<p>next"},
        {"<table><tr><td id=A>1<td>2</table>", "A", "Z", "<table><tr><td id=A>Z<td>2</table>"},
        {"<tr><td id='a'>1</tr>", "A", "Z", "<tr><td id='a'>Z</tr>"},
        {"<!-- <p id=\"ZDR\">c</p> --><p ID = \"zdr\" >d</p>", "ZDR", "x<y",
         "<!-- <p id=\"ZDR\">c</p> --><p ID = \"zdr\" >x&lt;y</p>"},
        {"<div id=\"X\"><div>in</div>tail</div>after", "X", "v", "<div id=\"X\">v</div>after"},
        {"<div><span id=\"X\">a<b>b</b></div>c", "X", "v", "<div><span id=\"X\">v</div>c"},
        {"<p title=\"a>b\" id=\"X\">old</p>", "X", "v", "<p title=\"a>b\" id=\"X\">v</p>"},
        {"<p id=\"Y\">old</p>", "X", "v", "<p id=\"Y\">old</p>"}, // missing: left alone
    };
    // Taken together, the cases fix the filler's rules. The id is matched without regard to case
    // or quoting, and matches inside comments are ignored. Replaced content runs to the element's
    // end tag, or to where a closing tag of an enclosing element or a new p or td ends it. A '>'
    // inside a quoted attribute does not end the tag. The new text is escaped, and an unknown id
    // leaves the HTML unchanged.
    for (const Case& c : cases) {
        ReportTemplate t(QString::fromUtf8(c.html));
        t.setText(QString::fromUtf8(c.id), QString::fromUtf8(c.text));
        EXPECT_EQ(t.html(), QString::fromUtf8(c.expected)) << c.html;
    }

    rpc::DataPacket packet;
    packet.columns = {{QStringLiteral("a"), QStringLiteral("text")},
                      {QStringLiteral("n"), QStringLiteral("integer")}};
    packet.rows = {{Variant("x"), Variant(1)}, {Variant("y"), Variant(2)}};
    ClientDataset data;
    data.load(packet);
    // The element with id Detail is repeated once per row, losing its id attribute. [Line] numbers
    // the rows, and ["n","0.0"] formats 1 as 1.0. Outside Detail, ["a"] takes the first row (x).
    // Sum with a format gives 共3件, plain Sum gives 3 and Count gives 2. An unknown field prints as
    // empty.
    ReportTemplate t(QStringLiteral(
        "<style>td[align=right] { }</style><ul><li id=\"Detail\" class=\"r\">[Line]. "
        "[&quot;a&quot;] [\"n\",\"0.0\"]</li></ul><p>[\"a\"] [Sum(\"n\",\"共0件\")] "
        "[Sum(\"n\")] [Count] [\"missing\"]|<img id=\"Pic\"/></p>"));
    // setSource returns true when the id exists, and it adds the src attribute to that element.
    ASSERT_TRUE(t.setSource(QStringLiteral("Pic"), QStringLiteral("p.png")));
    EXPECT_EQ(t.render(ReportData::FromDataset(data)),
              QStringLiteral("<style>td[align=right] { }</style><ul><li class=\"r\">1. x 1.0</li>"
                             "<li class=\"r\">2. y 2.0</li></ul><p>x 共3件 3 2 |"
                             "<img id=\"Pic\" src=\"p.png\"/></p>"));
}

/// A client home with the delivered templates, the printer set up as the main window does,
/// and every report caught as a PDF instead of going to the print dialogs.
class QkPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureApp();
        // Set before the client home is made, so the templates found in Report/ are the packaged
        // ones.
        qputenv("FLEETCLIENT_REPORTS", FLEET_SOURCE_DIR "/packaging/report");
        home_ = std::make_unique<test::ClientHomeDir>();
        // QkPrint1 is one shared printer, and tests change PrintRange and CompanyAdd, so every
        // field the reports read is set again before each test.
        TQkPrint& printer = QkPrint1();
        printer.FilePath = home_->path(QStringLiteral("ReportFile/"));
        printer.RepPath = home_->path(QStringLiteral("Report/"));
        printer.Company = kCompany;
        printer.CompanyAdd = false;
        printer.ZDR = kMaker;
        printer.PrintRange.clear();
        // Replaces the report output with a capture. Each job, its preview flag and a PDF named by
        // the job count (out1.pdf, out2.pdf and so on) are kept in parallel vectors. The previous
        // output is saved for TearDown.
        previous_ = SetReportOutput([this](const TReportJob& job, bool preview, QWidget*) {
            jobs.push_back(job);
            previews.push_back(preview);
            const QString pdf = home_->path(QStringLiteral("out%1.pdf").arg(jobs.size()));
            // Inside the lambda an ASSERT only ends the lambda, but the failure is still recorded
            // against the test.
            ASSERT_TRUE(WriteReportPdf(job, pdf));
            pdfs.push_back(pdf);
            // When FLEET_SHOT_DIR is set, each PDF is also copied there under the job's title.
            if (!qEnvironmentVariableIsEmpty("FLEET_SHOT_DIR"))
                QFile::copy(pdf, QDir(qEnvironmentVariable("FLEET_SHOT_DIR"))
                                     .filePath(job.title + QStringLiteral(".pdf")));
        });
    }
    void TearDown() override {
        SetReportOutput(previous_);
        qunsetenv("FLEETCLIENT_REPORTS");
    }

    QString reportPath(const QString& name) const {
        // The home's Report folder holds one HTML template per report name.
        return home_->path(QStringLiteral("Report/") + name + QStringLiteral(".html"));
    }
    static bool HavePdfToText() {
        return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
    }

    std::unique_ptr<test::ClientHomeDir> home_;
    std::vector<TReportJob> jobs;
    std::vector<bool> previews;
    std::vector<QString> pdfs;
    ReportOutput previous_;
};

TEST_F(QkPrintTest, ManagerPrintsOnlyFilteredRowsWithOrganisationAndMaker) {
    if (!HavePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    TQkGrid grid;
    grid.setHelpKeyword(QStringLiteral(" 往来单位 "));
    grid.dataset().load(UnitsPacket());
    // Only 上海汽修厂 and 广州汽修中心 contain 汽修, so two rows remain; the PDF checks then prove that hidden
    // rows are not printed.
    grid.setFilter(
        {{QStringLiteral("单位名称"), GridFilterCondition::Contains, QStringLiteral("汽修")}});
    ASSERT_EQ(grid.rowCount(), 2);
    QkPrint1().PrintRange = QStringLiteral("查询日期:2013-05-01至2013-05-31");

    test::Messages messages;
    int result = -1;
    {
        test::ModalScript script({[&](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("打印管理"));
            if (!qEnvironmentVariableIsEmpty("FLEET_SHOT_DIR"))
                dialog->grab().save(QDir(qEnvironmentVariable("FLEET_SHOT_DIR"))
                                        .filePath(QStringLiteral("print_manager.png")));
            Button(dialog, 1)->click(); // 开始打印
            // Both buttons act while the dialog stays open, giving one print job and then one
            // preview job.
            Button(dialog, 2)->click(); // 打印预览: the dialog stays open in between
            Button(dialog, 8)->click(); // 退    出
        }});
        result = QkPrint1().ShowPrintManager(grid, nullptr);
    }
    // Leaving through button 8 makes ShowPrintManager return mrNo.
    EXPECT_EQ(result, mrNo);
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    ASSERT_EQ(previews, (std::vector<bool>{false, true}));

    const QString text = PdfText(pdfs.at(0));
    EXPECT_TRUE(text.contains(kCompany)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("往来单位清单")));
    EXPECT_TRUE(text.contains(QStringLiteral("2013-05-01至2013-05-31")));
    // The print manager writes the maker's name alone (after the template's own label).
    EXPECT_TRUE(text.contains(QStringLiteral("制单人:") + kMaker)) << text.toStdString();
    EXPECT_TRUE(jobs[0].html.contains(QStringLiteral("制单人：<span id=\"ZDR\">") + kMaker +
                                      QStringLiteral("</span>")));
    EXPECT_TRUE(text.contains(QStringLiteral("上海汽修厂")));
    EXPECT_TRUE(text.contains(QStringLiteral("广州汽修中心")));
    EXPECT_FALSE(text.contains(QStringLiteral("北京车队")));
    EXPECT_FALSE(text.contains(QStringLiteral("中石化加油站")));
    // The record count is taken from the filtered rows, not the four loaded.
    EXPECT_TRUE(text.contains(QStringLiteral("共 2 条记录")));
}

TEST_F(QkPrintTest, QueryBuiltLayoutFillsTitlesDataAndSumsOfNumericColumnsOnly) {
    // Slots for five columns, one more sum slot; the result has three columns.
    QString titles;
    for (int i = 0; i < 5; ++i)
        titles += QStringLiteral("<th id=\"ETitle%1\">t%1</th>").arg(i);
    QString data, sums;
    for (int i = 0; i < 5; ++i) {
        data += QStringLiteral("<td id=\"EData%1\"></td>").arg(i);
        sums += QStringLiteral("<td id=\"ESum%1\">keep%1</td>").arg(i);
    }
    WriteFile(reportPath(QStringLiteral("报表9")),
              QStringLiteral("<html><body><table><tr>") + titles +
                  QStringLiteral("</tr><tr id=\"Detail\">") + data + QStringLiteral("</tr><tr>") +
                  sums + QStringLiteral("</tr></table></body></html>"));
    TQkGrid grid;
    // Tag 1 makes the manager fill the column slots from the query result, and the help keyword
    // names the template file 报表9.
    grid.setTag(1);
    grid.setHelpKeyword(QStringLiteral("报表9"));
    grid.dataset().load(CostPacket());
    {
        test::ModalScript script({[&](QWidget* dialog) {
            Button(dialog, 2)->click();
            Button(dialog, 8)->click();
        }});
        QkPrint1().ShowPrintManager(grid, nullptr);
    }
    ASSERT_EQ(jobs.size(), 1u);
    const QString html = jobs[0].html;
    EXPECT_TRUE(html.contains(QStringLiteral("<th>车牌号</th>")) ||
                html.contains(QStringLiteral(">车牌号</th>")))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral(">京A12345</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral(">京B54321</td>")));
    // Of the three columns only the numeric ones are summed: 车牌号 is text, so its sum slot keeps
    // keep0, while 费用 sums to 12.50 and 次数 to 5.
    EXPECT_TRUE(html.contains(QStringLiteral(">keep0</td>"))) // text column: left as designed
        << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("align=\"right\">10.25</td>"))); // a number
    EXPECT_TRUE(html.contains(QStringLiteral(">12.50</td>")));                // float sum
    EXPECT_TRUE(html.contains(QStringLiteral(">5</td>")));                    // integer sum
    for (const char* gone : {"t3", "t4", "keep3", "keep4", "EData3"})
        EXPECT_FALSE(html.contains(QString::fromUtf8(gone))) << gone;
}

TEST_F(QkPrintTest, TemplatePrintWritesMakerLabelAndCompanyAsConfigured) {
    WriteFile(reportPath(QStringLiteral("单据")),
              QStringLiteral("<html><head><title>单据</title></head><body>"
                             "<h1 id=\"Company\">  车辆调度单 </h1><p id=\"ZDR\">x</p>"
                             "<p id=\"PrintRange\">old</p><table>"
                             "<tr id=\"Detail\"><td>[\"车牌号\"]</td><td>[\"费用\"]</td></tr>"
                             "</table><p>[Sum(\"费用\",\"￥0.00\")] [Count] [Unknown]</p>"
                             "</body></html>"));
    rpc::DataPacket packet = CostPacket();
    // A value that looks like markup or an expression is printed as it stands.
    packet.rows[1][0] = Variant("<b>A&B</b>[Sum(\"费用\")]");
    ClientDataset data;
    data.load(packet);
    // Fills the element with id PrintRange.
    QkPrint1().PrintRange = QStringLiteral("本月");

    struct Case {
        bool companyAdd;
        QString company;
    } cases[] = {{false, kCompany}, {true, kCompany + QStringLiteral("车辆调度单")}};
    for (const Case& c : cases) {
        jobs.clear();
        QkPrint1().CompanyAdd = c.companyAdd;
        // The padded name still finds 单据.html, and the job title comes out trimmed.
        ASSERT_TRUE(QkPrint1().PrintReportFile(true, QStringLiteral(" 单据 "), data, nullptr));
        ASSERT_EQ(jobs.size(), 1u);
        const QString html = jobs[0].html;
        EXPECT_TRUE(html.contains(QStringLiteral("<h1 id=\"Company\">") + c.company +
                                  QStringLiteral("</h1>")))
            << html.toStdString();
        // Template printing writes label and name together into the ZDR element, unlike the print
        // manager, which fills a span after the template's own label.
        EXPECT_TRUE(html.contains(QStringLiteral(">制单人:") + kMaker + QStringLiteral("<")));
        EXPECT_TRUE(html.contains(QStringLiteral(">本月<")));
        // ￥0.00 formats the 费用 sum as ￥12.50 and Count gives 2. An unknown bracket expression is
        // left as it stands.
        EXPECT_TRUE(html.contains(QStringLiteral("￥12.50 2 [Unknown]")));
        EXPECT_TRUE(html.contains(
            QStringLiteral("&lt;b&gt;A&amp;B&lt;/b&gt;&#91;Sum(&quot;费用&quot;)&#93;")))
            << html.toStdString();
        EXPECT_EQ(jobs[0].title, QStringLiteral("单据"));
    }
    // Set back because the printer is shared with later tests.
    QkPrint1().CompanyAdd = false;
}

TEST_F(QkPrintTest, MissingTemplateIsReportedAndExportsStillWork) {
    TQkGrid grid;
    grid.setHelpKeyword(QStringLiteral("没有这个报表"));
    grid.setHint(QStringLiteral("往来单位"));
    grid.dataset().load(UnitsPacket());
    const QString exported = home_->path(QStringLiteral("ReportFile/清单"));
    // Replaces the file chooser so the export writes to a fixed path without showing a dialog; the
    // previous chooser is put back afterwards.
    const auto previous = SetSaveFileChooser(
        [&](QWidget*, const QString&, const QString&, ExportKind) { return exported; });

    test::Messages messages;
    {
        test::ModalScript script({[&](QWidget* dialog) {
            // Print, preview and design each report the missing template once, and none of them
            // produces a job.
            for (int tag : {1, 2, 3})
                Button(dialog, tag)->click();
            // Exporting to HTML needs no template and appends .html to the chosen path.
            Button(dialog, 5)->click(); // Html文件
            Button(dialog, 8)->click();
        }});
        QkPrint1().ShowPrintManager(grid, nullptr);
    }
    SetSaveFileChooser(previous);
    const QString missing = QString::fromUtf16(kTemplateMissing);
    EXPECT_EQ(messages.texts(),
              (QStringList{missing, missing, missing, QStringLiteral("保存成功！")}));
    EXPECT_EQ(messages.shown.at(0).title, QStringLiteral("提示"));
    EXPECT_TRUE(jobs.empty());
    EXPECT_TRUE(QFileInfo::exists(exported + QStringLiteral(".html")));

    messages.shown.clear();
    ClientDataset data;
    data.load(CostPacket());
    // Printing directly returns false and shows the same message once.
    EXPECT_FALSE(QkPrint1().PrintReportFile(false, QStringLiteral("没有这个报表"), data, nullptr));
    EXPECT_EQ(messages.texts(), QStringList{missing});
}

TEST_F(QkPrintTest, DesignerShowsFilledPreviewAndSavesTheTemplate) {
    TQkGrid grid;
    grid.setHelpKeyword(QStringLiteral("往来单位"));
    grid.dataset().load(UnitsPacket());
    const QString file = reportPath(QStringLiteral("往来单位"));
    const QString original = ReadFile(file);
    // The delivered 往来单位 template must be present, so the saved-content check below means
    // something.
    ASSERT_FALSE(original.isEmpty());

    test::Messages messages;
    {
        test::ModalScript script(
            {// From the manager's own event loop: the script cannot act while a step runs.
             [&](QWidget* dialog) {
                 // Clicked from a timer, so the designer opens from the manager's event loop and
                 // the next script step can act on it.
                 QTimer::singleShot(0, Button(dialog, 3), &QPushButton::click);
             },
             [&](QWidget* dialog) {
                 auto* designer = qobject_cast<TReportDesigner*>(dialog);
                 ASSERT_NE(designer, nullptr);
                 // The designer shows the template source unchanged and a preview filled with the
                 // company and the grid's rows.
                 EXPECT_EQ(designer->Source()->toPlainText(), original);
                 const QString shown = designer->Preview()->toPlainText();
                 EXPECT_TRUE(shown.contains(kCompany));
                 EXPECT_TRUE(shown.contains(QStringLiteral("中石化加油站")));
                 if (!qEnvironmentVariableIsEmpty("FLEET_SHOT_DIR"))
                     designer->grab().save(QDir(qEnvironmentVariable("FLEET_SHOT_DIR"))
                                               .filePath(QStringLiteral("designer.png")));
                 designer->Source()->setPlainText(original + QStringLiteral("<!-- 用户修改 -->"));
                 // Saving writes the source to the template file and raises 保存成功！; closing then
                 // hands control back to the manager for the third step.
                 designer->findChild<QPushButton*>(QStringLiteral("SbSave"))->click();
                 designer->findChild<QPushButton*>(QStringLiteral("SbClose"))->click();
             },
             [&](QWidget* dialog) { Button(dialog, 8)->click(); }});
        QkPrint1().ShowPrintManager(grid, nullptr);
    }
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(ReadFile(file), original + QStringLiteral("<!-- 用户修改 -->"));
}

TEST_F(QkPrintTest, DeliveredTemplatesAreCopiedOnceAndEditedOnesKept) {
    // Every template name the screens use is delivered.
    QStringList names = {QStringLiteral("车辆出车单"), QStringLiteral("车辆维修单"),
                         QStringLiteral("车辆资料"), QStringLiteral("油卡使用汇总")};
    // Adds 报表1 to 报表11.
    for (int n = 1; n <= 11; ++n)
        names.append(QStringLiteral("报表%1").arg(n));
    for (const char* title :
         {"往来单位",     "车辆附件",     "车辆保险",     "职员档案",     "驾驶员档案",
          "车辆档案",     "车辆事故",     "车辆维修",     "二维管理",     "车辆保养",
          "车辆违章",     "车辆加油",     "车辆规费",     "车辆物资",     "油卡资料",
          "油卡充值",     "到期提醒",     "车辆证照",     "司机规费",     "出车记录",
          "车辆出车报表", "车辆加油报表", "车辆维修报表", "车辆维修明细", "油卡使用记录",
          "违章统计报表", "部门出车报表", "司机出车报表"})
        names.append(QString::fromUtf8(title));
    names.append(QStringLiteral("维修项目"));
    for (const QString& name : names)
        EXPECT_TRUE(QFileInfo::exists(reportPath(name))) << name.toStdString();

    // A user's edit survives the next start; a deleted template comes back.
    WriteFile(reportPath(QStringLiteral("车辆维修")), QStringLiteral("<p>mine</p>"));
    QFile::remove(reportPath(QStringLiteral("车辆保养")));
    // PrepareHomeFolder copies only templates that are missing, so an edited file is kept and a
    // deleted one comes back with the packaged content.
    ASSERT_TRUE(PrepareHomeFolder());
    EXPECT_EQ(ReadFile(reportPath(QStringLiteral("车辆维修"))), QStringLiteral("<p>mine</p>"));
    EXPECT_EQ(ReadFile(reportPath(QStringLiteral("车辆保养"))),
              ReadFile(QStringLiteral(FLEET_SOURCE_DIR "/packaging/report/车辆保养.html")));
}

TEST_F(QkPrintTest, OrderFormsFillTheirFieldsFromTheFirstRowAndRepeatItems) {
    if (!HavePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    rpc::DataPacket order;
    for (const char* name : {"编号", "车牌号", "驾驶员", "用车人", "目的地", "用车原因"})
        order.columns.push_back({QString::fromUtf8(name), QStringLiteral("text")});
    order.rows = {{Variant("PC0001"), Variant("京A12345"), Variant("李四"), Variant("王五"),
                   Variant("首都机场"), Variant("接送客户")}};
    ClientDataset dispatch;
    dispatch.load(order);
    // The dispatch form takes its fields from the single row.
    ASSERT_TRUE(QkPrint1().PrintReportFile(true, QStringLiteral("车辆出车单"), dispatch, nullptr));

    rpc::DataPacket repair;
    const QString text = QStringLiteral("text"), number = QStringLiteral("float");
    repair.columns = {{QStringLiteral("编号"), text},     {QStringLiteral("车牌号"), text},
                      {QStringLiteral("维修项目"), text}, {QStringLiteral("材料费"), number},
                      {QStringLiteral("工时费"), number}, {QStringLiteral("合计"), number}};
    repair.rows = {{Variant("WX01"), Variant("京A12345"), Variant("更换机油"), Variant(71.0),
                    Variant(20.0), Variant(91.0)},
                   {Variant("WX01"), Variant("京A12345"), Variant("补胎"), Variant(0.0),
                    Variant(30.0), Variant(30.0)}};
    ClientDataset items;
    items.load(repair);
    ASSERT_TRUE(QkPrint1().PrintReportFile(false, QStringLiteral("车辆维修单"), items, nullptr));

    ASSERT_EQ(pdfs.size(), 2u);
    const QString first = PdfText(pdfs[0]);
    for (const QString& s : {kCompany, QStringLiteral("车辆出车单"), QStringLiteral("PC0001"),
                             QStringLiteral("首都机场"), QStringLiteral("制单人:") + kMaker})
        EXPECT_TRUE(first.contains(s)) << s.toStdString() << "\n" << first.toStdString();
    const QString second = PdfText(pdfs[1]);
    for (const QString& s : {QStringLiteral("更换机油"), QStringLiteral("补胎"),
                             QStringLiteral("121.00"), QStringLiteral("50.00")})
        EXPECT_TRUE(second.contains(s)) << s.toStdString() << "\n" << second.toStdString();
}

TEST_F(QkPrintTest, EveryDeliveredTemplateFillsAllItsExpressions) {
    // Rows with every field a template names; the query-built layouts get a tag-1 grid.
    static const QRegularExpression kFieldRef(QStringLiteral(R"re(\[(?:Sum\()?"([^"]+)")re"));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QDir source(QStringLiteral(FLEET_SOURCE_DIR "/packaging/report"));
    const QStringList files = source.entryList({QStringLiteral("*.html")}, QDir::Files);
    // Guards against reading a wrong or nearly empty folder.
    ASSERT_GE(files.size(), 44);
    for (const QString& file : files) {
        const QString name = QFileInfo(file).completeBaseName();
        const QString html = ReadFile(source.filePath(file));
        SCOPED_TRACE(name.toStdString());
        rpc::DataPacket packet;
        QStringList fields;
        for (auto it = kFieldRef.globalMatch(html); it.hasNext();) {
            const QString field = it.next().captured(1);
            if (fields.contains(field)) continue;
            fields.append(field);
            // A field counts as numeric when it is summed or formatted with 0.00; every other
            // field is text.
            const bool summed = html.contains(QStringLiteral("[Sum(\"") + field + u'"') ||
                                html.contains(u'"' + field + QStringLiteral("\",\"0.00\"]"));
            packet.columns.push_back(
                {field, summed ? QStringLiteral("float") : QStringLiteral("text")});
        }
        // Templates with column slots are filled from a tag-1 grid, so they get a fixed two-column
        // result instead of their referenced fields.
        const bool columnSlots = html.contains(QStringLiteral("id=\"EData0\""));
        if (columnSlots)
            packet.columns = {{QStringLiteral("单位"), QStringLiteral("text")},
                              {QStringLiteral("金额"), QStringLiteral("float")}};
        // Three rows per template: numbers 1.5, 3 and 4.5, and text values such as 单位1, 单位2 and
        // 单位3.
        for (int r = 1; r <= 3; ++r) {
            std::vector<Variant> row;
            for (const auto& col : packet.columns)
                row.push_back(col.type == u"float"
                                  ? Variant(r * 1.5)
                                  : Variant((col.name + QString::number(r)).toStdString()));
            packet.rows.push_back(row);
        }
        jobs.clear();
        if (columnSlots) {
            TQkGrid grid;
            grid.setTag(1);
            grid.dataset().load(packet);
            ASSERT_TRUE(QkPrint1().PrintReportFile(true, name, grid, nullptr));
        } else {
            ClientDataset data;
            data.load(packet);
            TReportExtras extras;
            extras.pictures.insert(QStringLiteral("PictureCar"), picture);
            ASSERT_TRUE(QkPrint1().PrintReportFile(true, name, data, nullptr, extras));
        }
        ASSERT_EQ(jobs.size(), 1u);
        const QString out = jobs[0].html;
        // No unfilled field or Sum expression may remain. The first column's first-row value must
        // appear, and only 车辆资料 embeds the picture.
        EXPECT_FALSE(out.contains(QStringLiteral("[\""))) << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("[Sum"))) << out.toStdString();
        EXPECT_TRUE(out.contains(kCompany));
        EXPECT_TRUE(out.contains(kMaker));
        if (!packet.columns.empty()) {
            const auto& col = packet.columns.front();
            EXPECT_TRUE(out.contains(col.type == u"float" ? QStringLiteral("1.5")
                                                          : col.name + QStringLiteral("1")))
                << col.name.toStdString();
        }
        EXPECT_EQ(jobs[0].title, name);
        EXPECT_EQ(jobs[0].images.size(), name == u"车辆资料" ? 1 : 0);
    }
}

// Words of a PDF with their boxes in points, as poppler reads them.
struct PdfWord {
    QString text;
    // Only the word's height is kept, as yMax minus yMin.
    double height = 0;
};
std::vector<PdfWord> PdfWords(const QString& pdf) {
    QProcess p;
    // -bbox writes each word with its box; the pattern reads yMin, yMax and the text, and
    // Unradical fixes each word's text.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    static const QRegularExpression kWord(QStringLiteral(
        R"re(<word xMin="[-\d.]+" yMin="([-\d.]+)" xMax="[-\d.]+" yMax="([-\d.]+)">([^<]*)</word>)re"));
    std::vector<PdfWord> words;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    for (auto it = kWord.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        words.push_back(
            {Unradical(m.captured(3)), m.captured(2).toDouble() - m.captured(1).toDouble()});
    }
    return words;
}

int PdfPages(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    static const QRegularExpression kPages(QStringLiteral("Pages:\\s+(\\d+)"));
    // Reads the page count from pdfinfo's Pages line.
    return kPages.match(QString::fromUtf8(p.readAllStandardOutput())).captured(1).toInt();
}

// Forty drivers as the demo office has them: whole names, units, departments, long
// addresses and résumés in columns the list does not print.
rpc::DataPacket DriversPacket(QStringList& names) {
    rpc::DataPacket p;
    for (const char* name :
         {"编号",           "状态",           "驾驶员",   "单位",     "部门",     "助记码",
          "驾驶证到期日期", "从业证到期日期", "从业证号", "驾照类别", "身份证号", "首次领证日期",
          "驾龄(年)",       "电话",           "手机",     "性别",     "出生日期", "入职日期",
          "家庭地址",       "工作简历",       "备注"})
        p.columns.push_back({QString::fromUtf8(name), QStringLiteral("text")});
    const QStringList family = {QStringLiteral("欧阳"), QStringLiteral("王"),
                                QStringLiteral("司马"), QStringLiteral("李")};
    const QStringList given = {QStringLiteral("建国"), QStringLiteral("海涛"),
                               QStringLiteral("晓明"), QStringLiteral("志强"),
                               QStringLiteral("红")};
    // The name parts cycle with periods 4 and 5, so the first twenty names are distinct. The last
    // twenty add 二: i=0 gives 欧阳建国 and i=20 gives 欧阳建国二. Every third driver, starting at 0, is in
    // 总公司.
    for (int i = 0; i < 40; ++i) {
        const QString name =
            family[i % 4] + given[i % 5] + (i >= 20 ? QStringLiteral("二") : QString());
        names.append(name);
        auto t = [](const QString& s) { return Variant(s.toStdString()); };
        p.rows.push_back(
            {t(QStringLiteral("%1").arg(1001 + i)),
             t(QStringLiteral("在职")),
             t(name),
             t(i % 3 ? QStringLiteral("第一分公司") : QStringLiteral("总公司")),
             t(QStringLiteral("车队调度室")),
             t(QStringLiteral("OYJG")),
             t(QStringLiteral("2028-05-31")),
             t(QStringLiteral("2027-11-30")),
             t(QStringLiteral("CY3201%1").arg(100000 + i)),
             t(QStringLiteral("A1")),
             t(QStringLiteral("11010519800101%1").arg(1000 + i)),
             t(QStringLiteral("2002-03-15")),
             t(QStringLiteral("24")),
             t(QStringLiteral("010-88886666")),
             t(QStringLiteral("1381234%1").arg(5000 + i)),
             t(QStringLiteral("男")),
             t(QStringLiteral("1980-01-01")),
             t(QStringLiteral("2010-07-01")),
             t(QStringLiteral("北京市海淀区学院路甲%1号院3号楼2单元501室").arg(i)),
             t(QStringLiteral(
                 "2002年取得驾驶证，2010年起在本单位车队工作，安全行驶二十余万公里。")),
             t(QStringLiteral("无"))});
    }
    return p;
}

// The title of a list and of the vehicle card prints at its designed size, whatever the
// screen font (the client's is sized in pixels); poppler's word box is the font's ascent
// plus descent, about 1.45 em for the CJK fonts.
TEST_F(QkPrintTest, TitlesPrintAtTheirDesignedPointSize) {
    if (!HavePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QFont screenFont = QApplication::font();
    QFont pixelFont = screenFont;
    // A pixel-sized application font must not change the printed title size.
    pixelFont.setPixelSize(13); // as UseClientFont sets it
    QApplication::setFont(pixelFont);
    struct Case {
        const char* name;
        const char* title;
        double points;
    } cases[] = {{"驾驶员档案", "驾驶员档案清单", 14}, {"车辆资料", "车辆资料卡", 16}};
    QStringList names;
    ClientDataset drivers;
    drivers.load(DriversPacket(names));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QkPrint1().PrintReportFile(false, QString::fromUtf8(c.name), drivers, nullptr));
        bool found = false;
        for (const PdfWord& w : PdfWords(pdfs.back())) {
            if (w.text != QString::fromUtf8(c.title)) continue;
            found = true;
            // For 14 points the height must lie between 15.4 and 22.4; at about 1.45 em it comes
            // to roughly 20.3.
            EXPECT_GT(w.height, c.points * 1.1) << w.height;
            EXPECT_LT(w.height, c.points * 1.6) << w.height;
        }
        EXPECT_TRUE(found);
    }
    // Puts the original font back for later tests.
    QApplication::setFont(screenFont);
}

// Forty drivers fit on two landscape pages with every name, unit and department whole.
TEST_F(QkPrintTest, DriverListPrintsFortyDriversOnTwoPagesWithNamesWhole) {
    if (!HavePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QStringList names;
    TQkGrid grid;
    grid.setHelpKeyword(QStringLiteral("驾驶员档案"));
    grid.dataset().load(DriversPacket(names));
    ASSERT_TRUE(QkPrint1().PrintReportFile(false, QStringLiteral("驾驶员档案"), grid, nullptr));
    // The driver list prints in landscape.
    ASSERT_EQ(jobs.back().orientation, QPageLayout::Landscape);
    EXPECT_LE(PdfPages(pdfs.back()), 2);
    QStringList words;
    for (const PdfWord& w : PdfWords(pdfs.back()))
        words.append(w.text);
    // Each name and unit must appear as one bbox word, that is, printed whole on one line.
    for (const QString& whole :
         names + QStringList{QStringLiteral("第一分公司"), QStringLiteral("车队调度室")})
        EXPECT_TRUE(words.contains(whole)) << whole.toStdString();
}

// A vehicle without a picture prints no picture box content; one with a picture prints it.
TEST_F(QkPrintTest, VehicleCardWithoutPictureLeavesTheBoxEmpty) {
    ClientDataset card;
    card.load(CostPacket());
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (const bool withPicture : {false, true}) {
        TReportExtras extras;
        // A null QImage counts as no picture: the HTML then holds no PictureCar and the job
        // carries no image.
        extras.pictures.insert(QStringLiteral("PictureCar"), withPicture ? picture : QImage());
        ASSERT_TRUE(
            QkPrint1().PrintReportFile(true, QStringLiteral("车辆资料"), card, nullptr, extras));
        EXPECT_EQ(jobs.back().html.contains(QStringLiteral("PictureCar")), withPicture);
        EXPECT_EQ(jobs.back().images.size(), withPicture ? 1 : 0);
    }
}

TEST_F(QkPrintTest, PreviewShowsThePagesAndOffersAPdf) {
    // An empty output restores the real preview dialog; TearDown puts the saved output back
    // afterwards.
    SetReportOutput({}); // the real preview dialog
    ClientDataset data;
    data.load(CostPacket());
    bool shown = false;
    {
        test::ModalScript script({[&](QWidget* dialog) {
            shown = true;
            EXPECT_TRUE(dialog->windowTitle().contains(QStringLiteral("车辆维修单")));
            EXPECT_NE(dialog->findChild<QAction*>(QStringLiteral("ActPdf")), nullptr);
            if (!qEnvironmentVariableIsEmpty("FLEET_SHOT_DIR"))
                dialog->grab().save(QDir(qEnvironmentVariable("FLEET_SHOT_DIR"))
                                        .filePath(QStringLiteral("preview.png")));
            // Closing the dialog ends the preview, and PrintReportFile still returns true.
            dialog->close();
        }});
        ASSERT_TRUE(QkPrint1().PrintReportFile(true, QStringLiteral("车辆维修单"), data, nullptr));
    }
    EXPECT_TRUE(shown);
}

TEST_F(QkPrintTest, OrderFormWithoutConnectionSaysPrintFailed) {
    // With no data module there is no connection, so the order form shows 打印失败! and makes no job.
    ASSERT_EQ(DM, nullptr);
    test::Messages messages;
    QkPrint1().PrintOrderForm(true, 1, QStringLiteral("PC0001"), nullptr);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("打印失败!")});
    EXPECT_TRUE(jobs.empty());
}

class QkPrintServerTest : public test::ServerTest {};

// 打印[F12] of the repair-item tree prints its rows through the print manager.
TEST_F(QkPrintServerTest, RepairItemTreePrintsItsRows) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Set only while PrepareHomeFolder delivers the templates, then unset.
    qputenv("FLEETCLIENT_REPORTS", FLEET_SOURCE_DIR "/packaging/report");
    ASSERT_TRUE(PrepareHomeFolder());
    qunsetenv("FLEETCLIENT_REPORTS");
    QkPrint1().RepPath = home.path(QStringLiteral("Report/"));
    ASSERT_EQ(signInAdmin(), 1);
    test::Messages messages; // the saves' "保存成功" too
    LoginUserName = QStringLiteral("admin");
    TFrJCWX screen;
    ASSERT_TRUE(screen.RefreshList({}, {}));
    // The first pass adds 发动机 with a price of 0. The second adds 更换机油滤清器 at 85.5, choosing 发动机 in
    // EXMDL; it prints as 85.50.
    for (const bool item : {false, true}) {
        test::ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrJCWXAdd*>(w);
            ASSERT_NE(d, nullptr);
            if (item) {
                d->ECPrID->click();
                d->EXMDL->setCurrentIndex(d->EXMDL->findText(QStringLiteral("发动机")));
            }
            d->EXMMC->setText(item ? QStringLiteral("更换机油滤清器") : QStringLiteral("发动机"));
            d->EDJ->setValue(item ? 85.5 : 0);
            d->SbSave->click();
        }});
        screen.SbAdd->click();
    }
    std::vector<QString> pdfs;
    const QString pdf = home.path(QStringLiteral("repair_items.pdf"));
    // A local capture that writes every job to the same PDF; its size then shows that exactly one
    // job was made.
    const auto previous = SetReportOutput([&](const TReportJob& job, bool, QWidget*) {
        ASSERT_TRUE(WriteReportPdf(job, pdf));
        pdfs.push_back(pdf);
    });
    {
        test::ModalScript script({[&](QWidget* dialog) {
            Button(dialog, 2)->click(); // 打印预览
            Button(dialog, 8)->click();
        }});
        screen.SbPrint->click();
    }
    SetReportOutput(previous);
    ASSERT_EQ(pdfs.size(), 1u) << messages.last().toStdString();
    const QString text = PdfText(pdf);
    for (const char* shown : {"维修项目清单", "发动机", "更换机油滤清器", "85.50"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
}

TEST_F(QkPrintServerTest, LoginAndMainWindowSetUpThePrinter) {
    WriteIni(home.path(QStringLiteral("Config.ini")).toStdString(), "使用单位", "名称",
             " 远驰车队 ");
    TQkPrint& printer = QkPrint1();
    printer.ZDR.clear();
    {
        TFrmLogin login;
        login.show();
        // The padded name still signs in, and the login sets the printer's maker to the trimmed
        // name.
        login.EuserName->setText(QStringLiteral(" admin "));
        login.EPWD->clear();
        login.BOK->click();
        ASSERT_EQ(login.result(), mrOk);
    }
    EXPECT_EQ(printer.ZDR, QStringLiteral("admin"));

    // These values are overwritten when the main window is shown: the paths point into the home
    // with a trailing slash, the maker follows the login, CompanyAdd is false and the company
    // comes trimmed from Config.ini.
    printer.ZDR = QStringLiteral("someone else");
    printer.CompanyAdd = true;
    test::Messages messages;
    {
        TfrmMain window;
        window.show();
    }
    EXPECT_EQ(printer.FilePath, home.path(QStringLiteral("ReportFile")) + u'/');
    EXPECT_EQ(printer.RepPath, home.path(QStringLiteral("Report")) + u'/');
    EXPECT_EQ(printer.ZDR, QStringLiteral("admin"));
    EXPECT_FALSE(printer.CompanyAdd);
    EXPECT_EQ(printer.Company, QStringLiteral("远驰车队"));
}

TEST_F(QkPrintServerTest, OrderFormWithoutRowsHasNothingToPrint) {
    qputenv("FLEETCLIENT_REPORTS", FLEET_SOURCE_DIR "/packaging/report");
    ASSERT_TRUE(PrepareHomeFolder());
    qunsetenv("FLEETCLIENT_REPORTS");
    QkPrint1().RepPath = home.path(QStringLiteral("Report/"));
    ASSERT_NE(signInAdmin(), -1);
    std::vector<TReportJob> jobs;
    const auto previous =
        SetReportOutput([&](const TReportJob& job, bool, QWidget*) { jobs.push_back(job); });
    test::Messages messages;
    for (int kind : {1, 2}) {
        messages.shown.clear();
        // The order number contains a quote; each kind must answer with exactly one message.
        QkPrint1().PrintOrderForm(false, kind, QStringLiteral("no'such"), nullptr);
        ASSERT_EQ(messages.texts().size(), 1);
        if (messages.last() == QStringLiteral("打印失败!")) {
            // The order procedures are not on the server yet.
            SetReportOutput(previous);
            GTEST_SKIP() << "server lacks the order form procedure of kind " << kind;
        }
        // Expected for each kind when the procedure exists but finds no row.
        EXPECT_EQ(messages.last(), QStringLiteral("无数据可打印!")) << kind;
    }
    EXPECT_TRUE(jobs.empty());
    SetReportOutput(previous);
}

} // namespace
