/*
 * Builds and runs the list page that every list screen shares: a toolbar panel, driven by the
 * config, with search boxes and buttons above a TQkGrid, plus a context menu that reuses those
 * buttons. A query goes through SelectArguments and SelectText to DM->QueryData, which fills the
 * grid's dataset (ADOQuery1); RefreshList then places the current row. The add, edit and delete
 * paths each end by calling RefreshList again. The constructor must call BuildToolbar before it
 * builds the menu, because the menu reads SbAdd, Sbdelete and actionButtons_. Function keys reach
 * the buttons through an event filter on the keyword, date and grid widgets, and the grid layout
 * is saved once, on close or else on destruction.
 */
#include "ListScreen.h"

#include "AboutBox.h"
#include "DateEdit.h"
#include "EditDialog.h"
#include "HelpWindow.h"
#include "OperationCatalogue.h"
#include "QkPrint.h"
#include "RecordField.h"
#include "Session.h"
#include "UnDM.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace fleet::client {

namespace {

/// A date box's text as the loader sends it; a text that is no date counts as day 0.
QString DateArgument(const TDateEdit* box) {
    return TextToDate(box->text()).toString(QStringLiteral("yyyy-MM-dd"));
}

// The selectors match the object names set by ToolbarPanel and BuildToolbar, so these rules reach
// only widgets inside a screen's top panel.
const char* const kStyle = R"(
#ListTopPanel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f7f9fc, stop:1 #e6edf5);
                border-bottom: 1px solid #c3cfdd; }
#ListToolBar { background: transparent; border: none; spacing: 0px; }
#ListTopPanel QToolButton { padding: 3px 2px; border: 1px solid transparent; border-radius: 3px; }
#ListTopPanel QToolButton:hover { background: #dcebfb; border-color: #a9c6e8; }
#ListTopPanel QToolButton:pressed { background: #c7ddf6; }
#ListTopPanel QToolButton:disabled { color: #9aa4b0; }
#ListTopPanel QLabel { color: #27313d; }
)";

} // namespace

TListScreen::TListScreen(ListScreenConfig config, QWidget* parent)
    : QWidget(parent), config_(std::move(config)) {
    setObjectName(config_.formName);
    setWindowTitle(config_.caption);
    // An empty help keyword or hint falls back to the caption before the grid receives it below.
    if (config_.helpKeyword.isEmpty()) config_.helpKeyword = config_.caption;
    if (config_.hint.isEmpty()) config_.hint = config_.caption;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* panel = ToolbarPanel(this);
    BuildToolbar(panel);
    layout->addWidget(panel);

    cxGrid1 = new TQkGrid(this);
    cxGrid1->setHelpKeyword(config_.helpKeyword);
    cxGrid1->setHint(config_.hint);
    cxGrid1->setColumns(config_.columns);
    // Stretch 1 gives the grid all the height the panel leaves over, so the panel keeps its
    // natural height.
    layout->addWidget(cxGrid1, 1);

    // `FormCreate`: the user's grid layout of this form.
    cxGrid1->restoreLayout(TQkGrid::LayoutFile(config_.formName));

    // The menu is built after BuildToolbar, which is what sets SbAdd, Sbdelete and actionButtons_;
    // SbAdd exists only together with SbEdit, so edit is listed under the same check.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    if (SbAdd) {
        PopupMenu1->addAction(QStringLiteral("新增"), this, [this] { SbAddClick(); });
        PopupMenu1->addAction(QStringLiteral("修改"), this, [this] { SbEditClick(); });
    }
    if (Sbdelete) {
        if (SbAdd) PopupMenu1->addSeparator();
        PopupMenu1->addAction(QStringLiteral("删除"), this, [this] { SbdeleteClick(); });
    }
    for (int i = 0; i < config_.actions.size(); ++i) {
        const QString& caption = config_.actions[i].menuCaption;
        if (caption.isEmpty()) continue;
        // A separator opens each run of captioned actions. Example: action captions "A", "", "B"
        // put a separator before A (i is 0) and another before B (the previous caption is empty).
        if (i == 0 || config_.actions[i - 1].menuCaption.isEmpty()) PopupMenu1->addSeparator();
        // actionButtons_ holds one button per action in config order, so index i finds action i's
        // button. The menu entry only clicks that button, so the button's authority check still
        // runs.
        QToolButton* button = actionButtons_.value(i);
        PopupMenu1->addAction(caption, this, [button] { button->click(); });
    }
    QTableView* view = cxGrid1->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& pos) {
        // With no dialog, no delete and no captioned action the menu stays empty, and a
        // right-click shows nothing.
        if (!PopupMenu1->isEmpty()) PopupMenu1->exec(view->viewport()->mapToGlobal(pos));
    });
    // A double-click runs the extra action named by doubleClickAction; when that name matches no
    // button it edits instead, and with no dialog it does nothing.
    connect(cxGrid1, &TQkGrid::rowDoubleClicked, this, [this] {
        if (QToolButton* action = ActionButton(config_.doubleClickAction))
            action->click();
        else if (SbEdit)
            SbEditClick();
    });

    // EBedt and EEndt stay null outside period screens and are skipped; the grid's view is
    // filtered too, so function keys work while the grid has focus.
    for (QWidget* w : {static_cast<QWidget*>(EQuery), static_cast<QWidget*>(EBedt),
                       static_cast<QWidget*>(EEndt), static_cast<QWidget*>(view)})
        if (w) w->installEventFilter(this);
    EnterClicks(EQuery, SbQuery);
    // Focus given to the screen (on opening) goes to the keyword box, whose keys work.
    setFocusProxy(EQuery);
}

