#pragma once
// The sending dialog "车辆维修" (`TFrCLWXAdd`) of the two-step repair: the vehicle goes into
// the shop (mode 1) or that sending is edited (mode 2); operation 18 without items.

#include "EditDialog.h"

QT_BEGIN_NAMESPACE
class QPlainTextEdit;
class QToolButton;
QT_END_NAMESPACE

namespace fleet::client {

class ClientDataset;
class TDateEdit;
class TLookupEdit;

class TFrCLWXAdd : public TEditDialog {
    Q_OBJECT
public:
    explicit TFrCLWXAdd(QWidget* parent = nullptr);

    TLookupEdit* ECPH = nullptr;
    QLineEdit* EJCR = nullptr;
    QLineEdit* ESXLC = nullptr;
    TLookupEdit* ESXR = nullptr;
    QLineEdit* ESXDH = nullptr;
    TDateEdit* ESXDT = nullptr;
    TDateEdit* EYJQCDT = nullptr;
    TLookupEdit* EWXDW = nullptr;
    QPlainTextEdit* EGZMS = nullptr;
    QToolButton* ESet = nullptr;

    /// Sent and expected on the business date.
    void IniFrm() override;
    /// Reads the order `id` ("prTWXid_Sel").
    void LoadRecord(const QString& id);
    /// Edit from a list row: the order read afresh, its vehicle kept.
    void FillFromRow(const ClientDataset& data, int row) override;
};

/// What the repair dialogs do with a chosen vehicle: its driver, mobile and odometer go into
/// the boxes that are still empty; a chosen driver's mobile goes into the mobile box.
void ConnectRepairLookups(TLookupEdit* vehicle, TLookupEdit* driver, QLineEdit* mobile,
                          QLineEdit* odometer);

} // namespace fleet::client
