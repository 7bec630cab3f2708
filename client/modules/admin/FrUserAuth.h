#pragma once
// The user authority screen "用户权限": the logins in a tree with a search, the authority
// items of the selected user in a check tree with the user's management level and roles,
// the units and departments whose records the user may see, and adding and removing users
// and resetting their passwords.

#include "ClientDataset.h"
#include "ScreenRegistry.h"

#include <QWidget>

QT_BEGIN_NAMESPACE
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
QT_END_NAMESPACE

namespace fleet::client {

class TAuthTree;
class TValueCombo;

/// `TNodeInfo`: the login a user-tree node stands for.
struct TNodeInfo {
    QString userId;
    QString userName;
    QString level; // TLogin.BZ as the user list answers it
};

class TFrUserAuth : public QWidget {
    Q_OBJECT
public:
    explicit TFrUserAuth(QWidget* parent = nullptr);

    static ScreenFactory Factory();

    /// The level values the signed-in user may grant ("1" head office ... "3" ordinary).
    static QStringList GrantableLevels(int ownLevel);

    // ---- components ----
    QLineEdit* eLocate = nullptr;
    QPushButton* SbFind = nullptr;
    QTreeWidget* tvUser = nullptr;
    QPushButton* SbAddUser = nullptr;
    QPushButton* SbDelUser = nullptr;
    QPushButton* SbResetPWD = nullptr; // 重置密码[F3]
    QGroupBox* gbAuth = nullptr;       // "用户【…】所属权限"
    TValueCombo* EJB = nullptr;        // management level
    TAuthTree* tvAuth = nullptr;
    QPushButton* SbSave = nullptr; // 保存权限[F2]
    QPushButton* SbClose = nullptr;
    QListWidget* lbRole = nullptr; // the roles the user belongs to
    TValueCombo* EDW = nullptr;
    TValueCombo* EBM = nullptr;
    QPushButton* SbAddSel = nullptr;
    QPushButton* SbDelSel = nullptr;
    QTableView* dbgSel = nullptr;
    ClientDataset& ScopeRows() { return scope_; }

    // ---- commands ----
    /// Reloads the user tree with the search text; the first user becomes selected.
    void LoadUsers(const QString& search);
    void SbFindClick();
    /// Shows the selected user in the panels.
    void ShowUser();
    void SbAddUserClick();
    void SbDelUserClick();
    void SbResetPWDClick();
    void SbSaveClick();
    void SbAddSelClick();
    void SbDelSelClick();
    void SbCloseClick();

    /// The selected user; empty when none.
    TNodeInfo SelectedUser() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    /// A function key of the screen while function keys are on.
    bool OwnKey(const QKeyEvent* event) const;
    QPushButton* KeyTarget(int key) const;
    void LoadScope(const QString& userId);
    void LoadRoles(const QString& userId);
    bool SaveRoles(const QString& userId, QString& msg);

    ClientDataset scope_;
};

} // namespace fleet::client
