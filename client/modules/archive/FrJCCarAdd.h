#pragma once
// The vehicle dialog `TFrJCCarAdd` "车辆档案": the browse-and-edit dialog of the vehicle file
// with the vehicle's data, its picture, its certificates and the printable vehicle card
// (`op::Vehicle`, `TCarRec`, picture as third argument).

#include "ClientDataset.h"
#include "common/BrowseEditDialog.h"

#include <QList>
#include <QPair>

QT_BEGIN_NAMESPACE
class QLineEdit;
class QTableView;
QT_END_NAMESPACE

namespace fleet::client {

class TDateEdit;
class TLookupEdit;
class TValueCombo;

/// The vehicle dialog.
class TFrJCCarAdd : public TBrowseEditDialog {
    Q_OBJECT
public:
    explicit TFrJCCarAdd(QWidget* parent = nullptr);

    QLineEdit* ECPH = nullptr;    // plate, required
    QLineEdit* EDABH = nullptr;   // file number
    TLookupEdit* ECLPP = nullptr; // brand and model (dictionary PPXH)
    TLookupEdit* ECLLX = nullptr; // vehicle type (CLLX)
    TValueCombo* EZT = nullptr;   // status 1..6
    TLookupEdit* ERYLX = nullptr; // fuel type (RLLX)
    TLookupEdit* EYS = nullptr;   // colour (CLYS)
    TLookupEdit* EDW = nullptr;   // unit
    TLookupEdit* EBM = nullptr;   // department
    TLookupEdit* EJSY = nullptr;  // regular driver
    TLookupEdit* ECLYK = nullptr; // fuel card
    TLookupEdit* EDWID = nullptr; // selling unit
    TDateEdit* EGMDT = nullptr;   // purchase date
    TDateEdit* ESPDT = nullptr;   // registration date
    QLineEdit* EGMJG = nullptr;
    QLineEdit* EGMLC = nullptr;
    QLineEdit* EBYJG = nullptr;
    QLineEdit* ECLYH = nullptr;
    QLineEdit* ECLZL = nullptr;
    QLineEdit* ECLZZ = nullptr;
    QLineEdit* EZW = nullptr;
    QLineEdit* ECLWX = nullptr;
    QLineEdit* ELCDQ = nullptr;
    QLineEdit* ELCYB = nullptr;
    QLineEdit* ECJH = nullptr;
    QLineEdit* EFDJH = nullptr;
    QLineEdit* ECLPL = nullptr;
    QLineEdit* ETFCW = nullptr;
    QLineEdit* ECZMC = nullptr;
    QLineEdit* EWKCC = nullptr;
    QLineEdit* ERemark = nullptr;

    QWidget* CertPage = nullptr;    // "车辆证照"
    QTableView* cxGrid2 = nullptr;  // the certificates
    QPushButton* SbPrint = nullptr; // "打印": the vehicle card

    /// The certificates of the vehicle shown (`序号`, `证照名称`, `下次检验日期`).
    ClientDataset& Certificates() { return certificates_; }

    /// The vehicle card through the template "车辆资料", previewed; needs the print and the
    /// edit authority, browse state and a vehicle.
    void SbPrintClick();

    /// The numeric boxes as text in their shortest decimal form, empty dates as day 0.
    void FillRecord(Record& record) override;
    void SetRead(bool readOnly) override;

protected:
    /// Texts empty, numbers "0", dates the business date, lookup codes empty, status "1".
    void ClearFields() override;
    void RefreshPage(int index) override;

private:
    /// A field row of a numeric text box (whole numbers only when `whole`).
    QLineEdit* Number(const char* name, const FieldRow& row, bool whole = false);

    QList<QLineEdit*> numbers_; // the numeric boxes
    ClientDataset certificates_;
};

} // namespace fleet::client
