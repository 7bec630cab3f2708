/*
 * Shows the vehicle requests waiting for the signed-in user's approval and lets the user agree,
 * refuse or send one back. Changing the current request reloads its approval flow and signature
 * history into two lower grids. Sign sends the decision and the comment box's text through the
 * FlowStep operation and reloads the list; after an approval that leaves the request fully
 * approved, it offers to open a dispatch. Function keys reach the toolbar buttons through an event
 * filter, and the request grid's layout is restored on creation and saved on close or destruction.
 */
#include "FrCLSP.h"

#include "AboutBox.h"
#include "ClientDataset.h"
#include "FrCLPC.h"
#include "HelpWindow.h"
#include "ListScreen.h"
#include "OperationCatalogue.h"
#include "QkGrid.h"
#include "RecordField.h"
#include "Session.h"
#include "UnDM.h"
#include <QTableView>

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace fleet::client {

namespace {

const QString kFormName = QStringLiteral("FrCLSP");

// Puts a bold caption above the content and moves the content into the new box, which is what the
// splitter receives.
QWidget* Titled(QWidget* parent, const QString& title, QWidget* content) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* label = new QLabel(QLatin1Char(' ') + title, box);
    label->setStyleSheet(QStringLiteral("font-weight: bold; padding: 3px;"));
    layout->addWidget(label);
    content->setParent(box);
    layout->addWidget(content, 1);
    return box;
}

} // namespace

TFrCLSP::TFrCLSP(QWidget* parent) : QWidget(parent) {
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("用车审批"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* panel = ToolbarPanel(this);
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(6, 2, 6, 2);
    auto* bar = new QToolBar(panel);
    bar->setObjectName(QStringLiteral("ListToolBar"));
    bar->setIconSize(QSize(16, 16));
    panelLayout->addWidget(bar);
    layout->addWidget(panel);
    Sbrefresh =
        MakeButton(QStringLiteral("Sbrefresh"), QStringLiteral("刷新[F5]"), QStringLiteral("刷"));
    SbAgree =
        MakeButton(QStringLiteral("SbAgree"), QStringLiteral("同意[F9]"), QStringLiteral("签"));
    SbRefuse = MakeButton(QStringLiteral("SbRefuse"), QStringLiteral("拒绝"), QStringLiteral("拒"));
    SbBack = MakeButton(QStringLiteral("SbBack"), QStringLiteral("退回修改"), QStringLiteral("退"));
    SbHelp = MakeButton(QStringLiteral("SbHelp"), QStringLiteral("帮助[F1]"), QStringLiteral("?"));
    SbClose =
        MakeButton(QStringLiteral("SbClose"), QStringLiteral("退出[F4]"), QStringLiteral("关"));
    bar->addWidget(Sbrefresh);
    bar->addSeparator();
    for (QToolButton* b : {SbAgree, SbRefuse, SbBack})
        bar->addWidget(b);
    bar->addSeparator();
    bar->addWidget(SbHelp);
    bar->addWidget(SbClose);

    auto* split = new QSplitter(Qt::Vertical, this);
    layout->addWidget(split, 1);
    cxGrid1 = new TQkGrid;
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setColumns(ColumnsWithoutSums({{u"编号", 90},
                                            {u"流程名称", 110},
                                            {u"当前步骤", 100},
                                            {u"签字类型", 90},
                                            {u"申请单位", 120},
                                            {u"申请人", 70},
                                            {u"申请日期", 130},
                                            {u"预计用车开始时间", 130},
                                            {u"预计用车结束时间", 130},
                                            {u"送达目的地", 140},
                                            {u"用车事由", 200}}));
    cxGrid1->setHelpKeyword(QStringLiteral("用车审批"));
    cxGrid1->setHint(QStringLiteral("用车审批"));
    split->addWidget(Titled(split, QStringLiteral("待我审批的用车申请"), cxGrid1));

    auto* lower = new QSplitter(Qt::Horizontal, split);
    cxGridFlow = new TQkGrid;
    cxGridFlow->setObjectName(QStringLiteral("cxGridFlow"));
    cxGridFlow->setColumns(ColumnsWithoutSums({{u"步骤", 40},
                                               {u"步骤名称", 100},
                                               {u"签字类型", 80},
                                               {u"签字人", 160},
                                               {u"已签字", 120},
                                               {u"步骤状态", 70}}));
    lower->addWidget(Titled(lower, QStringLiteral("审批流程"), cxGridFlow));
    cxGridSign = new TQkGrid;
    cxGridSign->setObjectName(QStringLiteral("cxGridSign"));
    cxGridSign->setColumns(ColumnsWithoutSums({{u"轮次", 40},
                                               {u"步骤", 40},
                                               {u"步骤名称", 90},
                                               {u"签字人", 70},
                                               {u"签字结果", 70},
                                               {u"签字时间", 130},
                                               {u"意见", 200}}));
    lower->addWidget(Titled(lower, QStringLiteral("签字记录"), cxGridSign));
    split->addWidget(lower);

    auto* comment = new QWidget(split);
    auto* commentLayout = new QHBoxLayout(comment);
    commentLayout->setContentsMargins(6, 4, 6, 4);
    auto* commentLabel = new QLabel(QStringLiteral("审批意见:"), comment);
    commentLabel->setAlignment(Qt::AlignTop | Qt::AlignRight);
    EYJ = new QPlainTextEdit(comment);
    EYJ->setObjectName(QStringLiteral("EYJ"));
    EYJ->setTabChangesFocus(true);
    EYJ->setMaximumHeight(70);
    commentLayout->addWidget(commentLabel);
    commentLayout->addWidget(EYJ, 1);
    split->addWidget(comment);
    // The three splitter panes are the requests, the flow and signature pair, and the comment box;
    // factors 3, 2 and 0 keep the comment box at its own height when the window grows.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setStretchFactor(2, 0);

    // The saved column layout is restored before any data arrives.
    cxGrid1->restoreLayout(TQkGrid::LayoutFile(kFormName));
    // Every change of current request reloads the flow and signature grids.
    connect(cxGrid1, &TQkGrid::currentRowChanged, this, [this] { RefreshDetail(); });
    connect(Sbrefresh, &QToolButton::clicked, this, [this] { RefreshList(CurrentRequest()); });
    // Decision codes are 1 agree, 2 refuse and 3 send back for changes; Sign chooses its checks
    // and wording by these codes.
    connect(SbAgree, &QToolButton::clicked, this, [this] { Sign(1); });
    connect(SbRefuse, &QToolButton::clicked, this, [this] { Sign(2); });
    connect(SbBack, &QToolButton::clicked, this, [this] { Sign(3); });
    connect(SbHelp, &QToolButton::clicked, this, [this] { ShowHelpTopic(windowTitle()); });
    connect(SbClose, &QToolButton::clicked, this, [this] { SbCloseClick(); });
    // The filter is installed on the form, the grid's view and the comment box, so the function
    // keys work wherever focus is among them.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(cxGrid1->view()),
                       static_cast<QWidget*>(EYJ)})
        w->installEventFilter(this);
}

