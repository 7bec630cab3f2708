/*
 * Stores and retrieves files attached to a vehicle, policy or accident record. TFrFile::Execute
 * hosts the list in a modal dialog, and the list loads through prTFile_Sel with the owner's codes
 * as arguments. Add opens TFrFileAdd, hands it the list's FileOwner, checks the file and plate,
 * fills the record and sends the file's bytes with it. View and save-as fetch the stored bytes by
 * the current row's 编号 and write them to a local file.
 */
#include "FrFile.h"

#include "ClientHome.h"
#include "LookupEdit.h"
#include "ModuleCommon.h"
#include "OperationCatalogue.h"
#include "PickerCatalogue.h"
#include "RecordField.h"
#include "UnDM.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace fleet::client {

namespace {

/// Characters a file name cannot hold on the desktops the attachments are opened on.
const QString kForbidden = QStringLiteral("\\/:*?\"<>");

/// Replaces a file's content; false when it could not be written whole.
bool WriteWhole(const QString& path, const QByteArray& content) {
    // Truncate keeps an older, longer file of the same name from leaving a tail. A short write
    // counts as failure. The file closes when it goes out of scope.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

} // namespace

// ---- the add dialog ------------------------------------------------------------------------

TFrFileAdd::TFrFileAdd(QWidget* parent) : TEditDialog(parent) {
    setObjectName(QStringLiteral("FrFileAdd"));
    setWindowTitle(QStringLiteral("车辆附件"));
    EID->hide(); // the code is the server's, answered on save

    SetRecord(op::Attachment);
    SetFieldWidth(320);
    // The record carries the vehicle's code.
    ECPH = UsePicker(Field<TLookupEdit>(
                         "ECPH", {u"车 牌 号：", {}, {}, u"车牌号不能为空!", {0, 0}, {}, u"CLID"}),
                     Picker::Vehicle);
    EPath = Field<QLineEdit>("EPath", {u"附件路径：", {}, {}, u"附件路径不能为空!", {1, 0}});
    EFile = Field<QLineEdit>("EFile", {u"附件名称：", u"FJMC", {}, u"附件名称不能为空!", {2, 0}});
    ERemark = Field<QPlainTextEdit>("ERemark", {u"说    明：", u"Remark", {}, {}, {3, 0}});
    ERemark->setFixedHeight(90);
    // The browse button sits inside EPath as a trailing action. Its object name "EPathButton" lets
    // it be found by name.
    QAction* browse = EPath->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                       QLineEdit::TrailingPosition);
    browse->setObjectName(QStringLiteral("EPathButton"));
    browse->setToolTip(QStringLiteral("选择文件"));
    connect(browse, &QAction::triggered, this, [this] { EPathButtonClick(); });
    // editingFinished also fires on Enter or focus loss with no change. Comparing with
    // appliedPath_ keeps a name typed into EFile after choosing a file from being reset just by
    // leaving EPath.
    connect(EPath, &QLineEdit::editingFinished, this, [this] {
        if (EPath->text().trimmed() != appliedPath_) ChooseFile(EPath->text().trimmed());
    });
    SetNameControl(EFile);
    FormCreate();
}

// Must run before exec: FillRecord takes GLID and Type from owner_, and CheckData matches ECPH's
// kept code (the help keyword) against TCar.CLCode.
void TFrFileAdd::SetOwner(const FileOwner& owner) {
    owner_ = owner;
    ECPH->setText(owner.CLPH);
    ECPH->setHelpKeyword(owner.CLID);
}

void TFrFileAdd::EPathButtonClick() {
    const QString path =
        ChooseOpenFile(this, QStringLiteral("选择附件"), QStringLiteral("所有文件 (*)"));
    if (!path.isEmpty()) ChooseFile(path);
}

