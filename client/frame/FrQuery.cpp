/*
 * A picker dialog: a keyword box, a sortable, striped grid over the rows of a select, and buttons
 * to query, refresh, add, choose and close. `LoadData` builds the select from `BaseSql`, `KeySql`
 * and `TailSql`, runs it through the data module into `data_`, and the grid shows `data_` through
 * a sorting proxy, so `currentRow` and `setCurrentRow` translate between shown rows and source
 * rows. The add button opens the dialog registered for `TableTag` in a process-wide map, then
 * reloads the rows without a keyword. Enter in the keyword box queries and moves to the grid;
 * Enter or a double click in the grid chooses, closing with mrOk.
 */
#include "FrQuery.h"

#include "Session.h"
#include "UnDM.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include <map>
#include <stdexcept>

namespace fleet::client {

namespace {

/// Colour value 16183529 of the even rows: a BGR number, so blue F6, green F1, red E9.
QColor EvenRowColour() {
    constexpr unsigned bgr = 16183529;
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

/// The grid's rows in the order shown, striped by their record number in that order
/// (record 1 is odd: the window colour).
class StripedRows : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    QColor window;
    // Stripes follow the proxy row, which is the shown order after a header sort, not the source
    // order: proxy row 0 (record 1) takes `window`. The text is black on both stripe colours.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::BackgroundRole && index.isValid())
            return index.row() % 2 == 0 ? window : EvenRowColour();
        if (role == Qt::ForegroundRole && index.isValid()) return QColor(Qt::black);
        return QSortFilterProxyModel::data(index, role);
    }
};

// A function-local static map from table tag to add dialog, shared by every picker. A pointer from
// `FindPickerAdd` points into it: registering the same tag again changes what it points at, and
// unregistering the tag invalidates it.
std::map<QString, PickerAddDialog>& AddDialogs() {
    static std::map<QString, PickerAddDialog> dialogs;
    return dialogs;
}

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QPushButton* ToolButton(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Enter belongs to the keyword box and the grid, never to a default button.
    button->setAutoDefault(false);
    button->setMinimumWidth(84);
    return button;
}

} // namespace

// The title and the add button are set here from `CodeCaption` and `TableTag` as they stand now,
// and again on every show and every load.
TFrQuery::TFrQuery(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrQuery"));
    UpdateTitle();
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(560, 420);

    auto* keywordLabel = new QLabel(QStringLiteral("关键字:"), this);
    EQuery = new QLineEdit(this);
    EQuery->setObjectName(QStringLiteral("EQuery"));
    EQuery->setMaxLength(200);
    EQuery->setToolTip(QStringLiteral("输入名称或助记码后按回车查询"));
    keywordLabel->setBuddy(EQuery);

    SbQuery = ToolButton(QStringLiteral("查询[F3]"), "SbQuery", this);
    Sbrefresh = ToolButton(QStringLiteral("刷新[F5]"), "Sbrefresh", this);
    sbAdd = ToolButton(QStringLiteral("新增[F6]"), "sbAdd", this);
    SbOK = ToolButton(QStringLiteral("选中[F7]"), "SbOK", this);
    SbClose = ToolButton(QStringLiteral("退出[F4]"), "SbClose", this);

    auto* proxy = new StripedRows(this);
    // Read once, here: the window colour of the odd records does not follow later palette changes.
    proxy->window = palette().color(QPalette::Base);
    proxy->setSourceModel(&data_);
    proxy_ = proxy;

    dbg = new QTableView(this);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->setModel(proxy_);
    dbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbg->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbg->setSelectionMode(QAbstractItemView::SingleSelection);
    dbg->setTabKeyNavigation(false);
    dbg->setWordWrap(false);
    dbg->verticalHeader()->hide();
    dbg->verticalHeader()->setDefaultSectionSize(22);
    dbg->horizontalHeader()->setHighlightSections(false);
    dbg->horizontalHeader()->setMinimumSectionSize(0);
    dbg->horizontalHeader()->setStretchLastSection(true);
    // Header clicks sort; until then the rows keep the order of the select.
    dbg->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    dbg->setSortingEnabled(true);
    // The chosen row keeps black text on a light highlight, focused or not.
    QPalette grid = dbg->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        grid.setColor(group, QPalette::Highlight, QColor(0xFF, 0xD8, 0x8A));
        grid.setColor(group, QPalette::HighlightedText, Qt::black);
    }
    dbg->setPalette(grid);

    auto* top = new QHBoxLayout;
    top->addWidget(keywordLabel);
    top->addWidget(EQuery, 1);
    top->addWidget(SbQuery);
    top->addWidget(Sbrefresh);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(sbAdd);
    bottom->addStretch();
    bottom->addWidget(SbOK);
    bottom->addWidget(SbClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(top);
    layout->addWidget(dbg, 1);
    layout->addLayout(bottom);

    connect(SbQuery, &QPushButton::clicked, this, [this] { SbQueryClick(); });
    connect(Sbrefresh, &QPushButton::clicked, this, [this] { SbrefreshClick(); });
    connect(sbAdd, &QPushButton::clicked, this, [this] { sbAddClick(); });
    connect(SbOK, &QPushButton::clicked, this, [this] { SbOKClick(); });
    connect(SbClose, &QPushButton::clicked, this, [this] { SbCloseClick(); });
    connect(dbg, &QTableView::doubleClicked, this, [this] { dbgDblClick(); });
    // The filters see key presses before the line edit and the grid do, so Enter and the function
    // keys act there instead of being consumed by those widgets.
    EQuery->installEventFilter(this);
    dbg->installEventFilter(this);
    UpdateAddButton();
}

