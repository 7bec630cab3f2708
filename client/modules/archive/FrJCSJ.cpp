/*
 * Defines the driver dialog and list. DriverDialogConfig feeds TBrowseEditDialog, and the
 * constructor binds the op::Driver fields, including a work-history memo with its label aligned to
 * the top, beside a picture group nine rows tall, before BrowseCreate. Config builds the grid
 * columns from a width table with sums switched off and adds a view action that a double-click
 * also runs. Add and edit check their authority code before calling RunBrowseDialog; view calls it
 * directly.
 */
#include "FrJCSJ.h"

#include "DateEdit.h"
#include "LookupEdit.h"
#include "OperationCatalogue.h"
#include "UnDM.h"
#include "ValueCombo.h"
#include "common/PickerCatalogue.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace fleet::client {

namespace {

// Settings for the base dialog: the id procedure, the column used as the driver's name, the table,
// the picture query ending at "JSYID=", the add and edit codes and the failure messages.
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

    SetRecord(op::Driver);
    AddFieldRow(EID, {u"编    号:", u"JSCode", u"编号", {}, {0, 0}});
    // Name, sex and status are the fields that carry an empty-value message.
    ESJMC = Field<QLineEdit>(
        "ESJMC", {u"姓    名:", u"JSMC", u"驾驶员", u"请输入驾驶员姓名,驾驶员姓名不能空!", {0, 1}});
    EZJM = Field<QLineEdit>("EZJM", {u"助 记 码:", u"ZJM", u"助记码", {}, {0, 2}});
    ESex = Field<TValueCombo>(
        "ESex", {u"性    别:", u"Sex", u"Sex", u"请选择驾驶员性别,驾驶员性别不能为空!", {1, 0}});
    EZT = Field<TValueCombo>(
        "EZT", {u"状    态:", u"ZT", u"ZT", u"请选择驾驶员状态,驾驶员状态不能为空!", {1, 1}});
    // Unlike the unit and department rows, the dictionary rows for native place and licence class
    // give no sixth entry.
    EJG = UseDictionaryPicker(Field<TLookupEdit>("EJG", {u"籍    贯:", u"JG", u"籍贯", {}, {1, 2}}),
                              QStringLiteral("籍贯"));
    EDW =
        UsePicker(Field<TLookupEdit>("EDW", {u"单    位:", u"BMID", u"单位", {}, {2, 0}, u"BMID"}),
                  Picker::Unit);
    EBM = UsePicker(
        Field<TLookupEdit>("EBM", {u"部    门:", u"BMID1", u"部门", {}, {2, 1}, u"BMID1"}),
        Picker::Department);
    EJZLB = UseDictionaryPicker(
        Field<TLookupEdit>("EJZLB", {u"驾照类别:", u"JZLB", u"驾照类别", {}, {2, 2}}),
        QStringLiteral("驾照类别"));
    ECSDT = Field<TDateEdit>("ECSDT", {u"出生日期:", u"CSDT", u"出生日期", {}, {3, 0}});
    ERZDT = Field<TDateEdit>("ERZDT", {u"入职日期:", u"RZDT", u"入职日期", {}, {3, 1}});
    EFZDT = Field<TDateEdit>("EFZDT", {u"首次领证日期:", u"JZDt", u"首次领证日期", {}, {3, 2}});
    EJSZDt =
        Field<TDateEdit>("EJSZDt", {u"驾驶证到期日期:", u"JSZDt", u"驾驶证到期日期", {}, {4, 0}});
    ECYZDt =
        Field<TDateEdit>("ECYZDt", {u"从业证到期日期:", u"CYZDt", u"从业证到期日期", {}, {4, 1}});
    ESFZH = Field<QLineEdit>("ESFZH", {u"身份证号:", u"SFZH", u"身份证号", {}, {4, 2}});
    ECYZH = Field<QLineEdit>("ECYZH", {u"从业证号:", u"CYZH", u"从业证号", {}, {5, 0}});
    ELXDH = Field<QLineEdit>("ELXDH", {u"电    话:", u"DH", u"电话", {}, {5, 1}});
    ELXSJ = Field<QLineEdit>("ELXSJ", {u"手    机:", u"SJ", u"手机", {}, {5, 2}});
    EYB = Field<QLineEdit>("EYB", {u"邮    编:", u"YB", u"邮编", {}, {6, 0}});
    EJTDZ = Field<QLineEdit>("EJTDZ", {u"家庭地址:", u"JTDZ", u"家庭地址", {}, {6, 1, 2}});
    ERemark = Field<QLineEdit>("ERemark", {u"备    注:", u"Remark", u"备注", {}, {7, 0, 3}});
    // The memo takes row 8 across all three field columns; it is the row given stretch below, so
    // extra dialog height goes to it.
    EJL = Field<QPlainTextEdit>("EJL", {u"工作简历:", u"GZJL", u"工作简历", {}, {8, 0, 3}});
    EJL->setMinimumHeight(110);
    QLabel* history = FieldLabel(EJL);
    // The label's top margin of 4 lines it up with the memo's first text line, not its vertical
    // centre.
    history->setAlignment(Qt::AlignRight | Qt::AlignTop); // beside the memo's first line
    history->setContentsMargins(0, 4, 0, 0);
    // The picture spans rows 0 to 8 in column 9, the full height of the field rows, memo included.
    FieldGrid()->addWidget(PictureGroup, 0, 9, 9, 1);
    FieldGrid()->setRowStretch(8, 1);
    PictureGroup->setFixedWidth(220);
    ESex->setItems(kSexes, 1);
    EZT->setItems(kEmploymentStates, 1);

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
        // Summing is switched off for every column, not only the years-of-driving column.
        column.sum = false; // years of driving do not add up
        c.columns.append(column);
    }
    // The list prints with the screen's fifth action.
    c.actionAuth.print = QStringLiteral("030205");
    c.tableName = QStringLiteral("TJSY");
    // The list opens the driver dialog through this factory for add, edit and view.
    c.dialog = [](QWidget* parent) -> TEditDialog* { return new TFrJCSJAdd(parent); };
    c.remove.kind = ListDelete::Record;
    c.remove.question = QStringLiteral("您确定要删除驾驶员:\"{驾驶员}\"吗?");
    c.remove.opCode = op::Driver;
    c.remove.fields = {{QStringLiteral("JSCode"), QStringLiteral("编号")},
                       {QStringLiteral("JSMC"), QStringLiteral("驾驶员")}};
    c.actions = {
        {QStringLiteral("SbSee"), QStringLiteral("查看[F2]"), QStringLiteral("030204"),
         [](TListScreen& s) { static_cast<TFrJCSJ&>(s).SbSeeClick(); }, Qt::Key_F2,
         QStringLiteral("看"), QStringLiteral("查看")},
    };
    // A double-click looks at the driver rather than editing.
    c.doubleClickAction = QStringLiteral("SbSee");
    c.helpKeyword = QStringLiteral("驾驶员档案");
    c.hint = QStringLiteral("驾驶员档案");
    return c;
}

TFrJCSJ::TFrJCSJ(QWidget* parent) : TListScreen(Config(), parent) {}

void TFrJCSJ::SbAddClick() {
    // Without the add code nothing opens; the edit path below works the same way with its own
    // code.
    if (Permitted(this, QStringLiteral("030201"))) RunBrowseDialog(*this, BrowseOpen::Add);
}

void TFrJCSJ::SbEditClick() {
    if (Permitted(this, QStringLiteral("030202"))) RunBrowseDialog(*this, BrowseOpen::Edit);
}

void TFrJCSJ::SbSeeClick() {
    // No authority check is made here; the view code is carried only by the action entry in
    // Config.
    RunBrowseDialog(*this, BrowseOpen::View);
}

} // namespace fleet::client
