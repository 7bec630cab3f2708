/*
 * A page for granting rights to login users: a searchable user list on the left, the chosen user's
 * level, authority ticks and roles in the middle, and the units and departments the user may
 * browse on the right. Selecting a user runs ShowUser, which fills the middle pane from the node's
 * data and server queries, then reloads the right pane through LoadScope. Saving writes the level
 * and ticks through one statement, then the role memberships through SaveRoles. User add, delete
 * and password reset go through RunStatement and reload the list; scope rows are added and removed
 * by one procedure with an op value. Function keys act on key release and are kept from the
 * surrounding frame's shortcuts.
 */
#include "FrUserAuth.h"

#include "AuthTree.h"
#include "FrQuery.h"
#include "HelpWindow.h"
#include "OperationCatalogue.h"
#include "Session.h"
#include "UnDM.h"
#include "UnSetData.h"
#include "ValueCombo.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace fleet::client {

namespace {

// Indexed by level minus one, so level "1" gives the first name; GrantableLevels yields only "1"
// to "3", which keeps the index in range.
const char16_t* const kLevelNames[] = {u"总公司管理员", u"分公司管理员", u"普通管理员"};

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

void ShowFailure(QWidget* parent, const QString& text) {
    ShowMessage(parent, {QMessageBox::Critical, QStringLiteral("提示"), text, QMessageBox::Ok});
}

void OtherError(QWidget* parent) {
    ShowInfo(parent, QStringLiteral("其它错误!"));
}

/// Operation 5 with a statement text; the status, `msg` the server's message.
int RunStatement(const QString& sql, QString& msg) {
    fleet::Variant data(sql.toStdString());
    return SetDataMsg(5, data, msg);
}

/// A combo from "prTGetCombox_Sel kind,'user'": text in the first column, value in the second.
void FillCombo(TValueCombo* combo, int kind) {
    ClientDataset rows;
    // The procedure gets the kind and the login user; the constructor passes 4 for EDW and 5 for
    // EBM.
    DM->QueryData(QStringLiteral("prTGetCombox_Sel %1,").arg(kind) + QuotedArg(LoginUserID), rows);
    QList<ComboItem> items;
    for (int r = 0; r < rows.rowCount(); ++r)
        items.append({rows.text(r, 0), rows.text(r, 1)});
    combo->setItems(items);
    // If nothing is shown after setItems, the first entry is picked so value() isn't empty while
    // items exist.
    if (combo->currentText().isEmpty() && combo->count() > 0) combo->setCurrentIndex(0);
}

} // namespace

QStringList TFrUserAuth::GrantableLevels(int ownLevel) {
    // A login user is offered its own level and larger numbers: level 1 or less gets 1 to 3, level
    // 2 gets 2 and 3, and any other level only 3.
    if (ownLevel <= 1) return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    if (ownLevel == 2) return {QStringLiteral("2"), QStringLiteral("3")};
    return {QStringLiteral("3")};
}