// completeBaseName keeps every dot but the last. For example, "D:/x/policy.2023.pdf" gives EFile
// "policy.2023" and extension ".pdf". A file without a suffix gives an empty extension rather than
// a lone dot.
void TFrFileAdd::ChooseFile(const QString& path) {
    const QFileInfo file(path);
    appliedPath_ = path;
    EPath->setText(path);
    EFile->setText(file.completeBaseName());
    extension_ = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
}

// Answers the first problem found, or an empty string when every check passes. `fail` moves focus
// to the offending control before answering.
QString TFrFileAdd::CheckData() {
    const QString plate = ECPH->text().trimmed();
    const QString path = EPath->text().trimmed();
    const QString name = EFile->text().trimmed();
    const auto fail = [](QWidget* control, const QString& message) {
        control->setFocus();
        return message;
    };
    // No identifier to check: the server gives it. The path must name a file before the
    // name is looked at.
    for (QWidget* control : {static_cast<QWidget*>(ECPH), static_cast<QWidget*>(EPath)})
        if (QString problem = RequiredProblem(control); !problem.isEmpty()) return problem;
    // isFile is false both for a missing path and for a folder, so either one stops the save here.
    if (!QFileInfo(path).isFile()) return fail(EPath, QStringLiteral("附件路径无效!"));
    if (QString problem = RequiredProblem(EFile); !problem.isEmpty()) return problem;
    // Each character of kForbidden is tested in turn. The first one found in the name fails with a
    // single message that lists all of them.
    for (QChar c : kForbidden)
        if (name.contains(c))
            return fail(EFile,
                        QStringLiteral("附件名称不能包含:＂\\ 、/ 、: 、* 、?、 \"、 <、>＂!"));
    // The query asks for the TCar row whose plate and code both match what ECPH shows and keeps.
    // Typing another plate over a picked one leaves the two out of step, and no row matches.
    fleet::Variant sql((QStringLiteral("select CLCode from dbo.TCar where CLPH=") +
                        QuotedArg(plate) + QStringLiteral(" and CLCode=") +
                        QuotedArg(ECPH->HelpKeyword().trimmed()))
                           .toStdString());
    QString ms;
    // Any answer other than 1 fails the check, whether no matching row or more than one.
    if (SetDataMsg(op::CountRows, sql, ms) != 1)
        return fail(ECPH, QStringLiteral("对不起,车牌号:\"%1\"无效!").arg(plate));
    return {};
}

// The base class fills the mapped fields first, then these values override or add. FJID is sent
// empty because the server assigns the code. KZM holds the extension, so ReadContent's FJMC||KZM
// rebuilds the full name: "保单" plus ".pdf" gives "保单.pdf".
void TFrFileAdd::FillRecord(Record& record) {
    TEditDialog::FillRecord(record);
    SetField(record, u"FJID", {});
    SetField(record, u"GLID", owner_.GLID.trimmed());
    record.setInt("Type", owner_.Type);
    SetField(record, u"ZYMC", LoginUserName.trimmed());
    SetField(record, u"Dt", BusinessDate.toString(QStringLiteral("yyyy-MM-dd")));
    SetField(record, u"KZM", extension_);
}

// The file is read at save time, not when it was chosen, so later edits to the file are what get
// stored. An empty file sends empty content.
int TFrFileAdd::SendRecord(const Record& record, QString& code, QString& msg) {
    QFile file(EPath->text().trimmed());
    QByteArray content;
    if (file.open(QIODevice::ReadOnly)) content = file.readAll();
    // This covers both a failed open and a read error after opening. In either case nothing is
    // sent and -1 is answered.
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        msg = QStringLiteral("检测附件失败！");
        return -1;
    }
    // SaveRecordWithBytes replaces msg with its own fixed text, and code receives the saved row's
    // key.
    return SaveRecordWithBytes(OpCode(), record, content, code, msg);
}

// ---- the list ------------------------------------------------------------------------------

