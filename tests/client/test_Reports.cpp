// The report screens against a real server: the period they propose and the dates they
// refuse, refresh emptying the filters, the chart and the footer agreeing with the rows the
// grid shows (also after sorting and filtering), the print layout of a result-built report
// chosen by its columns, and the chart going into the print and the HTML export.

#include "ClientTestSupport.h"
#include "DateEdit.h"
#include "GridExport.h"
#include "LookupEdit.h"
#include "QkPrint.h"
#include "ReportData.h"
#include "ReportTemplate.h"
#include "fuel/FrQYKCZ.h"
#include "reports/Reports.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace fleet;
using namespace fleet::client;
using namespace fleet::client::test;

namespace {

/// Three vehicles with refuellings in January 2024: readings 1000 → 1500 → 2000 km.
const struct {
    const char16_t* plate;
    // Fill i is written at reading 1000 + 500·i; for 沪A10002 the 60 and 70 litres after the start
    // cover 1000 km, which gives the 13 per 100 km checked in the chart test.
    double litres[3]; // the first fills up at the start reading
} kFleet[] = {
    {u"沪A10001", {40, 40, 45}},
    {u"沪A10002", {30, 60, 70}},
    {u"沪A10003", {50, 35, 30}},
};

// Fixture that writes the fleet's refuellings once per process: seeded_ is static, so only the
// first test to run writes them and every later test in the suite queries the same rows.
class ReportsTest : public SharedServerTest {
protected:
    void SetUp() override {
        // Runs before the early return, so every test gets the base setup even when the data is
        // already there.
        SharedServerTest::SetUp();
        if (seeded_) return;
        for (const auto& vehicle : kFleet) {
            const QString plate = QString::fromUtf16(vehicle.plate);
            AddVehicle(plate);
            for (int i = 0; i < 3; ++i) {
                Record jy(TJYRec);
                jy.setInt("Op", 1);
                jy.setText("CLID", plate.toStdString());
                // Days 5, 15 and 25 of January, all inside the period the tests query.
                jy.setText("JYDT", QStringLiteral("2024-01-%1").arg(5 + 10 * i).toStdString());
                jy.setDouble("SL", vehicle.litres[i]);
                jy.setDouble("DJ", 7.5);
                // The amount is litres times the price of 7.5, e.g. 45 × 7.5 = 337.5; the cost
                // report's total of 3000.00 is the 400 litres of all nine fills at this price.
                jy.setDouble("JYJE", vehicle.litres[i] * 7.5);
                // Readings 1000, 1500 and 2000 km: each vehicle covers 1000 km between its first
                // and last fill.
                jy.setDouble("JYLC", 1000 + 500 * i);
                WriteRecord(23, jy);
            }
        }
        seeded_ = true;
    }

    // Sets the boxes' text rather than a date, so a test can also put empty or unreadable text
    // there and reach the screen's own check of it.
    static void SetPeriod(TReportScreen& screen, const QString& first, const QString& last) {
        screen.EBedt->setText(first);
        screen.EEndt->setText(last);
    }

