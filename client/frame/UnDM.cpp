/*
 * Implements the data module and the session's process-wide values. `TDM` owns the one rpc
 * connection and remembers its address and the sign-in, so `Call` can reconnect and sign in again
 * after a transport failure, then repeat a read or refuse to resend a write. The wrappers reach
 * the connection through `OnConnection` and `DM->Call`: `SetDataMsg` and `QueryData` let errors
 * through, while the others store the reason in `g_lastCallError` and answer a failure value.
 * Answer statuses are read by `StrictInt`. Message boxes go through a replaceable handler, and
 * `ErrorText` puts transport errors into Chinese via `TransportDetail`. A `TDM` must exist before
 * any wrapper is called.
 */
#include "UnDM.h"

#include "ClientDataset.h"
#include "ClientHome.h"
#include "DayNumber.h"
#include "OperationCatalogue.h"
#include "QkFuction.h"
#include "ServerTrust.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include <cmath>
#include <stdexcept>

#ifndef FLEET_CLIENT_VERSION
#define FLEET_CLIENT_VERSION "V 9.0"
#endif

namespace fleet::client {

using fleet::Variant;
using fleet::rpc::RpcError;
using fleet::rpc::ServerTrust;

// Set by the `TDM` constructor and cleared by its destructor only while it still points at that
// instance.
TDM* DM = nullptr;
QString LoginUserID;
QString LoginUserName;
int LoginManageLevel = 0;
QDate BusinessDate;
TResultRocerd ResultRocerd;

namespace {

// Cleared at the start of each non-raising wrapper and set in its catch; `SetDataMsg` leaves it
// alone.
QString g_lastCallError;

Variant WireText(const QString& text) {
    return Variant(text.toStdString());
}
QString FromWire(const Variant& v) {
    return QString::fromStdString(v.toText());
}

// The status of an answer as the platform's variant conversion reads it: integers, whole
// doubles and texts holding a whole number convert; anything else does not.
bool StrictInt(const Variant& v, int& out) {
    switch (v.kind()) {
    case Variant::Kind::Integer:
        out = static_cast<int>(v.integer());
        return true;
    case Variant::Kind::Double:
        // Non-finite doubles fail; others round to the nearest integer, halves away from zero: 2.5
        // gives 3 and -1.4 gives -1. True reads as -1, empty as 0, and text " 12 " as 12 while
        // "1.5" fails.
        if (!std::isfinite(v.dbl())) return false;
        out = static_cast<int>(std::llround(v.dbl()));
        return true;
    case Variant::Kind::Boolean:
        out = v.boolean() ? -1 : 0;
        return true;
    case Variant::Kind::Text: {
        bool ok = false;
        out = QString::fromStdString(v.text()).trimmed().toInt(&ok);
        return ok;
    }
    case Variant::Kind::Empty:
        out = 0;
        return true;
    default:
        return false;
    }
}

int StatusOf(const Variant& v) {
    int status = 0;
    // A status that does not convert becomes a `runtime_error`, so the non-raising wrappers answer
    // their failure value for it too.
    if (!StrictInt(v, status))
        throw std::runtime_error(QStringLiteral("应答状态不是整数").toStdString());
    return status;
}

// One call on the data module's connection, restored once when it was found lost.
void OnConnection(bool repeatable, const std::function<void(fleet::rpc::RpcClient&)>& call) {
    // Without a data module the call fails as a transport error, which `TransportDetail` renders
    // in Chinese.
    if (!DM) throw RpcError(RpcError::Kind::Transport, QStringLiteral("no data module"));
    DM->Call(repeatable, call);
}

// The technical English of socket and transport failures, in the screens' language.
QString TransportDetail(QString text) {
    static const std::pair<const char*, const char16_t*> kPhrases[] = {
        {"cannot connect to ", u"无法连接到 "},
        {"not connected to a server", u"未连接到服务器"},
        {"Connection refused", u"连接被拒绝（服务器未运行或端口不对）"},
        {"The remote host closed the connection", u"服务器关闭了连接"},
        {"the server closed the connection", u"服务器关闭了连接"},
        {"Host not found", u"找不到该主机"},
        {"Network unreachable", u"网络不可达"},
        {"Network operation timed out", u"网络操作超时"},
        {"Connection timed out", u"连接超时"},
        {"Socket operation timed out", u"网络操作超时"},
        {"Connection reset by peer", u"连接被服务器重置"},
        {"Unknown error", u"未知错误"},
        {"no answer within ", u"无应答，等待毫秒数："},
        {"no response within ", u"无应答，等待毫秒数："},
        {"request not sent within ", u"请求未能发出，等待毫秒数："},
        {"bad response frame", u"应答帧有误"},
        {"TLS handshake failed: ", u"加密握手失败（服务器可能未开启加密连接）："},
        {"malformed response", u"应答格式有误"},
        {"no data module", u"数据模块未建立"},
    };
    // Replacements run in table order over the whole text, ignoring case; then " ms" is dropped,
    // so "no answer within 5000 ms" becomes "无应答，等待毫秒数：5000".
    for (const auto& [english, chinese] : kPhrases)
        text.replace(QLatin1StringView(english), QString::fromUtf16(chinese), Qt::CaseInsensitive);
    text.replace(QStringLiteral(" ms"), QString());
    return text;
}

QString Reason(const std::exception& e) {
    return ErrorText(e);
}

MessageHandler& Handler() {
    static MessageHandler handler;
    return handler;
}

QMessageBox::StandardButton DefaultMessage(QWidget* parent, const MessageRequest& r) {
    QMessageBox box(r.icon, r.title, r.text, r.buttons, parent);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Chinese button texts whether or not Qt's own translations are installed.
    const std::pair<QMessageBox::StandardButton, const char*> captions[] = {
        {QMessageBox::Ok, "确定"},
        {QMessageBox::Yes, "是"},
        {QMessageBox::No, "否"},
        {QMessageBox::Cancel, "取消"}};
    // Captions are set only for the buttons the box actually has.
    for (const auto& [which, caption] : captions)
        if (QAbstractButton* b = box.button(which)) b->setText(QString::fromUtf8(caption));
    if (r.defaultButton != QMessageBox::NoButton) box.setDefaultButton(r.defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

// Enter handling for the dialogs' edits.
class EnterFilter : public QObject {
public:
    EnterFilter(QObject* parent, QAbstractButton* button) : QObject(parent), button_(button) {}

protected:
    // Only Return and keypad Enter presses are consumed. With a button, the press is consumed even
    // when the button is disabled and so not clicked. Without one, the focus chain is walked until
    // it comes back to the widget, and focus goes to the first control that takes Tab focus, is
    // enabled, visible in the same window and has no focus proxy; the key is consumed even when
    // none qualifies.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        if (button_) {
            if (button_->isEnabled()) button_->click();
            return true;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return false;
        for (QWidget* next = widget->nextInFocusChain(); next && next != widget;
             next = next->nextInFocusChain()) {
            if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() &&
                next->isVisibleTo(widget->window()) && next->window() == widget->window() &&
                !next->focusProxy()) {
                next->setFocus(Qt::TabFocusReason);
                break;
            }
        }
        return true;
    }

private:
    QAbstractButton* button_;
};

/// The first connection to a server whose certificate no authority vouches for: the user
/// compares the fingerprint with the one the administrator has (the server logs it).
bool AskFirstContact(const QString& server, const QString& fingerprint) {
    MessageRequest request;
    request.icon = QMessageBox::Warning;
    request.title = QStringLiteral("验证服务器证书");
    request.text = QStringLiteral("首次以加密方式连接应用服务器 %1。\n\n"
                                  "服务器证书的指纹（SHA-256）：\n%2\n\n"
                                  "请与系统管理员核对此指纹（服务器启动时记录在日志中），"
                                  "一致才可信任。信任后本机记住该证书，证书若改变将拒绝连接。\n\n"
                                  "是否信任该服务器并继续连接？")
                       .arg(server, fingerprint);
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    // No is the default, so Enter refuses trust; only Yes answers true.
    request.defaultButton = QMessageBox::No;
    return ShowMessage(nullptr, request) == QMessageBox::Yes;
}

} // namespace

// ---- TDM ------------------------------------------------------------------------------------

TDM::TDM(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("DM"));
    // The most recently constructed `TDM` becomes `DM`.
    DM = this;
}

