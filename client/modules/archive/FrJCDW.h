#pragma once
// The business partners "往来单位": dealers, fuel stations, repair shops, insurers and the
// vehicle administration office. The list screen `TFrJCDW` and its dialog `TFrJCDWAdd`
// (`op::BusinessUnit`, `TDWRec`).

#include "EditDialog.h"
#include "ListScreen.h"

QT_BEGIN_NAMESPACE
class QLineEdit;
QT_END_NAMESPACE

namespace fleet::client {

class TValueCombo;

/// The add and edit dialog of a business partner.
class TFrJCDWAdd : public TEditDialog {
    Q_OBJECT
public:
    explicit TFrJCDWAdd(QWidget* parent = nullptr);

    QLineEdit* EMC = nullptr;     // name
    QLineEdit* EZJM = nullptr;    // mnemonic code, follows the name
    TValueCombo* EDWLB = nullptr; // category
    TValueCombo* EDWZT = nullptr; // status
    QLineEdit* ELXR = nullptr;
    QLineEdit* EDH = nullptr;
    QLineEdit* ESJ = nullptr;
    QLineEdit* ECZ = nullptr;
    QLineEdit* EYX = nullptr;
    QLineEdit* EWeb = nullptr;
    QLineEdit* EDZ = nullptr;
    QLineEdit* ERemark = nullptr;
};

/// The list of business partners.
class TFrJCDW : public TListScreen {
    Q_OBJECT
public:
    explicit TFrJCDW(QWidget* parent = nullptr);
    /// What the screen is: caption, codes, loader, columns, dialog and delete form.
    static ListScreenConfig Config();
};

} // namespace fleet::client
