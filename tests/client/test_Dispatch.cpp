// Vehicle use end to end through the client's screens against a real server: a vehicle sent
// out through the dispatch dialog leaves the dispatch vehicle list and cannot go out twice,
// the return dialog reads the open order and refuses an odometer below the departure, the
// dispatch centre and the trip records list the order, the order form previews with its
// fields, a deleted order puts the vehicle back; a flow designed in the wizard, a request
// along it, signed step by step in the approval screen until it is approved and dispatched.

#include "ClientTestSupport.h"
#include "DateEdit.h"
#include "FrQuery.h"
#include "LookupEdit.h"
#include "ModuleScreens.h"
#include "QkGrid.h"
#include "QkPrint.h"
#include "QkStringGrid.h"
#include "ValueCombo.h"
#include "common/PickerCatalogue.h"
#include "dispatch/DispatchKit.h"
#include "dispatch/FrCLPC.h"
#include "dispatch/FrCLPCCC_ADD.h"
#include "dispatch/FrCLSC.h"
#include "dispatch/FrCLSP.h"
#include "dispatch/FrCLSQ.h"
#include "dispatch/FrJCHJ.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace fleet;
using namespace fleet::client;
using namespace fleet::client::test;

namespace {

class DispatchTest : public AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        LoginUserName = QStringLiteral("admin");
        RegisterModuleScreens();
        qputenv("FLEETCLIENT_REPORTS", FLEET_SOURCE_DIR "/packaging/report");
        ASSERT_TRUE(PrepareHomeFolder());
        qunsetenv("FLEETCLIENT_REPORTS");
        QkPrint1().RepPath = home.path(QStringLiteral("Report/"));
        QkPrint1().ZDR = QStringLiteral("admin");
        previousOutput_ = SetReportOutput([this](const TReportJob& job, bool preview, QWidget*) {
            jobs.push_back({job, preview});
        });
    }
    void TearDown() override {
        SetReportOutput(previousOutput_);
        AdminTest::TearDown();
    }

    /// The plates the dispatch dialog's vehicle list offers.
    static QStringList DispatchablePlates() {
        TFrQuery picker;
        ConfigurePicker(picker, Picker::DispatchVehicle);
        picker.SbrefreshClick();
        QStringList plates;
        for (int r = 0; r < picker.ADOQuery1().rowCount(); ++r)
            plates << picker.ADOQuery1().text(r, 0).trimmed();
        return plates;
    }

    /// Fills and sends the dispatch dialog for a plate typed and looked up by Enter; the
    /// dialog's result.
    int Dispatch(TFrCLPCCC_ADD& d, const QString& plate, const QString& driver) {
        d.EPCCL->setText(plate);
        d.EPCCL->EnterKey();
        d.EPCSJ->setText(driver);
        d.EYCR->setText(QStringLiteral("王科长"));
        d.EYCBeTi->setTime(QTime(8, 30));
        d.EYCMDD->setText(QStringLiteral("首都机场"));
        d.EYCYY->setPlainText(QStringLiteral("接送客户"));
        d.Eispreview->setChecked(false);
        d.SbSave->click();
        return d.result();
    }

    struct Job {
        TReportJob job;
        bool preview;
    };
    std::vector<Job> jobs;

private:
    ReportOutput previousOutput_;
};

