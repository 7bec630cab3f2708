#pragma once
// The dialogs of the remaining vehicle costs and documents: accidents (`TFrCLSGAdd`),
// licences (`TFrCLZZAdd`), violations (`TFrCLWZAdd`), vehicle fees (`TFrCLGFAdd`), driver
// fees (`TFrCLRLGFAdd`) and supplies (`TFrCLZCAdd`).

#include "EditDialog.h"

QT_BEGIN_NAMESPACE
class QPlainTextEdit;
class QSpinBox;
QT_END_NAMESPACE

namespace fleet::client {

class TDateEdit;
class TLookupEdit;
class TValueCombo;

/// A dialog whose record is loaded afresh by its identifier on edit ("<procedure> 'id'").
class TLoadedEditDialog : public TEditDialog {
    Q_OBJECT
public:
    using TEditDialog::TEditDialog;
    /// Reads the record `id`; the controls count as unchanged afterwards.
    void LoadRecord(const QString& id);
    void FillFromRow(const ClientDataset& data, int row) override;
    /// An add pre-filled from the record `id` (a renewal): the new record keeps its own
    /// provisional identifier.
    void LoadForRenewal(const QString& id);

protected:
    void SetLoadProcedure(const QString& procedure) { loadProcedure_ = procedure; }
    /// After a load: what the columns do not give by binding.
    virtual void AfterLoad(const ClientDataset&) {}
    /// A renewal starts from the business date: the dates of the new period.
    virtual void StartRenewal() {}

private:
    QString loadProcedure_;
};

class TFrCLSGAdd : public TEditDialog {
    Q_OBJECT
public:
    explicit TFrCLSGAdd(QWidget* parent = nullptr);

    TLookupEdit* ECPH = nullptr;
    TLookupEdit* EJSY = nullptr;
    TDateEdit* EDt = nullptr;
    QLineEdit* EXCJJ = nullptr;
    QLineEdit* ESSJE = nullptr;
    QLineEdit* ELPJE = nullptr;
    QLineEdit* ESHCD = nullptr;
    QLineEdit* EDFCP = nullptr;
    QLineEdit* EDFXM = nullptr;
    QLineEdit* EDFDH = nullptr;
    QLineEdit* EDFCX = nullptr;
    QLineEdit* EDFDW = nullptr;
    QLineEdit* EDFSHCD = nullptr;
    QPlainTextEdit* ESGMS = nullptr;
    QLineEdit* EYYSS = nullptr;
    QLineEdit* ESGRD = nullptr;
    QLineEdit* ESGDD = nullptr;
    QLineEdit* ERemark = nullptr;

    void IniFrm() override;
    /// The grid row copied in, amounts with their cents.
    void FillFromRow(const ClientDataset& data, int row) override;
    QString CheckData() override;
    /// The amounts as "0.00" texts, the damage cut to 20 characters.
    void FillRecord(Record& record) override;
};

class TFrCLZZAdd : public TLoadedEditDialog {
    Q_OBJECT
public:
    explicit TFrCLZZAdd(QWidget* parent = nullptr);

    TLookupEdit* ECPH = nullptr;
    TLookupEdit* EZZLB = nullptr;
    TValueCombo* EJFFS = nullptr;
    TDateEdit* EXCDT = nullptr;
    QLineEdit* EJYFY = nullptr;
    TDateEdit* EJYDT = nullptr;
    QLineEdit* EZZHM = nullptr;
    TLookupEdit* EJYDW = nullptr;
    TDateEdit* EJBDT = nullptr;
    TLookupEdit* EJBR = nullptr;
    QLineEdit* ERemark = nullptr;

    void IniFrm() override;
    /// "prTCLZZID_Sel".
    void SetEdit(const QString& id) { LoadRecord(id); }
    QString CheckData() override;
    /// The entry's maker: the signed-in user and the business date.
    void FillRecord(Record& record) override;

protected:
    void StartRenewal() override;
};

class TFrCLWZAdd : public TLoadedEditDialog {
    Q_OBJECT
public:
    explicit TFrCLWZAdd(QWidget* parent = nullptr);

    TLookupEdit* ECPH = nullptr;
    TLookupEdit* ESJ = nullptr;
    TDateEdit* EWZDT = nullptr;
    QLineEdit* EFKJE = nullptr;
    QSpinBox* EKF = nullptr;
    TLookupEdit* EWZXM = nullptr;
    QLineEdit* EWZDZ = nullptr;
    TLookupEdit* EWZDW = nullptr;
    QLineEdit* ERemark = nullptr;

    void IniFrm() override;
    QString CheckData() override;
};

/// The vehicle-fee dialog and, with `driver`, the driver-fee dialog.
class TFeeDialog : public TLoadedEditDialog {
    Q_OBJECT
public:
    TLookupEdit* ECPH = nullptr; // vehicle fees
    TLookupEdit* EJSY = nullptr; // driver fees
    TLookupEdit* EGF = nullptr;
    TDateEdit* EDT = nullptr;
    TLookupEdit* EJBR = nullptr;
    QLineEdit* EJE = nullptr;
    TLookupEdit* EDW = nullptr; // vehicle fees
    TValueCombo* EJFFS = nullptr;
    TDateEdit* EXCDT = nullptr;
    QLineEdit* EZPHM = nullptr; // driver fees, hidden
    QLineEdit* ERemark = nullptr;

    void IniFrm() override;
    /// `EJFFSChange`: one-off payments have no next date.
    void EJFFSChange();

protected:
    TFeeDialog(QWidget* parent, bool driver);
    void AfterLoad(const ClientDataset&) override { EJFFSChange(); }
    void StartRenewal() override;
    /// The period and next-date checks of both fee dialogs.
    QString DateChecks(const QString& dateMessage);
};

class TFrCLGFAdd : public TFeeDialog {
    Q_OBJECT
public:
    explicit TFrCLGFAdd(QWidget* parent = nullptr);
    QString CheckData() override;
};

class TFrCLRLGFAdd : public TFeeDialog {
    Q_OBJECT
public:
    explicit TFrCLRLGFAdd(QWidget* parent = nullptr);
    QString CheckData() override;
};

class TFrCLZCAdd : public TEditDialog {
    Q_OBJECT
public:
    explicit TFrCLZCAdd(QWidget* parent = nullptr);

    TLookupEdit* ECPH = nullptr;
    TDateEdit* EDT = nullptr;
    QLineEdit* EMC = nullptr;
    QLineEdit* EGGXH = nullptr;
    QLineEdit* EDW = nullptr;
    QLineEdit* ESL = nullptr;
    QLineEdit* EDJ = nullptr;
    QLineEdit* EJE = nullptr;
    TLookupEdit* EJBR = nullptr;
    QLineEdit* ERemark = nullptr;

    void IniFrm() override;
    /// The grid row copied in, amounts with their cents.
    void FillFromRow(const ClientDataset& data, int row) override;
    QString CheckData() override;
    /// `EJE` = `ESL` × `EDJ`.
    void ComputeAmount();
};

} // namespace fleet::client
