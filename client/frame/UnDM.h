#pragma once
// The client's data module: the one connection to the application server, the wrappers that
// every screen uses to call it, and the process-wide values of the signed-in session.
// Screens never touch the rpc client themselves.

#include "DataPacket.h"
#include "RpcClient.h"
#include "Variant.h"

#include <QDate>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

QT_BEGIN_NAMESPACE
class QAbstractButton;
class QWidget;
QT_END_NAMESPACE

namespace fleet::client {

class ClientDataset;

/// Dialog results used by the client's modal dialogs. mrOk is QDialog::Accepted, so
/// `exec() == mrOk` reads naturally; mrNo is what a "cancel" button of the login and the
/// host settings answers.
enum ModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrNo = 7 };

/// Answer of `ExecListStatement` (`op::SelectFirstRow`): status, code and message of the procedure.
struct TResultRocerd {
    int Status = 0;
    QString Code;
    QString Msg;
};

/// Holds the socket connection `SConn` to the server's remote object and the client version.
/// One instance, `DM`, is created first by the start-up and lives until the program ends.
class TDM : public QObject {
    Q_OBJECT
public:
    /// `DataModuleCreate`: stores the version text and makes this the process-wide `DM`.
    explicit TDM(QObject* parent = nullptr);
    ~TDM() override;

    /// The socket connection (address and port are given by `Connect`).
    fleet::rpc::RpcClient& SConn() { return sconn_; }
    /// Closes any earlier connection, then connects, by TLS when `encrypted` (the server's
    /// certificate trusted by the system or pinned in "KnownServers.ini" of the home folder,
    /// the user asked at the first connection). Throws rpc::RpcError on failure.
    void Connect(const QString& address, quint16 port, bool encrypted = false);
    void Close();
    bool Connected() const;
    /// Where the connection goes / went ("" and 0 before the first `Connect`).
    QString Address() const { return address_; }
    quint16 Port() const { return port_; }
    bool Encrypted() const { return sconn_.encrypted(); }

    /// `ResultData(OpZT, StrSql)` with the select text; the rows go into `data`.
    /// Every failure reaches the caller: rpc::RpcError for the transport or an error that
    /// escaped the server, and rpc::RpcError (Server) with a Chinese text when the server
    /// could not run the statement (it answers no packet then).
    void QueryData(const QString& sql, fleet::rpc::DataPacket& data);
    /// The same, loaded straight into a dataset (its rows are replaced).
    void QueryData(const QString& sql, ClientDataset& data);

    /// The session's sign-in as operation 1 sent it (login record with the password digest,
    /// client information), kept in memory only, to sign in again after a reconnect.
    /// `Close` forgets it.
    void RememberSignIn(const fleet::Variant& login, const fleet::Variant& clientInfo);
    /// Runs one call on the connection. A connection found lost is opened again and the
    /// remembered session signed in again; then a read (`repeatable`) is sent once more,
    /// and anything else fails with a text saying that the connection was restored and the
    /// action may not have been done. Throws rpc::RpcError.
    void Call(bool repeatable, const std::function<void(fleet::rpc::RpcClient&)>& call);

signals:
    /// The connection was lost and is open and signed in again.
    void Reconnected();

private:
    void Reconnect();

    fleet::rpc::RpcClient sconn_;
    QString address_;
    quint16 port_ = 0;
    fleet::Variant signInLogin_;
    fleet::Variant signInClient_;
    bool signedIn_ = false;
};

/// The process-wide data module; nullptr before the start-up creates it and after it ends.
extern TDM* DM;

// ---- Process-wide values ---------------------------------------------------------------

/// The client's version text ("V 9.0"), as shown by the splash, the login and the main window.
QString ClientVersion();

/// Signed-in user identifier (`UserID` of the login answer); "" before login.
extern QString LoginUserID;
/// The user name as typed at login, trimmed.
extern QString LoginUserName;
/// Management level (`ManageLevel` of the login answer).
extern int LoginManageLevel;
/// The business date confirmed after login; the working date of every screen. A text that
/// did not convert gives day 0 (1899-12-30), as the date helpers of the server do.
extern QDate BusinessDate;
/// Answer of the last `ExecListStatement`.
extern TResultRocerd ResultRocerd;

/// Day 0 of the day numbers (1899-12-30): what a date text that does not convert becomes.
QDate DayZero();
/// A "YYYY-MM-DD" (also "YYYY/MM/DD", optional time) text as a date; `DayZero()` when it
/// does not convert.
QDate TextToDate(const QString& text);

