/*
 * Provides form helpers that clear and colour editors, and `TEditDialog`, the base add/edit dialog
 * whose controls are bound to record fields and dataset columns. A subclass places its controls
 * with `AddFieldRow`, `Bind` and `Require`, gives the record layout with `SetRecord`, and calls
 * `FormCreate` once every control exists. `FillFromRow` copies a dataset row into the controls and
 * `FillRecord` copies the controls into a `Record`. Saving runs `CheckData`, sends the record
 * under `opCode_` and closes through `Saved`; closing asks first when `Modified` finds a control
 * whose text differs from the snapshot taken by `ResetModified`.
 */
#include "EditDialog.h"

#include "ClientDataset.h"
#include "DateEdit.h"
#include "HzSpell.h"
#include "LookupEdit.h"
#include "OperationCatalogue.h"
#include "RecordField.h"
#include "Session.h"
#include "UnDM.h"
#include "ValueCombo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace fleet::client {

namespace {

// Dynamic property name: a control carrying it keeps the tooltip colours of
// `MarkInformationField`, and `ReadOnlyColours` leaves it alone.
const char* const kInformationField = "informationField";

/// Keeps the button face as the background of an editor while it is read-only.
class ReadOnlyColours : public QObject {
public:
    // The object name lets `PrepareEditors` find this filter again, so repeated calls reuse one
    // instance.
    explicit ReadOnlyColours(QObject* parent) : QObject(parent) {
        setObjectName(QStringLiteral("ReadOnlyColours"));
    }

    void Watch(QWidget* editor) {
        // Removing first leaves a single filter on an editor that is watched twice.
        editor->removeEventFilter(this);
        editor->installEventFilter(this);
        Apply(editor);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returns false so the event still reaches the editor.
        if (event->type() == QEvent::ReadOnlyChange)
            if (auto* w = qobject_cast<QWidget*>(watched)) Apply(w);
        return false;
    }

private:
    // Widget kinds that have no read-only state count as editable.
    static bool ReadOnly(QWidget* w) {
        if (auto* e = qobject_cast<QLineEdit*>(w)) return e->isReadOnly();
        if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->isReadOnly();
        if (auto* e = qobject_cast<QTextEdit*>(w)) return e->isReadOnly();
        if (auto* e = qobject_cast<QAbstractSpinBox*>(w)) return e->isReadOnly();
        return false;
    }
    static void Apply(QWidget* w) {
        if (w->property(kInformationField).toBool()) return;
        // The standard colours come from the application palette rather than the widget's own, so
        // switching read-only off restores the normal base after an earlier switch to the button
        // face.
        const QPalette standard = QApplication::palette(w);
        const QColor base =
            ReadOnly(w) ? standard.color(QPalette::Button) : standard.color(QPalette::Base);
        QPalette p = w->palette();
        p.setColor(QPalette::Base, base);
        w->setPalette(p);
        // A memo paints through its viewport, which keeps the palette it was polished with
        // once shown: it needs the colour itself.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            QPalette port = area->viewport()->palette();
            port.setColor(QPalette::Base, base);
            area->viewport()->setPalette(port);
        }
    }
};

/// Readable text on the button face while a combo box or a date edit is disabled.
void DisabledColours(QWidget* w) {
    // Disabled text takes the active window-text colour and the disabled background the button
    // colour, instead of the usual greyed text.
    QPalette p = w->palette();
    p.setColor(QPalette::Disabled, QPalette::Text, p.color(QPalette::Active, QPalette::WindowText));
    p.setColor(QPalette::Disabled, QPalette::ButtonText,
               p.color(QPalette::Active, QPalette::WindowText));
    p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Active, QPalette::Button));
    w->setPalette(p);
}

/// The line edit that a combo box or a spin box holds inside is part of that control.
bool InnerEdit(const QWidget* w) {
    // For example the line edit inside an editable combo box or a spin box has that control as its
    // parent.
    const QWidget* parent = w->parentWidget();
    return parent && (qobject_cast<const QComboBox*>(parent) ||
                      qobject_cast<const QAbstractSpinBox*>(parent));
}

