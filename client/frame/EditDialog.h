#pragma once
// The edit dialog of the list screens: a modal form that adds or edits one record. One table
// binds its controls to the record's fields and to the list's result columns: it fills the
// dialog from the list's current row on edit and fills the record on save. The common
// checks (identifier, required fields, readable dates, typed lookup names that name a row, a
// unique name counted on the server), the save through `SetDataMsg`, Enter moving on and
// pressing buttons, F2/F4, the question before unsaved changes are lost, and the mnemonic
// code that follows the name live here; a screen's dialog declares its fields as rows of its
// form (`Field`).

#include "UnSetData.h"

#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QStringView>

QT_BEGIN_NAMESPACE
class QGridLayout;
class QLabel;
QT_END_NAMESPACE

namespace fleet::client {

class ClientDataset;

/// `PrepareEditors`: every single-line, numeric and button edit and every memo of the form
/// is emptied (lookups also lose their code) and takes the button face as background while
/// it is read-only; combo boxes and date edits keep readable text on the button face while
/// disabled. Every edit dialog calls it once its controls exist.
void PrepareEditors(QWidget* form);

/// Gives a control the information colour (read-only fields such as `EID`).
void MarkInformationField(QWidget* control);

/// How a form grid is spaced: the body of a dialog, or a page of a tabbed dialog.
enum class FormGridStyle { Dialog, Page };
/// The grid that a form's fields stand on, with the margins and spacing of the dialogs.
QGridLayout* FormGrid(QWidget* parent, FormGridStyle style = FormGridStyle::Dialog);

/// Where a field row stands on its form's grid: the grid row, the column of fields (each a
/// label, the control and the required mark) and how many columns of fields it spans.
/// A row below 0 places nothing: the control is bound but laid out elsewhere or hidden.
struct GridCell {
    int row = 0;
    int column = 0;
    int span = 1;
};
inline constexpr GridCell kOffGrid{-1, 0, 1};

/// One field of a dialog: its caption (empty: the control stands alone, as a check box
/// with its own text), the record field it fills, the result column it is filled from on
/// edit, the message when it is left empty (empty: optional; otherwise marked with a red
/// "*") and its cell. Lookups may name the result column of their code and the record
/// field the code fills.
struct FieldRow {
    QStringView caption;
    QStringView field = {};
    QStringView column = {};
    QStringView required = {};
    GridCell at = {};
    QStringView codeColumn = {};
    QStringView codeField = {};
};

/// One control of a dialog: the record field it fills and the result column it is filled
/// from. Controls: QLineEdit (also `TLookupEdit`, `TDateEdit`), QPlainTextEdit, QTextEdit,
/// `TValueCombo` (by stored value), QComboBox (by text), QCheckBox, QSpinBox, QDoubleSpinBox.
struct FieldBinding {
    QWidget* control = nullptr;
    QString field = {};      // record field; empty: not sent
    QString column = {};     // result column read on edit; empty: not read
    QString codeColumn = {}; // lookups: result column of the code that goes to `HelpKeyword`
    QString codeField = {};  // lookups whose record carries the code: the field it fills
    GridCell at = kOffGrid;  // where a field row put it; the tab order reads the grid
};

/// The uniqueness rule of a dialog's name: `op::CountRows` counts
/// "select <idColumn> from dbo.<table> where <nameColumn>='<name>'" (in edit mode also
/// " and <idColumn><>'<id>'"); a count of 1 or more refuses with `message` ("%1" = name).
struct UniqueName {
    QString table = {};
    QString idColumn = {};
    QString nameColumn = {};
    QString message = {};
};

/// Base of every edit dialog. A subclass names its operation (`SetRecord`), declares its
/// fields (`Field`), states the name rule, then calls `FormCreate()`.
class TEditDialog : public QDialog {
    Q_OBJECT
public:
    explicit TEditDialog(QWidget* parent = nullptr);

    /// 1 add, 2 edit; set by the list screen before the dialog is shown.
    int EditMode = 1;

    /// The identifier: read-only, information colour; a provisional identifier in add mode,
    /// the identifier the server answered after a save.
    QLineEdit* EID = nullptr;
    QPushButton* SbSave = nullptr;  // "保存[F2]"
    QPushButton* SbClose = nullptr; // "退出[F4]"

