/*
 * Defines the business partner dialog and its list screen. TFrJCDWAdd binds the fields of
 * op::BusinessUnit in a two-column grid and ends with FormCreate, after the name and uniqueness
 * rules are set. TFrJCDW hands Config to TListScreen. Config names the select procedure and its
 * keyword argument, the grid columns, the factory that creates TFrJCDWAdd, and a record delete
 * keyed on the partner's code and name.
 */
#include "FrJCDW.h"

#include "OperationCatalogue.h"
#include "UnDM.h"
#include "ValueCombo.h"

#include <QGridLayout>
#include <QLineEdit>

namespace fleet::client {

TFrJCDWAdd::TFrJCDWAdd(QWidget* parent) : TEditDialog(parent) {
    setObjectName(QStringLiteral("FrJCDWAdd"));
    setWindowTitle(QStringLiteral("往来单位"));

    SetRecord(op::BusinessUnit);
    SetFieldWidth(170);
    // Declared in the order of the checks; the tab order reads the grid. The name has a
    // whole row: partners' names run to twenty characters. The status, rarely changed,
    // stands beside the code.
    AddFieldRow(EID, {u"编号:", u"DWCode", u"编号", {}, {0, 0}});
    EMC = Field<QLineEdit>(
        "EMC", {u"单位名称:", u"DWMC", u"单位名称", u"请输入单位名称,单位名称不能空!", {1, 0, 2}});
    EZJM = Field<QLineEdit>("EZJM", {u"助记码:", u"ZJM", u"助记码", {}, {2, 0}});
    EDWLB = Field<TValueCombo>(
        "EDWLB", {u"单位类别:", u"DWLB", u"DWLB", u"请选择单位类别,单位类别不能为空!", {2, 1}});
    EDWZT = Field<TValueCombo>(
        "EDWZT", {u"单位状态:", u"ZT", u"ZT", u"请选择单位状态,单位状态不能为空!", {0, 1}});
    ELXR = Field<QLineEdit>("ELXR", {u"联系人:", u"LXR", u"联系人", {}, {3, 0}});
    ESJ = Field<QLineEdit>("ESJ", {u"手机:", u"SJ", u"手机", {}, {3, 1}});
    EDH = Field<QLineEdit>("EDH", {u"电话:", u"DH", u"电话", {}, {4, 0}});
    ECZ = Field<QLineEdit>("ECZ", {u"传真:", u"CZ", u"传真", {}, {4, 1}});
    EYX = Field<QLineEdit>("EYX", {u"邮箱:", u"Email", u"邮箱", {}, {5, 0}});
    EWeb = Field<QLineEdit>("EWeb", {u"网址:", u"Web", u"网址", {}, {5, 1}});
    EDZ = Field<QLineEdit>("EDZ", {u"地址:", u"DZ", u"地址", {}, {6, 0, 2}});
    ERemark = Field<QLineEdit>("ERemark", {u"备注:", u"Remark", u"备注", {}, {7, 0, 2}});
    FieldGrid()->setColumnMinimumWidth(2, 10);
    EDWLB->setItems(kPartnerKinds, 4);
    // Both combos get an item list and a second argument, 4 for the category and 1 for the status.
    EDWZT->setItems(kPartnerStates, 1);

    SetNameControl(EMC, EZJM);
    SetUniqueName({QStringLiteral("TDW"), QStringLiteral("DWCode"), QStringLiteral("DWMC"),
                   QStringLiteral("对不起,单位:\"%1\"已存在!")});
    FormCreate();
}

ListScreenConfig TFrJCDW::Config() {
    ListScreenConfig c;
    c.formName = QStringLiteral("FrJCDW");
    c.caption = QStringLiteral("往来单位");
    c.authCode = QStringLiteral("0304");
    c.selectProc = QStringLiteral("prTDW_Sel");
    c.args = ListArgs::Keyword;
    c.keywordHint = QStringLiteral("查询关键字：'单位名称','助记码'");
    // Each entry is a column alias, an empty second value and a width in pixels.
    c.columns = {
        {QStringLiteral("编号"), {}, 90},     {QStringLiteral("单位名称"), {}, 270},
        {QStringLiteral("单位类别"), {}, 80}, {QStringLiteral("助记码"), {}, 150},
        {QStringLiteral("联系人"), {}, 80},   {QStringLiteral("手机"), {}, 110},
        {QStringLiteral("电话"), {}, 110},    {QStringLiteral("传真"), {}, 110},
        {QStringLiteral("邮箱"), {}, 150},    {QStringLiteral("网址"), {}, 150},
        {QStringLiteral("地址"), {}, 220},    {QStringLiteral("备注"), {}, 180},
    };
    c.tableName = QStringLiteral("TDW");
    // The list opens every add and edit through this factory, passing its own widget as parent.
    c.dialog = [](QWidget* parent) -> TEditDialog* { return new TFrJCDWAdd(parent); };
    c.remove.kind = ListDelete::Record;
    // The placeholder {单位名称} names the same alias as the name column of the grid.
    c.remove.question = QStringLiteral("您确定要删除单位名称:\"{单位名称}\"吗?");
    c.remove.opCode = op::BusinessUnit;
    // Pairs the record fields DWCode and DWMC with the 编号 and 单位名称 columns for the delete.
    c.remove.fields = {{QStringLiteral("DWCode"), QStringLiteral("编号")},
                       {QStringLiteral("DWMC"), QStringLiteral("单位名称")}};
    c.helpKeyword = QStringLiteral("往来单位");
    c.hint = QStringLiteral("往来单位");
    return c;
}

TFrJCDW::TFrJCDW(QWidget* parent) : TListScreen(Config(), parent) {}

} // namespace fleet::client
