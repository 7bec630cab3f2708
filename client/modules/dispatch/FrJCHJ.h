#pragma once
// The approval flows "流程设计": the flow tree `TFrJCHJ` (each flow with its signing steps)
// and the flow wizard `TFrJCLCXD` "流程向导" (operation 60: `TLCXDRec` with one `TLCXDQZRec`
// per step in MS). A step of kind 1 "任意人签字" is complete with one signature of any of
// its signers, kind 2 "指定人签字" with all of them; steps run in the order of their numbers.

#include "EditDialog.h"
#include "ListScreen.h"

#include <vector>

QT_BEGIN_NAMESPACE
class QLabel;
class QPushButton;
class QTabWidget;
QT_END_NAMESPACE

namespace fleet::client {

class TLookupEdit;
class TQkStringGrid;
class TTreeList;
class TValueCombo;

/// The flow wizard: page "定义流程名称", then page "定义流程步骤" with the step grid.
class TFrJCLCXD : public TEditDialog {
    Q_OBJECT
public:
    explicit TFrJCLCXD(QWidget* parent = nullptr);

    QTabWidget* RPCon = nullptr;
    QLineEdit* EMC = nullptr; // flow name, required
    QLineEdit* ERemark = nullptr;
    TQkStringGrid* SG1 = nullptr; // 编号, 步骤名称, 步骤类型, 签字人, hidden kind value
    TValueCombo* EHJLX = nullptr; // over a 步骤类型 cell: 任意人签字 "1", 指定人签字 "2"
    QLineEdit* EQZR = nullptr;    // over a 签字人 cell: no typing; its button opens the chooser
    QPushButton* RBUP = nullptr;   // "上一步", tag 1
    QPushButton* RBNext = nullptr; // "下一步", tag 2
    QPushButton* RBAdd = nullptr;  // "完成", tag 3 (the save)

    /// The buttons' one handler, by tag: 1 back to the name, 2 on to the steps (after the
    /// name is checked), 3 save.
    void RBClick(int tag);
    /// Edit: the flow of the tree's row (a step row stands for its flow), read whole
    /// ("prTLCXDid_Sel").
    void FillFromRow(const ClientDataset& data, int row) override;
    /// Loads a flow and its steps; false (after the message) when it cannot be read.
    bool LoadFlow(const QString& code);
    /// Name (at most what the record holds), then every step row: a name and signers.
    QString CheckData() override;
    /// The steps of the grid, in row order: name, kind, signers.
    struct Step {
        QString name;
        int kind = 1;
        QStringList signers;
    };
    std::vector<Step> Steps() const;
    /// Opens the signer chooser on the current step's signers and takes its choice.
    void ChooseSigners();

protected:
    int SendRecord(const Record& record, QString& code, QString& msg) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowPage(int page);
    /// Puts the overlay control of the current cell over it (kind, signers) or hides both.
    void PlaceOverlay();
    void Renumber();
    bool renumbering_ = false;
};

/// The flow tree list.
class TFrJCHJ : public TListScreen {
    Q_OBJECT
public:
    explicit TFrJCHJ(QWidget* parent = nullptr);
    static ListScreenConfig Config();

    TTreeList* Etree = nullptr;

    /// The flow of the current row (a step's flow); "" without a row.
    QString CurrentFlow() const;
    /// Deletes the current row's flow with its steps (operation 60, OP 3).
    void SbdeleteClick() override;
};

} // namespace fleet::client