TDM::~TDM() {
    Close();
    // A newer `TDM` that took over `DM` keeps it.
    if (DM == this) DM = nullptr;
}

void TDM::Connect(const QString& address, quint16 port, bool encrypted) {
    address_ = address;
    port_ = port;
    // Without encryption no trust object is set; with it, `ServerTrust` gets the pin file of the
    // home folder and the first-contact question.
    sconn_.setTrust(encrypted ? std::make_shared<const ServerTrust>(
                                    HomeFile(QStringLiteral("KnownServers.ini")), AskFirstContact)
                              : nullptr);
    sconn_.connectTo(address, port);
}

void TDM::Close() {
    sconn_.close();
    // Forgetting the sign-in here means a later `Reconnect` does not sign in.
    signInLogin_ = signInClient_ = Variant();
    signedIn_ = false;
}

bool TDM::Connected() const {
    return sconn_.isConnected();
}

void TDM::RememberSignIn(const Variant& login, const Variant& clientInfo) {
    signInLogin_ = login;
    signInClient_ = clientInfo;
    signedIn_ = true;
}

void TDM::Call(bool repeatable, const std::function<void(fleet::rpc::RpcClient&)>& call) {
    // A connection the server closed while it was idle: nothing has been sent, so a
    // write may go on the new connection as well as a read.
    if (!address_.isEmpty() && sconn_.closedByPeer()) Reconnect();
    try {
        call(sconn_);
        return;
    } catch (const RpcError& e) {
        // Only a transport error with a known address leads to a reconnect; server errors are
        // rethrown unchanged.
        if (!e.isTransport() || address_.isEmpty()) throw;
    }
    Reconnect();
    // A non-repeatable call is never sent twice; a repeatable one gets a single retry, whose
    // exception travels to the caller.
    if (!repeatable)
        throw RpcError(RpcError::Kind::Server,
                       QStringLiteral("与应用服务器的连接曾中断，现已重新连接并登录。"
                                      "刚才的操作可能没有完成，请查看后重新操作！"));
    call(sconn_);
}