    /// Initial values (dates, combo lists) before the dialog is filled or shown; the list
    /// screen calls it for add and edit.
    virtual void IniFrm() {}

    /// Readies the dialog to add a record of `tableName`: mode 1, `IniFrm`, a provisional
    /// identifier. Every opener of an add (list screens, picker add buttons) goes through it.
    virtual void StartAdd(const QString& tableName);

    /// Fills the bound controls from row `row` of a list's result, by column: texts trimmed,
    /// value combos by stored value, dates "YYYY-MM-DD" (empty for day 0), check boxes,
    /// lookups with the name as text and the code as `HelpKeyword`. Columns the result
    /// lacks leave their controls alone.
    virtual void FillFromRow(const ClientDataset& data, int row);

    /// The empty text when the fields may be saved, else the message; focuses the offending
    /// control. Common rules in order: identifier, required fields, readable dates, typed
    /// lookup names (`CheckLookups`), unique name. May throw (transport) from the queries.
    virtual QString CheckData();

    /// Fills a zeroed record: the operation field := `EditMode`, then every bound field from
    /// its control (texts trimmed and cut to the field's width by the record).
    virtual void FillRecord(Record& record);

    /// Checks, fills the record and sends it (`SendRecord`); -1 shows the message and keeps
    /// the dialog open with the focus on the name, anything else takes the answered
    /// identifier into `EID`, shows the message and ends with `Saved()`.
    virtual void SbSaveClick();
    /// Closes with mrNo; with unsaved changes only after the question (`AskToSave`).
    void SbCloseClick();
    /// Esc and the window's close button: as `SbCloseClick`.
    void reject() override;

    /// The user changed a bound control since the dialog was filled (`ResetModified`).
    virtual bool Modified() const;

    /// The status and message of the last save (for callers that look at them).
    int LastStatus() const { return lastStatus_; }
    QString LastMessage() const { return lastMessage_; }

    const QList<FieldBinding>& Bindings() const { return bindings_; }
    const RecordLayout* Layout() const { return layout_; }
    int OpCode() const { return opCode_; }

protected:
    /// Where a subclass puts its controls (it owns the layout it sets on it).
    QWidget* Body() const { return body_; }

    /// The operation of the save; its record is the operation's (`OperationRecord`).
    void SetRecord(int opCode);
    /// A record that no operation of the catalogue carries (made-up records of tests).
    void SetRecord(const RecordLayout& layout, int opCode);

    /// The grid the field rows go on: made on `Body()` at the first row unless a dialog
    /// set its own.
    QGridLayout* FieldGrid();
    void SetFieldGrid(QGridLayout* grid) { grid_ = grid; }
    /// The widget the field grid lays out.
    QWidget* FieldParent();
    /// The least width of every control a field row places (0: their own).
    void SetFieldWidth(int width) { fieldWidth_ = width; }
    /// One field row with a new control of type `Control` named `objectName` (after
    /// `SetRecord`, so that text boxes take their field's width as their length limit).
    template <typename Control> Control* Field(const char* objectName, const FieldRow& row) {
        auto* control = new Control(FieldParent());
        control->setObjectName(QString::fromLatin1(objectName));
        AddFieldRow(control, row);
        return control;
    }
    /// One field row with a control that exists already (`EID`); answers its label (none
    /// without a caption or off the grid).
    QLabel* AddFieldRow(QWidget* control, const FieldRow& row);
    /// The caption label of a field's control; nullptr when it has none.
    QLabel* FieldLabel(QWidget* control) const;
    /// Adds one binding (see `FieldBinding`); after `SetRecord`, so that text boxes take the
    /// width of their field as their length limit.
    void Bind(QWidget* control, const QString& field, const QString& column,
              const QString& codeColumn = {}, const QString& codeField = {});
    /// A control that must not be empty after trimming, with its message; checked in the
    /// order of these calls.
    void Require(QWidget* control, const QString& message);
    /// The message of a required control left empty, focusing it; "" when it is filled or
    /// not required.
    QString RequiredProblem(QWidget* control);
    /// The message of an empty identifier (default "编号不能为空!请退出后重试!").
    void SetIdMessage(const QString& message) { idMessage_ = message; }
    /// The name control (focused after a refused save) and the mnemonic box that follows it.
    void SetNameControl(QWidget* name, QLineEdit* mnemonic = nullptr);
    void SetUniqueName(const UniqueName& rule) { unique_ = rule; }

