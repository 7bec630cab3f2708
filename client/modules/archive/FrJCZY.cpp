#include "FrJCZY.h"

#include "DateEdit.h"
#include "FrQuery.h"
#include "LookupEdit.h"
#include "UnDM.h"
#include "ValueCombo.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>

namespace fleet::client {

// ---- dialog ----------------------------------------------------------------------------------

TFrJCZYAdd::TFrJCZYAdd(QWidget* parent) : TEditDialog(parent) {
    setObjectName(QStringLiteral("FrJCZYAdd"));
    setWindowTitle(QStringLiteral("职员档案"));

    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(Body());
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumWidth(170);
        return e;
    };
    const auto lookup = [this](const char* name, std::function<void(TFrQuery&)> configure) {
        auto* e = new TLookupEdit(Body());
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumWidth(170);
        e->configure = std::move(configure);
        return e;
    };
    const auto combo = [this](const char* name, const QList<ComboItem>& items) {
        auto* c = new TValueCombo(Body());
        c->setObjectName(QString::fromLatin1(name));
        c->setItems(items, QStringLiteral("1"));
        return c;
    };
    const auto date = [this](const char* name) {
        auto* d = new TDateEdit(Body());
        d->setObjectName(QString::fromLatin1(name));
        return d;
    };

    EZYBH = edit("EZYBH");
    EZYMC = edit("EZYMC");
    EZJM = edit("EZJM");
    ESex = combo("ESex", {{QStringLiteral("男"), QStringLiteral("1")},
                          {QStringLiteral("女"), QStringLiteral("2")}});
    EZT = combo("EZT", {{QStringLiteral("在职"), QStringLiteral("1")},
                        {QStringLiteral("离职"), QStringLiteral("2")}});
    EDW = lookup("EDW", [](TFrQuery& p) { ConfigureUnitPicker(p, UnitRights::New); });
    EBM = lookup("EBM", [](TFrQuery& p) { ConfigureDepartmentPicker(p); });
    EJG = lookup("EJG", [](TFrQuery& p) { ConfigureDictionaryPicker(p, QStringLiteral("籍贯")); });
    EZJLX = lookup("EZJLX",
                   [](TFrQuery& p) { ConfigureDictionaryPicker(p, QStringLiteral("证件类型")); });
    EZJHM = edit("EZJHM");
    ECSDT = date("ECSDT");
    ERZDT = date("ERZDT");
    ELXDH = edit("ELXDH");
    ELXSJ = edit("ELXSJ");
    EYB = edit("EYB");
    EJTDZ = edit("EJTDZ");
    ERemark = edit("ERemark");
    EUser = new QCheckBox(QStringLiteral("是否系统用户"), Body());
    EUser->setObjectName(QStringLiteral("EUser"));
    EUser->setChecked(true);

    auto* grid = new QGridLayout(Body());
    grid->setContentsMargins(14, 14, 10, 14);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(9);
    AddField(grid, 0, 0, QStringLiteral("编    号:"), EID);
    AddField(grid, 0, 1, QStringLiteral("职员工号:"), EZYBH);
    AddField(grid, 1, 0, QStringLiteral("职员姓名:"), EZYMC, true);
    AddField(grid, 1, 1, QStringLiteral("助 记 码:"), EZJM);
    AddField(grid, 2, 0, QStringLiteral("性    别:"), ESex);
    AddField(grid, 2, 1, QStringLiteral("状    态:"), EZT);
    AddField(grid, 3, 0, QStringLiteral("单    位:"), EDW);
    AddField(grid, 3, 1, QStringLiteral("部    门:"), EBM);
    AddField(grid, 4, 0, QStringLiteral("籍    贯:"), EJG);
    AddField(grid, 4, 1, QStringLiteral("证件类型:"), EZJLX);
    AddField(grid, 5, 0, QStringLiteral("证件号码:"), EZJHM);
    AddField(grid, 5, 1, QStringLiteral("出生日期:"), ECSDT);
    AddField(grid, 6, 0, QStringLiteral("入职日期:"), ERZDT);
    AddField(grid, 6, 1, QStringLiteral("联系电话:"), ELXDH);
    AddField(grid, 7, 0, QStringLiteral("联系手机:"), ELXSJ);
    AddField(grid, 7, 1, QStringLiteral("邮    编:"), EYB);
    AddField(grid, 8, 0, QStringLiteral("联系地址:"), EJTDZ, false, 2);
    AddField(grid, 9, 0, QStringLiteral("备    注:"), ERemark, false, 2);
    grid->addWidget(EUser, 10, 1);

