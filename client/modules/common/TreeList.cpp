/*
 * Turns the flat rows of a ClientDataset into a tree model and view, and lets a list screen show
 * that tree in place of its grid. The model keeps one Node per dataset row, rebuilt from the key
 * and parent columns on every dataset reset. An index's internal id is its dataset row, and
 * positions and parents are looked up in nodes_. Between the dataset's about-to-reset and reset
 * signals, resetting_ makes the model answer empty. ShowListAsTree swaps the tree into the
 * screen's layout and keeps the grid's and the tree's current rows in step both ways.
 */
#include "TreeList.h"

#include "ClientDataset.h"
#include "ListScreen.h"

#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QLayout>
#include <QMenu>
#include <QToolButton>

namespace fleet::client {

// ---- model -----------------------------------------------------------------------------------

TTreeListModel::TTreeListModel(ClientDataset& data, QString keyColumn, QString parentColumn,
                               QObject* parent)
    : QAbstractItemModel(parent), data_(data), keyColumn_(std::move(keyColumn)),
      parentColumn_(std::move(parentColumn)) {
    // The reset begins before the dataset's rows change, so views drop indexes whose internal ids
    // may name rows that will be gone.
    connect(&data_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        beginResetModel();
        resetting_ = true;
    });
    // Rebuilds only once the dataset holds its new rows, then clears the flag before ending the
    // reset so views query live data.
    connect(&data_, &QAbstractItemModel::modelReset, this, [this] {
        Rebuild();
        resetting_ = false;
        endResetModel();
    });
    Rebuild();
}

void TTreeListModel::setColumns(const QList<GridColumn>& columns) {
    beginResetModel();
    columns_ = columns;
    endResetModel();
}

void TTreeListModel::Rebuild() {
    const int rows = data_.rowCount();
    // Every node is cleared, and nodes_ always has exactly one node per dataset row, which the
    // bounds checks of sourceRow and indexOfSourceRow rely on.
    nodes_.assign(size_t(rows), Node{});
    top_.clear();
    const int keyColumn = data_.fieldIndex(keyColumn_);
    const int parentColumn = data_.fieldIndex(parentColumn_);

    QHash<QString, int> byKey;
    if (keyColumn >= 0)
        for (int r = 0; r < rows; ++r) {
            const QString key = data_.text(r, keyColumn).trimmed();
            // The first row with a given key is the one children hang under; later duplicates are
            // never parents, and an empty key can never be one.
            if (!key.isEmpty() && !byKey.contains(key)) byKey.insert(key, r);
        }
    for (int r = 0; r < rows; ++r) {
        const QString parentKey =
            parentColumn >= 0 ? data_.text(r, parentColumn).trimmed() : QString();
        // An empty parent or a key that names no row puts the row at the top, as does naming
        // itself on the next line.
        const int p = parentKey.isEmpty() ? -1 : byKey.value(parentKey, -1);
        nodes_[size_t(r)].parent = p == r ? -1 : p;
    }
    // A row that is its own ancestor would never be reached from the top: it goes there.
    for (int r = 0; r < rows; ++r) {
        int p = nodes_[size_t(r)].parent;
        // Walks up at most rows+1 steps, so a loop that does not pass through r still ends.
        // Example: rows 0 and 1 naming each other: for r=0 the walk returns to 0, so row 0 goes to
        // the top; for r=1 it then reaches -1, so row 1 stays under row 0.
        for (int steps = 0; p >= 0 && p != r && steps <= rows; ++steps)
            p = nodes_[size_t(p)].parent;
        if (p == r) nodes_[size_t(r)].parent = -1;
    }
    for (int r = 0; r < rows; ++r) {
        Node& node = nodes_[size_t(r)];
        QList<int>& siblings = node.parent < 0 ? top_ : nodes_[size_t(node.parent)].children;
        // Appending in row order keeps siblings in dataset order; position is the row number Qt
        // sees under the parent.
        node.position = int(siblings.size());
        siblings.append(r);
    }
}

int TTreeListModel::sourceRow(const QModelIndex& index) const {
    if (!index.isValid() || resetting_) return -1;
    const auto row = int(index.internalId());
    // Guards against an index whose id is past the current nodes.
    return row < int(nodes_.size()) ? row : -1;
}

