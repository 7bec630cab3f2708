#include "FrJCSJ.h"

#include "DateEdit.h"
#include "FrQuery.h"
#include "LookupEdit.h"
#include "UnDM.h"
#include "ValueCombo.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

namespace fleet::client {

namespace {

BrowseEditConfig DriverDialogConfig() {
    BrowseEditConfig c;
    c.idProc = QStringLiteral("prTSJid_Sel");
    c.displayColumn = QStringLiteral("驾驶员");
    c.tableName = QStringLiteral("TJSY");
    c.pictureSql = QStringLiteral("Select JSYImage from dbo.TJSYImage where JSYID=");
    c.pictureCaption = QStringLiteral("驾驶员照片");
    c.addAuth = QStringLiteral("030201");
    c.editAuth = QStringLiteral("030202");
    c.loadFailure = QStringLiteral("加载驾驶员信息失败!请退出后重试！");
    c.pictureFailure = QStringLiteral("检测驾驶员图片失败！");
    return c;
}

} // namespace

// ---- the dialog ----------------------------------------------------------------------------

TFrJCSJAdd::TFrJCSJAdd(QWidget* parent) : TBrowseEditDialog(DriverDialogConfig(), parent) {
    setObjectName(QStringLiteral("FrJCSJAdd"));
    setWindowTitle(QStringLiteral("驾驶员档案"));

    QWidget* page = InfoPage;
    const auto combo = [page](const char* name, const QList<ComboItem>& items) {
        auto* c = new TValueCombo(page);
        c->setObjectName(QString::fromLatin1(name));
        c->setItems(items, QStringLiteral("1"));
        return c;
    };

    SetRecord(TSJRec, 12);

    ESJMC = NewText("ESJMC");
    EZJM = NewText("EZJM");
    ESex = combo("ESex", {{QStringLiteral("男"), QStringLiteral("1")},
                          {QStringLiteral("女"), QStringLiteral("2")}});
    EZT = combo("EZT", {{QStringLiteral("在职"), QStringLiteral("1")},
                        {QStringLiteral("离职"), QStringLiteral("2")}});
    EDW = NewLookup("EDW", [](TFrQuery& p) { ConfigureUnitPicker(p, UnitRights::See); });
    EBM = NewLookup("EBM", [](TFrQuery& p) { ConfigureDepartmentPicker(p); });
    EJG =
        NewLookup("EJG", [](TFrQuery& p) { ConfigureDictionaryPicker(p, QStringLiteral("籍贯")); });
    EJZLB = NewLookup(
        "EJZLB", [](TFrQuery& p) { ConfigureDictionaryPicker(p, QStringLiteral("驾照类别")); });
    ECSDT = NewDate("ECSDT");
    ERZDT = NewDate("ERZDT");
    EFZDT = NewDate("EFZDT");
    EJSZDt = NewDate("EJSZDt");
    ECYZDt = NewDate("ECYZDt");
    ESFZH = NewText("ESFZH");
    ECYZH = NewText("ECYZH");
    ELXDH = NewText("ELXDH");
    ELXSJ = NewText("ELXSJ");
    EYB = NewText("EYB");
    EJTDZ = NewText("EJTDZ");
    ERemark = NewText("ERemark");
    EJL = new QPlainTextEdit(page);
    EJL->setObjectName(QStringLiteral("EJL"));
    EJL->setMinimumHeight(110);

    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(10, 12, 10, 10);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(8);
    int row = 0;
    const auto line = [&](QList<std::pair<const char16_t*, QWidget*>> cells) {
        int column = 0;
        for (const auto& [caption, control] : cells) {
            const bool required = control == ESJMC || control == ESex || control == EZT;
            AddField(grid, row, column++, QString::fromUtf16(caption), control, required);
        }
        ++row;
    };
    line({{u"编    号:", EID}, {u"姓    名:", ESJMC}, {u"助 记 码:", EZJM}});
    line({{u"性    别:", ESex}, {u"状    态:", EZT}, {u"籍    贯:", EJG}});
    line({{u"单    位:", EDW}, {u"部    门:", EBM}, {u"驾照类别:", EJZLB}});
    line({{u"出生日期:", ECSDT}, {u"入职日期:", ERZDT}, {u"首次领证日期:", EFZDT}});
    line({{u"驾驶证到期日期:", EJSZDt}, {u"从业证到期日期:", ECYZDt}, {u"身份证号:", ESFZH}});
    line({{u"从业证号:", ECYZH}, {u"电    话:", ELXDH}, {u"手    机:", ELXSJ}});
    AddField(grid, row, 0, QStringLiteral("邮    编:"), EYB);
    AddField(grid, row++, 1, QStringLiteral("家庭地址:"), EJTDZ, false, 2);
    AddField(grid, row++, 0, QStringLiteral("备    注:"), ERemark, false, 3);
    QLabel* history = AddField(grid, row++, 0, QStringLiteral("工作简历:"), EJL, false, 3);
    history->setAlignment(Qt::AlignRight | Qt::AlignTop); // beside the memo's first line
    history->setContentsMargins(0, 4, 0, 0);
    grid->addWidget(PictureGroup, 0, 9, row, 1);
    grid->setRowStretch(row - 1, 1);
    PictureGroup->setFixedWidth(220);

    Bind(EID, QStringLiteral("JSCode"), QStringLiteral("编号"));
    Bind(ESJMC, QStringLiteral("JSMC"), QStringLiteral("驾驶员"));
    Bind(EZJM, QStringLiteral("ZJM"), QStringLiteral("助记码"));
    Bind(ESex, QStringLiteral("Sex"), QStringLiteral("Sex"));
    Bind(EZT, QStringLiteral("ZT"), QStringLiteral("ZT"));
    Bind(EJG, QStringLiteral("JG"), QStringLiteral("籍贯"));
    Bind(EDW, QStringLiteral("BMID"), QStringLiteral("单位"), QStringLiteral("BMID"));
    Bind(EBM, QStringLiteral("BMID1"), QStringLiteral("部门"), QStringLiteral("BMID1"));
    Bind(EJZLB, QStringLiteral("JZLB"), QStringLiteral("驾照类别"));
    Bind(ECSDT, QStringLiteral("CSDT"), QStringLiteral("出生日期"));
    Bind(ERZDT, QStringLiteral("RZDT"), QStringLiteral("入职日期"));
    Bind(EFZDT, QStringLiteral("JZDt"), QStringLiteral("首次领证日期"));
    Bind(EJSZDt, QStringLiteral("JSZDt"), QStringLiteral("驾驶证到期日期"));
    Bind(ECYZDt, QStringLiteral("CYZDt"), QStringLiteral("从业证到期日期"));
    Bind(ESFZH, QStringLiteral("SFZH"), QStringLiteral("身份证号"));
    Bind(ECYZH, QStringLiteral("CYZH"), QStringLiteral("从业证号"));
    Bind(ELXDH, QStringLiteral("DH"), QStringLiteral("电话"));
    Bind(ELXSJ, QStringLiteral("SJ"), QStringLiteral("手机"));
    Bind(EYB, QStringLiteral("YB"), QStringLiteral("邮编"));
    Bind(EJTDZ, QStringLiteral("JTDZ"), QStringLiteral("家庭地址"));
    Bind(ERemark, QStringLiteral("Remark"), QStringLiteral("备注"));
    Bind(EJL, QStringLiteral("GZJL"), QStringLiteral("工作简历"));

    Require(ESJMC, QStringLiteral("请输入驾驶员姓名,驾驶员姓名不能空!"));
    Require(ESex, QStringLiteral("请选择驾驶员性别,驾驶员性别不能为空!"));
    Require(EZT, QStringLiteral("请选择驾驶员状态,驾驶员状态不能为空!"));
    SetNameControl(ESJMC, EZJM);
    SetUniqueName({QStringLiteral("TJSY"), QStringLiteral("JSCode"), QStringLiteral("JSMC"),
                   QStringLiteral("对不起,驾驶员:\"%1\"已存在!")});
    BrowseCreate();
}

// ---- the list ------------------------------------------------------------------------------

ListScreenConfig TFrJCSJ::Config() {
    ListScreenConfig c;
    c.formName = QStringLiteral("FrJCSJ");
    c.caption = QStringLiteral("驾驶员档案");
    c.authCode = QStringLiteral("0302");
    c.selectProc = QStringLiteral("prTSJ_Sel");
    c.args = ListArgs::KeywordUser;
    c.keywordHint = QStringLiteral("查询关键字：'驾驶员','助记码'");
    const std::pair<const char16_t*, int> columns[] = {
        {u"编号", 90},      {u"状态", 50},     {u"驾驶员", 70},          {u"单位", 110},
        {u"部门", 100},     {u"助记码", 60},   {u"驾驶证到期日期", 110}, {u"从业证到期日期", 110},
        {u"从业证号", 120}, {u"驾照类别", 70}, {u"身份证号", 150},       {u"首次领证日期", 100},
        {u"驾龄(年)", 70},  {u"电话", 100},    {u"手机", 100},           {u"性别", 40},
        {u"出生日期", 90},  {u"入职日期", 90}, {u"家庭地址", 180},       {u"工作简历", 200},
        {u"备注", 160},
    };
    for (const auto& [alias, width] : columns) {
        GridColumn column{QString::fromUtf16(alias), {}, width};
        column.sum = false; // years of driving do not add up
        c.columns.append(column);
    }
    // The list prints with the screen's fifth action.
    c.actionAuth.print = QStringLiteral("030205");
    c.tableName = QStringLiteral("TJSY");
    c.dialog = [](QWidget* parent) -> TEditDialog* { return new TFrJCSJAdd(parent); };
    c.remove.kind = ListDelete::Record;
    c.remove.question = QStringLiteral("您确定要删除驾驶员:\"{驾驶员}\"吗?");
    c.remove.layout = &TSJRec;
    c.remove.opCode = 12;
    c.remove.fields = {{QStringLiteral("JSCode"), QStringLiteral("编号")},
                       {QStringLiteral("JSMC"), QStringLiteral("驾驶员")}};
    c.actions = {
        {QStringLiteral("SbSee"), QStringLiteral("查看[F2]"), QStringLiteral("030204"),
         [](TListScreen& s) { static_cast<TFrJCSJ&>(s).SbSeeClick(); }, Qt::Key_F2,
         QStringLiteral("看")},
    };
    c.helpKeyword = QStringLiteral("驾驶员档案");
    c.hint = QStringLiteral("驾驶员档案");
    return c;
}

TFrJCSJ::TFrJCSJ(QWidget* parent) : TListScreen(Config(), parent) {
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(QStringLiteral("查看"), this,
                          [this] { ActionButton(QStringLiteral("SbSee"))->click(); });
    // A double-click looks at the driver rather than editing.
    disconnect(cxGrid1, &TQkGrid::rowDoubleClicked, this, nullptr);
    connect(cxGrid1, &TQkGrid::rowDoubleClicked, this,
            [this] { ActionButton(QStringLiteral("SbSee"))->click(); });
}

void TFrJCSJ::SbAddClick() {
    if (Allowed(QStringLiteral("030201"))) RunBrowseDialog(*this, BrowseOpen::Add);
}

void TFrJCSJ::SbEditClick() {
    if (Allowed(QStringLiteral("030202"))) RunBrowseDialog(*this, BrowseOpen::Edit);
}

void TFrJCSJ::SbSeeClick() {
    RunBrowseDialog(*this, BrowseOpen::View);
}

void RegisterFrJCSJ() {
    RegisterScreen(QStringLiteral("TFrJCSJ"), ListScreenFactory<TFrJCSJ>());
    // The picker's add button of the driver lookups: the driver dialog on its add action.
    RegisterPickerAdd(QStringLiteral("TJSY"),
                      {QStringLiteral("030201"), [](QWidget* parent, TFrQuery&) {
                           TFrJCSJAdd dialog(parent);
                           dialog.LoadData({});
                           dialog.SbAddClick();
                           dialog.exec();
                       }});
}

} // namespace fleet::client