TEST_F(DispatchTest, DispatchAndReturnOfAVehicle) {
    const QString car = AddVehicle(QStringLiteral("京A10001"));
    AddVehicle(QStringLiteral("京A10002"));
    ASSERT_TRUE(DispatchablePlates().contains(QStringLiteral("京A10001")));

    QString order;
    {
        TFrCLPCCC_ADD d;
        d.EditMode = 1;
        EXPECT_EQ(d.EPCR->text(), QStringLiteral("admin")); // the dispatcher
        EXPECT_EQ(d.EYCBedt->date(), QDate(2024, 2, 10));   // the business date
        d.EPCSJ->setText(QStringLiteral("张师傅"));
        // Checks in order: the plate first, then the driver.
        d.EPCSJ->clear();
        d.SbSave->click();
        EXPECT_EQ(messages.last(), QStringLiteral("车牌号不能为空!"));
        d.EPCCL->setText(QStringLiteral("京A10001"));
        d.SbSave->click();
        EXPECT_EQ(messages.last(), QStringLiteral("驾驶员不能为空!"));
        d.EYCBedt->setText(QStringLiteral("2024-13-40"));
        d.EPCSJ->setText(QStringLiteral("张师傅"));
        d.SbSave->click();
        EXPECT_EQ(messages.last(), QStringLiteral("用车时间无效!"));
        d.EYCBedt->setDate(QDate(2024, 2, 10));
        ASSERT_EQ(Dispatch(d, QStringLiteral("京A10001"), QStringLiteral("张师傅")), mrOk)
            << messages.last().toStdString();
        order = d.OrderCode();
    }
    ASSERT_FALSE(order.isEmpty());
    EXPECT_TRUE(jobs.empty()); // no preview asked: the server's message instead
    // Out: not offered again, and a second dispatch of it is refused with the dialog open.
    EXPECT_FALSE(DispatchablePlates().contains(QStringLiteral("京A10001")));
    EXPECT_TRUE(DispatchablePlates().contains(QStringLiteral("京A10002")));
    {
        TFrCLPCCC_ADD d;
        d.EditMode = 1;
        d.EPCCL->setText(QStringLiteral("京A10001")); // typed: the list no longer has it
        d.EPCSJ->setText(QStringLiteral("李师傅"));
        d.Eispreview->setChecked(false);
        messages.shown.clear();
        d.SbSave->click();
        EXPECT_NE(d.result(), mrOk);
        EXPECT_EQ(messages.texts().size(), 1);
    }

    // The dispatch centre: the order among the day's orders and the vehicles still out.
    {
        TFrCLPC centre;
        ASSERT_TRUE(centre.RefreshList(order));
        EXPECT_EQ(centre.CurrentOrder(), order);
        const ClientDataset& upper = centre.cxGrid2->dataset();
        EXPECT_EQ(upper.text(centre.cxGrid2->currentSourceRow(), u"状态"), QStringLiteral("出车"));
        centre.RBOut->click();
        EXPECT_EQ(centre.cxGrid1->dataset().locate(u"编号", order) >= 0, true);
    }

    // The return: the open order read whole; an odometer below the departure is refused.
    {
        TFrCLPCSC_ADD d;
        d.EditMode = 3;
        ASSERT_TRUE(d.LoadOpenOrderOf(car));
        EXPECT_EQ(d.EPCCL->text(), QStringLiteral("京A10001"));
        EXPECT_TRUE(d.EPCCL->isReadOnly());
        EXPECT_EQ(d.EPCSJ->text(), QStringLiteral("张师傅"));
        EXPECT_EQ(d.EYCMDD->text(), QStringLiteral("首都机场"));
        EXPECT_EQ(d.EYCBeTi->time(), QTime(8, 30));
        EXPECT_EQ(d.ESCDT->date(), QDate(2024, 2, 10));
        EXPECT_EQ(d.ESCR->text(), QStringLiteral("admin"));
        // Back before it left: refused.
        d.ESCDT->setDate(QDate(2024, 2, 9));
        d.Eispreview->setChecked(false);
        d.SbSave->click();
        EXPECT_EQ(messages.last(), QStringLiteral("收车日期不能早于用车时间!"));
        d.ESCDT->setDate(QDate(2024, 2, 10));
        d.ESCTI->setTime(QTime(17, 45));
        d.ESCBeLC->setValue(12000);
        d.ESCEnLC->setValue(11990);
        d.Eispreview->setChecked(false);
        d.SbSave->click();
        EXPECT_EQ(messages.last(), QStringLiteral("收车里程数无效(应大于出车里程数)!"));
        EXPECT_NE(d.result(), mrOk);
        d.ESCEnLC->setValue(12150);
        d.ESCZCJE->setValue(35.5);
        d.SbSave->click();
        ASSERT_EQ(d.result(), mrOk) << messages.last().toStdString();
    }
    EXPECT_TRUE(DispatchablePlates().contains(QStringLiteral("京A10001")));
    {
        // Back: the centre neither changes nor returns it again.
        TFrCLPC centre;
        ASSERT_TRUE(centre.RefreshList(order));
        ASSERT_EQ(centre.CurrentOrder(), order);
        centre.SbReturn->click();
        EXPECT_EQ(messages.last(), QStringLiteral("该派车单已收车，不能重复收车！"));
        centre.SbEdit->click();
        EXPECT_EQ(messages.last(), QStringLiteral("该派车单已收车，请在出车记录中修改！"));
    }
    {
        TFrCLPCSC_ADD d;
        messages.shown.clear();
        EXPECT_FALSE(d.LoadOpenOrderOf(car));
        EXPECT_EQ(messages.last(), QStringLiteral("无用车派车单据!"));
    }

    // The trip records: the returned trip with its distance and cost.
    TFrCLSC trips;
    ASSERT_TRUE(trips.RefreshList({}, order));
    EXPECT_EQ(CurrentText(trips, u"编号"), order);
    EXPECT_EQ(CurrentText(trips, u"行驶里程"), QStringLiteral("150"));
    EXPECT_EQ(trips.ADOQuery1().doubleValue(trips.cxGrid1->currentSourceRow(), u"支出费用"), 35.5);
    trips.EPCCL->setText(QStringLiteral("京A10002"));
    trips.SbQueryClick();
    EXPECT_EQ(trips.ADOQuery1().rowCount(), 0);
}

