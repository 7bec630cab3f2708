// Text messages against a gateway on a loopback port: the account saved (53) and asked
// about (111) with the gateway's codes, a failing and a silent gateway; the queue sent one
// message at a time with each result recorded, the text in GBK percent-encoding, a gateway
// that does not answer tried a bounded number of times; the sender woken by the vehicle-use
// operations; two senders on one PostgreSQL database sending each message once.

#include "FakeSmsGateway.h"
#include "UserFixture.h"

#include "MD5.h"
#include "PasswordDigest.h"
#include "SmsOperations.h"
#include "SmsSender.h"
#include "TConn.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>

#include <thread>

using namespace fleet;
using namespace fleet::ops::test;
using db::test::S;
using fleet::sms::test::FakeSmsGateway;
using fleet::sms::test::GatewayAction;

namespace {

// A self-signed certificate for 127.0.0.1 (valid until 2126) and its key, made for this test.
const char kCertificate[] = "-----BEGIN CERTIFICATE-----\n"
                            "MIIBjzCCATagAwIBAgIUDMcBjO3h+n7rvVS+aVbIUfdM/wQwCgYIKoZIzj0EAwIw\n"
                            "FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNDE5Mjc0MFoYDzIxMjYxMTIw\n"
                            "MTkyNzQwWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO\n"
                            "PQMBBwNCAASqoBbyiKclAZof7nEpQ+HIFMA4/Th5U2RHgh+gadjRIH6G7IFU00XV\n"
                            "+9sFqmrgT14GUHz+eKsw97yeL+sws9T0o2QwYjAdBgNVHQ4EFgQUxWOuorXlsmLU\n"
                            "QLh1yDTnZdx0gkgwHwYDVR0jBBgwFoAUxWOuorXlsmLUQLh1yDTnZdx0gkgwDwYD\n"
                            "VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0cAMEQC\n"
                            "IGX/dDiZkNacfpunSnwfrjexErXRTPRnUndwqFaYdUt3AiAKd6/M+tp2J+A7VTnQ\n"
                            "wOZOixmEbP8/cXJg97/MK2evhQ==\n"
                            "-----END CERTIFICATE-----\n";
const char kKey[] = "-----BEGIN PRIVATE KEY-----\n"
                    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgdpB85Tlc5ituhqP2\n"
                    "3o9qLtC28kd/QnkVwl8Y6gLYtaehRANCAASqoBbyiKclAZof7nEpQ+HIFMA4/Th5\n"
                    "U2RHgh+gadjRIH6G7IFU00XV+9sFqmrgT14GUHz+eKsw97yeL+sws9T0\n"
                    "-----END PRIVATE KEY-----\n";

GatewayAction Body(const char* body) {
    return {GatewayAction::Answer, QByteArray(body)};
}

class Sms : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        ASSERT_TRUE(home_.isValid());
        ops::TConn::setConnection(testDatabase().settings());
        ops::TConn::setProgramPath(home_.path());
    }

    /// SmsGateway.ini of the home folder.
    void configure(const QString& url, const char* more = "") {
        QFile file(home_.filePath(QStringLiteral("SmsGateway.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Gateway]\nURL=" + url.toUtf8() + "\nConnectSeconds=5\nReadSeconds=1\n" +
                   QByteArray(more));
    }

    /// Operation 53 as the settings dialog sends it: the password enciphered.
    Answer saveAccount(const char* id, const char* password, int status = 1) {
        Record rec(TSendSetRec);
        rec.setText("SendServer", "");
        rec.setText("SendID", id);
        rec.setText("SendNo", "");
        rec.setText("SendPass", *password ? EncipherSetting(password) : std::string());
        rec.setInt("SendStatus", status);
        Variant packed;
        RecordToVariant(rec, packed);
        return call(Variant(53), packed, Variant(""));
    }

    void queue(const QString& id, const QString& name, const QString& mobile, const QString& text,
               const QString& day = QStringLiteral("2026-03-02 08:00:00")) {
        exec(QStringLiteral("insert into TSendMessage (SMid, JSR, Mobile, Content, Dt, ZT) "
                            "values (:S, :N, :M, :T, :D, 0)"),
             {id, name, mobile, text, day});
    }
    /// ZT, Remark and Tries of a message.
    std::tuple<int, QString, int> message(const QString& id) {
        db::ResultSet r = db::Statement(db(), QStringLiteral("select ZT, Remark, Tries from "
                                                             "TSendMessage where SMid = '%1'")
                                                  .arg(id))
                              .open();
        return {r.value(0, 0).toInt(), r.value(0, 1).toString(), r.value(0, 2).toInt()};
    }

    /// A statement on the session's connection (its user counts).
    db::ResultSet select(const QString& text) {
        return db::Statement(session().database(), text).open();
    }

    int sendRound() {
        sms::SmsSender sender([this] {
            return sms::SmsSender::Source{testDatabase().settings(), home_.path()};
        });
        return sender.SendPendingMessages();
    }

    QTemporaryDir home_;
};

TEST_P(Sms, TheAccountQueryAnswersTheGatewaysCodesWithTheAccountOfTheLastSave) {
    FakeSmsGateway gateway([](const QByteArray&) { return Body("100||35"); });
    configure(gateway.url());
    ASSERT_EQ(saveAccount("corp01", "s3cret").OpZT.toText(), "1");

    struct Case {
        GatewayAction action;
        int status;
        const char16_t* text;
    };
    const Case cases[] = {
        {Body("100||35"), 0, u"35"},
        {Body("abc"), 0, u"验证失败"},
        {Body("101||x"), 0, u"验证失败"},
        {Body("102||"), 0, u"短信不足"},
        {Body("110||"), 0, u"禁止频繁单条发送"},
        {Body("114||"), 0, u"账号被锁，10分钟后登录"},
        {Body("117||"), 0, u"绑定IP不正确"},
        {Body("120||"), 0, u"系统升级"},
        {Body("130||余额不详"), 0, u"余额不详"}, // a code outside the table: its text
        {Body("xy|z"), 0, u"失败"},              // not a number: 99
        {Body("100|5"), 0, u"00|5"},             // no "||": from the second character
        {{GatewayAction::Drop, {}}, -1, u"验证失败！"},
        {{GatewayAction::Silence, {}}, -1, u"验证失败！"},
    };
    for (const Case& c : cases) {
        gateway.setDecide([&](const QByteArray&) { return c.action; });
        const Answer a = call(Variant(111));
        EXPECT_EQ(a.OpZT.toInt(), c.status) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(QString::fromStdString(a.MS.toText()), QString::fromUtf16(c.text));
    }
    const QByteArray target = gateway.targets().front();
    EXPECT_EQ(FakeSmsGateway::Path(target), "/mm/");
    EXPECT_EQ(FakeSmsGateway::RawValue(target, "uid"), "corp01");
    EXPECT_EQ(FakeSmsGateway::RawValue(target, "pwd"),
              QByteArray::fromStdString(sMD5::DigestText("s3cret")));

    // A save with the password box untouched keeps the password; the next query uses the
    // new name at once.
    gateway.setDecide([](const QByteArray&) { return Body("100||7"); });
    ASSERT_EQ(saveAccount("corp02", "").OpZT.toText(), "1");
    gateway.clearTargets();
    EXPECT_EQ(call(Variant(111)).MS.toText(), "7");
    ASSERT_EQ(gateway.targets().size(), 1);
    EXPECT_EQ(FakeSmsGateway::RawValue(gateway.targets()[0], "uid"), "corp02");
    EXPECT_EQ(FakeSmsGateway::RawValue(gateway.targets()[0], "pwd"),
              QByteArray::fromStdString(sMD5::DigestText("s3cret")));

    // A client reads the account without its password.
    db::ResultSet stored =
        db::Statement(session().database(), QStringLiteral("prTSenMesg_Sel ")).open();
    EXPECT_EQ(stored.value(0, u"SendID").toString(), QStringLiteral("corp02"));
    EXPECT_EQ(stored.value(0, u"SendPass").toString(), QString());

    // No gateway address: the query fails as an unreachable gateway does.
    configure(QString());
    EXPECT_EQ(call(Variant(111)).OpZT.toInt(), -1);
}

TEST_P(Sms, AnHttpsGatewayIsTrustedOnlyWithAVerifiedCertificate) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(QByteArray(kCertificate)));
    tls.setPrivateKey(QSslKey(QByteArray(kKey), QSsl::Ec));
    FakeSmsGateway gateway([](const QByteArray&) { return Body("100||35"); }, 0, tls);
    ASSERT_TRUE(gateway.url().startsWith(QStringLiteral("https://")));
    ASSERT_EQ(saveAccount("corp01", "s3cret").OpZT.toText(), "1");

    // A certificate nobody vouches for: no answer, and the account and digest never sent.
    configure(gateway.url());
    const Answer refused = call(Variant(111));
    EXPECT_EQ(refused.OpZT.toInt(), -1);
    EXPECT_EQ(refused.MS.toText(), S(u"验证失败！").toStdString());
    EXPECT_TRUE(gateway.targets().isEmpty());

    // The office's own authority named in CaFile (relative to the home folder).
    QFile ca(home_.filePath(QStringLiteral("gateway-ca.pem")));
    ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
    ca.write(kCertificate);
    ca.close();
    configure(gateway.url(), "CaFile=gateway-ca.pem\n");
    const Answer trusted = call(Variant(111));
    EXPECT_EQ(trusted.OpZT.toInt(), 0);
    EXPECT_EQ(trusted.MS.toText(), "35");
    EXPECT_EQ(gateway.targets().size(), 1);
}

