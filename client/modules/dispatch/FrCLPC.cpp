/*
 * Builds and runs the dispatch centre: a filter row and toolbar sit above a vertical splitter that
 * holds the order list (cxGrid2) and a lower list chosen by three radio buttons (cxGrid1).
 * RefreshList runs prTCLPC_Sel with the filters, repositions the upper list and then always calls
 * RefreshLower, so both lists reload together; RefreshLower alone handles radio and lower-date
 * changes. Each action checks its permission code, opens a dialog or runs a statement, and on
 * success reloads with the saved order's code so the list lands on it. The free entry points open
 * the same dialogs without the screen and reload an open centre through the screen registry.
 */
#include "FrCLPC.h"

#include "AboutBox.h"
#include "ClientDataset.h"
#include "DateEdit.h"
#include "DispatchKit.h"
#include "FrCLPCCC_ADD.h"
#include "HelpWindow.h"
#include "ListScreen.h"
#include "LookupEdit.h"
#include "QkGrid.h"
#include "QkPrint.h"
#include "ReportData.h"
#include "ReportDesigner.h"
#include "Session.h"
#include "UnDM.h"
#include "ValueCombo.h"
#include "common/ModuleCommon.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace fleet::client {

namespace {

const QString kFormName = QStringLiteral("FrCLPC");
const QString kOrderForm = QStringLiteral("车辆出车单");

// This reads the box's text, not its date, so the argument is whatever TextToDate makes of the
// typed text, formatted as yyyy-MM-dd.
QString DateArgument(const TDateEdit* box) {
    return TextToDate(box->text()).toString(QStringLiteral("yyyy-MM-dd"));
}

/// Reloads an open dispatch centre after a dialog opened elsewhere saved an order.
void ReloadOpenCentre(const QString& code) {
    // Does nothing when the registry has no open screen of that name, or when that screen is not a
    // TFrCLPC.
    if (auto* centre = qobject_cast<TFrCLPC*>(
            ScreenRegistry::Instance().OpenScreen(QStringLiteral("TFrCLPC"))))
        centre->RefreshList(code);
}

} // namespace