TEST_F(DispatchTest, PreviewShowsTheOrderFormAndTheSettingIsKept) {
    AddVehicle(QStringLiteral("京B20001"));
    TFrCLPCCC_ADD d;
    d.EditMode = 1;
    EXPECT_TRUE(d.Eispreview->isChecked()); // "True" when the file has no setting
    d.Eispreview->click();
    EXPECT_EQ(home.ini(QStringLiteral("ClientSet.ini"), "Print", "ispreview_4"), "False");
    d.Eispreview->click();
    EXPECT_EQ(home.ini(QStringLiteral("ClientSet.ini"), "Print", "ispreview_4"), "True");

    d.EPCCL->setText(QStringLiteral("京B20001"));
    d.EPCCL->EnterKey();
    d.EPCSJ->setText(QStringLiteral("赵师傅"));
    d.EYCMDD->setText(QStringLiteral("市政府"));
    messages.shown.clear();
    d.SbSave->click();
    ASSERT_EQ(d.result(), mrOk) << messages.last().toStdString();
    // The form in place of the message.
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].preview);
    if (const QString dir = qEnvironmentVariable("FLEET_SHOT_DIR"); !dir.isEmpty())
        WriteReportPdf(jobs[0].job, dir + QStringLiteral("/order_form.pdf"));
    for (const QString& s :
         {QStringLiteral("车辆出车单"), d.OrderCode(), QStringLiteral("京B20001"),
          QStringLiteral("赵师傅"), QStringLiteral("市政府"), QStringLiteral("制单人:admin")})
        EXPECT_TRUE(jobs[0].job.html.contains(s)) << s.toStdString();

    // Without the preview, the message; the departure sheet printed when the system
    // parameter asks for it.
    AddVehicle(QStringLiteral("京B20002"));
    SysParams.SysCGPrint = true;
    {
        TFrCLPCCC_ADD second;
        second.EditMode = 1;
        messages.shown.clear();
        ASSERT_EQ(Dispatch(second, QStringLiteral("京B20002"), QStringLiteral("钱师傅")), mrOk);
        EXPECT_EQ(messages.texts().size(), 1);
        ASSERT_EQ(jobs.size(), 2u);
        EXPECT_FALSE(jobs[1].preview);
        EXPECT_TRUE(jobs[1].job.html.contains(QStringLiteral("京B20002")));
    }

    // The dispatch centre's 删除 puts the vehicle back.
    TFrCLPC centre;
    ASSERT_TRUE(centre.RefreshList(d.OrderCode()));
    messages.questionAnswer = QMessageBox::Yes;
    centre.Sbdelete->click();
    EXPECT_TRUE(DispatchablePlates().contains(QStringLiteral("京B20001")));
    EXPECT_EQ(centre.cxGrid2->dataset().locate(u"编号", d.OrderCode()), -1);
}

