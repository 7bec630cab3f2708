#include "FrJCDW.h"

#include "FrQuery.h"
#include "UnDM.h"
#include "ValueCombo.h"

#include <QGridLayout>
#include <QLineEdit>

namespace fleet::client {

TFrJCDWAdd::TFrJCDWAdd(QWidget* parent) : TEditDialog(parent) {
    setObjectName(QStringLiteral("FrJCDWAdd"));
    setWindowTitle(QStringLiteral("往来单位"));

    const auto edit = [this](const char* name, int width = 170) {
        auto* e = new QLineEdit(Body());
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumWidth(width);
        return e;
    };
    EMC = edit("EMC");
    EZJM = edit("EZJM");
    EDWLB = new TValueCombo(Body());
    EDWLB->setObjectName(QStringLiteral("EDWLB"));
    EDWLB->setItems({{QStringLiteral("经销商"), QStringLiteral("1")},
                     {QStringLiteral("加油站"), QStringLiteral("2")},
                     {QStringLiteral("保险公司"), QStringLiteral("4")},
                     {QStringLiteral("车管所"), QStringLiteral("5")},
                     {QStringLiteral("维修公司"), QStringLiteral("3")},
                     {QStringLiteral("其它"), QStringLiteral("0")}},
                    QStringLiteral("4"));
    EDWZT = new TValueCombo(Body());
    EDWZT->setObjectName(QStringLiteral("EDWZT"));
    EDWZT->setItems({{QStringLiteral("正常"), QStringLiteral("1")},
                     {QStringLiteral("禁用"), QStringLiteral("2")}},
                    QStringLiteral("1"));
    ELXR = edit("ELXR");
    EDH = edit("EDH");
    ESJ = edit("ESJ");
    ECZ = edit("ECZ");
    EYX = edit("EYX");
    EWeb = edit("EWeb");
    EDZ = edit("EDZ");
    ERemark = edit("ERemark");

    auto* grid = new QGridLayout(Body());
    grid->setContentsMargins(14, 14, 10, 14);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(9);
    // The name has a whole row: partners' names run to twenty characters. The status,
    // rarely changed, stands beside the code, so that the name starts the tab order.
    AddField(grid, 0, 0, QStringLiteral("编号:"), EID);
    AddField(grid, 0, 1, QStringLiteral("单位状态:"), EDWZT, true);
    AddField(grid, 1, 0, QStringLiteral("单位名称:"), EMC, true, 2);
    AddField(grid, 2, 0, QStringLiteral("助记码:"), EZJM);
    AddField(grid, 2, 1, QStringLiteral("单位类别:"), EDWLB, true);
    AddField(grid, 3, 0, QStringLiteral("联系人:"), ELXR);
    AddField(grid, 3, 1, QStringLiteral("手机:"), ESJ);
    AddField(grid, 4, 0, QStringLiteral("电话:"), EDH);
    AddField(grid, 4, 1, QStringLiteral("传真:"), ECZ);
    AddField(grid, 5, 0, QStringLiteral("邮箱:"), EYX);
    AddField(grid, 5, 1, QStringLiteral("网址:"), EWeb);
    AddField(grid, 6, 0, QStringLiteral("地址:"), EDZ, false, 2);
    AddField(grid, 7, 0, QStringLiteral("备注:"), ERemark, false, 2);
    grid->setColumnMinimumWidth(2, 10);

    SetRecord(TDWRec, 16);
    // Bound in the order of the layout: the tab order follows the bindings.
    Bind(EID, QStringLiteral("DWCode"), QStringLiteral("编号"));
    Bind(EDWZT, QStringLiteral("ZT"), QStringLiteral("ZT"));
    Bind(EMC, QStringLiteral("DWMC"), QStringLiteral("单位名称"));
    Bind(EZJM, QStringLiteral("ZJM"), QStringLiteral("助记码"));
    Bind(EDWLB, QStringLiteral("DWLB"), QStringLiteral("DWLB"));
    Bind(ELXR, QStringLiteral("LXR"), QStringLiteral("联系人"));
    Bind(ESJ, QStringLiteral("SJ"), QStringLiteral("手机"));
    Bind(EDH, QStringLiteral("DH"), QStringLiteral("电话"));
    Bind(ECZ, QStringLiteral("CZ"), QStringLiteral("传真"));
    Bind(EYX, QStringLiteral("Email"), QStringLiteral("邮箱"));
    Bind(EWeb, QStringLiteral("Web"), QStringLiteral("网址"));
    Bind(EDZ, QStringLiteral("DZ"), QStringLiteral("地址"));
    Bind(ERemark, QStringLiteral("Remark"), QStringLiteral("备注"));

    Require(EMC, QStringLiteral("请输入单位名称,单位名称不能空!"));
    Require(EDWLB, QStringLiteral("请选择单位类别,单位类别不能为空!"));
    Require(EDWZT, QStringLiteral("请选择单位状态,单位状态不能为空!"));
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
    c.columns = {
        {QStringLiteral("编号"), {}, 90},     {QStringLiteral("单位名称"), {}, 270},
        {QStringLiteral("单位类别"), {}, 80}, {QStringLiteral("助记码"), {}, 150},
        {QStringLiteral("联系人"), {}, 80},   {QStringLiteral("手机"), {}, 110},
        {QStringLiteral("电话"), {}, 110},    {QStringLiteral("传真"), {}, 110},
        {QStringLiteral("邮箱"), {}, 150},    {QStringLiteral("网址"), {}, 150},
        {QStringLiteral("地址"), {}, 220},    {QStringLiteral("备注"), {}, 180},
    };
    c.tableName = QStringLiteral("TDW");
    c.dialog = [](QWidget* parent) -> TEditDialog* { return new TFrJCDWAdd(parent); };
    c.remove.kind = ListDelete::Record;
    c.remove.question = QStringLiteral("您确定要删除单位名称:\"{单位名称}\"吗?");
    c.remove.layout = &TDWRec;
    c.remove.opCode = 16;
    c.remove.fields = {{QStringLiteral("DWCode"), QStringLiteral("编号")},
                       {QStringLiteral("DWMC"), QStringLiteral("单位名称")}};
    c.helpKeyword = QStringLiteral("往来单位");
    c.hint = QStringLiteral("往来单位");
    return c;
}

TFrJCDW::TFrJCDW(QWidget* parent) : TListScreen(Config(), parent) {}

void RegisterFrJCDW() {
    RegisterScreen(QStringLiteral("TFrJCDW"), ListScreenFactory<TFrJCDW>());
    // The picker's add button of the partner lookups (e.g. the vehicle's selling unit).
    RegisterPickerAdd(QStringLiteral("TDW"),
                      {QStringLiteral("030401"), [](QWidget* parent, TFrQuery&) {
                           TFrJCDWAdd dialog(parent);
                           dialog.EditMode = 1;
                           dialog.IniFrm();
                           dialog.EID->setText(NewTableId(QStringLiteral("TDW"), false));
                           dialog.exec();
                       }});
}

} // namespace fleet::client
