/*
 * Implements role maintenance: a list screen of roles, a small add/edit dialog, and a dialog that
 * ticks the authority items a role grants. TFrRole takes its columns, select procedure and extra
 * action from Config() and overrides add, edit and delete. Add and edit open TFrRoleAdd after
 * Prepare, while delete goes straight to the server. Both paths send a role record through
 * SendRole with op 1, 2 or 3, and a successful call reloads the list, for add and edit positioned
 * on the role's code. TFrRAuth loads the whole authority tree, then the role's ticks, and saves
 * them back as one head record with one item per tick.
 */
#include "FrRole.h"

#include "AuthTree.h"
#include "ClientDataset.h"
#include "OperationCatalogue.h"
#include "Session.h"
#include "UnDM.h"
#include "UnSetData.h"
#include "common/ModuleCommon.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace fleet::client {

namespace {

// Buttons are kept from being auto-default so the dialog's default-button handling does not press
// them on Enter; F2 and F4 go through DialogKey instead.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

/// Operation 2 with a role record; the status, `code` and `msg` as the server answers them.
int SendRole(int op, const QString& code, const QString& name, QString& answeredCode,
             QString& msg) {
    // The record shape comes from the operation catalogue for op::Role; only Op, RoCode and RoName
    // are set here.
    Record role(OperationRecord(op::Role));
    role.setInt("Op", op);
    role.setText("RoCode", code.toStdString());
    role.setText("RoName", name.toStdString());
    fleet::Variant data;
    RecordToVariant(role, data);
    const int status = SetDataMsg(op::Role, data, msg);
    // The server writes its answer into data; a text answer is taken, trimmed, as the role code,
    // and anything else leaves answeredCode empty.
    answeredCode = data.isText() ? QString::fromStdString(data.toText()).trimmed() : QString();
    return status;
}

/// F2 and F4 of the two dialogs, while function keys are on.
bool DialogKey(QKeyEvent* event, QPushButton* save, QPushButton* close) {
    // Returns false, so the caller's base handler runs, when function keys are switched off, a
    // modifier is held, or the key is neither F2 nor F4.
    if (!SysParams.SysCGKey || event->modifiers() != Qt::NoModifier) return false;
    if (event->key() == Qt::Key_F2)
        save->click();
    else if (event->key() == Qt::Key_F4)
        close->click();
    else
        return false;
    return true;
}

} // namespace

// ---- TFrRoleAdd ------------------------------------------------------------------------------