ListScreenConfig TFrFile::Config() {
    // The authority codes follow one pattern: screen "1002", add "100201", delete "100202". View
    // and save-as share "100203".
    ListScreenConfig c;
    c.formName = QStringLiteral("FrFile");
    c.caption = QStringLiteral("附件");
    c.authCode = QStringLiteral("1002");
    c.selectProc = QStringLiteral("prTFile_Sel");
    c.keywordHint = QStringLiteral("查询关键字：'车牌号'");
    c.columns = {
        {QStringLiteral("编号"), {}, 90},     {QStringLiteral("车牌号"), {}, 90},
        {QStringLiteral("附件类别"), {}, 80}, {QStringLiteral("附件名称"), {}, 180},
        {QStringLiteral("上传人"), {}, 80},   {QStringLiteral("上传日期"), {}, 90},
        {QStringLiteral("说明"), {}, 220},
    };
    // The add button runs this screen's own add; the delete goes through `op::Attachment` with the
    // screen's own code for it.
    c.dialog = [](QWidget*) -> TEditDialog* { return nullptr; };
    // In the question, {车牌号} and {编号} name list columns. The FJID sent for the delete comes from
    // the 编号 column.
    c.remove.kind = ListDelete::Record;
    c.remove.question = QStringLiteral("您确定要删除车辆:\"{车牌号}\"编号:\"{编号}\"的附件吗?");
    c.remove.opCode = op::Attachment;
    c.remove.fields = {{QStringLiteral("FJID"), QStringLiteral("编号")}};
    c.actionAuth.remove = QStringLiteral("100202");
    c.actions = {
        {QStringLiteral("SbSee"), QStringLiteral("查看[F2]"), QStringLiteral("100203"),
         [](TListScreen& s) { static_cast<TFrFile&>(s).SbSeeClick(); }, Qt::Key_F2,
         QStringLiteral("看")},
        {QStringLiteral("SbSaveAs"), QStringLiteral("另存为"), QStringLiteral("100203"),
         [](TListScreen& s) { static_cast<TFrFile&>(s).SbSaveAsClick(); }, 0, QStringLiteral("存")},
    };
    // A double-click on a row runs the same handler as the F2 view action.
    c.doubleClickAction = QStringLiteral("SbSee");
    c.helpKeyword = QStringLiteral("车辆附件");
    c.hint = QStringLiteral("车辆附件");
    return c;
}

// The menu actions click the toolbar buttons instead of calling the handlers, so permission checks
// and disabled states apply the same way from both places.
TFrFile::TFrFile(const FileOwner& owner, QWidget* parent)
    : TListScreen(Config(), parent), owner_(owner) {
    // Attachments are not edited.
    RemoveToolButton(SbEdit);
    // The menu offers what the toolbar offers.
    PopupMenu1->clear();
    PopupMenu1->addAction(QStringLiteral("新增"), this, [this] { SbAdd->click(); });
    PopupMenu1->addAction(QStringLiteral("删除"), this, [this] { Sbdelete->click(); });
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(QStringLiteral("查看"), this,
                          [this] { ActionButton(QStringLiteral("SbSee"))->click(); });
    PopupMenu1->addAction(QStringLiteral("另存为"), this,
                          [this] { ActionButton(QStringLiteral("SbSaveAs"))->click(); });
}

// The screen and layout are children of the stack-held host, so both are destroyed when Execute
// returns.
int TFrFile::Execute(QWidget* parent, const FileOwner& owner) {
    QDialog host(parent);
    host.setObjectName(QStringLiteral("FrFileDialog"));
    // The window names whose attachments it shows.
    const QString plate = owner.CLPH.trimmed();
    host.setWindowTitle(plate.isEmpty() ? QStringLiteral("车辆附件")
                                        : QStringLiteral("车辆附件 - ") + plate);
    auto* screen = new TFrFile(owner, &host);
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    // Wide enough for the whole toolbar: the close button must not fall into its overflow.
    host.resize(std::max(1000, screen->sizeHint().width()), 560);
    // The screen's own handlers on SbClose are dropped and replaced by reject. Close then ends
    // host.exec() with QDialog::Rejected instead of acting on the embedded screen alone.
    QObject::disconnect(screen->SbClose, &QToolButton::clicked, screen, nullptr);
    QObject::connect(screen->SbClose, &QToolButton::clicked, &host, &QDialog::reject);
    // `FormShow` loads.
    screen->RefreshList({}, {});
    return host.exec(); // the screen keeps its grid layout when it goes with the dialog
}

