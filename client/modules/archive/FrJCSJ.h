#pragma once
// The driver file "驾驶员档案": the list `TFrJCSJ` and the browse-and-edit dialog `TFrJCSJAdd`
// with the driver's data, picture and work history (`op::Driver`, `TSJRec`, picture as third
// argument).

#include "ListScreen.h"
#include "common/BrowseEditDialog.h"

QT_BEGIN_NAMESPACE
class QLineEdit;
class QPlainTextEdit;
QT_END_NAMESPACE

namespace fleet::client {

class TDateEdit;
class TLookupEdit;
class TValueCombo;

/// The driver dialog.
class TFrJCSJAdd : public TBrowseEditDialog {
    Q_OBJECT
public:
    explicit TFrJCSJAdd(QWidget* parent = nullptr);

    QLineEdit* ESJMC = nullptr; // name, required; its initials fill `EZJM`
    QLineEdit* EZJM = nullptr;
    TValueCombo* ESex = nullptr;
    TValueCombo* EZT = nullptr;
    TLookupEdit* EDW = nullptr;
    TLookupEdit* EBM = nullptr;
    TLookupEdit* EJG = nullptr;   // native place (dictionary JG)
    TLookupEdit* EJZLB = nullptr; // licence class (dictionary JZLB)
    TDateEdit* ECSDT = nullptr;   // birth
    TDateEdit* ERZDT = nullptr;   // entry
    TDateEdit* EFZDT = nullptr;   // first licence
    TDateEdit* EJSZDt = nullptr;  // licence expiry
    TDateEdit* ECYZDt = nullptr;  // professional certificate expiry
    QLineEdit* ESFZH = nullptr;
    QLineEdit* ECYZH = nullptr;
    QLineEdit* ELXDH = nullptr;
    QLineEdit* ELXSJ = nullptr;
    QLineEdit* EYB = nullptr;
    QLineEdit* EJTDZ = nullptr;
    QLineEdit* ERemark = nullptr;
    QPlainTextEdit* EJL = nullptr; // work history, at most 3999 bytes
};

/// The driver list.
class TFrJCSJ : public TListScreen {
    Q_OBJECT
public:
    explicit TFrJCSJ(QWidget* parent = nullptr);
    static ListScreenConfig Config();

    /// Add ("030201"): the dialog on its add action over every driver.
    void SbAddClick() override;
    /// Edit ("030202"): the dialog on the row's driver, in its edit action.
    void SbEditClick() override;
    /// View ("030204"): the dialog on the row's driver, read-only.
    void SbSeeClick();
};

} // namespace fleet::client