void TDM::Reconnect() {
    sconn_.connectTo(address_, port_);
    if (signedIn_) {
        Variant OpZT(op::Login);
        // Local variants are passed, so the remembered values stay intact for a later reconnect
        // even if `setData` writes into its arguments.
        Variant login = signInLogin_;
        Variant client = signInClient_;
        sconn_.setData(OpZT, login, client);
        int status = 0;
        // The sign-in fails on a non-integer status or -1; a text in `client` is taken as the
        // server's reason, and the connection is closed before throwing.
        if (!StrictInt(OpZT, status) || status == -1) {
            sconn_.close();
            throw RpcError(RpcError::Kind::Server,
                           QStringLiteral("与应用服务器的连接曾中断，重新登录未成功：") +
                               (client.isText() ? FromWire(client) : QString()) +
                               QStringLiteral("\n请退出后重新登录！"));
        }
    }
    // Emitted only after the connection is open and, for a signed-in session, signed in again.
    emit Reconnected();
}

void TDM::QueryData(const QString& sql, fleet::rpc::DataPacket& data) {
    Variant OpZT;
    Call(true, [&](fleet::rpc::RpcClient& connection) {
        // Reset inside the lambda so a retried call does not keep the first attempt's status.
        OpZT = Variant();
        Variant StrSql = WireText(sql);
        connection.resultData(OpZT, StrSql, &data);
    });
    int status = 0;
    // A status of -1, a non-integer status, or a packet without columns all fail, even a 0 status
    // with an empty packet.
    if (!StrictInt(OpZT, status) || status == -1 || data.columns.empty())
        throw RpcError(RpcError::Kind::Server,
                       QStringLiteral("查询数据失败,服务器未能执行该查询！"));
}

void TDM::QueryData(const QString& sql, ClientDataset& data) {
    fleet::rpc::DataPacket packet;
    QueryData(sql, packet);
    data.load(std::move(packet));
}

// ---- values --------------------------------------------------------------------------------

QString ClientVersion() {
    return QStringLiteral(FLEET_CLIENT_VERSION);
}

QDate DayZero() {
    return QDate(1899, 12, 30);
}

QDate TextToDate(const QString& text) {
    const auto day = fleet::DayNumberFromText(text.trimmed().toStdString());
    if (!day) return DayZero();
    // `floor` drops the part of a day: 45000.75 gives DayZero plus 45000 days, and -1.5 gives
    // minus 2 days.
    return DayZero().addDays(static_cast<qint64>(std::floor(*day)));
}

