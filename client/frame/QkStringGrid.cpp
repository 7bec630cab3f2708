/*
 * Provides a string grid on QTableView whose row 0 is the header and whose rows 1.. are data,
 * stored as model rows 0.. in StringGridModel, so grid rows are model rows plus one. Column titles
 * carry rules in their last three characters: a '#' three characters from the end, a type digit
 * after it, and a final 'b' for a required column. ColumnType, CanType and ColumnRequired read
 * those rules, and HeaderText strips them. GatedSelection sends every move of the current cell
 * through SelectCell, which refuses hidden columns and moving down from an incomplete row.
 * CellDelegate writes edits into the model as they are typed, so that check sees them, and passes
 * the keys the grid handles from an open editor to HandleKey.
 */
#include "QkStringGrid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace fleet::client {

/// The cells: a header row and the data rows, all strings.
class StringGridModel : public QAbstractTableModel {
public:
    // The model is parented to the grid and keeps it so it can ask CanType for each cell's edit
    // flag.
    StringGridModel(TQkStringGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(header_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
        // Every row holds header_.size() strings, kept so by setColumns and setRows, so the
        // indexes address cells directly.
        return rows_[index.row()][index.column()];
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole) return false;
        QString& cell = rows_[index.row()][index.column()];
        const QString text = value.toString();
        // An unchanged value emits nothing, so the editor's write on every keystroke does not
        // repaint when nothing changed.
        if (cell == text) return true;
        cell = text;
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
        return true;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < header_.size())
            return header_[section];
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // The edit flag follows the grid's CanType; refreshFlags re-emits dataChanged so that
        // views pick up changed flags.
        if (grid_->CanType(index.column())) f |= Qt::ItemIsEditable;
        return f;
    }

    // The header and every row are resized together between the begin and end notifications, so
    // the view never sees a row of the wrong width.
    void setColumns(int count) {
        count = qMax(0, count);
        const int old = static_cast<int>(header_.size());
        if (count == old) return;
        if (count > old) {
            beginInsertColumns({}, old, count - 1);
        } else {
            beginRemoveColumns({}, count, old - 1);
        }
        header_.resize(count);
        for (QStringList& row : rows_)
            row.resize(count);
        if (count > old)
            endInsertColumns();
        else
            endRemoveColumns();
    }
    void setRows(int count) {
        // At least one data row always exists, so the grid's RowCount never drops below 2.
        count = qMax(1, count);
        const int old = static_cast<int>(rows_.size());
        if (count == old) return;
        if (count > old) {
            beginInsertRows({}, old, count - 1);
            // New rows get one empty string per column.
            while (rows_.size() < count)
                rows_.append(QStringList(header_.size()));
            endInsertRows();
        } else {
            beginRemoveRows({}, count, old - 1);
            rows_.resize(count);
            endRemoveRows();
        }
    }
    void setHeader(int col, const QString& text) {
        if (col < 0 || col >= header_.size() || header_[col] == text) return;
        header_[col] = text;
        emit headerDataChanged(Qt::Horizontal, col, col);
    }
    QString header(int col) const {
        return col >= 0 && col < header_.size() ? header_[col] : QString();
    }
    QString cell(int col, int row) const {
        if (row < 0 || row >= rows_.size() || col < 0 || col >= header_.size()) return {};
        return rows_[row][col];
    }
    void setCell(int col, int row, const QString& text) {
        setData(index(row, col), text, Qt::EditRole);
    }
    /// Rows `from + 1 ..` move up by one; the last row is emptied.
    void shiftUp(int from) {
        // With rows A, B, C and from 1, the rows become A, C and an empty row; the row count does
        // not change.
        if (from < 0 || from >= rows_.size()) return;
        for (int r = from; r + 1 < rows_.size(); ++r)
            rows_[r] = rows_[r + 1];
        rows_.last() = QStringList(header_.size());
        emit dataChanged(index(from, 0), index(rowCount() - 1, columnCount() - 1));
    }
    // Every cell is emptied, while the row count and the header stay as they are.
    void clearRows() {
        for (QStringList& row : rows_)
            row = QStringList(header_.size());
        if (!rows_.isEmpty() && !header_.isEmpty())
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
    void refreshFlags() {
        if (!rows_.isEmpty() && !header_.isEmpty())
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }

private:
    TQkStringGrid* grid_;
    QStringList header_;
    QList<QStringList> rows_; // data rows 1.. of the grid
};

