/*
 * Turns a report's rows into chart figures and draws them with Qt Charts. ChartDataOf picks the
 * label and value columns, lists or sums rows into ChartData, and caps bars at kChartBars.
 * BuildChart makes a fresh QChart from a spec and that data. TReportChart follows a grid's visible
 * model and folds its change signals into one deferred Rebuild. It replaces the view's chart on
 * each SetData and renders an off-screen copy for printing.
 */
#include "ReportChart.h"

#include "QkGrid.h"
#include "ReportData.h"

#include <QAbstractItemModel>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace fleet::client {

namespace {

// Series take colours by index modulo four, so a fifth series reuses the first colour.
const QColor kSeriesColours[] = {QColor(0x2f, 0x6f, 0xba), QColor(0xe0, 0x8a, 0x1e),
                                 QColor(0x3a, 0x9a, 0x5b), QColor(0xb8, 0x3b, 0x3b)};

int ColumnOf(const ReportData& data, const QString& alias) {
    for (int c = 0; c < data.columnCount(); ++c)
        if (data.column(c).field.compare(alias, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

bool IsTotal(const QString& name) {
    return name.contains(QStringLiteral("合计")) || name.contains(QStringLiteral("总计"));
}

// Labels of a line's points: about a dozen along the axis, so that dates stay readable.
QCategoryAxis* PointLabels(const QStringList& labels) {
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const auto n = labels.size();
    // The step is n/12 rounded up. For example, 30 points give step 3 and labels at 0, 3, …, 27,
    // so ten labels. Twelve points or fewer are each labelled.
    const qsizetype step = std::max<qsizetype>(1, (n + 11) / 12);
    for (qsizetype i = 0; i < n; i += step)
        axis->append(labels[i], static_cast<qreal>(i));
    // Half a unit of padding keeps the first and last points off the axis edges. The 0.5 floor
    // keeps the range non-empty with no points.
    axis->setRange(-0.5, std::max<qreal>(0.5, static_cast<qreal>(n) - 0.5));
    return axis;
}

QChart* BuildChart(const ReportChartSpec& spec, const ChartData& data, int baseFont) {
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    QFont titleFont = chart->titleFont();
    titleFont.setPixelSize(baseFont + 3);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    QString title = spec.title;
    if (data.truncated) title += QStringLiteral("（按表格顺序前%1项）").arg(kChartBars);
    if (data.categories.isEmpty()) title += QStringLiteral("：无数据");
    chart->setTitle(title);
    QFont labelFont = chart->font();
    labelFont.setPixelSize(baseFont);
    chart->legend()->setFont(labelFont);
    chart->legend()->setVisible(data.series.size() > 1);
    chart->legend()->setAlignment(Qt::AlignTop);
    // Without categories the chart keeps only its title and legend; no axes or series are added.
    if (data.categories.isEmpty()) return chart;

    // Both bounds start at 0, so the axis always includes zero. For example, values 5 and 30 give
    // 0..30.
    double low = 0, high = 0;
    for (const auto& series : data.values)
        for (double v : series) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    auto* values = new QValueAxis;
    // If every value is 0, the bounds would be equal, so the top becomes low + 1.
    values->setRange(low, high > low ? high : low + 1);
    values->applyNiceNumbers();
    // The spread of the raw values decides the format: 20 or more shows whole numbers, less shows
    // one decimal.
    values->setLabelFormat(high - low >= 20 ? QStringLiteral("%.0f") : QStringLiteral("%.1f"));
    values->setTitleText(spec.axis);
    values->setLabelsFont(labelFont);
    values->setTitleFont(labelFont);
    chart->addAxis(values, Qt::AlignLeft);

    if (spec.kind == ReportChartSpec::Bars) {
        auto* bars = new QBarSeries;
        for (qsizetype s = 0; s < data.series.size(); ++s) {
            auto* set = new QBarSet(data.series[s]);
            set->setColor(kSeriesColours[s % std::size(kSeriesColours)]);
            set->setBorderColor(set->color().darker(120));
            for (double v : data.values[s])
                set->append(v);
            bars->append(set);
        }
        chart->addSeries(bars);
        auto* categories = new QBarCategoryAxis;
        categories->append(data.categories);
        categories->setLabelsFont(labelFont);
        if (data.categories.size() > 8) categories->setLabelsAngle(-90);
        chart->addAxis(categories, Qt::AlignBottom);
        bars->attachAxis(categories);
        bars->attachAxis(values);
        return chart;
    }
    for (qsizetype s = 0; s < data.series.size(); ++s) {
        auto* line = new QLineSeries;
        line->setName(data.series[s]);
        QPen pen(kSeriesColours[s % std::size(kSeriesColours)]);
        pen.setWidthF(2.5);
        line->setPen(pen);
        line->setPointsVisible(true);
        for (qsizetype i = 0; i < data.values[s].size(); ++i)
            line->append(static_cast<qreal>(i), data.values[s][i]);
        chart->addSeries(line);
        line->attachAxis(values);
    }
    QCategoryAxis* points = PointLabels(data.categories);
    points->setLabelsFont(labelFont);
    if (data.categories.size() > 8) points->setLabelsAngle(-90);
    chart->addAxis(points, Qt::AlignBottom);
    // The category axis is built only after all lines exist, so it is attached to every series
    // here.
    for (QAbstractSeries* series : chart->series())
        series->attachAxis(points);
    return chart;
}

} // namespace

QString MainFigure(const ReportData& data) {
    QString total, last;
    for (int c = 0; c < data.columnCount(); ++c) {
        if (!data.column(c).numeric) continue;
        last = data.column(c).field;
        // The last numeric column whose name holds 合计 or 总计 wins; otherwise the last numeric
        // column does. For example, numeric columns 油费, 合计, 里程 yield 合计.
        if (IsTotal(last)) total = last;
    }
    return total.isEmpty() ? last : total;
}

ChartData ChartDataOf(const ReportData& data, const ReportChartSpec& spec) {
    ChartData out;
    if (spec.kind == ReportChartSpec::None || data.columnCount() == 0) return out;
    // Monthly charts take no figures from rows; their data only arrives through SetData.
    if (spec.kind == ReportChartSpec::Monthly) return out;
    // An empty category means column 0. A named column that is missing gives -1, which empties the
    // result below.
    const int label = spec.category.isEmpty() ? 0 : ColumnOf(data, spec.category);
    QStringList aliases = spec.values;
    if (aliases.isEmpty()) {
        const QString main = MainFigure(data);
        if (!main.isEmpty()) aliases.append(main);
    }
    QList<int> columns;
    for (const QString& alias : std::as_const(aliases)) {
        const int c = ColumnOf(data, alias);
        if (c < 0) continue;
        columns.append(c);
        out.series.append(data.column(c).caption.trimmed());
        out.values.append(QList<double>());
    }
    // Returning {} also drops the series names gathered above, so nothing is drawn without a label
    // column or any value column.
    if (label < 0 || columns.isEmpty()) return {};
    for (int r = 0; r < data.rowCount(); ++r) {
        const QString name = data.cell(r, label).trimmed();
        // Grouped: a label's rows add up where the label first appears.
        qsizetype at = spec.grouped ? out.categories.indexOf(name) : -1;
        if (at < 0) {
            at = out.categories.size();
            out.categories.append(name);
            for (auto& series : out.values)
                series.append(0);
        }
        for (qsizetype s = 0; s < columns.size(); ++s)
            out.values[s][at] += data.value(r, columns[s]).toDouble();
    }
    // Only bars are cut, to the first 20 in grid order; a line keeps every point.
    if (spec.kind == ReportChartSpec::Bars && out.categories.size() > kChartBars) {
        out.truncated = true;
        out.categories.resize(kChartBars);
        for (auto& series : out.values)
            series.resize(kChartBars);
    }
    return out;
}

// ---- the widget ----------------------------------------------------------------------------

TReportChart::TReportChart(ReportChartSpec spec, QWidget* parent)
    : QWidget(parent), spec_(std::move(spec)) {
    setObjectName(QStringLiteral("ReportChart"));
    view_ = new QChartView(BuildChart(spec_, data_, 12), this);
    view_->setObjectName(QStringLiteral("ChartView"));
    view_->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

TReportChart::~TReportChart() = default;

void TReportChart::Bind(TQkGrid* grid) {
    grid_ = grid;
    // Several signals of one change (a load resets and re-sorts) draw once.
    const auto later = [this] {
        if (pending_) return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            Rebuild();
        });
    };
    // The visible model is followed, so the chart sees rows as filtered and sorted in the grid.
    QAbstractItemModel* rows = grid->visibleModel();
    connect(rows, &QAbstractItemModel::modelReset, this, later);
    connect(rows, &QAbstractItemModel::layoutChanged, this, later);
    connect(rows, &QAbstractItemModel::rowsInserted, this, later);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, later);
    connect(grid, &TQkGrid::filterChanged, this, later);
}

void TReportChart::Rebuild() {
    if (!grid_ || spec_.kind == ReportChartSpec::Monthly) return;
    // An inactive dataset gives empty data, which draws the chart with the "无数据" title.
    SetData(grid_->dataset().isActive() ? ChartDataOf(ReportData::FromGrid(*grid_), spec_)
                                        : ChartData());
}

void TReportChart::SetData(ChartData data) {
    data_ = std::move(data);
    // setChart gives up ownership of the previous chart. The old one is deleted here, after the
    // view has switched to the new chart.
    QChart* old = view_->chart();
    view_->setChart(BuildChart(spec_, data_, 12));
    delete old;
}

QImage TReportChart::Picture() const {
    if (data_.categories.isEmpty()) return {};
    // Drawn afresh at the print's size, twice as fine as the page's pixels.
    const QSizeF size(1000, 380);
    // The stack scene owns the chart added to it and deletes it when the function returns.
    QGraphicsScene scene;
    QChart* chart = BuildChart(spec_, data_, 13);
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), size));
    QImage image((size * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), size * 2), QRectF(QPointF(0, 0), size));
    painter.end();
    return image;
}

} // namespace fleet::client
