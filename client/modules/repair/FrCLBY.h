#pragma once
// Routine maintenance "车辆保养": the list `TFrCLBY` over a period of maintenance dates and
// its dialog `TFrCLBYAdd` (operation 20, `TBYRec`).

#include "EditDialog.h"
#include "ListScreen.h"

QT_BEGIN_NAMESPACE
class QPlainTextEdit;
class QToolButton;
QT_END_NAMESPACE

namespace fleet::client {

class ClientDataset;
class TDateEdit;
class TLookupEdit;

class TFrCLBYAdd : public TEditDialog {
    Q_OBJECT
public:
    explicit TFrCLBYAdd(QWidget* parent = nullptr);

    TLookupEdit* ECPH = nullptr;
    QLineEdit* EBYLC = nullptr;
    TLookupEdit* EJBR = nullptr;
    TDateEdit* EBYDT = nullptr;
    QLineEdit* EBYJE = nullptr;
    TLookupEdit* EBYDW = nullptr;
    QPlainTextEdit* EBYXM = nullptr;
    QToolButton* EBYXM1 = nullptr; // appends a standard maintenance item
    QLineEdit* ERemark = nullptr;

    void IniFrm() override;
    /// Reads the record `id` ("prTBYid_Sel").
    void LoadRecord(const QString& id);
    void FillFromRow(const ClientDataset& data, int row) override;
    /// The common checks, then an odometer reading above 0.
    QString CheckData() override;
};

class TFrCLBY : public TListScreen {
    Q_OBJECT
public:
    explicit TFrCLBY(QWidget* parent = nullptr);
    static ListScreenConfig Config();
};

} // namespace fleet::client