TEST_P(Sms, OnlyTheHoldersOfTheSmsScreensSaveOrQueryTheAccount) {
    addUser(QStringLiteral("2001"), S(u"王五"), "pw");
    session().signIn(QStringLiteral("2001"), 3);
    const Answer saved = saveAccount("corp01", "s3cret");
    EXPECT_EQ(saved.OpZT.toInt(), -1);
    EXPECT_EQ(call(Variant(111)).OpZT.toInt(), -1);
    EXPECT_EQ(select(QStringLiteral("select count(*) from TSendSet")).value(0, 0).toInt(), 0);
}

TEST_P(Sms, QueuedMessagesAreSentOneByOneAndEachResultIsRecorded) {
    // The gateway answers by mobile number.
    FakeSmsGateway gateway([](const QByteArray& target) {
        const QByteArray mobile = FakeSmsGateway::RawValue(target, "mobile");
        if (mobile == "13900000001") return Body("100");
        if (mobile == "13900000002") return Body("xyz");
        if (mobile == "13900000003") return Body("102");
        return Body("130");
    });
    configure(gateway.url());
    ASSERT_EQ(saveAccount("corp01", "s3cret").OpZT.toText(), "1");
    queue(QStringLiteral("1"), S(u"张三"), QStringLiteral(" 13900000001 "), S(u" 车 "));
    queue(QStringLiteral("2"), S(u"李四"), QStringLiteral("13900000002"), S(u"请审批 A1"));
    queue(QStringLiteral("3"), S(u"王五"), QStringLiteral("13900000003"), S(u"x"));
    queue(QStringLiteral("4"), S(u"赵六"), QStringLiteral("13900000004"), S(u"y"));
    queue(QStringLiteral("5"), S(u"无号"), QStringLiteral("  "), S(u"y"));
    queue(QStringLiteral("6"), S(u"无文"), QStringLiteral("13900000006"), QStringLiteral(" "));

    EXPECT_EQ(sendRound(), 6);
    EXPECT_EQ(message(QStringLiteral("1")), std::make_tuple(1, S(u"发送成功"), 0));
    EXPECT_EQ(message(QStringLiteral("2")), std::make_tuple(1, S(u"发送失败"), 0));
    EXPECT_EQ(message(QStringLiteral("3")), std::make_tuple(1, S(u"短信不足"), 0));
    EXPECT_EQ(message(QStringLiteral("4")), std::make_tuple(1, S(u"发送失败(网关代码130)"), 0));
    EXPECT_EQ(message(QStringLiteral("5")), std::make_tuple(1, S(u"手机号无效！"), 0));
    EXPECT_EQ(message(QStringLiteral("6")), std::make_tuple(1, S(u"缺少短信内容！"), 0));

    const QList<QByteArray> targets = gateway.targets();
    ASSERT_EQ(targets.size(), 4); // nothing sent without a number or a text
    EXPECT_EQ(FakeSmsGateway::Path(targets[0]), "/tx/");
    EXPECT_EQ(FakeSmsGateway::RawValue(targets[0], "uid"), "corp01");
    EXPECT_EQ(FakeSmsGateway::RawValue(targets[0], "pwd"),
              QByteArray::fromStdString(sMD5::DigestText("s3cret")));
    EXPECT_EQ(FakeSmsGateway::RawValue(targets[0], "mobile"), "13900000001");
    EXPECT_EQ(FakeSmsGateway::RawValue(targets[0], "content"), "%B3%B5");
    // GBK for the Chinese; letters and digits arrive as themselves (an encoded unreserved
    // character is the same character to every HTTP peer, and Qt sends it so).
    EXPECT_EQ(FakeSmsGateway::RawValue(targets[1], "content"), "%C7%EB%C9%F3%C5%FA%20A1");

    // An empty queue: nothing sent, nothing written.
    const QVariant before =
        select(QStringLiteral("select max(FSDT) from TSendMessage")).value(0, 0);
    gateway.clearTargets();
    EXPECT_EQ(sendRound(), 0);
    EXPECT_TRUE(gateway.targets().isEmpty());
    EXPECT_EQ(select(QStringLiteral("select max(FSDT) from TSendMessage")).value(0, 0), before);

    // The log: newest first, keyword on recipient and text, a period on the queueing day.
    queue(QStringLiteral("7"), S(u"张三"), QStringLiteral("13900000001"), S(u"明天出车"),
          QStringLiteral("2026-03-05 09:00:00"));
    db::ResultSet log = select(QStringLiteral("prQSendSm_Sel '','2026-03-01','2026-03-31'"));
    ASSERT_EQ(log.rowCount(), 7);
    EXPECT_EQ(log.columnNames(), (QStringList{S(u"编号"), S(u"日期"), S(u"接收人"), S(u"手机号"),
                                              S(u"短信内容"), S(u"说明")}));
    EXPECT_EQ(log.value(0, u"编号").toString(), QStringLiteral("7"));
    EXPECT_EQ(log.value(0, u"说明").toString(), S(u"等待发送"));
    EXPECT_EQ(select(QStringLiteral("prQSendSm_Sel '张三','',''")).rowCount(), 2);
    EXPECT_EQ(select(QStringLiteral("prQSendSm_Sel '审批','',''")).rowCount(), 1);
    EXPECT_EQ(select(QStringLiteral("prQSendSm_Sel '','2026-03-03','2026-03-31'")).rowCount(), 1);
}

