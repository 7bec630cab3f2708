// The expiry reminders and the task details against a real server: the rows of the horizon
// coloured by the days left, the keyword and the selected row kept by the timer's reloads,
// a horizon change reloading at once, renewals from a double-click adding a record so that
// the row goes; the task details grid built from a known month.

#include "ClientTestSupport.h"
#include "DateEdit.h"
#include "LookupEdit.h"
#include "ModuleScreens.h"
#include "QkGrid.h"
#include "ValueCombo.h"
#include "board/FrCLGZT.h"
#include "board/FrDQTX.h"
#include "costs/CostDialogs.h"
#include "repair/FrCLBX.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace fleet;
using namespace fleet::client;
using namespace fleet::client::test;

namespace {

class Reminders : public AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        RegisterModuleScreens();
        SysParams.SysTXDay = 10;
        vehicle = AddVehicle(QStringLiteral("京A10001"));
        tax = AddCode("CLGF", QStringLiteral("车船税"));
        // On 2024-02-10: a policy ending in 2 days, a fee due in 5, a second-level
        // maintenance due in 10 and a licence due in 30.
        RunSql(QStringLiteral("insert into TBX (BXCode,CLID,BXType,BDBH,Bedt,Endt) values "
                              "('B1','%1','交强险','BD001','2023-02-13','2024-02-12')")
                   .arg(vehicle));
        RunSql(QStringLiteral("insert into TCLGF (GFCode,CLID,DT,FB,JE,JFFS,XCDT) values "
                              "('G1','%1','2023-02-15','%2',480,1,'2024-02-15')")
                   .arg(vehicle, tax));
        RunSql(QStringLiteral("insert into TCLWF (WFCode,CLid,WFDT,XCDt) values "
                              "('W1','%1','2023-08-20','2024-02-20')")
                   .arg(vehicle));
        RunSql(QStringLiteral("insert into TCLZZ (ZZCode,CLID,JYDT,XCDT,JFFS) values "
                              "('Z1','%1','2023-03-11','2024-03-11',1)")
                   .arg(vehicle));
    }
    static QStringList Codes(TFrDQTX& screen) {
        QStringList codes;
        const ClientDataset& data = screen.cxGrid1->dataset();
        for (int r = 0; r < screen.cxGrid1->rowCount(); ++r)
            codes << data.text(screen.cxGrid1->sourceRow(r), u"编号");
        return codes;
    }
    static int Count(const QString& table) {
        ClientDataset data;
        DM->QueryData(QStringLiteral("select count(*) as N from %1").arg(table), data);
        return int(data.intValue(0, u"N"));
    }

    QString vehicle, tax;
};

TEST_F(Reminders, HorizonColoursKeywordAndSelectionAcrossReloads) {
    const struct {
        int days;
        QColor colour;
    } colours[] = {{6, QColor(0, 0x80, 0)},       {5, QColor(0xef, 0x96, 0x16)},
                   {4, QColor(0xef, 0x96, 0x16)}, {3, QColor(0xd0, 0x10, 0x10)},
                   {0, QColor(0xd0, 0x10, 0x10)}, {-7, QColor(0xd0, 0x10, 0x10)}};
    for (const auto& c : colours)
        EXPECT_EQ(TFrDQTX::DaysColour(c.days), c.colour) << c.days;

    TFrDQTX screen;
    screen.show();
    EXPECT_EQ(screen.ETXDay->value(), 10);
    EXPECT_EQ(Codes(screen),
              QStringList({QStringLiteral("B1"), QStringLiteral("G1"), QStringLiteral("W1")}));
    EXPECT_TRUE(screen.Timer1->isActive());
    EXPECT_EQ(screen.Timer1->interval(), 9000);
    Shot(&screen, "reminders");

    // The horizon reloads at once.
    screen.ETXDay->setValue(30);
    EXPECT_EQ(Codes(screen).size(), 4);
    screen.ETXDay->setValue(10);
    EXPECT_EQ(Codes(screen).size(), 3);

    // The keyword and the chosen row stay through the timer's reloads, which see new rows.
    screen.EQuery->setText(QStringLiteral("规费"));
    screen.SbQuery->click();
    ASSERT_EQ(Codes(screen), QStringList({QStringLiteral("G1")}));
    RunSql(QStringLiteral("insert into TCLGF (GFCode,CLID,DT,FB,JE,JFFS,XCDT) values "
                          "('G0','%1','2023-02-11','%2',60,1,'2024-02-11')")
               .arg(vehicle, AddCode("CLGF", QStringLiteral("养路费"))));
    screen.cxGrid1->setCurrentRow(0);
    screen.Timer1->setInterval(20);
    ASSERT_TRUE(Eventually([&] { return Codes(screen).size() == 2; }));
    EXPECT_EQ(Codes(screen), QStringList({QStringLiteral("G0"), QStringLiteral("G1")}));
    EXPECT_EQ(screen.cxGrid1->dataset().text(screen.cxGrid1->currentSourceRow(), u"编号"),
              QStringLiteral("G1"));

    // A failed load stops the timer and shows nothing.
    BusinessDate = QDate();
    EXPECT_FALSE(screen.LoadData(10, {}));
    EXPECT_FALSE(screen.Timer1->isActive());
    EXPECT_EQ(screen.cxGrid1->rowCount(), 0);
}

