/*
 * Handlers for the session operations, each with the dispatcher's signature: OpZT carries the
 * status back, and StrList and MS carry the request in and the answer out. Login unpacks two
 * records and asks SignInThrottle before calling prTLogin. It then either binds the session to the
 * user and clears the name's count, or records the failure and sleeps, and audits the result while
 * connected. The password change goes through the shared write path, the business date answers
 * today's date, and the update operations work inside the folder UpdateFolder names.
 * RegisterSessionOperations installs the six handlers under their catalogue codes.
 */
#include "SessionOperations.h"

#include "AuditLog.h"
#include "DataPacketBuilder.h"
#include "IniFile.h"
#include "OperationTable.h"
#include "QkFuction.h"
#include "ServerTexts.h"
#include "SignInThrottle.h"
#include "StatementRunner.h"
#include "TConn.h"
#include "UnDBServer.h"
#include "UnSetData.h"
#include "WriteOperation.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <stdexcept>

namespace fleet::ops {

namespace {

QString Text(const Variant& v) {
    return QString::fromStdString(v.toText());
}
Variant WireText(const QString& s) {
    return Variant(s.toStdString());
}

QString MsgSignedInAsAnother() {
    return QStringLiteral("当前连接已登录其他用户,请重新连接后再登录！");
}

// Operation 1. The procedure decides; a granted login binds the connection to that user.
// The session keeps the whole identifier, the record carries its first 20 characters.
void Login(TDBServer& session, Variant& OpZT, Variant& StrList, Variant& MS) {
    // Starts as a refusal, so every early return answers -1; only a granted login sets 1.
    OpZT = Variant(-1);
    Record login(TLoginRec);
    Record client(TClientInfoRec);
    // VariantToRecord answers 1 when a record cannot be unpacked; either bad record ends the call
    // here, with no throttle count and no audit.
    if (VariantToRecord(StrList, login) == 1 || VariantToRecord(MS, client) == 1) {
        MS = WireText(MsgBadRecord());
        return;
    }
    const QString name = QString::fromStdString(login.text("ZYName"));
    QString lockMessage;
    // Audits only while the connection is up; a refusal is logged with an empty user identifier
    // and the trimmed name as typed.
    const auto audit = [&](const QString& userId, const QString& message, bool granted) {
        if (!session.isConnected()) return;
        db::AuditLog(session.database(), {QStringLiteral("登录"), message, granted, userId,
                                          session.peerAddress(), name.trimmed()});
    };
    // Checked before the database is touched, so a locked name or address is refused whatever the
    // password, and the refusal adds no new failure to the counts.
    if (SignInThrottle::locked(name, session.peerAddress(), &lockMessage)) {
        MS = WireText(lockMessage);
        audit(QString(), lockMessage, false);
        return;
    }
    try {
        db::Statement query(session.database(), QStringLiteral("prTLogin :ZYName,:Pass"));
        BindRecordFields(query, login);
        const db::ResultSet rows = query.open();
        // The procedure must answer the identifier, the message and the level in its first three
        // columns; anything less becomes a statement failure in the catch below.
        if (rows.isEmpty() || rows.columnCount() < 3) throw db::DbError("prTLogin answered no row");
        const QString userId = ValueText(rows.value(0, 0));
        const QString message = ValueText(rows.value(0, 1));
        const int level = rows.value(0, 2).toInt();
        login.setText("UserID", userId.left(20).toStdString());
        login.setInt("ManageLevel", level);
        Variant packed;
        // The record is packed before the session changes, so a packing failure leaves the
        // connection unbound and answers the statement-failure text.
        if (RecordToVariant(login, packed) == 1)
            throw std::runtime_error("the login record cannot be packed");
        // A refusal is an identifier of "-1" or one that is blank after trimming, for example "
        // ".
        const bool granted = userId != QStringLiteral("-1") && !userId.trimmed().isEmpty();
        // A connection already bound to a different user, compared case-insensitively, is refused
        // with -1, no audit and no throttle count; the same user signing in again goes on.
        if (granted && session.isSignedIn() &&
            session.userId().compare(userId, Qt::CaseInsensitive) != 0) {
            MS = WireText(MsgSignedInAsAnother());
            return;
        }
        if (granted) {
            session.signIn(userId, level);
            SignInThrottle::succeeded(name, session.peerAddress());
        } else {
            // Slows down guessing; the connection's own thread waits, nobody else's.
            const auto delay = SignInThrottle::failed(name, session.peerAddress());
            // Under the default policy the first failure waits 250 ms and the wait doubles after
            // each further failure, up to 8 s.
            if (delay.count() > 0) QThread::msleep(static_cast<unsigned long>(delay.count()));
        }
        audit(granted ? userId : QString(), message, granted);
        // The packed record goes back whether or not the login was granted; only OpZT tells the
        // two apart.
        StrList = std::move(packed);
        MS = WireText(message);
        OpZT = Variant(granted ? 1 : -1);
    } catch (const std::exception&) {
        OpZT = Variant(-1);
        MS = WireText(MsgStatementFailed());
    }
}

// Operation 34: prTPWD answers status, second value and message like a record write.
void ChangePassword(TDBServer& session, Variant& OpZT, Variant& StrList, Variant& MS) {
    static const WriteOperation write{op::PasswordChange, "prTPWD :UserID,:UserOldPW,:UserNewPW"};
    RunWriteOperation(session, write, OpZT, StrList, MS);
}

void BusinessDate(TDBServer&, Variant&, Variant& StrList, Variant&) {
    // Reads the server's local clock and ignores the session and the request.
    StrList = WireText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

void UpdateVersion(TDBServer&, Variant& OpZT, Variant& StrList, Variant&) {
    // Defaults that stand when there is no folder or no SysVersion.ini: status -1, version "0".
    OpZT = Variant(-1);
    StrList = Variant("0");
    const QString folder = UpdateFolder();
    if (folder.isEmpty()) return;
    const QString file = QDir(folder).filePath(QStringLiteral("SysVersion.ini"));
    if (!QFileInfo(file).isFile()) return;
    // A file without the key still answers status 0, with ReadIni's default "0".
    StrList = Variant(ReadIni(file.toStdString(), "SysConfig", "versionnumber", "0"));
    OpZT = Variant(0);
}

void UpdateFileList(TDBServer&, Variant& OpZT, Variant& StrList, Variant&) {
    std::vector<std::string> files;
    const QString folder = UpdateFolder();
    if (!folder.isEmpty()) FindFiles(folder.toStdString(), "*.*", files, true);
    // With no folder the list is empty, yet the status is still 0.
    StrList = Variant(EncodeList(files));
    OpZT = Variant(0);
}

// Operation 302 serves only regular files inside the update folder, judged on the
// canonical paths, so "..", symbolic links and other folders cannot reach out of it.
void UpdateFile(TDBServer&, Variant& OpZT, Variant& StrList, Variant& MS) {
    OpZT = Variant(-1);
    const QString folder = UpdateFolder();
    // canonicalFilePath is empty when the folder does not exist, which refuses the request below.
    const QString root = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
    const QString path = Text(StrList).trimmed();
    if (root.isEmpty() || path.isEmpty()) return;
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // The trailing slash keeps a sibling folder from matching: with root "/srv/ZaDivizu",
    // "/srv/ZaDivizuOld/a" fails startsWith("/srv/ZaDivizu/").
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (canonical.isEmpty() || !canonical.startsWith(prefix) || !QFileInfo(canonical).isFile())
        return;
    QFile file(canonical);
    // Read failures throw out of the handler rather than answering, leaving OpZT at -1.
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("the update file cannot be read");
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error("the update file cannot be read");
    // The name as the client asked for it (a link inside the folder keeps its own name).
    const QString asked = QDir::cleanPath(info.absoluteFilePath());
    // Uses the folder's absolute path, not its canonical one, so the requested name is compared as
    // the client wrote it; "/srv/ZaDivizu/lib/x.dll" answers "lib/x.dll".
    const QString folderPath = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + u'/';
    const QString relative =
        asked.startsWith(folderPath) ? asked.mid(folderPath.size()) : canonical.mid(prefix.size());
    // MS carries the raw file bytes and StrList carries the name relative to the folder.
    MS = Variant(ByteArray(bytes.begin(), bytes.end()));
    StrList = WireText(relative);
    OpZT = Variant(0);
}

} // namespace

QString UpdateFolder() {
    const QString home = TConn::get().ProgramPath;
    // A blank home gives an empty folder, which each update handler treats as having no update
    // files.
    if (home.trimmed().isEmpty()) return {};
    return QDir(home).filePath(QStringLiteral("ZaDivizu"));
}

void RegisterSessionOperations() {
    // RegisterOperation throws logic_error for any code missing from the catalogue.
    RegisterOperation(op::Login, Login);
    RegisterOperation(op::PasswordChange, ChangePassword);
    RegisterOperation(op::BusinessDate, BusinessDate);
    RegisterOperation(op::UpdateVersion, UpdateVersion);
    RegisterOperation(op::UpdateFileList, UpdateFileList);
    RegisterOperation(op::UpdateFile, UpdateFile);
}

} // namespace fleet::ops
