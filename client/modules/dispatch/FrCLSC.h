#pragma once
// The trip records "出车记录" (`TFrCLSC`): completed trips filtered by plate, driver, user
// of the vehicle, use period and return period. A whole trip can be entered afterwards or
// corrected (`TFrCLSC_ADD`), deleted (table 46), listed through the print manager or its
// order form printed.

#include "ListScreen.h"

namespace fleet::client {

class TDateEdit;
class TLookupEdit;

class TFrCLSC : public TListScreen {
    Q_OBJECT
public:
    explicit TFrCLSC(QWidget* parent = nullptr);
    static ListScreenConfig Config();

    TLookupEdit* EPCCL = nullptr; // plate
    TLookupEdit* EPCSJ = nullptr; // driver
    TLookupEdit* EYCR = nullptr;  // user of the vehicle
    // The use period is the screen's `EBedt` / `EEndt` (the business month at first).
    TDateEdit* ESCBeDT = nullptr; // return period, empty at first: sent as day 0
    TDateEdit* ESCEnDT = nullptr;

    /// Plate, driver, user, use period, return period ("YYYY-MM-DD", day 0 for an empty
    /// box), user id.
    QStringList SelectArguments(const QString& keyword) const override;
    /// "打印单据[F12]": previews the row's order form.
    void SbPrintOrderClick();
};

} // namespace fleet::client
