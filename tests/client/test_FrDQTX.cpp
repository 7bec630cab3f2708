// The expiry reminders and the task details against a real server: the rows of the horizon
// coloured by the days left, the keyword and the selected row kept by the timer's reloads,
// a horizon change reloading at once, renewals from a double-click adding a record so that
// the row goes; the task details grid built from a known month.

#include "ClientTestSupport.h"
#include "DateEdit.h"
#include "LookupEdit.h"
#include "ModuleScreens.h"
#include "OperationCatalogue.h"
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

using Fields = std::initializer_list<std::pair<const char*, Variant>>;

class Reminders : public AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        RegisterModuleScreens();
        SysParams.SysTXDay = 10;
        vehicle = AddVehicle(QStringLiteral("京A10001"));
        AddCode("CLGF", QStringLiteral("车船税"));
        AddCode("CLGF", QStringLiteral("养路费"));
        AddCode("CLZZ", QStringLiteral("行驶证"));
        // On 2024-02-10: a policy ending in 2 days, a fee due in 5, a second-level
        // maintenance due in 10 and a licence due in 30.
        policy = Key(QStringLiteral("1"), Write(fleet::op::Insurance, TBXRec,
                                                {{"OPZT", 1},
                                                 {"BXType", T("交强险")},
                                                 {"CLID", T("京A10001")},
                                                 {"BDBH", T("BD001")},
                                                 {"Bedt", T("2023-02-13")},
                                                 {"Endt", T("2024-02-12")},
                                                 {"JBDT", T("2023-02-10")}}));
        fee = Key(QStringLiteral("4"), Fee("车船税", "2023-02-15", 480, "2024-02-15"));
        secondLevel = Key(QStringLiteral("3"), Write(fleet::op::SecondLevelMaintenance, TWFRec,
                                                     {{"Op", 1},
                                                      {"CLid", T("京A10001")},
                                                      {"WFDT", T("2023-08-20")},
                                                      {"XCDt", T("2024-02-20")}}));
        licence = Write(fleet::op::VehicleLicence, TZZRec,
                        {{"Op", 1},
                         {"CLID", T("京A10001")},
                         {"ZZLB", T("行驶证")},
                         {"JYDT", T("2023-03-11")},
                         {"XCDT", T("2024-03-11")},
                         {"JFFS", 1}});
    }
    static Variant T(const char* text) { return Variant(std::string(text)); }
    /// A record written as its dialog would; the code the server gave it.
    static QString Write(int op, const RecordLayout& layout, Fields fields) {
        Record record(layout);
        for (const auto& [name, value] : fields)
            record.setValue(name, value);
        return WriteRecord(op, record);
    }
    /// A vehicle fee of 京A10001; periodic when `next` is given.
    static QString Fee(const char* name, const char* paid, double amount, const char* next) {
        return Write(fleet::op::VehicleFee, TGFRec,
                     {{"Op", 1},
                      {"CLID", T("京A10001")},
                      {"DT", T(paid)},
                      {"FB", T(name)},
                      {"JE", amount},
                      {"JFFS", *next ? 1 : 0},
                      {"XCDT", T(*next ? next : "1899-12-30")}});
    }
    /// A reminder by its type and the code of its record (codes repeat across tables).
    static QString Key(const QString& type, const QString& code) {
        return type.trimmed() + QLatin1Char(':') + code.trimmed();
    }
    /// The reminders shown, as keys.
    static QStringList Codes(TFrDQTX& screen) {
        QStringList codes;
        const ClientDataset& data = screen.cxGrid1->dataset();
        for (int r = 0; r < screen.cxGrid1->rowCount(); ++r)
            codes << Key(data.text(screen.cxGrid1->sourceRow(r), u"Type"),
                         data.text(screen.cxGrid1->sourceRow(r), u"编号"));
        return codes;
    }
    static int Count(const QString& table) {
        ClientDataset data;
        DM->QueryData(QStringLiteral("select count(*) as N from %1").arg(table), data);
        return int(data.intValue(0, u"N"));
    }

    QString vehicle, policy, fee, secondLevel, licence;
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
    EXPECT_EQ(Codes(screen), QStringList({policy, fee, secondLevel}));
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
    ASSERT_EQ(Codes(screen), QStringList({fee}));
    const QString road = Key(QStringLiteral("4"), Fee("养路费", "2023-02-11", 60, "2024-02-11"));
    screen.cxGrid1->setCurrentRow(0);
    screen.Timer1->setInterval(20);
    ASSERT_TRUE(Eventually([&] { return Codes(screen).size() == 2; }));
    EXPECT_EQ(Codes(screen), QStringList({road, fee}));
    const int current = screen.cxGrid1->currentSourceRow();
    EXPECT_EQ(Key(screen.cxGrid1->dataset().text(current, u"Type"),
                  screen.cxGrid1->dataset().text(current, u"编号")),
              fee);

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
            if (Codes(screen).value(r) == code) screen.cxGrid1->setCurrentRow(r);
    };

    // The policy: cover from the day after the old one ends, a new policy number typed.
    choose(policy);
    {
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrCLBXAdd*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_NE(Key(QStringLiteral("1"), d->EID->text()), policy);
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
    EXPECT_EQ(Codes(screen), QStringList({fee, secondLevel}));

    // The fee through its own renewal: paid today, due a year after the old date.
    choose(fee);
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
    EXPECT_EQ(Codes(screen), QStringList({secondLevel}));

    // A dialog closed without saving changes nothing.
    choose(secondLevel);
    {
        ModalScript script({[](QWidget* w) { static_cast<QDialog*>(w)->reject(); }});
        screen.cxGrid1DblClick();
    }
    EXPECT_EQ(Count(QStringLiteral("TCLWF")), 1);
    EXPECT_EQ(Codes(screen), QStringList({secondLevel}));
}

TEST_F(Reminders, TaskDetailsOfAKnownMonth) {
    Write(fleet::op::Maintenance, TBYRec,
          {{"Op", 1},
           {"CLID", T("京A10001")},
           {"BYDT", T("2024-02-05")},
           {"BYJE", 300.0},
           {"BYLC", 12000.0}});
    Fee("养路费", "2024-02-20", 75.5, "");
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
    EXPECT_EQ(grid.footerText(data.fieldIndex(u"保养金额")), QStringLiteral("300.00"));
    EXPECT_EQ(grid.footerText(data.fieldIndex(u"规费金额")), QStringLiteral("75.50"));
    EXPECT_EQ(data.doubleValue(4, u"保养金额"), 300.0);
    EXPECT_EQ(data.doubleValue(19, u"规费金额"), 75.5);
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