QModelIndex TTreeListModel::indexOfSourceRow(int row) const {
    if (resetting_ || row < 0 || row >= int(nodes_.size())) return {};
    return createIndex(nodes_[size_t(row)].position, 0, quintptr(row));
}

int TTreeListModel::parentRow(int row) const {
    if (row < 0 || row >= int(nodes_.size())) return -1;
    return nodes_[size_t(row)].parent;
}

QList<int> TTreeListModel::rowsInTreeOrder() const {
    QList<int> order;
    order.reserve(qsizetype(nodes_.size()));
    const auto walk = [&](const auto& self, const QList<int>& rows) -> void {
        for (int r : rows) {
            order.append(r);
            self(self, nodes_[size_t(r)].children);
        }
    };
    walk(walk, top_);
    return order;
}

QModelIndex TTreeListModel::index(int row, int column, const QModelIndex& parent) const {
    if (resetting_ || column < 0 || column >= columnCount()) return {};
    const QList<int>& rows = Children(sourceRow(parent));
    // A valid parent whose row is gone gave -1 above and so read the top rows; it is rejected
    // here.
    if (parent.isValid() && sourceRow(parent) < 0) return {};
    if (row < 0 || row >= rows.size()) return {};
    return createIndex(row, column, quintptr(rows[row]));
}

QModelIndex TTreeListModel::parent(const QModelIndex& child) const {
    const int p = parentRow(sourceRow(child));
    if (p < 0) return {};
    // A parent index is always in column 0, at its place among its own siblings.
    return createIndex(nodes_[size_t(p)].position, 0, quintptr(p));
}

int TTreeListModel::rowCount(const QModelIndex& parent) const {
    if (resetting_) return 0;
    // Only column 0 has children, as QTreeView expects.
    if (parent.isValid() && parent.column() != 0) return 0;
    if (parent.isValid() && sourceRow(parent) < 0) return 0;
    return int(Children(parent.isValid() ? sourceRow(parent) : -1).size());
}

int TTreeListModel::columnCount(const QModelIndex&) const {
    return int(columns_.size());
}

QVariant TTreeListModel::data(const QModelIndex& index, int role) const {
    const int row = sourceRow(index);
    if (row < 0 || index.column() >= columns_.size()) return {};
    // Columns are bound by alias at each call; an alias the result lacks shows blank.
    const int column = data_.fieldIndex(columns_[index.column()].alias);
    if (column < 0) return {};
    // A branch (a category over its items) stands out, and its zero amounts stay blank:
    // they are no costs but the absence of any.
    const bool branch = !nodes_[size_t(row)].children.isEmpty();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (branch && data_.isNumeric(column) && data_.value(row, column).toDouble() == 0)
            return QString();
        return data_.text(row, column);
    case Qt::FontRole:
        if (branch) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::TextAlignmentRole:
        return data_.isNumeric(column) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                       : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TTreeListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size()) return {};
    if (role == Qt::DisplayRole) {
        const GridColumn& c = columns_[section];
        // Falls back to the alias when no caption is designed.
        return c.caption.isEmpty() ? c.alias : c.caption;
    }
    if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignCenter);
    return {};
}

// ---- view ------------------------------------------------------------------------------------

TTreeList::TTreeList(ClientDataset& data, const QString& keyColumn, const QString& parentColumn,
                     QWidget* parent)
    : QTreeView(parent) {
    setObjectName(QStringLiteral("Etree"));
    model_ = new TTreeListModel(data, keyColumn, parentColumn, this);
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    // Double-click emits rowDoubleClicked instead, which ShowListAsTree turns into editing.
    setExpandsOnDoubleClick(false); // double-click edits
    header()->setStretchLastSection(true);
    header()->setSectionsMovable(false);
    setStyleSheet(QStringLiteral(
        "QTreeView { alternate-background-color: #f4f8fc; selection-background-color: #3d7cc9; "
        "selection-color: #ffffff; }"));
    // QTreeView collapses everything on a reset, so each reload expands the whole tree again.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { expandAll(); });
    connect(
        selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) { emit currentRowChanged(model_->sourceRow(current)); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { emit rowDoubleClicked(); });
}

void TTreeList::setColumns(const QList<GridColumn>& columns) {
    model_->setColumns(columns);
    for (int i = 0; i < columns.size(); ++i) {
        header()->resizeSection(i, columns[i].width);
        setColumnHidden(i, !columns[i].visible);
    }
    // Expands again after the column change, which resets the model.
    expandAll();
}

