#pragma once
// Recharges "油卡充值": the dialog `TFrCLYKCZ` (`op::FuelCardRecharge`, `TYKCZRec`) and the
// recharge list `TFrCLYKJL`. The record carries no identifier: an edit names the recharge it
// replaces in the third argument of the write.

#include "EditDialog.h"
#include "ListScreen.h"

QT_BEGIN_NAMESPACE
class QDoubleSpinBox;
class QLineEdit;
QT_END_NAMESPACE

namespace fleet::client {

class TDateEdit;
class TLookupEdit;

/// The recharge dialog.
class TFrCLYKCZ : public TEditDialog {
    Q_OBJECT
public:
    explicit TFrCLYKCZ(QWidget* parent = nullptr);

    TLookupEdit* EYKH = nullptr; // card, by number
    QDoubleSpinBox* ECZJE = nullptr;
    TLookupEdit* EJBR = nullptr;
    TDateEdit* EDT = nullptr;
    QLineEdit* ECZDD = nullptr;
    QLineEdit* ERemark = nullptr;

    void IniFrm() override;
    /// The card of the card list's row: its number and code.
    void PresetCard(const QString& number, const QString& code);
    /// Edit from the recharge list: fills the dialog from "prTYKCZid_Sel"; false (after
    /// saying so) when the recharge cannot be read.
    bool LoadRecord(const QString& id);
    QString CheckData() override;

protected:
    int SendRecord(const Record& record, QString& code, QString& msg) override;
};

/// The recharge list.
class TFrCLYKJL : public TListScreen {
    Q_OBJECT
public:
    explicit TFrCLYKJL(QWidget* parent = nullptr);
    static ListScreenConfig Config();

    /// card number, first date, last date (empty boxes as 1899-12-30).
    QStringList SelectArguments(const QString& keyword) const override;
    void SbAddClick() override;
    void SbEditClick() override;
};

} // namespace fleet::client