// These controls get the dialog's key filter and Enter handling; inner edits are excluded so each
// control counts once.
bool IsInputControl(QWidget* w) {
    if (InnerEdit(w)) return false;
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
           qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
           qobject_cast<QTextEdit*>(w) || qobject_cast<QCheckBox*>(w);
}

} // namespace

// Text editors are cleared and lookups lose their code; spin boxes keep their values and combo
// boxes only get colours. TDateEdit is a QLineEdit, so the specific classes must be tested before
// the plain QLineEdit branch.
void PrepareEditors(QWidget* form) {
    if (!form) return;
    auto* colours = form->findChild<ReadOnlyColours*>(QStringLiteral("ReadOnlyColours"),
                                                      Qt::FindDirectChildrenOnly);
    if (!colours) colours = new ReadOnlyColours(form);
    // Searches recursively, so controls on nested pages and frames are included.
    const auto widgets = form->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (InnerEdit(w)) continue;
        if (auto* lookup = qobject_cast<TLookupEdit*>(w)) {
            lookup->clear();
            lookup->setHelpKeyword({});
            colours->Watch(w);
        } else if (auto* date = qobject_cast<TDateEdit*>(w)) {
            date->clear();
            colours->Watch(w);
            DisabledColours(w);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->clear();
            colours->Watch(w);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
            memo->clear();
            colours->Watch(w);
        } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
            rich->clear();
            colours->Watch(w);
        } else if (qobject_cast<QAbstractSpinBox*>(w)) {
            colours->Watch(w);
        } else if (qobject_cast<QComboBox*>(w)) {
            DisabledColours(w);
        }
    }
}

void MarkInformationField(QWidget* control) {
    control->setProperty(kInformationField, true);
    QPalette p = control->palette();
    p.setColor(QPalette::Base, QApplication::palette(control).color(QPalette::ToolTipBase));
    p.setColor(QPalette::Text, QApplication::palette(control).color(QPalette::ToolTipText));
    control->setPalette(p);
}

// Each field uses three grid columns (caption, control, required mark; see `AddField`); only the
// margins and vertical spacing differ between the two styles.
QGridLayout* FormGrid(QWidget* parent, FormGridStyle style) {
    auto* grid = new QGridLayout(parent);
    if (style == FormGridStyle::Page) {
        grid->setContentsMargins(10, 12, 10, 10);
        grid->setVerticalSpacing(8);
    } else {
        grid->setContentsMargins(14, 14, 10, 14);
        grid->setVerticalSpacing(9);
    }
    grid->setHorizontalSpacing(6);
    return grid;
}

// ---- the dialog ------------------------------------------------------------------------------

