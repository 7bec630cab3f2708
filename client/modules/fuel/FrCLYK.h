#pragma once
// Fuel cards "油卡资料": the list `TFrCLYK` with its recharge and usage-record actions and the
// dialog `TFrCLYKAdd` (`op::FuelCard`, `TYKZLRec`). Balance and recharged total are the
// server's: the dialog shows them and does not change them.

#include "EditDialog.h"
#include "ListScreen.h"

QT_BEGIN_NAMESPACE
class QDoubleSpinBox;
class QLineEdit;
QT_END_NAMESPACE

namespace fleet::client {

class TDateEdit;
class TLookupEdit;
class TValueCombo;

/// The fuel-card dialog.
class TFrCLYKAdd : public TEditDialog {
    Q_OBJECT
public:
    explicit TFrCLYKAdd(QWidget* parent = nullptr);

    TValueCombo* EZT = nullptr;
    TDateEdit* EDT = nullptr;
    TLookupEdit* EJBR = nullptr;
    QLineEdit* EKH = nullptr;
    QDoubleSpinBox* EGBF = nullptr;
    QDoubleSpinBox* EYJ = nullptr;
    QDoubleSpinBox* ECSJE = nullptr;
    QDoubleSpinBox* EYKYE = nullptr; // read-only
    QDoubleSpinBox* ELJJE = nullptr; // read-only
    TLookupEdit* EDW = nullptr;
    QLineEdit* ERemark = nullptr;

    void IniFrm() override;
};

/// The fuel-card list.
class TFrCLYK : public TListScreen {
    Q_OBJECT
public:
    explicit TFrCLYK(QWidget* parent = nullptr);
    static ListScreenConfig Config();

    /// keyword, business date, business date.
    QStringList SelectArguments(const QString& keyword) const override;
    /// "充值[F9]" ("070104"): the recharge dialog on the row's card; the list then shows the
    /// new balance.
    void SbYKCZClick();
    /// "使用记录[F2]": the card's usage record.
    void SbYKJLClick();
};

} // namespace fleet::client