namespace {

/// Every move of the current cell, by mouse, key or program, passes the grid's
/// `SelectCell`; a refused move leaves current cell and selection as they are.
class GatedSelection : public QItemSelectionModel {
public:
    GatedSelection(QAbstractItemModel* model, TQkStringGrid* grid)
        : QItemSelectionModel(model, grid), grid_(grid) {}

    void setCurrentIndex(const QModelIndex& index, SelectionFlags command) override {
        // Clearing the current index, or setting the same one again, is never refused. The row
        // passed to SelectCell is the model row plus one.
        if (index.isValid() && index != currentIndex() &&
            !grid_->SelectCell(index.column(), index.row() + 1))
            return;
        QItemSelectionModel::setCurrentIndex(index, command);
    }
    using QItemSelectionModel::select;
    // A selection holding any index other than the current one is ignored whole, which blocks drag
    // and Shift ranges.
    void select(const QItemSelection& selection, SelectionFlags command) override {
        // Only the current cell is ever selected (no range selection).
        for (const QModelIndex& index : selection.indexes())
            if (index != currentIndex()) return;
        QItemSelectionModel::select(selection, command);
    }

private:
    TQkStringGrid* grid_;
};

/// Cell painting and editing: the selected cell looks like any other while the grid has
/// not the focus; the editor writes through as the user types (so the row-completeness
/// rule sees what is typed) and passes the grid's own keys to the grid.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(TQkStringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // When the grid lacks focus, the cell's rectangle is refilled with the base colour before
        // normal painting. initStyleOption has already dropped the selected state, so the cell
        // paints as an ordinary one.
        if (!GridFocused() && (option.state & QStyle::State_Selected)) {
            // The view has already laid the selection colour under the cell.
            painter->fillRect(option.rect, option.palette.brush(QPalette::Base));
        }
        QStyledItemDelegate::paint(painter, option, index);
    }
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!GridFocused()) option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        const int type = grid_->ColumnType(index.column());
        // Type 1 allows digits and '-', and type 2 also allows '.', matching KeyAllowed, which
        // filters the key that opens the editor.
        if (type == 1 || type == 2) {
            const QString pattern =
                type == 1 ? QStringLiteral("[0-9-]*") : QStringLiteral("[0-9.-]*");
            editor->setValidator(
                new QRegularExpressionValidator(QRegularExpression(pattern), editor));
        }
        // What Escape puts back: the editor writes through while the user types.
        editor->setProperty("originalText", index.data(Qt::EditRole));
        // The persistent index follows the cell through row changes. The model is cast from const
        // because setData is needed, and each text change is written to the model at once.
        const QPersistentModelIndex cell(index);
        auto* model = const_cast<QAbstractItemModel*>(index.model());
        connect(editor, &QLineEdit::textChanged, editor, [model, cell](const QString& text) {
            if (cell.isValid()) model->setData(cell, text, Qt::EditRole);
        });
        return editor;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            auto* editor = qobject_cast<QWidget*>(object);
            // Escape restores the text saved when the editor opened. Through textChanged, that
            // text is also written back to the model before the base filter closes the editor.
            if (editor && key == Qt::Key_Escape) {
                if (auto* line = qobject_cast<QLineEdit*>(editor))
                    line->setText(editor->property("originalText").toString());
            }
            // Up and Down are left to the base filter. Other keys the grid handles commit and
            // close the editor first, then run on the grid, and are consumed.
            if (editor && key != Qt::Key_Up && key != Qt::Key_Down && grid_->HandlesKey(key)) {
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                grid_->HandleKey(key);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // Focus in a child of the grid, such as an open cell editor, counts as the grid having the
    // focus.
    bool GridFocused() const {
        const QWidget* focus = QApplication::focusWidget();
        return focus && (focus == grid_ || grid_->isAncestorOf(focus));
    }

    TQkStringGrid* grid_;
};

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TQkStringGrid::TQkStringGrid(QWidget* parent) : QTableView(parent) {
    // The default selection model is replaced by GatedSelection and then deleted, because
    // setSelectionModel does not delete the old one.
    model_ = new StringGridModel(this);
    setModel(model_);
    QItemSelectionModel* old = selectionModel();
    setSelectionModel(new GatedSelection(model_, this));
    delete old;
    setItemDelegate(new CellDelegate(this));

    // No fixed columns; one cell at a time; flat.
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Editing starts on a key press or a double-click, never on a single click.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    // A minimum section size of 0 lets a column be narrowed until it is hidden; SelectCell refuses
    // any column 2 pixels wide or narrower.
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultSectionSize(DefaultColWidth);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(DefaultRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QFont font = this->font();
    font.setFamilies(
        {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC")});
    font.setPointSize(9);
    setFont(font);
    // The current cell keeps black text on a light highlight.
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, QColor(0xCC, 0xE4, 0xF7));
        pal.setColor(group, QPalette::HighlightedText, Qt::black);
    }
    setPalette(pal);

    // Five columns and one data row exist before any titles are set, with the cursor on the first
    // data cell.
    model_->setColumns(5);
    model_->setRows(1);
    selectionModel()->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::ClearAndSelect);
}

