/*
 * Builds and edits the authority check tree whose nodes keep their tick state in an item data
 * role, separate from the check box shown. A click flips the box, Qt raises `itemChanged`, and
 * `OnItemChanged` passes the node to `Toggle`, which sets the whole branch through `SetNodeState`
 * and recomputes each ancestor. The shared `applying_` flag marks changes made by the code itself,
 * so the signal they raise does not start another toggle. `Build` reads the tree level by level
 * from the database, `LoadTicks` applies saved states and `Ticks` reads them back for saving.
 */
#include "AuthTree.h"

#include "ClientDataset.h"
#include "UnDM.h"

#include <QHeaderView>

namespace fleet::client {

namespace {

// Code, name, parent code and stored state sit in roles from Qt::UserRole up, apart from the
// display and check roles.
constexpr int kCodeRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;
constexpr int kParentRole = Qt::UserRole + 2;
constexpr int kStateRole = Qt::UserRole + 3;

// Any value other than 2 or 3 shows as an empty box.
Qt::CheckState CheckOf(int state) {
    return state == TAuthTree::Ticked   ? Qt::Checked
           : state == TAuthTree::Partly ? Qt::PartiallyChecked
                                        : Qt::Unchecked;
}

// Pre-order: a node comes before its children, which gives `Nodes` its depth-first order.
void Collect(QTreeWidgetItem* node, QList<QTreeWidgetItem*>& out) {
    out.append(node);
    for (int i = 0; i < node->childCount(); ++i)
        Collect(node->child(i), out);
}

} // namespace

TAuthTree::TAuthTree(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("tvAuth"));
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::itemChanged, this, &TAuthTree::OnItemChanged);
}

