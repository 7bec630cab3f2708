#pragma once
// The approval screen "用车审批" (`TFrCLSP`): the vehicle requests waiting for the signed-in
// user's signature, the chosen request's flow with its steps and who signed each, every
// signature so far with its comment, and the decision: agree, refuse or return for changes,
// with a comment (operation 63, the signer always the session's user). When the last step
// is signed the request is approved and can go straight to the dispatch dialog.

#include "ScreenRegistry.h"

#include <QWidget>

QT_BEGIN_NAMESPACE
class QPlainTextEdit;
class QToolButton;
QT_END_NAMESPACE

namespace fleet::client {

class TQkGrid;

class TFrCLSP : public QWidget {
    Q_OBJECT
public:
    explicit TFrCLSP(QWidget* parent = nullptr);
    ~TFrCLSP() override;
    static ScreenFactory Factory();

    QToolButton* Sbrefresh = nullptr; // "刷新[F5]"
    QToolButton* SbAgree = nullptr;   // "同意[F9]" (050201)
    QToolButton* SbRefuse = nullptr;  // "拒绝" (050201)
    QToolButton* SbBack = nullptr;    // "退回修改" (050201)
    QToolButton* SbHelp = nullptr;    // "帮助[F1]"
    QToolButton* SbClose = nullptr;   // "退出[F4]"
    TQkGrid* cxGrid1 = nullptr;       // waiting requests ("prTCLSQDB_Sel")
    TQkGrid* cxGridFlow = nullptr;    // the request's steps ("prTCLSQLC_Sel")
    TQkGrid* cxGridSign = nullptr;    // its signatures ("prTCLSPQZ_Sel")
    QPlainTextEdit* EYJ = nullptr;    // "审批意见:"

    /// The waiting requests, positioned on `id` when given; then the chosen one's flow.
    bool RefreshList(const QString& id = {});
    /// The flow and signatures of the current request (empty without one).
    void RefreshDetail();
    /// The code of the current request; "" without one.
    QString CurrentRequest() const;
    /// Signs the current request: 1 agree, 2 refuse, 3 return for changes. Refusing and
    /// returning need a comment. After an approval that completes the request, a user who
    /// may dispatch is asked whether to dispatch it now.
    void Sign(int decision);
    void SbCloseClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QToolButton* MakeButton(const QString& name, const QString& caption, const QString& glyph);
    bool layoutSaved_ = false;
};

} // namespace fleet::client
