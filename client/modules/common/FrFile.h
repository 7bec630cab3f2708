#pragma once
// Attachments: any file stored against a vehicle, an insurance policy or an accident. The
// list `TFrFile` "附件" (shown modally by the lists' attachment buttons) and the add dialog
// `TFrFileAdd` "车辆附件" (`op::Attachment`, `TFileRec`, the file's bytes as third argument).

#include "EditDialog.h"
#include "ListScreen.h"

QT_BEGIN_NAMESPACE
class QLineEdit;
class QPlainTextEdit;
QT_END_NAMESPACE

namespace fleet::client {

class TLookupEdit;

/// Whose attachments a `TFrFile` shows.
struct FileOwner {
    QString GLID; // the owner record's code (for vehicles the vehicle's code)
    QString CLID; // the vehicle's code
    QString CLPH; // the vehicle's plate
    int Type = 1; // 1 vehicle, 2 insurance policy, 3 accident
};

/// The attachment add dialog.
class TFrFileAdd : public TEditDialog {
    Q_OBJECT
public:
    explicit TFrFileAdd(QWidget* parent = nullptr);

    /// Owner and kind come from the list; the vehicle is filled into `ECPH`.
    void SetOwner(const FileOwner& owner);

    TLookupEdit* ECPH = nullptr; // vehicle (plate shown, code kept)
    QLineEdit* EPath = nullptr;  // the file to store
    QLineEdit* EFile = nullptr;  // its name, without the extension
    QPlainTextEdit* ERemark = nullptr;

    /// The extension (with its dot) of the chosen file, kept with `EFile`.
    QString Extension() const { return extension_; }
    /// Takes a file: `EPath`, `EFile` (the name without extension) and the extension.
    void ChooseFile(const QString& path);
    /// The path button: chooses a file.
    void EPathButtonClick();

    /// The checks in order: plate, path, the file exists, name, characters of the name,
    /// plate and vehicle code of one vehicle.
    QString CheckData() override;
    void FillRecord(Record& record) override;

protected:
    /// The file's whole content goes with the record ("检测附件失败！" when it cannot be
    /// read, nothing sent); the fixed texts "保存失败！" / "保存成功！".
    int SendRecord(const Record& record, QString& code, QString& msg) override;

private:
    FileOwner owner_;
    QString extension_;
    QString appliedPath_;
};

/// The attachment list of one owner record.
class TFrFile : public TListScreen {
    Q_OBJECT
public:
    explicit TFrFile(const FileOwner& owner, QWidget* parent = nullptr);
    static ListScreenConfig Config();

    /// Shows the attachments of `owner` in a modal dialog; answers its result.
    static int Execute(QWidget* parent, const FileOwner& owner);

    const FileOwner& Owner() const { return owner_; }

    /// The loader's arguments: "prTFile_Sel 'keyword','owner','vehicle','kind'".
    QStringList SelectArguments(const QString& keyword) const override;

    /// Add ("100201"): `TFrFileAdd`, then the list on the stored attachment.
    void SbAddClick() override;
    /// Attachments are not edited.
    void SbEditClick() override {}
    /// View ("100203"): the content written to the home's "File" folder and opened with the
    /// desktop's application for it.
    void SbSeeClick();
    /// Save as ("100203"): the content written where the user chooses.
    void SbSaveAsClick();

    /// The stored content and full name (name and extension) of an attachment; false with
    /// the reason shown when it cannot be read.
    bool ReadContent(const QString& code, QByteArray& content, QString& fileName);

private:
    /// The content and name of the current row's attachment; false with `noneText` shown
    /// when there is no row, or with the reason when it cannot be read.
    bool CurrentContent(const QString& noneText, QByteArray& content, QString& fileName);

    FileOwner owner_;
};

} // namespace fleet::client
