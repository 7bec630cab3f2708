#pragma once
// The driver licence inspections "驾照年检": when each driver's licence was inspected, by
// whom, and when it is due next. The list screen `TFrJZNJ` over a period of inspection dates
// and its dialog `TFrJZNJAdd` (`op::LicenceInspection`, `TJZNJRec`).

#include "EditDialog.h"
#include "ListScreen.h"

QT_BEGIN_NAMESPACE
class QLineEdit;
QT_END_NAMESPACE

namespace fleet::client {

class TDateEdit;
class TLookupEdit;

/// The add and edit dialog of a licence inspection.
class TFrJZNJAdd : public TEditDialog {
    Q_OBJECT
public:
    explicit TFrJZNJAdd(QWidget* parent = nullptr);

    TLookupEdit* EJSY = nullptr;  // driver; the record carries the driver's code
    TDateEdit* ENJDT = nullptr;   // inspection date
    TDateEdit* EXCNJ = nullptr;   // next inspection date
    TLookupEdit* ENJDW = nullptr; // inspecting body
    QLineEdit* ERemark = nullptr;

    /// The inspection on the business date, the next one a year later.
    void IniFrm() override;
    /// The required fields, then the next inspection not before this one.
    QString CheckData() override;
    /// `JSID`: the chosen driver's code, else the typed name for the server to resolve.
    void FillRecord(Record& record) override;
};

/// The licence-inspection list.
class TFrJZNJ : public TListScreen {
    Q_OBJECT
public:
    explicit TFrJZNJ(QWidget* parent = nullptr);
    static ListScreenConfig Config();
};

} // namespace fleet::client