TEST_P(Sms, WhileTextMessagesAreSwitchedOffNothingIsSentAndTheQueueIsRecordedSo) {
    FakeSmsGateway gateway([](const QByteArray&) { return Body("100"); });
    configure(gateway.url());
    ASSERT_EQ(saveAccount("corp01", "s3cret", 0).OpZT.toText(), "1"); // 停用
    queue(QStringLiteral("1"), S(u"张三"), QStringLiteral("13900000001"), S(u"a"));
    EXPECT_EQ(sendRound(), 0);
    EXPECT_EQ(message(QStringLiteral("1")), std::make_tuple(1, S(u"短信已停用，未发送"), 0));
    EXPECT_TRUE(gateway.targets().isEmpty());
    // Switched on again: what is queued from then on goes.
    ASSERT_EQ(saveAccount("corp01", "", 1).OpZT.toText(), "1");
    queue(QStringLiteral("2"), S(u"张三"), QStringLiteral("13900000001"), S(u"b"));
    EXPECT_EQ(sendRound(), 1);
    EXPECT_EQ(message(QStringLiteral("2")), std::make_tuple(1, S(u"发送成功"), 0));
}

TEST_P(Sms, AMessageTheGatewayNeverAnswersIsTriedAGivenNumberOfTimesThenRecordedAsFailed) {
    FakeSmsGateway gateway([](const QByteArray&) {
        return GatewayAction{GatewayAction::Drop, {}};
    });
    configure(gateway.url(), "Attempts=3\n");
    ASSERT_EQ(saveAccount("corp01", "s3cret").OpZT.toText(), "1");
    queue(QStringLiteral("1"), S(u"张三"), QStringLiteral("13900000001"), S(u"a"));
    queue(QStringLiteral("2"), S(u"李四"), QStringLiteral("13900000002"), S(u"b"),
          QStringLiteral("2026-03-02 09:00:00"));

    // A round ends at the first message not answered: the gateway is away.
    EXPECT_EQ(sendRound(), 0);
    EXPECT_EQ(message(QStringLiteral("1")), std::make_tuple(0, QString(), 1));
    EXPECT_EQ(message(QStringLiteral("2")), std::make_tuple(0, QString(), 0));
    EXPECT_EQ(sendRound(), 0);
    EXPECT_EQ(message(QStringLiteral("1")), std::make_tuple(0, QString(), 2));

    // A silent gateway counts as well; the third attempt is the last.
    gateway.setDecide([](const QByteArray&) { return GatewayAction{GatewayAction::Silence, {}}; });
    EXPECT_EQ(sendRound(), 1);
    EXPECT_EQ(message(QStringLiteral("1")), std::make_tuple(1, S(u"网络出错!"), 2));
    EXPECT_EQ(message(QStringLiteral("2")), std::make_tuple(0, QString(), 1));

    // Back again: the rest goes.
    gateway.setDecide([](const QByteArray&) { return Body("100"); });
    EXPECT_EQ(sendRound(), 1);
    EXPECT_EQ(message(QStringLiteral("2")), std::make_tuple(1, S(u"发送成功"), 1));
}

