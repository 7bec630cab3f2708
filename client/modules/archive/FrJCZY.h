#pragma once
// The staff file "职员档案": the people of the organisation, who may be system users and
// appear as applicants and approvers elsewhere. The list screen `TFrJCZY` and its dialog
// `TFrJCZYAdd` (`op::Staff`, `TZYRec`).

#include "EditDialog.h"
#include "ListScreen.h"

QT_BEGIN_NAMESPACE
class QCheckBox;
class QLineEdit;
QT_END_NAMESPACE

namespace fleet::client {

class TDateEdit;
class TLookupEdit;
class TValueCombo;

/// The add and edit dialog of a staff member.
class TFrJCZYAdd : public TEditDialog {
    Q_OBJECT
public:
    explicit TFrJCZYAdd(QWidget* parent = nullptr);

    QLineEdit* EZYBH = nullptr; // staff number; a new member's defaults to the provisional code
    QLineEdit* EZYMC = nullptr; // name
    QLineEdit* EZJM = nullptr;  // mnemonic code, follows the name
    TValueCombo* ESex = nullptr;
    TValueCombo* EZT = nullptr;
    TLookupEdit* EDW = nullptr;   // unit (`FunIsdwNew`)
    TLookupEdit* EBM = nullptr;   // department
    TLookupEdit* EJG = nullptr;   // native place (dictionary 籍贯)
    TLookupEdit* EZJLX = nullptr; // document type (dictionary 证件类型)
    QLineEdit* EZJHM = nullptr;
    TDateEdit* ECSDT = nullptr;
    TDateEdit* ERZDT = nullptr;
    QLineEdit* ELXDH = nullptr;
    QLineEdit* ELXSJ = nullptr;
    QLineEdit* EYB = nullptr;
    QLineEdit* EJTDZ = nullptr;
    QLineEdit* ERemark = nullptr;
    QCheckBox* EUser = nullptr; // "是否系统用户"

    /// An empty date box travels as day 0 ("1899-12-30").
    void FillRecord(Record& record) override;
};

/// The staff list.
class TFrJCZY : public TListScreen {
    Q_OBJECT
public:
    explicit TFrJCZY(QWidget* parent = nullptr);
    static ListScreenConfig Config();
};

} // namespace fleet::client