TFrUserAuth::TFrUserAuth(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FrUserAuth"));
    setWindowTitle(QStringLiteral("用户权限"));
    // Closing the page deletes it.
    setAttribute(Qt::WA_DeleteOnClose);

    // Left: the users.
    auto* left = new QGroupBox(QStringLiteral("用户列表"), this);
    eLocate = new QLineEdit(left);
    eLocate->setObjectName(QStringLiteral("eLocate"));
    eLocate->setPlaceholderText(QStringLiteral("姓名或助记码"));
    SbFind = Button(left, "SbFind", QStringLiteral("查找"));
    tvUser = new QTreeWidget(left);
    tvUser->setObjectName(QStringLiteral("tvUser"));
    tvUser->setHeaderHidden(true);
    tvUser->setRootIsDecorated(false);
    SbAddUser = Button(left, "SbAddUser", QStringLiteral("新增"));
    SbDelUser = Button(left, "SbDelUser", QStringLiteral("删除"));
    SbResetPWD = Button(left, "SbResetPWD", QStringLiteral("重置密码[F3]"));
    auto* find = new QHBoxLayout;
    find->addWidget(eLocate);
    find->addWidget(SbFind);
    auto* userButtons = new QHBoxLayout;
    userButtons->addWidget(SbAddUser);
    userButtons->addWidget(SbDelUser);
    userButtons->addWidget(SbResetPWD);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->addLayout(find);
    leftLayout->addWidget(tvUser, 1);
    leftLayout->addLayout(userButtons);

    // Middle: level, authority items and roles.
    gbAuth = new QGroupBox(QStringLiteral("用户【】所属权限"), this);
    gbAuth->setObjectName(QStringLiteral("gbAuth"));
    EJB = new TValueCombo(gbAuth);
    EJB->setObjectName(QStringLiteral("EJB"));
    const QStringList levels = GrantableLevels(LoginManageLevel);
    for (const QString& value : levels)
        EJB->addValueItem(QString::fromUtf16(kLevelNames[value.toInt() - 1]), value);
    EJB->setCurrentIndex(0);
    tvAuth = new TAuthTree(gbAuth);
    lbRole = new QListWidget(gbAuth);
    lbRole->setObjectName(QStringLiteral("lbRole"));
    lbRole->setMaximumHeight(110);
    SbSave = Button(gbAuth, "SbSave", QStringLiteral("保存权限[F2]"));
    SbClose = Button(gbAuth, "SbClose", QStringLiteral("退出[F4]"));
    auto* levelRow = new QHBoxLayout;
    levelRow->addWidget(new QLabel(QStringLiteral("管理级别:"), gbAuth));
    levelRow->addWidget(EJB, 1);
    auto* saveRow = new QHBoxLayout;
    saveRow->addStretch(1);
    saveRow->addWidget(SbSave);
    saveRow->addWidget(SbClose);
    auto* authLayout = new QVBoxLayout(gbAuth);
    authLayout->addLayout(levelRow);
    authLayout->addWidget(tvAuth, 1);
    authLayout->addWidget(
        new QLabel(QStringLiteral("所属角色（打勾表示用户属于该角色）:"), gbAuth));
    authLayout->addWidget(lbRole);
    authLayout->addLayout(saveRow);

    // Right: the data scope.
    auto* gbSel = new QGroupBox(QStringLiteral("可浏览的单位部门"), this);
    EDW = new TValueCombo(gbSel);
    EDW->setObjectName(QStringLiteral("EDW"));
    EBM = new TValueCombo(gbSel);
    EBM->setObjectName(QStringLiteral("EBM"));
    SbAddSel = Button(gbSel, "SbAddSel", QStringLiteral("添加"));
    SbDelSel = Button(gbSel, "SbDelSel", QStringLiteral("删除"));
    dbgSel = new QTableView(gbSel);
    dbgSel->setObjectName(QStringLiteral("dbgSel"));
    // The view shows scope_, which LoadScope refills in place and after which it resets column
    // visibility and selection.
    dbgSel->setModel(&scope_);
    dbgSel->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgSel->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgSel->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgSel->verticalHeader()->hide();
    dbgSel->horizontalHeader()->setStretchLastSection(true);
    auto* selForm = new QGridLayout;
    selForm->addWidget(new QLabel(QStringLiteral("单位:"), gbSel), 0, 0);
    selForm->addWidget(EDW, 0, 1);
    selForm->addWidget(new QLabel(QStringLiteral("部门:"), gbSel), 1, 0);
    selForm->addWidget(EBM, 1, 1);
    auto* selButtons = new QHBoxLayout;
    selButtons->addStretch(1);
    selButtons->addWidget(SbAddSel);
    selButtons->addWidget(SbDelSel);
    auto* selLayout = new QVBoxLayout(gbSel);
    selLayout->addLayout(selForm);
    selLayout->addLayout(selButtons);
    selLayout->addWidget(dbgSel, 1);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(left);
    splitter->addWidget(gbAuth);
    splitter->addWidget(gbSel);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 420, 320});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);

    connect(SbFind, &QPushButton::clicked, this, &TFrUserAuth::SbFindClick);
    // Enter in the search field also shows the first found user, while the Find button only
    // reloads the list.
    connect(eLocate, &QLineEdit::returnPressed, this, [this] {
        SbFindClick();
        ShowUser();
    });
    connect(tvUser, &QTreeWidget::itemClicked, this, [this] { ShowUser(); });
    connect(SbAddUser, &QPushButton::clicked, this, &TFrUserAuth::SbAddUserClick);
    connect(SbDelUser, &QPushButton::clicked, this, &TFrUserAuth::SbDelUserClick);
    connect(SbResetPWD, &QPushButton::clicked, this, &TFrUserAuth::SbResetPWDClick);
    connect(SbSave, &QPushButton::clicked, this, &TFrUserAuth::SbSaveClick);
    connect(SbClose, &QPushButton::clicked, this, &TFrUserAuth::SbCloseClick);
    connect(SbAddSel, &QPushButton::clicked, this, &TFrUserAuth::SbAddSelClick);
    connect(SbDelSel, &QPushButton::clicked, this, &TFrUserAuth::SbDelSelClick);

    // The combos load in their own try, so a failure there is reported without stopping the user
    // list and authority tree from loading.
    try {
        FillCombo(EDW, 4);
        FillCombo(EBM, 5);
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    Guarded(this, [&] {
        LoadUsers({});
        // The tree is built from the procedure with the login user and a parent code, so each
        // level holds what that query returns for this login user.
        tvAuth->Build([](const QString& parent) {
            return QStringLiteral("prTAuth_Sel ") + QuotedArg(LoginUserID) + QLatin1Char(',') +
                   QuotedArg(parent);
        });
        tvAuth->expandToDepth(0);
    });
    // Shows the first user LoadUsers made current, if there is one.
    ShowUser();
}