// The constructor builds the widgets first, then restores the saved grid layouts, fills the unit
// combo and wires the menus, buttons and key filters. It loads only the lower list, so the upper
// list stays empty until the first query or filter change.
TFrCLPC::TFrCLPC(QWidget* parent) : QWidget(parent) {
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("出车登记"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* panel = ToolbarPanel(this);
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(6, 3, 6, 2);
    rows->setSpacing(1);
    auto* filters = new QHBoxLayout;
    filters->setSpacing(4);
    rows->addLayout(filters);
    auto* bar = new QToolBar(panel);
    bar->setObjectName(QStringLiteral("ListToolBar"));
    bar->setIconSize(QSize(16, 16));
    rows->addWidget(bar);
    layout->addWidget(panel);

    EYCBedt = new TDateEdit(panel);
    EYCBedt->setObjectName(QStringLiteral("EYCBedt"));
    EYCBedt->setFixedWidth(118);
    EYCBedt->setDate(BusinessDate);
    EYCDW = new TValueCombo(panel);
    EYCDW->setObjectName(QStringLiteral("EYCDW"));
    EYCDW->setMinimumWidth(150);
    EYCMDD = new QLineEdit(panel);
    EYCMDD->setObjectName(QStringLiteral("EYCMDD"));
    EYCR = new QLineEdit(panel);
    EYCR->setObjectName(QStringLiteral("EYCR"));
    for (QLineEdit* e : {EYCMDD, EYCR})
        e->setFixedWidth(120);
    const auto label = [&](const QString& text, QWidget* box) {
        filters->addWidget(new QLabel(text, panel));
        filters->addWidget(box);
        filters->addSpacing(6);
    };
    label(QStringLiteral("用车日期:"), EYCBedt);
    label(QStringLiteral("用车单位:"), EYCDW);
    label(QStringLiteral("目的地:"), EYCMDD);
    label(QStringLiteral("用车人:"), EYCR);
    SbQuery =
        MakeButton(QStringLiteral("SbQuery"), QStringLiteral("查询[F3]"), QStringLiteral("查"));
    filters->addWidget(SbQuery);
    filters->addStretch(1);

    SbAdd = MakeButton(QStringLiteral("SbAdd"), QStringLiteral("车辆派车"), QStringLiteral("派"));
    SbEdit =
        MakeButton(QStringLiteral("SbEdit"), QStringLiteral("修改派车单"), QStringLiteral("改"));
    SbReturn =
        MakeButton(QStringLiteral("SbReturn"), QStringLiteral("车辆收车"), QStringLiteral("收"));
    Sbdelete = MakeButton(QStringLiteral("Sbdelete"), QStringLiteral("删除"), QStringLiteral("删"));
    SbPrint = MakeButton(QStringLiteral("SbPrint"), QStringLiteral("打印"), QStringLiteral("印"));
    SbDesign = MakeButton(QStringLiteral("SbDesign"), QStringLiteral("设计"), QStringLiteral("设"));
    SbHelp = MakeButton(QStringLiteral("SbHelp"), QStringLiteral("帮助[F1]"), QStringLiteral("?"));
    SbClose =
        MakeButton(QStringLiteral("SbClose"), QStringLiteral("退出[F4]"), QStringLiteral("退"));
    for (QToolButton* b : {SbAdd, SbEdit, SbReturn, Sbdelete})
        bar->addWidget(b);
    bar->addSeparator();
    for (QToolButton* b : {SbPrint, SbDesign})
        bar->addWidget(b);
    bar->addSeparator();
    for (QToolButton* b : {SbHelp, SbClose})
        bar->addWidget(b);

    auto* split = new QSplitter(Qt::Vertical, this);
    layout->addWidget(split, 1);
    auto* upper = new QWidget(split);
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->setSpacing(0);
    auto* upperTitle = new QLabel(QStringLiteral(" 派车单"), upper);
    upperTitle->setStyleSheet(QStringLiteral("font-weight: bold; padding: 3px;"));
    upperLayout->addWidget(upperTitle);
    cxGrid2 = new TQkGrid(upper);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    cxGrid2->setTag(1);
    cxGrid2->setHelpKeyword(QStringLiteral("派车单"));
    cxGrid2->setHint(QStringLiteral("派车单"));
    upperLayout->addWidget(cxGrid2, 1);

    auto* lower = new QWidget(split);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(0);
    auto* radios = new QHBoxLayout;
    radios->setContentsMargins(6, 3, 6, 3);
    RBToday = new QRadioButton(QStringLiteral("今日派车单"), lower);
    RBToday->setObjectName(QStringLiteral("RBToday"));
    RBOut = new QRadioButton(QStringLiteral("未收车辆"), lower);
    RBOut->setObjectName(QStringLiteral("RBOut"));
    RBReturned = new QRadioButton(QStringLiteral("今日收车单"), lower);
    RBReturned->setObjectName(QStringLiteral("RBReturned"));
    auto* group = new QButtonGroup(this);
    for (QRadioButton* rb : {RBToday, RBOut, RBReturned}) {
        group->addButton(rb);
        radios->addWidget(rb);
        radios->addSpacing(8);
    }
    RBToday->setChecked(true);
    radios->addWidget(new QLabel(QStringLiteral("日期:"), lower));
    EDT = new TDateEdit(lower);
    EDT->setObjectName(QStringLiteral("EDT"));
    EDT->setFixedWidth(118);
    EDT->setDate(BusinessDate);
    radios->addWidget(EDT);
    radios->addStretch(1);
    lowerLayout->addLayout(radios);
    cxGrid1 = new TQkGrid(lower);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setTag(1);
    cxGrid1->setHelpKeyword(QStringLiteral("出车登记"));
    cxGrid1->setHint(QStringLiteral("出车登记"));
    lowerLayout->addWidget(cxGrid1, 1);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    // `FormCreate`: the user's layouts, the unit filter, the lower list of today.
    cxGrid2->restoreLayout(TQkGrid::LayoutFile(kFormName + QStringLiteral("_2")));
    cxGrid1->restoreLayout(TQkGrid::LayoutFile(kFormName + QStringLiteral("_1")));
    Guarded(this, [this] {
        QList<ComboItem> units = ComboItems(4);
        // An empty first entry lets the unit filter be left blank; its text is then sent as an
        // empty argument.
        units.prepend({QString(), QString()});
        EYCDW->setItems(units, QString());
    });

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addAction(QStringLiteral("修改单据"), this, [this] { SbEditClick(); });
    PopupMenu2->addSeparator();
    PopupMenu2->addAction(QStringLiteral("删除"), this, [this] { SbdeleteClick(); });
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(QStringLiteral("打印"), this, [this] { PrintLower(false); });
    PopupMenu1->addAction(QStringLiteral("打印预览"), this, [this] { PrintLower(true); });
    // Each grid gets its own context menu at the clicked point. Its view is filtered too, so F1,
    // F3 and F4 work while a grid has focus.
    for (const auto& [grid, popup] :
         {std::pair{cxGrid2, PopupMenu2}, std::pair{cxGrid1, PopupMenu1}}) {
        QTableView* view = grid->view();
        QMenu* menu = popup;
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [view, menu](const QPoint& pos) {
            menu->exec(view->viewport()->mapToGlobal(pos));
        });
        view->installEventFilter(this);
    }
    // A double-click on an order goes straight to taking the vehicle back, with the same checks as
    // the toolbar button.
    connect(cxGrid2, &TQkGrid::rowDoubleClicked, this, [this] { SbReturnClick(); });

    connect(SbQuery, &QToolButton::clicked, this, [this] { RefreshList(); });
    connect(SbAdd, &QToolButton::clicked, this, [this] { SbAddClick(); });
    connect(SbEdit, &QToolButton::clicked, this, [this] { SbEditClick(); });
    connect(SbReturn, &QToolButton::clicked, this, [this] { SbReturnClick(); });
    connect(Sbdelete, &QToolButton::clicked, this, [this] { SbdeleteClick(); });
    connect(SbPrint, &QToolButton::clicked, this, [this] { SbPrintClick(); });
    connect(SbDesign, &QToolButton::clicked, this, [this] { SbDesignClick(); });
    connect(SbHelp, &QToolButton::clicked, this, [this] { ShowHelpTopic(windowTitle()); });
    connect(SbClose, &QToolButton::clicked, this, [this] { SbCloseClick(); });
    // A changed filter reloads the upper list; another radio button or day the lower one.
    connect(EYCBedt, &QLineEdit::editingFinished, this, [this] { RefreshList(); });
    connect(EYCDW, &QComboBox::activated, this, [this] { RefreshList(); });
    for (QLineEdit* e : {EYCMDD, EYCR})
        connect(e, &QLineEdit::returnPressed, this, [this] { RefreshList(); });
    connect(group, &QButtonGroup::buttonClicked, this, [this] { RefreshLower(); });
    connect(EDT, &QLineEdit::editingFinished, this, [this] { RefreshLower(); });
    // The screen and the text boxes get the key filter as well; the grids' views were added above.
    for (QWidget* w :
         {static_cast<QWidget*>(this), static_cast<QWidget*>(EYCBedt),
          static_cast<QWidget*>(EYCMDD), static_cast<QWidget*>(EYCR), static_cast<QWidget*>(EDT)})
        w->installEventFilter(this);
    // Loads today's dispatch orders: RBToday is checked and EDT is on the business date.
    RefreshLower();
}

