/*
 * Shows the reminders that fall due within a chosen number of days, loaded through prTDQTX_Sel and
 * reloaded by the timer, the query button, Enter in the keyword box and a change of the day count.
 * Each load remembers the current row by its four key fields and the scroll position, and restores
 * both on the new rows. A delegate colours every row by its hidden 天数 value. A double-click stops
 * the timer and opens the renewal dialog chosen by the row's Type; the list is reloaded only when
 * that dialog reports a save.
 */
#include "FrDQTX.h"

#include "HelpWindow.h"
#include "ListScreen.h"
#include "LookupEdit.h"
#include "QkGrid.h"
#include "QkPrint.h"
#include "Session.h"
#include "UnDM.h"
#include "archive/FrJCSJ.h"
#include "archive/FrJZNJ.h"
#include "costs/CostScreens.h"
#include "repair/RepairRenewals.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace fleet::client {

namespace {

// Milliseconds between automatic reloads; LoadData restarts the timer after each successful load.
constexpr int kRefreshMs = 9000;
// Upper bound of the day spin box; the stored system default is clamped into 0..kMaxDays before it
// is shown.
constexpr int kMaxDays = 200;

/// Delphi's TColor 1480431 is $BBGGRR: red EF, green 96, blue 16.
QColor FromTColor(int bgr) {
    return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
}

/// Paints a row's text in the colour of its days left.
class DaysDelegate : public QStyledItemDelegate {
public:
    // The grid is both the Qt parent and the source of the dataset read on every paint.
    DaysDelegate(TQkGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const ClientDataset& data = grid_->dataset();
        // Looked up by name on every paint, so the colour follows the hidden 天数 column wherever
        // the layout puts it.
        const int column = data.fieldIndex(u"天数");
        // The view row is mapped back to the dataset row, so sorting or filtering in the grid
        // keeps each colour on its own record.
        const int row = grid_->sourceRow(index.row());
        if (column < 0 || row < 0) return;
        const QColor colour = TFrDQTX::DaysColour(int(data.value(row, column).toLongLong()));
        option->palette.setColor(QPalette::Text, colour);
        // Selected rows get white text on a slightly darker shade of the row colour, so the band
        // stays visible under the selection.
        option->palette.setColor(QPalette::HighlightedText, Qt::white);
        option->palette.setColor(QPalette::Highlight, colour.darker(110));
    }

private:
    TQkGrid* grid_;
};

/// What identifies a reminder across loads.
QString RowKey(const ClientDataset& data, int row) {
    // Joined with newlines, so a row is found again after a reload even when the rows come back in
    // another order.
    return data.text(row, u"Type") + QLatin1Char('\n') + data.text(row, u"编号") +
           QLatin1Char('\n') + data.text(row, u"提醒类别") + QLatin1Char('\n') +
           data.text(row, u"提醒项目");
}

/// The driver record for editing; true once it is closed, whatever happened in it.
bool EditDriver(QWidget* parent, const QString& code) {
    // Without authority 030202 the list is not reloaded.
    if (!Permitted(parent, QStringLiteral("030202"))) return false;
    TFrJCSJAdd dialog(parent);
    // A code that cannot be loaded opens nothing and returns false.
    if (!dialog.LoadData(code)) return false;
    dialog.SbEditClick();
    dialog.exec();
    return true;
}

/// The next licence inspection of the driver, on the business date.
bool RenewInspection(QWidget* parent, const QString& driver) {
    // Returns true only when the dialog ends with mrOk; a cancelled inspection leaves the list as
    // it was.
    if (!Permitted(parent, QStringLiteral("030501"))) return false;
    TFrJZNJAdd dialog(parent);
    dialog.StartAdd(QStringLiteral("TJZNJ"));
    // The driver is taken from the row's 提醒项目 text and resolved in the lookup before the dialog
    // opens.
    dialog.EJSY->setText(driver.trimmed());
    Guarded(&dialog, [&dialog] { dialog.EJSY->Resolve(); });
    return dialog.exec() == mrOk;
}

} // namespace

ScreenFactory TFrDQTX::Factory() {
    ScreenFactory factory;
    factory.kind = ScreenKind::Page;
    factory.create = [](QWidget* parent) -> QWidget* { return new TFrDQTX(parent); };
    return factory;
}

