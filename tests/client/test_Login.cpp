// Login, password change and business date against a real server.

#include "ClientTestSupport.h"
#include "UnLogin.h"
#include "UnSetTime.h"
#include "unChangePWD.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace fleet;
using namespace fleet::client;
using namespace fleet::client::test;

namespace {

// Fixture whose tests run against the server started by ServerTest and use its members server,
// home, dm and signInAdmin; the global LoginUserID is expected to start empty in each test.
class LoginTest : public ServerTest {
protected:
    /// Types into the dialog and presses BOK.
    static void Submit(TFrmLogin& dlg, const QString& name, const QString& password) {
        dlg.EuserName->setText(name);
        dlg.EPWD->setText(password);
        // The click runs the OK handler at once, so callers can check messages, focus and result()
        // right after Submit returns.
        dlg.BOK->click();
    }
};

TEST_F(LoginTest, BlankNameIsRefusedBeforeAnythingIsSent) {
    // With the server gone, any request would show a connection error. Exactly one message with
    // the blank-name text therefore shows that the whitespace-only name is refused on the client
    // side.
    server.kill(); // anything sent would fail with another message
    Messages messages;
    TFrmLogin dlg;
    dlg.show();
    Submit(dlg, QStringLiteral("   "), QStringLiteral("x"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("对不起,用户名不能为空！"));
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("提示"));
    EXPECT_EQ(messages.shown[0].icon, QMessageBox::Information);
    EXPECT_EQ(dlg.result(), mrNone);
    EXPECT_EQ(dlg.focusWidget(), dlg.EuserName);
}

TEST_F(LoginTest, RefusedThenAcceptedAndTheNameIsRemembered) {
    Messages messages;
    {
        TFrmLogin dlg;
        dlg.show();
        // A fresh home directory has no remembered name, so the name field starts empty.
        EXPECT_TRUE(dlg.EuserName->text().isEmpty()); // no Config.ini yet
        EXPECT_EQ(dlg.BerSion->text(), QStringLiteral("版本：V 9.0"));

        Submit(dlg, QStringLiteral("admin"), QStringLiteral("wrong"));
        // The server's refusal text is not pinned here. The test only requires one non-empty
        // message and the dialog left open with both fields intact.
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_FALSE(messages.last().isEmpty());
        EXPECT_EQ(dlg.result(), mrNone);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.EuserName->text(), QStringLiteral("admin"));
        EXPECT_EQ(dlg.EPWD->text(), QStringLiteral("wrong"));
        EXPECT_EQ(dlg.focusWidget(), dlg.EuserName);
        EXPECT_TRUE(LoginUserID.isEmpty());

        // Blanks around the name and an empty password (the fresh administrator).
        Submit(dlg, QStringLiteral("  admin "), QString());
        // The count stays at one, so a successful sign-in shows no message. If it fails, the
        // stream prints the new message. The name "  admin " is expected to be trimmed before it
        // is sent.
        EXPECT_EQ(messages.shown.size(), 1u) << messages.last().toStdString();
        EXPECT_EQ(dlg.result(), mrOk);
    }
    EXPECT_EQ(LoginUserID, QStringLiteral("1000"));
    EXPECT_EQ(LoginUserName, QStringLiteral("admin"));
    // The accepted name is written to the config ini file, which is what lets the next dialog
    // prefill it.
    EXPECT_EQ(home.ini(QString::fromUtf16(kConfigIni), "用户名:", "Userlogin"), "admin");

    TFrmLogin next;
    next.show();
    EXPECT_EQ(next.EuserName->text(), QStringLiteral("admin"));
    // With a remembered name, focus starts in the password field instead of the name field.
    EXPECT_EQ(next.focusWidget(), next.EPWD);
}

TEST_F(LoginTest, LostConnectionShowsTheErrorAndStaysOpen) {
    server.kill();
    Messages messages;
    TFrmLogin dlg;
    dlg.show();
    Submit(dlg, QStringLiteral("admin"), QString());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("与应用服务器的连接已中断")))
        << messages.last().toStdString();
    EXPECT_EQ(dlg.result(), mrNone);
    EXPECT_TRUE(LoginUserID.isEmpty());
}

