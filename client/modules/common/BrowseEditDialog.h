#pragma once
// The browse-and-edit dialog of the vehicle and driver files: beside the fields it keeps its
// own list of records, so the user can look through them, add and edit in place without
// closing it. Browse state: fields read-only, the list enabled, add and edit on, save and
// cancel off; edit state the reverse (`SetEditButtons`, `SetRead`). The record's picture is
// shown scaled, chosen from a file and saved as JPEG in the third argument of the write.
// The bindings of fields to controls, the checks and the packing are those of `TEditDialog`.

#include "ClientDataset.h"
#include "EditDialog.h"

#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;
QT_END_NAMESPACE

namespace fleet::client {

class TListScreen;
class TLookupEdit;
class TPictureBox;

/// What a browse-and-edit dialog reads and writes besides its bindings.
struct BrowseEditConfig {
    /// Selection procedure: kind 1 with the user id lists the records (`编号` and the
    /// display column), kind 2 with a code reads one record's fields.
    QString idProc;         // "prTCarID_Sel"
    QString displayColumn;  // "车牌号"
    QString tableName;      // `NewTableId` table of the add action, "TCar"
    QString pictureSql;     // select of the stored picture, the quoted code appended
    QString pictureCaption; // "车辆照片"
    QString addAuth;        // "030101"
    QString editAuth;       // "030102"
    QString loadFailure;    // the list could not be loaded
    QString pictureFailure; // the picture could not be made JPEG
};

/// Base of the vehicle and driver dialogs. A subclass declares its field rows, which stand
/// on `InfoPage`, places `PictureGroup` among them, adds further pages with `AddPage` and
/// calls `BrowseCreate()` last.
class TBrowseEditDialog : public TEditDialog {
    Q_OBJECT
public:
    TBrowseEditDialog(BrowseEditConfig config, QWidget* parent = nullptr);
    ~TBrowseEditDialog() override;

    const BrowseEditConfig& BrowseConfig() const { return config_; }

    // ---- components (`SbSave` "保存[F2]" and `SbClose` "退出[F4]" come from the base) ----
    QTableView* cxGrid1 = nullptr; // the dialog's own list
    QTabWidget* PCinfo = nullptr;
    QWidget* InfoPage = nullptr;  // "基本信息"
    QWidget* ImagePage = nullptr; // "图像信息"
    QGroupBox* PictureGroup = nullptr;
    TPictureBox* JSYImage = nullptr;      // the picture beside the fields
    TPictureBox* JSYImage1 = nullptr;     // the large picture of "图像信息"
    QPushButton* SbUpiMage = nullptr;     // "上传图片"
    QPushButton* SbCancelIMage = nullptr; // "取消图片"
    QPushButton* SbAdd = nullptr;         // "新增[F6]"
    QPushButton* SbEdit = nullptr;        // "修改[F7]"
    QPushButton* SbCancel = nullptr;      // "取消[Esc]"

    /// The dialog's own list (`编号` and the display column).
    ClientDataset& List() { return list_; }
    /// `LoadData`: loads the list and stands on the row whose `编号` is `locateId` (else the
    /// first row), showing that record while browsing. A failure shows the configured
    /// message with the error icon; false then.
    bool LoadData(const QString& locateId);
    /// `编号` of the list's current row; "" when there is none.
    QString CurrentCode() const;
    /// Fills the fields and the picture from the stored record; empties them when there is
    /// none of that code.
    void ShowRecord(const QString& code);

    /// Add: first page, fields cleared (`ClearFields`), placeholder picture, edit state,
    /// mode 1 and a provisional code. Needs the add authority.
    void SbAddClick();
    /// An add opened from elsewhere: the dialog's list, then its add action (the dialog's
    /// own table gives the provisional code).
    void StartAdd(const QString& tableName) override;
    /// Edit: mode 2 and edit state. Needs the edit authority and a record.
    void SbEditClick();
    /// Cancel: browse state, the current record read again; with unsaved changes only after
    /// the question (`AskToSave`: 是 saves and browses the saved record).
    void SbCancelClick();
    /// Only while editing: the user changed a field or the picture since the edit began.
    bool Modified() const override;
    /// Save, only while editing: first page, then the base's save, whose write carries the
    /// picture (`SendRecord`) and which stays open browsing the saved record (`Saved`).
    void SbSaveClick() override;
    /// "上传图片": shows a chosen image file.
    void SbUpiMageClick();
    /// Shows an image file as the picture; "对不起,您选择的图像文件不存在!" when it is gone.
    bool LoadPictureFile(const QString& path);
    /// "取消图片": the placeholder again.
    void SbCancelIMageClick();

    bool Browsing() const { return browsing_; }
    /// Browse (`true`) or edit state: the buttons, `SetRead`, the list and the picture buttons.
    void SetState(bool browse);
    /// Input controls read-only (lookups without their button, date boxes and combos
    /// disabled) or editable. The code field stays read-only.
    virtual void SetRead(bool readOnly);
    /// Opened to look only: add and edit stay off.
    void SetViewOnly(bool viewOnly);
    bool ViewOnly() const { return viewOnly_; }

protected:
    /// Adds a page after "基本信息" (the picture page stays last).
    void AddPage(QWidget* page, const QString& title);
    /// A button on the bottom row, before "退出[F4]".
    QPushButton* AddBarButton(const QString& objectName, const QString& caption);
    /// Finishes the dialog: the picture page, `FormCreate`, keys, browse state.
    void BrowseCreate();
    /// As the base's, and the name control is where the focus goes after an add starts or
    /// a save failed.
    void SetNameControl(QWidget* name, QLineEdit* mnemonic = nullptr);

    /// Clears the fields for an add: texts, memos, lookup codes and date boxes empty (no
    /// date of a vehicle or a driver has a natural default). Subclasses set their numbers
    /// and combos after it.
    virtual void ClearFields();
    /// The page just shown is brought up to date with the current record (the picture page
    /// copies the picture). Subclasses refresh their own pages.
    virtual void RefreshPage(int index);

    /// The record with the picture as JPEG in the third argument (`pictureFailure` when it
    /// cannot be converted, nothing sent); the fixed texts "保存失败！" / "保存成功！".
    int SendRecord(const Record& record, QString& code, QString& msg) override;
    /// Reloads the list on the answered code and browses the saved record.
    void Saved() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// Function keys while they are on: F2 save, F4 close, F6 add, F7 edit, Esc cancel, each
    /// only while its button is enabled. True when the key was one of them.
    bool FunctionKey(int key);
    void ShowCurrent();
    void LoadPicture(const QString& code);
    /// Empties every bound input.
    void EmptyInputs();

    BrowseEditConfig config_;
    ClientDataset list_;
    QSortFilterProxyModel* proxy_ = nullptr;
    bool browsing_ = true;
    bool viewOnly_ = false;
    QWidget* nameControl_ = nullptr;
};

/// How a list opens its browse-and-edit dialog.
enum class BrowseOpen { Add, Edit, View };

/// Opens the dialog of `list` (its config's `dialog`): on its add action, on the list's
/// current row to edit it, or on that row read-only; without a current row "无数据可修改!" or
/// "无数据可查看!" instead. Afterwards the list is reloaded on the dialog's code. The caller
/// checks the authority.
void RunBrowseDialog(TListScreen& list, BrowseOpen how);

} // namespace fleet::client