// closeEvent sets layoutSaved_ only when both layouts were saved. Otherwise, or when the screen is
// destroyed without a close, both are saved here.
TFrCLPC::~TFrCLPC() {
    if (layoutSaved_) return;
    cxGrid2->saveLayout(TQkGrid::LayoutFile(kFormName + QStringLiteral("_2")));
    cxGrid1->saveLayout(TQkGrid::LayoutFile(kFormName + QStringLiteral("_1")));
}

ScreenFactory TFrCLPC::Factory() {
    ScreenFactory factory;
    factory.kind = ScreenKind::Page;
    factory.create = [](QWidget* parent) -> QWidget* { return new TFrCLPC(parent); };
    // The refresh hook uses only the third argument, the id to position on, and ignores the
    // second.
    factory.refreshList = [](QWidget* screen, const QString&, const QString& id) {
        if (auto* centre = qobject_cast<TFrCLPC*>(screen)) centre->RefreshList(id);
    };
    return factory;
}

QToolButton* TFrCLPC::MakeButton(const QString& name, const QString& caption,
                                 const QString& glyph) {
    return ToolbarButton(this, name, caption, glyph);
}

// ---- loading ---------------------------------------------------------------------------------

bool TFrCLPC::LoadGrid(TQkGrid& grid, const QString& sql, const QString& failure, int firstWidths) {
    try {
        // A missing data module is raised as an exception, so it reaches the user through the same
        // message as a failed query.
        if (!DM) throw std::runtime_error("no data module");
        DM->QueryData(sql, grid.dataset());
    } catch (const std::exception& e) {
        ShowInfo(this, ErrorText(e) + failure);
        return false;
    }
    // The columns follow the result: the first ones narrower, the rest 110 wide; a date
    // with its time needs more to be read whole.
    static const int kWidths[] = {100, 90, 90, 90, 100};
    // Worked widths with firstWidths 5: columns 0 to 4 take 100, 90, 90, 90 and 100, and column 5
    // onwards takes 110. A date-time column takes 135 wherever it stands. The lower list passes 0,
    // so all its columns are 110 except date-times. kWidths holds five entries, so firstWidths
    // must stay at most 5.
    const ClientDataset& data = grid.dataset();
    for (int c = 0; c < data.columnCount(); ++c) {
        const bool dateTime = data.fieldType(c) == ClientDataset::FieldType::DateTime;
        grid.view()->setColumnWidth(c, dateTime ? 135 : c < firstWidths ? kWidths[c] : 110);
    }
    return true;
}

