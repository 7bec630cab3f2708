// The repair items against a real server: categories and items added through the dialog
// with its kind rules and checks, the tree that hangs items under their category and steps
// in tree order, an edit that cannot change kind or category, and the deletes.

#include "ClientDataset.h"
#include "ClientTestSupport.h"
#include "ModuleScreens.h"
#include "ValueCombo.h"
#include "basic/FrJCWX.h"
#include "common/TreeList.h"
#include "untMain.h"

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace fleet;
using namespace fleet::client;
using namespace fleet::client::test;

namespace {

class FrJCWXTest : public AdminTest {
protected:
    // Screens are registered again before each test, after the base class has set up the admin
    // session.
    void SetUp() override {
        AdminTest::SetUp();
        RegisterModuleScreens();
    }

    /// Adds a category (no `category`) or an item under the category of that name; the
    /// code the list then stands on.
    static QString Add(TFrJCWX& screen, const QString& name, const QString& category = {},
                       double material = 0, double labour = 0) {
        // When `category` is given, choosing ECPrID switches the dialog to item kind, and the
        // category is picked by its shown text. `material` goes into EDJ and `labour` into EYJVa.
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrJCWXAdd*>(w);
            ASSERT_NE(d, nullptr);
            if (!category.isEmpty()) {
                d->ECPrID->click();
                d->EXMDL->setCurrentIndex(d->EXMDL->findText(category));
            }
            d->EXMMC->setText(name);
            d->EDJ->setValue(material);
            d->EYJVa->setValue(labour);
            d->SbSave->click();
        }});
        screen.SbAdd->click();
        return Current(screen, u"编号");
    }
    // The tree's current source row is a row of ADOQuery1, so a field read through it is the field
    // of the selected node.
    static QString Current(TFrJCWX& screen, QStringView column) {
        return screen.ADOQuery1().text(screen.Etree->currentSourceRow(), column);
    }
    static int RowOf(TFrJCWX& screen, const QString& name) {
        return screen.ADOQuery1().locate(u"维修项目", name);
    }
};

TEST_F(FrJCWXTest, KindDecidesLabelCategoryAndChecks) {
    TFrJCWX screen;
    ASSERT_TRUE(screen.RefreshList({}, {}));
    ModalScript script({[&](QWidget* w) {
        auto* d = qobject_cast<TFrJCWXAdd*>(w);
        ASSERT_NE(d, nullptr);
        // A new entry starts as a category. The category combo, unit and warning kind are hidden,
        // and the warning kind's value is "0".
        EXPECT_TRUE(d->ECID->isChecked()); // category by default
        EXPECT_EQ(d->LMC->text(), QStringLiteral("项目大类:"));
        EXPECT_FALSE(d->EXMDL->isVisible());
        EXPECT_FALSE(d->EDW->isVisible());
        EXPECT_FALSE(d->EYJLX->isVisible());
        EXPECT_EQ(d->EYJLX->value(), QStringLiteral("0"));

        // An empty name is refused. After switching to item kind, saving with a name is still
        // refused while no category exists, and the dialog stays open.
        d->SbSave->click();
        EXPECT_EQ(messages.last(), QStringLiteral("项目大类不能为空!"));
        d->ECPrID->click();
        EXPECT_EQ(d->LMC->text(), QStringLiteral("项目名称:"));
        EXPECT_TRUE(d->EXMDL->isVisible());
        d->EXMMC->setText(QStringLiteral("换机油"));
        d->SbSave->click(); // no category exists yet
        EXPECT_EQ(messages.last(), QStringLiteral("维修大类不能为空!"));
        EXPECT_TRUE(d->isVisible());

        const struct {
            QString kind, caption;
        } warnings[] = {{QStringLiteral("1"), QStringLiteral("参 考 值:Km")},
                        {QStringLiteral("2"), QStringLiteral("参 考 值:月")},
                        {QStringLiteral("0"), QStringLiteral("参 考 值:")}};
        // Each warning kind picks its own caption for the reference value: 1 gives Km, 2 gives 月,
        // and 0 gives no unit.
        for (const auto& c : warnings) {
            d->EYJLX->setValue(c.kind);
            EXPECT_EQ(d->LYJVa->text(), c.caption);
        }
        d->SbClose->click();
    }});
    screen.SbAdd->click();
}