TFrQuery::~TFrQuery() = default;

// An empty keyword adds no condition. Otherwise every "####" in `keySql` becomes
// `Quoted(keyword)`, and a space goes between `baseSql` and the condition but not before
// `tailSql`, which must bring its own leading space.
QString TFrQuery::BuildSelect(const QString& keyword, const QString& baseSql,
                              const QString& tailSql, const QString& keySql) {
    if (keyword.isEmpty()) return baseSql + tailSql;
    QString condition = keySql;
    condition.replace(QStringLiteral("####"), Quoted(keyword));
    return baseSql + QLatin1Char(' ') + condition + tailSql;
}

// `data_` is closed before the query, so a failed query (or a missing data module) leaves it empty
// and inactive. The error is shown, and the title, widths and current row are left as they were.
void TFrQuery::LoadData(const QString& keyword, const QString& baseSql, const QString& tailSql,
                        const QString& keySql) {
    lastSql_ = BuildSelect(keyword, baseSql, tailSql, keySql);
    data_.close();
    try {
        if (!DM) throw std::runtime_error("no data module");
        DM->QueryData(lastSql_, data_);
    } catch (const std::exception& e) {
        data_.close();
        ShowInfo(this, ErrorText(e));
        return;
    }
    UpdateTitle();
    if (!ColWidths.isEmpty()) SetGridWith(ColWidths);
    // The first shown row becomes current, so Enter in the grid at once chooses it.
    if (data_.rowCount() > 0) dbg->setCurrentIndex(proxy_->index(0, 0));
    UpdateAddButton();
}

// `widths` is taken by value and consumed piece by piece, one "#"-ended piece per column. With
// "80#0#x#" and 4 columns: column 0 is 80 wide, column 1 is hidden (0), column 2 gets 25 (not a
// number) and column 3 gets 25 (no piece left).
void TFrQuery::SetGridWith(QString widths) {
    const int columns = proxy_->columnCount();
    for (int column = 0; column < columns; ++column) {
        const qsizetype mark = widths.indexOf(QLatin1Char('#'));
        // Without a further "#" the text before it is empty: those columns get 25.
        const QString piece = mark < 0 ? QString() : widths.left(mark);
        if (mark >= 0) widths.remove(0, mark + 1);
        bool ok = false;
        int width = piece.trimmed().toInt(&ok);
        if (!ok || width < 0) width = 25;
        dbg->setColumnHidden(column, width == 0);
        if (width > 0) dbg->setColumnWidth(column, width);
    }
}

// `row` is a source row, as `currentRow` answers. Without `CodeColumn` the code is read from
// column index 2 untrimmed; with it, from the named column, trimmed.
QString TFrQuery::CodeOf(int row) const {
    if (CodeColumn.isEmpty()) return data_.text(row, 2);
    return data_.text(row, CodeColumn).trimmed();
}

// Answers a row of `data_`, not of the view: after a header sort the shown row is mapped back
// through the proxy. It is -1 when there is no current index.
int TFrQuery::currentRow() const {
    const QModelIndex index = dbg->currentIndex();
    if (!index.isValid()) return -1;
    return proxy_->mapToSource(index).row();
}