TNodeInfo TFrUserAuth::SelectedUser() const {
    const QTreeWidgetItem* node = tvUser->currentItem();
    // With no current node an empty TNodeInfo comes back; callers test userId, so a non-empty id
    // implies a current node.
    if (!node) return {};
    return {node->data(0, Qt::UserRole).toString().trimmed(),
            node->data(0, Qt::UserRole + 1).toString().trimmed(),
            node->data(0, Qt::UserRole + 2).toString().trimmed()};
}

void TFrUserAuth::LoadUsers(const QString& search) {
    ClientDataset rows;
    DM->QueryData(QStringLiteral("prTAuthUser_Sel ") + QuotedArg(LoginUserID) + QLatin1Char(',') +
                      QuotedArg(search),
                  rows);
    tvUser->clear();
    for (int r = 0; r < rows.rowCount(); ++r) {
        // Column 3 is the shown text; columns 0 to 2 ride on the item's data roles that
        // SelectedUser reads back.
        auto* node = new QTreeWidgetItem(tvUser, {rows.text(r, 3)});
        node->setData(0, Qt::UserRole, rows.text(r, 0));
        node->setData(0, Qt::UserRole + 1, rows.text(r, 1));
        node->setData(0, Qt::UserRole + 2, rows.text(r, 2));
    }
    // Making the first user current lets ShowUser run without a click.
    if (tvUser->topLevelItemCount() > 0) tvUser->setCurrentItem(tvUser->topLevelItem(0));
}

void TFrUserAuth::SbFindClick() {
    Guarded(this, [&] {
        LoadUsers(eLocate->text().trimmed());
        if (tvUser->topLevelItemCount() > 0)
            tvUser->setFocus();
        else
            gbAuth->setTitle(QStringLiteral("用户【】所属权限"));
    });
}

void TFrUserAuth::ShowUser() {
    const TNodeInfo user = SelectedUser();
    if (user.userId.isEmpty()) return;
    gbAuth->setTitle(QStringLiteral("用户【") + user.userName + QStringLiteral("】所属权限"));
    // A level the combo doesn't offer falls back to "3", then to the last entry; e.g. a level-1
    // user seen by a level-2 login shows 普通管理员, and saving would send "3".
    if (!EJB->setValue(user.level) && !EJB->setValue(QStringLiteral("3")))
        EJB->setCurrentIndex(EJB->count() - 1);
    try {
        ClientDataset ticks;
        // ZT=1 rows of TURQX are a user's ticks, keyed by the user id; TFrRAuth reads the ZT=2
        // rows for roles.
        DM->QueryData(QStringLiteral("Select URCode, QXID, TreeState, ZT from dbo.TURQX where "
                                     "ZT=1 AND URCode=%1 ")
                          .arg(QuotedArg(user.userId)),
                      ticks);
        tvAuth->LoadTicks(ticks);
        // Roles load in the same try as the ticks, so a failed tick query leaves the role list
        // unrefreshed.
        LoadRoles(user.userId);
    } catch (const std::exception&) {
        OtherError(this);
    }
    // The scope loads under its own guard, so a failure above still refreshes the right pane.
    Guarded(this, [&] { LoadScope(user.userId); });
}

