// The driver file end to end against a real server: a driver added through the list's dialog
// with empty date boxes (sent as day 0) and a work history longer than the record holds, the
// unique name, editing and cancelling in the browse-and-edit dialog, and the view.

#include "ClientTestSupport.h"
#include "DateEdit.h"
#include "LookupEdit.h"
#include "ValueCombo.h"
#include "archive/FrJCSJ.h"
#include "common/PictureBox.h"
#include "untMain.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace fleet;
using namespace fleet::client;
using namespace fleet::client::test;

namespace {

/// One server for the suite; a fresh client home, connection and sign-in per test.
class FrJCSJTest : public SharedServerTest {};

TEST_F(FrJCSJTest, DriverWithEmptyDatesIsSentWithDayZero) {
    // 2100 two-byte characters: more than the 3999 bytes the record keeps.
    const QString history = QString(2100, QChar(0x5DE5)); // 工
    QString saved;
    TFrJCSJ screen;
    ASSERT_TRUE(screen.RefreshList({}, {}));
    {
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrJCSJAdd*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_FALSE(d->Browsing());
            EXPECT_TRUE(d->ECSDT->text().isEmpty()); // no date of a driver has a default
            d->ESJMC->setText(QStringLiteral("张三"));
            EXPECT_EQ(d->EZJM->text(), QStringLiteral("ZS"));
            d->ESex->setValue(QStringLiteral("2"));
            for (TDateEdit* box : {d->ECSDT, d->EFZDT, d->EJSZDt, d->ECYZDt})
                box->clear();
            d->ERZDT->setDate(QDate(2020, 3, 1));
            d->ELXSJ->setText(QStringLiteral("13900000000"));
            d->EJL->setPlainText(history);

            Record sent(TSJRec);
            d->FillRecord(sent);
            EXPECT_EQ(sent.toInt("OP"), 1);
            for (const char* field : {"CSDT", "JZDt", "JSZDt", "CYZDt"})
                EXPECT_EQ(sent.toDouble(field), 0.0) << field;
            EXPECT_EQ(sent.toDouble("RZDT"), 43891.0); // 2020-03-01 as a day number
            EXPECT_EQ(sent.text("GZJL"), history.left(1999).toStdString()); // 3998 bytes
            EXPECT_EQ(sent.toInt("Sex"), 2);

            Shot(d, "driver_dialog_edit");
            d->SbSave->click();
            EXPECT_EQ(messages.last(), QStringLiteral("保存成功！"));
            EXPECT_TRUE(d->Browsing());
            saved = d->EID->text();
            Shot(d, "driver_dialog_browse");
            // Read back: the emptied boxes stay empty.
            EXPECT_TRUE(d->ECSDT->text().isEmpty());
            EXPECT_EQ(d->ERZDT->text(), QStringLiteral("2020-03-01"));
            EXPECT_EQ(d->EJL->toPlainText(), history.left(1999));
            EXPECT_EQ(d->ESex->value(), QStringLiteral("2"));
            d->SbClose->click();
        }});
        screen.SbAdd->click();
    }
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_EQ(CurrentText(screen, u"编号"), saved);
    EXPECT_EQ(CurrentText(screen, u"驾驶员"), QStringLiteral("张三"));
    Shot(&screen, "driver_list");
    EXPECT_EQ(CurrentText(screen, u"性别"), QStringLiteral("女"));
    EXPECT_EQ(CurrentText(screen, u"状态"), QStringLiteral("在职"));
    EXPECT_EQ(CurrentText(screen, u"手机"), QStringLiteral("13900000000"));
    EXPECT_EQ(CurrentText(screen, u"入职日期"), QStringLiteral("2020-03-01"));
    for (const char16_t* column :
         {u"出生日期", u"首次领证日期", u"驾驶证到期日期", u"从业证到期日期"})
        EXPECT_EQ(CurrentText(screen, column), QString())
            << QString::fromUtf16(column).toStdString();
}

TEST_F(FrJCSJTest, NamesAreUniqueAndTheDialogEditsInPlace) {
    TFrJCSJAdd d;
    ASSERT_TRUE(d.LoadData({}));
    const auto add = [&](const QString& name) {
        d.SbAddClick();
        d.ESJMC->setText(name);
        d.SbSaveClick();
        return d.EID->text();
    };
    const QString li = add(QStringLiteral("李四"));
    ASSERT_EQ(messages.last(), QStringLiteral("保存成功！"));
    add(QStringLiteral("李四"));
    EXPECT_EQ(messages.last(), QStringLiteral("对不起,驾驶员:\"李四\"已存在!"));
    EXPECT_FALSE(d.Browsing()); // the input stays for correcting
    d.ESJMC->setText(QStringLiteral("王五"));
    d.SbSaveClick();
    EXPECT_EQ(messages.last(), QStringLiteral("保存成功！"));
    const QString wang = d.EID->text();
    // Saved without a picture: the placeholder was stored and comes back.
    EXPECT_EQ(d.JSYImage->Image().size(), TPictureBox::Placeholder().size());

    // Back to the first driver; edit, then cancel: the stored fields come back.
    d.cxGrid1->setCurrentIndex(d.cxGrid1->model()->index(d.List().locate(u"编号", li), 1));
    EXPECT_EQ(d.ESJMC->text(), QStringLiteral("李四"));
    EXPECT_TRUE(d.ESJMC->isReadOnly());
    EXPECT_FALSE(d.ECSDT->isEnabled());
    EXPECT_FALSE(d.ESex->isEnabled());
    d.SbEditClick();
    EXPECT_FALSE(d.cxGrid1->isEnabled());
    EXPECT_TRUE(d.ESex->isEnabled());
    d.ESJMC->setText(QStringLiteral("王五")); // another driver's name
    d.SbSaveClick();
    EXPECT_EQ(messages.last(), QStringLiteral("对不起,驾驶员:\"王五\"已存在!"));
    d.SbCancelClick();
    EXPECT_TRUE(d.Browsing());
    EXPECT_EQ(d.EID->text(), li);
    EXPECT_EQ(d.ESJMC->text(), QStringLiteral("李四"));

    // Renaming to a free name keeps the code.
    d.SbEditClick();
    d.ESJMC->setText(QStringLiteral("李小四"));
    d.SbSaveClick();
    EXPECT_EQ(messages.last(), QStringLiteral("保存成功！"));
    EXPECT_EQ(d.EID->text(), li);
    EXPECT_NE(d.List().locate(u"驾驶员", QStringLiteral("李小四")), -1);
    EXPECT_NE(wang, li);
}

TEST_F(FrJCSJTest, FunctionKeysWorkOnlyWhileOnAndEscNeverClosesTheDialog) {
    TFrJCSJAdd d;
    ASSERT_TRUE(d.LoadData({}));
    d.show();
    SysParams.SysCGKey = false;
    QTest::keyClick(d.cxGrid1, Qt::Key_F6);
    EXPECT_TRUE(d.Browsing());
    SysParams.SysCGKey = true;
    QTest::keyClick(d.cxGrid1, Qt::Key_F6);
    ASSERT_FALSE(d.Browsing());
    d.ESJMC->setText(QStringLiteral("赵六"));
    QTest::keyClick(d.ESJMC, Qt::Key_Escape);
    EXPECT_TRUE(d.Browsing());
    EXPECT_TRUE(d.isVisible());
    d.close();
}

} // namespace
