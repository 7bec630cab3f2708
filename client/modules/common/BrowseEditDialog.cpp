/*
 * Builds the shared browse-and-edit dialog: a narrow list of records (a table over a sort proxy
 * over list_) beside a tab widget whose first page holds the subclass's fields, a picture group
 * and a large picture page. LoadData fills the list with kind 1 of the configured procedure, and
 * moving through it while browsing reads one record with kind 2 through ShowRecord and
 * LoadPicture. Add and edit switch to the edit state; the base's save sends the fields with the
 * picture as JPEG through SendRecord, then Saved reloads the list on the code and returns to
 * browsing. Subclasses must call BrowseCreate after declaring their fields, and RunBrowseDialog
 * opens the dialog from a list screen.
 */
#include "BrowseEditDialog.h"

#include "DateEdit.h"
#include "ListScreen.h"
#include "LookupEdit.h"
#include "ModuleCommon.h"
#include "PictureBox.h"
#include "Session.h"
#include "UnDM.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace fleet::client {

namespace {

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Without auto-default, Enter in a field does not press the focused button in this QDialog.
    b->setAutoDefault(false);
    b->setMinimumSize(96, 30);
    return b;
}

/// The bottom row of the base dialog: the layout that holds its save button.
QBoxLayout* ButtonRow(QLayout* top, QWidget* save) {
    if (!top) return nullptr;
    // Only the direct child layouts of the top layout are searched; when none holds the save
    // button the callers place nothing.
    for (int i = 0; i < top->count(); ++i)
        if (auto* row = qobject_cast<QBoxLayout*>(top->itemAt(i)->layout()))
            if (row->indexOf(save) >= 0) return row;
    return nullptr;
}

} // namespace

TBrowseEditDialog::TBrowseEditDialog(BrowseEditConfig config, QWidget* parent)
    : TEditDialog(parent), config_(std::move(config)) {
    cxGrid1 = new QTableView(Body());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    proxy_ = new QSortFilterProxyModel(this);
    proxy_->setSourceModel(&list_);
    cxGrid1->setModel(proxy_);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setAlternatingRowColors(true);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->verticalHeader()->setDefaultSectionSize(22);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    // The list only shows the display column, so a fixed narrow width suffices.
    cxGrid1->setFixedWidth(150);
    connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        // While editing, a row change must not overwrite the fields being edited.
        if (browsing_) ShowCurrent();
    });

    PCinfo = new QTabWidget(Body());
    PCinfo->setObjectName(QStringLiteral("PCinfo"));
    InfoPage = new QWidget;
    InfoPage->setObjectName(QStringLiteral("InfoPage"));
    PCinfo->addTab(InfoPage, QStringLiteral("基本信息"));
    // The base's field rows are laid out on InfoPage from here on.
    SetFieldGrid(FormGrid(InfoPage, FormGridStyle::Page));
    SetFieldWidth(150);

    auto* body = new QHBoxLayout(Body());
    body->setContentsMargins(8, 8, 8, 8);
    body->setSpacing(8);
    body->addWidget(cxGrid1);
    body->addWidget(PCinfo, 1);

    PictureGroup = new QGroupBox(config_.pictureCaption, Body());
    PictureGroup->setObjectName(QStringLiteral("PictureGroup"));
    JSYImage = new TPictureBox(PictureGroup);
    JSYImage->setObjectName(QStringLiteral("JSYImage"));
    JSYImage->setMinimumSize(200, 150);
    SbUpiMage = MakeButton(PictureGroup, QStringLiteral("SbUpiMage"), QStringLiteral("上传图片"));
    SbCancelIMage =
        MakeButton(PictureGroup, QStringLiteral("SbCancelIMage"), QStringLiteral("取消图片"));
    for (QPushButton* b : {SbUpiMage, SbCancelIMage})
        b->setMinimumSize(80, 28);
    auto* pictureLayout = new QVBoxLayout(PictureGroup);
    pictureLayout->addWidget(JSYImage, 1);
    auto* pictureButtons = new QHBoxLayout;
    pictureButtons->addWidget(SbUpiMage);
    pictureButtons->addWidget(SbCancelIMage);
    pictureLayout->addLayout(pictureButtons);
    connect(SbUpiMage, &QPushButton::clicked, this, [this] { SbUpiMageClick(); });
    connect(SbCancelIMage, &QPushButton::clicked, this, [this] { SbCancelIMageClick(); });

    ImagePage = new QWidget;
    ImagePage->setObjectName(QStringLiteral("ImagePage"));
    JSYImage1 = new TPictureBox(ImagePage);
    JSYImage1->setObjectName(QStringLiteral("JSYImage1"));
    auto* imageLayout = new QVBoxLayout(ImagePage);
    imageLayout->addWidget(JSYImage1);

    SbAdd = MakeButton(this, QStringLiteral("SbAdd"), QStringLiteral("新增[F6]"));
    SbEdit = MakeButton(this, QStringLiteral("SbEdit"), QStringLiteral("修改[F7]"));
    SbCancel = MakeButton(this, QStringLiteral("SbCancel"), QStringLiteral("取消[Esc]"));
    // Worked order: with SbSave at index 2, SbAdd goes to 2 and SbEdit to 3, pushing SbSave to 4,
    // and SbCancel goes to 5, giving Add, Edit, Save, Cancel.
    if (QBoxLayout* row = ButtonRow(layout(), SbSave)) {
        const int save = row->indexOf(SbSave);
        row->insertWidget(save, SbAdd);
        row->insertWidget(save + 1, SbEdit);
        row->insertWidget(row->indexOf(SbSave) + 1, SbCancel);
    }
    connect(SbAdd, &QPushButton::clicked, this, [this] { SbAddClick(); });
    connect(SbEdit, &QPushButton::clicked, this, [this] { SbEditClick(); });
    connect(SbCancel, &QPushButton::clicked, this, [this] { SbCancelClick(); });
}