// The order must match prTFile_Sel's parameters: keyword, owner, vehicle, kind. The kind goes as
// decimal text, for example "2" for an insurance policy.
QStringList TFrFile::SelectArguments(const QString& keyword) const {
    return {keyword, owner_.GLID.trimmed(), owner_.CLID.trimmed(), QString::number(owner_.Type)};
}

// The permission check comes before the dialog is built. After an accepted save, the list is
// reloaded and positioned on the code the server answered into EID.
void TFrFile::SbAddClick() {
    if (!Permitted(this, QStringLiteral("100201"))) return;
    TFrFileAdd dialog(this);
    dialog.EditMode = 1;
    dialog.SetOwner(owner_);
    if (dialog.exec() == mrOk) RefreshList({}, dialog.EID->text());
}

// Guarded answers false and shows the reason when the lambda throws. An attachment with no
// TFileImage row returns no data and throws "无附件可查看!".
bool TFrFile::ReadContent(const QString& code, QByteArray& content, QString& fileName) {
    return Guarded(this, [&] {
        ClientDataset data;
        // "||" joins texts on both database engines (the "+" of other dialects does not).
        DM->QueryData(QStringLiteral("select  FJImage,FJMC||KZM FJMC from dbo.TFile a inner join "
                                     "dbo.TFileImage b on a.FJID=b.FJID where a.FJID=") +
                          QuotedArg(code),
                      data);
        if (data.isEmpty()) throw std::runtime_error(QStringLiteral("无附件可查看!").toStdString());
        content = data.value(0, u"FJImage").toByteArray();
        fileName = data.text(0, u"FJMC").trimmed();
    });
}

// currentSourceRow is negative when no row is current. An inactive or empty query also leads to
// the caller's noneText.
bool TFrFile::CurrentContent(const QString& noneText, QByteArray& content, QString& fileName) {
    const int row = cxGrid1->currentSourceRow();
    if (!ADOQuery1().isActive() || ADOQuery1().isEmpty() || row < 0) {
        ShowInfo(this, noneText);
        return false;
    }
    // The 编号 column holds the attachment's FJID; the delete mapping uses the same column.
    return ReadContent(ADOQuery1().text(row, u"编号").trimmed(), content, fileName);
}

// The copy goes to the home's "File" folder under the stored name, and a same-named file there is
// overwritten. A failed write shows the path and stops before any program is launched.
void TFrFile::SbSeeClick() {
    QByteArray content;
    QString name;
    if (!CurrentContent(QStringLiteral("无附件可查看!"), content, name)) return;
    // A working copy in the home's "File" folder, replacing an older one of that name.
    const QString folder = HomePath(QStringLiteral("File"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    if (!WriteWhole(path, content)) {
        ShowInfo(this, QStringLiteral("附件写入失败:") + path);
        return;
    }
    if (!OpenWithDesktop(path)) ShowInfo(this, QStringLiteral("无法打开附件:") + path);
}

// The proposed location is the user's home folder with the stored full name. Cancelling answers an
// empty path, and nothing is written.
void TFrFile::SbSaveAsClick() {
    QByteArray content;
    QString name;
    if (!CurrentContent(QStringLiteral("无附件可保存!"), content, name)) return;
    const QString path =
        ChooseSaveFile(this, QStringLiteral("附件另存为"), QDir::home().filePath(name));
    if (path.isEmpty()) return;
    ShowInfo(this, WriteWhole(path, content) ? QStringLiteral("保存成功！")
                                             : QStringLiteral("保存失败！"));
}

} // namespace fleet::client