TEST_F(FrJCWXTest, ItemsHangUnderTheirCategoryAndStepInTreeOrder) {
    TFrJCWX screen;
    ASSERT_TRUE(screen.RefreshList({}, {}));
    const QString engine = Add(screen, QStringLiteral("发动机"));
    EXPECT_EQ(messages.last(), QStringLiteral("保存成功！"));
    // The mnemonic is derived from the name's initials.
    EXPECT_EQ(Current(screen, u"助记码"), QStringLiteral("FDJ"));
    // The list comes categories first (发动机, 空调, then 换机油); the tree puts the item
    // under its category.
    const QString air = Add(screen, QStringLiteral("空调"));
    const QString oil = Add(screen, QStringLiteral("换机油"), QStringLiteral("发动机"), 120, 30.5);
    EXPECT_EQ(Current(screen, u"维修项目"), QStringLiteral("换机油"));
    // Amounts are shown without padding zeros: 120 and 30.5.
    EXPECT_EQ(Current(screen, u"材料费"), QStringLiteral("120"));
    EXPECT_EQ(Current(screen, u"工时费"), QStringLiteral("30.5"));

    TTreeListModel& tree = *screen.Etree->treeModel();
    const int oilRow = RowOf(screen, QStringLiteral("换机油"));
    // The item's parent is its category's row, and a category has no parent (-1). cxGrid1 follows
    // the tree's selection.
    EXPECT_EQ(tree.parentRow(oilRow), RowOf(screen, QStringLiteral("发动机")));
    EXPECT_EQ(tree.parentRow(RowOf(screen, QStringLiteral("空调"))), -1);
    EXPECT_EQ(screen.cxGrid1->currentSourceRow(), oilRow); // the actions' row is the tree's

    // Next walks the tree: each category followed by its items, wrapping at the end.
    QStringList visited;
    // Trace from 发动机: Next goes to 换机油, then 空调, then wraps to 发动机 and moves on to 换机油. Two Priors
    // step back to 发动机 and then wrap backwards to 空调.
    screen.Etree->setCurrentSourceRow(RowOf(screen, QStringLiteral("发动机")));
    for (int i = 0; i < 4; ++i) {
        visited.append(Current(screen, u"编号"));
        screen.SbNext->click();
    }
    EXPECT_EQ(visited, (QStringList{engine, oil, air, engine}));
    screen.SbPrior->click();
    screen.SbPrior->click();
    EXPECT_EQ(Current(screen, u"编号"), air);
}

TEST_F(FrJCWXTest, EditKeepsKindAndCategory) {
    TFrJCWX screen;
    ASSERT_TRUE(screen.RefreshList({}, {}));
    const QString engine = Add(screen, QStringLiteral("发动机"));
    Add(screen, QStringLiteral("车身"));
    const QString oil = Add(screen, QStringLiteral("换机油"), QStringLiteral("发动机"), 120, 30);

    {
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrJCWXAdd*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->EditMode, 2);
            EXPECT_EQ(d->EID->text(), oil);
            EXPECT_TRUE(d->ECPrID->isChecked());
            // In edit mode the kind group and the category combo are disabled. Only the name and
            // the amounts can change, so PrID still holds the engine's code after saving.
            EXPECT_FALSE(d->RGSX->isEnabled());
            EXPECT_FALSE(d->EXMDL->isEnabled());
            EXPECT_EQ(d->EXMDL->value(), engine);
            EXPECT_EQ(d->EXMMC->text(), QStringLiteral("换机油"));
            EXPECT_DOUBLE_EQ(d->EDJ->value(), 120);
            EXPECT_DOUBLE_EQ(d->EYJVa->value(), 30);
            d->EXMMC->setText(QStringLiteral("更换机油"));
            d->EYJVa->setValue(45);
            d->SbSave->click();
        }});
        screen.SbEdit->click();
    }
    EXPECT_EQ(messages.last(), QStringLiteral("修改成功！"));
    EXPECT_EQ(Current(screen, u"编号"), oil);
    EXPECT_EQ(Current(screen, u"维修项目"), QStringLiteral("更换机油"));
    EXPECT_EQ(Current(screen, u"PrID"), engine);
    EXPECT_EQ(Current(screen, u"工时费"), QStringLiteral("45"));

    // A category opens as a category, just as fixed.
    screen.Etree->setCurrentSourceRow(RowOf(screen, QStringLiteral("车身")));
    {
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrJCWXAdd*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(d->ECID->isChecked());
            EXPECT_FALSE(d->RGSX->isEnabled());
            EXPECT_FALSE(d->EXMDL->isVisible());
            d->SbClose->click();
        }});
        // The double-click opens the category in edit mode as a category, with no category combo
        // shown.
        emit screen.Etree->rowDoubleClicked(); // double-click edits
    }
}

