/*
 * A borderless login dialog laid out at fixed pixel positions over a painted start picture. Each
 * time it is shown it fills in the remembered user name. On "登 录" it checks the name and packs a
 * login record (the name and a password digest) and a client-information record into variants. It
 * reopens DM's connection if that connection has dropped, then sends `op::Login` through
 * SetDataVar. A granted answer fills the login globals, hands the sent variants to DM for later
 * re-sign-in, stores the name and closes with mrOk; any failure shows a message and keeps the
 * dialog open.
 */
#include "UnLogin.h"

#include "ClientHome.h"
#include "IniFile.h"
#include "OperationCatalogue.h"
#include "PasswordDigest.h"
#include "QkFuction.h"
#include "QkPrint.h"
#include "UnDM.h"
#include "UnSetData.h"
#include "untSplash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace fleet::client {

namespace {

QString Tr(const char* utf8) {
    return QString::fromUtf8(utf8);
}

std::string ConfigFile() {
    return HomeFile(QString::fromUtf16(kConfigIni));
}

// The section and key under which the last signed-in name is kept in the config file. FormShow
// reads them and BOKClick writes them, so both must use these same two constants.
constexpr std::string_view kUserSection = "用户名:";
constexpr std::string_view kUserKey = "Userlogin";

} // namespace

// The window is frameless and has no title bar, so BCancel is the only built-in way to close it.
// Every child below is placed with absolute geometry, which only fits because the size is fixed at
// 512 x 300.
TFrmLogin::TFrmLogin(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("FrLogin"));
    setWindowTitle(QStringLiteral("用户登录"));
    setFixedSize(512, 300);

    const QString labelStyle =
        QStringLiteral("color: white; background: transparent; font-size: 14px;");
    const QString editStyle = QStringLiteral(
        "QLineEdit { background: rgba(255,255,255,235); color: #1a2a3a; border: 1px solid "
        "rgba(255,255,255,120); border-radius: 4px; padding: 3px 8px; font-size: 14px; }"
        "QLineEdit:focus { border: 1px solid #ffb74d; background: white; }");

    auto* nameLabel = new QLabel(Tr("用户名:"), this);
    nameLabel->setObjectName(QStringLiteral("Label1"));
    nameLabel->setStyleSheet(labelStyle);
    nameLabel->setGeometry(34, 146, 64, 30);
    auto* pwdLabel = new QLabel(Tr("密  码:"), this);
    pwdLabel->setObjectName(QStringLiteral("Label2"));
    pwdLabel->setStyleSheet(labelStyle);
    pwdLabel->setGeometry(34, 186, 64, 30);

    EuserName = new QLineEdit(this);
    EuserName->setObjectName(QStringLiteral("EuserName"));
    EuserName->setMaxLength(200);
    EuserName->setStyleSheet(editStyle);
    EuserName->setGeometry(100, 146, 206, 30);

    EPWD = new QLineEdit(this);
    EPWD->setObjectName(QStringLiteral("EPWD"));
    EPWD->setMaxLength(200);
    EPWD->setEchoMode(QLineEdit::Password);
    EPWD->setStyleSheet(editStyle);
    EPWD->setGeometry(100, 186, 206, 30);

    BOK = new QPushButton(Tr("登 录"), this);
    BOK->setObjectName(QStringLiteral("BOK"));
    BOK->setStyleSheet(QStringLiteral(
        "QPushButton { background: #ff9800; color: white; border: none; border-radius: 4px;"
        " font-size: 14px; font-weight: bold; }"
        "QPushButton:hover { background: #ffa726; } QPushButton:pressed { background: #f57c00; }"));
    BOK->setGeometry(100, 230, 98, 32);
    BCancel = new QPushButton(Tr("退 出"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    BCancel->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: white; border: 1px solid "
                       "rgba(255,255,255,170); border-radius: 4px; font-size: 14px; }"
                       "QPushButton:hover { background: rgba(255,255,255,40); }"));
    BCancel->setGeometry(208, 230, 98, 32);
    // With autoDefault off, Qt's default-button rule does not press a button when Enter is hit in
    // a line edit. The Enter handling is left to the two helpers called below.
    for (QPushButton* b : {BOK, BCancel}) {
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
    }

    BerSion = new QLabel(this);
    BerSion->setObjectName(QStringLiteral("BerSion"));
    BerSion->setStyleSheet(
        QStringLiteral("color: rgba(255,255,255,200); background: transparent; font-size: 12px;"));
    BerSion->setGeometry(34, 272, 200, 20);
    BerSion->setText(Tr("版本：") + ClientVersion());

    EnterMovesFocus(EuserName);
    EnterClicks(EPWD, BOK);
    connect(BOK, &QPushButton::clicked, this, [this] { BOKClick(); });
    connect(BCancel, &QPushButton::clicked, this, [this] { done(mrNo); });

    // Centers the window on the primary screen's available area, excluding task bars. When Qt
    // reports no primary screen, the window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// FormShow runs after the base class has shown the window, so every showing reloads the name and
