#pragma once
// A fuel card's usage record "油卡使用记录" (`TFrQYKCZ`): its recharges and refuellings in a
// period with the signed amount and the balance after each ("prQYKCZ_Sel").

#include "ListScreen.h"

namespace fleet::client {

class TFrQYKCZ : public TListScreen {
    Q_OBJECT
public:
    explicit TFrQYKCZ(QWidget* parent = nullptr);
    static ListScreenConfig Config();

    /// card number, first date, last date.
    QStringList SelectArguments(const QString& keyword) const override;
};

/// Shows the usage record of the card `number`: the page of the main window when there is
/// one, else a window of its own.
void ShowCardRecord(QWidget* parent, const QString& number);

} // namespace fleet::client