TBrowseEditDialog::~TBrowseEditDialog() = default;

void TBrowseEditDialog::AddPage(QWidget* page, const QString& title) {
    PCinfo->addTab(page, title);
}

QPushButton* TBrowseEditDialog::AddBarButton(const QString& objectName, const QString& caption) {
    QPushButton* b = MakeButton(this, objectName, caption);
    // The button is placed just before SbClose only when the button row is found.
    if (QBoxLayout* row = ButtonRow(layout(), SbSave)) row->insertWidget(row->indexOf(SbClose), b);
    return b;
}

void TBrowseEditDialog::BrowseCreate() {
    // Added here rather than in the constructor, so pages from AddPage stand before it and it
    // stays last.
    PCinfo->addTab(ImagePage, QStringLiteral("图像信息"));
    connect(PCinfo, &QTabWidget::currentChanged, this, [this](int index) { RefreshPage(index); });
    connect(JSYImage, &TPictureBox::imageChanged, this, [this] {
        if (PCinfo->currentWidget() == ImagePage) RefreshPage(PCinfo->currentIndex());
        // Only while editing does a picture change count as a modification; pictures loaded while
        // browsing do not.
        if (!browsing_) MarkModified();
    });
    FormCreate();
    // Function keys reach the dialog from every control (the base watches the input
    // controls; the list and whatever lets a key pass end here).
    cxGrid1->installEventFilter(this);
    installEventFilter(this);
    // Tabbing past the close button reaches the list.
    setTabOrder(SbClose, cxGrid1);
    // The dialog always begins in the browse state.
    SetState(true);
}

void TBrowseEditDialog::SetNameControl(QWidget* name, QLineEdit* mnemonic) {
    nameControl_ = name;
    TEditDialog::SetNameControl(name, mnemonic);
}

// ---- the list ------------------------------------------------------------------------------