int TTreeList::currentSourceRow() const {
    return model_->sourceRow(currentIndex());
}

bool TTreeList::setCurrentSourceRow(int row) {
    const QModelIndex index = model_->indexOfSourceRow(row);
    if (!index.isValid()) {
        // With no matching node, the tree keeps no current node rather than a stale one.
        selectionModel()->clearCurrentIndex();
        return false;
    }
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    scrollTo(index);
    return true;
}

// ---- on a list screen ------------------------------------------------------------------------

namespace {

/// `SbPriorClick` in tree order: tag 1 the previous row, tag 2 the next, wrapping around.
void StepTree(TTreeList& tree, const ClientDataset& data, int tag) {
    const QList<int> rows = tree.treeModel()->rowsInTreeOrder();
    // An inactive dataset, or one with a single row or none, leaves the current row as it is.
    if (!data.isActive() || rows.size() <= 1) return;
    // -1 when nothing is current. With 5 rows and nothing current, tag 1 goes to the last row and
    // tag 2 to the first; at the last row, tag 2 wraps to row 0.
    const auto at = rows.indexOf(tree.currentSourceRow());
    qsizetype target = 0;
    if (tag == 1)
        target = at <= 0 ? rows.size() - 1 : at - 1;
    else
        target = at < 0 || at >= rows.size() - 1 ? 0 : at + 1;
    tree.setCurrentSourceRow(rows[target]);
}

} // namespace

TTreeList* ShowListAsTree(TListScreen& screen, const QString& keyColumn,
                          const QString& parentColumn) {
    TQkGrid* grid = screen.cxGrid1;
    ClientDataset& data = screen.ADOQuery1();
    auto* tree = new TTreeList(data, keyColumn, parentColumn, &screen);
    tree->setColumns(screen.Config().columns);
    // replaceWidget hands back the layout item that held the grid; deleting that item frees only
    // the item, and the grid stays a child of the screen.
    if (QLayout* layout = screen.layout()) delete layout->replaceWidget(grid, tree);
    grid->hide();

    // The grid keeps the current row the screen's actions read; the tree shows it.
    QObject::connect(tree, &TTreeList::currentRowChanged, grid, [grid](int row) {
        // A tree with no current row leaves the grid's row alone, and the inequality checks in
        // both handlers stop them from setting each other back and forth.
        if (row >= 0 && row != grid->currentSourceRow()) grid->setCurrentSourceRow(row);
    });
    QObject::connect(grid, &TQkGrid::currentRowChanged, tree, [tree](int row) {
        // Unlike the other direction, -1 passes through and leaves the tree with no current node.
        if (row != tree->currentSourceRow()) tree->setCurrentSourceRow(row);
    });
    // After a reload the tree is rebuilt after the grid has chosen its row.
    QObject::connect(&data, &QAbstractItemModel::modelReset, tree,
                     [tree, grid] { tree->setCurrentSourceRow(grid->currentSourceRow()); });

    for (const auto& [button, tag] : {std::pair{screen.SbPrior, 1}, std::pair{screen.SbNext, 2}}) {
        if (!button) continue;
        // Drops every earlier clicked connection of the button, so only the tree-order step runs.
        QObject::disconnect(button, &QToolButton::clicked, nullptr, nullptr);
        QObject::connect(button, &QToolButton::clicked, tree,
                         [tree, &data, tag = tag] { StepTree(*tree, data, tag); });
    }
    QObject::connect(tree, &TTreeList::rowDoubleClicked, &screen, [&screen] {
        // Editing runs only on screens that have an edit button.
        if (screen.SbEdit) screen.SbEditClick();
    });
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(tree, &QWidget::customContextMenuRequested, &screen,
                     [&screen, tree](const QPoint& pos) {
                         // An empty menu is not opened; the position arrives in viewport
                         // coordinates, so it is mapped from the viewport.
                         if (!screen.PopupMenu1->isEmpty())
                             screen.PopupMenu1->exec(tree->viewport()->mapToGlobal(pos));
                     });
    // The screen's event filter now sees the tree's key events too.
    tree->installEventFilter(&screen); // the function keys
    return tree;
}

} // namespace fleet::client