    static inline bool seeded_ = false;
};

/// The column of a dataset by alias, in grid order, as numbers.
QList<double> Figures(TQkGrid& grid, const QString& alias) {
    // Goes through sourceRow for each shown row r, so the list follows the grid's current sort and
    // filter rather than the dataset's order; rows the filter hides are left out.
    QList<double> out;
    const int column = grid.dataset().fieldIndex(alias);
    for (int r = 0; r < grid.rowCount(); ++r)
        out.append(grid.dataset().value(grid.sourceRow(r), column).toDouble());
    return out;
}

// Same row mapping as Figures, with the text trimmed so any padding in the field does not affect
// the comparison.
QStringList Texts(TQkGrid& grid, const QString& alias) {
    QStringList out;
    for (int r = 0; r < grid.rowCount(); ++r)
        out.append(grid.dataset().text(grid.sourceRow(r), alias).trimmed());
    return out;
}

QString Footer(TQkGrid& grid, const QString& alias) {
    // The footer is addressed by the alias's dataset index, the same index Figures reads.
    return grid.footerText(grid.dataset().fieldIndex(alias));
}

/// The chart once its pending redraw ran.
const ChartData& ChartOf(TReportScreen& screen) {
    // Processing pending events first lets a redraw queued by a query, sort or filter run, so the
    // data returned matches the grid as it is now.
    QCoreApplication::processEvents();
    return screen.Chart->Data();
}

QPushButton* ManagerButton(QWidget* dialog, int tag) {
    return dialog->findChild<QPushButton*>(QStringLiteral("But%1").arg(tag));
}

TEST_F(ReportsTest, OpensOnTheBusinessMonthAndRefusesAnUnreadablePeriod) {
    BusinessDate = QDate(2013, 2, 10);
    TFrQCLJY screen;
    EXPECT_EQ(screen.EBedt->text(), QStringLiteral("2013-02-01"));
    EXPECT_EQ(screen.EEndt->text(), QStringLiteral("2013-02-28"));
    EXPECT_FALSE(screen.ADOQuery1().isActive()); // no query before the user asks

    SetPeriod(screen, QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"));
    // A valid period first, so there is a result whose survival the refused cases can check.
    screen.SbQueryClick();
    ASSERT_EQ(screen.cxGrid1->rowCount(), 3);
    // Every bad start comes with a good end and every bad end with a good start, so each case
    // expects exactly one message, naming the bad box.
    const struct {
        const char* first;
        const char* last;
        const char16_t* message;
    } cases[] = {
        {"", "2024-01-31", u"起始日期无效,请重新选择！"},
        {"2024-13-45", "2024-01-31", u"起始日期无效,请重新选择！"},
        {"2024-01-01", "", u"截止日期无效,请重新选择！"},
        {"2024-01-01", "二月", u"截止日期无效,请重新选择！"},
    };
    for (const auto& c : cases) {
        messages.shown.clear();
        SetPeriod(screen, QString::fromUtf8(c.first), QString::fromUtf8(c.last));
        screen.SbQueryClick();
        EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf16(c.message)})
            << c.first << " " << c.last;
        // The previous result stays on the screen.
        EXPECT_EQ(screen.cxGrid1->rowCount(), 3) << c.first << " " << c.last;
    }

    // The repair detail does not check its dates: an empty period is open.
    messages.shown.clear();
    TFrQCLWXMX detail;
    SetPeriod(detail, {}, {});
    detail.SbQueryClick();
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    EXPECT_TRUE(detail.ADOQuery1().isActive());
    // An empty box becomes the date 1899-12-30 in the statement instead of a refusal.
    EXPECT_TRUE(detail.Statement().contains(QStringLiteral("'1899-12-30'")))
        << detail.Statement().toStdString();
}