TQkStringGrid::~TQkStringGrid() = default;

// ---- properties -----------------------------------------------------------------------------

void TQkStringGrid::setTitleList(const QStringList& titles) {
    // Setting titles resizes the columns, rewrites the headers, empties every row, refreshes the
    // edit flags and moves to column 0 of row 1. That move is refused if column 0 is hidden.
    titles_ = titles;
    model_->setColumns(static_cast<int>(titles_.size()));
    RewriteHeader();
    model_->clearRows();
    model_->refreshFlags();
    MoveTo(0, 1);
}

void TQkStringGrid::setRead_only(bool on) {
    if (readOnly_ == on) return;
    readOnly_ = on;
    // An open editor is committed and closed before editing is switched off. Header marks and edit
    // flags then follow the new state.
    if (on) CloseCellEditor();
    RewriteHeader();
    model_->refreshFlags();
}

void TQkStringGrid::setDispmark(bool on) {
    if (dispmark_ == on) return;
    dispmark_ = on;
    RewriteHeader();
}

void TQkStringGrid::CloseCellEditor() {
    if (state() != EditingState) return;
    // The open editor is found as the focus widget inside the viewport; if focus is elsewhere,
    // nothing is closed.
    QWidget* editor = QApplication::focusWidget();
    if (!editor || !viewport()->isAncestorOf(editor)) return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TQkStringGrid::RewriteHeader() {
    // Only columns that have a title are rewritten; columns beyond titles_ keep their header text.
    for (int col = 0; col < titles_.size(); ++col)
        model_->setHeader(col, HeaderText(col));
}

// ---- string grid ----------------------------------------------------------------------------

int TQkStringGrid::ColCount() const {
    return model_->columnCount();
}

void TQkStringGrid::setColCount(int count) {
    model_->setColumns(count);
}

int TQkStringGrid::RowCount() const {
    // The grid's count includes the header row: a model with 3 rows gives RowCount 4, and
    // setRowCount(4) asks the model for 3.
    return model_->rowCount() + 1;
}

void TQkStringGrid::setRowCount(int count) {
    model_->setRows(count - 1);
}

QString TQkStringGrid::Cells(int col, int row) const {
    // Row 0 reads and writes the header. Out-of-range cells read as empty, and writes to them do
    // nothing because setCell's index is invalid.
    if (row == 0) return model_->header(col);
    return model_->cell(col, row - 1);
}

void TQkStringGrid::setCells(int col, int row, const QString& text) {
    if (row == 0)
        model_->setHeader(col, text);
    else
        model_->setCell(col, row - 1, text);
}

void TQkStringGrid::ClearRows() {
    model_->clearRows();
}

int TQkStringGrid::Col() const {
    // With no current cell, column 0 and row 1 are reported.
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : 0;
}

int TQkStringGrid::Row() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : 1;
}