void TFrUserAuth::LoadScope(const QString& userId) {
    DM->QueryData(QStringLiteral("select b.ZDMC 单位,c.ZDMC 部门,a.BMID,a.BMID1,a.ZYID   from "
                                 "dbo.TURSel a left outer join dbo.TCode b on a.BMID=b.ZDCode  "
                                 "left outer join dbo.TCode c on a.BMID1=c.ZDCode Where ZYID=") +
                      QuotedArg(userId),
                  scope_);
    // Columns from index 2 on (BMID, BMID1, ZYID) are hidden; SbDelSelClick reads them by name
    // from scope_.
    for (int c = 2; c < scope_.columnCount(); ++c)
        dbgSel->setColumnHidden(c, true);
    dbgSel->setColumnWidth(0, 140);
    // Selecting the first row gives SbDelSelClick a current row after each reload.
    if (scope_.rowCount() > 0) dbgSel->selectRow(0);
}

void TFrUserAuth::LoadRoles(const QString& userId) {
    ClientDataset roles, mine;
    // Every role is listed and ticked when its trimmed code appears among the user's RoID rows,
    // found by a linear scan per role.
    DM->QueryData(QStringLiteral("prTRole_Sel ''"), roles);
    DM->QueryData(QStringLiteral("select RoID from dbo.TUR where ZYID=") + QuotedArg(userId), mine);
    lbRole->clear();
    for (int r = 0; r < roles.rowCount(); ++r) {
        const QString code = roles.text(r, 0).trimmed();
        auto* item = new QListWidgetItem(roles.text(r, 1), lbRole);
        // The role code rides on the item for SaveRoles; the shown text is the role name from
        // column 1.
        item->setData(Qt::UserRole, code);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        bool member = false;
        for (int m = 0; m < mine.rowCount() && !member; ++m)
            member = mine.text(m, 0).trimmed() == code;
        item->setCheckState(member ? Qt::Checked : Qt::Unchecked);
    }
}

bool TFrUserAuth::SaveRoles(const QString& userId, QString& msg) {
    fleet::VariantArray roles;
    for (int i = 0; i < lbRole->count(); ++i) {
        const QListWidgetItem* item = lbRole->item(i);
        // Only ticked roles are sent, so an empty array goes out when none is ticked.
        if (item->checkState() != Qt::Checked) continue;
        Record role(OperationRecord(op::Role));
        role.setText("RoCode", item->data(Qt::UserRole).toString().toStdString());
        fleet::Variant packed;
        RecordToVariant(role, packed);
        roles.push_back(packed);
    }
    // data carries the user id; ms carries the role array in and comes back with the server's
    // text.
    fleet::Variant data(userId.toStdString()), ms(std::move(roles));
    const int status = SetDataVar(op::UserRoles, data, ms);
    // msg is the server's text only for a failed call that answered text; otherwise it is the last
    // call error.
    msg = status == -1 && ms.isText() ? QString::fromStdString(ms.toText()) : LastCallError();
    return status != -1;
}