TEST_F(DispatchTest, StatusBoardEntryPointsAndTripsEnteredAfterwards) {
    const QString car = AddVehicle(QStringLiteral("京D40001"));
    // The board's dispatch of a vehicle: its plate filled in.
    {
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrCLPCCC_ADD*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->EPCCL->text(), QStringLiteral("京D40001"));
            d->EPCSJ->setText(QStringLiteral("周师傅"));
            d->Eispreview->setChecked(false);
            d->SbSave->click();
        }});
        EXPECT_EQ(OpenDispatchForVehicle(nullptr, car), mrOk) << messages.last().toStdString();
    }
    // The board's return of that vehicle: its open order.
    {
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrCLPCSC_ADD*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->EPCSJ->text(), QStringLiteral("周师傅"));
            d->ESCEnLC->setValue(d->ESCBeLC->value()); // it did not move: accepted
            d->ESCTI->setTime(QTime(23, 59));
            d->Eispreview->setChecked(false);
            d->SbSave->click();
        }});
        EXPECT_EQ(OpenReturnForVehicle(nullptr, car), mrOk) << messages.last().toStdString();
    }
    EXPECT_EQ(OpenReturnForVehicle(nullptr, car), mrNo);
    EXPECT_EQ(messages.last(), QStringLiteral("无用车派车单据!"));

    // A whole trip entered afterwards, then corrected, through the trip records.
    TFrCLSC trips;
    {
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrCLSC_ADD*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_FALSE(d->EPCCL->isReadOnly());
            d->EPCCL->setText(QStringLiteral("京D40001"));
            d->EPCCL->EnterKey();
            EXPECT_FALSE(d->EPCCL->HelpKeyword().isEmpty());
            d->EPCSJ->setText(QStringLiteral("吴师傅"));
            d->EYCBedt->setDate(QDate(2024, 2, 3));
            d->EYCBeTi->setTime(QTime(8, 0));
            d->ESCDT->setDate(QDate(2024, 2, 3));
            d->ESCTI->setTime(QTime(18, 0));
            d->ESCBeLC->setValue(500);
            d->ESCEnLC->setValue(620);
            d->Eispreview->setChecked(false);
            d->SbSave->click();
        }});
        trips.SbAdd->click();
    }
    const QString trip = CurrentText(trips, u"编号");
    ASSERT_FALSE(trip.isEmpty()) << messages.last().toStdString();
    EXPECT_EQ(CurrentText(trips, u"驾驶员"), QStringLiteral("吴师傅"));
    EXPECT_EQ(CurrentText(trips, u"行驶里程"), QStringLiteral("120"));
    EXPECT_TRUE(DispatchablePlates().contains(QStringLiteral("京D40001"))); // not out
    {
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrCLSC_ADD*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->EditMode, 2);
            EXPECT_EQ(d->OrderCode(), trip);
            EXPECT_EQ(d->ESCEnLC->value(), 620);
            d->ESCEnLC->setValue(650);
            d->SbSave->click();
        }});
        trips.SbEdit->click();
    }
    EXPECT_EQ(CurrentText(trips, u"编号"), trip);
    EXPECT_EQ(CurrentText(trips, u"行驶里程"), QStringLiteral("150"));
}

