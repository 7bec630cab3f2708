// The vehicle file end to end against a real server: a vehicle added through the list's
// dialog with its lookups and a picture chosen from a file, the browse-and-edit cycle of the
// dialog with the plate's uniqueness, the placeholder picture, the certificates page, the
// vehicle card, the view that cannot edit, and a delete that the server refuses while a
// certificate names the vehicle.

#include "ClientTestSupport.h"
#include "DateEdit.h"
#include "FrQuery.h"
#include "LookupEdit.h"
#include "ModuleScreens.h"
#include "QkPrint.h"
#include "ScreenRegistry.h"
#include "ValueCombo.h"
#include "archive/FrJCCar.h"
#include "archive/FrJCCarAdd.h"
#include "common/PictureBox.h"
#include "untMain.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace fleet;
using namespace fleet::client;
using namespace fleet::client::test;

namespace {

/// One server for the suite; a fresh client home, connection and sign-in per test.
class FrJCCarTest : public SharedServerTest {
protected:
    // The template directory is set before the shared suite setup runs, so each fresh home gets
    // the templates. The module screens are registered once for the whole suite.
    static void SetUpTestSuite() {
        // The delivered templates are copied into each fresh client home.
        qputenv("FLEETCLIENT_REPORTS", FLEET_SOURCE_DIR "/packaging/report");
        SharedServerTest::SetUpTestSuite();
        RegisterModuleScreens();
    }
    // The variable is removed only after the shared teardown, so it stays set for as long as the
    // suite's homes are in use.
    static void TearDownTestSuite() {
        SharedServerTest::TearDownTestSuite();
        qunsetenv("FLEETCLIENT_REPORTS");
    }
    // Any lookup that opens its picker records a failure, and the picker is answered with mrNo so
    // the test goes on.
    void SetUp() override {
        SharedServerTest::SetUp();
        // Every lookup here has one match: a picker shown for choosing is a fault.
        TLookupEdit::SetPickerShow([](TFrQuery& picker) {
            ADD_FAILURE() << "picker shown: " << picker.LastSql().toStdString();
            return int(mrNo);
        });
    }
    void TearDown() override {
        // An empty function gives the picker its normal behaviour back for the next test.
        TLookupEdit::SetPickerShow({});
        SharedServerTest::TearDown();
    }