TEST_F(ReportsTest, RefreshEmptiesTheFiltersAndShowsEveryVehicle) {
    TFrQCLJY screen;
    SetPeriod(screen, QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"));
    screen.Lookup(QStringLiteral("ECPH"))->setText(QStringLiteral("沪A10002"));
    screen.SbQueryClick();
    EXPECT_EQ(Texts(*screen.cxGrid1, QStringLiteral("车牌号")),
              QStringList{QStringLiteral("沪A10002")});
    // A unit nobody has, on top of the plate, gives an empty result: both filters must hold for a
    // row to show.
    screen.Lookup(QStringLiteral("EBM"))->setText(QStringLiteral("无此单位"));
    screen.SbQueryClick();
    EXPECT_EQ(screen.cxGrid1->rowCount(), 0);

    // Refresh clears the lookups and queries again for the period still in the date boxes; the
    // statement below shows the empty unit and plate as ''.
    screen.SbrefreshClick();
    EXPECT_TRUE(screen.Lookup(QStringLiteral("ECPH"))->text().isEmpty());
    EXPECT_TRUE(screen.Lookup(QStringLiteral("EBM"))->text().isEmpty());
    EXPECT_EQ(Texts(*screen.cxGrid1, QStringLiteral("车牌号")),
              (QStringList{QStringLiteral("沪A10001"), QStringLiteral("沪A10002"),
                           QStringLiteral("沪A10003")}));
    // The arguments in their order: unit, plate, first, last, user.
    EXPECT_EQ(screen.Statement(), QStringLiteral("prQCLJY_Sel '','','2024-01-01','2024-01-31','") +
                                      LoginUserID + QStringLiteral("'"));
}

TEST_F(ReportsTest, ChartAndFooterFollowTheRowsTheGridShows) {
    TFrQCLJY screen;
    TQkGrid& grid = *screen.cxGrid1;
    SetPeriod(screen, QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"));
    screen.SbQueryClick();
    ASSERT_EQ(grid.rowCount(), 3);

    // Checks that chart, footers and grid agree for whatever rows the grid currently shows; when
    // labels each failure with the state being checked.
    const auto expectAgreement = [&](const char* when) {
        const ChartData& chart = ChartOf(screen);
        EXPECT_EQ(chart.categories, Texts(grid, QStringLiteral("车牌号"))) << when;
        ASSERT_EQ(chart.series,
                  (QStringList{QStringLiteral("百公里耗油"), QStringLiteral("百公里耗油定额")}))
            << when;
        EXPECT_EQ(chart.values[0], Figures(grid, QStringLiteral("百公里耗油"))) << when;
        EXPECT_EQ(chart.values[1], Figures(grid, QStringLiteral("百公里耗油定额"))) << when;
        // The fuel report's count footer uses an ASCII colon; the cost report below uses a
        // full-width one.
        EXPECT_EQ(Footer(grid, QStringLiteral("车牌号")),
                  QStringLiteral("总计:%1条").arg(grid.rowCount()))
            << when;
        // Sums come from the shown rows only, so after filtering the footers must shrink with
        // them; litres print with 2 decimals, the count with none.
        double litres = 0, count = 0;
        for (double v : Figures(grid, QStringLiteral("实际加油量")))
            litres += v;
        for (double v : Figures(grid, QStringLiteral("加油次数")))
            count += v;
        EXPECT_EQ(Footer(grid, QStringLiteral("实际加油量")), QString::number(litres, 'f', 2))
            << when;
        EXPECT_EQ(Footer(grid, QStringLiteral("加油次数")), QString::number(count, 'f', 0)) << when;
        // An average adds up to nothing: no sum under it.
        EXPECT_EQ(Footer(grid, QStringLiteral("百公里耗油")), QString()) << when;
    };
    expectAgreement("as queried");
    Shot(&screen, "report_fuel");
    // 沪A10002: 130 l over 1000 km after the first fill.
    EXPECT_EQ(Footer(grid, QStringLiteral("实际加油量")), QStringLiteral("400.00"));
    // Row 1 in query order is 沪A10002: (60 + 70) l / 1000 km × 100 = 13.0.
    EXPECT_EQ(ChartOf(screen).values[0][1], 13.0);

    // Consumption is 8.5, 13 and 6.5 for the three plates, so descending order puts 沪A10002 first.
    grid.view()->sortByColumn(grid.dataset().fieldIndex(QStringLiteral("百公里耗油")),
                              Qt::DescendingOrder);
    expectAgreement("sorted by consumption");
    EXPECT_EQ(ChartOf(screen).categories.first(), QStringLiteral("沪A10002"));

    // Leaves only 沪A10003, whose three fills 50 + 35 + 30 give the 115.00 footer.
    grid.setFilter(
        {{QStringLiteral("车牌号"), GridFilterCondition::Contains, QStringLiteral("10003")}});
    ASSERT_EQ(grid.rowCount(), 1);
    expectAgreement("filtered");
    EXPECT_EQ(Footer(grid, QStringLiteral("实际加油量")), QStringLiteral("115.00"));
}

TEST_F(ReportsTest, ResultBuiltColumnsPrintWithTheirLayoutAndTheChart) {
    std::vector<TReportJob> jobs;
    // Print jobs are captured here instead of printed; the previous output is put back at the end
    // of the test.
    const ReportOutput previous = SetReportOutput([&](const TReportJob& job, bool, QWidget*) {
        jobs.push_back(job);
        if (!qEnvironmentVariableIsEmpty("FLEET_SHOT_DIR"))
            WriteReportPdf(job,
                           QDir(qEnvironmentVariable("FLEET_SHOT_DIR"))
                               .filePath(QStringLiteral("report_costs_%1.pdf").arg(jobs.size())));
    });
    QTemporaryDir exports;
    // Every save dialog answers with the proposed name inside the temporary folder, which is where
    // the HTML export is looked for below.
    const auto chooser =
        SetSaveFileChooser([&](QWidget*, const QString&, const QString& proposed, ExportKind) {
            return QDir(exports.path()).filePath(proposed);
        });

    TFrQCLFY screen;
    TQkGrid& grid = *screen.cxGrid1;
    // Before a query there is nothing to print.
    screen.SbPrintClick();
    EXPECT_EQ(messages.last(), QStringLiteral("请先查询数据后再打印!"));

    SetPeriod(screen, QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"));
    screen.SbQueryClick();
    // Fuel is the only cost: 车牌号, 单位, 燃油费用, 合计.
    ASSERT_EQ(grid.visibleColumns().size(), 4) << grid.dataset().fieldName(2).toStdString();
    EXPECT_EQ(Footer(grid, QStringLiteral("车牌号")), QStringLiteral("总计：3条"));
    EXPECT_EQ(Footer(grid, QStringLiteral("合计")), QStringLiteral("3000.00")); // 400 l × 7.5
    const ChartData& chart = ChartOf(screen);
    Shot(&screen, "report_costs");
    EXPECT_EQ(chart.series, QStringList{QStringLiteral("合计")});
    EXPECT_EQ(chart.values[0], Figures(grid, QStringLiteral("合计")));

    {
        // The manager dialog is driven by its button tags; all three clicks go to the one dialog
        // that SbPrintClick opens.
        ModalScript script({[&](QWidget* dialog) {
            ManagerButton(dialog, 1)->click(); // 开始打印
            ManagerButton(dialog, 5)->click(); // Html文件
            ManagerButton(dialog, 8)->click();
        }});
        screen.SbPrintClick();
    }
    // The layout chosen for these columns is named both in the grid's help keyword and in the
    // job's title.
    EXPECT_EQ(grid.helpKeyword(), QStringLiteral("报表4"));
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, QStringLiteral("报表4"));
    EXPECT_TRUE(jobs[0].html.contains(QStringLiteral("查询日期:2024-01-01至2024-01-31")));
    EXPECT_TRUE(jobs[0].html.contains(QStringLiteral("沪A10002")));
    // In the print job the chart is a reference to an image carried beside the HTML under the key
    // report-image-Chart.
    EXPECT_TRUE(jobs[0].html.contains(QStringLiteral("src=\"report-image-Chart\"")));
    ASSERT_TRUE(jobs[0].images.contains(QStringLiteral("report-image-Chart")));
    EXPECT_FALSE(jobs[0].images.value(QStringLiteral("report-image-Chart")).isNull());

    QFile html(
        QDir(exports.path())
            .filePath(ProposedExportName(QStringLiteral("车辆费用报表"), QDate::currentDate()) +
                      QStringLiteral(".html")));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    // The exported file inlines the chart as a base64 PNG rather than the reference the print job
    // uses.
    EXPECT_TRUE(html.readAll().contains("src=\"data:image/png;base64,"));

    // With the chart hidden, the print goes without it.
    screen.SbChart->setChecked(false);
    {
        ModalScript script({[&](QWidget* dialog) {
            ManagerButton(dialog, 1)->click();
            ManagerButton(dialog, 8)->click();
        }});
        screen.SbPrintClick();
    }
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_TRUE(jobs[1].images.isEmpty());
    EXPECT_FALSE(jobs[1].html.contains(QStringLiteral("report-image-Chart")));
    SetSaveFileChooser(chooser);
    SetReportOutput(previous);
}

TEST_F(ReportsTest, CardReportsRefuseToPrintNothing) {
    TFrQCLYKHZ summary;
    // Without a query the year and month default to today's, the month shown as its number
    // followed by 月.
    EXPECT_EQ(summary.EYear->value(), QDate::currentDate().year());
    EXPECT_EQ(summary.EMonth->currentText(),
              QStringLiteral("%1月").arg(QDate::currentDate().month()));
    summary.SbPrintClick();
    EXPECT_EQ(messages.last(), QStringLiteral("无数据可打印!"));
    summary.EYear->setValue(2024);
    summary.EMonth->setCurrentIndex(0);
    summary.SbQueryClick();
    EXPECT_TRUE(summary.ADOQuery1().isActive());
    EXPECT_EQ(summary.Statement(), QStringLiteral("prQCLYK_Sel '','2024','1'"));
    // Without cards the month is empty: still nothing to print.
    messages.shown.clear();
    summary.SbPrintClick();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("无数据可打印!")});
    // The chart's line runs through the twelve months.
    EXPECT_EQ(ChartOf(summary).categories.size(), 12);
}

} // namespace
