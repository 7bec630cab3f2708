#pragma once
// The full repair dialog "车辆维修" (`TFrCLWXAddSXQC`): the sending, the repair items in an
// editable grid with their totals, and the pick-up, saved through operation 18 with the
// items. Modes: 3 pick up an order sent earlier, 5 send and pick up at once, 6 edit such an
// order.

#include "EditDialog.h"

#include <QList>

QT_BEGIN_NAMESPACE
class QCheckBox;
class QPlainTextEdit;
class QTableView;
class QToolButton;
QT_END_NAMESPACE

namespace fleet::client {

class ClientDataset;
class TDateEdit;
class TLookupEdit;
class TQkStringGrid;

/// The grid's columns.
enum RepairItemColumn {
    kItemNo = 0,
    kItemName = 1,
    kItemQuantity = 2,
    kItemPrice = 3,
    kItemMaterial = 4,
    kItemLabour = 5,
    kItemTotal = 6,
    kItemNote = 7,
    kItemCode = 8,
};

/// Labour and material totals of the grid.
struct RepairTotals {
    double labour = 0;
    double material = 0;
};

/// `SetGridID`: numbers every data row; for rows with an item, material cost := quantity ×
/// unit price and row total := labour + material ("0.00"); the last row receives the
/// totals. Rows without an item are neither computed nor summed (their computed cells are
/// emptied).
RepairTotals SetGridID(TQkStringGrid& grid);

/// Where Enter in the item grid goes from `col` of `row` (`SG1char13click`).
void RepairGridWalk(int& col, int& row);

class TFrCLWXAddSXQC : public TEditDialog {
    Q_OBJECT
public:
    explicit TFrCLWXAddSXQC(QWidget* parent = nullptr);
    ~TFrCLWXAddSXQC() override;

    TLookupEdit* ECPH = nullptr;  // vehicle for repair; the record carries the plate
    QLineEdit* ESXLC = nullptr;   // odometer when sent
    TLookupEdit* ESXR = nullptr;  // driver who took it in
    QLineEdit* ESXDH = nullptr;   // mobile
    QLineEdit* EJCR = nullptr;    // received at the shop by
    TDateEdit* ESXDT = nullptr;   // sent
    TDateEdit* EYJQCDT = nullptr; // expected pick-up
    TLookupEdit* EWXDW = nullptr; // repair shop
    QPlainTextEdit* EGZMS = nullptr;
    QToolButton* ESet = nullptr; // appends a standard fault text
    TQkStringGrid* SG1 = nullptr;
    QTableView* ECB = nullptr; // the known repair items under the item cell
    QLineEdit* EWXFY = nullptr;
    QLineEdit* ECLFY = nullptr;
    QLineEdit* EQTFY = nullptr;
    QLineEdit* EJSJE = nullptr;
    TDateEdit* EQCDT = nullptr;
    TLookupEdit* EQCR = nullptr;
    QLineEdit* ERemark = nullptr;
    QCheckBox* EIsPrint = nullptr;
    QCheckBox* Eispreview = nullptr;

    /// Send, expected and pick-up dates on the business date; an empty item grid.
    void IniFrm() override;
    /// Reads the order `id` ("prTWXid_Sel") and its items (`SetMXData`).
    void LoadRecord(int mode, const QString& id);
    /// The items of the order `id` ("prTWXMX_Sel") into the grid.
    void SetMXData(const QString& id);
    /// Edit from a list row: the order is read afresh by its 编号.
    void FillFromRow(const ClientDataset& data, int row) override;
    QString CheckData() override;
    void FillRecord(Record& record) override;

    /// Recomputes the grid and takes its totals into the cost boxes.
    void Recompute();
    /// The rows with an item, as item records.
    QList<Record> ItemRecords() const;
    /// Loads the known items for the chosen vehicle ("prTWXXMCL_Sel").
    void LoadItemList();
    /// Shows the item list under the current item cell, filtered by its text.
    void ShowItemList();
    void HideItemList();
    /// Takes row `row` of the item list into the current grid row.
    void ECBDBTableView1CellClick(int row);

protected:
    int SendRecord(const Record& record, QString& code, QString& msg) override;
    void ReportSaved(const QString& msg) override;
    void showEvent(QShowEvent* event) override;

private:
    void SG1SelectCell(int col, int row);
    void SG1SetEditText(int col, int row);
    void EQTFYChange();

    ClientDataset* items_ = nullptr;
    bool computing_ = false;
};

} // namespace fleet::client
