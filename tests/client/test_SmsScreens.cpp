// The text-message screens against a real server and a gateway on a loopback port: the
// settings dialog saves the account with its password enciphered, shows the gateway's
// answer about it and never the password, and keeps the password when its box is left
// empty; the log shows what the server's sender recorded, by keyword and period.

#include "../ops/FakeSmsGateway.h"
#include "ClientTestSupport.h"

#include "DateEdit.h"
#include "QkGrid.h"
#include "QkPrint.h"

#include "MD5.h"
#include "sms/FrQSendSm.h"
#include "sms/FrSendSet.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace fleet;
using namespace fleet::client;
using namespace fleet::client::test;
using fleet::sms::test::FakeSmsGateway;
using fleet::sms::test::GatewayAction;

namespace {

class SmsScreens : public AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        WriteIni(server.homePath().toStdString() + "/SmsGateway.ini", "Gateway", "URL",
                 gateway.url().toStdString());
    }

    /// The targets the gateway received on `path` ("/mm/", "/tx/").
    QList<QByteArray> targets(const char* path) {
        QList<QByteArray> out;
        for (const QByteArray& t : gateway.targets())
            if (FakeSmsGateway::Path(t) == path) out << t;
        return out;
    }

    static GatewayAction Answer(const QByteArray& target) {
        const bool query = FakeSmsGateway::Path(target) == "/mm/";
        return {GatewayAction::Answer, QByteArray(query ? "100||35" : "100")};
    }
    FakeSmsGateway gateway{&SmsScreens::Answer};
};

TEST_F(SmsScreens, TheSettingsSaveTheAccountAndShowTheGatewaysAnswerButNeverThePassword) {
    {
        TFrSendSet dialog;
        Shot(&dialog, "sms_settings_new");
        EXPECT_EQ(dialog.LMes->text(), QStringLiteral("尚未设置短信账号"));
        EXPECT_TRUE(targets("/mm/").isEmpty()) << "no account, no question to the gateway";
        EXPECT_EQ(dialog.ESendStatus->currentText(), QStringLiteral("启用"));
        EXPECT_EQ(dialog.ESendPass->echoMode(), QLineEdit::Password);
        TypeText(dialog.ESendID, QStringLiteral("corp01"));
        TypeText(dialog.ESendPass, QStringLiteral("s3cret"));
        dialog.ESendStatus->setCurrentIndex(1); // 停用
        dialog.RzBitBtn2->click();
        EXPECT_EQ(dialog.result(), mrOk);
        EXPECT_EQ(messages.last(), QStringLiteral("保存成功！"));
    }
    const QByteArray digest = QByteArray::fromStdString(sMD5::DigestText("s3cret"));
    {
        TFrSendSet dialog;
        Shot(&dialog, "sms_settings_saved");
        EXPECT_EQ(dialog.LMes->text(), QStringLiteral("短信平台答复：35"));
        EXPECT_EQ(dialog.ESendID->text(), QStringLiteral("corp01"));
        EXPECT_EQ(dialog.ESendPass->text(), QString());
        EXPECT_EQ(dialog.ESendStatus->currentText(), QStringLiteral("停用"));
        ASSERT_EQ(targets("/mm/").size(), 1);
        EXPECT_EQ(FakeSmsGateway::RawValue(targets("/mm/")[0], "pwd"), digest);
        // A new name, the password box left empty: the stored password stays.
        dialog.ESendID->clear();
        TypeText(dialog.ESendID, QStringLiteral("corp02"));
        dialog.RzBitBtn2->click();
        EXPECT_EQ(dialog.result(), mrOk);
    }
    {
        TFrSendSet dialog;
        ASSERT_EQ(targets("/mm/").size(), 2);
        EXPECT_EQ(FakeSmsGateway::RawValue(targets("/mm/")[1], "uid"), "corp02");
        EXPECT_EQ(FakeSmsGateway::RawValue(targets("/mm/")[1], "pwd"), digest);
    }
    // A dialog without a name refuses to save.
    {
        TFrSendSet dialog;
        dialog.ESendID->clear();
        dialog.RzBitBtn2->click();
        EXPECT_NE(dialog.result(), mrOk);
        EXPECT_EQ(messages.last(), QStringLiteral("请输入企业ID！"));
    }
}