    /// The first row of a select.
    static QVariant Scalar(const QString& sql) {
        ClientDataset data;
        DM->QueryData(sql, data);
        return data.rowCount() > 0 ? data.value(0, 0) : QVariant();
    }
    /// Types a name into a lookup and presses Enter: a single match is taken at once.
    static void Pick(TLookupEdit* edit, const QString& name) {
        edit->setText(name);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(edit->text(), name) << edit->objectName().toStdString();
        EXPECT_FALSE(edit->HelpKeyword().isEmpty()) << edit->objectName().toStdString();
    }
    /// A picture file of a given size and colour.
    QString PictureFile(const QString& name, QSize size, QColor colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = home.path(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
};

// Codes, a driver and a dealer are all set up first, so that each lookup in the dialog finds
// exactly one match.
TEST_F(FrJCCarTest, AddsAVehicleWithItsLookupsAndPicture) {
    AddCode("PPXH", QStringLiteral("奥迪A6"));
    AddCode("CLLX", QStringLiteral("轿车"));
    AddCode("RLLX", QStringLiteral("汽油"));
    AddCode("CLYS", QStringLiteral("黑色"));
    AddCode("DW", QStringLiteral("总公司"));
    AddCode("BM", QStringLiteral("办公室"));
    {
        // The driver and the dealer are written straight through SetDataMsg (operations 12 and 16)
        // with new table ids. A result of -1 is a refusal, and msg holds the server's reason.
        Record driver(TSJRec);
        driver.setInt("OP", 1);
        driver.setText("JSCode", NewTableId(QStringLiteral("TJSY"), false).toStdString());
        driver.setText("JSMC", "王师傅");
        driver.setText("ZJM", "WSF");
        driver.setInt("Sex", 1);
        driver.setInt("ZT", 1);
        // One Variant is reused for both records, because RecordToVariant refills it each time.
        Variant data;
        RecordToVariant(driver, data);
        QString msg;
        ASSERT_NE(SetDataMsg(12, data, msg), -1) << msg.toStdString();
        Record dealer(TDWRec);
        dealer.setInt("OPZT", 1);
        dealer.setText("DWCode", NewTableId(QStringLiteral("TDW"), false).toStdString());
        dealer.setText("DWMC", "丙经销");
        dealer.setText("DWLB", "1");
        dealer.setText("ZT", "1");
        RecordToVariant(dealer, data);
        ASSERT_NE(SetDataMsg(16, data, msg), -1) << msg.toStdString();
    }
    const QString picture = PictureFile(QStringLiteral("car.png"), {64, 48}, Qt::red);

    TFrJCCar screen;
    ASSERT_TRUE(screen.RefreshList({}, {}));
    // The provisional code shown on add, and the code shown once the save has finished.
    QString provisional, saved;
    {
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrJCCarAdd*>(w);
            ASSERT_NE(d, nullptr);
            // The add action: edit state, cleared fields, a provisional code.
            EXPECT_FALSE(d->Browsing());
            EXPECT_TRUE(d->SbSave->isEnabled());
            EXPECT_FALSE(d->SbAdd->isEnabled());
            EXPECT_FALSE(d->cxGrid1->isEnabled());
            EXPECT_EQ(d->EditMode, 1);
            provisional = d->EID->text();
            EXPECT_FALSE(provisional.isEmpty());
            EXPECT_EQ(d->EZT->value(), QStringLiteral("1"));
            EXPECT_EQ(d->EGMJG->text(), QStringLiteral("0"));
            EXPECT_TRUE(d->EGMDT->text().isEmpty()); // no natural default
            // Set to the business date, which the record below must carry as "2024-02-10".
            d->EGMDT->setDate(BusinessDate);
            EXPECT_TRUE(d->JSYImage->IsPlaceholder());

            d->ECPH->setText(QStringLiteral("京A12345"));
            Pick(d->ECLPP, QStringLiteral("奥迪A6"));
            Pick(d->ECLLX, QStringLiteral("轿车"));
            Pick(d->ERYLX, QStringLiteral("汽油"));
            Pick(d->EYS, QStringLiteral("黑色"));
            Pick(d->EDW, QStringLiteral("总公司"));
            Pick(d->EBM, QStringLiteral("办公室"));
            Pick(d->EJSY, QStringLiteral("王师傅"));
            Pick(d->EDWID, QStringLiteral("丙经销"));
            d->EGMJG->setText(QStringLiteral("150000.50"));
            d->EZW->setText(QStringLiteral("5"));
            // The cleared date goes out as "1899-12-30" in the record and shows as an empty cell
            // in the list.
            d->ESPDT->clear();
            OnNextModal<QFileDialog>([&](QFileDialog* files) {
                files->selectFile(picture);
                static_cast<QDialog*>(files)->accept(); // hidden by QFileDialog
            });
            d->SbUpiMage->click();
            EXPECT_FALSE(d->JSYImage->IsPlaceholder());
            EXPECT_EQ(d->JSYImage->Image().size(), QSize(64, 48));

            // Fills a record the way the save would. Typed "150000.50" is sent as "150000.5", and
            // SJID carries the driver's name as typed.
            Record sent(TCarRec);
            d->FillRecord(sent);
            EXPECT_EQ(sent.text("GMJG"), "150000.5");
            EXPECT_EQ(sent.text("CLZW"), "5");
            EXPECT_EQ(sent.text("SPDT"), "1899-12-30");
            EXPECT_EQ(sent.text("GMdt"), "2024-02-10");
            EXPECT_EQ(sent.text("SJID"), "王师傅");

            Shot(d, "vehicle_dialog_edit");
            d->SbSave->click();
            EXPECT_EQ(messages.last(), QStringLiteral("保存成功！"));
            EXPECT_TRUE(d->Browsing());
            Shot(d, "vehicle_dialog_browse");
            saved = d->EID->text();
            EXPECT_EQ(d->CurrentCode(), saved);
            // The picture page has its own image box, which shows the stored picture after the
            // save.
            d->PCinfo->setCurrentWidget(d->ImagePage);
            EXPECT_EQ(d->JSYImage1->Image().size(), QSize(64, 48));
            Shot(d, "vehicle_dialog_picture");
            d->SbClose->click();
        }});
        screen.SbAdd->click();
    }
    ASSERT_FALSE(saved.isEmpty());
    // After the dialog closes, the list is reloaded and stands on the saved vehicle.
    EXPECT_EQ(CurrentText(screen, u"编号"), saved); // the list stands on the new vehicle
    Shot(&screen, "vehicle_list");
    // Column and text pairs for the list's current row. The purchase date is the business date,
    // and the cleared registration date is empty.
    const struct {
        const char16_t* column;
        const char16_t* text;
    } expected[] = {
        {u"车牌号", u"京A12345"},     {u"状态", u"正常"},         {u"品牌型号", u"奥迪A6"},
        {u"车辆类型", u"轿车"},       {u"燃料类型", u"汽油"},     {u"车辆颜色", u"黑色"},
        {u"单位", u"总公司"},         {u"部门", u"办公室"},       {u"驾驶员", u"王师傅"},
        {u"销售单位", u"丙经销"},     {u"购买价格", u"150000.5"}, {u"核定载客数", u"5"},
        {u"购买日期", u"2024-02-10"}, {u"登记日期", u""},
    };
    for (const auto& e : expected)
        EXPECT_EQ(CurrentText(screen, e.column), QString::fromUtf16(e.text))
            << QString::fromUtf16(e.column).toStdString();