bool TBrowseEditDialog::LoadData(const QString& locateId) {
    try {
        // A missing connection takes the same failure path as a failed query.
        if (!DM) throw std::runtime_error("no connection");
        DM->QueryData(config_.idProc + QStringLiteral(" 1,") + QuotedArg(LoginUserID.trimmed()),
                      list_);
    } catch (const std::exception&) {
        ShowMessage(this, {QMessageBox::Critical, QStringLiteral("提示"), config_.loadFailure,
                           QMessageBox::Ok});
        return false;
    }
    // Every column except displayColumn (compared case-insensitively) is hidden, so 编号 stays in
    // the data but not on screen.
    for (int c = 0; c < list_.columnCount(); ++c)
        cxGrid1->setColumnHidden(
            c, list_.fieldName(c).compare(config_.displayColumn, Qt::CaseInsensitive) != 0);
    int row = locateId.trimmed().isEmpty() ? -1 : list_.locate(u"编号", locateId.trimmed());
    // An empty or unknown locateId falls back to the first row; an empty list leaves row at -1,
    // which gives an invalid index and clears the selection.
    if (row < 0 && list_.rowCount() > 0) row = 0;
    const QModelIndex index = proxy_->mapFromSource(list_.index(row, 0));
    // Setting the current row shows its record while browsing; an empty list shows none.
    const QSignalBlocker quiet(cxGrid1->selectionModel());
    cxGrid1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    if (index.isValid()) cxGrid1->scrollTo(index);
    // Because the signal was blocked, the record is read here once instead of through
    // currentRowChanged.
    if (browsing_) ShowCurrent();
    return true;
}

QString TBrowseEditDialog::CurrentCode() const {
    const QModelIndex current = cxGrid1->selectionModel()->currentIndex();
    if (!current.isValid()) return {};
    // The proxy index is mapped to the list_ row before 编号 is read.
    return list_.text(proxy_->mapToSource(current).row(), u"编号").trimmed();
}

void TBrowseEditDialog::ShowCurrent() {
    ShowRecord(CurrentCode());
}

void TBrowseEditDialog::ShowRecord(const QString& code) {
    Guarded(this, [&] {
        ClientDataset record;
        if (!code.isEmpty() && DM)
            DM->QueryData(config_.idProc + QStringLiteral(" 2,") + QuotedArg(code), record);
        // No code, no connection or an unknown code empties the fields and the code box.
        if (record.rowCount() > 0) {
            FillFromRow(record, 0);
        } else {
            EmptyInputs();
            EID->clear();
        }
        // A picture is read only for a record that exists; otherwise empty bytes are passed.
        LoadPicture(record.rowCount() > 0 ? code : QString());
    });
    // Runs outside the guarded block, so the visible page is refreshed even when the read fails.
    RefreshPage(PCinfo->currentIndex());
}

void TBrowseEditDialog::LoadPicture(const QString& code) {
    QByteArray bytes;
    if (!code.isEmpty() && DM) {
        ClientDataset picture;
        DM->QueryData(config_.pictureSql + QuotedArg(code), picture);
        if (picture.rowCount() > 0) bytes = picture.value(0, 0).toByteArray();
    }
    JSYImage->LoadBytes(bytes);
}

void TBrowseEditDialog::RefreshPage(int index) {
    if (PCinfo->widget(index) == ImagePage)
        JSYImage1->SetImage(JSYImage->IsPlaceholder() ? QImage() : JSYImage->Image());
}

// ---- states --------------------------------------------------------------------------------

void TBrowseEditDialog::SetState(bool browse) {
    browsing_ = browse;
    SetEditButtons(this, browse);
    // Applied after SetEditButtons, which would otherwise enable add and edit again.
    if (viewOnly_) {
        SbAdd->setEnabled(false);
        SbEdit->setEnabled(false);
    }
    SetRead(browse);
    cxGrid1->setEnabled(browse);
    // Pictures can be changed only while editing.
    SbUpiMage->setEnabled(!browse);
    SbCancelIMage->setEnabled(!browse);
}

void TBrowseEditDialog::SetViewOnly(bool viewOnly) {
    viewOnly_ = viewOnly;
    SetState(browsing_);
}