TEST_F(FrJCWXTest, RemarkTravelsWholeAndReadsBackOnEdit) {
    TFrJCWX screen;
    ASSERT_TRUE(screen.RefreshList({}, {}));
    // A category must exist before an item can hang under it in the first pass.
    Add(screen, QStringLiteral("底盘"));
    // Far longer than the record's six-byte remark field.
    const QString remarks[] = {QStringLiteral("每五千公里检查一次，含滤芯与密封圈"),
                               QStringLiteral("改为每一万公里检查")};
    QString code;
    for (int pass = 0; pass < 2; ++pass) {
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrJCWXAdd*>(w);
            ASSERT_NE(d, nullptr);
            if (pass == 0) {
                // The dialog keeps its size when the kind changes.
                const QSize size = d->size();
                // Processing events lets the layout react to the kind switch before the size is
                // compared.
                d->ECPrID->click();
                QCoreApplication::processEvents();
                EXPECT_EQ(d->size(), size);
                d->EXMDL->setCurrentIndex(d->EXMDL->findText(QStringLiteral("底盘")));
                d->EXMMC->setText(QStringLiteral("检查悬挂"));
            } else {
                EXPECT_EQ(d->ERemark->text(), remarks[0]); // the stored remark is shown
                d->ERemark->clear();
            }
            // The spaces are typed around the remark and trimmed on save. The whole remark, longer
            // than the record's field, reaches both the list and the table.
            TypeText(d->ERemark, QStringLiteral("  ") + remarks[pass] + QStringLiteral(" "));
            d->SbSave->click();
        }});
        if (pass == 0)
            screen.SbAdd->click();
        else
            screen.SbEdit->click();
        // The code comes from the server, and the direct query on TWXXM checks what was actually
        // stored.
        code = Current(screen, u"编号");
        EXPECT_EQ(Current(screen, u"备注"), remarks[pass]);
        ClientDataset stored;
        DM->QueryData(QStringLiteral("select Remark from dbo.TWXXM where XMID='%1'").arg(code),
                      stored);
        ASSERT_EQ(stored.rowCount(), 1);
        EXPECT_EQ(stored.text(0, 0), remarks[pass]);
    }
    EXPECT_EQ(messages.last(), QStringLiteral("修改成功！"));
}

TEST_F(FrJCWXTest, DeleteAsksAndTheServerKeepsACategoryWithItems) {
    TFrJCWX screen;
    ASSERT_TRUE(screen.RefreshList({}, {}));
    Add(screen, QStringLiteral("发动机"));
    Add(screen, QStringLiteral("换机油"), QStringLiteral("发动机"));
    messages.questionAnswer = QMessageBox::Yes;

    screen.Etree->setCurrentSourceRow(RowOf(screen, QStringLiteral("发动机")));
    // The question comes first and the server's refusal after it, so the question is the
    // second-to-last message. The category stays in the list.
    screen.Sbdelete->click();
    ASSERT_GE(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[messages.shown.size() - 2].text,
              QStringLiteral("您确定要删除维修项目:\"发动机\"吗?"));
    EXPECT_EQ(messages.last(), QStringLiteral("对不起，该维修大类下还有维修项目，不能删除！"));
    EXPECT_GE(RowOf(screen, QStringLiteral("发动机")), 0);

    screen.Etree->setCurrentSourceRow(RowOf(screen, QStringLiteral("换机油")));
    // The item has no children, so it deletes and only the category remains.
    screen.Sbdelete->click();
    EXPECT_EQ(RowOf(screen, QStringLiteral("换机油")), -1);
    EXPECT_EQ(screen.ADOQuery1().rowCount(), 1);
}

} // namespace