void TFrUserAuth::SbAddUserClick() {
    TFrQuery picker(this);
    picker.setWindowTitle(QStringLiteral("职员"));
    picker.BaseSql =
        QStringLiteral("select ZYName 姓名,b.ZDMC 单位,b1.ZDMC 部门,ZYCode  from dbo.TZY a  left "
                       "outer join dbo.TCode b on a.BMID=b.ZDCode  left outer join dbo.TCode b1 "
                       "on a.BMID1=b1.ZDCode  inner join dbo.FunIsdwNew(") +
        QuotedArg(LoginUserID) +
        QStringLiteral(") z on (a.BMID=z.DWID and a.BMID1=z.BMID or z.DWID is null)  where ZT=1 "
                       "and a.ZYCode not in (Select ZYID from dbo.VLoginUser) ");
    picker.KeySql = QStringLiteral(" and (ZYName like '%####%' or a.PYJM like '%####%' )");
    picker.TableTag = QStringLiteral("TZY");
    picker.ColWidths = QStringLiteral("100#120#120#0#");
    picker.CodeColumn = QStringLiteral("ZYCode");
    // The query runs before the dialog opens so the picker starts filled.
    picker.SbQueryClick();
    if (picker.exec() != mrOk) return;
    const int row = picker.currentRow();
    // OK with no row chosen does nothing.
    if (row < 0) return;
    const QString code = picker.CodeOf(row);
    const QString name = picker.ADOQuery1().text(row, 0);
    Guarded(this, [&] {
        QString msg;
        // Op '1' of prTZY_User on the employee code; on success the list is searched by the new
        // user's name and that user shown.
        if (RunStatement(QStringLiteral("prTZY_User '1',") + QuotedArg(code), msg) == -1) {
            ShowInfo(this, msg);
            return;
        }
        eLocate->setText(name);
        SbFindClick();
        ShowUser();
    });
}

void TFrUserAuth::SbDelUserClick() {
    const TNodeInfo user = SelectedUser();
    if (user.userId.isEmpty()) return;
    Guarded(this, [&] {
        QString msg;
        // The user is removed without a confirmation question; on success the list reloads with
        // the current search text.
        if (RunStatement(QStringLiteral("prTZY_User '2',") + QuotedArg(user.userId), msg) == -1) {
            ShowInfo(this, msg);
            return;
        }
        SbFindClick();
        ShowInfo(this, QStringLiteral("删除成功"));
    });
}

void TFrUserAuth::SbResetPWDClick() {
    const TNodeInfo user = SelectedUser();
    if (user.userId.isEmpty()) return;
    Guarded(this, [&] {
        // The server stores the empty password's digest in its hashed form.
        QString msg;
        if (RunStatement(QStringLiteral("prTZY_User '3',") + QuotedArg(user.userId), msg) == -1) {
            ShowInfo(this, msg);
            return;
        }
        ShowInfo(this, QStringLiteral("重置密码成功!密码为空"));
    });
}

void TFrUserAuth::SbSaveClick() {
    // node is the same current item SelectedUser read, so it is non-null once the id check passes.
    QTreeWidgetItem* node = tvUser->currentItem();
    const TNodeInfo user = SelectedUser();
    if (user.userId.isEmpty()) return;
    try {
        QStringList items;
        for (const AuthTick& tick : tvAuth->Ticks())
            items << tick.code + QLatin1Char(':') + QString::number(tick.state);
        // The first entry is the statement; the rest are its parameters in order: user id, level
        // value and the tick text.
        QStringList list{QStringLiteral("prTUserAuth_Save :ZYID,:BZ,:Items"), user.userId,
                         EJB->value(), items.join(QLatin1Char(';'))};
        ExecListStatement(list);
        if (ResultRocerd.Status == -1) {
            ShowInfo(this, QStringLiteral("更新用户权限表失败") +
                               (ResultRocerd.Msg.isEmpty() ? QString()
                                                           : QLatin1Char('\n') + ResultRocerd.Msg));
            return;
        }
        // The saved level is stored back on the node so the next ShowUser for this user selects it
        // without reloading the list.
        node->setData(0, Qt::UserRole + 2, EJB->value());
        QString msg;
        // Roles are saved after the authority; if this fails, the level and ticks already written
        // stay.
        if (!SaveRoles(user.userId, msg)) {
            ShowInfo(this, QStringLiteral("更新用户权限表失败") +
                               (msg.isEmpty() ? QString() : QLatin1Char('\n') + msg));
            return;
        }
        ShowInfo(this, QStringLiteral("设置当前用户权限成功!"));
    } catch (const std::exception&) {
        OtherError(this);
    }
}

