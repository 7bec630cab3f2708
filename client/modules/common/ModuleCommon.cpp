/*
 * Holds helpers shared by business screens. They send a record with a byte payload as its third
 * argument, hide a toolbar button and its slot, normalise typed numbers, and load combo items.
 * They also run file dialogs as real dialog objects and open files on the desktop through a
 * replaceable hook. The hook is a single function-local static that SetDesktopOpener swaps and
 * OpenWithDesktop consults.
 */
#include "ModuleCommon.h"

#include "ClientDataset.h"
#include "UnDM.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <stdexcept>

namespace fleet::client {

namespace {

// A function-local static is built on first use. It starts empty, and an empty hook means "use the
// desktop".
DesktopOpener& OpenerHook() {
    static DesktopOpener hook;
    return hook;
}

} // namespace

// data and ms are in-out: after SetDataVar, data carries the answered code and ms may carry the
// answered text. A -1 with a LastCallError is a failure on the way, so code is cleared and the
// error becomes msg. A -1 without one still reads the answer.
int SendRecordWithBytes(int opCode, const Record& record, const QByteArray& bytes, QString& code,
                        QString& msg) {
    fleet::Variant data;
    RecordToVariant(record, data);
    fleet::Variant ms(fleet::ByteArray(bytes.cbegin(), bytes.cend()));
    const int status = SetDataVar(opCode, data, ms);
    if (status == -1 && !LastCallError().isEmpty()) {
        code.clear();
        msg = LastCallError();
        return -1;
    }
    code = QString::fromStdString(data.toText());
    msg = ms.isText() ? QString::fromStdString(ms.text()) : QString();
    return status;
}

int SaveRecordWithBytes(int opCode, const Record& record, const QByteArray& bytes, QString& code,
                        QString& msg) {
    const int status = SendRecordWithBytes(opCode, record, bytes, code, msg);
    // The message is replaced unconditionally, whatever the server answered. code and the status
    // are passed through.
    msg = status == -1 ? QStringLiteral("保存失败！") : QStringLiteral("保存成功！");
    return status;
}

// A null button is ignored. Disabling makes QAbstractButton::click() a no-op, so menu entries that
// click it do nothing. Inside a toolbar, hiding the action that holds the widget also frees its
// slot.
void RemoveToolButton(QToolButton* button) {
    if (!button) return;
    button->setEnabled(false);
    auto* bar = qobject_cast<QToolBar*>(button->parentWidget());
    if (!bar) {
        button->hide(); // a button of the search row sits in a plain layout
        return;
    }
    for (QAction* action : bar->actions())
        if (bar->widgetForAction(action) == button) action->setVisible(false);
}

QString NumberText(const QString& typed) {
    bool ok = false;
    const double value = QLocale::c().toDouble(typed.trimmed(), &ok);
    if (!ok) return QStringLiteral("0");
    // 'f' with the shortest precision: no exponent, no trailing zeros.
    return QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
}

// The query text has the form "prTGetCombox_Sel <kind>," followed by the quoted user ID. An empty
// result gives an empty list. Query errors propagate to the caller.
QList<ComboItem> ComboItems(int kind) {
    if (!DM) throw std::runtime_error("no data module");
    ClientDataset rows;
    DM->QueryData(QStringLiteral("prTGetCombox_Sel %1,").arg(kind) + QuotedArg(LoginUserID), rows);
    QList<ComboItem> items;
    for (int r = 0; r < rows.rowCount(); ++r)
        items.append({rows.text(r, 0).trimmed(), rows.text(r, 1).trimmed()});
    return items;
}

QString ChooseOpenFile(QWidget* parent, const QString& caption, const QString& filter) {
    QFileDialog dialog(parent, caption, {}, filter);
    dialog.setObjectName(QStringLiteral("OpenFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // A cancelled dialog and an accepted one with no selection both answer "".
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

QString ChooseSaveFile(QWidget* parent, const QString& caption, const QString& proposedPath) {
    QFileDialog dialog(parent, caption);
    dialog.setObjectName(QStringLiteral("SaveFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The folder of the proposal becomes the starting directory and its file name is preselected.
    const QFileInfo proposed(proposedPath);
    if (!proposed.path().isEmpty()) dialog.setDirectory(proposed.absolutePath());
    dialog.selectFile(proposed.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

bool OpenWithDesktop(const QString& path) {
    // A set hook decides alone. Otherwise the path is turned into a file URL and handed to
    // QDesktopServices.
    if (OpenerHook()) return OpenerHook()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// The previous hook is answered so that a caller can put it back later. Passing an empty function
// restores the desktop behaviour.
DesktopOpener SetDesktopOpener(DesktopOpener opener) {
    DesktopOpener previous = std::move(OpenerHook());
    OpenerHook() = std::move(opener);
    return previous;
}

} // namespace fleet::client