TEST_P(Sms, TheVehicleUseOperationsWakeTheServersSender) {
    FakeSmsGateway gateway([](const QByteArray&) { return Body("100"); });
    configure(gateway.url(), "PollSeconds=3600\n");
    ASSERT_EQ(saveAccount("corp01", "s3cret").OpZT.toText(), "1");
    sms::SmsSender& sender = ops::ProcessSmsSender();
    ops::StartSmsSender();

    // Each message is queued after the sender's first round may have looked; only the
    // operation's wake makes it go before the next poll, an hour away.
    int number = 0;
    for (int op : {62, 63}) {
        const QString id = QString::number(++number);
        queue(id, S(u"张三"), QStringLiteral("1390000000") + id, S(u"a"));
        // Even a request the server refuses wakes it (its record here is not one).
        const Answer a = call(Variant(op), Variant(std::string("no record")));
        EXPECT_EQ(a.OpZT.toInt(), -1);
        for (;;) {
            const std::uint64_t ended = sender.rounds();
            if (std::get<0>(message(id)) != 0) break;
            ASSERT_TRUE(sender.waitForRounds(ended + 1, std::chrono::seconds(60))) << op;
        }
        EXPECT_EQ(message(id), std::make_tuple(1, S(u"发送成功"), 0));
    }
    ops::StopSmsSender();
    EXPECT_EQ(gateway.targets().size(), 2);
}

