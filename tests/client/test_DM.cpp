// The data module's wrappers against a real server: answers, and what each does when the
// server is gone (which raise, which answer -1, "-1", 0 or a failed TResultRocerd).

#include "ClientDataset.h"
#include "ClientTestSupport.h"
#include "UnDM.h"
#include "UnLogin.h"

#include <QAction>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace fleet;
using namespace fleet::client;
using namespace fleet::client::test;

namespace {

class DMTest : public ServerTest {};

TEST_F(DMTest, DataModuleIsTheProcessWideOne) {
    EXPECT_EQ(DM, dm.get());
    EXPECT_EQ(ClientVersion(), QStringLiteral("V 9.0"));
    dm.reset();
    EXPECT_EQ(DM, nullptr);
}

TEST_F(DMTest, SignedOutConnectionIsServedOnlyTheStartOperations) {
    // The business date is served before login; HasAuth is refused (-1 denies too).
    Variant data;
    QString msg;
    EXPECT_EQ(SetDataMsg(100, data, msg), 100);
    EXPECT_EQ(QString::fromStdString(data.toText()),
              QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(HasAuth(QStringLiteral("1000"), QStringLiteral("060101")), -1);
    ClientDataset ds;
    EXPECT_THROW(dm->QueryData(QStringLiteral("select 1 as ID"), ds), rpc::RpcError);
    EXPECT_EQ(NewTableId(QStringLiteral("TJY"), false), QStringLiteral("-1"));
}

TEST_F(DMTest, WrappersAfterLogin) {
    ASSERT_EQ(signInAdmin(), 1);
    EXPECT_EQ(LoginUserID, QStringLiteral("1000"));

    ClientDataset ds;
    dm->QueryData(QStringLiteral("select 7 as ID, '京A' as 车牌号, '2024-03-05' as Dt"), ds);
    ASSERT_EQ(ds.rowCount(), 1);
    EXPECT_EQ(ds.intValue(0, u"id"), 7);
    EXPECT_EQ(ds.text(0, u"车牌号"), QStringLiteral("京A"));

    // A statement the server cannot run reaches the caller.
    EXPECT_THROW(dm->QueryData(QStringLiteral("select * from NoSuchTable"), ds), rpc::RpcError);

    bool ok = false;
    EXPECT_GT(NewTableId(QStringLiteral("TJY"), false).toLongLong(&ok), 0);
    EXPECT_TRUE(ok);

    const int granted = HasAuth(QStringLiteral("1000"), QStringLiteral("060101"));
    EXPECT_NE(granted, 0);
    EXPECT_NE(granted, -1);
    EXPECT_TRUE(CheckAuth(QStringLiteral("060101")));
}

TEST_F(DMTest, ExecListStatementReadsStatusCodeAndMessage) {
    ASSERT_EQ(signInAdmin(), 1);
    struct Case {
        QStringList list;
        int status;
        QString code, msg;
    } cases[] = {
        {{QStringLiteral("select 5, ' K1 ', '  保存成功 '")},
         5,
         QStringLiteral("K1"),
         QStringLiteral("保存成功")},
        {{QStringLiteral("select 'abc', 'K', 'M'")}, 1, QStringLiteral("K"), QStringLiteral("M")},
        {{QStringLiteral("select -1, 'K9', '拒绝'")},
         -1,
         QStringLiteral("K9"),
         QStringLiteral("拒绝")},
    };
    for (const Case& c : cases) {
        QStringList list = c.list;
        ExecListStatement(list);
        EXPECT_EQ(ResultRocerd.Status, c.status) << c.list.first().toStdString();
        EXPECT_EQ(ResultRocerd.Code, c.code);
        EXPECT_EQ(ResultRocerd.Msg, c.msg);
    }
    // The list holds the answer lines afterwards.
    QStringList list{QStringLiteral("select 1, 2, 3")};
    ExecListStatement(list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));

    // A short answer and a statement the server refuses both fail the call.
    for (const QString& statement :
         {QStringLiteral("select 1"), QStringLiteral("delete from TZY")}) {
        QStringList l{statement};
        ExecListStatement(l);
        EXPECT_EQ(ResultRocerd.Status, -1) << statement.toStdString();
        EXPECT_TRUE(ResultRocerd.Code.isEmpty());
        EXPECT_TRUE(ResultRocerd.Msg.startsWith(QStringLiteral("操作失败,分析原因:")))
            << ResultRocerd.Msg.toStdString();
    }
}

TEST_F(DMTest, ServerGone) {
    ASSERT_EQ(signInAdmin(), 1);
    server.kill();

    Variant data("x"), ms("y");
    EXPECT_EQ(SetDataVar(100, data, ms), -1);
    EXPECT_EQ(data, Variant("x"));
    EXPECT_FALSE(LastCallError().isEmpty());
    EXPECT_EQ(NewTableId(QStringLiteral("TJY"), false), QStringLiteral("-1"));
    EXPECT_EQ(HasAuth(QStringLiteral("1000"), QStringLiteral("060101")), 0);
    EXPECT_FALSE(CheckAuth(QStringLiteral("060101")));
    QStringList list{QStringLiteral("select 1, 2, 3")};
    ExecListStatement(list);
    EXPECT_EQ(ResultRocerd.Status, -1);
    EXPECT_TRUE(ResultRocerd.Msg.startsWith(QStringLiteral("操作失败,分析原因:")));

    // These two raise; the message text keeps what it held.
    QString msg = QStringLiteral("原文");
    try {
        SetDataMsg(100, data, msg);
        ADD_FAILURE() << "SetDataMsg did not raise";
    } catch (const rpc::RpcError& e) {
        EXPECT_TRUE(e.isTransport());
        EXPECT_TRUE(ErrorText(e).startsWith(QStringLiteral("与应用服务器的连接已中断")));
        // The socket's reason reads in Chinese too.
        EXPECT_TRUE(ErrorText(e).contains(QStringLiteral("连接被拒绝")))
            << ErrorText(e).toStdString();
        EXPECT_FALSE(ErrorText(e).contains(QStringLiteral("refused")))
            << ErrorText(e).toStdString();
    }
    EXPECT_EQ(msg, QStringLiteral("原文"));
    rpc::DataPacket packet;
    EXPECT_THROW(dm->QueryData(QStringLiteral("select 1"), packet), rpc::RpcError);

    // Guarded turns the raise into the error box.
    Messages messages;
    EXPECT_FALSE(Guarded(nullptr, [&] { SetDataMsg(100, data, msg); }));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, QMessageBox::Critical);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("提示"));
}