TEditDialog::TEditDialog(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    // The record's id: read-only, filled by `StartAdd`, replaced by the code the server returns on
    // saving, and left out of `Modified`.
    EID = new QLineEdit(this);
    EID->setObjectName(QStringLiteral("EID"));
    EID->setReadOnly(true);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("DialogBody"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setStyleSheet(QStringLiteral(
        "#DialogBody { background: #f7f9fc; border: 1px solid #c9d3df; border-radius: 3px; }"));
    body_ = frame;

    SbSave = new QPushButton(QStringLiteral("保存[F2]"), this);
    SbSave->setObjectName(QStringLiteral("SbSave"));
    SbClose = new QPushButton(QStringLiteral("退出[F4]"), this);
    SbClose->setObjectName(QStringLiteral("SbClose"));
    // Without autoDefault, Enter in a field does not press the first button.
    for (QPushButton* b : {SbSave, SbClose}) {
        b->setAutoDefault(false);
        b->setMinimumSize(96, 30);
    }
    connect(SbSave, &QPushButton::clicked, this, [this] { SbSaveClick(); });
    connect(SbClose, &QPushButton::clicked, this, [this] { SbCloseClick(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SbSave);
    buttons->addWidget(SbClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addWidget(frame, 1);
    layout->addLayout(buttons);
}

void TEditDialog::SetRecord(int opCode) {
    SetRecord(OperationRecord(opCode), opCode);
}

void TEditDialog::SetRecord(const RecordLayout& layout, int opCode) {
    // Only a pointer is kept: the layout must outlive the dialog, and `SbSaveClick` dereferences
    // it, so `SetRecord` must be called before saving.
    layout_ = &layout;
    opCode_ = opCode;
}

void TEditDialog::StartAdd(const QString& tableName) {
    // `FillRecord` writes EditMode into the record's OPZT or Op field; `CheckData` treats mode 2
    // as editing an existing record.
    EditMode = 1;
    IniFrm();
    EID->setText(NewTableId(tableName, false));
}

QGridLayout* TEditDialog::FieldGrid() {
    // The grid is created on the body frame the first time a field is placed.
    if (!grid_) grid_ = FormGrid(body_);
    return grid_;
}

QWidget* TEditDialog::FieldParent() {
    return FieldGrid()->parentWidget();
}

// Field column c with span n puts the caption at grid column 3c, the control at 3c+1 across 3n-2
// columns and the mark at 3c+3n-1; column 1 with span 2 gives 3, 4 to 7, and 8. A row below 0
// binds the control without placing it.
QLabel* TEditDialog::AddFieldRow(QWidget* control, const FieldRow& row) {
    const GridCell& at = row.at;
    const bool required = !row.required.isEmpty();
    QLabel* label = nullptr;
    if (at.row >= 0 && !row.caption.isEmpty())
        label = AddField(FieldGrid(), at.row, at.column, row.caption.toString(), control, required,
                         at.span);
    else if (at.row >= 0)
        FieldGrid()->addWidget(control, at.row, at.column * 3 + 1, 1, at.span * 3 - 2);
    Bind(control, row.field.toString(), row.column.toString(), row.codeColumn.toString(),
         row.codeField.toString());
    // `Bind` has just appended this row's binding.
    bindings_.last().at = at;
    if (required) Require(control, row.required.toString());
    if (fieldWidth_ > 0 && at.row >= 0) control->setMinimumWidth(fieldWidth_);
    return label;
}

void TEditDialog::Bind(QWidget* control, const QString& field, const QString& column,
                       const QString& codeColumn, const QString& codeField) {
    bindings_.append({control, field, column, codeColumn, codeField});
    // Texts longer than the field could hold are cut by the record anyway; the box says so
    // at once.
    auto* edit = qobject_cast<QLineEdit*>(control);
    // Date boxes are skipped because their text is not what is stored. A String field of width 20
    // allows 20 characters, a Chars field of width 20 allows 19.
    if (layout_ && edit && !field.isEmpty() && !qobject_cast<TDateEdit*>(control)) {
        const FieldDef* def = layout_->find(field.toStdString());
        if (def && def->type == fleet::FieldType::String) edit->setMaxLength(def->width);
        if (def && def->type == fleet::FieldType::Chars) edit->setMaxLength(def->width - 1);
    }
}

void TEditDialog::Require(QWidget* control, const QString& message) {
    required_.append({control, message});
}

QLabel* TEditDialog::FieldLabel(QWidget* control) const {
    const auto labels = findChildren<QLabel*>();
    for (QLabel* label : labels)
        if (label->buddy() == control) return label;
    return nullptr;
}

QString TEditDialog::RequiredProblem(QWidget* control) {
    // Only the entry for this control matters; a control that was not required gives an empty
    // answer.
    for (const auto& [required, message] : std::as_const(required_)) {
        // A date's unreadable text is not "empty": `DateProblem` names it.
        auto* date = qobject_cast<TDateEdit*>(control);
        // The raw date text is used, so an unreadable date counts as filled here.
        const QString text = date ? date->text() : ControlText(control);
        if (required == control && text.trimmed().isEmpty()) {
            control->setFocus();
            return message;
        }
    }
    return {};
}

// The mnemonic follows the name while the user types, but not while `FillFromRow` fills the
// controls.
void TEditDialog::SetNameControl(QWidget* name, QLineEdit* mnemonic) {
    nameControl_ = name;
    mnemonic_ = mnemonic;
    auto* edit = qobject_cast<QLineEdit*>(name);
    if (edit && mnemonic) {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (!filling_ && mnemonic_)
                mnemonic_->setText(QString::fromStdString(fleet::MnemonicCode(text.toStdString())));
        });
    }
}

void TEditDialog::FormCreate() {
    // Clears every editor and takes the Modified snapshot, so it must run after all controls are
    // bound and before a row is filled.
    PrepareEditors(this);
    MarkInformationField(EID);
    const auto widgets = findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        // Enter on a focused button presses it (the last field's Enter moves to 保存).
        if (auto* button = qobject_cast<QPushButton*>(w)) EnterClicks(button, button);
        if (!IsInputControl(w)) continue;
        // The dialog sees these controls' key releases for F2 and F4.
        w->installEventFilter(this);
        // A lookup field handles Enter itself (it looks the typed text up).
        if (!qobject_cast<TLookupEdit*>(w)) EnterMovesFocus(w);
    }
    // F2 and F4 from any control: keys the controls leave alone reach the dialog.
    installEventFilter(this);
    // Placed rows first, as the grid reads; a stable sort keeps the order of the others.
    QList<FieldBinding> tabOrder = bindings_;
    // Unplaced rows (row below 0) sort last; placed ones by row then column, so (0,1) comes before
    // (1,0).
    std::stable_sort(tabOrder.begin(), tabOrder.end(),
                     [](const FieldBinding& a, const FieldBinding& b) {
                         const auto key = [](const GridCell& c) {
                             return c.row < 0 ? std::pair{INT_MAX, 0} : std::pair{c.row, c.column};
                         };
                         return key(a.at) < key(b.at);
                     });
    QWidget* previous = nullptr;
    for (const FieldBinding& b : std::as_const(tabOrder)) {
        // A control bound twice is not chained to itself.
        if (previous && previous != b.control) setTabOrder(previous, b.control);
        previous = b.control;
    }
    if (previous) setTabOrder(previous, SbSave);
    setTabOrder(SbSave, SbClose);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    ResetModified();
}

void TEditDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show, such as the window system restoring the dialog, keeps the snapshot, so
    // edits made so far still count as changes.
    if (event->spontaneous()) return;
    ResetModified();
    // The dialog takes the keyboard at once, so that its keys work without a click.
    activateWindow();
    if (nameControl_ && nameControl_->isEnabled() && nameControl_->isVisibleTo(this)) {
        nameControl_->setFocus();
        return;
    }
    // Starts after the Close button, wrapping round to the first control of the tab order, and
    // stops on reaching Close again.
    for (QWidget* w = SbClose->nextInFocusChain(); w && w != SbClose; w = w->nextInFocusChain()) {
        if (w != EID && IsInputControl(w) && w->isEnabled() && w->isVisibleTo(this) &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus();
            return;
        }
    }
    SbClose->setFocus();
}