TEST_F(SmsScreens, TheLogShowsEachMessageWithTheResultTheServerRecorded) {
    {
        TFrSendSet dialog;
        TypeText(dialog.ESendID, QStringLiteral("corp01"));
        TypeText(dialog.ESendPass, QStringLiteral("s3cret"));
        dialog.RzBitBtn2->click();
    }
    RunSql(QStringLiteral(
        "insert into TSendMessage (SMid, JSR, Mobile, Content, Dt, ZT) values "
        "('1', '王科长', '13900000001', '请审批用车申请 A0001', '2024-02-09 09:00:00', 0), "
        "('2', '张敏', '', '您的用车申请已审批', '2024-02-10 10:00:00', 0)"));
    TFrQSendSm log;
    log.RefreshList(QString(), QString());
    ASSERT_EQ(log.ADOQuery1().rowCount(), 2);
    EXPECT_EQ(log.ADOQuery1().text(0, u"说明"), QStringLiteral("等待发送"));

    // The vehicle-use operations wake the server's sender; a refused one too.
    fleet::Variant bad(std::string("no record")), ms;
    EXPECT_EQ(SetDataVar(62, bad, ms), -1);
    ASSERT_TRUE(Eventually([&] {
        log.RefreshList(QString(), QString());
        return log.ADOQuery1().rowCount() == 2 &&
               log.ADOQuery1().text(0, u"说明") != QStringLiteral("等待发送") &&
               log.ADOQuery1().text(1, u"说明") != QStringLiteral("等待发送");
    }));
    Shot(&log, "sms_log");
    EXPECT_EQ(log.ADOQuery1().fieldNames(),
              (QStringList{QStringLiteral("编号"), QStringLiteral("日期"), QStringLiteral("接收人"),
                           QStringLiteral("手机号"), QStringLiteral("短信内容"),
                           QStringLiteral("说明")}));
    EXPECT_EQ(log.ADOQuery1().text(0, u"说明"), QStringLiteral("手机号无效！"));
    EXPECT_EQ(log.ADOQuery1().text(1, u"说明"), QStringLiteral("发送成功"));
    ASSERT_EQ(targets("/tx/").size(), 1);
    EXPECT_EQ(FakeSmsGateway::RawValue(targets("/tx/")[0], "mobile"), "13900000001");

    // It prints through its template with every row and result.
    std::vector<TReportJob> jobs;
    const ReportOutput previous = SetReportOutput([&](const TReportJob& job, bool, QWidget*) {
        jobs.push_back(job);
        if (!qEnvironmentVariableIsEmpty("FLEET_SHOT_DIR"))
            WriteReportPdf(job, QDir(qEnvironmentVariable("FLEET_SHOT_DIR"))
                                    .filePath(job.title + QStringLiteral(".pdf")));
    });
    EXPECT_TRUE(
        QkPrint1().PrintReportFile(false, QStringLiteral("短信发送报表"), *log.cxGrid1, nullptr));
    SetReportOutput(previous);
    ASSERT_EQ(jobs.size(), 1u);
    for (const char16_t* text :
         {u"短信发送报表", u"请审批用车申请 A0001", u"手机号无效！", u"发送成功"})
        EXPECT_TRUE(jobs[0].html.contains(QString::fromUtf16(text)))
            << QString::fromUtf16(text).toStdString();

    // Keyword on recipient and text; the period on the day the message was queued.
    log.EQuery->setText(QStringLiteral("审批用车"));
    log.SbQueryClick();
    EXPECT_EQ(log.ADOQuery1().rowCount(), 1);
    log.EQuery->setText(QStringLiteral("张敏"));
    log.SbQueryClick();
    EXPECT_EQ(log.ADOQuery1().rowCount(), 1);
    log.EQuery->clear();
    log.EBedt->setDate(QDate(2024, 2, 10));
    log.EEndt->setDate(QDate(2024, 2, 10));
    log.SbQueryClick();
    ASSERT_EQ(log.ADOQuery1().rowCount(), 1);
    EXPECT_EQ(log.ADOQuery1().text(0, u"编号"), QStringLiteral("2"));
}

} // namespace