TFrDQTX::TFrDQTX(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FrDQTX"));
    setWindowTitle(QStringLiteral("到期提醒"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QFrame* panel = ToolbarPanel(this);
    auto* bar = new QHBoxLayout(panel);
    bar->setContentsMargins(8, 6, 8, 6);
    bar->addWidget(new QLabel(QStringLiteral("关键字:"), panel));
    EQuery = new QLineEdit(panel);
    EQuery->setObjectName(QStringLiteral("EQuery"));
    EQuery->setPlaceholderText(QStringLiteral("查询关键字：'提醒类别'"));
    EQuery->setToolTip(EQuery->placeholderText());
    EQuery->setMinimumWidth(180);
    bar->addWidget(EQuery);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("未来"), panel));
    ETXDay = new QSpinBox(panel);
    ETXDay->setObjectName(QStringLiteral("ETXDay"));
    ETXDay->setRange(0, kMaxDays);
    bar->addWidget(ETXDay);
    bar->addWidget(new QLabel(QStringLiteral("天内到期提醒"), panel));
    SbQuery = ToolbarButton(panel, QStringLiteral("SbQuery"), QStringLiteral("查询"),
                            QStringLiteral("查"));
    SbPrint = ToolbarButton(panel, QStringLiteral("SbPrint"), QStringLiteral("打印"),
                            QStringLiteral("印"));
    bar->addWidget(SbQuery);
    bar->addWidget(SbPrint);
    bar->addStretch(1);
    auto* legend = new QLabel(panel);
    legend->setText(QStringLiteral("<span style='color:%1'>■ 5天以上</span>&nbsp;&nbsp;"
                                   "<span style='color:%2'>■ 4～5天</span>&nbsp;&nbsp;"
                                   "<span style='color:%3'>■ 3天内及已过期</span>")
                        .arg(DaysColour(6).name(), DaysColour(5).name(), DaysColour(3).name()));
    bar->addWidget(legend);
    layout->addWidget(panel);

    cxGrid1 = new TQkGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    QList<GridColumn> columns;
    // Each entry is alias, default width and visibility; 天数, Type and 编号 are loaded but hidden
    // because the delegate, RowKey and the double-click read them.
    for (const auto& [alias, width, visible] : {std::tuple{u"提醒类别", 100, true},
                                                {u"单位", 120, true},
                                                {u"部门", 100, true},
                                                {u"提醒项目", 200, true},
                                                {u"到期", 90, true},
                                                {u"说明", 360, true},
                                                {u"天数", 60, false},
                                                {u"Type", 40, false},
                                                {u"编号", 80, false}})
        columns.append({QString::fromUtf16(alias), {}, width, visible, false});
    cxGrid1->setColumns(columns);
    // Restored after setColumns, so a layout saved by closeEvent overrides these defaults.
    cxGrid1->restoreLayout(TQkGrid::LayoutFile(QStringLiteral("FrDQTX")));
    cxGrid1->setHelpKeyword(QStringLiteral("到期提醒"));
    cxGrid1->setHint(QStringLiteral("到期提醒"));
    cxGrid1->view()->setItemDelegate(new DaysDelegate(cxGrid1));
    layout->addWidget(cxGrid1, 1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kRefreshMs);

    connect(Timer1, &QTimer::timeout, this, [this] { Reload(); });
    connect(SbQuery, &QToolButton::clicked, this, [this] { Reload(); });
    connect(EQuery, &QLineEdit::returnPressed, this, [this] { Reload(); });
    // The shown_ guard keeps showEvent's initial setValue from starting a second load.
    connect(ETXDay, &QSpinBox::valueChanged, this, [this] {
        if (shown_) Reload();
    });
    connect(SbPrint, &QToolButton::clicked, this, [this] { SbPrintClick(); });
    connect(cxGrid1, &TQkGrid::rowDoubleClicked, this, [this] { cxGrid1DblClick(); });
}

QColor TFrDQTX::DaysColour(int days) {
    // Worked bands: 6 and more are green, 4 and 5 take the converted TColor, 3, 0 and negative
    // counts (overdue) are red; the legend samples 6, 5 and 3 for that reason.
    if (days > 5) return QColor(0x00, 0x80, 0x00);
    if (days >= 4) return FromTColor(1480431);
    return QColor(0xd0, 0x10, 0x10);
}

void TFrDQTX::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show loads; later shows keep the rows and the timer as they are.
    if (shown_) return;
    // The value is set before shown_ becomes true, and this first load uses an empty keyword.
    ETXDay->setValue(std::clamp(SysParams.SysTXDay, 0, kMaxDays));
    shown_ = true;
    LoadData(ETXDay->value(), QString());
}