bool TQkStringGrid::MoveTo(int col, int row) {
    // An out-of-range cell answers false before any move. Otherwise the move goes through
    // GatedSelection, and the comparison tells whether SelectCell allowed it.
    const QModelIndex target = model_->index(row - 1, col);
    if (!target.isValid()) return false;
    setCurrentIndex(target);
    return currentIndex() == target;
}

int TQkStringGrid::LeftCol() const {
    // In per-item scroll mode the scroll bar value counts columns, so it is the first visible
    // column.
    return horizontalScrollBar()->value();
}

void TQkStringGrid::setLeftCol(int col) {
    horizontalScrollBar()->setValue(col);
}

// ---- rules ----------------------------------------------------------------------------------

int TQkStringGrid::ColumnType(int col) const {
    // "Qty#1b" has '#' three characters from the end and the digit 1, so it is type 1. A title
    // without that '#', or with a digit above 4, is type 3.
    if (col < 0 || col >= titles_.size()) return 3;
    const QString& title = titles_[col];
    if (title.size() < 3 || title[title.size() - 3] != QLatin1Char('#')) return 3;
    const int digit = title[title.size() - 2].digitValue();
    return digit >= 0 && digit <= 4 ? digit : 3;
}

bool TQkStringGrid::ColumnRequired(int col) const {
    if (col < 0 || col >= titles_.size()) return false;
    // A final 'b' marks a required column, read independently of the '#'.
    return titles_[col].endsWith(QLatin1Char('b'));
}

QString TQkStringGrid::HeaderText(int col) const {
    if (col < 0 || col >= titles_.size()) return {};
    QString text = titles_[col];
    // The last three characters are always chopped, even from a title without '#'. With dispmark_
    // on and the grid editable, the type's mark is appended, so "Qty#1b" shows as "Qty(I)".
    text.chop(3);
    if (dispmark_ && !readOnly_) {
        static const char* const kMarks[] = {"(R)", "(I)", "(F)", "(S)", "(F2)"};
        text += QString::fromLatin1(kMarks[ColumnType(col)]);
    }
    return text;
}

bool TQkStringGrid::RowComplete(int row) const {
    // Blank or space-only text in a required column makes a row incomplete; other columns are not
    // checked.
    for (int col = 0; col < ColCount(); ++col)
        if (ColumnRequired(col) && Cells(col, row).trimmed().isEmpty()) return false;
    return true;
}

bool TQkStringGrid::SelectCell(int col, int row) const {
    // Refuses the header row, out-of-range cells, columns 2 pixels wide or narrower, and any move
    // to a lower row while the current row is incomplete. Moving up or along the same row is
    // allowed.
    if (row < 1 || row >= RowCount() || col < 0 || col >= ColCount()) return false;
    if (columnWidth(col) <= 2) return false;
    if (currentIndex().isValid() && row > Row() && !RowComplete(Row())) return false;
    return true;
}

bool TQkStringGrid::CanType(int col) const {
    // Read-only grids, type 0 and type 4 cannot be typed into; types 1 to 3 can.
    const int type = ColumnType(col);
    return !readOnly_ && type != 0 && type != 4;
}