TEST_F(LoginTest, EnterInThePasswordSignsIn) {
    Messages messages;
    TFrmLogin dlg;
    dlg.show();
    dlg.EuserName->setText(QStringLiteral("admin"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the key press synchronously, and Return in the password field is expected
    // to act like the OK button.
    QCoreApplication::sendEvent(dlg.EPWD, &enter);
    EXPECT_EQ(dlg.result(), mrOk) << messages.last().toStdString();
}

TEST_F(LoginTest, PasswordChange) {
    // signInAdmin is expected to return 1 for an accepted sign-in and -1 for a refusal.
    ASSERT_EQ(signInAdmin(), 1);
    Messages messages;
    TfrmChangePWD dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" 修改密码"));
    dlg.show();

    struct Check {
        QString fresh, confirm, message;
        QLineEdit* focus;
    } checks[] = {
        {QStringLiteral("  "), QStringLiteral(""), QStringLiteral("新密码不能为空!"), dlg.ENewPWD},
        {QStringLiteral("abc"), QStringLiteral("abd"), QStringLiteral("确认密码不正确,请重新输入!"),
         dlg.ENewPWDSet},
    };
    // Clearing before each case makes the single message belong to that case. A blank new password
    // puts focus on ENewPWD, and a mismatch puts it on the confirmation field.
    for (const Check& c : checks) {
        messages.shown.clear();
        dlg.ENewPWD->setText(c.fresh);
        dlg.ENewPWDSet->setText(c.confirm);
        dlg.BOK->click();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.last(), c.message);
        EXPECT_EQ(dlg.focusWidget(), c.focus);
        EXPECT_EQ(dlg.result(), mrNone);
    }

    // A wrong old password: the server's refusal, focus back on the old password.
    messages.shown.clear();
    dlg.EOldPWD->setText(QStringLiteral("nope"));
    dlg.ENewPWD->setText(QStringLiteral("new1"));
    dlg.ENewPWDSet->setText(QStringLiteral("new1"));
    dlg.BOK->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(dlg.result(), mrNone);
    EXPECT_EQ(dlg.focusWidget(), dlg.EOldPWD);

    // Blanks around new password and confirmation do not count.
    messages.shown.clear();
    // An empty old password matches the fresh administrator. " new1" and "new1 " compare equal
    // after trimming, and one message appears on success.
    dlg.EOldPWD->clear();
    dlg.ENewPWD->setText(QStringLiteral(" new1"));
    dlg.ENewPWDSet->setText(QStringLiteral("new1 "));
    dlg.BOK->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(dlg.result(), mrOk) << messages.last().toStdString();

    // The new password signs in on a new connection; the old one no longer does.
    dm->Connect(QStringLiteral("127.0.0.1"), server.port());
    EXPECT_EQ(signInAdmin(""), -1);
    EXPECT_EQ(signInAdmin("new1"), 1);
}

TEST_F(LoginTest, BusinessDateComesFromTheServerAndCanBeChanged) {
    TFrSetTime dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("请确认业务日期"));
    dlg.show();
    const QDate today = QDate::currentDate();
    EXPECT_EQ(BusinessDate, today);
    EXPECT_EQ(dlg.EDt->date(), today);

    // Moving 40 days back and confirming with RzBitBtn2 stores the chosen date into BusinessDate.
    dlg.EDt->setDate(today.addDays(-40));
    dlg.RzBitBtn2->click();
    EXPECT_EQ(dlg.result(), mrOk);
    EXPECT_EQ(BusinessDate, today.addDays(-40));

    // Closed without confirming: the server's date stays.
    TFrSetTime again;
    again.show();
    again.EDt->setDate(today.addDays(5));
    again.reject();
    EXPECT_EQ(BusinessDate, today);
}

TEST_F(LoginTest, BusinessDateWithTheServerGoneShowsTheError) {
    server.kill();
    Messages messages;
    TFrSetTime dlg;
    dlg.show();
    // The dialog asks the server while it is being built, so the error appears without any button
    // being clicked.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, QMessageBox::Critical);
}

} // namespace