bool TFrCLPC::RefreshList(const QString& id) {
    // The six arguments, in order, are: the literal "1", the use date, the destination, the user
    // of the vehicle, the unit text and the login user. Each is quoted by QuotedArg and the
    // results are joined with commas.
    const QStringList args{
        QStringLiteral("1"),    DateArgument(EYCBedt),          EYCMDD->text().trimmed(),
        EYCR->text().trimmed(), EYCDW->currentText().trimmed(), LoginUserID.trimmed()};
    QStringList quoted;
    for (const QString& a : args)
        quoted.append(QuotedArg(a));
    if (!LoadGrid(*cxGrid2, QStringLiteral("prTCLPC_Sel ") + quoted.join(QLatin1Char(',')),
                  QStringLiteral("信息刷新失败01！"), 5))
        return false;
    const ClientDataset& data = cxGrid2->dataset();
    // An empty id, an id not found in 编号, or a row the grid cannot make current
    // (setCurrentSourceRow false) all fall back to the first row.
    const int row = id.trimmed().isEmpty() ? -1 : data.locate(u"编号", id.trimmed());
    if (row < 0 || !cxGrid2->setCurrentSourceRow(row)) cxGrid2->setCurrentRow(0);
    // The result is the lower list's, so true means both lists loaded.
    return RefreshLower();
}

int TFrCLPC::LowerKind() const {
    // RBToday, or no button checked, gives 1.
    return RBOut->isChecked() ? 2 : RBReturned->isChecked() ? 3 : 1;
}

bool TFrCLPC::RefreshLower() {
    // Three quoted arguments: the kind, EDT's day and the login user.
    const QString sql = QStringLiteral("prTCLPCD_Sel ") + QuotedArg(QString::number(LowerKind())) +
                        QLatin1Char(',') + QuotedArg(DateArgument(EDT)) + QLatin1Char(',') +
                        QuotedArg(LoginUserID.trimmed());
    if (!LoadGrid(*cxGrid1, sql, QStringLiteral("信息刷新失败02！"), 0)) return false;
    cxGrid1->setCurrentRow(0);
    return true;
}