TEST_P(Sms, TwoServersOnOneDatabaseSendEachMessageOnce) {
    if (GetParam() == db::Engine::SQLite)
        GTEST_SKIP() << "one server per SQLite database: no second sender to race";
    FakeSmsGateway gateway([](const QByteArray&) { return Body("100"); }, 2);
    configure(gateway.url());
    ASSERT_EQ(saveAccount("corp01", "s3cret").OpZT.toText(), "1");
    const int count = 40;
    for (int i = 0; i < count; ++i)
        queue(QString::number(100 + i), S(u"张三"), QString::number(13900000100LL + i),
              QStringLiteral("m%1").arg(i));
    int sent[2] = {0, 0};
    std::thread first([&] { sent[0] = sendRound(); });
    std::thread second([&] { sent[1] = sendRound(); });
    first.join();
    second.join();
    EXPECT_EQ(sent[0] + sent[1], count);
    QSet<QByteArray> mobiles;
    for (const QByteArray& target : gateway.targets())
        mobiles.insert(FakeSmsGateway::RawValue(target, "mobile"));
    EXPECT_EQ(gateway.targets().size(), count);
    EXPECT_EQ(mobiles.size(), count);
    EXPECT_EQ(select(QStringLiteral("select count(*) from TSendMessage where ZT = 1 and "
                                    "Remark = '发送成功'"))
                  .value(0, 0)
                  .toInt(),
              count);
}

FLEET_DB_TEST_ENGINES(Sms);

} // namespace
