/*
 * Builds and runs one report screen from a ReportConfig: a panel of filter boxes and tool buttons,
 * then a grid and a chart in a vertical splitter. A query turns the filters into a procedure
 * statement, runs it through DM into the grid's dataset, and then refreshes the built columns and
 * the monthly chart. The config decides which boxes, buttons, column layout, print range and chart
 * appear. Function keys reach the buttons through one event filter, which is installed on the
 * page, the grid view and every filter box. The grid's column layout is restored at construction
 * and saved at close, or in the destructor when that save did not succeed.
 */
#include "ReportScreen.h"

#include "AboutBox.h"
#include "DateEdit.h"
#include "FrQuery.h"
#include "HelpWindow.h"
#include "ListScreen.h"
#include "LookupEdit.h"
#include "QkPrint.h"
#include "Session.h"
#include "UnDM.h"
#include "common/PickerCatalogue.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace fleet::client {

namespace {

// Maps a lookup filter kind to its picker; Unit uses the UnitNew picker. FuelCard, and any kind
// not listed, falls to FuelCardInUse, though BuildFilters never passes Period, Year or Month here.
Picker PickerOf(ReportFilter::Kind kind) {
    switch (kind) {
    case ReportFilter::Vehicle:
        return Picker::Vehicle;
    case ReportFilter::Unit:
        return Picker::UnitNew;
    case ReportFilter::Department:
        return Picker::Department;
    case ReportFilter::Driver:
        return Picker::Driver;
    case ReportFilter::RepairItem:
        return Picker::RepairItem;
    default:
        return Picker::FuelCardInUse;
    }
}

/// A date box as an argument: "YYYY-MM-DD", an empty or unreadable box as day zero.
QString DateArgument(const TDateEdit* box) {
    // Reaches the procedure even when the box is empty or unreadable, because checkDates is off
    // for some reports.
    return TextToDate(box->text()).toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// Filters must be built before the buttons and before the focus proxy, timers and start values
// below, since those read EBedt, EYear, EMonth and lookups_.
TReportScreen::TReportScreen(ReportConfig config, QWidget* parent)
    : QWidget(parent), config_(std::move(config)) {
    setObjectName(config_.formName);
    setWindowTitle(config_.caption);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QFrame* panel = ToolbarPanel(this);
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(6, 3, 6, 2);
    rows->setSpacing(1);
    auto* search = new QHBoxLayout;
    search->setContentsMargins(2, 0, 0, 0);
    search->setSpacing(4);
    rows->addLayout(search);
    auto* bar = new QToolBar(panel);
    bar->setObjectName(QStringLiteral("ListToolBar"));
    bar->setFloatable(false);
    bar->setMovable(false);
    bar->setIconSize(QSize(16, 16));
    rows->addWidget(bar);
    BuildFilters(panel, search);
    BuildButtons(search, bar);
    layout->addWidget(panel);

    cxGrid1 = new TQkGrid(this);
    cxGrid1->setHint(config_.caption);
    cxGrid1->setHelpKeyword(config_.layout.name);
    cxGrid1->setCountFormat(config_.countFormat);
    if (!config_.columns.isEmpty()) {
        cxGrid1->setColumns(config_.columns);
        // Only fixed-column reports keep a saved layout; result-built ones get new columns on each
        // query.
        cxGrid1->restoreLayout(TQkGrid::LayoutFile(config_.formName));
    } else {
        cxGrid1->setTag(1);
    }
    Chart = new TReportChart(config_.chart, this);
    Chart->Bind(cxGrid1);
    // With a monthly chart, changing the grid's filter re-runs all twelve month queries, so the
    // chart follows the rows shown.
    if (config_.chart.kind == ReportChartSpec::Monthly)
        connect(cxGrid1, &TQkGrid::filterChanged, this,
                [this] { Guarded(this, [this] { UpdateMonthlyChart(); }); });
    Chart->setVisible(config_.chart.kind != ReportChartSpec::None);
    // The chart goes into the print and the exports as it is shown: not when hidden.
    cxGrid1->setPicture([this] { return SbChart->isChecked() ? Chart->Picture() : QImage(); });

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("ReportSplitter"));
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(cxGrid1);
    splitter_->addWidget(Chart);
    splitter_->setStretchFactor(0, 3);
    splitter_->setStretchFactor(1, 2);
    // Room for bars and their labels also in a small window.
    Chart->setMinimumHeight(220);
    cxGrid1->setMinimumHeight(160);
    layout->addWidget(splitter_, 1);

    QTableView* view = cxGrid1->view();
    view->installEventFilter(this);
    installEventFilter(this); // keys that reach the page itself
    // Focus starts in the first lookup box, or in the grid when the report has none.
    setFocusProxy(lookups_.isEmpty() ? static_cast<QWidget*>(view) : lookups_.first());

    // Opening: the business date's month; the card summary the clock's year and month.
    if (EBedt) {
        // These start values are set before the change timer exists, so they schedule no query.
        EBedt->setDate(BusinessMonthEdge(false));
        EEndt->setDate(BusinessMonthEdge(true));
    }
    if (EYear) EYear->setValue(QDate::currentDate().year());
    // The month box's index is month minus one: March selects index 2, whose item data is 3.
    if (EMonth) EMonth->setCurrentIndex(QDate::currentDate().month() - 1);

    if (config_.queryOnChange) {
        // Typing in a box changes it once per key: one query when the typing pauses.
        changed_ = new QTimer(this);
        changed_->setSingleShot(true);
        // Each change restarts the single-shot timer, so a query runs only once no change has come
        // for 300 ms. Only the first date, year, month and the lookup named "EYKH" are wired.
        changed_->setInterval(300);
        connect(changed_, &QTimer::timeout, this, [this] { SbQueryClick(); });
        const auto later = [this] { changed_->start(); };
        if (EBedt) connect(EBedt, &QLineEdit::textChanged, this, later);
        if (EYear) connect(EYear, &QSpinBox::valueChanged, this, later);
        if (EMonth) connect(EMonth, &QComboBox::currentIndexChanged, this, later);
        for (TLookupEdit* edit : std::as_const(lookups_))
            if (edit->objectName() == u"EYKH") connect(edit, &QLineEdit::textChanged, this, later);
    }
}

// layoutSaved_ is true only when closeEvent's save succeeded; otherwise the save is tried again
// here.
TReportScreen::~TReportScreen() {
    if (!layoutSaved_ && !config_.columns.isEmpty())
        cxGrid1->saveLayout(TQkGrid::LayoutFile(config_.formName));
}

// Each filter adds its caption label, its box or boxes, and 8 pixels of space, left to right in
// config order.
void TReportScreen::BuildFilters(QWidget* panel, QHBoxLayout* row) {
    for (const ReportFilter& filter : std::as_const(config_.filters)) {
        row->addWidget(new QLabel(filter.caption, panel));
        switch (filter.kind) {
        case ReportFilter::Period: {
            // The period's boxes always take the names EBedt and EEndt, whatever the filter's
            // objectName is, because Statement matches those fixed names.
            EBedt = new TDateEdit(panel);
            EBedt->setObjectName(QStringLiteral("EBedt"));
            EEndt = new TDateEdit(panel);
            EEndt->setObjectName(QStringLiteral("EEndt"));
            for (TDateEdit* box : {EBedt, EEndt}) {
                box->setFixedWidth(112);
                box->installEventFilter(this);
            }
            row->addWidget(EBedt);
            row->addWidget(new QLabel(QStringLiteral("至"), panel));
            row->addWidget(EEndt);
            break;
        }
        case ReportFilter::Year:
            EYear = new QSpinBox(panel);
            EYear->setObjectName(filter.objectName);
            EYear->setRange(1990, 9999);
            EYear->setFixedWidth(80);
            EYear->installEventFilter(this);
            row->addWidget(EYear);
            break;
        case ReportFilter::Month:
            EMonth = new QComboBox(panel);
            EMonth->setObjectName(filter.objectName);
            for (int m = 1; m <= 12; ++m)
                EMonth->addItem(QStringLiteral("%1月").arg(m), m);
            EMonth->installEventFilter(this);
            row->addWidget(EMonth);
            break;
        default: {
            auto* edit = new TLookupEdit(panel);
            edit->setObjectName(filter.objectName);
            UsePicker(edit, PickerOf(filter.kind));
            if (!filter.widths.isEmpty()) {
                // Wraps the configure that UsePicker installed, so the catalogue's setup still
                // runs and only ColWidths is replaced.
                auto configure = edit->configure;
                const QString widths = filter.widths;
                edit->configure = [configure, widths](TFrQuery& picker) {
                    if (configure) configure(picker);
                    picker.ColWidths = widths;
                };
            }
            edit->setFixedWidth(filter.kind == ReportFilter::Vehicle ? 110 : 140);
            edit->installEventFilter(this);
            lookups_.append(edit);
            row->addWidget(edit);
            break;
        }
        }
        row->addSpacing(8);
    }
}

void TReportScreen::BuildButtons(QHBoxLayout* row, QToolBar* bar) {
    // The filters have the first row to themselves, so that they fit a 1024-wide window.
    row->addStretch(1);
    // Summary reports use other object names and captions, print with F11, and have no refresh
    // button, so Sbrefresh stays null.
    const bool summary = config_.summaryButtons;
    const auto add = [&](const QString& name, const QString& caption, const QString& glyph) {
        QToolButton* b = ToolbarButton(bar, name, caption, glyph);
        bar->addWidget(b);
        return b;
    };
    SbQuery = add(summary ? QStringLiteral("BtnQuery") : QStringLiteral("SbQuery"),
                  summary ? QStringLiteral("查找[F3]") : QStringLiteral("查询[F3]"),
                  QStringLiteral("查"));
    connect(SbQuery, &QToolButton::clicked, this, [this] { SbQueryClick(); });
    if (!summary) {
        Sbrefresh =
            add(QStringLiteral("Sbrefresh"), QStringLiteral("刷新[F5]"), QStringLiteral("刷"));
        connect(Sbrefresh, &QToolButton::clicked, this, [this] { SbrefreshClick(); });
    }
    bar->addSeparator();
    SbPrint = add(summary ? QStringLiteral("Btnprint") : QStringLiteral("SbPrint"),
                  summary ? QStringLiteral("打印[F11]") : QStringLiteral("打印[F12]"),
                  QStringLiteral("印"));
    SbChart = add(QStringLiteral("SbChart"), QStringLiteral("图表"), QStringLiteral("图"));
    SbChart->setCheckable(true);
    // The chart button starts checked, and is visible only when the report has a chart.
    SbChart->setChecked(config_.chart.kind != ReportChartSpec::None);
    SbChart->setVisible(config_.chart.kind != ReportChartSpec::None);
    SbChart->setToolTip(QStringLiteral("显示或隐藏图表；显示时图表随表格打印和导出"));
    bar->addSeparator();
    SbHelp = add(QStringLiteral("SbHelp"), QStringLiteral("帮助[F1]"), QStringLiteral("?"));
    SbClose = add(summary ? QStringLiteral("BtnClose") : QStringLiteral("SbClose"),
                  QStringLiteral("退出[F4]"), QStringLiteral("退"));
    connect(SbPrint, &QToolButton::clicked, this, [this] { SbPrintClick(); });
    connect(SbChart, &QToolButton::toggled, this, [this](bool on) { Chart->setVisible(on); });
    connect(SbHelp, &QToolButton::clicked, this, [this] { SbHelpClick(); });
    connect(SbClose, &QToolButton::clicked, this, [this] { SbCloseClick(); });
}

// Linear search over the lookup boxes in filter order; the first box with that name wins.
TLookupEdit* TReportScreen::Lookup(const QString& objectName) const {
    for (TLookupEdit* edit : lookups_)
        if (edit->objectName() == objectName) return edit;
    return nullptr;
}

// ---- query -----------------------------------------------------------------------------------

QString TReportScreen::Statement(int month) const {
    // Arguments follow config_.args, not the filter order. "User", "EBedt" and "EEndt" are checked
    // before the year, month and lookup names. A name matching nothing is a config error and
    // throws. For VehicleFilters the result is "prQCLCC_Sel " and then the unit, plate, two dates
    // and user, each passed through QuotedArg and joined by commas.
    QStringList args;
    for (const QString& arg : config_.args) {
        if (arg == u"User")
            args.append(QuotedArg(LoginUserID.trimmed()));
        else if (arg == u"EBedt")
            args.append(QuotedArg(DateArgument(EBedt)));
        else if (arg == u"EEndt")
            args.append(QuotedArg(DateArgument(EEndt)));
        else if (EYear && arg == EYear->objectName())
            args.append(QuotedArg(QString::number(EYear->value())));
        else if (EMonth && arg == EMonth->objectName())
            args.append(
                QuotedArg(month > 0 ? QString::number(month) : EMonth->currentData().toString()));
        else if (const TLookupEdit* edit = Lookup(arg))
            args.append(QuotedArg(edit->text().trimmed()));
        else
            throw std::logic_error("report argument without a filter");
    }
    return config_.procedure + QLatin1Char(' ') + args.join(QLatin1Char(','));
}

void TReportScreen::SbQueryClick() {
    // Stops a pending timer so that a click and a timeout do not run the same query twice.
    if (changed_) changed_->stop();
    // Set before the date checks, so a refused first query still keeps showEvent from querying
    // again.
    queried_ = true;
    // Date checks only apply to reports with a period; a date at or before day zero is refused
    // before anything is sent.
    if (config_.checkDates && EBedt) {
        if (TextToDate(EBedt->text()) <= DayZero()) {
            ShowInfo(this, QStringLiteral("起始日期无效,请重新选择！"));
            return;
        }
        if (TextToDate(EEndt->text()) <= DayZero()) {
            ShowInfo(this, QStringLiteral("截止日期无效,请重新选择！"));
            return;
        }
    }
    Guarded(this, [this] {
        if (!DM) throw std::runtime_error(QStringLiteral("未连接应用服务器").toStdString());
        DM->QueryData(Statement(), ADOQuery1());
        // Result-built reports rebuild their columns after every query, because the result's
        // columns may differ.
        if (config_.columns.isEmpty()) BuildColumns();
        if (cxGrid1->rowCount() > 0) cxGrid1->setCurrentRow(0);
        if (config_.chart.kind == ReportChartSpec::Monthly) UpdateMonthlyChart();
    });
}

// The hidden grid is created on first use and then reused. It takes cxGrid1's filter, so each
// month's sums count only rows that the user's filter keeps.
void TReportScreen::UpdateMonthlyChart() {
    if (!monthGrid_) {
        monthGrid_ = new TQkGrid(this);
        monthGrid_->hide();
    }
    monthGrid_->setFilter(cxGrid1->filter());
    ChartData data;
    for (const QString& alias : config_.chart.values) {
        data.series.append(alias);
        data.values.append(QList<double>());
    }
    ClientDataset& rows = monthGrid_->dataset();
    // Twelve queries, one per month. With the values {加油金额, 充值金额} this gives two series of twelve
    // sums under the categories "1月" to "12月".
    for (int month = 1; month <= 12; ++month) {
        DM->QueryData(Statement(month), rows);
        data.categories.append(QStringLiteral("%1月").arg(month));
        for (qsizetype s = 0; s < config_.chart.values.size(); ++s) {
            // An alias missing from the month's result gives index -1, so the loop below is
            // skipped and that month sums to 0.
            const int column = rows.fieldIndex(config_.chart.values[s]);
            double sum = 0;
            for (int r = 0; column >= 0 && r < monthGrid_->rowCount(); ++r)
                sum += rows.value(monthGrid_->sourceRow(r), column).toDouble();
            data.values[s].append(sum);
        }
    }
    Chart->SetData(std::move(data));
}

// Each result column is builtWidth wide; numeric columns are summed in the footer with the "0.00"
// format.
void TReportScreen::BuildColumns() {
    const ClientDataset& data = ADOQuery1();
    QList<GridColumn> columns;
    for (int c = 0; c < data.columnCount(); ++c) {
        const bool numeric = data.isNumeric(c);
        columns.append({data.fieldName(c),
                        {},
                        config_.builtWidth,
                        true,
                        numeric,
                        numeric ? QStringLiteral("0.00") : QString()});
    }
    cxGrid1->setColumns(columns);
    // The count stands under a first column that is no figure.
    const bool first = data.columnCount() > 0 && !data.isNumeric(0);
    // This replaces the config's count format: the count shows only when the first column is not
    // numeric, and is blank otherwise.
    cxGrid1->setCountFormat(first ? QStringLiteral("总计：%1条") : QString());
}

void TReportScreen::SbrefreshClick() {
    // With refreshClears off, as for the card record report, refresh only re-queries with the
    // boxes as they are.
    if (config_.refreshClears)
        for (TLookupEdit* edit : std::as_const(lookups_)) {
            edit->clear();
            edit->setHelpKeyword({});
        }
    SbQueryClick();
}

// ---- print -----------------------------------------------------------------------------------

QString TReportScreen::PrintRange() const {
    // Period needs a period filter, and YearMonth needs both the year and month boxes, because the
    // boxes are read without a null check.
    switch (config_.range) {
    case ReportConfig::Range::Period:
        return QStringLiteral("查询日期:") + EBedt->text() + QStringLiteral("至") + EEndt->text();
    case ReportConfig::Range::Caption:
        return config_.caption;
    case ReportConfig::Range::None:
        return {};
    case ReportConfig::Range::YearMonth:
        return QString::number(EYear->value()) + QStringLiteral("年") + EMonth->currentText() +
               QStringLiteral("油卡使用汇总表");
    }
    return {};
}

// The print layout is chosen through the grid's help keyword, which the constructor first set to
// layout.name. With most = 11 and 7 visible columns the result is "报表7"; 0 columns gives "报表1".
// With 14 columns and keepBeyond, the keyword set before is kept; without keepBeyond and most = 8,
// the result is "报表8".
void TReportScreen::ChooseLayout() {
    const int most = config_.layout.numbered;
    if (most <= 0) return;
    const auto columns = static_cast<int>(cxGrid1->visibleColumns().size());
    if (columns > most && config_.layout.keepBeyond) return;
    cxGrid1->setHelpKeyword(QStringLiteral("报表%1").arg(std::clamp(columns, 1, most)));
}

void TReportScreen::SbPrintClick() {
    // Only reports with a print code ask for permission.
    if (!config_.printCode.isEmpty() && !Permitted(this, config_.printCode)) return;
    const ClientDataset& data = ADOQuery1();
    // With emptyPrintRefused, an empty result is refused as well. Without it, an empty but active
    // result still goes on to print.
    if (config_.emptyPrintRefused && (!data.isActive() || data.isEmpty())) {
        ShowInfo(this, QStringLiteral("无数据可打印!"));
        return;
    }
    if (!data.isActive()) {
        ShowInfo(this, QStringLiteral("请先查询数据后再打印!"));
        return;
    }
    QkPrint1().PrintRange = PrintRange();
    ChooseLayout();
    // The chart as the grid shows it now, not as a pending redraw would.
    Chart->Rebuild();
    Guarded(this, [this] { QkPrint1().ShowPrintManager(*cxGrid1, this); });
}

void TReportScreen::SbHelpClick() {
    ShowHelpTopic(windowTitle());
}

// Inside an MDI area the sub-window is closed, so its frame goes too. Otherwise the page closes
// itself.
void TReportScreen::SbCloseClick() {
    if (auto* child = qobject_cast<QMdiSubWindow*>(parentWidget()))
        child->close();
    else
        close();
}

// ---- keys and events -------------------------------------------------------------------------

QToolButton* TReportScreen::KeyTarget(int key) const {
    // Summary reports print with F11, the others with F12.
    const int printKey = config_.summaryButtons ? Qt::Key_F11 : Qt::Key_F12;
    // F5 maps to Sbrefresh, which is null on summary screens.
    return FunctionKeyButton(key, {{Qt::Key_F1, SbHelp},
                                   {Qt::Key_F3, SbQuery},
                                   {Qt::Key_F4, SbClose},
                                   {Qt::Key_F5, Sbrefresh},
                                   {printKey, SbPrint}});
}

bool TReportScreen::eventFilter(QObject* watched, QEvent* event) {
    // A function key that ScreenFunctionKey handles is consumed here; every other event goes on to
    // the watched object.
    if (ScreenFunctionKey(event, [this](int key) { return KeyTarget(key); })) return true;
    return QWidget::eventFilter(watched, event);
}

void TReportScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The automatic query runs only on the first show; later shows leave the current result in
    // place.
    if (config_.queryOnOpen && !queried_) SbQueryClick();
}

void TReportScreen::closeEvent(QCloseEvent* event) {
    // The save's result decides whether the destructor saves again.
    if (!config_.columns.isEmpty())
        layoutSaved_ = cxGrid1->saveLayout(TQkGrid::LayoutFile(config_.formName));
    QWidget::closeEvent(event);
}

} // namespace fleet::client
