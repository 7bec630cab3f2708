#pragma once
// The signer chooser "接收对象" (`TFrJCHJQZR`) of the flow wizard: the staff on the left,
// listed by name ("人员姓名", value "100") or under their departments ("人员部门", value
// "5"), the chosen signers on the right, moved across by four buttons or a double-click.

#include <QDialog>
#include <QStringList>

QT_BEGIN_NAMESPACE
class QComboBox;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
QT_END_NAMESPACE

namespace fleet::client {

class TValueCombo;

class TFrJCHJQZR : public QDialog {
    Q_OBJECT
public:
    explicit TFrJCHJQZR(QWidget* parent = nullptr);

    TValueCombo* ECom = nullptr;      // "选择方式:": 人员姓名 "100", 人员部门 "5"
    TValueCombo* EType = nullptr;     // "选择分类:" (hidden): 全部 ""
    QTreeWidget* ZYTree = nullptr;    // "人员列表"
    QTreeWidget* ESetZY = nullptr;    // "已选人员列表"
    QToolButton* SbAllDown = nullptr; // 选择全部角色
    QToolButton* SbDown = nullptr;    // 选择当前角色
    QToolButton* SbUP = nullptr;      // 取消当前角色
    QToolButton* SbALLUp = nullptr;   // 取消全部角色
    QPushButton* SbSave = nullptr;    // "确定"
    QPushButton* SbClose = nullptr;   // "退出"

    /// Reads the staff the signed-in user may see (the staff picker's list). A failure is
    /// shown and leaves the list empty.
    void LoadStaff();
    /// The names already chosen (a step's signers when the chooser opens).
    void SetChosen(const QStringList& names);
    /// The chosen names, in the order they were chosen.
    QStringList Chosen() const;

    /// Moves the current staff entry (a department: its people) to the chosen list.
    void SbDownClick();
    void SbAllDownClick();
    void SbUPClick();
    void SbALLUpClick();
    /// Rebuilds the staff tree for the chosen way (`EComChange`).
    void EComChange();

private:
    void Choose(const QString& name);
    void ChooseItem(QTreeWidgetItem* item);

    struct Person {
        QString name;
        QString department;
    };
    QList<Person> staff_;
};

} // namespace fleet::client