QTreeWidgetItem* TAuthTree::AddNode(QTreeWidgetItem* parent, const TNodeAuth& info) {
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    // Every setText, setData and setCheckState below raises `itemChanged` on an item already in
    // the tree; without the flag the first of them would toggle the new, stateless node to ticked.
    applying_ = true;
    node->setText(0, info.QXName);
    node->setData(0, kCodeRole, info.QXCode);
    node->setData(0, kNameRole, info.QXName);
    node->setData(0, kParentRole, info.Prid);
    // Qt's own tristate is turned off because `Recompute` derives parent states from the stored
    // roles.
    node->setFlags((node->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsAutoTristate);
    node->setData(0, kStateRole, int(Unticked));
    node->setCheckState(0, Qt::Unchecked);
    applying_ = false;
    return node;
}

void TAuthTree::Build(const std::function<QString(const QString& parent)>& levelQuery) {
    clear();
    // The recursive lambda runs one query per level and descends into each child before reading
    // the next sibling.
    std::function<void(QTreeWidgetItem*, const QString&)> level = [&](QTreeWidgetItem* under,
                                                                      const QString& code) {
        ClientDataset rows;
        DM->QueryData(levelQuery(code), rows);
        for (int r = 0; r < rows.rowCount(); ++r) {
            const TNodeAuth info{rows.text(r, 0), rows.text(r, 1), rows.text(r, 2)};
            // A catalogue row naming itself as parent would never end.
            if (info.QXCode.trimmed() == code.trimmed()) continue;
            level(AddNode(under, info), info.QXCode.trimmed());
        }
    };
    level(nullptr, QStringLiteral("00"));
}

TNodeAuth TAuthTree::NodeInfo(const QTreeWidgetItem* node) {
    if (!node) return {};
    return {node->data(0, kCodeRole).toString(), node->data(0, kNameRole).toString(),
            node->data(0, kParentRole).toString()};
}

int TAuthTree::NodeState(const QTreeWidgetItem* node) {
    // A null node reads as unticked.
    return node ? node->data(0, kStateRole).toInt() : int(Unticked);
}

void TAuthTree::SetNodeState(QTreeWidgetItem* node, int state) {
    if (!node) return;
    // Anything but 2 or 3 is stored as 1, so 0 or 5 become unticked.
    if (state != Ticked && state != Partly) state = Unticked;
    // The previous flag is restored rather than cleared, so a call made while `applying_` is
    // already set keeps suppressing the signal.
    const bool was = applying_;
    applying_ = true;
    node->setData(0, kStateRole, state);
    node->setCheckState(0, CheckOf(state));
    applying_ = was;
}

void TAuthTree::Toggle(QTreeWidgetItem* node) {
    if (!node) return;
    // Only a ticked node becomes unticked; a partly ticked node becomes ticked along with its
    // whole branch.
    const int state = NodeState(node) == Ticked ? Unticked : Ticked;
    QList<QTreeWidgetItem*> branch;
    Collect(node, branch);
    for (QTreeWidgetItem* n : branch)
        SetNodeState(n, state);
    // Ancestors are recomputed nearest first, so each one sees children already updated.
    for (QTreeWidgetItem* up = node->parent(); up; up = up->parent())
        Recompute(up);
}

// One partly ticked child, or a mix of ticked and unticked, makes the node partly ticked; all
// ticked gives ticked, none ticked gives unticked. A leaf keeps its state.
void TAuthTree::Recompute(QTreeWidgetItem* node) {
    int ticked = 0, unticked = 0;
    bool partly = false;
    for (int i = 0; i < node->childCount(); ++i) {
        const int s = NodeState(node->child(i));
        if (s == Partly)
            partly = true;
        else if (s == Ticked)
            ++ticked;
        else
            ++unticked;
    }
    if (node->childCount() == 0) return;
    SetNodeState(node, partly || (ticked && unticked) ? Partly : ticked ? Ticked : Unticked);
}

void TAuthTree::SetAll(int state) {
    for (QTreeWidgetItem* n : Nodes())
        SetNodeState(n, state);
}

// Without either column every node stays unticked. Each node takes the first matching row, and no
// ancestor is recomputed, so the saved state is shown as saved: a row " 0101 " with TreeState 3
// leaves node "0101" partly ticked.
void TAuthTree::LoadTicks(const ClientDataset& rows) {
    SetAll(Unticked);
    const int code = rows.fieldIndex(u"QXID");
    const int state = rows.fieldIndex(u"TreeState");
    if (code < 0 || state < 0) return;
    for (QTreeWidgetItem* n : Nodes()) {
        const QString own = NodeInfo(n).QXCode.trimmed();
        for (int r = 0; r < rows.rowCount(); ++r)
            if (rows.text(r, code).trimmed().compare(own, Qt::CaseInsensitive) == 0) {
                SetNodeState(n, rows.value(r, state).toInt());
                break;
            }
    }
}

QList<QTreeWidgetItem*> TAuthTree::Nodes() const {
    QList<QTreeWidgetItem*> out;
    for (int i = 0; i < topLevelItemCount(); ++i)
        Collect(topLevelItem(i), out);
    return out;
}

QList<AuthTick> TAuthTree::Ticks() const {
    QList<AuthTick> out;
    for (QTreeWidgetItem* n : Nodes()) {
        const int s = NodeState(n);
        // Unticked nodes are left out; codes are saved trimmed.
        if (s == Ticked || s == Partly) out.append({NodeInfo(n).QXCode.trimmed(), s});
    }
    return out;
}

QTreeWidgetItem* TAuthTree::FindNode(const QString& code) const {
    for (QTreeWidgetItem* n : Nodes())
        if (NodeInfo(n).QXCode.trimmed() == code.trimmed()) return n;
    return nullptr;
}

void TAuthTree::OnItemChanged(QTreeWidgetItem* item) {
    // By the time the signal arrives Qt has already flipped the box, but the stored role still
    // holds the old state, so `Toggle` decides from the role and then rewrites the box.
    if (applying_ || !item) return;
    // The box changed by a click or Space: the stored state decides what the toggle does.
    Toggle(item);
}

} // namespace fleet::client
