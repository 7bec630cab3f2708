/*
 * Shows the borderless start-up window, paints its picture and connects the data module `DM` to
 * the application server named in the Sysdata section of the settings file, then offers an update.
 * The constructor places two labels over the picture that `PaintStartPicture` draws.
 * `CheckConnect` reads server, name option and port, closes and reconnects `DM`, and turns
 * connection errors into Chinese messages through `ConnectFailure`. Only after a successful
 * connection does it call `CheckUpdate`, which alone sets `updateStarted_`.
 */
#include "untSplash.h"

#include "ClientHome.h"
#include "OperationCatalogue.h"
#include "QkFuction.h"
#include "UnDM.h"
#include "unConnectSet.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>

#include <stdexcept>

namespace fleet::client {

namespace {

// Builds a QString from a UTF-8 literal; the Chinese texts of this file pass through it.
QString Tr(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Centres the frame, decorations included, on the available area of the window's own screen, or of
// the primary screen when it has none; with no screen at all it does nothing. For a 512 x 300
// frame on a 1920 x 1040 area the top-left lands at (704, 370).
void Centre(QWidget* w) {
    if (const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = w->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        w->move(frame.topLeft());
    }
}

// The connection error as the splash reports it: Chinese first, the system's words after.
QString ConnectFailure(const std::exception& e, const QString& address, quint16 port) {
    // Keeps only the text after the last ": ", so "connect: connection refused" becomes
    // "connection refused"; a text without a colon stays whole.
    QString detail = QString::fromUtf8(e.what());
    const qsizetype colon = detail.lastIndexOf(u": ");
    if (colon >= 0) detail = detail.mid(colon + 2);
    // The usual causes in words the user can act on; the system's text stays for support.
    const struct {
        const char* system;
        const char* chinese;
    } causes[] = {
        {"refused", "服务器未启动或端口不正确"},
        {"not found", "找不到该主机"},
        {"no answer within", "连接超时"},
        {"unreachable", "网络不可达"},
        {"TLS handshake", "加密握手失败，服务器可能未开启加密连接"},
    };
    // Causes are tried in table order and the first case-insensitive substring match wins, so only
    // one Chinese cause is ever added.
    for (const auto& cause : causes) {
        if (detail.contains(QLatin1StringView(cause.system), Qt::CaseInsensitive)) {
            // "connection refused" becomes "服务器未启动或端口不正确：connection refused"; a text matching no
            // cause stays in the system's words alone.
            detail = Tr(cause.chinese) + Tr("：") + detail;
            break;
        }
    }
    // For port 211 the result reads "无法连接到应用服务器 <address>:211（<detail>）".
    return Tr("无法连接到应用服务器 %1:%2（%3）").arg(address).arg(port).arg(detail);
}

} // namespace

// Every position comes from `r`, so the picture follows the rectangle it is given; save and
// restore leave the caller's pen, font and render hints as they were.
void PaintStartPicture(QPainter& p, const QRect& r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(r.topLeft(), r.bottomRight());
    sky.setColorAt(0.0, QColor(0x0b, 0x3c, 0x8c));
    sky.setColorAt(0.6, QColor(0x15, 0x65, 0xc0));
    sky.setColorAt(1.0, QColor(0x1e, 0x88, 0xe5));
    p.fillRect(r, sky);

    // A road running to the horizon, with its centre line.
    const double w = r.width(), h = r.height();
    // The vanishing point sits 78% across and 42% down; in the 512 x 300 splash that is (399.36,
    // 126).
    const QPointF vanish(r.left() + w * 0.78, r.top() + h * 0.42);
    QPainterPath road;
    road.moveTo(vanish.x() - 6, vanish.y());
    road.lineTo(vanish.x() + 6, vanish.y());
    // The road's lower edge runs from 40% to 105% of the width and one pixel below the bottom, so
    // its right side and base are clipped rather than ending inside the picture.
    road.lineTo(r.left() + w * 1.05, r.bottom() + 1);
    road.lineTo(r.left() + w * 0.40, r.bottom() + 1);
    road.closeSubpath();
    QLinearGradient asphalt(vanish, QPointF(vanish.x(), r.bottom()));
    asphalt.setColorAt(0.0, QColor(255, 255, 255, 20));
    asphalt.setColorAt(1.0, QColor(255, 255, 255, 70));
    p.fillPath(road, asphalt);
    QPen dash(QColor(255, 255, 255, 150), 3);
    dash.setDashPattern({4, 4});
    p.setPen(dash);
    // The dashed centre line meets the bottom at 72% of the width, inside the road's base.
    p.drawLine(vanish, QPointF(r.left() + w * 0.72, r.bottom()));

    // Horizon glow, fading out on both sides.
    QLinearGradient glow(QPointF(0, vanish.y() - 40), QPointF(0, vanish.y() + 40));
    glow.setColorAt(0.0, QColor(255, 255, 255, 0));
    glow.setColorAt(0.5, QColor(255, 255, 255, 30));
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    // The glow band is 80 pixels high, centred on the horizon, and its gradient is opaque only in
    // the middle.
    p.fillRect(QRectF(r.left(), vanish.y() - 40, w, 80), glow);

    // Product name.
    QFont title = QApplication::font();
    // Font sizes and text offsets are fixed in pixels from the top-left corner and do not scale
    // with `r`.
    title.setPixelSize(34);
    title.setBold(true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QPointF(r.left() + 32, r.top() + 78), Tr("远驰车队管理系统"));
    QFont sub = QApplication::font();
    sub.setPixelSize(13);
    sub.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(sub);
    p.setPen(QColor(255, 255, 255, 190));
    p.drawText(QPointF(r.left() + 34, r.top() + 104), QStringLiteral("FLEET MANAGEMENT SYSTEM"));
    p.setPen(QPen(QColor(255, 255, 255, 160), 2));
    p.drawLine(QPointF(r.left() + 34, r.top() + 118), QPointF(r.left() + 110, r.top() + 118));
    p.restore();
}

// The fixed size must match the label geometry below: the right label starts at 512 - 34 - 160 =
// 318 so it ends 34 pixels from the right edge. `Centre` runs after `setFixedSize` so it centres
// the final frame.
TfrmSplash::TfrmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(512, 300);
    setWindowTitle(Tr("远驰车队管理系统"));

