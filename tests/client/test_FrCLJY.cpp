// The refuelling screen against a real server: the vehicle lookup fills card, unit and last
// reading; quantity, price and amount follow each other as typed; the checks; a save charges
// the card and the list shows the distance; an edit keeps vehicle and card; a refusal keeps the
// dialog open; the status board's entry point pre-fills the vehicle.

#include "ClientTestSupport.h"
#include "DateEdit.h"
#include "FrQuery.h"
#include "LookupEdit.h"
#include "ModuleScreens.h"
#include "QkGrid.h"
#include "QkPrint.h"
#include "fuel/FrCLJY.h"
#include "fuel/FrCLYK.h"
#include "fuel/FrCLYKCZ.h"
#include "fuel/FrQYKCZ.h"

#include <QDir>
#include <QFile>

#include <QDoubleSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace fleet;
using namespace fleet::client;
using namespace fleet::client::test;

namespace {

class FrCLJYTest : public SharedServerTest {
protected:
    static void SetUpTestSuite() {
        // The delivered templates are copied into each fresh client home.
        qputenv("FLEETCLIENT_REPORTS", FLEET_SOURCE_DIR "/packaging/report");
        SharedServerTest::SetUpTestSuite();
        RegisterModuleScreens();
    }
    static void TearDownTestSuite() {
        SharedServerTest::TearDownTestSuite();
        qunsetenv("FLEETCLIENT_REPORTS");
    }
    void SetUp() override {
        SharedServerTest::SetUp();
        // Each test its own vehicle and card on the shared server.
        static int serial = 0;
        ++serial;
        plate = QStringLiteral("京F%1").arg(70000 + serial);
        cardNumber = QStringLiteral("K7%1").arg(serial, 4, 10, QLatin1Char('0'));
        if (serial == 1) {
            AddCode("RLLX", QStringLiteral("92号汽油"), "92HQY");
            Record station(TDWRec);
            station.setInt("OPZT", 1);
            station.setText("DWMC", "中石化测试站");
            station.setText("DWLB", "2");
            station.setText("ZT", "1");
            WriteRecord(16, station);
        }
        vehicle = AddVehicle(plate);
        Record card(TYKZLRec);
        card.setInt("Op", 1);
        card.setText("YKKH", cardNumber.toStdString());
        card.setText("DW", "中石化测试站");
        card.setText("JBDT", "2024-01-02");
        card.setDouble("CSJE", 1000);
        card.setInt("ZT", 1);
        cardCode = WriteRecord(28, card);
        RunSql(QStringLiteral("update TCar set YKID = '%1', CLWX = 9500 where CLCode = '%2'")
                   .arg(cardCode, vehicle));
    }

    static QVariant Scalar(const QString& sql) {
        ClientDataset data;
        DM->QueryData(sql, data);
        return data.rowCount() > 0 ? data.value(0, 0) : QVariant();
    }
    double balance() {
        return Scalar(QStringLiteral("select YKYE from TYKZL where YKCode = '%1'").arg(cardCode))
            .toDouble();
    }
    /// Replaces a number box's figure as a user types it (the key releases count).
    static void Type(QDoubleSpinBox* box, const QString& figure) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, figure);
    }
    /// Fills the dialog for this test's vehicle: 40 litres at 7.50, reading 10000.
    void FillDialog(TFrCLJYAdd& d) {
        d.ECPH->setText(plate);
        QTest::keyClick(d.ECPH, Qt::Key_Return);
        Type(d.ESL, QStringLiteral("40"));
        Type(d.EYLDJ, QStringLiteral("7.5"));
        Type(d.EJYLC, QStringLiteral("10000"));
    }

    QString plate, cardNumber, vehicle, cardCode;
};