    SetRecord(TZYRec, 11);
    Bind(EID, QStringLiteral("ZYCode"), QStringLiteral("编号"));
    Bind(EZYBH, QStringLiteral("ZYBH"), QStringLiteral("职员工号"));
    Bind(EZYMC, QStringLiteral("ZYName"), QStringLiteral("职员姓名"));
    Bind(EZJM, QStringLiteral("PYJM"), QStringLiteral("助记码"));
    Bind(ESex, QStringLiteral("Sex"), QStringLiteral("Sex"));
    Bind(EZT, QStringLiteral("ZT"), QStringLiteral("ZT"));
    Bind(EDW, QStringLiteral("BMID"), QStringLiteral("单位"));
    Bind(EBM, QStringLiteral("BMID1"), QStringLiteral("部门"));
    Bind(EJG, QStringLiteral("JG"), QStringLiteral("籍贯"));
    Bind(EZJLX, QStringLiteral("ZJLX"), QStringLiteral("证件类型"));
    Bind(EZJHM, QStringLiteral("ZJHM"), QStringLiteral("证件号码"));
    Bind(ECSDT, QStringLiteral("CSDT"), QStringLiteral("出生日期"));
    Bind(ERZDT, QStringLiteral("RZDT"), QStringLiteral("入职日期"));
    Bind(ELXDH, QStringLiteral("LXDH"), QStringLiteral("联系电话"));
    Bind(ELXSJ, QStringLiteral("LXSJ"), QStringLiteral("联系手机"));
    Bind(EYB, QStringLiteral("LXYB"), QStringLiteral("邮编"));
    Bind(EJTDZ, QStringLiteral("LXDZ"), QStringLiteral("联系地址"));
    Bind(ERemark, QStringLiteral("Remark"), QStringLiteral("备注"));
    Bind(EUser, QStringLiteral("OPUser"), QStringLiteral("OPUser"));

    SetIdMessage(QStringLiteral("编号不能为空,请退出后请试!"));
    Require(EZYMC, QStringLiteral("职员姓名不能为空!"));
    SetNameControl(EZYMC, EZJM);
    SetUniqueName({QStringLiteral("TZY"), QStringLiteral("ZYCode"), QStringLiteral("ZYName"),
                   QStringLiteral("对不起,职员:\"%1\"已存在!")});
    // A new member's staff number starts as the provisional code the opener puts into EID.
    connect(EID, &QLineEdit::textChanged, this, [this](const QString& code) {
        if (EditMode == 1 && !isVisible()) EZYBH->setText(code);
    });
    FormCreate();
}

void TFrJCZYAdd::IniFrm() {
    ECSDT->setDate(BusinessDate);
    ERZDT->setDate(BusinessDate);
}

void TFrJCZYAdd::FillRecord(Record& record) {
    TEditDialog::FillRecord(record);
    const QString dayZero = DayZero().toString(QStringLiteral("yyyy-MM-dd"));
    for (const auto& [box, field] : {std::pair{ECSDT, "CSDT"}, std::pair{ERZDT, "RZDT"}})
        if (!box->date().isValid()) record.setText(field, dayZero.toStdString());
}

// ---- list ------------------------------------------------------------------------------------

ListScreenConfig TFrJCZY::Config() {
    ListScreenConfig c;
    c.formName = QStringLiteral("FrJCZY");
    c.caption = QStringLiteral("职员档案");
    c.authCode = QStringLiteral("0303");
    c.selectProc = QStringLiteral("prTZY_Sel");
    c.args = ListArgs::KeywordUser;
    c.keywordHint = QStringLiteral("查询关键字：'职员姓名','助记码'");
    c.columns = {
        {QStringLiteral("编号"), {}, 90},      {QStringLiteral("系统用户"), {}, 60},
        {QStringLiteral("职员工号"), {}, 80},  {QStringLiteral("职员姓名"), {}, 80},
        {QStringLiteral("助记码"), {}, 70},    {QStringLiteral("单位"), {}, 120},
        {QStringLiteral("部门"), {}, 100},     {QStringLiteral("性别"), {}, 40},
        {QStringLiteral("籍贯"), {}, 80},      {QStringLiteral("证件类型"), {}, 80},
        {QStringLiteral("证件号码"), {}, 150}, {QStringLiteral("入职日期"), {}, 90},
        {QStringLiteral("出生日期"), {}, 90},  {QStringLiteral("联系电话"), {}, 110},
        {QStringLiteral("联系手机"), {}, 110}, {QStringLiteral("联系地址"), {}, 200},
        {QStringLiteral("邮编"), {}, 70},      {QStringLiteral("备注"), {}, 160},
        {QStringLiteral("状态"), {}, 50},
    };
    c.tableName = QStringLiteral("TZY");
    c.dialog = [](QWidget* parent) -> TEditDialog* { return new TFrJCZYAdd(parent); };
    c.remove.kind = ListDelete::Record;
    c.remove.question = QStringLiteral("您确定要删除职员:\"{职员姓名}\"吗?");
    c.remove.layout = &TZYRec;
    c.remove.opCode = 11;
    c.remove.fields = {{QStringLiteral("ZYCode"), QStringLiteral("编号")},
                       {QStringLiteral("ZYName"), QStringLiteral("职员姓名")}};
    return c;
}

TFrJCZY::TFrJCZY(QWidget* parent) : TListScreen(Config(), parent) {}

void RegisterFrJCZY() {
    RegisterScreen(QStringLiteral("TFrJCZY"), ListScreenFactory<TFrJCZY>());
    // The picker's add button of the staff lookups.
    RegisterPickerAdd(QStringLiteral("TZY"),
                      {QStringLiteral("030301"), [](QWidget* parent, TFrQuery&) {
                           TFrJCZYAdd dialog(parent);
                           dialog.EditMode = 1;
                           dialog.IniFrm();
                           dialog.EID->setText(NewTableId(QStringLiteral("TZY"), false));
                           dialog.exec();
                       }});
}

} // namespace fleet::client