TEST_F(Reminders, ARenewalAddsARecordAndTheRowGoes) {
    TFrDQTX screen;
    screen.show();
    ASSERT_EQ(Codes(screen).size(), 3);
    const auto choose = [&](const QString& code) {
        for (int r = 0; r < screen.cxGrid1->rowCount(); ++r)
            if (screen.cxGrid1->dataset().text(screen.cxGrid1->sourceRow(r), u"编号") == code)
                screen.cxGrid1->setCurrentRow(r);
    };

    // The policy: cover from the day after the old one ends, a new policy number typed.
    choose(QStringLiteral("B1"));
    {
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrCLBXAdd*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_NE(d->EID->text(), QStringLiteral("B1"));
            EXPECT_EQ(d->ECPH->text(), QStringLiteral("京A10001"));
            EXPECT_EQ(d->EBedt->date(), QDate(2024, 2, 13));
            EXPECT_EQ(d->EEndt->date(), QDate(2025, 2, 12));
            EXPECT_TRUE(d->EBDH->text().isEmpty());
            d->EBDH->setText(QStringLiteral("BD002"));
            d->SbSave->click();
        }});
        screen.cxGrid1DblClick();
    }
    EXPECT_EQ(Count(QStringLiteral("TBX")), 2);
    EXPECT_EQ(Codes(screen), QStringList({QStringLiteral("G1"), QStringLiteral("W1")}));

    // The fee through its own renewal: paid today, due a year after the old date.
    choose(QStringLiteral("G1"));
    {
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrCLGFAdd*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->EXCDT->date(), QDate(2025, 2, 15));
            d->SbSave->click();
        }});
        screen.cxGrid1DblClick();
    }
    EXPECT_EQ(Count(QStringLiteral("TCLGF")), 2);
    EXPECT_EQ(Codes(screen), QStringList({QStringLiteral("W1")}));

    // A dialog closed without saving changes nothing.
    choose(QStringLiteral("W1"));
    {
        ModalScript script({[](QWidget* w) { static_cast<QDialog*>(w)->reject(); }});
        screen.cxGrid1DblClick();
    }
    EXPECT_EQ(Count(QStringLiteral("TCLWF")), 1);
    EXPECT_EQ(Codes(screen), QStringList({QStringLiteral("W1")}));
}

TEST_F(Reminders, TaskDetailsOfAKnownMonth) {
    RunSql(QStringLiteral("insert into TJY (JYID,CLID,JYDT,SL,JYJE) values "
                          "('F1','%1','2024-02-05',40,300),('F2','%1','2024-02-20',10,75.5)")
               .arg(vehicle));
    RunSql(QStringLiteral("insert into TCLPC (CCCode,PCCL,PCSJMC,YCMDD,YCBedt,SCBeLC,SCEnLC,"
                          "ISCLZT) values ('P1','%1','王师傅','机场','2024-02-05 08:00:00',100,"
                          "160,0)")
               .arg(vehicle));
    TFrCLGZT screen;
    screen.show();
    EXPECT_EQ(screen.EYear->value(), 2024);
    EXPECT_EQ(screen.EMonth->value(), QStringLiteral("02"));
    EXPECT_TRUE(screen.ECPH->isVisible());
    EXPECT_FALSE(screen.EJSY->isVisible());
    screen.ECPH->setText(QStringLiteral("京A10001"));
    ASSERT_TRUE(screen.SbQueryClick());
    TQkGrid& grid = *screen.cxGrid1;
    ASSERT_EQ(grid.rowCount(), 29); // a leap year's February
    const ClientDataset& data = grid.dataset();
    EXPECT_EQ(grid.columnCaption(0), QStringLiteral("日期"));
    EXPECT_EQ(grid.footerText(0), QStringLiteral("总计：29条"));
    EXPECT_EQ(grid.footerText(data.fieldIndex(u"加油金额")), QStringLiteral("375.50"));
    EXPECT_EQ(grid.footerText(data.fieldIndex(u"行驶里程")), QStringLiteral("60.00"));
    EXPECT_EQ(data.text(4, u"目的地"), QStringLiteral("机场"));
    EXPECT_EQ(grid.helpKeyword(), QStringLiteral("报表8"));
    EXPECT_EQ(TFrCLGZT::TemplateFor(1), QStringLiteral("报表1"));
    EXPECT_EQ(TFrCLGZT::TemplateFor(7), QStringLiteral("报表7"));
    Shot(&screen, "task_details");

    // The driver's month: the driver box takes the plate's place.
    screen.ELX->setValue(QStringLiteral("2"));
    EXPECT_FALSE(screen.ECPH->isVisible());
    EXPECT_TRUE(screen.EJSY->isVisible());
    screen.EJSY->setText(QStringLiteral("无此人"));
    EXPECT_FALSE(screen.SbQueryClick());
    EXPECT_TRUE(messages.last().contains(QStringLiteral("驾驶员“无此人”不存在")))
        << messages.last().toStdString();
}

} // namespace