TFrCLSP::~TFrCLSP() {
    // Saves only when closeEvent did not already save successfully, so the layout is written once.
    if (!layoutSaved_) cxGrid1->saveLayout(TQkGrid::LayoutFile(kFormName));
}

ScreenFactory TFrCLSP::Factory() {
    ScreenFactory factory;
    factory.kind = ScreenKind::Page;
    factory.create = [](QWidget* parent) -> QWidget* { return new TFrCLSP(parent); };
    // An outside refresh request re-reads the list and reselects the given id; screens of any
    // other type are ignored.
    factory.refreshList = [](QWidget* screen, const QString&, const QString& id) {
        if (auto* approval = qobject_cast<TFrCLSP*>(screen)) approval->RefreshList(id);
    };
    return factory;
}

QToolButton* TFrCLSP::MakeButton(const QString& name, const QString& caption,
                                 const QString& glyph) {
    return ToolbarButton(this, name, caption, glyph);
}

bool TFrCLSP::RefreshList(const QString& id) {
    const bool read = Guarded(this, [&] {
        if (!DM) throw std::runtime_error("no data module");
        // Reads the requests pending for the signed-in user id into the request grid's own
        // dataset.
        DM->QueryData(QStringLiteral("prTCLSQDB_Sel ") + QuotedArg(LoginUserID.trimmed()),
                      cxGrid1->dataset());
    });
    if (read) {
        // With no id, or an id that is no longer listed, the first row becomes current. The detail
        // grids are refreshed even when the read failed.
        const int row = id.isEmpty() ? -1 : cxGrid1->dataset().locate(u"编号", id);
        if (row < 0 || !cxGrid1->setCurrentSourceRow(row)) cxGrid1->setCurrentRow(0);
    }
    RefreshDetail();
    return read;
}

QString TFrCLSP::CurrentRequest() const {
    const int row = cxGrid1->currentSourceRow();
    // Empty when there is no current row, which RefreshDetail and Sign treat as nothing selected.
    return row < 0 ? QString() : cxGrid1->dataset().text(row, u"编号").trimmed();
}

void TFrCLSP::RefreshDetail() {
    const QString code = CurrentRequest();
    if (code.isEmpty()) {
        // Both detail datasets are closed, so no steps of an earlier request stay visible.
        cxGridFlow->dataset().close();
        cxGridSign->dataset().close();
        return;
    }
    Guarded(this, [&] {
        if (!DM) throw std::runtime_error("no data module");
        DM->QueryData(QStringLiteral("prTCLSQLC_Sel ") + QuotedArg(code), cxGridFlow->dataset());
        DM->QueryData(QStringLiteral("prTCLSPQZ_Sel ") + QuotedArg(code), cxGridSign->dataset());
    });
    // The current step stands out.
    const int current = cxGridFlow->dataset().locate(u"步骤状态", QStringLiteral("当前步骤"));
    if (current >= 0) cxGridFlow->setCurrentSourceRow(current);
}

