// The system dictionary against a real server: the fixed category tree and its codes, an
// entry added, edited and deleted under "品牌型号", the dialog's checks, F2 acting once on
// key-down, and entries added from a lookup picker filed under the picker's category.

#include "ClientDataset.h"
#include "ClientTestSupport.h"
#include "FrQuery.h"
#include "HzSpell.h"
#include "LookupEdit.h"
#include "MenuTree.h"
#include "ModuleScreens.h"
#include "ScreenRegistry.h"
#include "basic/FrCode.h"
#include "common/PickerCatalogue.h"
#include "untMain.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace fleet;
using namespace fleet::client;
using namespace fleet::client::test;

namespace {

// Screens are registered in SetUp because the menu-command test looks them up in ScreenRegistry.
class FrCodeTest : public AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        RegisterModuleScreens();
    }

    /// The entries of a category as the server keeps them: name -> (LB, ZJM).
    static QMap<QString, QPair<QString, QString>> Entries(const QString& category) {
        // QMap::insert replaces, so two entries with the same name in one category leave only the
        // last row read.
        ClientDataset rows;
        DM->QueryData(
            QStringLiteral("select ZDMC, LB, ZJM from dbo.TCode where LB='%1'").arg(category),
            rows);
        QMap<QString, QPair<QString, QString>> entries;
        for (int r = 0; r < rows.rowCount(); ++r)
            entries.insert(rows.text(r, 0), {rows.text(r, 1), rows.text(r, 2)});
        return entries;
    }
};

TEST_F(FrCodeTest, TreeHoldsTheFixedCategoriesInOrderWithTheirCodes) {
    const QStringList codes = {"DW",   "BM",   "JG",   "MDD",  "CFDD", "TJDD", "YCYY", "PPXH",
                               "RLLX", "CLZZ", "CLLX", "CLYS", "CLGF", "SJGF", "JZLB", "ZJLX",
                               "BDLB", "SYXZ", "BYXM", "WZXM", "PDDJ", "GZMS", "JLDW"};
    TFrCode screen;
    // The count is asserted first, so the loop and the index-7 check below stay in range.
    ASSERT_EQ(screen.tvCode->topLevelItemCount(), codes.size());
    QStringList treeCodes;
    for (int i = 0; i < screen.tvCode->topLevelItemCount(); ++i) {
        // CategoryCode reads the current tree item, so each item is made current before it is
        // read.
        screen.tvCode->setCurrentItem(screen.tvCode->topLevelItem(i));
        treeCodes.append(screen.CategoryCode());
    }
    EXPECT_EQ(treeCodes, codes);
    // Item 7 is 品牌型号, matching PPXH at index 7 of the code list.
    EXPECT_EQ(screen.tvCode->topLevelItem(7)->text(0), QStringLiteral("品牌型号"));
}