QString LastCallError() {
    return g_lastCallError;
}

// ---- wrappers ------------------------------------------------------------------------------

int SetDataMsg(int code, Variant& data, QString& msg) {
    Variant OpZT(code);
    Variant MS = WireText(msg);
    try {
        // Not repeatable: after a lost connection, the call fails instead of being sent again.
        OnConnection(false, [&](fleet::rpc::RpcClient& c) { c.setData(OpZT, data, MS); });
    } catch (...) {
        // `msg` gets `MS` back before the exception is rethrown, so the caller sees the server's
        // text in both paths.
        msg = FromWire(MS);
        throw;
    }
    msg = FromWire(MS);
    return StatusOf(OpZT);
}

int SetDataVar(int code, Variant& data, Variant& ms) {
    g_lastCallError.clear();
    try {
        Variant OpZT(code);
        OnConnection(false, [&](fleet::rpc::RpcClient& c) { c.setData(OpZT, data, ms); });
        return StatusOf(OpZT);
    } catch (const std::exception& e) {
        g_lastCallError = Reason(e);
        // A failed call and a server status of -1 both answer -1; `LastCallError` tells them
        // apart.
        return -1;
    }
}

void ExecListStatement(QStringList& list) {
    g_lastCallError.clear();
    try {
        std::vector<std::string> lines;
        lines.reserve(static_cast<std::size_t>(list.size()));
        for (const QString& line : std::as_const(list))
            lines.push_back(line.toStdString());
        const std::string encoded = fleet::EncodeList(lines);
        // The list is emptied before the call, so after a failure it holds no lines or only the
        // decoded ones.
        list.clear();

        Variant OpZT(op::SelectFirstRow);
        Variant StrList(encoded);
        Variant MS(std::string{});
        OnConnection(false, [&](fleet::rpc::RpcClient& c) { c.setData(OpZT, StrList, MS); });

        lines.clear();
        fleet::DecodeList(lines, MS.toText());
        for (const std::string& line : lines)
            list.append(QString::fromStdString(line));

        // Status first, as the answer's lines are read in this order; a short answer fails
        // at the missing line and so counts as a failed call.
        if (list.isEmpty()) throw std::out_of_range(QStringLiteral("应答缺少状态行").toStdString());
        bool ok = false;
        const int status = list.at(0).trimmed().toInt(&ok);
        // A non-numeric status gives 1. An answer of just {"0"} sets Status 0, then fails the size
        // check, and the catch turns it into -1.
        ResultRocerd.Status = ok ? status : 1;
        if (list.size() < 3)
            throw std::out_of_range(QStringLiteral("应答缺少信息行").toStdString());
        ResultRocerd.Msg = list.at(2).trimmed();
        ResultRocerd.Code = list.at(1).trimmed();
    } catch (const std::exception& e) {
        g_lastCallError = Reason(e);
        ResultRocerd.Status = -1;
        ResultRocerd.Code.clear();
        ResultRocerd.Msg = QStringLiteral("操作失败,分析原因:") + g_lastCallError;
    }
}

QString Quoted(const QString& value) {
    QString text = value;
    // Every single quote is doubled: O'Brien becomes O''Brien, and `QuotedArg` gives 'O''Brien'.
    return text.replace(QLatin1Char('\''), QStringLiteral("''"));
}

QString QuotedArg(const QString& value) {
    return QLatin1Char('\'') + Quoted(value) + QLatin1Char('\'');
}

QString NewTableId(const QString& table, bool flag) {
    g_lastCallError.clear();
    try {
        Variant TempFiled, TempBZ;
        // Proposing an identifier reads; reserving one counts.
        OnConnection(!flag, [&](fleet::rpc::RpcClient& c) {
            // Set inside the lambda so a retried call sends the table name again, not the first
            // attempt's answer.
            TempFiled = WireText(table);
            TempBZ = Variant(flag);
            c.getTableid(TempFiled, TempBZ);
        });
        // The identifier comes back in the variant that carried the table name.
        return FromWire(TempFiled);
    } catch (const std::exception& e) {
        g_lastCallError = Reason(e);
        return QStringLiteral("-1");
    }
}