TFrRoleAdd::TFrRoleAdd(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrRoleAdd"));
    setWindowTitle(QStringLiteral("角色维护"));
    ERoCode = new QLineEdit(this);
    ERoCode->setObjectName(QStringLiteral("ERoCode"));
    ERoCode->setReadOnly(true);
    ERoName = new QLineEdit(this);
    ERoName->setObjectName(QStringLiteral("ERoName"));
    ERoName->setMaxLength(50); // 100 bytes of GBK
    SbSave = Button(this, "SbSave", QStringLiteral("保存[F2]"));
    SbClose = Button(this, "SbClose", QStringLiteral("退出[F4]"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("角色编号:"), ERoCode);
    form->addRow(QStringLiteral("角色名称:"), ERoName);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SbSave);
    buttons->addWidget(SbClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(360, 130);
    connect(SbSave, &QPushButton::clicked, this, &TFrRoleAdd::SbSaveClick);
    connect(SbClose, &QPushButton::clicked, this, [this] { done(mrCancel); });
    EnterClicks(ERoName, SbSave);
}

void TFrRoleAdd::Prepare(int mode, const QString& code, const QString& shownNumber,
                         const QString& name) {
    // Mode and code are only read when saving; code_ is not sent in mode 1.
    mode_ = mode;
    code_ = code;
    // In add mode the shown number is only a proposal; the code the server answers on save
    // replaces it.
    ERoCode->setText(shownNumber);
    ERoName->setText(name);
    ERoName->setFocus(); // the number is the server's to give
}

void TFrRoleAdd::SbSaveClick() {
    Guarded(this, [&] {
        QString answered, msg;
        // Mode 1 sends an empty code so the server picks the number; mode 2 sends the code of the
        // row being edited.
        const int status = SendRole(mode_, mode_ == 1 ? QString() : code_,
                                    ERoName->text().trimmed(), answered, msg);
        // On failure the dialog stays open with focus in the name, so the user can correct it and
        // save again.
        if (status == -1) {
            ShowInfo(this, msg);
            ERoName->setFocus();
            return;
        }
        // The answered number replaces the proposal, and TFrRole::SbAddClick reads it after exec
        // to locate the new row.
        ERoCode->setText(answered);
        ShowInfo(this, msg);
        done(mrOk);
    });
}

void TFrRoleAdd::keyPressEvent(QKeyEvent* event) {
    if (!DialogKey(event, SbSave, SbClose)) QDialog::keyPressEvent(event);
}

// ---- TFrRAuth --------------------------------------------------------------------------------

TFrRAuth::TFrRAuth(const QString& roleCode, const QString& roleName, QWidget* parent)
    : QDialog(parent), roleCode_(roleCode.trimmed()) {
    setObjectName(QStringLiteral("FrRAuth"));
    setWindowTitle(QStringLiteral("角色权限"));
    lbTitle = new QLabel(QStringLiteral("【") + roleName + QStringLiteral("】角色权限."), this);
    lbTitle->setObjectName(QStringLiteral("lbTitle"));
    QFont big = lbTitle->font();
    big.setBold(true);
    lbTitle->setFont(big);
    tvAuth = new TAuthTree(this);
    SbSave = Button(this, "SbSave", QStringLiteral("保存[F2]"));
    SbClose = Button(this, "SbClose", QStringLiteral("退出[F4]"));
    SbExpand = Button(this, "SbExpand", QStringLiteral("展开[F9]"));
    SbSelectAll = Button(this, "SbSelectAll", QStringLiteral("选择全部[F10]"));
    SbClearAll = Button(this, "SbClearAll", QStringLiteral("取消全部[F11]"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {SbSave, SbExpand, SbSelectAll, SbClearAll})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(SbClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbTitle);
    layout->addWidget(new QLabel(QStringLiteral("列表中打勾表示当前角色所拥有的权限"), this));
    layout->addWidget(tvAuth, 1);
    layout->addLayout(buttons);
    resize(480, 600);

    connect(SbSave, &QPushButton::clicked, this, &TFrRAuth::SbSaveClick);
    connect(SbClose, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(SbExpand, &QPushButton::clicked, tvAuth, &QTreeWidget::expandAll);
    connect(SbSelectAll, &QPushButton::clicked, this,
            [this] { tvAuth->SetAll(TAuthTree::Ticked); });
    connect(SbClearAll, &QPushButton::clicked, this,
            [this] { tvAuth->SetAll(TAuthTree::Unticked); });

    // The tree is built level by level: the lambda receives a parent code and returns the query
    // for that parent's children, ordered by QXCode.
    Guarded(this, [&] {
        tvAuth->Build([](const QString& parent) {
            return QStringLiteral("select QXCode, QXName, Prid from dbo.tAuth  where Prid=%1   "
                                  "ORDER BY QXCode ")
                .arg(QuotedArg(parent));
        });
        // Only the top level is opened; 展开[F9] opens everything.
        tvAuth->expandToDepth(0);
    });
    // The ticks load outside the Guarded call, so a failure here shows a generic message while the
    // tree built above stays. ZT=2 rows are a role's ticks; the user screen reads ZT=1 rows from
    // the same table.
    try {
        ClientDataset ticks;
        DM->QueryData(QStringLiteral("Select URCode, QXID, TreeState, ZT from dbo.TURQX where "
                                     "ZT=2 AND URCode=") +
                          QuotedArg(roleCode_),
                      ticks);
        tvAuth->LoadTicks(ticks);
    } catch (const std::exception&) {
        ShowInfo(this, QStringLiteral("其它错误!"));
    }
}

void TFrRAuth::SbSaveClick() {
    const QList<AuthTick> ticks = tvAuth->Ticks();
    // An empty tick list is refused before any server call, so this dialog does not save a role
    // with no authority items.
    if (ticks.isEmpty()) {
        ShowMessage(this, {QMessageBox::Information, QStringLiteral("确认"),
                           QStringLiteral("请在列表中选择角色权限！"), QMessageBox::Ok});
        return;
    }
    Guarded(this, [&] {
        Record head(TRoleAuthHead);
        // ItemHigh is the index of the last item, e.g. three ticks give 2.
        head.setInt("ItemHigh", int(ticks.size()) - 1);
        head.setText("URCode", roleCode_.toStdString());
        fleet::VariantArray items;
        for (const AuthTick& tick : ticks) {
            Record item(TRoleAuthItem);
            item.setText("QXID", tick.code.toStdString());
            // The tick state travels as decimal text.
            item.setText("TreeState", std::to_string(tick.state));
            fleet::Variant packed;
            RecordToVariant(item, packed);
            items.push_back(packed);
        }
        // ms carries the item array to the server and comes back with its message; when that isn't
        // text, the last call error is shown instead.
        fleet::Variant data, ms(std::move(items));
        RecordToVariant(head, data);
        const int status = SetDataVar(op::RoleAuthority, data, ms);
        ShowInfo(this, ms.isText() ? QString::fromStdString(ms.toText()) : LastCallError());
        // A -1 status keeps the dialog open with the ticks as they were.
        if (status != -1) done(mrOk);
    });
}

void TFrRAuth::keyPressEvent(QKeyEvent* event) {
    if (SysParams.SysCGKey && event->modifiers() == Qt::NoModifier) {
        // F9 to F11 are checked before DialogKey so they reach the tree buttons; any other key
        // falls through to the F2/F4 handling.
        QPushButton* target = event->key() == Qt::Key_F9    ? SbExpand
                              : event->key() == Qt::Key_F10 ? SbSelectAll
                              : event->key() == Qt::Key_F11 ? SbClearAll
                                                            : nullptr;
        if (target) {
            target->click();
            return;
        }
    }
    if (!DialogKey(event, SbSave, SbClose)) QDialog::keyPressEvent(event);
}

// ---- TFrRole ---------------------------------------------------------------------------------

ListScreenConfig TFrRole::Config() {
    ListScreenConfig c;
    c.formName = QStringLiteral("FrRole");
    c.caption = QStringLiteral("角色管理");
    c.authCode = QStringLiteral("0901");
    c.selectProc = QStringLiteral("prTRole_Sel");
    c.keywordHint = QStringLiteral("查询关键字：'编号','角色名称'");
    c.columns = {{QStringLiteral("编号"), QStringLiteral("编号"), 100},
                 {QStringLiteral("角色名称"), QStringLiteral("角色名称"), 260}};
    c.locateColumn = QStringLiteral("编号");
    c.tableName = QStringLiteral("TRole");
    // Add and edit run TFrRoleAdd, which is no field-row dialog (see SbAddClick).
    c.dialog = [](QWidget*) -> TEditDialog* { return nullptr; };
    // Remove settings are given here, while this screen's own SbdeleteClick sends the delete
    // through SendRole.
    c.remove.kind = ListDelete::Record;
    c.remove.opCode = op::Role;
    // The action calls back into this class by static_cast, which holds as long as this config
    // serves a TFrRole screen.
    c.actions.append({QStringLiteral("SbRAuth"), QStringLiteral("角色权限[F9]"),
                      QStringLiteral("090104"),
                      [](TListScreen& screen) { static_cast<TFrRole&>(screen).RoleAuthClick(); },
                      Qt::Key_F9, QStringLiteral("权"), QStringLiteral("角色权限")});
    return c;
}

TFrRole::TFrRole(QWidget* parent) : TListScreen(Config(), parent) {
    RemoveToolButton(SbPrint);
}

void TFrRole::SbAddClick() {
    if (!Permitted(this, QStringLiteral("090101"))) return;
    TFrRoleAdd dialog(this);
    // Mode 1 with an empty code; the shown number is a fresh id from NewTableId for TRole.
    dialog.Prepare(1, {}, NewTableId(QStringLiteral("TRole"), false), {});
    if (dialog.exec() != mrOk) return;
    // A cancelled dialog refreshes nothing; after a save the list reloads positioned on the number
    // the server answered.
    RefreshList({}, dialog.ERoCode->text());
}

void TFrRole::SbEditClick() {
    if (!Permitted(this, QStringLiteral("090102"))) return;
    const int row = cxGrid1->currentSourceRow();
    // Both checks are needed: the dataset may be empty, and the grid may have no current row even
    // when it isn't.
    if (ADOQuery1().isEmpty() || row < 0) {
        ShowInfo(this, QStringLiteral("无数据可修改!"));
        return;
    }
    const QString code = ADOQuery1().text(row, u"编号").trimmed();
    TFrRoleAdd dialog(this);
    // The trimmed code serves both as the key sent on save and as the number shown.
    dialog.Prepare(2, code, code, ADOQuery1().text(row, u"角色名称").trimmed());
    if (dialog.exec() != mrOk) return;
    RefreshList({}, code);
}

void TFrRole::SbdeleteClick() {
    if (!Permitted(this, QStringLiteral("090103"))) return;
    const int row = cxGrid1->currentSourceRow();
    if (ADOQuery1().isEmpty() || row < 0) {
        ShowInfo(this, QStringLiteral("无数据可删除!"));
        return;
    }
    const QString code = ADOQuery1().text(row, u"编号").trimmed();
    const QString name = ADOQuery1().text(row, u"角色名称").trimmed();
    if (!AskYesNo(this, QStringLiteral("您确定要删除角色:\"") + name + QStringLiteral("\"吗?")))
        return;
    Guarded(this, [&] {
        QString answered, msg;
        // Op 3 sends the row's code and name; the answered code is unused. A successful delete
        // shows no message and reloads the list with nothing to locate.
        if (SendRole(3, code, name, answered, msg) == -1) {
            ShowInfo(this, msg);
            return;
        }
        RefreshList({}, {});
    });
}

void TFrRole::RoleAuthClick() {
    const int row = cxGrid1->currentSourceRow();
    // Returns silently when there is no current role.
    if (ADOQuery1().isEmpty() || row < 0) return;
    // The code is passed untrimmed because TFrRAuth trims it itself.
    TFrRAuth dialog(ADOQuery1().text(row, u"编号"), ADOQuery1().text(row, u"角色名称").trimmed(),
                    this);
    dialog.exec();
}

} // namespace fleet::client