TEST_F(FrCodeTest, BrandEntryIsAddedEditedAndDeletedUnderPPXH) {
    TFrCode screen;
    screen.show(); // FormShow loads the first category
    ASSERT_TRUE(screen.ADOQuery1().isActive());
    ASSERT_TRUE(screen.SelectCategory(QStringLiteral("品牌型号")));
    EXPECT_TRUE(screen.ADOQuery1().isEmpty());

    {
        // The add dialog opens with key "1", a read-only generated code and the category fixed.
        // Saving with no name leaves the dialog open with a message. The name fills EZJM with its
        // mnemonic, and the second click saves.
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrCodeAdd*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->ECodeHelpKeyword, QStringLiteral("1"));
            EXPECT_FALSE(d->ECode->text().isEmpty());
            EXPECT_TRUE(d->ECode->isReadOnly());
            EXPECT_TRUE(d->ELB->isReadOnly());
            EXPECT_EQ(d->ELB->text(), QStringLiteral("品牌型号"));
            EXPECT_EQ(d->ELBHelpKeyword, QStringLiteral("PPXH"));
            d->SbSave->click(); // no name yet
            EXPECT_EQ(messages.last(), QStringLiteral("对不起，字典名称不能为空!"));
            d->EZDMC->setText(QStringLiteral("东风天龙"));
            EXPECT_EQ(d->EZJM->text(), QStringLiteral("DFTL"));
            d->SbSave->click();
        }});
        screen.SbAdd->click();
    }
    EXPECT_EQ(messages.last(), QStringLiteral("保存成功！"));
    // The new entry is expected to be the current row after the list reloads.
    EXPECT_EQ(CurrentText(screen, u"ZDMC"), QStringLiteral("东风天龙"));
    EXPECT_EQ(CurrentText(screen, u"LB"), QStringLiteral("PPXH"));
    EXPECT_EQ(CurrentText(screen, u"ZJM"), QStringLiteral("DFTL"));
    const QString code = CurrentText(screen, u"ZDCode");

    // Another category does not list it.
    ASSERT_TRUE(screen.SelectCategory(QStringLiteral("车辆类型")));
    EXPECT_TRUE(screen.ADOQuery1().isEmpty());
    ASSERT_TRUE(screen.SelectCategory(QStringLiteral("品牌型号")));

    {
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrCodeAdd*>(w);
            ASSERT_NE(d, nullptr);
            // Key "2" marks edit mode, and the fields are prefilled from the current row.
            EXPECT_EQ(d->ECodeHelpKeyword, QStringLiteral("2"));
            EXPECT_EQ(d->ECode->text(), code);
            EXPECT_EQ(d->ELB->text(), QStringLiteral("品牌型号"));
            EXPECT_EQ(d->ELBHelpKeyword, QStringLiteral("PPXH"));
            EXPECT_EQ(d->EZDMC->text(), QStringLiteral("东风天龙"));
            EXPECT_EQ(d->EZJM->text(), QStringLiteral("DFTL"));
            d->EZDMC->setText(QStringLiteral("东风天锦"));
            d->SbSave->click();
        }});
        screen.SbEdit->click();
    }
    EXPECT_EQ(messages.last(), QStringLiteral("修改成功！"));
    // Renaming keeps ZDCode and recomputes the mnemonic, which is checked on the server as DFTJ.
    EXPECT_EQ(CurrentText(screen, u"ZDCode"), code);
    EXPECT_EQ(Entries(QStringLiteral("PPXH")).value(QStringLiteral("东风天锦")),
              qMakePair(QStringLiteral("PPXH"), QStringLiteral("DFTJ")));

    // Answers the delete confirmation with Yes.
    messages.questionAnswer = QMessageBox::Yes;
    screen.Sbdelete->click();
    // The question and then the result message, at least two in all.
    ASSERT_GE(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[messages.shown.size() - 2].text,
              QStringLiteral("您确定要删除字典:\"东风天锦\"吗?"));
    EXPECT_EQ(messages.last(), QStringLiteral("删除成功！")); // shown on success too
    EXPECT_TRUE(screen.ADOQuery1().isEmpty());

    // After the delete the list is empty, so Edit opens no dialog and shows this message with the
    // title and icon checked below.
    screen.SbEdit->click();
    EXPECT_EQ(messages.last(), QStringLiteral("对不起，没有可修改的数据！"));
    EXPECT_EQ(messages.shown.back().title, QStringLiteral("确认"));
    EXPECT_EQ(messages.shown.back().icon, QMessageBox::Question);
}

// With SysCGKey on, F2 saves once on key-down and its release adds nothing. F4 then closes the
// dialog with mrNo. The messages are cleared inside the script so that only the keys' messages
// count.
TEST_F(FrCodeTest, F2SavesOnceWhenTheKeyGoesDown) {
    TFrCode screen;
    screen.show();
    SysParams.SysCGKey = true;
    ModalScript script({[&](QWidget* w) {
        auto* d = qobject_cast<TFrCodeAdd*>(w);
        ASSERT_NE(d, nullptr);
        messages.shown.clear();
        QTest::keyPress(d->EZDMC, Qt::Key_F2);
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("对不起，字典名称不能为空!")});
        QTest::keyRelease(d->EZDMC, Qt::Key_F2);
        EXPECT_EQ(messages.shown.size(), 1u);
        QTest::keyPress(d->EZDMC, Qt::Key_F4);
        EXPECT_EQ(d->result(), int(mrNo));
    }});
    screen.SbAdd->click();
}