TEST_F(DispatchTest, RequestSignedAlongItsFlowIsDispatched) {
    AddVehicle(QStringLiteral("京C30001"));
    // A flow of two steps through the wizard: any one signer, then every signer.
    TFrJCHJ flows;
    {
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrJCLCXD*>(w);
            ASSERT_NE(d, nullptr);
            d->RBClick(2);
            EXPECT_EQ(messages.last(), QStringLiteral("流程名称不能为空!"));
            d->EMC->setText(QStringLiteral("一般用车"));
            d->RBClick(2);
            EXPECT_TRUE(d->RBAdd->isEnabled());
            d->SG1->setCells(1, 1, QStringLiteral("部门审核"));
            d->SG1->setCells(3, 1, QStringLiteral("admin"));
            d->SG1->setCells(1, 2, QStringLiteral("车队批准"));
            d->SG1->setCells(2, 2, QStringLiteral("指定人签字"));
            d->SG1->setCells(4, 2, QStringLiteral("2"));
            d->SG1->setCells(3, 2, QStringLiteral("admin"));
            d->RBClick(3);
        }});
        flows.SbAdd->click();
    }
    ASSERT_EQ(flows.ADOQuery1().rowCount(), 3) << messages.last().toStdString();
    EXPECT_EQ(flows.ADOQuery1().text(2, u"签字类型"), QStringLiteral("指定人签字"));

    // The request along it.
    TFrCLSQ requests;
    {
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrCLSQAdd*>(w);
            ASSERT_NE(d, nullptr);
            d->ESQLC->setCurrentIndex(d->ESQLC->findText(QStringLiteral("一般用车")));
            d->EBedt->setDate(QDate(2024, 2, 12));
            d->EBeTi->setTime(QTime(9, 0));
            d->EEndt->setDate(QDate(2024, 2, 11));
            d->SbSave->click();
            EXPECT_EQ(messages.last(), QStringLiteral("预计用车结束时间不能早于开始时间!"));
            d->EEndt->setDate(QDate(2024, 2, 12));
            d->EEnTI->setTime(QTime(17, 0));
            d->ESQDD->setText(QStringLiteral("国展中心"));
            d->ESQYY->setPlainText(QStringLiteral("参加展会"));
            d->SbSave->click();
        }});
        requests.SbAdd->click();
    }
    const QString request = CurrentText(requests, u"编号");
    ASSERT_FALSE(request.isEmpty()) << messages.last().toStdString();
    EXPECT_EQ(CurrentText(requests, u"状态"), QStringLiteral("审批中"));
    // Not yet approved: no dispatch.
    requests.ActionButton(QStringLiteral("SbDispatch"))->click();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("审批通过后才能派车")));

    // The approval screen: the request waits for admin, with its flow.
    TFrCLSP approval;
    ASSERT_TRUE(approval.RefreshList());
    ASSERT_EQ(approval.CurrentRequest(), request);
    ASSERT_EQ(approval.cxGridFlow->dataset().rowCount(), 2);
    EXPECT_EQ(approval.cxGridFlow->dataset().text(0, u"步骤状态"), QStringLiteral("当前步骤"));
    messages.questionAnswer = QMessageBox::Yes;
    approval.Sign(2); // refusing needs a reason
    EXPECT_EQ(messages.last(), QStringLiteral("请填写拒绝的理由!"));
    approval.EYJ->setPlainText(QStringLiteral("同意，注意安全"));
    approval.Sign(1);
    // Step 1 done by one of its signers; step 2 waits for admin.
    ASSERT_EQ(approval.CurrentRequest(), request) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(approval.cxGridSign->dataset().rowCount(), 1);
    EXPECT_EQ(approval.cxGridSign->dataset().text(0, u"意见"), QStringLiteral("同意，注意安全"));
    EXPECT_EQ(approval.cxGridFlow->dataset().text(1, u"步骤状态"), QStringLiteral("当前步骤"));
    // The last signature approves; the dispatch dialog comes filled from the request.
    ModalScript dispatch({[&](QWidget* w) {
        auto* d = qobject_cast<TFrCLPCCC_ADD*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->EYCMDD->text(), QStringLiteral("国展中心"));
        EXPECT_EQ(d->EYCYY->toPlainText(), QStringLiteral("参加展会"));
        EXPECT_EQ(d->EYCR->text(), QStringLiteral("admin"));
        EXPECT_EQ(d->EYCBedt->date(), QDate(2024, 2, 12));
        EXPECT_EQ(d->EYCBeTi->time(), QTime(9, 0));
        EXPECT_EQ(d->EPCSPR->text(), QStringLiteral("admin"));
        d->Eispreview->setChecked(false);
        d->EPCCL->setText(QStringLiteral("京C30001"));
        d->EPCSJ->setText(QStringLiteral("孙师傅"));
        d->SbSave->click();
    }});
    approval.Sign(1);
    EXPECT_EQ(dispatch.remaining(), 0u);
    EXPECT_TRUE(approval.CurrentRequest().isEmpty()); // nothing waits for admin any more
    EXPECT_FALSE(DispatchablePlates().contains(QStringLiteral("京C30001")));
    requests.RefreshList({}, request);
    EXPECT_EQ(CurrentText(requests, u"状态"), QStringLiteral("已审批"));
}

} // namespace
