#pragma once
// The system dictionary "系统字典": short lists of named values in 23 fixed categories
// (units, departments, destinations, brands, fuel types ...). The screen `TFrCode` shows a
// category tree beside the entries of the chosen category; `TFrCodeAdd` adds or edits one
// entry (`op::Dictionary`, `TCodeRec`).

#include "EditDialog.h"
#include "ListScreen.h"
#include "ScreenRegistry.h"

#include <QStringList>

QT_BEGIN_NAMESPACE
class QLineEdit;
class QTreeWidget;
QT_END_NAMESPACE

namespace fleet::client {

/// The 23 dictionary categories in tree order. A category's code (`LB`) is the upper-case
/// pinyin initials of its name (`DictionaryCategoryCode`).
const QStringList& DictionaryCategories();

/// The add and edit dialog of a dictionary entry. The mode travels with the code edit and
/// the category code with the category edit, as the callers set them.
class TFrCodeAdd : public TEditDialog {
    Q_OBJECT
public:
    explicit TFrCodeAdd(QWidget* parent = nullptr);

    QLineEdit* ECode = nullptr; // the entry code (`EID`), read-only
    /// `ECode`'s help keyword: the mode, "1" add, "2" edit.
    QString ECodeHelpKeyword;
    QLineEdit* ELB = nullptr; // the category name, read-only
    /// `ELB`'s help keyword: the category code.
    QString ELBHelpKeyword;
    QLineEdit* EZDMC = nullptr; // name
    QLineEdit* EZJM = nullptr;  // mnemonic code, follows the name

    /// Mode, provisional or stored code and category in one step.
    void Prepare(int mode, const QString& code, const QString& categoryName,
                 const QString& categoryCode);
    /// The category a new entry goes under, by its caption.
    void SetCategory(const QString& categoryName);
    /// A new entry of the category set before, with a provisional code.
    void StartAdd(const QString& tableName) override;

    /// `FuCheckData`: code, category and name must be given.
    QString CheckData() override;
    /// The mode from `ECodeHelpKeyword` (0 when not a number), the category from
    /// `ELBHelpKeyword`.
    void FillRecord(Record& record) override;

protected:
    /// F2 and F4 act when the key goes down.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

/// The dictionary screen: category tree `tvCode` on the left, entries on the right.
class TFrCode : public TListScreen {
    Q_OBJECT
public:
    explicit TFrCode(QWidget* parent = nullptr);
    static ListScreenConfig Config();
    /// The registry entry: loading goes to the selected category.
    static ScreenFactory Factory();

    QTreeWidget* tvCode = nullptr;

    /// The selected category's name and code ("" when none is selected).
    QString CategoryName() const;
    QString CategoryCode() const;
    /// Selects a category by name; false when there is none of that name.
    bool SelectCategory(const QString& name);

    /// Loads the entries of a category that match the keyword and stands on the entry whose
    /// `ZDCode` starts with `locate` (else the first). A failure says so; false then.
    bool LoadData(const QString& category, const QString& locate, const QString& keyword);

    void SbAddClick() override;
    void SbEditClick() override;
    void SbdeleteClick() override;

protected:
    /// `FormShow`: the tree takes the focus and the selected category is loaded.
    void showEvent(QShowEvent* event) override;

private:
    bool shown_ = false;
};

} // namespace fleet::client