    // The picture was stored as JPEG at its own size.
    const QByteArray stored =
        Scalar(QStringLiteral("select CLImage from dbo.TCarImage where CLID='%1'").arg(saved))
            .toByteArray();
    EXPECT_TRUE(stored.startsWith("\xff\xd8")); // JPEG start of image
    QImage back;
    ASSERT_TRUE(back.loadFromData(stored));
    EXPECT_EQ(back.size(), QSize(64, 48));
    // A red channel above 200 at the centre allows for JPEG's lossy colours.
    EXPECT_GT(qRed(back.pixel(32, 24)), 200);
}

TEST_F(FrJCCarTest, DialogAddsAndEditsInPlaceAndKeepsPlatesUnique) {
    TFrJCCarAdd d;
    ASSERT_TRUE(d.LoadData({}));
    // Each add starts from the add action and returns the code the dialog shows after a successful
    // save.
    const auto add = [&](const QString& plate) {
        d.SbAddClick();
        d.ECPH->setText(plate);
        d.SbSaveClick();
        EXPECT_EQ(messages.last(), QStringLiteral("保存成功！")) << plate.toStdString();
        return d.EID->text();
    };
    const QString first = add(QStringLiteral("京B00001"));
    const QString second = add(QStringLiteral("京B00002"));
    ASSERT_NE(first, second);
    // locate gives -1 when no row matches.
    EXPECT_EQ(d.List().locate(u"车牌号", QStringLiteral("京B00001")) >= 0, true);
    EXPECT_EQ(d.CurrentCode(), second);

    // A vehicle saved without a picture keeps the placeholder as its picture.
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(
        Scalar(QStringLiteral("select CLImage from dbo.TCarImage where CLID='%1'").arg(second))
            .toByteArray()));
    EXPECT_EQ(stored.size(), TPictureBox::Placeholder().size());

    // The order matters. The two refused saves leave the dialog editing, and the last case proves
    // that a vehicle's own plate does not count as a duplicate.
    const struct {
        QString plate;
        QString message;
        bool browsing;
    } cases[] = {
        {QStringLiteral("京B00001"), QStringLiteral("对不起,车牌号:\"京B00001\"已存在!"), false},
        {QStringLiteral(""), QStringLiteral("车牌号不能为空!"), false},
        {QStringLiteral("京B00002"), QStringLiteral("保存成功！"), true}, // its own plate
    };
    for (const auto& c : cases) {
        // Edit is pressed only when browsing. After a refused save the dialog is still in edit
        // mode 2.
        if (d.Browsing()) d.SbEditClick();
        ASSERT_EQ(d.EditMode, 2);
        d.ECPH->setText(c.plate);
        d.ERemark->setText(QStringLiteral("备用车"));
        d.SbSaveClick();
        EXPECT_EQ(messages.last(), c.message) << c.plate.toStdString();
        EXPECT_EQ(d.Browsing(), c.browsing) << c.plate.toStdString();
    }
    EXPECT_EQ(d.EID->text(), second);
    EXPECT_EQ(d.ERemark->text(), QStringLiteral("备用车")); // read back after the save

    // Browsing to the other vehicle shows it; cancel restores what is stored.
    d.cxGrid1->selectRow(d.List().locate(u"编号", first));
    EXPECT_EQ(d.ECPH->text(), QStringLiteral("京B00001"));
    EXPECT_TRUE(d.ECPH->isReadOnly());
    EXPECT_FALSE(d.EGMDT->isEnabled());
    d.SbEditClick();
    EXPECT_FALSE(d.ECPH->isReadOnly());
    d.ECPH->setText(QStringLiteral("改了没存"));
    // Cancel reloads the stored vehicle, so the typed plate is thrown away.
    d.SbCancelClick();
    EXPECT_TRUE(d.Browsing());
    EXPECT_EQ(d.ECPH->text(), QStringLiteral("京B00001"));
}

