// 数据导入 (TFrmInData) against a real server: the help lines of each kind, the checks before
// reading, the sheet list of a workbook, the preview with its headers, the trial run's
// lines, the question, and the sheet written whole or not at all.

#include "ClientDataset.h"
#include "ClientTestSupport.h"
#include "admin/FrmInData.h"

#include "../import/XlsxTestFile.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

using namespace fleet;
using namespace fleet::client;
using namespace fleet::client::test;
using fleet::import::test::TestSheet;
using fleet::import::test::WriteXlsx;

namespace {

// count runs a select on the server and reads its first cell as an integer.
class FrmInData : public AdminTest {
protected:
    int count(const QString& sql) {
        ClientDataset rows;
        DM->QueryData(sql, rows);
        return rows.text(0, 0).toInt();
    }
    static QString Memo(const TFrmInData& d) { return d.RM->toPlainText(); }
    // Each test writes its workbooks into a fresh temporary directory.
    QTemporaryDir dir;
};

TEST_F(FrmInData, HelpLinesAndTheChecksBeforeReading) {
    TFrmInData d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("数据导入"));
    // The default kind's help begins with the vehicle file's list of imported items; the help
    // changes with the kind.
    EXPECT_TRUE(Memo(d).startsWith(QStringLiteral("车辆档案Excel电子表格中以下项目将被导入：")));
    EXPECT_EQ(d.sheet->currentText(), QStringLiteral("Sheet1"));
    d.EType->setCurrentIndex(2);
    EXPECT_EQ(Memo(d).split(QLatin1Char('\n')).value(1),
              QStringLiteral("注：以上导入项目中\"职员姓名\"为必有项,其它项目为可选项"));
    d.EType->setCurrentIndex(3);
    // Kind 3 has no help lines, so the memo is empty.
    EXPECT_TRUE(Memo(d).isEmpty());

    // The checks come in order: no file first, then a blank sheet name, which spaces alone count
    // as, then a sheet the workbook lacks.
    d.sbOk->click();
    EXPECT_EQ(messages.last(), QStringLiteral("请确认连接电子表格文件是否正确!"));
    const QString book = dir.filePath(QStringLiteral("a.xlsx"));
    WriteXlsx(book, {{QStringLiteral("Sheet1"), {{QStringLiteral("车牌号")}}}});
    d.Efilename->setText(book);
    d.sheet->setEditText(QStringLiteral("  "));
    d.sbOk->click();
    EXPECT_EQ(messages.last(), QStringLiteral("对不起工作表名不能为空!"));
    d.sheet->setEditText(QStringLiteral("车辆"));
    d.sbOk->click();
    EXPECT_EQ(messages.last(), QStringLiteral("打开Excel文件失败!工作簿中没有工作表“车辆”"));
}

TEST_F(FrmInData, PreviewTrialAndTheWholeSheetWritten) {
    const QString book = dir.filePath(QStringLiteral("车辆.xlsx"));
    WriteXlsx(book, {{QStringLiteral("说明"), {{QStringLiteral("本表说明")}}},
                     {QStringLiteral("车辆"),
                      {{QStringLiteral("车牌号"), QStringLiteral("颜色"), QStringLiteral("单位"),
                        QStringLiteral("购买日期")},
                       {QStringLiteral("京A10001"), QStringLiteral("红"),
                        QStringLiteral("第一车队"), QDate(2021, 3, 15)},
                       {QString(), QStringLiteral("蓝"), QStringLiteral("第一车队"), QVariant()},
                       {QStringLiteral("京A10002"), QStringLiteral(""), QStringLiteral("第二车队"),
                        QStringLiteral("2008.5.1")}}}});
    TFrmInData d;
    d.Efilename->setText(book);
    // LoadSheets lists the workbook's sheets in file order, so the data sheet is second.
    d.LoadSheets();
    ASSERT_EQ(d.sheet->count(), 2);
    d.sheet->setCurrentIndex(1);
    EXPECT_EQ(d.sheet->currentText(), QStringLiteral("车辆"));

    // Answered 否: the preview and the trial run, nothing written.
    d.sbOk->click();
    auto* model = qobject_cast<QStandardItemModel*>(d.Preview->model());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->rowCount(), 3);
    // A column the import does not use is marked in its header and left out of the header line.
    EXPECT_EQ(model->horizontalHeaderItem(1)->text(), QStringLiteral("颜色(不导入)"));
    EXPECT_TRUE(d.lbHeaders->text().contains(QStringLiteral("导入的项目: 车牌号,单位,购买日期")));
    EXPECT_TRUE(Memo(d).contains(QStringLiteral("搜索到数据源\"3\"条记录")));
    // The second data row lacks a plate number, so two rows would be imported and one skipped.
    EXPECT_TRUE(Memo(d).contains(QStringLiteral("第: 2行数据丢失,缺少车牌号!")));
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("预检通过: 将导入2行,跳过1行")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TCar")), 0);

    messages.questionAnswer = QMessageBox::Yes;
    // Answered Yes, the same click writes the rows and the memo ends with the transfer lines.
    d.sbOk->click();
    EXPECT_EQ(messages.last(), QStringLiteral("数据上传成功!"));
    EXPECT_TRUE(Memo(d).contains(QStringLiteral("第: 3行数据导入成功!")));
    EXPECT_TRUE(Memo(d).endsWith(QStringLiteral("数据源传送结束.")));
    // The progress bar counts every row read, the skipped one too.
    EXPECT_EQ(d.PG->value(), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TCar")), 2);
    // The two unit names of the written rows end up as two "DW" dictionary entries.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TCode where LB = 'DW'")), 2);
    Shot(&d, "FrmInData");
}

TEST_F(FrmInData, ARefusedRowLeavesTheSheetOut) {
    AddVehicle(QStringLiteral("京A10001"));
    QList<QVariant> headers, good, bad;
    for (const char16_t* h :
         {u"车牌号", u"保单类别", u"保单号", u"保险单位", u"起始日期", u"终止日期", u"投保人",
          u"交强险", u"商业险", u"车船税", u"经办人", u"经办日期", u"联系人", u"联系电话", u"备注"})
        headers << QString::fromUtf16(h);
    good = {QStringLiteral("京A10001"), QStringLiteral("商业险"), QStringLiteral("BD1"),
            QStringLiteral(""),         QDate(2024, 1, 1),        QDate(2024, 12, 31)};
    bad = good;
    // Only the plate differs, and no vehicle has it, so this row is refused.
    bad[0] = QStringLiteral("京Z99999"); // no such vehicle
    const QString book = dir.filePath(QStringLiteral("bx.xlsx"));
    WriteXlsx(book, {{QStringLiteral("保险"), {headers, good, bad}}});
    TFrmInData d;
    d.EType->setCurrentIndex(3);
    d.Efilename->setText(book);
    d.LoadSheets();
    messages.questionAnswer = QMessageBox::Yes;
    // Even answered Yes, the refused row fails the sheet: no question is asked and the good row is
    // not written either.
    d.sbOk->click();
    EXPECT_EQ(messages.last(), QStringLiteral("数据传送失败!"));
    EXPECT_TRUE(Memo(d).contains(QStringLiteral("第: 2行;"))) << Memo(d).toStdString();
    for (const MessageRequest& m : messages.shown)
        EXPECT_FALSE(m.text.startsWith(QStringLiteral("预检通过"))); // never asked
    EXPECT_EQ(count(QStringLiteral("select count(*) from TBX")), 0);
}

} // namespace