bool TQkStringGrid::KeyAllowed(int columnType, QChar ch) {
    // Backspace is always allowed. Type 1 takes digits and '-', type 2 also takes '.', and every
    // other type takes any character.
    if (ch == QLatin1Char('\b')) return true;
    switch (columnType) {
    case 1:
        return ch.isDigit() || ch == QLatin1Char('-');
    case 2:
        return ch.isDigit() || ch == QLatin1Char('-') || ch == QLatin1Char('.');
    default:
        return true;
    }
}

void TQkStringGrid::DeleteCurrentRow() {
    // Rows below the current one move up and the last row empties. The row count then shrinks by
    // one unless the deleted row was the last row or only one data row remains. With rows 1 to 4
    // (RowCount 5), deleting row 2 moves rows 3 and 4 up and drops the emptied row 4.
    const int row = Row();
    const int last = RowCount() - 1;
    model_->shiftUp(row - 1);
    if (row != last && RowCount() > 2) setRowCount(RowCount() - 1);
}

// ---- keys -----------------------------------------------------------------------------------

bool TQkStringGrid::HandlesKey(int key) const {
    // A read-only grid handles no keys. Enter is handled only when there is an Onchar13click
    // handler, F12 only while f12_ is false, and arrows only with qkMoveCol_.
    if (readOnly_) return false;
    if (IsEnter(key)) return static_cast<bool>(Onchar13click);
    if (key == Qt::Key_F2) return true;
    if (key == Qt::Key_F12) return !f12_;
    if (qkMoveCol_)
        return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
               key == Qt::Key_Down;
    return false;
}

bool TQkStringGrid::HandleKey(int key) {
    if (!HandlesKey(key)) return false;
    int col = Col();
    int row = Row();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // MoveTo then returns the cursor to the cell recorded before the handler ran.
        Onchar13click(this, col, row);
        MoveTo(col, row);
        break;
    case Qt::Key_F2:
        if (OnF2click) OnF2click(this, col, row);
        MoveTo(col, row);
        break;
    case Qt::Key_F12:
        DeleteCurrentRow();
        break;
    case Qt::Key_Right:
        // Right scrolls one column and moves right when a column exists. Left neither scrolls
        // below column 3 nor moves the cursor to a column under 3.
        setLeftCol(LeftCol() + 1);
        if (col + 1 < ColCount()) MoveTo(col + 1, row);
        break;
    case Qt::Key_Left:
        if (LeftCol() > 3) setLeftCol(LeftCol() - 1);
        if (col > 3) MoveTo(col - 1, row);
        break;
    case Qt::Key_Up:
        // Up stops at row 1 and Down stops at the last row.
        if (row >= 2) MoveTo(col, row - 1);
        break;
    case Qt::Key_Down:
        if (row + 1 < RowCount()) MoveTo(col, row + 1);
        break;
    default:
        break;
    }
    // Every key HandlesKey accepts is consumed, even when no move happens.
    return true;
}

void TQkStringGrid::keyPressEvent(QKeyEvent* event) {
    if (HandleKey(event->key())) {
        event->accept();
        return;
    }
    // Characters a typed column refuses never reach (or open) the cell editor.
    const QString text = event->text();
    // This applies only while no editor is open; inside an open editor the validator filters
    // characters instead.
    if (state() != EditingState && !text.isEmpty() && text[0].isPrint()) {
        if (!CanType(Col()) || !KeyAllowed(ColumnType(Col()), text[0])) {
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

bool TQkStringGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // Only the current cell is edited: a double-click on a cell the cursor may not reach
    // opens nothing.
    if (index.isValid() && index != currentIndex()) return false;
    return QTableView::edit(index, trigger, event);
}

void TQkStringGrid::keyboardSearch(const QString&) {
    // Typing never jumps to a cell that starts with the typed text.
}

void TQkStringGrid::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    // Repaints so the delegate switches the current cell between highlighted and plain as the
    // focus arrives or leaves.
    viewport()->update();
}

void TQkStringGrid::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    viewport()->update();
}

} // namespace fleet::client
