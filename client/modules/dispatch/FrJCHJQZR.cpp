/*
 * Builds the signer chooser and moves staff names between its two trees. LoadStaff fills staff_
 * from the staff picker's list and then rebuilds the left tree through EComChange, either flat by
 * name or grouped under department nodes flagged with a true UserRole. Every way into the right
 * tree (both move buttons, a double-click, SetChosen) passes through Choose, which trims names and
 * skips empty ones and duplicates, so Chosen returns each name once in the order it was added. 确定
 * ends the dialog with mrOk and 退出 with mrNo.
 */
#include "FrJCHJQZR.h"

#include "ClientDataset.h"
#include "FrQuery.h"
#include "UnDM.h"
#include "ValueCombo.h"
#include "common/PickerCatalogue.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fleet::client {

namespace {

// The ECom value that lists staff flat by name; the other value groups them under their
// departments.
const QString kByName = QStringLiteral("100");

// Builds one read-only, single-selection tree with a header caption; both sides of the chooser are
// made by it.
QTreeWidget* Tree(QWidget* parent, const char* name, const QString& caption) {
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(QString::fromLatin1(name));
    tree->setHeaderLabel(caption);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // The selection stays visible when the other tree has the focus.
    tree->setStyleSheet(QStringLiteral(
        "QTreeWidget::item:selected:!active { background: #cde1f7; color: black; }"));
    return tree;
}

} // namespace