TEST_F(FrJCCarTest, DeleteOfAVehicleWithACertificateIsRefusedWithTheServersReason) {
    const QString code = AddVehicle(QStringLiteral("京C00003"));
    AddCode("CLZZ", QStringLiteral("行驶证"));
    // The certificate type is stored as the code's ZDCode, not its name.
    const QString type =
        Scalar(QStringLiteral("select ZDCode from dbo.TCode where ZDMC='行驶证'")).toString();
    // The certificate is inserted straight into the table, with no dialog involved, so that only
    // the server's delete check stands in the way.
    RunSql(QStringLiteral("insert into dbo.TCLZZ(ZZCode,CLID,ZZLB,XCDT,JFFS) "
                          "values('ZZ-1','%1','%2','2025-06-01',1)")
               .arg(code, type));

    TFrJCCar screen;
    ASSERT_TRUE(screen.RefreshList({}, code));
    ASSERT_EQ(CurrentText(screen, u"编号"), code);

    // The certificates page of the vehicle lists it.
    {
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrJCCarAdd*>(w);
            ASSERT_NE(d, nullptr);
            d->PCinfo->setCurrentWidget(d->CertPage);
            ASSERT_EQ(d->Certificates().rowCount(), 1);
            EXPECT_EQ(d->Certificates().text(0, u"证照名称"), QStringLiteral("行驶证"));
            EXPECT_EQ(d->Certificates().text(0, u"下次检验日期"), QStringLiteral("2025-06-01"));
            Shot(d, "vehicle_certificates");
            d->SbClose->click();
        }});
        screen.ActionButton(QStringLiteral("SbSee"))->click();
    }

    // The server refuses the delete and its reason is shown, while the row stays in the list.
    messages.questionAnswer = QMessageBox::Yes;
    screen.Sbdelete->click();
    ASSERT_GE(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[messages.shown.size() - 2].text,
              QStringLiteral("您确定要删除车牌号:\"京C00003\"吗?"));
    EXPECT_EQ(messages.last(), QStringLiteral("对不起，该车辆已有证照记录，不能删除！"));
    EXPECT_GE(screen.ADOQuery1().locate(u"编号", code), 0);

    // With the certificate gone the delete goes through. The messages are cleared first, so
    // texts() holds only this exchange.
    RunSql(QStringLiteral("delete from dbo.TCLZZ where ZZCode='ZZ-1'"));
    messages.shown.clear();
    screen.Sbdelete->click();
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("您确定要删除车牌号:\"京C00003\"吗?"),
                                             QStringLiteral("删除成功！")}));
    EXPECT_EQ(screen.ADOQuery1().locate(u"编号", code), -1);
}