QString TFrCLPC::CurrentOrder() const {
    // A row of -1 gives an empty code, which each action reports as having no data.
    const int row = cxGrid2->currentSourceRow();
    return row < 0 ? QString() : cxGrid2->dataset().text(row, u"编号").trimmed();
}

bool TFrCLPC::CurrentReturned() const {
    const int row = cxGrid2->currentSourceRow();
    // Only the exact text 已收车 after trimming counts; any other status, or no current row, gives
    // false.
    return row >= 0 && cxGrid2->dataset().text(row, u"状态").trimmed() == QStringLiteral("已收车");
}

QString TFrCLPC::CurrentLowerOrder() const {
    const int row = cxGrid1->currentSourceRow();
    return row < 0 ? QString() : cxGrid1->dataset().text(row, u"编号").trimmed();
}

// ---- actions ---------------------------------------------------------------------------------

void TFrCLPC::SbAddClick() {
    // Adding and editing share permission 0504101. Mode 1 opens an empty dispatch, and on OK the
    // list reloads and lands on the new order.
    if (!Permitted(this, QStringLiteral("0504101"))) return;
    TFrCLPCCC_ADD dialog(this);
    dialog.EditMode = 1;
    if (dialog.exec() == mrOk) RefreshList(dialog.OrderCode());
}

void TFrCLPC::SbEditClick() {
    if (!Permitted(this, QStringLiteral("0504101"))) return;
    const QString code = CurrentOrder();
    if (code.isEmpty()) {
        ShowInfo(this, QStringLiteral("无数据可修改!"));
        return;
    }
    // A returned order is corrected in the trip records; the server says so too.
    if (CurrentReturned()) {
        ShowInfo(this, QStringLiteral("该派车单已收车，请在出车记录中修改！"));
        return;
    }
    TFrCLPCCC_ADD dialog(this);
    dialog.EditMode = 2;
    // When LoadOrder fails, the edit ends without showing the dialog.
    if (!dialog.LoadOrder(code)) return;
    if (dialog.exec() == mrOk) RefreshList(dialog.OrderCode());
}

void TFrCLPC::SbReturnClick() {
    // Taking a vehicle back needs 0504102 and uses the return dialog in mode 3. An order already
    // returned is refused below, so it cannot be returned twice.
    if (!Permitted(this, QStringLiteral("0504102"))) return;
    const QString code = CurrentOrder();
    if (code.isEmpty()) {
        ShowInfo(this, QStringLiteral("无用车派车单据!"));
        return;
    }
    if (CurrentReturned()) {
        ShowInfo(this, QStringLiteral("该派车单已收车，不能重复收车！"));
        return;
    }
    TFrCLPCSC_ADD dialog(this);
    dialog.EditMode = 3;
    if (!dialog.LoadOrder(code)) return;
    if (dialog.exec() == mrOk) RefreshList(dialog.OrderCode());
}

void TFrCLPC::SbdeleteClick() {
    if (!Permitted(this, QStringLiteral("0504104"))) return;
    const QString code = CurrentOrder();
    if (code.isEmpty()) {
        ShowInfo(this, QStringLiteral("无数据可删除!"));
        return;
    }
    if (!AskDelete(this, QStringLiteral("您确定要删除该用车申请单吗?"))) return;
    QStringList list{QStringLiteral("prTDeleteID :Op,:Code"), QStringLiteral("45"), code};
    // ExecListStatement leaves its outcome in ResultRocerd. Its message is shown whatever the
    // status, and only status -1 skips the reload.
    ExecListStatement(list);
    ShowInfo(this, ResultRocerd.Msg);
    // Without an id, the reload lands on the first row.
    if (ResultRocerd.Status != -1) RefreshList();
}