void TFrCLSP::Sign(int decision) {
    // The permission check comes before anything else, so a user without it sees none of the later
    // messages.
    if (!Permitted(this, QStringLiteral("050201"))) return;
    const int row = cxGrid1->currentSourceRow();
    const QString code = CurrentRequest();
    if (code.isEmpty()) {
        ShowInfo(this, QStringLiteral("没有待审批的用车申请!"));
        return;
    }
    const QString comment = EYJ->toPlainText().trimmed();
    // Agreeing needs no comment. Refusing or sending back does, and focus moves to the comment
    // box.
    if (decision != 1 && comment.isEmpty()) {
        EYJ->setFocus();
        ShowInfo(this, decision == 2 ? QStringLiteral("请填写拒绝的理由!")
                                     : QStringLiteral("请填写退回修改的意见!"));
        return;
    }
    const QString question = decision == 1 ? QStringLiteral("您确定同意申请人\"%1\"的用车申请吗?")
                             : decision == 2
                                 ? QStringLiteral("您确定拒绝申请人\"%1\"的用车申请吗?")
                                 : QStringLiteral("您确定将申请人\"%1\"的用车申请退回修改吗?");
    // The confirmation names the applicant from the current row; answering No stops here with
    // nothing sent.
    if (!AskYesNo(this, question.arg(cxGrid1->dataset().text(row, u"申请人").trimmed()))) return;

    // The signer is whoever the session signed in; the step is the one the user saw.
    Record record(TFlowRec);
    SetField(record, u"CCCode", code);
    record.setInt("isreplace", 0);
    // HJ is the step number read from the current row, so the signature applies to the step the
    // list showed.
    record.setInt("HJ", static_cast<int>(cxGrid1->dataset().intValue(row, u"步骤")));
    record.setInt("isType", decision);
    SetField(record, u"isRestore", comment);
    SetField(record, u"UserID", LoginUserID);
    SetField(record, u"UserName", LoginUserName);
    int status = -1;
    QString msg;
    // A caught failure returns before any message. Otherwise the returned message is always shown,
    // and a status of -1 stops before the comment is cleared.
    if (!Guarded(this, [&] {
            fleet::Variant data;
            RecordToVariant(record, data);
            status = SetDataMsg(op::FlowStep, data, msg);
        }))
        return;
    ShowInfo(this, msg);
    if (status == -1) return;
    EYJ->clear();
    // Reloads with no id, so the first row becomes current.
    RefreshList();
    if (decision != 1) return;
    // The last signature approves the request: it may go out at once.
    ClientDataset request;
    Guarded(this,
            [&] { DM->QueryData(QStringLiteral("prTCLSQid_Sel ") + QuotedArg(code), request); });
    // The request is read again. Only an existing row with ZT of 1, plus permission 0504101, leads
    // to the dispatch offer; an empty read stops without a message.
    if (request.isEmpty() || request.intValue(0, u"ZT") != 1) return;
    if (!CheckAuth(QStringLiteral("0504101"))) return;
    if (AskYesNo(this, QStringLiteral("该用车申请已审批通过,是否现在派车?")))
        OpenDispatchForRequest(this, code);
}

void TFrCLSP::SbCloseClick() {
    if (auto* child = qobject_cast<QMdiSubWindow*>(parentWidget()))
        child->close();
    else
        close();
}

bool TFrCLSP::eventFilter(QObject* watched, QEvent* event) {
    // Keys are mapped only when the system parameter SysCGKey is set, and only for these two event
    // types.
    if (SysParams.SysCGKey &&
        (event->type() == QEvent::KeyRelease || event->type() == QEvent::ShortcutOverride)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only F1, F4, F5 and F9 map to buttons; refuse and send back have no key.
        QToolButton* target = key->key() == Qt::Key_F1   ? SbHelp
                              : key->key() == Qt::Key_F4 ? SbClose
                              : key->key() == Qt::Key_F5 ? Sbrefresh
                              : key->key() == Qt::Key_F9 ? SbAgree
                                                         : nullptr;
        if (target && key->modifiers() == Qt::NoModifier) {
            // ShortcutOverride is accepted so that no shortcut takes the key. The click happens on
            // release, and auto-repeat releases are skipped, so a held key clicks once. A key with
            // a modifier, such as Shift+F5, passes through.
            if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat()) target->click();
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFrCLSP::closeEvent(QCloseEvent* event) {
    // Records whether saving worked, so the destructor does not save a second time.
    layoutSaved_ = cxGrid1->saveLayout(TQkGrid::LayoutFile(kFormName));
    QWidget::closeEvent(event);
}

} // namespace fleet::client