TEST_F(FrJCCarTest, ViewIsReadOnlyAndPrintsTheVehicleCard) {
    const QString code = AddVehicle(QStringLiteral("京D00004"));
    // Templates are read from the home's copy, and the company name is printed on the card.
    QkPrint1().RepPath = home.path(QStringLiteral("Report/"));
    QkPrint1().Company = QStringLiteral("某某公司");
    std::vector<TReportJob> jobs;
    // Report jobs are captured instead of being output. The previous output is restored once the
    // dialog has closed.
    const ReportOutput previous =
        SetReportOutput([&](const TReportJob& job, bool, QWidget*) { jobs.push_back(job); });

    TFrJCCar screen;
    ASSERT_TRUE(screen.RefreshList({}, code));
    {
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrJCCarAdd*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(d->Browsing());
            EXPECT_FALSE(d->SbAdd->isEnabled());
            EXPECT_FALSE(d->SbEdit->isEnabled());
            EXPECT_FALSE(d->SbSave->isEnabled());
            EXPECT_TRUE(d->ECPH->isReadOnly());
            // In view mode the lookups' buttons are disabled as well as the text fields.
            EXPECT_FALSE(d->EJSY->Button()->isEnabled());
            EXPECT_EQ(d->ECPH->text(), QStringLiteral("京D00004"));
            EXPECT_TRUE(d->JSYImage->IsPlaceholder()); // none stored
            d->SbPrint->click();
            d->SbClose->click();
        }});
        emit screen.cxGrid1->rowDoubleClicked(); // double-click views
    }
    SetReportOutput(previous);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].html.contains(QStringLiteral("京D00004")));
    EXPECT_TRUE(jobs[0].html.contains(QStringLiteral("某某公司")));
    // No picture stored: the card's picture box stays empty (no placeholder printed).
    EXPECT_EQ(jobs[0].images.size(), 0);
    EXPECT_FALSE(jobs[0].html.contains(QStringLiteral("PictureCar")));

    // Without any row the actions say so.
    screen.EQuery->setText(QStringLiteral("没有这辆车"));
    screen.SbQuery->click();
    ASSERT_TRUE(screen.ADOQuery1().isEmpty());
    messages.shown.clear();
    screen.ActionButton(QStringLiteral("SbSee"))->click();
    screen.ActionButton(QStringLiteral("SbFile"))->click();
    screen.SbEdit->click();
    EXPECT_EQ(messages.texts(),
              (QStringList{QStringLiteral("无数据可查看!"), QStringLiteral("无数据,不可上传附件!"),
                           QStringLiteral("无数据可修改!")}));
}

TEST_F(FrJCCarTest, RegistersTheListAndThePickersAddDialogs) {
    EXPECT_TRUE(ScreenRegistry::Instance().IsRegistered(QStringLiteral("TFrJCCar")));
    EXPECT_TRUE(ScreenRegistry::Instance().IsRegistered(QStringLiteral("TFrJCSJ")));
    // FindPickerAdd gives null for a table with no registered add dialog. The auth code is the
    // permission checked for it.
    const PickerAddDialog* vehicle = FindPickerAdd(QStringLiteral("TCAR"));
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(vehicle->authCode, QStringLiteral("030101"));
    ASSERT_NE(FindPickerAdd(QStringLiteral("TJSY")), nullptr);
    EXPECT_EQ(FindPickerAdd(QStringLiteral("TJSY"))->authCode, QStringLiteral("030201"));

    // The picker's add opens the vehicle dialog on its add action.
    TFrQuery picker;
    ModalScript script({[&](QWidget* w) {
        auto* d = qobject_cast<TFrJCCarAdd*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->Browsing());
        EXPECT_EQ(d->EditMode, 1);
        d->SbClose->click();
    }});
    // Opening the picker's add with no parent shows the vehicle dialog modally, and the script
    // closes it.
    vehicle->open(nullptr, picker);
}

} // namespace