void TBrowseEditDialog::SetRead(bool readOnly) {
    // The else-if chain takes the first matching type, so lookups and date boxes get their own
    // handling before the plain line-edit and spin-box branches.
    for (const FieldBinding& b : Bindings()) {
        QWidget* c = b.control;
        if (c == EID) continue;
        if (auto* lookup = qobject_cast<TLookupEdit*>(c)) {
            lookup->setReadOnly(readOnly);
            lookup->Button()->setEnabled(!readOnly);
        } else if (auto* date = qobject_cast<TDateEdit*>(c)) {
            date->setReadOnly(readOnly);
            date->setEnabled(!readOnly);
        } else if (auto* edit = qobject_cast<QLineEdit*>(c)) {
            edit->setReadOnly(readOnly);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(c)) {
            memo->setReadOnly(readOnly);
        } else if (auto* rich = qobject_cast<QTextEdit*>(c)) {
            rich->setReadOnly(readOnly);
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(c)) {
            spin->setReadOnly(readOnly);
        } else if (qobject_cast<QComboBox*>(c) || qobject_cast<QCheckBox*>(c)) {
            c->setEnabled(!readOnly);
        }
    }
    // Whatever the state, the code stays read-only.
    EID->setReadOnly(true);
}

void TBrowseEditDialog::ClearFields() {
    EmptyInputs();
}

void TBrowseEditDialog::EmptyInputs() {
    // Combos, check boxes and spin boxes are left as they are; subclasses set them in ClearFields.
    for (const FieldBinding& b : Bindings()) {
        QWidget* c = b.control;
        if (c == EID) continue;
        if (auto* lookup = qobject_cast<TLookupEdit*>(c)) {
            lookup->clear();
            lookup->setHelpKeyword({});
        } else if (auto* date = qobject_cast<TDateEdit*>(c)) {
            date->setDate({});
        } else if (auto* edit = qobject_cast<QLineEdit*>(c)) {
            edit->clear();
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(c)) {
            memo->clear();
        } else if (auto* rich = qobject_cast<QTextEdit*>(c)) {
            rich->clear();
        }
    }
}

// ---- actions -------------------------------------------------------------------------------

void TBrowseEditDialog::SbAddClick() {
    // The enabled check makes F6 and direct calls respect the browse and view-only states.
    if (!SbAdd->isEnabled() || !Permitted(this, config_.addAuth)) return;
    PCinfo->setCurrentIndex(0);
    ClearFields();
    JSYImage->SetPlaceholder();
    SetState(false);
    EditMode = 1;
    EID->setText(NewTableId(config_.tableName, false));
    // Reset after the fields are cleared and the provisional code is written, so none of this
    // counts as a user change.
    ResetModified();
    if (nameControl_) nameControl_->setFocus();
}

// The argument is ignored; the provisional code always comes from config_.tableName.
void TBrowseEditDialog::StartAdd(const QString&) {
    LoadData({});
    SbAddClick();
}

void TBrowseEditDialog::SbEditClick() {
    if (!SbEdit->isEnabled() || !Permitted(this, config_.editAuth)) return;
    // An empty code means no record is shown, so there is nothing to edit.
    if (EID->text().trimmed().isEmpty()) {
        ShowInfo(this, QStringLiteral("无数据可修改!"));
        return;
    }
    EditMode = 2;
    SetState(false);
    ResetModified();
}

bool TBrowseEditDialog::Modified() const {
    // In the browse state nothing counts as modified, whatever the base recorded.
    return !browsing_ && TEditDialog::Modified();
}

void TBrowseEditDialog::SbCancelClick() {
    switch (AskToSave()) {
    case CloseAnswer::Stay:
        return;
    // The save has already returned the dialog to browsing through Saved.
    case CloseAnswer::Saved: // browsing the saved record already
        return;
    case CloseAnswer::Close:
        // Discards the edits by rereading the current row's stored record.
        SetState(true);
        ShowCurrent();
        return;
    }
}

void TBrowseEditDialog::SbUpiMageClick() {
    const QString path =
        ChooseOpenFile(this, QStringLiteral("选择图片"),
                       QStringLiteral("图像文件 (*.jpg *.jpeg *.png *.bmp *.gif);;所有文件 (*)"));
    // An empty path means the file dialog was cancelled.
    if (!path.isEmpty()) LoadPictureFile(path);
}

bool TBrowseEditDialog::LoadPictureFile(const QString& path) {
    if (!QFile::exists(path)) {
        ShowInfo(this, QStringLiteral("对不起,您选择的图像文件不存在!"));
        return false;
    }
    // The file exists but could not be read as an image.
    if (!JSYImage->LoadFile(path)) {
        ShowInfo(this, config_.pictureFailure);
        return false;
    }
    return true;
}

