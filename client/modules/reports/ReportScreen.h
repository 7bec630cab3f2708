#pragma once
// The report screen: filter boxes (lookups, a period, a year and month), query, refresh,
// print, help and close, a read-only grid with its footer and a chart of the rows under it.
// A report states what differs in a `ReportConfig`; the screen runs its procedure with the
// filters as quoted arguments and shows, sums, charts, prints and exports what comes back.

#include "QkGrid.h"
#include "ReportChart.h"
#include "ScreenRegistry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

QT_BEGIN_NAMESPACE
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QSpinBox;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;
QT_END_NAMESPACE

namespace fleet::client {

class TDateEdit;
class TLookupEdit;

/// One filter of a report, left to right.
struct ReportFilter {
    enum Kind {
        Vehicle,    // the vehicles of the user's units and departments
        Unit,       // the units the user may file under
        Department, // the departments the user may see
        Driver,     // the employed drivers of the user's units and departments
        RepairItem, // the repair items
        FuelCard,   // the fuel cards in use
        Period,     // `EBedt` and `EEndt`
        Year,       // `EYear`, 1990 to 9999
        Month,      // `EMonth`, "1月" to "12月" with the values 1 to 12
    };
    Kind kind;
    QString objectName;  // "ECPH"; the period's boxes are `EBedt` and `EEndt`
    QString caption;     // "车 牌 号:"
    QString widths = {}; // the picker's column widths; empty: the catalogue's
};

/// The print layout of a report.
struct ReportLayout {
    QString name;            // the template of fixed-column reports ("车辆出车报表")
    int numbered = 0;        // result-built: "报表N" for N visible columns up to this many
    bool keepBeyond = false; // beyond `numbered`: keep the previous layout (else the last)
};

/// What a report screen is.
struct ReportConfig {
    QString formName;  // "FrQCLCC" ("Gridini/FrQCLCC.ini")
    QString caption;   // "车辆出车报表"
    QString printCode; // "080102"; empty: printing asks no authority
    QString procedure; // "prQCLCC_Sel"
    QList<ReportFilter> filters;
    /// The procedure's arguments in order: filter object names, "EBedt", "EEndt" and
    /// "User" (the signed-in user's identifier).
    QStringList args;
    bool checkDates = true; // refuse a query with an unreadable period
    /// Fixed columns; empty: one column per result column, `builtWidth` wide.
    QList<GridColumn> columns;
    int builtWidth = 90;
    QString countFormat = QStringLiteral("总计:%1条");
    ReportLayout layout;
    enum class Range { Period, Caption, None, YearMonth };
    Range range = Range::Period; // "查询日期:…至…", the caption, nothing, "2013年3月油卡使用汇总表"
    bool queryOnOpen = false;
    bool queryOnChange = false;     // the first date, card, year or month changed
    bool refreshClears = true;      // refresh empties the lookup boxes before it queries
    bool emptyPrintRefused = false; // "无数据可打印!" also for an empty result
    bool summaryButtons = false;    // 查找[F3], 打印[F11], 退出[F4] and no refresh
    ReportChartSpec chart;
};

/// The report screen. A report passes its config to the constructor; the main window
/// creates it through the screen registry (`ReportScreenFactory`).
class TReportScreen : public QWidget {
    Q_OBJECT
public:
    explicit TReportScreen(ReportConfig config, QWidget* parent = nullptr);
    ~TReportScreen() override;

    const ReportConfig& Config() const { return config_; }

    TDateEdit* EBedt = nullptr; // with a period
    TDateEdit* EEndt = nullptr;
    QSpinBox* EYear = nullptr;   // with a year
    QComboBox* EMonth = nullptr; // with a month
    QToolButton* SbQuery = nullptr;
    QToolButton* Sbrefresh = nullptr; // null with the summary buttons
    QToolButton* SbPrint = nullptr;
    QToolButton* SbHelp = nullptr;
    QToolButton* SbClose = nullptr;
    QToolButton* SbChart = nullptr; // shows or hides the chart
    TQkGrid* cxGrid1 = nullptr;
    TReportChart* Chart = nullptr;

    /// The lookup box of that object name ("ECPH"); nullptr when the report has none.
    TLookupEdit* Lookup(const QString& objectName) const;
    /// The rows of the last query.
    ClientDataset& ADOQuery1() { return cxGrid1->dataset(); }

    /// The statement a query runs: the procedure and its quoted arguments; a `month` (1 to
    /// 12) in place of the month box's.
    QString Statement(int month = 0) const;

    void SbQueryClick();
    void SbrefreshClick();
    void SbPrintClick();
    void SbHelpClick();
    void SbCloseClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildFilters(QWidget* panel, QHBoxLayout* row);
    void BuildButtons(QHBoxLayout* row, QToolBar* bar);
    /// Columns of a result-built report: one per result column.
    void BuildColumns();
    /// The print layout for the columns shown.
    void ChooseLayout();
    QString PrintRange() const;
    /// A monthly chart: the year's months queried alike, each month's rows under the grid's
    /// filter summed.
    void UpdateMonthlyChart();
    QToolButton* KeyTarget(int key) const;

    ReportConfig config_;
    QList<TLookupEdit*> lookups_;
    QSplitter* splitter_ = nullptr;
    QTimer* changed_ = nullptr;
    TQkGrid* monthGrid_ = nullptr; // a month's rows under the filter, never shown
    bool queried_ = false;
    bool layoutSaved_ = false;
};

/// The registry entry of a report screen class: a page.
template <typename Screen> ScreenFactory ReportScreenFactory() {
    ScreenFactory factory;
    factory.kind = ScreenKind::Page;
    factory.create = [](QWidget* parent) -> QWidget* { return new Screen(parent); };
    return factory;
}

} // namespace fleet::client