void TFrCLPC::SbPrintClick() {
    // Printing here, both lower-list prints and the designer all need 0504105.
    if (!Permitted(this, QStringLiteral("0504105"))) return;
    const QString code = CurrentOrder();
    if (code.isEmpty()) {
        ShowInfo(this, QStringLiteral("无数据可打印!"));
        return;
    }
    // The toolbar print always previews; the lower list's menu offers a direct print.
    PrintDispatchOrder(true, code, this);
}

void TFrCLPC::PrintLower(bool preview) {
    if (!Permitted(this, QStringLiteral("0504105"))) return;
    const QString code = CurrentLowerOrder();
    if (code.isEmpty()) {
        ShowInfo(this, QStringLiteral("无数据可打印!"));
        return;
    }
    PrintDispatchOrder(preview, code, this);
}

void TFrCLPC::SbDesignClick() {
    if (!Permitted(this, QStringLiteral("0504105"))) return;
    TQkPrint& printer = QkPrint1();
    const QString file = printer.TemplateFile(kOrderForm);
    // Without a template file for 车辆出车单, the button does nothing and shows no message.
    if (!QFileInfo::exists(file)) return;
    // The designer's preview shows the current order, when there is one.
    ClientDataset order;
    // With no current order or no data module, the dataset stays empty.
    const QString code = CurrentOrder();
    if (!code.isEmpty() && DM)
        Guarded(this,
                [&] { DM->QueryData(QStringLiteral("prQCLOuter_Sel ") + QuotedArg(code), order); });
    const ReportData data = ReportData::FromDataset(order);
    // The designer calls this filler for its previews: printer is captured by reference and data
    // by value. Each call fills the template with 制单人: followed by the printer's ZDR.
    TReportDesigner designer(
        file,
        [&printer, data](const QString& html) {
            return printer.FillTemplate(html, data, false, QStringLiteral("制单人:") + printer.ZDR)
                .html;
        },
        this);
    designer.exec();
}

void TFrCLPC::SbCloseClick() {
    // When the screen is hosted in an MDI sub-window, that sub-window is closed so its frame goes
    // too; otherwise the screen closes itself.
    if (auto* child = qobject_cast<QMdiSubWindow*>(parentWidget()))
        child->close();
    else
        close();
}

bool TFrCLPC::eventFilter(QObject* watched, QEvent* event) {
    // With SysParams.SysCGKey set, F1, F3 and F4 act on key release by clicking 帮助, 查询 and 退出.
    // Auto-repeat releases are skipped, so holding a key down clicks once.
    if (event->type() == QEvent::KeyRelease && SysParams.SysCGKey) {
        const auto* key = static_cast<QKeyEvent*>(event);
        QToolButton* target = key->key() == Qt::Key_F1   ? SbHelp
                              : key->key() == Qt::Key_F3 ? SbQuery
                              : key->key() == Qt::Key_F4 ? SbClose
                                                         : nullptr;
        if (target && !key->isAutoRepeat()) {
            target->click();
            return true;
        }
    }
    // Accepting the ShortcutOverride of those keys keeps any shortcut from taking them first, so
    // their key events reach this filter.
    if (event->type() == QEvent::ShortcutOverride && SysParams.SysCGKey) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1 || key->key() == Qt::Key_F3 || key->key() == Qt::Key_F4) {
            event->accept();
            return true;
        }
    }
    // All other events, and every key when SysCGKey is off, pass on unchanged.
    return QWidget::eventFilter(watched, event);
}

void TFrCLPC::closeEvent(QCloseEvent* event) {
    // && stops at the first failed save, so if cxGrid2's layout fails, cxGrid1's is not tried
    // here; the destructor then saves both.
    layoutSaved_ = cxGrid2->saveLayout(TQkGrid::LayoutFile(kFormName + QStringLiteral("_2"))) &&
                   cxGrid1->saveLayout(TQkGrid::LayoutFile(kFormName + QStringLiteral("_1")));
    QWidget::closeEvent(event);
}

// ---- entry points ----------------------------------------------------------------------------