TFrJCHJQZR::TFrJCHJQZR(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrJCHJQZR"));
    setWindowTitle(QStringLiteral("接收对象"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* layout = new QVBoxLayout(this);
    auto* header = new QGroupBox(QStringLiteral("选择人员"), this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->addWidget(new QLabel(QStringLiteral("选择方式:"), header));
    ECom = new TValueCombo(header);
    ECom->setObjectName(QStringLiteral("ECom"));
    ECom->setItems(
        {{QStringLiteral("人员姓名"), kByName}, {QStringLiteral("人员部门"), QStringLiteral("5")}},
        kByName);
    headerRow->addWidget(ECom);
    auto* typeLabel = new QLabel(QStringLiteral("选择分类:"), header);
    EType = new TValueCombo(header);
    EType->setObjectName(QStringLiteral("EType"));
    EType->setItems({{QStringLiteral("全部"), QString()}}, QString());
    headerRow->addWidget(typeLabel);
    headerRow->addWidget(EType);
    // The category row is created but stays hidden, so EType keeps its single 全部 item.
    typeLabel->hide();
    EType->hide();
    headerRow->addStretch(1);
    layout->addWidget(header);

    auto* lists = new QHBoxLayout;
    ZYTree = Tree(this, "ZYTree", QStringLiteral("人员列表"));
    ESetZY = Tree(this, "ESetZY", QStringLiteral("已选人员列表"));
    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    // Creates one move button, stores it through the reference into its member pointer and stacks
    // it in the middle column between the two stretches.
    const auto button = [&](QToolButton*& b, const char* name, const QString& text,
                            const QString& hint) {
        b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setFixedWidth(40);
        moves->addWidget(b);
    };
    button(SbAllDown, "SbAllDown", QStringLiteral(">>"), QStringLiteral("选择全部角色"));
    button(SbDown, "SbDown", QStringLiteral(">"), QStringLiteral("选择当前角色"));
    button(SbUP, "SbUP", QStringLiteral("<"), QStringLiteral("取消当前角色"));
    button(SbALLUp, "SbALLUp", QStringLiteral("<<"), QStringLiteral("取消全部角色"));
    moves->addStretch(1);
    lists->addWidget(ZYTree, 1);
    lists->addLayout(moves);
    lists->addWidget(ESetZY, 1);
    layout->addLayout(lists, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    SbSave = new QPushButton(QStringLiteral("确定"), this);
    SbSave->setObjectName(QStringLiteral("SbSave"));
    SbSave->setProperty("tag", 1);
    SbClose = new QPushButton(QStringLiteral("退出"), this);
    SbClose->setObjectName(QStringLiteral("SbClose"));
    buttons->addWidget(SbSave);
    buttons->addWidget(SbClose);
    layout->addLayout(buttons);
    setFixedSize(520, 420);

    connect(SbAllDown, &QToolButton::clicked, this, [this] { SbAllDownClick(); });
    connect(SbDown, &QToolButton::clicked, this, [this] { SbDownClick(); });
    connect(SbUP, &QToolButton::clicked, this, [this] { SbUPClick(); });
    connect(SbALLUp, &QToolButton::clicked, this, [this] { SbALLUpClick(); });
    connect(ZYTree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { ChooseItem(item); });
    connect(ESetZY, &QTreeWidget::itemDoubleClicked, this, [](QTreeWidgetItem* item) {
        delete item; // ESetZYDblClick: no longer chosen
    });
    // Switching the way only rebuilds the left tree from staff_; the chosen list is left as it is.
    connect(ECom, &QComboBox::currentIndexChanged, this, [this] { EComChange(); });
    connect(SbSave, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(SbClose, &QPushButton::clicked, this, [this] { done(mrNo); });
}

void TFrJCHJQZR::LoadStaff() {
    // Cleared first so that a second load does not list the staff twice; the picker's query runs
    // through SbrefreshClick and its rows are read with 姓名 and 部门名称 trimmed.
    staff_.clear();
    TFrQuery picker(this);
    ConfigurePicker(picker, Picker::Staff);
    picker.SbrefreshClick();
    const ClientDataset& data = picker.ADOQuery1();
    for (int r = 0; r < data.rowCount(); ++r)
        staff_.append({data.text(r, u"姓名").trimmed(), data.text(r, u"部门名称").trimmed()});
    // The tree is rebuilt only once staff_ is complete.
    EComChange();
}

void TFrJCHJQZR::EComChange() {
    ZYTree->clear();
    if (ECom->value() == kByName) {
        for (const Person& p : std::as_const(staff_))
            new QTreeWidgetItem(ZYTree, {p.name});
        return;
    }
    // One node per department text, so people of one department land under a single node; nodes
    // appear in the order their department first occurs in staff_, e.g. three people in two
    // departments give two top-level nodes with 2 and 1 children.
    QMap<QString, QTreeWidgetItem*> departments;
    for (const Person& p : std::as_const(staff_)) {
        // People without a department go under (无部门) rather than under a node with an empty
        // caption.
        const QString department =
            p.department.isEmpty() ? QStringLiteral("(无部门)") : p.department;
        QTreeWidgetItem*& node = departments[department];
        if (!node) {
            node = new QTreeWidgetItem(ZYTree, {department});
            // ChooseItem reads this flag to move the node's children instead of the node's own
            // text; in name mode no item carries it.
            node->setData(0, Qt::UserRole, true); // a department, not a person
        }
        new QTreeWidgetItem(node, {p.name});
    }
    ZYTree->expandAll();
}

// Replaces the right list; because each name goes through Choose, input such as "A", " A " and ""
// yields the single entry "A".
void TFrJCHJQZR::SetChosen(const QStringList& names) {
    ESetZY->clear();
    for (const QString& name : names)
        Choose(name);
}

QStringList TFrJCHJQZR::Chosen() const {
    QStringList names;
    for (int i = 0; i < ESetZY->topLevelItemCount(); ++i)
        names.append(ESetZY->topLevelItem(i)->text(0));
    return names;
}

void TFrJCHJQZR::Choose(const QString& name) {
    // Compares after trimming, so " A " is dropped when "A" is already chosen; Chosen() is rebuilt
    // from the tree on each call.
    if (name.trimmed().isEmpty() || Chosen().contains(name.trimmed())) return;
    new QTreeWidgetItem(ESetZY, {name.trimmed()});
}

void TFrJCHJQZR::ChooseItem(QTreeWidgetItem* item) {
    if (!item) return;
    // A department node: each child person is chosen and the node itself never reaches the right
    // list.
    if (item->data(0, Qt::UserRole).toBool()) {
        for (int i = 0; i < item->childCount(); ++i)
            Choose(item->child(i)->text(0));
        return;
    }
    Choose(item->text(0));
}

void TFrJCHJQZR::SbDownClick() {
    ChooseItem(ZYTree->currentItem());
}

// Takes every loaded person in staff_ order, whatever the left tree currently shows; names already
// chosen are skipped by Choose.
void TFrJCHJQZR::SbAllDownClick() {
    for (const Person& p : std::as_const(staff_))
        Choose(p.name);
}

void TFrJCHJQZR::SbUPClick() {
    // With no current item this deletes a null pointer, so the button does nothing without a
    // selection.
    delete ESetZY->currentItem();
}

void TFrJCHJQZR::SbALLUpClick() {
    ESetZY->clear();
}

} // namespace fleet::client