    const QString labelStyle =
        QStringLiteral("color: rgba(255,255,255,220); background: transparent;");
    // The transparent background lets the painted picture show through the label.
    BerSion = new QLabel(this);
    BerSion->setObjectName(QStringLiteral("BerSion"));
    BerSion->setText(Tr("版本：") + ClientVersion());
    BerSion->setStyleSheet(labelStyle);
    BerSion->setGeometry(34, 262, 220, 22);

    auto* starting = new QLabel(Tr("启动中..."), this);
    starting->setObjectName(QStringLiteral("Label1"));
    starting->setStyleSheet(labelStyle);
    starting->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    starting->setGeometry(512 - 34 - 160, 262, 160, 22);
    Centre(this);
}

void TfrmSplash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintStartPicture(p, rect());
}

bool TfrmSplash::CheckConnect() {
    // Cleared first so a retry after the settings dialog does not keep an earlier true.
    updateStarted_ = false;
    const std::string sysdata = HomeFile(QString::fromUtf16(kSysdataIni));
    try {
        // An empty DBServer ends the check with no message.
        if (QString::fromStdString(ReadIni(sysdata, "Sysdata", "DBServer")).trimmed().isEmpty())
            return false;

        // Any earlier connection is closed before the new attempt.
        DM->Close();
        const QString server =
            QString::fromStdString(ReadIni(sysdata, "Sysdata", "DBServer", "127.0.0.1"));
        bool ok = false;
        // A missing or non-numeric EOption counts as 1, which uses the DBServer text as the
        // address; any other value resolves the name first and stops with the network message when
        // that fails.
        int option = QString::fromStdString(ReadIni(sysdata, "Sysdata", "EOption", "1")).toInt(&ok);
        if (!ok) option = 1;
        QString address = server;
        if (option != 1) {
            std::string resolved;
            if (!ResolveHostAddress(server.trimmed().toStdString(), resolved)) {
                ShowInfo(this, Tr("请查看你的网络是否处于在线状态!"));
                return false;
            }
            address = QString::fromStdString(resolved);
        }

        // A missing or non-numeric DBPort gives 211; a number outside 1 to 65535 is thrown as a
        // plain error, so 70000 shows "端口 70000 无效" through the generic handler.
        int port = QString::fromStdString(ReadIni(sysdata, "Sysdata", "DBPort", "211")).toInt(&ok);
        if (!ok) port = 211;
        try {
            if (port <= 0 || port > 65535)
                throw std::runtime_error(Tr("端口 %1 无效").arg(port).toStdString());
            // The encryption choice is looked up with the configured server text, not the resolved
            // address.
            DM->Connect(address.trimmed(), static_cast<quint16>(port),
                        EncryptedConnection(sysdata, server));
        } catch (const fleet::rpc::RpcError& e) {
            // A refused certificate is said in full: the user has to act on it.
            ShowInfo(this, e.kind() == fleet::rpc::RpcError::Kind::Untrusted
                               ? QString::fromUtf8(e.what())
                               : Tr("连接服务器失败:") +
                                     ConnectFailure(e, address.trimmed(), quint16(port)));
            // `RpcError` is passed to `ConnectFailure` as a std::exception, so it derives from it
            // and must be caught before the generic handler below.
            return false;
        } catch (const std::exception& e) {
            ShowInfo(this,
                     Tr("连接服务器失败:") + ConnectFailure(e, address.trimmed(), quint16(port)));
            return false;
        }

        // The update check does not change the result: a connected client answers true whether or
        // not an update starts.
        CheckUpdate();
        return true;
    } catch (const std::exception&) {
        // Failures outside the connect step, such as reading settings, closing `DM` or resolving
        // the name, end in this generic message.
        ShowInfo(this, Tr("对不起,连接服务器失败,请退出后重试!"));
        return false;
    }
}