// layoutSaved_ becomes true only after a successful save in closeEvent, so a closed screen is not
// saved twice, and a screen whose save failed on close tries again here.
TListScreen::~TListScreen() {
    // A page that goes with the frame at the end of the program is never closed on its own.
    if (!layoutSaved_) cxGrid1->saveLayout(TQkGrid::LayoutFile(config_.formName));
}

// Because the sheet is set on the panel itself, kStyle's rules reach only the panel and its child
// buttons and labels.
QFrame* ToolbarPanel(QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("ListTopPanel"));
    panel->setStyleSheet(QString::fromUtf8(kStyle));
    return panel;
}

QToolButton* ToolbarButton(QWidget* parent, const QString& name, const QString& caption,
                           const QString& glyph) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIcon(GlyphIcon(glyph, QColor(0x2f, 0x6f, 0xba), 32));
    b->setIconSize(QSize(16, 16));
    b->setAutoRaise(true);
    // NoFocus keeps a click from taking focus away from the keyword box or the grid, both of which
    // the screen's event filter watches for function keys.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QToolButton* TListScreen::MakeButton(QWidget* parent, const QString& name, const QString& caption,
                                     const QString& glyph) {
    return ToolbarButton(parent, name, caption, glyph);
}

void TListScreen::BuildToolbar(QWidget* panel) {
    // Two rows: the search boxes with query and refresh, then the action buttons. On one row
    // the widest screens (many actions, a period) pushed their last buttons behind the
    // bar's extension arrow at the usual window width.
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(6, 3, 6, 2);
    rows->setSpacing(1);
    auto* search = new QHBoxLayout;
    search->setContentsMargins(2, 0, 0, 0);
    search->setSpacing(4);
    rows->addLayout(search);
    // A tool bar, so that a narrow page keeps its buttons behind the bar's extension arrow
    // instead of growing wider than the frame.
    auto* bar = new QToolBar(panel);
    bar->setObjectName(QStringLiteral("ListToolBar"));
    bar->setFloatable(false);
    bar->setMovable(false);
    bar->setIconSize(QSize(16, 16));
    rows->addWidget(bar);

    // Only period screens create EBedt and EEndt; other screens leave them null, which the
    // constructor's filter loop and SbPrintClick check for.
    if (config_.args == ListArgs::KeywordUserPeriod) {
        search->addWidget(new QLabel(config_.periodCaption.isEmpty()
                                         ? QStringLiteral("日期:")
                                         : config_.periodCaption + QLatin1Char(':'),
                                     panel));
        EBedt = new TDateEdit(panel);
        EBedt->setObjectName(QStringLiteral("EBedt"));
        EEndt = new TDateEdit(panel);
        EEndt->setObjectName(QStringLiteral("EEndt"));
        for (TDateEdit* box : {EBedt, EEndt}) {
            box->setToolTip(config_.periodCaption);
            box->setFixedWidth(118);
        }
        EBedt->setDate(BusinessMonthEdge(false));
        EEndt->setDate(BusinessMonthEdge(true));
        search->addWidget(EBedt);
        search->addWidget(new QLabel(QStringLiteral("至"), panel));
        search->addWidget(EEndt);
        search->addSpacing(12);
    }

    search->addWidget(new QLabel(QStringLiteral("关键字:"), panel));
    EQuery = new QLineEdit(panel);
    EQuery->setObjectName(QStringLiteral("EQuery"));
    EQuery->setMaxLength(200);
    EQuery->setToolTip(config_.keywordHint);
    EQuery->setFixedWidth(160);
    search->addWidget(EQuery);

    SbQuery = MakeButton(panel, QStringLiteral("SbQuery"), QStringLiteral("查询[F3]"),
                         QStringLiteral("查"));
    Sbrefresh = MakeButton(panel, QStringLiteral("Sbrefresh"), QStringLiteral("刷新[F5]"),
                           QStringLiteral("刷"));
    search->addWidget(SbQuery);
    search->addWidget(Sbrefresh);
    search->addStretch(1);
    connect(SbQuery, &QToolButton::clicked, this, [this] { SbQueryClick(); });
    connect(Sbrefresh, &QToolButton::clicked, this, [this] { SbrefreshClick(); });

    const auto add = [&](const QString& name, const QString& caption, const QString& glyph) {
        QToolButton* b = MakeButton(bar, name, caption, glyph);
        bar->addWidget(b);
        return b;
    };
    // Add and edit exist only with a dialog factory. Otherwise SbAdd and SbEdit stay null, and F6
    // and F7 fall through to the extra actions in KeyTarget.
    if (config_.dialog) {
        SbAdd = add(QStringLiteral("SbAdd"), QStringLiteral("新增[F6]"), QStringLiteral("增"));
        SbEdit = add(QStringLiteral("SbEdit"), QStringLiteral("修改[F7]"), QStringLiteral("改"));
        connect(SbAdd, &QToolButton::clicked, this, [this] { SbAddClick(); });
        connect(SbEdit, &QToolButton::clicked, this, [this] { SbEditClick(); });
    }
    // Sbdelete is created only for a Record or Generic delete form; with None it stays null.
    if (config_.remove.kind != ListDelete::None) {
        Sbdelete =
            add(QStringLiteral("Sbdelete"), QStringLiteral("删除[F8]"), QStringLiteral("删"));
        connect(Sbdelete, &QToolButton::clicked, this, [this] { SbdeleteClick(); });
    }
    for (const ListAction& action : std::as_const(config_.actions)) {
        QToolButton* b = add(action.objectName, action.caption,
                             action.glyph.isEmpty() ? action.caption.left(1) : action.glyph);
        // The lambda keeps its own copy of the action. An empty authCode skips the permission
        // check, and a null run makes the click do nothing.
        const ListAction copy = action;
        connect(b, &QToolButton::clicked, this, [this, copy] {
            if (!copy.authCode.isEmpty() && !Permitted(this, copy.authCode)) return;
            if (copy.run) copy.run(*this);
        });
        // Buttons are appended in config order, so actionButtons_[i] belongs to
        // config_.actions[i]; the context menu and KeyTarget rely on that index match.
        actionButtons_.append(b);
    }

    // The separator is added only when add, edit, delete or extra buttons come before the stepping
    // buttons, so the bar never starts with a separator.
    if (!bar->actions().isEmpty()) bar->addSeparator();
    SbPrior = add(QStringLiteral("SbPrior"), QStringLiteral("上记录[F10]"), QStringLiteral("上"));
    // The tag property repeats the argument SbPriorClick receives: 1 steps back, 2 steps forward.
    SbPrior->setProperty("tag", 1);
    SbNext = add(QStringLiteral("SbNext"), QStringLiteral("下记录[F11]"), QStringLiteral("下"));
    SbNext->setProperty("tag", 2);
    connect(SbPrior, &QToolButton::clicked, this, [this] { SbPriorClick(1); });
    connect(SbNext, &QToolButton::clicked, this, [this] { SbPriorClick(2); });

    bar->addSeparator();
    SbPrint = add(QStringLiteral("SbPrint"), QStringLiteral("打印[F12]"), QStringLiteral("印"));
    SbHelp = add(QStringLiteral("SbHelp"), QStringLiteral("帮助[F1]"), QStringLiteral("?"));
    SbClose = add(QStringLiteral("SbClose"), QStringLiteral("退出[F4]"), QStringLiteral("退"));
    connect(SbPrint, &QToolButton::clicked, this, [this] { SbPrintClick(); });
    connect(SbHelp, &QToolButton::clicked, this, [this] { SbHelpClick(); });
    connect(SbClose, &QToolButton::clicked, this, [this] { SbCloseClick(); });
}

