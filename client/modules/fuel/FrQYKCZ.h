#pragma once
// A fuel card's usage record "油卡使用记录" (`TFrQYKCZ`): its recharges and refuellings in a
// period with the signed amount and the balance after each ("prQYKCZ_Sel"), the balance
// drawn as a line.

#include "reports/Reports.h"

namespace fleet::client {

class TFrQYKCZ : public TReportScreen {
    Q_OBJECT
public:
    explicit TFrQYKCZ(QWidget* parent = nullptr) : TReportScreen(QYKCZConfig(), parent) {}
};

/// Shows the usage record of the card `number`: the page of the main window when there is
/// one, else a window of its own.
void ShowCardRecord(QWidget* parent, const QString& number);

} // namespace fleet::client