// The server restarts on its port and home: the session signed in through the login window
// is signed in again by itself; a read is sent again and succeeds, a write is not repeated
// but says that the connection was restored, and the next write goes through.
TEST_F(DMTest, ServerRestartReconnectsSignsInAgainAndSendsWhatWasNotSentYet) {
    {
        TFrmLogin login;
        login.show();
        login.EuserName->setText(QStringLiteral("admin"));
        login.EPWD->clear();
        login.BOK->click();
        ASSERT_EQ(login.result(), mrOk);
    }
    int reconnects = 0;
    QObject::connect(dm.get(), &TDM::Reconnected, [&] { ++reconnects; });
    ClientDataset units;
    ASSERT_NO_THROW(dm->QueryData(QStringLiteral("prTDW_Sel ''"), units));

    ASSERT_TRUE(server.restart()) << server.log().toStdString();
    units.load({});
    ASSERT_NO_THROW(dm->QueryData(QStringLiteral("prTDW_Sel ''"), units));
    EXPECT_TRUE(units.isActive());
    EXPECT_EQ(reconnects, 1);

    ASSERT_TRUE(server.restart()) << server.log().toStdString();
    Record code(TCodeRec);
    code.setInt("OPZT", 1);
    code.setText("ZDCode", "9001");
    code.setText("LB", "DW");
    code.setText("ZDMC", "重连后的单位");
    Variant data;
    RecordToVariant(code, data);
    // The client sees the closed connection before it sends: the write goes once, on the
    // new connection (a connection that breaks while a write is out is not repeated).
    QString msg;
    EXPECT_NO_THROW(SetDataMsg(10, data, msg));
    EXPECT_EQ(reconnects, 2);
    ClientDataset written;
    ASSERT_NO_THROW(dm->QueryData(
        QStringLiteral("select ZDCode from TCode where LB = 'DW' and ZDMC = '重连后的单位'"),
        written));
    EXPECT_EQ(written.rowCount(), 1);
}

TEST(SetEditButtons, FollowsTheFlagByNameWithoutCase) {
    EnsureApp();
    QWidget form;
    auto button = [&](const char* name) {
        auto* b = new QToolButton(&form);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    QToolButton* add = button("sbadd");
    QToolButton* edit = button("SBEDIT");
    QToolButton* save = button("SbSave");
    QToolButton* other = button("SbQuery");
    auto* cancel = new QAction(&form);
    cancel->setObjectName(QStringLiteral("SBCancel"));
    for (bool flag : {false, true}) {
        SetEditButtons(&form, flag);
        EXPECT_EQ(add->isEnabled(), flag);
        EXPECT_EQ(edit->isEnabled(), flag);
        EXPECT_EQ(save->isEnabled(), !flag);
        EXPECT_EQ(cancel->isEnabled(), !flag);
        EXPECT_TRUE(other->isEnabled());
    }
}

TEST(TextToDate, ServerTextsAndDayZero) {
    EXPECT_EQ(TextToDate(QStringLiteral("2024-03-05")), QDate(2024, 3, 5));
    EXPECT_EQ(TextToDate(QStringLiteral("2024/3/5")), QDate(2024, 3, 5));
    EXPECT_EQ(TextToDate(QStringLiteral("2024-02-30")), QDate(1899, 12, 30));
    EXPECT_EQ(TextToDate(QString()), DayZero());
}

} // namespace