QToolButton* TListScreen::ActionButton(const QString& objectName) const {
    // The first button whose object name matches wins; those names are the config actions'
    // objectName values.
    for (QToolButton* b : actionButtons_)
        if (b->objectName() == objectName) return b;
    return nullptr;
}

// ---- loading ---------------------------------------------------------------------------------

QStringList TListScreen::SelectArguments(const QString& keyword) const {
    // The keyword always comes first. KeywordUser and KeywordUserPeriod add the trimmed login
    // user, and KeywordUserPeriod then adds both dates as yyyy-MM-dd, giving four arguments.
    QStringList args{keyword};
    if (config_.args != ListArgs::Keyword) args.append(LoginUserID.trimmed());
    if (config_.args == ListArgs::KeywordUserPeriod) {
        args.append(DateArgument(EBedt));
        args.append(DateArgument(EEndt));
    }
    return args;
}

QString TListScreen::SelectText(const QString& keyword) const {
    QStringList args = SelectArguments(keyword);
    for (QString& arg : args)
        arg = QuotedArg(arg);
    // Each argument passes through QuotedArg, and the arguments are joined with commas and no
    // spaces, after one space that follows the procedure name, e.g. prTDW_Sel followed by the
    // quoted keyword.
    return config_.selectProc + QLatin1Char(' ') + args.join(QLatin1Char(','));
}

