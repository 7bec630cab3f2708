// The kit the business screens are declared with, against a real server: every picker of
// the catalogue runs its select and a lookup on it takes the chosen row's code, and a dialog
// declared as field rows takes its record from the operation catalogue, limits its boxes to
// the record's widths, checks its required fields in the order declared, tabs through the
// grid row by row and saves.

#include "ClientDataset.h"
#include "ClientTestSupport.h"
#include "EditDialog.h"
#include "LookupEdit.h"
#include "OperationCatalogue.h"
#include "common/PickerCatalogue.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>

using namespace fleet;
using namespace fleet::client;
using namespace fleet::client::test;

namespace {

class FormKitTest : public SharedServerTest {};

/// A business partner of a kind through its operation; its code.
QString AddPartner(const QString& name, const char* kind) {
    Record rec(OperationRecord(op::BusinessUnit));
    rec.setInt("OPZT", 1);
    rec.setText("DWCode", NewTableId(QStringLiteral("TDW"), false).toStdString());
    rec.setText("DWMC", name.toStdString());
    rec.setText("DWLB", kind);
    rec.setText("ZT", "1");
    return WriteRecord(op::BusinessUnit, rec);
}

/// An employed driver through its operation; his code.
QString AddDriver(const QString& name) {
    Record rec(OperationRecord(op::Driver));
    rec.setInt("OP", 1);
    rec.setText("JSCode", NewTableId(QStringLiteral("TJSY"), false).toStdString());
    rec.setText("JSMC", name.toStdString());
    rec.setInt("Sex", 1);
    rec.setInt("ZT", 1);
    return WriteRecord(op::Driver, rec);
}

TEST_F(FormKitTest, EveryPickerRunsAndItsLookupTakesTheChosenRowsCode) {
    RunSql(QStringLiteral("insert into TYKZL (YKCode, YKKH, ZT) values ('YK901','卡901',1)"));
    const auto picker = [](Picker which) {
        return [which](TLookupEdit* edit) { UsePicker(edit, which); };
    };
    const struct {
        const char* what;
        std::function<void(TLookupEdit*)> use;
        QString name;
        std::function<QString()> add; // the code of the row named `name`
    } cases[] = {
        {"unit", picker(Picker::Unit), QStringLiteral("甲分公司"),
         [] { return AddCode("DW", QStringLiteral("甲分公司")); }},
        {"unit to file under", picker(Picker::UnitNew), QStringLiteral("乙分公司"),
         [] { return AddCode("DW", QStringLiteral("乙分公司")); }},
        {"department", picker(Picker::Department), QStringLiteral("丙科室"),
         [] { return AddCode("BM", QStringLiteral("丙科室")); }},
        {"dictionary", [](TLookupEdit* e) { UseDictionaryPicker(e, QStringLiteral("燃料类型")); },
         QStringLiteral("丁柴油"), [] { return AddCode("RLLX", QStringLiteral("丁柴油")); }},
        {"selling unit", picker(Picker::SellingUnit), QStringLiteral("戊汽车销售"),
         [] { return AddPartner(QStringLiteral("戊汽车销售"), "1"); }},
        {"inspection body", picker(Picker::InspectionBody), QStringLiteral("己车管所"),
         [] { return AddPartner(QStringLiteral("己车管所"), "5"); }},
        {"driver", picker(Picker::Driver), QStringLiteral("庚师傅"),
         [] { return AddDriver(QStringLiteral("庚师傅")); }},
        {"vehicle", picker(Picker::Vehicle), QStringLiteral("京K90001"),
         [] { return AddVehicle(QStringLiteral("京K90001")); }},
        {"fuel card", picker(Picker::FuelCard), QStringLiteral("卡901"),
         [] { return QStringLiteral("YK901"); }},
    };
    for (const auto& c : cases) {
        const QString code = c.add();
        ASSERT_FALSE(code.isEmpty()) << c.what;
        TLookupEdit edit;
        c.use(&edit);
        edit.setText(c.name);
        edit.EnterKey(); // one match: taken without showing the picker
        EXPECT_EQ(edit.text(), c.name) << c.what;
        EXPECT_EQ(edit.HelpKeyword(), code) << c.what;
    }
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
}

/// A dictionary entry's dialog declared as field rows, out of the grid's order.
class RowDialog : public TEditDialog {
public:
    RowDialog() {
        SetRecord(op::Dictionary);
        EZJM = Field<QLineEdit>("EZJM", {u"助记码:", u"ZJM", u"ZJM", {}, {1, 1}});
        EZDMC = Field<QLineEdit>("EZDMC", {u"名称:", u"ZDMC", u"ZDMC", u"名称不能为空!", {1, 0}});
        AddFieldRow(EID, {u"编号:", u"ZDCode", u"ZDCode", {}, {0, 0}});
        ELB = Field<QLineEdit>("ELB", {u"类别:", u"LB", u"LB", u"类别不能为空!", {0, 1}});
        SetNameControl(EZDMC, EZJM);
        FormCreate();
    }
    QLineEdit* EZJM;
    QLineEdit* EZDMC;
    QLineEdit* ELB;
};

TEST_F(FormKitTest, FieldRowDialogChecksTabsThroughTheGridAndSavesItsOperationsRecord) {
    RowDialog dialog;
    EXPECT_EQ(dialog.OpCode(), int(op::Dictionary));
    EXPECT_EQ(dialog.Layout(), &TCodeRec);
    // Boxes hold what their field holds; required fields carry the mark.
    EXPECT_EQ(dialog.EID->maxLength(), 20);
    EXPECT_EQ(dialog.ELB->maxLength(), 20);
    EXPECT_EQ(dialog.EZDMC->maxLength(), 40);
    int marks = 0;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        marks += label->text() == QStringLiteral("*");
    EXPECT_EQ(marks, 2);

    // Tab order: the grid row by row, then the buttons.
    QStringList chain;
    QWidget* w = dialog.EID;
    for (int i = 0; i < 5; ++i, w = w->nextInFocusChain()) {
        while (w->focusPolicy() == Qt::NoFocus)
            w = w->nextInFocusChain();
        chain.append(w->objectName());
    }
    EXPECT_EQ(chain,
              (QStringList{QStringLiteral("EID"), QStringLiteral("ELB"), QStringLiteral("EZDMC"),
                           QStringLiteral("EZJM"), QStringLiteral("SbSave")}));

    // Required fields in the order declared: the name before the category.
    dialog.EID->setText(NewTableId(QStringLiteral("TCode"), false));
    EXPECT_EQ(dialog.CheckData(), QStringLiteral("名称不能为空!"));
    dialog.EZDMC->setText(QStringLiteral("大众型号"));
    EXPECT_EQ(dialog.CheckData(), QStringLiteral("类别不能为空!"));
    dialog.ELB->setText(QStringLiteral("PPXH"));
    EXPECT_EQ(dialog.CheckData(), QString());

    dialog.SbSaveClick();
    ASSERT_NE(dialog.LastStatus(), -1) << dialog.LastMessage().toStdString();
    ClientDataset stored;
    DM->QueryData(QStringLiteral("select ZDMC, LB, ZJM from dbo.TCode where ZDCode=") +
                      QuotedArg(dialog.EID->text()),
                  stored);
    ASSERT_EQ(stored.rowCount(), 1);
    EXPECT_EQ(stored.text(0, u"ZDMC"), QStringLiteral("大众型号"));
    EXPECT_EQ(stored.text(0, u"LB"), QStringLiteral("PPXH"));
    EXPECT_EQ(stored.text(0, u"ZJM"), QStringLiteral("DZXH"));
}

} // namespace