// Each picker is configured for one category. Adding from it opens TFrCodeAdd in mode 1 with the
// picker's caption, and the saved entry must be filed under that category's code with its
// mnemonic.
TEST_F(FrCodeTest, PickerAddFilesTheEntryUnderThePickersCategory) {
    const struct {
        std::function<void(TFrQuery&)> configure;
        QString name, category;
    } cases[] = {
        {[](TFrQuery& p) { ConfigureDictionaryPicker(p, QStringLiteral("籍贯")); },
         QStringLiteral("江苏"), QStringLiteral("JG")},
        {[](TFrQuery& p) { ConfigurePicker(p, Picker::UnitNew); }, QStringLiteral("总公司"),
         QStringLiteral("DW")},
        {[](TFrQuery& p) { ConfigurePicker(p, Picker::Department); }, QStringLiteral("办公室"),
         QStringLiteral("BM")},
    };
    for (const auto& c : cases) {
        // A fresh picker per case; the script captures it and the case by reference, and both live
        // for the whole iteration.
        TFrQuery picker;
        c.configure(picker);
        picker.SbQueryClick();
        ASSERT_TRUE(picker.sbAdd->isEnabled());
        ModalScript script({[&](QWidget* w) {
            auto* d = qobject_cast<TFrCodeAdd*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->EditMode, 1);
            EXPECT_EQ(d->ELB->text(), picker.CodeCaption);
            d->EZDMC->setText(c.name);
            d->SbSave->click();
        }});
        picker.sbAddClick();
        // The picker's own query must now contain the new name; the category code identifies the
        // failing case.
        EXPECT_EQ(picker.ADOQuery1().locate(u"字典名称", c.name), 0) << c.category.toStdString();
        EXPECT_EQ(
            Entries(c.category).value(c.name),
            qMakePair(c.category, QString::fromStdString(MnemonicCode(c.name.toStdString()))));
    }
}

// Each command resolves through its menu entry to a registered factory, which builds the screen
// and fills its list. No case may show any message along the way.
TEST_F(FrCodeTest, MenuCommandsOpenTheRegisteredScreens) {
    const struct {
        const char16_t* command;
        QString formName, caption;
    } cases[] = {
        {u"mnuCode", QStringLiteral("FrCode"), QStringLiteral("系统字典")},
        {u"mnuJCWX", QStringLiteral("FrJCWX"), QStringLiteral("维修项目")},
        {u"mnuJCZY", QStringLiteral("FrJCZY"), QStringLiteral("职员档案")},
        {u"mnuJZNJ", QStringLiteral("FrJZNJ"), QStringLiteral("驾照年检")},
    };
    for (const auto& c : cases) {
        const MenuEntry* entry = FindMenuEntry(c.command);
        ASSERT_NE(entry, nullptr);
        const ScreenFactory* factory = ScreenRegistry::Instance().Factory(entry->screenText());
        ASSERT_NE(factory, nullptr) << c.formName.toStdString();
        // The screen is owned here and created with no parent.
        std::unique_ptr<QWidget> screen(factory->create(nullptr));
        EXPECT_EQ(screen->objectName(), c.formName);
        EXPECT_EQ(screen->windowTitle(), c.caption);
        factory->refreshList(screen.get(), {}, {});
        // The cast assumes every screen in these cases is a TListScreen.
        EXPECT_TRUE(static_cast<TListScreen*>(screen.get())->ADOQuery1().isActive())
            << c.formName.toStdString();
    }
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
}

} // namespace