QString TListScreen::StandardAuth(const QString& own, const char* suffix) const {
    // Example: with authCode "1234" and no code of its own, suffix "02" yields "123402"; a
    // non-empty own code is returned unchanged.
    return own.isEmpty() ? config_.authCode + QLatin1String(suffix) : own;
}

bool TListScreen::RefreshList(const QString& keyword, const QString& id) {
    return Guarded(this, [&] {
        // A missing DM is thrown as an error, so that Guarded shows it and RefreshList answers
        // false.
        if (!DM) throw std::runtime_error(QStringLiteral("未连接应用服务器").toStdString());
        ClientDataset& data = ADOQuery1();
        DM->QueryData(SelectText(keyword), data);
        // An inactive or empty result returns here, leaving the grid's current row unset.
        if (!data.isActive() || data.isEmpty()) return;
        int row = -1;
        const QString wanted = id.trimmed();
        const int column = data.fieldIndex(config_.locateColumn);
        // Matching is by prefix on the locate column, in source order: id "12" picks the first row
        // whose value starts with "12", which may be "123". With an empty id, or a locate column
        // the result lacks, no row is searched.
        if (!wanted.isEmpty() && column >= 0) {
            for (int r = 0; r < data.rowCount() && row < 0; ++r)
                if (data.text(r, column).startsWith(wanted)) row = r;
        }
        // When no row matched, or setCurrentSourceRow reports failure, the first grid row becomes
        // current.
        if (row < 0 || !cxGrid1->setCurrentSourceRow(row)) cxGrid1->setCurrentRow(0);
    });
}

void TListScreen::SbQueryClick() {
    // The trimmed keyword is queried with no id, so the first row becomes current.
    RefreshList(EQuery->text().trimmed(), {});
}

void TListScreen::SbrefreshClick() {
    // Refresh ignores the keyword box and runs the selection with an empty keyword.
    RefreshList({}, {});
}

// ---- add and edit ----------------------------------------------------------------------------

void TListScreen::SbAddClick() {
    // With no dialog factory, or without the add permission (by default authCode followed by
    // "01"), the click does nothing.
    if (!config_.dialog || !Permitted(this, StandardAuth(config_.actionAuth.add, "01"))) return;
    RunDialog(1);
}

void TListScreen::SbEditClick() {
    if (!config_.dialog || !Permitted(this, StandardAuth(config_.actionAuth.edit, "02"))) return;
    // Editing needs loaded rows and a current source row; otherwise the user is told there is
    // nothing to edit.
    if (!ADOQuery1().isActive() || ADOQuery1().isEmpty() || cxGrid1->currentSourceRow() < 0) {
        ShowInfo(this, QStringLiteral("无数据可修改!"));
        return;
    }
    RunDialog(2);
}

void TListScreen::RunDialog(int mode) {
    // The unique_ptr owns whatever dialog the factory returns; a null result ends the call.
    std::unique_ptr<TEditDialog> dialog(config_.dialog(this));
    if (!dialog) return;
    // Mode 1 only calls StartAdd with the config's tableName. Any other mode sets EditMode,
    // initialises the dialog and fills it from the current source row.
    if (mode == 1) {
        dialog->StartAdd(config_.tableName);
    } else {
        dialog->EditMode = mode;
        dialog->IniFrm();
        dialog->FillFromRow(ADOQuery1(), cxGrid1->currentSourceRow());
    }
    if (dialog->exec() != mrOk) return;
    // EID belongs to the dialog, so its text is read before reset destroys the dialog; the reload
    // then tries to land on that identifier.
    const QString id = dialog->EID->text();
    dialog.reset();
    RefreshList({}, id);
}

