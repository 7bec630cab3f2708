#pragma once
// The check tree of authority items that the user and role authority screens share: each
// node is one tAuth item with a tick state, 1 unticked, 2 ticked, 3 partly ticked. A click
// or Space on a node's box ticks or unticks it with all its descendants, and every ancestor
// then follows its children.

#include <QList>
#include <QString>
#include <QTreeWidget>

#include <functional>

namespace fleet::client {

class ClientDataset;

/// `TNodeAuth`: the tAuth row a node stands for.
struct TNodeAuth {
    QString QXCode;
    QString QXName;
    QString Prid;
};

/// A ticked or partly ticked node as it is saved.
struct AuthTick {
    QString code;
    int state = 2;
};

class TAuthTree : public QTreeWidget {
    Q_OBJECT
public:
    enum State { Unticked = 1, Ticked = 2, Partly = 3 };

    explicit TAuthTree(QWidget* parent = nullptr);

    /// Builds the tree from "00" down: `levelQuery(parent)` is the statement whose rows
    /// (QXCode, QXName, Prid) are the children of that code; each child's own children are
    /// read before the next sibling. Throws what the query throws.
    void Build(const std::function<QString(const QString& parent)>& levelQuery);
    /// Adds a child node (under `parent`, or at the top for nullptr); for building by hand.
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const TNodeAuth& info);

    static TNodeAuth NodeInfo(const QTreeWidgetItem* node);
    static int NodeState(const QTreeWidgetItem* node);
    /// Sets one node's state and nothing else.
    void SetNodeState(QTreeWidgetItem* node, int state);

    /// What a click on the node's box does: ticked becomes unticked, anything else ticked;
    /// the descendants take the same state and the ancestors are recomputed.
    void Toggle(QTreeWidgetItem* node);
    /// Every node to one state (选择全部 / 取消全部).
    void SetAll(int state);
    /// Unticks all, then gives each node the `TreeState` of the row whose `QXID` is its
    /// code (trimmed, case ignored).
    void LoadTicks(const ClientDataset& rows);
    /// Every node in tree order (depth first).
    QList<QTreeWidgetItem*> Nodes() const;
    /// The nodes in state 2 or 3, in tree order.
    QList<AuthTick> Ticks() const;
    /// The first node of that code; nullptr for none.
    QTreeWidgetItem* FindNode(const QString& code) const;

private:
    void OnItemChanged(QTreeWidgetItem* item);
    void Recompute(QTreeWidgetItem* node);

    bool applying_ = false;
};

} // namespace fleet::client