int OpenDispatchForVehicle(QWidget* parent, const QString& vehicleCode) {
    // The dialog's result is returned whatever it is; only OK reloads an open centre.
    TFrCLPCCC_ADD dialog(parent);
    dialog.EditMode = 1;
    dialog.PrefillVehicle(vehicleCode);
    const int result = dialog.exec();
    if (result == mrOk) ReloadOpenCentre(dialog.OrderCode());
    return result;
}

int OpenReturnForVehicle(QWidget* parent, const QString& vehicleCode) {
    TFrCLPCSC_ADD dialog(parent);
    dialog.EditMode = 3;
    // Without an open order for the vehicle, the dialog never opens and mrNo is returned.
    if (!dialog.LoadOpenOrderOf(vehicleCode)) return mrNo;
    const int result = dialog.exec();
    if (result == mrOk) ReloadOpenCentre(dialog.OrderCode());
    return result;
}

int OpenDispatchForRequest(QWidget* parent, const QString& requestCode) {
    ClientDataset request, signatures;
    // Both reads run in one Guarded call, and a failure in either gives mrNo.
    if (!Guarded(parent, [&] {
            if (!DM) throw std::runtime_error("no data module");
            DM->QueryData(QStringLiteral("prTCLSQid_Sel ") + QuotedArg(requestCode), request);
            DM->QueryData(QStringLiteral("prTCLSPQZ_Sel ") + QuotedArg(requestCode), signatures);
        }))
        return mrNo;
    // An inactive or empty request result is reported and gives mrNo. The fields below all come
    // from the result's first row.
    if (!request.isActive() || request.isEmpty()) {
        ShowInfo(parent, QStringLiteral("无用车申请单!"));
        return mrNo;
    }
    TFrCLPCCC_ADD dialog(parent);
    dialog.EditMode = 1;
    const auto text = [&](const char16_t* column) {
        return request.text(0, QStringView(column)).trimmed();
    };
    dialog.EYCR->setText(text(u"SQR"));
    dialog.EYCRDH->setText(text(u"SQDH"));
    // The unit is chosen only when the combo holds exactly the request's unit name; otherwise the
    // combo stays as the dialog set it.
    const int unit = dialog.EYCDW->findText(text(u"SQBMMC"));
    if (unit >= 0) dialog.EYCDW->setCurrentIndex(unit);
    dialog.EYCLD->setText(text(u"SQLD"));
    dialog.EYCRS->setText(text(u"SQRS"));
    ShowDateTime(request.dateTimeValue(0, u"SQBedt"), dialog.EYCBedt, dialog.EYCBeTi);
    // A request without a start date gets the business date. The end date may stay empty, with its
    // time at 00:00:00, through ShowDateTime.
    if (!dialog.EYCBedt->date().isValid()) dialog.EYCBedt->setDate(BusinessDate);
    ShowDateTime(request.dateTimeValue(0, u"SQEndt"), dialog.EYCEndt, dialog.EYCEnTI);
    dialog.EYCCFD->setText(text(u"SQWZ"));
    dialog.EYCTJD->setText(text(u"SQXL"));
    dialog.EYCMDD->setText(text(u"SQDD"));
    dialog.EYCYY->setPlainText(text(u"SQYY"));
    // The remark carries the request code, so the saved order records the request it came from.
    dialog.EYCRemark->setPlainText(QStringLiteral("用车申请:") + requestCode.trimmed());
    // The approver: the last one who agreed.
    for (int r = signatures.rowCount() - 1; r >= 0; --r)
        if (signatures.text(r, u"签字结果").trimmed() == QStringLiteral("同意")) {
            // Signatures are scanned from the last row back. Rows reading 同意, 不同意, 同意 give the
            // third row's signer; with no 同意 row, the approver box stays as the dialog set it.
            dialog.EPCSPR->setText(signatures.text(r, u"签字人").trimmed());
            break;
        }
    const int result = dialog.exec();
    if (result == mrOk) ReloadOpenCentre(dialog.OrderCode());
    return result;
}

} // namespace fleet::client