// ---- delete ----------------------------------------------------------------------------------

QString TListScreen::Question(int row) const {
    // "{alias}" stands for the row's value of that column.
    static const QRegularExpression field(QStringLiteral("\\{([^{}]+)\\}"));
    // Example: the question "Delete {Name}?" with the row's Name "ABC  " gives "Delete ABC?". Text
    // without braces comes back unchanged, and a pair that holds another brace is not replaced.
    QString text = config_.remove.question;
    QString result;
    qsizetype last = 0;
    for (auto it = field.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        result += text.mid(last, match.capturedStart() - last);
        // The alias is looked up by column name in the grid's dataset, which is the same data as
        // ADOQuery1, at the current source row.
        result += cxGrid1->dataset().text(row, match.captured(1)).trimmed();
        last = match.capturedEnd();
    }
    return result + text.mid(last);
}

void TListScreen::SbdeleteClick() {
    // The order of checks is kind, then permission (by default authCode followed by "03"), then
    // loaded data and a current row, then the user's confirmation.
    if (config_.remove.kind == ListDelete::None) return;
    if (!Permitted(this, StandardAuth(config_.actionAuth.remove, "03"))) return;
    const int row = cxGrid1->currentSourceRow();
    if (!ADOQuery1().isActive() || ADOQuery1().isEmpty() || row < 0) {
        ShowInfo(this, QStringLiteral("无数据可删除!"));
        return;
    }
    // If the user declines, nothing happens. Otherwise kind Record goes to the record form and
    // Generic to the statement form.
    if (!AskDelete(this, Question(row))) return;
    if (config_.remove.kind == ListDelete::Record)
        DeleteRecordForm(row);
    else
        DeleteGenericForm(row);
}

void TListScreen::DeleteRecordForm(int row) {
    Guarded(this, [&] {
        const ListDelete& form = config_.remove;
        Record record(OperationRecord(form.opCode));
        // The operation field is OPZT when the record has it, else Op; it is set to 3 as
        // ListDelete describes, and when the record has neither field none is set.
        const FieldDef* op = record.layout().find("OPZT");
        if (!op) op = record.layout().find("Op");
        if (op) record.setInt(op->name, 3);
        // Each configured record field takes the trimmed text of its result column from the row
        // being deleted.
        for (const auto& [field, column] : form.fields)
            SetField(record, field, ADOQuery1().text(row, column).trimmed());
        fleet::Variant data;
        RecordToVariant(record, data);
        QString msg;
        const int status = SetDataMsg(form.opCode, data, msg);
        // The server's answer is shown either way, as the generic form does.
        if (!msg.trimmed().isEmpty()) ShowInfo(this, msg);
        // Status -1 leaves the list as it is; any other status reloads with no id, so the first
        // row becomes current.
        if (status != -1) RefreshList({}, {});
    });
}

void TListScreen::DeleteGenericForm(int row) {
    try {
        // The list holds the statement text, then the table number, then the row's trimmed
        // locate-column value, in the order of :Op and :Code.
        QStringList list{QStringLiteral("prTDeleteID :Op,:Code"),
                         QString::number(config_.remove.table),
                         ADOQuery1().text(row, config_.locateColumn).trimmed()};
        ExecListStatement(list);
        // The answer is read from ResultRocerd after the statement runs; its Msg is shown even
        // when it is empty.
        ShowInfo(this, ResultRocerd.Msg);
        if (ResultRocerd.Status != -1) RefreshList({}, {});
    } catch (const std::exception& e) {
        ShowMessage(this,
                    {QMessageBox::Critical, QStringLiteral("提示"),
                     QStringLiteral("错误分析:") + QString::fromUtf8(e.what()), QMessageBox::Ok});
    }
}

// ---- stepping, print, help, close ------------------------------------------------------------