QString TEditDialog::StateText(QWidget* control) {
    // A date's typed text counts, readable or not; a lookup's code too.
    if (auto* date = qobject_cast<TDateEdit*>(control)) return date->text();
    if (auto* lookup = qobject_cast<TLookupEdit*>(control))
        return lookup->text() + QChar(0x1f) + lookup->HelpKeyword();
    return ControlText(control);
}

void TEditDialog::ResetModified() {
    unchanged_.clear();
    for (const FieldBinding& b : std::as_const(bindings_))
        unchanged_.append(StateText(b.control));
    marked_ = false;
}

bool TEditDialog::Modified() const {
    if (marked_) return true;
    // When bindings were added after the last snapshot, the sizes differ and nothing counts as
    // modified.
    if (unchanged_.size() != bindings_.size()) return false;
    for (qsizetype i = 0; i < bindings_.size(); ++i)
        if (bindings_[i].control != EID && StateText(bindings_[i].control) != unchanged_[i])
            return true;
    return false;
}

QLabel* TEditDialog::AddField(QGridLayout* grid, int row, int column, const QString& caption,
                              QWidget* control, bool required, int columnSpan) {
    auto* label = new QLabel(caption, body_);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(control);
    grid->addWidget(label, row, column * 3);
    grid->addWidget(control, row, column * 3 + 1, 1, columnSpan * 3 - 2);
    auto* mark = new QLabel(required ? QStringLiteral("*") : QString(), body_);
    mark->setStyleSheet(QStringLiteral("color: #e00000; font-weight: bold;"));
    mark->setFixedWidth(10);
    grid->addWidget(mark, row, column * 3 + columnSpan * 3 - 1);
    return label;
}

