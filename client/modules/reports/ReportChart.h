#pragma once
// The chart beside a report's grid: bars per vehicle, department or driver, or a line, drawn
// from the rows the grid shows (under the user's filter, in the grid's order) and redrawn
// whenever they change; the same chart as a picture for the print and the exports.

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QChart;
class QChartView;

namespace fleet::client {

class ReportData;
class TQkGrid;

/// What a report's chart shows.
struct ReportChartSpec {
    enum Kind {
        None,
        Bars,    // a group of bars per row: the category column against the value columns
        Line,    // a point per row in the grid's order
        Monthly, // a line through the months of a year (the screen supplies the figures)
    };
    Kind kind = None;
    QString title;
    QString category = {};   // the label column; empty: the first column
    QStringList values = {}; // the figures; empty: the main figure of a result-built report
    QString axis = {};       // the value axis' title ("元", "升/百公里")
    bool grouped = false;    // rows of one label add up to one bar (detail rows)
};

/// The figures a chart draws.
struct ChartData {
    QStringList categories;
    QStringList series;          // one name per value column
    QList<QList<double>> values; // [series][category]
    bool truncated = false;      // more rows than the chart shows
};

/// Bars a chart shows at most: the first rows in the grid's order (sort the grid by a figure
/// to chart its largest).
inline constexpr int kChartBars = 20;

/// The main figure of a result-built report: a column whose name holds "合计" (the last
/// such), else the last numeric column; "" without numeric columns.
QString MainFigure(const ReportData& data);

/// The figures of the rows.
ChartData ChartDataOf(const ReportData& data, const ReportChartSpec& spec);

/// The chart under a report's grid.
class TReportChart : public QWidget {
    Q_OBJECT
public:
    explicit TReportChart(ReportChartSpec spec, QWidget* parent = nullptr);
    ~TReportChart() override;

    /// Follows the grid: redrawn after each load, filter and sort.
    void Bind(TQkGrid* grid);
    /// Redraws from the grid now (a monthly chart keeps its figures).
    void Rebuild();
    /// Draws these figures.
    void SetData(ChartData data);
    const ChartData& Data() const { return data_; }
    /// The chart as a picture of the print's proportions; null without figures.
    QImage Picture() const;
    QChartView* View() const { return view_; }

private:
    ReportChartSpec spec_;
    ChartData data_;
    TQkGrid* grid_ = nullptr;
    QChartView* view_ = nullptr;
    bool pending_ = false;
};

} // namespace fleet::client
