#pragma once
// Second-level maintenance "二维管理": the list `TFrCLWF` over a period of maintenance dates
// and its dialog `TFrCLWFAdd` (operation 19, `TWFRec`).

#include "EditDialog.h"
#include "ListScreen.h"

QT_BEGIN_NAMESPACE
class QPlainTextEdit;
QT_END_NAMESPACE

namespace fleet::client {

class ClientDataset;
class TDateEdit;
class TLookupEdit;

class TFrCLWFAdd : public TEditDialog {
    Q_OBJECT
public:
    explicit TFrCLWFAdd(QWidget* parent = nullptr);

    TLookupEdit* ECPH = nullptr;
    TLookupEdit* EJBR = nullptr;
    TDateEdit* EJBDT = nullptr;
    TDateEdit* EWFDT = nullptr;
    TDateEdit* EXCDT = nullptr;
    TLookupEdit* EPDDJ = nullptr;
    QLineEdit* EWFJE = nullptr;
    TLookupEdit* EWFDW = nullptr;
    QPlainTextEdit* EMS = nullptr;
    QLineEdit* ERemark = nullptr;

    /// Handled and maintained on the business date; the next one `SysBYDay` days later.
    void IniFrm() override;
    /// Reads the record `id` ("prTWFID_Sel").
    void LoadRecord(const QString& id);
    void FillFromRow(const ClientDataset& data, int row) override;
};

class TFrCLWF : public TListScreen {
    Q_OBJECT
public:
    explicit TFrCLWF(QWidget* parent = nullptr);
    static ListScreenConfig Config();
};

} // namespace fleet::client
