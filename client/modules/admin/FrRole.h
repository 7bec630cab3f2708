#pragma once
// The roles: the list "角色管理" (`TFrRole`), its edit dialog "角色维护" (`TFrRoleAdd`) and
// the role authority dialog "角色权限" (`TFrRAuth`), which ticks the items a role grants.

#include "ListScreen.h"

#include <QDialog>

QT_BEGIN_NAMESPACE
class QLabel;
class QLineEdit;
class QPushButton;
QT_END_NAMESPACE

namespace fleet::client {

class TAuthTree;

/// Role maintenance dialog, modal: 角色编号 (read-only) and 角色名称.
class TFrRoleAdd : public QDialog {
    Q_OBJECT
public:
    explicit TFrRoleAdd(QWidget* parent = nullptr);

    /// Mode 1 add (`code` empty; `shownNumber` the proposed number) or 2 edit.
    void Prepare(int mode, const QString& code, const QString& shownNumber, const QString& name);

    QLineEdit* ERoCode = nullptr;
    QLineEdit* ERoName = nullptr;
    QPushButton* SbSave = nullptr;  // 保存[F2]
    QPushButton* SbClose = nullptr; // 退出[F4]

    void SbSaveClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int mode_ = 1;
    QString code_;
};

/// Role authority dialog, modal: the whole catalogue as a check tree with the role's ticks.
class TFrRAuth : public QDialog {
    Q_OBJECT
public:
    TFrRAuth(const QString& roleCode, const QString& roleName, QWidget* parent = nullptr);

    TAuthTree* tvAuth = nullptr;
    QLabel* lbTitle = nullptr;
    QPushButton* SbSave = nullptr;      // 保存[F2]
    QPushButton* SbClose = nullptr;     // 退出[F4]
    QPushButton* SbExpand = nullptr;    // 展开[F9]
    QPushButton* SbSelectAll = nullptr; // 选择全部[F10]
    QPushButton* SbClearAll = nullptr;  // 取消全部[F11]

    void SbSaveClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString roleCode_;
};

class TFrRole : public TListScreen {
    Q_OBJECT
public:
    explicit TFrRole(QWidget* parent = nullptr);
    static ListScreenConfig Config();

    void SbAddClick() override;
    void SbEditClick() override;
    void SbdeleteClick() override;
    /// 角色权限[F9]: the current role's authority dialog.
    void RoleAuthClick();
};

} // namespace fleet::client