TEST_F(FrCLJYTest, TheDialogFillsFromTheVehicleComputesAndSavesAgainstTheCard) {
    TFrCLJY screen;
    screen.RefreshList({}, {});
    ModalScript script({[&](QWidget* w) {
        auto* d = qobject_cast<TFrCLJYAdd*>(w);
        ASSERT_NE(d, nullptr);
        // The period of the business month and the business date.
        EXPECT_EQ(d->Ebedt->date(), QDate(2024, 2, 1));
        EXPECT_EQ(d->EEndt->date(), QDate(2024, 2, 29));
        EXPECT_EQ(d->EDT->date(), QDate(2024, 2, 10));
        FillDialog(*d);
        // The vehicle brings its card, the card's station and its last reading.
        EXPECT_EQ(d->EYKH->text(), cardNumber);
        EXPECT_EQ(d->EDW->text(), QStringLiteral("中石化测试站"));
        EXPECT_DOUBLE_EQ(d->ESCLC->value(), 9500);
        EXPECT_DOUBLE_EQ(d->ESCXC->value(), 500);
        // Quantity times price gives the amount; an amount typed gives the quantity back.
        EXPECT_DOUBLE_EQ(d->EJE->value(), 300);
        Type(d->EJE, QStringLiteral("150"));
        EXPECT_DOUBLE_EQ(d->ESL->value(), 20);
        d->SbSave->click();
    }});
    screen.SbAdd->click();
    EXPECT_EQ(messages.last(), QStringLiteral("保存成功！"));
    EXPECT_DOUBLE_EQ(balance(), 850);
    const int row = screen.cxGrid1->currentSourceRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(screen.ADOQuery1().text(row, u"车牌号"), plate);
    EXPECT_DOUBLE_EQ(screen.ADOQuery1().value(row, u"本次行程").toDouble(), 500);
    EXPECT_DOUBLE_EQ(screen.ADOQuery1().value(row, u"百公里耗油").toDouble(), 4);
    EXPECT_DOUBLE_EQ(screen.ADOQuery1().value(row, u"扣油卡金额").toDouble(), 150);

    // An edit keeps vehicle and card; the card carries the corrected amount.
    ModalScript edit({[&](QWidget* w) {
        auto* d = qobject_cast<TFrCLJYAdd*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->ECPH->isReadOnly());
        EXPECT_TRUE(d->EYKH->isReadOnly());
        EXPECT_EQ(d->ECPH->text(), plate);
        EXPECT_DOUBLE_EQ(d->ESL->value(), 20);
        Type(d->EYLDJ, QStringLiteral("8"));
        EXPECT_DOUBLE_EQ(d->EJE->value(), 160);
        d->SbSave->click();
    }});
    screen.SbEdit->click();
    EXPECT_EQ(messages.last(), QStringLiteral("修改成功！"));
    EXPECT_DOUBLE_EQ(balance(), 840);
}

TEST_F(FrCLJYTest, ChecksAndRefusalsKeepTheDialogOpen) {
    const struct {
        std::function<void(TFrCLJYAdd&)> spoil;
        const char16_t* message;
    } cases[] = {
        {[](TFrCLJYAdd& d) { d.ECPH->clear(); }, u"车牌号不能为空!"},
        {[](TFrCLJYAdd& d) { d.EDT->setText(QStringLiteral("2024-13-45")); }, u"加油日期无效!"},
        {[](TFrCLJYAdd& d) { Type(d.ESL, QStringLiteral("0")); }, u"加油数量不能为零!"},
        {[](TFrCLJYAdd& d) { d.EJE->setValue(0); }, u"加油金额不能为零!"},
        {[](TFrCLJYAdd& d) { Type(d.EJYLC, QStringLiteral("9000")); },
         u"加油里程不能小于上次加油里程!"},
        // The server refuses a charge beyond the card's balance.
        {[](TFrCLJYAdd& d) { Type(d.ESL, QStringLiteral("200")); }, u"余额不足"},
    };
    for (const auto& c : cases) {
        TFrCLJYAdd d;
        d.StartAdd(QStringLiteral("TJY"));
        FillDialog(d);
        c.spoil(d);
        d.SbSaveClick();
        EXPECT_TRUE(messages.last().contains(QString::fromUtf16(c.message)))
            << messages.last().toStdString();
        EXPECT_NE(d.result(), int(mrOk));
    }
    EXPECT_DOUBLE_EQ(balance(), 1000);
    EXPECT_EQ(
        Scalar(QStringLiteral("select count(*) from TJY where CLID = '%1'").arg(vehicle)).toInt(),
        0);
}