void TListScreen::SbPriorClick(int tag) {
    const int rows = cxGrid1->rowCount();
    // Stepping wraps around. Example with 5 rows: prior from row 0 goes to 4, next from row 4 goes
    // to 0, and with no current row (-1) prior goes to 4 and next to 0. With one row or none,
    // stepping does nothing.
    if (!ADOQuery1().isActive() || rows <= 1) return;
    const int row = cxGrid1->currentRow();
    int target = 0;
    if (tag == 1)
        target = row <= 0 ? rows - 1 : row - 1;
    else
        target = row < 0 || row >= rows - 1 ? 0 : row + 1;
    cxGrid1->setCurrentRow(target);
}

void TListScreen::SbPrintClick() {
    if (!Permitted(this, StandardAuth(config_.actionAuth.print, "04"))) return;
    if (!ADOQuery1().isActive()) {
        ShowInfo(this, QStringLiteral("请先查询数据后再打印!"));
        return;
    }
    // Only period screens pass their date range to the printout.
    if (EBedt && EEndt)
        QkPrint1().PrintRange =
            QStringLiteral("查询日期:") + EBedt->text() + QStringLiteral("至") + EEndt->text();
    Guarded(this, [this] { QkPrint1().ShowPrintManager(*cxGrid1, this); });
}

void TListScreen::SbHelpClick() {
    // Help opens the topic of the window title, which is the caption; helpKeyword goes only to the
    // grid.
    ShowHelpTopic(windowTitle());
}

void TListScreen::SbCloseClick() {
    // When hosted in an MDI subwindow the subwindow is closed, not just this widget.
    if (auto* child = qobject_cast<QMdiSubWindow*>(parentWidget()))
        child->close();
    else
        close();
}

QToolButton* TListScreen::KeyTarget(int key) const {
    // The fixed table is tried first. A key whose button is null there, such as F6 to F8 with no
    // dialog or delete, gives nullptr and falls through to the extra actions.
    if (QToolButton* button = FunctionKeyButton(key, {{Qt::Key_F1, SbHelp},
                                                      {Qt::Key_F3, SbQuery},
                                                      {Qt::Key_F4, SbClose},
                                                      {Qt::Key_F5, Sbrefresh},
                                                      {Qt::Key_F6, SbAdd},
                                                      {Qt::Key_F7, SbEdit},
                                                      {Qt::Key_F8, Sbdelete},
                                                      {Qt::Key_F10, SbPrior},
                                                      {Qt::Key_F11, SbNext},
                                                      {Qt::Key_F12, SbPrint}}))
        return button;
    QToolButton* target = nullptr;
    // Among extra actions the last one bound to the key wins; key 0 means unbound and never
    // matches.
    for (int i = 0; i < config_.actions.size(); ++i)
        if (config_.actions[i].key != 0 && config_.actions[i].key == key)
            target = actionButtons_.value(i);
    return target;
}

bool TListScreen::eventFilter(QObject* watched, QEvent* event) {
    // F1 on a screen opens the screen's help page, never the frame's "联机帮助".
    if (ScreenFunctionKey(event, [this](int key) { return KeyTarget(key); })) return true;
    return QWidget::eventFilter(watched, event);
}

void TListScreen::closeEvent(QCloseEvent* event) {
    // `FormCloseQuery`: the user's grid layout for the next time.
    layoutSaved_ = cxGrid1->saveLayout(TQkGrid::LayoutFile(config_.formName));
    QWidget::closeEvent(event);
}

QList<GridColumn>
ColumnsWithoutSums(std::initializer_list<std::pair<const char16_t*, int>> columns) {
    QList<GridColumn> list;
    for (const auto& [alias, width] : columns) {
        // The middle member is left default-constructed, and sum is turned off after construction.
        GridColumn column{QString::fromUtf16(alias), {}, width};
        column.sum = false;
        list.append(column);
    }
    return list;
}

QToolButton* FunctionKeyButton(int key, std::initializer_list<std::pair<int, QToolButton*>> keys) {
    // Returns the button of the first pair with that key, even when that button is null.
    for (const auto& [k, button] : keys)
        if (k == key) return button;
    return nullptr;
}

bool ScreenFunctionKey(QEvent* event, const std::function<QToolButton*(int key)>& target) {
    // With SysCGKey off no event is taken, so keys follow their normal handling.
    if (!SysParams.SysCGKey) return false;
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the unmodified ShortcutOverride keeps the frame's shortcut for that key from
        // firing; the click itself waits for the release.
        if (key->modifiers() == Qt::NoModifier && target(key->key())) {
            key->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeated releases are ignored, so holding a key clicks its button once.
        if (key->isAutoRepeat()) return false;
        if (QToolButton* button = target(key->key())) {
            button->click();
            return true;
        }
    }
    return false;
}

} // namespace fleet::client