// The update version operation answers the version of the files the server hands out; the texts are
// compared as they are, so "1.0" and "1.00" differ.
void TfrmSplash::CheckUpdate() {
    fleet::Variant data(std::string{});
    QString msg;
    // A failed request (-1) skips the update check without a message.
    if (SetDataMsg(op::UpdateVersion, data, msg) == -1) return;
    const QString serverVersion = QString::fromStdString(data.toText());
    const QString localVersion =
        QString::fromStdString(ReadIni(HomeFile(QString::fromUtf16(kSysVersionIni)), "SysConfig",
                                       "versionnumber", "0"))
            .trimmed();
    // The local version defaults to "0" and is trimmed; the server text is compared untrimmed, and
    // a server answer of "0" never offers an update.
    if (serverVersion == localVersion || serverVersion == u"0") return;
    if (!AskYesNo(this, Tr("系统检索到升级文件,是否升级？"))) return;
    const QString updater = QDir(ProgramFolder()).filePath(QStringLiteral("updater"));
    bool started = false;
    if (QFileInfo(updater).isFile()) {
        // The update program finds the client's settings through the same variable.
        QProcess process;
        process.setProgram(updater);
        process.setWorkingDirectory(ProgramFolder());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FLEETCLIENT_HOME"), HomeFolder());
        process.setProcessEnvironment(env);
        // `startDetached` lets the update program keep running after this process ends; when the
        // file is missing or cannot start, `updateStarted_` stays false and start-up continues
        // after the message.
        started = process.startDetached();
    }
    if (started)
        updateStarted_ = true;
    else
        ShowInfo(this, Tr("升级程序不在指定目录,升级失败!"));
}

} // namespace fleet::client