// ---- Wrappers of the remote methods -----------------------------------------------------
// All use the connection of `DM`. Texts travel as UTF-8 text variants.

/// `SetData(code, data, msg)`. Returns `OpZT` as an integer; `msg` := `MS` as text, also
/// when the call fails. `data` is sent as it is and receives the server's `StrList`.
/// Throws rpc::RpcError (transport or server error) to the caller.
int SetDataMsg(int code, fleet::Variant& data, QString& msg);

/// `SetData(code, data, ms)` with both variants as given. Returns `OpZT` as an integer, or
/// -1 when anything fails (the variants then keep whatever they held). Never throws; the
/// reason of the last failure is kept for `LastCallError()`.
int SetDataVar(int code, fleet::Variant& data, fleet::Variant& ms);

/// Operation 200: `list` holds the statement in line 0 and parameter values after it; on
/// return it holds the decoded answer lines. Fills `ResultRocerd` (Status := line 0 as a
/// number, 1 when not a number; Code := line 1; Msg := line 2, both trimmed). Never throws:
/// a failure gives Status -1, Code "" and Msg "操作失败,分析原因:" + the reason.
void ExecListStatement(QStringList& list);

/// A value the client puts between single quotes in a statement: every quote doubled, so a
/// typed text such as O'Brien stays one argument and changes nothing else of the statement.
QString Quoted(const QString& value);
/// `'` + `Quoted(value)` + `'`.
QString QuotedArg(const QString& value);

/// `GetTableid(table, flag)`: the next identifier of the table as text; "-1" on any failure.
/// `flag` true reserves the identifier, false only proposes it.
QString NewTableId(const QString& table, bool flag);

/// Operation 103 for the user and the six-digit authority code: `OpZT` as an integer, 0 on
/// any failure. Callers grant when the answer is neither 0 nor -1 (-1 is the server's
/// refusal when its database is down).
int HasAuth(const QString& userId, const QString& code);

/// `HasAuth` for the signed-in user, as the screens use it: true when granted.
bool CheckAuth(const QString& code);

/// The one refusal text of a denied authority code (some menu commands keep a full-width
/// variant of it).
QString NoAuthorityText();
/// `CheckAuth`; a denied code shows `NoAuthorityText()`. Answers whether the code is held.
bool Permitted(QWidget* parent, const QString& authCode);

/// Enables the speed buttons "SbAdd", "SbEdit" and "Sbdel" (when the form has one) by the
/// flag and "SBSave", "SBCancel" by its negation. Buttons and actions are found among the
/// form's descendants by object name without regard to case.
void SetEditButtons(QWidget* form, bool flag);

/// Why the last call of a non-raising wrapper failed ("" after a success).
QString LastCallError();

// ---- Messages -----------------------------------------------------------------------------

/// One message box as the client asks for it.
struct MessageRequest {
    QMessageBox::Icon icon = QMessageBox::Information;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    /// The button Enter presses; none: the box's own choice.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};
/// Shows a message box and answers the button pressed. The default shows a real modal
/// QMessageBox; tests install one that records and answers.
using MessageHandler =
    std::function<QMessageBox::StandardButton(QWidget* parent, const MessageRequest&)>;
/// Installs a handler (an empty one restores the default); returns the previous one.
MessageHandler SetMessageHandler(MessageHandler handler);

/// Shows the request through the installed handler.
QMessageBox::StandardButton ShowMessage(QWidget* parent, const MessageRequest& request);
/// Information box titled "提示".
void ShowInfo(QWidget* parent, const QString& text);
/// Question box titled "提示" with Yes/No; true for Yes.
bool AskYesNo(QWidget* parent, const QString& text);
/// A delete's question: as `AskYesNo`, but Enter answers No.
bool AskDelete(QWidget* parent, const QString& text);

/// Text of the application's error box for an error: a lost or failed connection reads in
/// Chinese with the technical detail after it; a server error shows the server's message.
QString ErrorText(const std::exception& error);
/// The application's default error box (title "提示", error icon) for an error that
/// reached a screen.
void ShowError(QWidget* parent, const std::exception& error);
/// Runs `action`; an exception that escapes it is shown by `ShowError` instead of
/// travelling on. Answers false when it did. Use in event handlers that call raising wrappers.
bool Guarded(QWidget* parent, const std::function<void()>& action);

// ---- Small behaviours shared by the dialogs ----------------------------------------------

/// Enter (Return or keypad Enter) in the widget moves the focus to the next control.
void EnterMovesFocus(QWidget* edit);
/// Enter in the widget clicks the button.
void EnterClicks(QWidget* edit, QAbstractButton* button);

} // namespace fleet::client