// resets the focus, not only the first.
void TFrmLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// The whole background comes from PaintStartPicture. The labels are styled with a transparent
// background so the picture shows through them.
void TFrmLogin::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintStartPicture(p, rect());
}

// Any std::exception from reading the file only leaves the name empty. An empty name puts the
// focus on the user-name box; a known name puts it on the password box, so a returning user only
// types the password.
void TFrmLogin::FormShow() {
    QString name;
    try {
        name = QString::fromStdString(ReadIni(ConfigFile(), kUserSection, kUserKey));
    } catch (const std::exception&) {
        name.clear(); // an unreadable file only loses the remembered name
    }
    EuserName->setText(name);
    BerSion->setText(Tr("版本：") + ClientVersion());
    if (name.isEmpty())
        EuserName->setFocus();
    else
        EPWD->setFocus();
}

// Only the name is checked, and only after trimming, so a name made of spaces is refused. An empty
// password passes this check and is sent as its digest.
bool TFrmLogin::CheckErr() {
    if (EuserName->text().trimmed().isEmpty()) {
        ShowInfo(this, Tr("对不起,用户名不能为空！"));
        EuserName->setFocus();
        return false;
    }
    return true;
}

void TFrmLogin::BOKClick() {
    if (!CheckErr()) return;
    Guarded(this, [this] {
        const QString name = EuserName->text().trimmed();
        Record login(TLoginRec);
        login.setText("ZYName", name.toStdString());
        // The record carries only the digest of the password, never the typed text.
        login.setText("Pass", PasswordDigest(EPWD->text().toStdString()));

        Record client(TClientInfoRec);
        client.setText("ComputerName", GetComputerNameText());
        client.setText("ComputerIP", GetLocalAddress());
        client.setText("Version", ClientVersion().toStdString());

        // SetDataVar takes MS and StrList as input and answers through them: StrList is later read
        // as the answer record and MS as a possible error text. The copies below are taken first,
        // so RememberSignIn gets the request as it was sent, not the reply.
        fleet::Variant MS;
        fleet::Variant StrList;
        RecordToVariant(client, MS);
        RecordToVariant(login, StrList);
        const fleet::Variant sentLogin = StrList;
        const fleet::Variant sentClient = MS;

        // A connection lost since the start is opened again: a new one starts signed out,
        // which is what a login needs anyway.
        if (DM && !DM->Connected() && !DM->Address().isEmpty()) {
            try {
                DM->Connect(DM->Address(), DM->Port(), DM->Encrypted());
            } catch (const std::exception&) {
                // SetDataVar reports the failure below.
            }
        }

        // A result of -1 means the login failed. When MS came back as text, that text is the
        // server's message; otherwise LastCallError is shown in a critical box. Either way the
        // focus returns to the name and the dialog stays open.
        if (SetDataVar(op::Login, StrList, MS) == -1) {
            if (MS.isText())
                ShowInfo(this, QString::fromStdString(MS.text()));
            else
                ShowMessage(this,
                            {QMessageBox::Critical, Tr("提示"), LastCallError(), QMessageBox::Ok});
            EuserName->setFocus();
            return;
        }
        Record answer(TLoginRec);
        // A result of 1 from VariantToRecord is taken as an unreadable answer. The dialog stays
        // open, and none of the login globals are set.
        if (VariantToRecord(StrList, answer) == 1) {
            ShowInfo(this, Tr("返回数据失败！"));
            return;
        }
        LoginUserID = QString::fromStdString(answer.text("UserID"));
        // The server's ManageLevel is narrowed to int for LoginManageLevel.
        LoginManageLevel = static_cast<int>(answer.toInt("ManageLevel"));
        LoginUserName = name;
        // To sign in again by itself when the connection is lost and opened again.
        if (DM) DM->RememberSignIn(sentLogin, sentClient);
        QkPrint1().ZDR = name; // the maker on reports
        // The name is written only after a granted login, so a mistyped name is never remembered.
        WriteIni(ConfigFile(), kUserSection, kUserKey, name.toStdString());
        done(mrOk);
    });
}

} // namespace fleet::client