bool TEditDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only key releases, and only when SysParams.SysCGKey is set; auto-repeat is ignored, so a
    // held F2 saves once. Returning true consumes the key.
    if (event->type() == QEvent::KeyRelease && SysParams.SysCGKey) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat()) {
            if (key->key() == Qt::Key_F2 && SbSave->isEnabled()) {
                SbSaveClick();
                return true;
            }
            if (key->key() == Qt::Key_F4 && SbClose->isEnabled()) {
                SbCloseClick();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- filling ---------------------------------------------------------------------------------

QString TEditDialog::ControlText(QWidget* control) {
    // TValueCombo is tested before QComboBox so its value, not its shown text, is read. A date
    // gives "yyyy-MM-dd", or "" when empty or unreadable; a check box gives "1" or "0".
    if (auto* combo = qobject_cast<TValueCombo*>(control)) return combo->value();
    if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->currentText();
    if (auto* date = qobject_cast<TDateEdit*>(control)) {
        const QDate d = date->date();
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) return memo->toPlainText();
    if (auto* rich = qobject_cast<QTextEdit*>(control)) return rich->toPlainText();
    if (auto* check = qobject_cast<QCheckBox*>(control))
        return check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) return spin->text();
    return {};
}

void TEditDialog::SetControl(const FieldBinding& b, const ClientDataset& data, int row) {
    // A column missing from the dataset leaves the control as it is.
    const int column = data.fieldIndex(b.column);
    if (column < 0) return;
    const QString text = data.text(row, column).trimmed();
    QWidget* c = b.control;
    if (auto* lookup = qobject_cast<TLookupEdit*>(c)) {
        lookup->setText(text);
        lookup->setCursorPosition(0);
        // A stored name is no typed one, with or without its code.
        lookup->setHelpKeyword(!b.codeColumn.isEmpty() && data.fieldIndex(b.codeColumn) >= 0
                                   ? data.text(row, b.codeColumn).trimmed()
                                   : QString());
    } else if (auto* date = qobject_cast<TDateEdit*>(c)) {
        // Uses the typed date, so day 0 or NULL leaves the box empty.
        date->setDate(data.dateValue(row, b.column));
    } else if (auto* combo = qobject_cast<TValueCombo*>(c)) {
        combo->setValue(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(c)) {
        // In a fixed list, text that is not found gives index -1, which clears the selection.
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(combo->findText(text));
    } else if (auto* edit = qobject_cast<QLineEdit*>(c)) {
        edit->setText(text);
        edit->setCursorPosition(0); // long names read from their start, not their tail
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(c)) {
        memo->setPlainText(text);
    } else if (auto* rich = qobject_cast<QTextEdit*>(c)) {
        rich->setPlainText(text);
    } else if (auto* check = qobject_cast<QCheckBox*>(c)) {
        check->setChecked(data.boolValue(row, b.column));
    } else if (auto* spin = qobject_cast<QSpinBox*>(c)) {
        spin->setValue(static_cast<int>(data.intValue(row, b.column)));
    } else if (auto* spin = qobject_cast<QDoubleSpinBox*>(c)) {
        spin->setValue(data.doubleValue(row, b.column));
    }
}

void TEditDialog::FillFromRow(const ClientDataset& data, int row) {
    // Rows out of range leave every control unchanged.
    if (row < 0 || row >= data.rowCount()) return;
    // The stored mnemonic code stays as it was, whatever the name's initials are.
    filling_ = true;
    for (const FieldBinding& b : std::as_const(bindings_))
        if (!b.column.isEmpty()) SetControl(b, data, row);
    filling_ = false;
}

void TEditDialog::FillField(Record& record, const QString& field, QWidget* control) {
    const FieldDef& def = record.require(field.toStdString());
    // Int32, Int16 and Boolean fields take whole numbers from check boxes and spin boxes.
    const bool whole = def.type == fleet::FieldType::Int32 || def.type == fleet::FieldType::Int16 ||
                       def.type == fleet::FieldType::Boolean;
    auto* date = qobject_cast<TDateEdit*>(control);
    if (whole && qobject_cast<QCheckBox*>(control)) {
        record.setInt(def.name, static_cast<QCheckBox*>(control)->isChecked() ? 1 : 0);
    } else if (whole && qobject_cast<QSpinBox*>(control)) {
        record.setInt(def.name, static_cast<QSpinBox*>(control)->value());
    } else if (def.type == fleet::FieldType::Double && date) {
        // A date stored in a Double field is a day count from day 0: the day after day 0 gives
        // 1.0, an empty box gives 0.
        const QDate d = date->date();
        record.setDouble(def.name, d.isValid() ? static_cast<double>(DayZero().daysTo(d)) : 0.0);
    } else if (def.type == fleet::FieldType::Double && qobject_cast<QDoubleSpinBox*>(control)) {
        record.setDouble(def.name, static_cast<QDoubleSpinBox*>(control)->value());
    } else {
        // Any other pairing stores the trimmed control text, so a date bound to a text field gets
        // "yyyy-MM-dd" or "".
        SetField(record, field, ControlText(control).trimmed());
    }
}

void TEditDialog::FillRecord(Record& record) {
    // OPZT is preferred when the layout has both fields.
    const FieldDef* op = record.layout().find("OPZT");
    if (!op) op = record.layout().find("Op");
    if (op) record.setInt(op->name, EditMode);
    for (const FieldBinding& b : std::as_const(bindings_)) {
        if (!b.field.isEmpty()) FillField(record, b.field, b.control);
        // A lookup with a code field also stores the code it resolved.
        if (!b.codeField.isEmpty())
            if (auto* lookup = qobject_cast<TLookupEdit*>(b.control))
                SetField(record, b.codeField, lookup->HelpKeyword().trimmed());
    }
}

// ---- checks and save -------------------------------------------------------------------------

QString TEditDialog::CheckData() {
    // Checks run in a fixed order and the first problem found is returned, with focus on its
    // control.
    if (EID->text().trimmed().isEmpty()) {
        EID->setFocus();
        return idMessage_;
    }
    for (const auto& [control, message] : std::as_const(required_)) {
        const QString problem = RequiredProblem(control);
        if (!problem.isEmpty()) return problem;
    }
    if (const QString problem = DateProblem(); !problem.isEmpty()) return problem;
    if (const QString problem = CheckLookups(); !problem.isEmpty()) return problem;
    // Counts rows with the same name; when editing, the record's own id is excluded so keeping its
    // name is allowed.
    if (!unique_.table.isEmpty() && nameControl_) {
        const QString name = ControlText(nameControl_).trimmed();
        QString sql = QStringLiteral("select %1 from dbo.%2 where %3='%4'")
                          .arg(unique_.idColumn, unique_.table, unique_.nameColumn, Quoted(name));
        if (EditMode == 2)
            sql += QStringLiteral(" and %1<>'%2'")
                       .arg(unique_.idColumn, Quoted(EID->text().trimmed()));
        fleet::Variant data(sql.toStdString());
        QString ms;
        const int count = SetDataMsg(op::CountRows, data, ms);
        // -1 means the count failed; ms holds the reason.
        if (count == -1) {
            nameControl_->setFocus();
            return ms;
        }
        if (count >= 1) {
            nameControl_->setFocus();
            return unique_.message.arg(name) + ms;
        }
    }
    return {};
}

QString TEditDialog::FieldName(QWidget* control) const {
    const QLabel* label = FieldLabel(control);
    QString name = label ? label->text() : control->objectName();
    // Strips ASCII and full-width spaces and colons from the caption, so "Name :" becomes "Name".
    name.remove(QLatin1Char(' ')).remove(QChar(0x3000));
    name.remove(QLatin1Char(':')).remove(QChar(0xff1a));
    return name;
}

QString TEditDialog::DateProblem() {
    for (const FieldBinding& b : std::as_const(bindings_)) {
        auto* date = qobject_cast<TDateEdit*>(b.control);
        if (!date || !date->Unreadable()) continue;
        date->setFocus();
        return QStringLiteral("%1“%2”不是有效的日期，请按“年-月-日”输入，如2024-03-15!")
            .arg(FieldName(date), date->text().trimmed());
    }
    return {};
}

QString TEditDialog::CheckLookups() {
    for (const FieldBinding& b : std::as_const(bindings_)) {
        auto* lookup = qobject_cast<TLookupEdit*>(b.control);
        // Only lookups whose text was typed, and which are editable and enabled, are checked;
        // exactly one match passes.
        if (!lookup || !lookup->Typed() || lookup->isReadOnly() || !lookup->isEnabled()) continue;
        const QString name = lookup->text().trimmed();
        const int rows = lookup->Resolve();
        if (rows == 1) continue;
        lookup->setFocus();
        return rows == 0
                   ? QStringLiteral("%1“%2”不存在，请从列表中选择!").arg(FieldName(lookup), name)
                   : QStringLiteral("%1“%2”不止一个，请从列表中选择!").arg(FieldName(lookup), name);
    }
    return {};
}

TEditDialog::CloseAnswer TEditDialog::AskToSave() {
    // An unmodified dialog closes without asking. Yes saves, No closes, and Cancel or closing the
    // box stays.
    if (!Modified()) return CloseAnswer::Close;
    const auto answer =
        ShowMessage(this, {QMessageBox::Question, QStringLiteral("提示"),
                           QStringLiteral("数据已修改，是否保存？"),
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel});
    if (answer == QMessageBox::No) return CloseAnswer::Close;
    if (answer != QMessageBox::Yes) return CloseAnswer::Stay;
    SbSaveClick();
    // A save that failed a check or was refused by the server keeps the dialog open.
    return lastSaveOk_ ? CloseAnswer::Saved : CloseAnswer::Stay;
}

void TEditDialog::SbSaveClick() {
    // Cleared first so that any early return leaves it false for `AskToSave`.
    lastSaveOk_ = false;
    Guarded(this, [this] {
        const QString problem = CheckData();
        if (!problem.isEmpty()) {
            ShowInfo(this, problem);
            return;
        }
        Record record(*layout_);
        FillRecord(record);
        QString code, msg;
        lastStatus_ = SendRecord(record, code, msg);
        lastMessage_ = msg;
        // Status -1 is a refusal; its message is shown and the dialog stays open.
        if (lastStatus_ == -1) {
            ShowInfo(this, msg);
            if (nameControl_) nameControl_->setFocus();
            return;
        }
        // The code the server sends back replaces the id in the box.
        EID->setText(code);
        lastSaveOk_ = true;
        ReportSaved(msg);
        Saved();
    });
}

int TEditDialog::SendRecord(const Record& record, QString& code, QString& msg) {
    fleet::Variant data;
    RecordToVariant(record, data);
    const int status = SetDataMsg(opCode_, data, msg);
    // After the call the variant holds the reply, read as the record's code.
    code = QString::fromStdString(data.toText());
    return status;
}

void TEditDialog::ReportSaved(const QString& msg) {
    ShowInfo(this, msg);
}

void TEditDialog::Saved() {
    done(mrOk);
}

void TEditDialog::SbCloseClick() {
    CloseAsking(mrNo);
}

void TEditDialog::reject() {
    // Escape and the window's close button ask about unsaved changes, just as the Close button
    // does.
    CloseAsking(QDialog::Rejected);
}

void TEditDialog::CloseAsking(int closedResult) {
    switch (AskToSave()) {
    case CloseAnswer::Stay:
        return;
    case CloseAnswer::Saved:
        // A dialog that stays open after saving closes now; the others closed on saving.
        if (result() != mrOk) done(mrOk);
        return;
    case CloseAnswer::Close:
        done(closedResult);
        return;
    }
}

} // namespace fleet::client
