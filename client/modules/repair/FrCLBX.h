#pragma once
// Insurance policies "车辆保险": the list `TFrCLBX` (policies handled within a period, all,
// each vehicle's latest or those in force) and the dialog `TFrCLBXAdd` with its insured
// items (operation 15, `TBXRec` and `TBXMXRec`).

#include "EditDialog.h"
#include "ListScreen.h"

QT_BEGIN_NAMESPACE
class QComboBox;
class QListWidget;
QT_END_NAMESPACE

namespace fleet::client {

class ClientDataset;
class TDateEdit;
class TLookupEdit;
class TQkStringGrid;
class TValueCombo;

/// `SetGridID` of the insured items: numbers the rows, empties every row without a name,
/// and answers the sum of the amounts of the others, written into the last row.
double SetPolicyGridID(TQkStringGrid& grid);

class TFrCLBXAdd : public TEditDialog {
    Q_OBJECT
public:
    explicit TFrCLBXAdd(QWidget* parent = nullptr);

    TLookupEdit* ECPH = nullptr;
    QComboBox* EBXType = nullptr;
    TLookupEdit* EBXDW = nullptr;
    QLineEdit* ELXR = nullptr;
    QLineEdit* ELXDH = nullptr;
    QLineEdit* ETBR = nullptr;
    QLineEdit* EBDH = nullptr;
    QLineEdit* EJQX = nullptr;
    QLineEdit* EBXCCS = nullptr;
    QLineEdit* ESYX = nullptr; // the items' sum
    QLineEdit* EHJ = nullptr;  // 交强险 + 商业险 + 车船税
    TDateEdit* EBedt = nullptr;
    TDateEdit* EEndt = nullptr;
    TLookupEdit* EJBR = nullptr;
    TDateEdit* EJBDT = nullptr;
    QLineEdit* ERemark = nullptr;
    TQkStringGrid* SG1 = nullptr;
    QListWidget* ENames = nullptr; // insured-item names under the name cell

    /// Cover from the business date for 12 months, handled on the business date.
    void IniFrm() override;
    /// Reads the policy `id` ("prTBXID_Sel") and its items.
    void SetEdit(const QString& id);
    /// The items of policy `id` into the grid.
    void SetMXData(const QString& id);
    void FillFromRow(const ClientDataset& data, int row) override;
    void FillRecord(Record& record) override;
    /// Recomputes the grid, the commercial premium and the total.
    void Recompute();
    void ShowNames();

protected:
    int SendRecord(const Record& record, QString& code, QString& msg) override;

private:
    void EHJChange();
    bool computing_ = false;
};

class TFrCLBX : public TListScreen {
    Q_OBJECT
public:
    explicit TFrCLBX(QWidget* parent = nullptr);
    static ListScreenConfig Config();

    TValueCombo* EBXZT = nullptr; // 全部 0, 最近一次保单 1, 有效保单 2
    QStringList SelectArguments(const QString& keyword) const override;
    /// "附件[F9]": the attachments of the current policy's vehicle.
    void SbFileClick();
};

} // namespace fleet::client