void TBrowseEditDialog::SbCancelIMageClick() {
    JSYImage->SetPlaceholder();
}

void TBrowseEditDialog::SbSaveClick() {
    // F2 and other direct calls do nothing while browsing.
    if (browsing_) return;
    PCinfo->setCurrentIndex(0);
    TEditDialog::SbSaveClick();
}

int TBrowseEditDialog::SendRecord(const Record& record, QString& code, QString& msg) {
    QByteArray picture;
    // When the picture cannot be made JPEG, nothing is sent and -1 with pictureFailure is returned
    // to the base.
    if (!JSYImage->JpegBytes(picture)) {
        msg = config_.pictureFailure;
        return -1;
    }
    return SaveRecordWithBytes(OpCode(), record, picture, code, msg);
}

void TBrowseEditDialog::Saved() {
    // Still in the edit state, so LoadData only positions the list on the code in EID; the record
    // is shown once after browsing is restored.
    LoadData(EID->text());
    SetState(true);
    ShowCurrent();
}

// ---- keys ----------------------------------------------------------------------------------

bool TBrowseEditDialog::FunctionKey(int key) {
    QPushButton* target = nullptr;
    switch (key) {
    case Qt::Key_F2:
        target = SbSave;
        break;
    case Qt::Key_F4:
        target = SbClose;
        break;
    case Qt::Key_F6:
        target = SbAdd;
        break;
    case Qt::Key_F7:
        target = SbEdit;
        break;
    case Qt::Key_Escape:
        target = SbCancel;
        break;
    default:
        return false;
    }
    // The key is consumed even when function keys are switched off or the button is disabled.
    if (SysParams.SysCGKey && target->isEnabled()) target->click();
    return true;
}

bool TBrowseEditDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The base would save the record alone on F2: every function key is handled here.
        if (!key->isAutoRepeat() && FunctionKey(key->key())) return true;
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* lookup = qobject_cast<TLookupEdit*>(watched);
        // A read-only lookup must not look its text up (and change it) on Enter.
        if (lookup && lookup->isReadOnly() &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            focusNextPrevChild(true);
            return true;
        }
    }
    return TEditDialog::eventFilter(watched, event);
}

void TBrowseEditDialog::keyPressEvent(QKeyEvent* event) {
    // Esc cancels an edit (on its release, with the function keys); it never closes the
    // dialog and loses the input.
    if (event->key() == Qt::Key_Escape) {
        // Accepting Esc on the press keeps QDialog from rejecting; the cancel comes on the release
        // through eventFilter.
        event->accept();
        return;
    }
    TEditDialog::keyPressEvent(event);
}

// ---- opened from a list ----------------------------------------------------------------

void RunBrowseDialog(TListScreen& list, BrowseOpen how) {
    const int row = list.cxGrid1->currentSourceRow();
    // A row counts only when the query is active, not empty, and a current source row exists.
    const bool hasRow = list.ADOQuery1().isActive() && !list.ADOQuery1().isEmpty() && row >= 0;
    if (how != BrowseOpen::Add && !hasRow) {
        ShowInfo(&list, how == BrowseOpen::Edit ? QStringLiteral("无数据可修改!")
                                                : QStringLiteral("无数据可查看!"));
        return;
    }
    if (!list.Config().dialog) return;
    std::unique_ptr<TEditDialog> made(list.Config().dialog(&list));
    auto* dialog = qobject_cast<TBrowseEditDialog*>(made.get());
    // A factory that makes another dialog type gets its dialog destroyed by the unique_ptr here,
    // and nothing is opened.
    if (!dialog) return;
    // Set before LoadData, so the first browse state already has add and edit off.
    if (how == BrowseOpen::View) dialog->SetViewOnly(true);
    if (how == BrowseOpen::Add) {
        dialog->StartAdd(list.Config().tableName);
    } else {
        dialog->LoadData(list.ADOQuery1().text(row, u"编号").trimmed());
        if (how == BrowseOpen::Edit) dialog->SbEditClick();
    }
    dialog->exec();
    // The code is read before the dialog is destroyed, and the list reloads on it only after
    // destruction.
    const QString id = dialog->EID->text().trimmed();
    made.reset();
    list.RefreshList({}, id);
}

} // namespace fleet::client