void TFrQuery::setCurrentRow(int row) {
    const QModelIndex source = data_.index(row, 0);
    if (source.isValid()) dbg->setCurrentIndex(proxy_->mapFromSource(source));
}

void TFrQuery::SbQueryClick() {
    LoadData(EQuery->text().trimmed(), BaseSql, TailSql, KeySql);
}

void TFrQuery::SbrefreshClick() {
    LoadData(QString(), BaseSql, TailSql, KeySql);
}

// Does nothing without a registered open function or without permission. The rows reload without a
// keyword whatever the dialog did, so the grid shows all rows while the keyword box keeps its
// text.
void TFrQuery::sbAddClick() {
    const PickerAddDialog* add = FindPickerAdd(TableTag);
    if (!add || !add->open) return;
    if (!Permitted(this, add->authCode)) return;
    // Copied: the dialog may register or replace add dialogs itself.
    const auto open = add->open;
    Guarded(this, [&] { open(this, *this); });
    LoadData(QString(), BaseSql, TailSql, KeySql);
}

void TFrQuery::SbOKClick() {
    // Chooses only while `data_` is active: after a failed load the picker stays open. Whether a
    // row is current is not checked here.
    if (data_.isActive()) done(mrOk);
}

void TFrQuery::SbCloseClick() {
    done(mrNo);
}

void TFrQuery::dbgDblClick() {
    SbOKClick();
}

// True means the key was used and goes no further. F6 is used up even while the add button is
// disabled. Without `SysParams.SysCGKey` every key passes on.
bool TFrQuery::EQueryKeyUp(int key) {
    if (!SysParams.SysCGKey) return false;
    switch (key) {
    case Qt::Key_F3:
        SbQueryClick();
        return true;
    case Qt::Key_F5:
        SbrefreshClick();
        return true;
    case Qt::Key_F6:
        if (sbAdd->isEnabled()) sbAddClick();
        return true;
    case Qt::Key_F7:
        SbOKClick();
        return true;
    case Qt::Key_F4:
        SbCloseClick();
        return true;
    default:
        return false;
    }
}

bool TFrQuery::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses are handled here. Enter queries from the keyword box and moves to the grid,
    // or chooses from the grid; any other key falls to the function keys.
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (IsEnter(key)) {
        if (watched == EQuery) {
            SbQueryClick();
            dbg->setFocus();
            return true;
        }
        if (watched == dbg) {
            SbOKClick();
            return true;
        }
    }
    if (EQueryKeyUp(key)) return true;
    return QDialog::eventFilter(watched, event);
}

void TFrQuery::keyPressEvent(QKeyEvent* event) {
    // Function keys pressed while a button has the focus.
    if (!EQueryKeyUp(event->key())) QDialog::keyPressEvent(event);
}

// Title and add button are refreshed on show, so a `CodeCaption` or `TableTag` set after
// construction takes effect.
void TFrQuery::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    UpdateTitle();
    UpdateAddButton();
    // A prefilled keyword came from a lookup field: the user now chooses in the grid.
    if (EQuery->text().isEmpty() || data_.rowCount() == 0)
        EQuery->setFocus();
    else
        dbg->setFocus();
}

void TFrQuery::UpdateTitle() {
    setWindowTitle(CodeCaption.trimmed().isEmpty()
                       ? QStringLiteral("数据选择")
                       : QStringLiteral("选择") + CodeCaption.trimmed());
}

// Enabled only when a dialog with an open function is registered under `TableTag`.
void TFrQuery::UpdateAddButton() {
    const PickerAddDialog* add = FindPickerAdd(TableTag);
    sbAdd->setEnabled(add && add->open);
}

// Replaces any dialog registered earlier under the same tag.
void RegisterPickerAdd(const QString& tableTag, PickerAddDialog dialog) {
    AddDialogs()[tableTag] = std::move(dialog);
}

void UnregisterPickerAdd(const QString& tableTag) {
    AddDialogs().erase(tableTag);
}

// nullptr when nothing is registered under the tag.
const PickerAddDialog* FindPickerAdd(const QString& tableTag) {
    const auto& dialogs = AddDialogs();
    const auto it = dialogs.find(tableTag);
    return it == dialogs.end() ? nullptr : &it->second;
}

} // namespace fleet::client