TEST_F(FrCLJYTest, TheStatusBoardOpensTheDialogForItsVehicle) {
    ModalScript script({[&](QWidget* w) {
        auto* d = qobject_cast<TFrCLJYAdd*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->ECPH->text(), plate);
        EXPECT_EQ(d->EYKH->text(), cardNumber);
        EXPECT_DOUBLE_EQ(d->ESCLC->value(), 9500);
        Type(d->ESL, QStringLiteral("10"));
        Type(d->EYLDJ, QStringLiteral("7"));
        Type(d->EJYLC, QStringLiteral("9600"));
        d->SbSave->click();
    }});
    EXPECT_TRUE(OpenRefuellingFor(nullptr, vehicle));
    EXPECT_DOUBLE_EQ(balance(), 930);
}

// The four lists print through their templates: every row of the grid, the sums under their
// columns. FLEET_SHOT_DIR keeps the PDFs to look at.
TEST_F(FrCLJYTest, TheListsPrintThroughTheirTemplates) {
    std::vector<TReportJob> jobs;
    const ReportOutput previous = SetReportOutput([&](const TReportJob& job, bool, QWidget*) {
        jobs.push_back(job);
        if (!qEnvironmentVariableIsEmpty("FLEET_SHOT_DIR"))
            WriteReportPdf(job, QDir(qEnvironmentVariable("FLEET_SHOT_DIR"))
                                    .filePath(job.title + QStringLiteral(".pdf")));
    });
    // A refuelling and a recharge on this test's card, so that every list has rows.
    Record jy(TJYRec);
    jy.setInt("Op", 1);
    jy.setText("CLID", plate.toStdString());
    jy.setText("JYDT", "2024-02-08");
    jy.setDouble("SL", 30);
    jy.setDouble("DJ", 7.5);
    jy.setDouble("JYJE", 225);
    jy.setDouble("JYLC", 9800);
    jy.setText("YKID", cardNumber.toStdString());
    WriteRecord(23, jy);
    Record cz(TYKCZRec);
    cz.setText("YKID", cardNumber.toStdString());
    cz.setText("ZDDT", "2024-02-09");
    cz.setDouble("CZJE", 500);
    WriteRecord(29, cz);

    TFrCLJY refuellings;
    TFrCLYK cards;
    TFrCLYKJL recharges;
    TFrQYKCZ record;
    const struct {
        TListScreen* screen;
        const char16_t* title;
        const char16_t* shows; // a text of this test's rows
    } lists[] = {
        {&refuellings, u"车辆加油", u"225.00"},
        {&cards, u"油卡资料", u"1275.00"},
        {&recharges, u"油卡充值", u"500.00"},
    };
    for (const auto& l : lists) {
        l.screen->EQuery->setText(l.screen == &refuellings ? plate : cardNumber);
        l.screen->RefreshList(l.screen->EQuery->text(), {});
        ASSERT_GT(l.screen->ADOQuery1().rowCount(), 0) << QString::fromUtf16(l.title).toStdString();
        const std::size_t before = jobs.size();
        ASSERT_TRUE(QkPrint1().PrintReportFile(false, QString::fromUtf16(l.title),
                                               *l.screen->cxGrid1, nullptr));
        ASSERT_EQ(jobs.size(), before + 1);
        EXPECT_TRUE(jobs.back().html.contains(QString::fromUtf16(l.shows)))
            << QString::fromUtf16(l.title).toStdString();
        EXPECT_TRUE(jobs.back().html.contains(QString::fromUtf16(l.title)));
    }
    // The usage record is a report screen: its card box and an open period.
    record.Lookup(QStringLiteral("EYKH"))->setText(cardNumber);
    record.EBedt->clear();
    record.SbQueryClick();
    ASSERT_GT(record.ADOQuery1().rowCount(), 0);
    const std::size_t before = jobs.size();
    ASSERT_TRUE(QkPrint1().PrintReportFile(false, QStringLiteral("油卡使用记录"), *record.cxGrid1,
                                           nullptr));
    ASSERT_EQ(jobs.size(), before + 1);
    EXPECT_TRUE(jobs.back().html.contains(QStringLiteral("-225.00")));
    EXPECT_TRUE(jobs.back().html.contains(QStringLiteral("油卡使用记录")));
    SetReportOutput(previous);
}

} // namespace
