/*
 * Defines the staff dialog and list. TFrJCZYAdd binds the fields of op::Staff and adds an
 * unlabeled check box for the system-user flag, checked by default. While the dialog is in edit
 * mode 1 and still hidden, it copies each new EID code into the staff number. FillRecord writes
 * empty birth and entry dates as the day-zero text. TFrJCZY passes Config to TListScreen, with
 * columns, the dialog factory and a delete keyed on code and name.
 */
#include "FrJCZY.h"

#include "DateEdit.h"
#include "LookupEdit.h"
#include "OperationCatalogue.h"
#include "RecordField.h"
#include "UnDM.h"
#include "ValueCombo.h"
#include "common/PickerCatalogue.h"

#include <QCheckBox>
#include <QLineEdit>

namespace fleet::client {

// ---- dialog ----------------------------------------------------------------------------------

TFrJCZYAdd::TFrJCZYAdd(QWidget* parent) : TEditDialog(parent) {
    setObjectName(QStringLiteral("FrJCZYAdd"));
    setWindowTitle(QStringLiteral("职员档案"));

    SetRecord(op::Staff);
    SetFieldWidth(170);
    AddFieldRow(EID, {u"编    号:", u"ZYCode", u"编号", {}, {0, 0}});
    EZYBH = Field<QLineEdit>("EZYBH", {u"职员工号:", u"ZYBH", u"职员工号", {}, {0, 1}});
    // Only the name has an empty-value message in this dialog.
    EZYMC = Field<QLineEdit>("EZYMC",
                             {u"职员姓名:", u"ZYName", u"职员姓名", u"职员姓名不能为空!", {1, 0}});
    EZJM = Field<QLineEdit>("EZJM", {u"助 记 码:", u"PYJM", u"助记码", {}, {1, 1}});
    ESex = Field<TValueCombo>("ESex", {u"性    别:", u"Sex", u"Sex", {}, {2, 0}});
    EZT = Field<TValueCombo>("EZT", {u"状    态:", u"ZT", u"ZT", {}, {2, 1}});
    EDW = UsePicker(Field<TLookupEdit>("EDW", {u"单    位:", u"BMID", u"单位", {}, {3, 0}}),
                    Picker::UnitNew);
    EBM = UsePicker(Field<TLookupEdit>("EBM", {u"部    门:", u"BMID1", u"部门", {}, {3, 1}}),
                    Picker::Department);
    EJG = UseDictionaryPicker(Field<TLookupEdit>("EJG", {u"籍    贯:", u"JG", u"籍贯", {}, {4, 0}}),
                              QStringLiteral("籍贯"));
    EZJLX = UseDictionaryPicker(
        Field<TLookupEdit>("EZJLX", {u"证件类型:", u"ZJLX", u"证件类型", {}, {4, 1}}),
        QStringLiteral("证件类型"));
    EZJHM = Field<QLineEdit>("EZJHM", {u"证件号码:", u"ZJHM", u"证件号码", {}, {5, 0}});
    ECSDT = Field<TDateEdit>("ECSDT", {u"出生日期:", u"CSDT", u"出生日期", {}, {5, 1}});
    ERZDT = Field<TDateEdit>("ERZDT", {u"入职日期:", u"RZDT", u"入职日期", {}, {6, 0}});
    ELXDH = Field<QLineEdit>("ELXDH", {u"联系电话:", u"LXDH", u"联系电话", {}, {6, 1}});
    ELXSJ = Field<QLineEdit>("ELXSJ", {u"联系手机:", u"LXSJ", u"联系手机", {}, {7, 0}});
    EYB = Field<QLineEdit>("EYB", {u"邮    编:", u"LXYB", u"邮编", {}, {7, 1}});
    EJTDZ = Field<QLineEdit>("EJTDZ", {u"联系地址:", u"LXDZ", u"联系地址", {}, {8, 0, 2}});
    ERemark = Field<QLineEdit>("ERemark", {u"备    注:", u"Remark", u"备注", {}, {9, 0, 2}});
    // The check box has no label text in its row; its own text is set below, and it maps to
    // OPUser.
    EUser = Field<QCheckBox>("EUser", {{}, u"OPUser", u"OPUser", {}, {10, 0}});
    EUser->setText(QStringLiteral("是否系统用户"));
    EUser->setChecked(true);
    ESex->setItems(kSexes, 1);
    EZT->setItems(kEmploymentStates, 1);

    SetIdMessage(QStringLiteral("编号不能为空,请退出后请试!"));
    SetNameControl(EZYMC, EZJM);
    SetUniqueName({QStringLiteral("TZY"), QStringLiteral("ZYCode"), QStringLiteral("ZYName"),
                   QStringLiteral("对不起,职员:\"%1\"已存在!")});
    // A new member's staff number starts as the provisional code the opener puts into EID.
    connect(EID, &QLineEdit::textChanged, this, [this](const QString& code) {
        // Copying stops once the dialog is visible, so a staff number the user types later is not
        // overwritten by EID changes.
        if (EditMode == 1 && !isVisible()) EZYBH->setText(code);
    });
    FormCreate();
}

void TFrJCZYAdd::FillRecord(Record& record) {
    // The base fills the record first; then only invalid date boxes are overwritten.
    TEditDialog::FillRecord(record);
    // The day-zero text is taken from DayZero in yyyy-MM-dd form each time the record is filled,
    // not from a fixed string.
    const QString dayZero = DayZero().toString(QStringLiteral("yyyy-MM-dd"));
    for (const auto& [box, field] : {std::pair{ECSDT, u"CSDT"}, std::pair{ERZDT, u"RZDT"}})
        if (!box->date().isValid()) SetField(record, field, dayZero);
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
    // Each entry is a column alias, an empty second value and a width in pixels.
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
    // The placeholder {职员姓名} names the same alias as the staff-name column above.
    c.remove.question = QStringLiteral("您确定要删除职员:\"{职员姓名}\"吗?");
    c.remove.opCode = op::Staff;
    c.remove.fields = {{QStringLiteral("ZYCode"), QStringLiteral("编号")},
                       {QStringLiteral("ZYName"), QStringLiteral("职员姓名")}};
    // Unlike the partner and driver lists, this config sets no help keyword and no hint.
    return c;
}

TFrJCZY::TFrJCZY(QWidget* parent) : TListScreen(Config(), parent) {}

} // namespace fleet::client