    /// The caption of a field's label without colon and spaces ("驾 驶 员:" gives "驾驶员").
    QString FieldName(QWidget* control) const;
    /// A date box with a text that is no date: its message, focusing it; "" when none.
    QString DateProblem();
    /// A lookup whose name was typed (no code) is looked up once in its picker: exactly
    /// one row of that name gives the code, else the message naming the field, focusing it.
    QString CheckLookups();

    /// The bound controls as they are now count as unchanged (after filling).
    void ResetModified();
    /// A change that no bound control shows (a new picture).
    void MarkModified() { marked_ = true; }
    /// What closing with unsaved changes comes to.
    enum class CloseAnswer { Close, Saved, Stay };
    /// Unchanged: Close. Changed: "数据已修改，是否保存？" with 是 (save; Saved when the save
    /// went through, else Stay), 否 (Close) and 取消 (Stay).
    CloseAnswer AskToSave();
    /// Closes with `closedResult`, or with mrOk after a save that the question asked for;
    /// stays open when the user cancels.
    void CloseAsking(int closedResult);
    /// `FormCreate`: prepares the editors (`PrepareEditors`), colours `EID`, makes Enter
    /// move on and F2/F4 save and close in every input control, and sets the tab order:
    /// the field rows as the grid reads (row by row, left to right), then the other
    /// bindings in their order, then the buttons. Call at the end of the subclass
    /// constructor.
    void FormCreate();

    /// A label and a control in a grid layout; a required field gets a red "*" after it.
    /// Answers the label.
    QLabel* AddField(QGridLayout* grid, int row, int column, const QString& caption,
                     QWidget* control, bool required = false, int columnSpan = 1);

    bool eventFilter(QObject* watched, QEvent* event) override;
    /// Starts in the name control (else the first field), the fields counting as filled.
    void showEvent(QShowEvent* event) override;

    /// The write of a checked and filled record with operation `OpCode()`: answers the
    /// status, the identifier the server answered in `code` and the message to show in
    /// `msg`. Sends the record alone through `SetDataMsg`; a dialog whose write carries bytes
    /// as well (a picture, a file's content) overrides it.
    virtual int SendRecord(const Record& record, QString& code, QString& msg);

    /// Tells the user that a save went through, `EID` already holding the answered
    /// identifier: shows the server's message. A dialog that shows something else (a
    /// printed form) overrides it.
    virtual void ReportSaved(const QString& msg);

    /// After a successful save (its message shown, `EID` holding the answered identifier):
    /// closes with mrOk. A dialog that stays open after saving overrides it.
    virtual void Saved();

private:
    /// The control's value as text: a value combo's value, a date "YYYY-MM-DD" or "".
    static QString ControlText(QWidget* control);
    /// What a control holds, as compared for `Modified`.
    static QString StateText(QWidget* control);
    void SetControl(const FieldBinding& binding, const ClientDataset& data, int row);
    void FillField(Record& record, const QString& field, QWidget* control);

    QWidget* body_ = nullptr;
    QGridLayout* grid_ = nullptr;
    int fieldWidth_ = 0;
    const RecordLayout* layout_ = nullptr;
    int opCode_ = 0;
    QList<FieldBinding> bindings_;
    QList<QPair<QWidget*, QString>> required_;
    QString idMessage_ = QStringLiteral("编号不能为空!请退出后重试!");
    QWidget* nameControl_ = nullptr;
    QLineEdit* mnemonic_ = nullptr;
    UniqueName unique_;
    bool filling_ = false;
    QStringList unchanged_;
    bool marked_ = false;
    bool lastSaveOk_ = false;
    int lastStatus_ = 0;
    QString lastMessage_;
};

} // namespace fleet::client
