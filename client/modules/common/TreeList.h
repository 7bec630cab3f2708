#pragma once
// A list screen whose rows form a tree (repair categories and their items, approval flows
// and their steps): the rows of the screen's dataset shown in a tree view, each row under
// the row whose key its parent column names.

#include "QkGrid.h"

#include <QAbstractItemModel>
#include <QList>
#include <QString>
#include <QTreeView>

#include <vector>

namespace fleet::client {

class ClientDataset;
class TListScreen;

/// The rows of a dataset as a tree: a row hangs under the row whose key column equals its
/// parent column; a row whose parent is empty, names no row or would close a loop stands at
/// the top. Siblings keep the dataset's order. Rebuilt whenever the dataset is reloaded.
/// Rows with children show in bold, their zero amounts blank.
class TTreeListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    TTreeListModel(ClientDataset& data, QString keyColumn, QString parentColumn,
                   QObject* parent = nullptr);

    /// The designed columns, bound to result columns by alias.
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return columns_; }

    /// The dataset row of an index; -1 for none.
    int sourceRow(const QModelIndex& index) const;
    /// The index (column 0) of a dataset row; invalid for none.
    QModelIndex indexOfSourceRow(int row) const;
    /// The dataset row of a row's parent; -1 for a top-level row.
    int parentRow(int row) const;
    /// Every dataset row, parents before their children, as the expanded tree shows them.
    QList<int> rowsInTreeOrder() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    struct Node {
        int parent = -1;  // dataset row of the parent, -1 at the top
        int position = 0; // place among its siblings
        QList<int> children;
    };
    void Rebuild();
    const QList<int>& Children(int row) const {
        return row < 0 ? top_ : nodes_[size_t(row)].children;
    }

    ClientDataset& data_;
    QString keyColumn_;
    QString parentColumn_;
    QList<GridColumn> columns_;
    std::vector<Node> nodes_; // one per dataset row
    QList<int> top_;
    bool resetting_ = false;
};

/// The read-only tree view `Etree` over a `TTreeListModel`, every branch expanded.
class TTreeList : public QTreeView {
    Q_OBJECT
public:
    TTreeList(ClientDataset& data, const QString& keyColumn, const QString& parentColumn,
              QWidget* parent = nullptr);

    TTreeListModel* treeModel() const { return model_; }
    void setColumns(const QList<GridColumn>& columns);

    /// The dataset row of the current node; -1 for none.
    int currentSourceRow() const;
    /// Makes the node of a dataset row current; false when there is no such row.
    bool setCurrentSourceRow(int row);

signals:
    /// The current node changed; its dataset row, -1 for none.
    void currentRowChanged(int sourceRow);
    void rowDoubleClicked();

private:
    TTreeListModel* model_ = nullptr;
};

/// Shows a list screen's rows as a tree in place of its grid. The grid stays, hidden, as
/// the holder of the rows and of the current row that add, edit, delete and print act on;
/// the tree follows and sets that row, the step buttons walk the rows in tree order, and
/// double-click, the context menu and the function keys work in the tree as in the grid.
TTreeList* ShowListAsTree(TListScreen& screen, const QString& keyColumn,
                          const QString& parentColumn);

} // namespace fleet::client