void TFrUserAuth::SbAddSelClick() {
    const TNodeInfo user = SelectedUser();
    if (user.userId.isEmpty()) return;
    // Both unit and department need a value before the add is sent with op "1".
    if (EDW->value().trimmed().isEmpty()) {
        ShowFailure(this, QStringLiteral("请选择单位!"));
        return;
    }
    if (EBM->value().trimmed().isEmpty()) {
        ShowFailure(this, QStringLiteral("请选择部门!"));
        return;
    }
    QStringList list{QStringLiteral("prTURSel_Add :op,:ZYID,:BMID,:BMID1"), QStringLiteral("1"),
                     user.userId, EDW->value().trimmed(), EBM->value().trimmed()};
    ExecListStatement(list);
    if (ResultRocerd.Status == -1) {
        ShowInfo(this, ResultRocerd.Msg);
        return;
    }
    // Reloading shows the new row and selects the first row.
    Guarded(this, [&] { LoadScope(user.userId); });
}

void TFrUserAuth::SbDelSelClick() {
    if (scope_.rowCount() == 0) {
        ShowInfo(this, QStringLiteral("无数据可删除!"));
        return;
    }
    if (!AskYesNo(this, QStringLiteral("您确定要删除选择的单据吗?"))) return;
    try {
        // With no current index the first row is taken, the same row LoadScope selects.
        const int row = dbgSel->currentIndex().isValid() ? dbgSel->currentIndex().row() : 0;
        // The user id comes from the row's hidden ZYID column, not the tree; with the row's BMID
        // and BMID1 it identifies the scope row removed with op "3".
        const QString userId = scope_.text(row, u"ZYID").trimmed();
        QStringList list{QStringLiteral("prTURSel_Add :op,:ZYID,:BMID,:BMID1"), QStringLiteral("3"),
                         userId, scope_.text(row, u"BMID").trimmed(),
                         scope_.text(row, u"BMID1").trimmed()};
        ExecListStatement(list);
        if (ResultRocerd.Status == -1) {
            ShowInfo(this, ResultRocerd.Msg);
            return;
        }
        LoadScope(userId);
    } catch (const std::exception& e) {
        ShowInfo(this, QStringLiteral("错误分析:") + ErrorText(e));
    }
}

void TFrUserAuth::SbCloseClick() {
    // Inside an MDI frame the frame is closed so it goes too; alone the page closes itself.
    if (auto* child = qobject_cast<QMdiSubWindow*>(parentWidget()))
        child->close();
    else
        close();
}

QPushButton* TFrUserAuth::KeyTarget(int key) const {
    // F1 has no button; keyReleaseEvent opens help for it.
    switch (key) {
    case Qt::Key_F2:
        return SbSave;
    case Qt::Key_F3:
        return SbResetPWD;
    case Qt::Key_F4:
        return SbClose;
    default:
        return nullptr;
    }
}

bool TFrUserAuth::event(QEvent* e) {
    // The screen's keys are its own, not shortcuts of the frame around it.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Accepting the override makes Qt deliver the key to keyPressEvent and keyReleaseEvent
        // instead of matching it against shortcuts.
        if (OwnKey(key)) {
            key->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

bool TFrUserAuth::OwnKey(const QKeyEvent* e) const {
    // A key belongs to the page only with function keys on, no modifier held, and F1 or a key
    // KeyTarget maps.
    return SysParams.SysCGKey && e->modifiers() == Qt::NoModifier &&
           (e->key() == Qt::Key_F1 || KeyTarget(e->key()));
}

void TFrUserAuth::keyPressEvent(QKeyEvent* e) {
    // The screen acts when its key comes up, as the list screens do.
    if (OwnKey(e)) return;
    QWidget::keyPressEvent(e);
}

void TFrUserAuth::keyReleaseEvent(QKeyEvent* e) {
    // Auto-repeat releases are passed on, so holding a key acts once.
    if (!OwnKey(e) || e->isAutoRepeat()) {
        QWidget::keyReleaseEvent(e);
        return;
    }
    // KeyTarget is non-null here because OwnKey accepted only F1 or a mapped key.
    if (e->key() == Qt::Key_F1)
        ShowHelpTopic(windowTitle());
    else
        KeyTarget(e->key())->click();
}

ScreenFactory TFrUserAuth::Factory() {
    ScreenFactory factory;
    // Each call of create builds a new screen under the given parent.
    factory.kind = ScreenKind::Page;
    factory.create = [](QWidget* parent) -> QWidget* { return new TFrUserAuth(parent); };
    return factory;
}

} // namespace fleet::client