int HasAuth(const QString& userId, const QString& code) {
    g_lastCallError.clear();
    try {
        Variant OpZT;
        OnConnection(true, [&](fleet::rpc::RpcClient& c) {
            OpZT = Variant(op::AuthorityCheck);
            Variant StrList = WireText(userId);
            Variant MS = WireText(code);
            c.setData(OpZT, StrList, MS);
        });
        return StatusOf(OpZT);
    } catch (const std::exception& e) {
        g_lastCallError = Reason(e);
        // 0 on failure reads as a denial to `CheckAuth`.
        return 0;
    }
}

bool CheckAuth(const QString& code) {
    const int answer = HasAuth(LoginUserID.trimmed(), code);
    // The user ID is trimmed; both 0 and -1 deny.
    return answer != 0 && answer != -1;
}

QString NoAuthorityText() {
    return QStringLiteral("对不起,您无该项操作权限,请与管理员联系!");
}

bool Permitted(QWidget* parent, const QString& authCode) {
    if (CheckAuth(authCode)) return true;
    ShowInfo(parent, NoAuthorityText());
    return false;
}

void SetEditButtons(QWidget* form, bool flag) {
    if (!form) return;
    struct Rule {
        QLatin1StringView name;
        bool enabled;
    };
    const Rule rules[] = {
        {QLatin1StringView("SbAdd"), flag},     {QLatin1StringView("SbEdit"), flag},
        {QLatin1StringView("Sbdel"), flag},     {QLatin1StringView("SBSave"), !flag},
        {QLatin1StringView("SBCancel"), !flag},
    };
    const auto children = form->findChildren<QObject*>();
    for (QObject* child : children) {
        const QString name = child->objectName();
        if (name.isEmpty()) continue;
        for (const Rule& rule : rules) {
            // Case is ignored, so "SBDel" matches the "Sbdel" rule; widgets and actions are set,
            // and other object types are skipped.
            if (name.compare(rule.name, Qt::CaseInsensitive) != 0) continue;
            if (auto* w = qobject_cast<QWidget*>(child))
                w->setEnabled(rule.enabled);
            else if (auto* a = qobject_cast<QAction*>(child))
                a->setEnabled(rule.enabled);
        }
    }
}

// ---- messages ------------------------------------------------------------------------------

MessageHandler SetMessageHandler(MessageHandler handler) {
    // An empty handler makes `ShowMessage` fall back to `DefaultMessage`.
    MessageHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

QMessageBox::StandardButton ShowMessage(QWidget* parent, const MessageRequest& request) {
    if (Handler()) return Handler()(parent, request);
    return DefaultMessage(parent, request);
}

void ShowInfo(QWidget* parent, const QString& text) {
    ShowMessage(parent, {QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::Ok});
}

bool AskYesNo(QWidget* parent, const QString& text) {
    return ShowMessage(parent, {QMessageBox::Question, QStringLiteral("提示"), text,
                                QMessageBox::Yes | QMessageBox::No}) == QMessageBox::Yes;
}

bool AskDelete(QWidget* parent, const QString& text) {
    return ShowMessage(parent, {QMessageBox::Question, QStringLiteral("提示"), text,
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No}) ==
           QMessageBox::Yes;
}

QString ErrorText(const std::exception& error) {
    if (const auto* rpc = dynamic_cast<const RpcError*>(&error)) {
        // Only transport errors get the Chinese preface; a server error's text is shown as it
        // came.
        if (rpc->isTransport())
            return QStringLiteral("与应用服务器的连接已中断或无法建立,请检查网络和服务器后重试！"
                                  "\n(%1)")
                .arg(TransportDetail(QString::fromStdString(rpc->what())));
        return QString::fromStdString(rpc->what());
    }
    return QString::fromUtf8(error.what());
}

void ShowError(QWidget* parent, const std::exception& error) {
    ShowMessage(parent,
                {QMessageBox::Critical, QStringLiteral("提示"), ErrorText(error), QMessageBox::Ok});
}

// Only `std::exception` is caught; anything else travels on.
bool Guarded(QWidget* parent, const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        ShowError(parent, e);
        return false;
    }
}

void EnterMovesFocus(QWidget* edit) {
    // The filter is parented to the edit, so it is deleted with it.
    if (edit) edit->installEventFilter(new EnterFilter(edit, nullptr));
}

void EnterClicks(QWidget* edit, QAbstractButton* button) {
    if (edit && button) edit->installEventFilter(new EnterFilter(edit, button));
}

} // namespace fleet::client
