#pragma once
// The vehicle requests "用车申请": the list `TFrCLSQ` with each request's approval state and
// current step, and the request dialog `TFrCLSQAdd` (operation 62, `TCLSQRec`). A request
// names an approval flow; once its last step is signed ("已审批") the list's "派车" turns it
// into a dispatch order through the dispatch dialog filled from it.

#include "EditDialog.h"
#include "ListScreen.h"

QT_BEGIN_NAMESPACE
class QPlainTextEdit;
class QTimeEdit;
class QToolButton;
QT_END_NAMESPACE

namespace fleet::client {

class TDateEdit;
class TLookupEdit;
class TValueCombo;

/// The request dialog "用车人申请单".
class TFrCLSQAdd : public TEditDialog {
    Q_OBJECT
public:
    explicit TFrCLSQAdd(QWidget* parent = nullptr);

    TValueCombo* ESQLC = nullptr; // approval flow: its code stored, its name sent too
    TValueCombo* ESQBM = nullptr; // using unit, sent by name
    TLookupEdit* ESQR = nullptr;  // applicant (staff lookup, free text)
    TDateEdit* ESQDT = nullptr;   // request date
    TDateEdit* EBedt = nullptr;   // planned start, date and time
    QTimeEdit* EBeTi = nullptr;
    TDateEdit* EEndt = nullptr; // planned end
    QTimeEdit* EEnTI = nullptr;
    QLineEdit* ESQWZ = nullptr; // pick-up place (dictionary 出发地点)
    QLineEdit* ESQXL = nullptr; // route (途经地点)
    QLineEdit* ESQDD = nullptr; // destination (目的地, appended)
    QLineEdit* ESQLD = nullptr;
    QLineEdit* ESQRS = nullptr;
    QLineEdit* ESQDH = nullptr;
    QPlainTextEdit* ESQYY = nullptr;
    QToolButton* RzRapidFireButton2 = nullptr; // picks the reason from the dictionary 用车原因
    QPlainTextEdit* ESQRemark = nullptr;

    /// The flows (`prTLCXD_Sel`) and units (`prTGetCombox_Sel` 4); the request date the
    /// business date; the applicant the signed-in user.
    void IniFrm() override;
    /// Edit: the row's fields, the flow and unit found by name, the times with the dates.
    void FillFromRow(const ClientDataset& data, int row) override;
    /// Flow, applicant, readable dates, the end not before the start.
    QString CheckData() override;
    /// Flow code and name, unit name, the one who enters it, dates with their times.
    void FillRecord(Record& record) override;

private:
    bool listsFilled_ = false;
};

/// The request list.
class TFrCLSQ : public TListScreen {
    Q_OBJECT
public:
    explicit TFrCLSQ(QWidget* parent = nullptr);
    static ListScreenConfig Config();

    /// 'keyword','from','to','user' as `prTCLSQ_Sel` takes them.
    QStringList SelectArguments(const QString& keyword) const override;
    /// "派车[F9]" (0504101): the dispatch dialog filled from an approved request.
    void SbDispatchClick();
};

} // namespace fleet::client