void TFrDQTX::Reload() {
    LoadData(ETXDay->value(), EQuery->text().trimmed());
}

bool TFrDQTX::LoadData(int days, const QString& keyword) {
    ClientDataset& data = cxGrid1->dataset();
    // The current row and the scroll position are captured before the query replaces the dataset.
    const int current = cxGrid1->currentSourceRow();
    const QString selected = current >= 0 ? RowKey(data, current) : QString();
    const int scroll = cxGrid1->view()->verticalScrollBar()->value();
    // Arguments in order: keyword, business date as yyyy-MM-dd, the day count and the trimmed
    // login id, each quoted by QuotedArg.
    const QString sql = QStringLiteral(" prTDQTX_Sel ") + QuotedArg(keyword) + QLatin1Char(',') +
                        QuotedArg(BusinessDate.toString(QStringLiteral("yyyy-MM-dd"))) +
                        QLatin1Char(',') + QuotedArg(QString::number(days)) + QLatin1Char(',') +
                        QuotedArg(LoginUserID.trimmed());
    try {
        DM->QueryData(sql, data);
    } catch (const std::exception&) {
        // A failed query stops automatic reloads and closes the dataset, so the grid shows nothing
        // until the next manual load.
        Timer1->stop();
        data.close();
        return false;
    }
    // Runs only when a row was selected; when the key is no longer present, the grid's own current
    // row stays.
    for (int r = 0; !selected.isEmpty() && r < data.rowCount(); ++r)
        if (RowKey(data, r) == selected) {
            cxGrid1->setCurrentSourceRow(r);
            break;
        }
    // The old scroll value is reapplied even if the row count changed.
    cxGrid1->view()->verticalScrollBar()->setValue(scroll);
    Timer1->start();
    return true;
}

void TFrDQTX::cxGrid1DblClick() {
    const ClientDataset& data = cxGrid1->dataset();
    const int row = cxGrid1->currentSourceRow();
    if (!data.isActive() || row < 0) return;
    // A Type that is not listed below leaves reload false, so the timer only resumes.
    const int type = data.text(row, u"Type").trimmed().toInt();
    const QString code = data.text(row, u"编号").trimmed();
    // The refresh would replace the rows under an open dialog.
    const bool running = Timer1->isActive();
    Timer1->stop();
    bool reload = false;
    switch (type) {
    case 1:
        reload = RenewInsurance(this, code);
        break;
    case 2:
        reload = RenewMaintenance(this, code);
        break;
    case 3:
        reload = RenewSecondLevel(this, code);
        break;
    case 4:
        reload = RenewVehicleFee(this, code);
        break;
    case 5:
        reload = RenewLicence(this, code);
        break;
    case 9:
        reload = RenewDriverFee(this, code);
        break;
    case 12:
        reload = EditDriver(this, code);
        break;
    case 13:
        reload = RenewInspection(this, data.text(row, u"提醒项目"));
        break;
    default:
        break;
    }
    // Reload restarts the timer through LoadData; without a save the timer resumes only if it was
    // running before the double-click.
    if (reload)
        Reload();
    else if (running)
        Timer1->start();
}

void TFrDQTX::SbPrintClick() {
    // Nothing is printed before a successful load.
    if (!cxGrid1->dataset().isActive()) {
        ShowInfo(this, QStringLiteral("请先查询数据后再打印!"));
        return;
    }
    // The printout's range text carries the current day count.
    QkPrint1().PrintRange = QStringLiteral("未来%1天内到期").arg(ETXDay->value());
    Guarded(this, [this] { QkPrint1().ShowPrintManager(*cxGrid1, this); });
}

bool TFrDQTX::event(QEvent* event) {
    // Accepting F1 at the shortcut stage keeps it away from the frame's shortcuts, so
    // keyReleaseEvent receives it.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_F1) {
            key->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void TFrDQTX::closeEvent(QCloseEvent* event) {
    // Written to the same file the constructor restores from.
    cxGrid1->saveLayout(TQkGrid::LayoutFile(QStringLiteral("FrDQTX")));
    QWidget::closeEvent(event);
}

void TFrDQTX::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeats are ignored, so holding F1 opens help once.
    if (event->key() == Qt::Key_F1 && !event->isAutoRepeat()) {
        ShowHelpTopic(QStringLiteral("到期提醒"));
        return;
    }
    QWidget::keyReleaseEvent(event);
}

} // namespace fleet::client
