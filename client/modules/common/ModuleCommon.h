#pragma once
// Small pieces that several business screens share: writes whose third argument carries
// bytes (pictures, attachment contents), taking a button off a list's toolbar, numbers as
// the records carry them, and the file dialogs and the desktop's "open" that the picture and
// attachment screens use.

#include "UnSetData.h"

#include "ValueCombo.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QToolButton;
class QWidget;
QT_END_NAMESPACE

namespace fleet::client {

/// Sends a packed record with operation `opCode` and `bytes` as the third argument (`MS`).
/// Answers the status (-1 on any failure, also of the transport); `code` receives the
/// answered `StrList` (the key of the saved row), `msg` the answered message or, when the
/// call failed on the way, the reason.
int SendRecordWithBytes(int opCode, const Record& record, const QByteArray& bytes, QString& code,
                        QString& msg);
/// `SendRecordWithBytes` as the dialogs that write bytes save: their message is the fixed
/// "保存失败！" or "保存成功！", never the server's.
int SaveRecordWithBytes(int opCode, const Record& record, const QByteArray& bytes, QString& code,
                        QString& msg);

/// Takes a button off its list screen's toolbar (a toolbar shows its widgets through
/// actions, so hiding the button alone leaves its place) and disables it.
void RemoveToolButton(QToolButton* button);

/// A typed number as the records carry numeric boxes: its shortest decimal form without
/// exponent ("12000", "7.5"); an empty or unreadable text gives "0".
QString NumberText(const QString& typed);

/// The items of a combo list of `prTGetCombox_Sel` kind `kind` for the signed-in user:
/// column 0 shown, column 1 stored. Throws (transport, server) to the caller.
QList<ComboItem> ComboItems(int kind);

/// The open-file dialog; the chosen path, "" when cancelled. A real QFileDialog object (not
/// the static helper), so that scripted tests can act on it like on any modal dialog.
QString ChooseOpenFile(QWidget* parent, const QString& caption, const QString& filter = {});
/// The save-file dialog proposing `proposedPath`; the chosen path, "" when cancelled.
QString ChooseSaveFile(QWidget* parent, const QString& caption, const QString& proposedPath);

/// Opens a file with the desktop's default application (QDesktopServices). False when the
/// desktop refused.
bool OpenWithDesktop(const QString& path);
/// Replaces how `OpenWithDesktop` opens files (tests record instead of launching programs);
/// an empty function restores the desktop. Answers the previous one.
using DesktopOpener = std::function<bool(const QString& path)>;
DesktopOpener SetDesktopOpener(DesktopOpener opener);

} // namespace fleet::client
