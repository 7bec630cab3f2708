#pragma once
// The repair items "维修项目": a two-level tree of repair categories and the items under
// them with their default material and labour costs. The list screen `TFrJCWX` and its
// dialog `TFrJCWXAdd` (`op::RepairItem`, `TWXXMRec`).

#include "EditDialog.h"
#include "ListScreen.h"

QT_BEGIN_NAMESPACE
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
QT_END_NAMESPACE

namespace fleet::client {

class TTreeList;
class TValueCombo;

/// The add and edit dialog of a repair category or item.
class TFrJCWXAdd : public TEditDialog {
    Q_OBJECT
public:
    explicit TFrJCWXAdd(QWidget* parent = nullptr);

    QGroupBox* RGSX = nullptr;      // the kind
    QRadioButton* ECID = nullptr;   // "项目大类", tag 1 (default)
    QRadioButton* ECPrID = nullptr; // "项目名称", tag 2
    QLabel* LXMDL = nullptr;
    TValueCombo* EXMDL = nullptr; // the category of an item
    QLabel* LMC = nullptr;        // captioned by the kind
    QLineEdit* EXMMC = nullptr;
    QLineEdit* EZJM = nullptr;
    TValueCombo* EDW = nullptr;    // unit of measure (hidden)
    TValueCombo* EYJLX = nullptr;  // warning kind (hidden)
    QDoubleSpinBox* EDJ = nullptr; // "材 料 费"
    QLabel* LYJVa = nullptr;
    QDoubleSpinBox* EYJVa = nullptr; // "工 时 费", or the warning's reference value
    QLineEdit* ERemark = nullptr;    // sent whole in MS of the write

    /// 1 category, 2 item.
    int Kind() const;
    void SetKind(int kind);

    /// Fills the category and unit-of-measure lists (`prTGetCombox_Sel` kinds 0 and 1), the
    /// first item of each chosen. A failure is shown and leaves the list empty.
    void IniFrm() override;
    /// Edit mode: the kind from `Bz`; kind and category cannot be changed.
    void FillFromRow(const ClientDataset& data, int row) override;
    /// Code; the category of an item; the name, in the words of its label.
    QString CheckData() override;
    /// `BZ` from the kind; an item's parent category; the record's remark always empty.
    void FillRecord(Record& record) override;

protected:
    /// The record, with the whole trimmed remark as the text of MS.
    int SendRecord(const Record& record, QString& code, QString& msg) override;

private:
    QList<QWidget*> categoryRow_;
};

/// The repair-item tree list.
class TFrJCWX : public TListScreen {
    Q_OBJECT
public:
    explicit TFrJCWX(QWidget* parent = nullptr);
    static ListScreenConfig Config();

    /// The tree; printing and the exports go through the list's grid (template "维修项目").
    TTreeList* Etree = nullptr;
};

} // namespace fleet::client
