/*
 * Edits fuel cards and lists them. The dialog builds its fields from specs and keeps the balance
 * and the recharged total read-only. While a card is being added, the initial amount is also
 * copied into the balance. The list screen comes from a static configuration: select procedure,
 * columns, delete rule and two extra actions. Both actions read the current grid row. Recharge
 * opens `TFrCLYKCZ` preset to that row's card and refreshes the list after OK. Usage record passes
 * the row's card number to `ShowCardRecord`.
 */
#include "FrCLYK.h"

#include "DateEdit.h"
#include "FrCLYKCZ.h"
#include "FrQYKCZ.h"
#include "FuelCommon.h"
#include "LookupEdit.h"
#include "OperationCatalogue.h"
#include "UnDM.h"
#include "ValueCombo.h"
#include "common/PickerCatalogue.h"

#include <QDoubleSpinBox>
#include <QLineEdit>

#include <memory>

namespace fleet::client {

// ---- the dialog ------------------------------------------------------------------------------

TFrCLYKAdd::TFrCLYKAdd(QWidget* parent) : TEditDialog(parent) {
    setObjectName(QStringLiteral("FrCLYKAdd"));
    setWindowTitle(QStringLiteral("油卡资料"));
    SetRecord(op::FuelCard);
    SetIdMessage(QStringLiteral("编号不能为空,请退出后重试!"));
    SetFieldWidth(170);

    // Each spec is label, record field, alias, an optional message shown when the field fails its
    // check, and the field's place in the dialog's grid.
    AddFieldRow(EID, {u"编    号:", u"YKCode", u"编号", {}, {0, 0}});
    EZT = Field<TValueCombo>("EZT", {u"状    态:", u"ZT", u"ZT", u"请选择状态！", {0, 1}});
    EDT = Field<TDateEdit>("EDT", {u"经办日期:", u"JBDT", u"经办日期", u"经办日期无效!", {1, 0}});
    EJBR = UsePicker(Field<TLookupEdit>("EJBR", {u"经 办 人:", u"JBR", u"经办人", {}, {1, 1}}),
                     Picker::Staff);
    EKH = Field<QLineEdit>("EKH", {u"卡    号:", u"YKKH", u"卡号", u"卡号不能为空!", {2, 0}});
    // The card number is limited to 20 characters.
    EKH->setMaxLength(20);
    EDW = UsePicker(Field<TLookupEdit>("EDW", {u"单    位:", u"DW", u"单位", {}, {2, 1}}),
                    Picker::FuelStation);
    EGBF = Field<QDoubleSpinBox>("EGBF", {u"工 本 费:", u"GBF", u"工本费", {}, {3, 0}});
    EYJ = Field<QDoubleSpinBox>("EYJ", {u"押    金:", u"YJ", u"押金", {}, {3, 1}});
    ECSJE = Field<QDoubleSpinBox>("ECSJE", {u"初始金额:", u"CSJE", u"初始金额", {}, {4, 0}});
    EYKYE = Field<QDoubleSpinBox>("EYKYE", {u"余    额:", u"YKYE", u"油卡余额", {}, {4, 1}});
    ELJJE = Field<QDoubleSpinBox>("ELJJE", {u"累计充值:", u"LJJE", u"累计充值", {}, {5, 0}});
    ERemark = Field<QLineEdit>("ERemark", {u"备    注:", u"Remark", u"备注", {}, {6, 0, 2}});
    ERemark->setMaxLength(200);
    // All five money boxes get two decimals, no arrows and the "元" suffix.
    for (QDoubleSpinBox* box : {EGBF, EYJ, ECSJE, EYKYE, ELJJE})
        NumberBox(box, QStringLiteral("元"));
    // The balance follows recharges and refuellings on the server; a new card holds its
    // initial amount.
    for (QDoubleSpinBox* box : {EYKYE, ELJJE}) {
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
    }
    // Only when adding (EditMode 1) does the balance copy the initial amount: typing 500 shows 500
    // as the balance. In other modes the balance keeps its loaded value.
    connect(ECSJE, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (EditMode == 1) EYKYE->setValue(value);
    });
    EZT->setItems(kCardStates, 1);
    SetNameControl(EKH);
    // The uniqueness rule names table TYKZL, its key YKCode and the card-number column YKKH. %1 in
    // the message receives the card number already in use.
    SetUniqueName({QStringLiteral("TYKZL"), QStringLiteral("YKCode"), QStringLiteral("YKKH"),
                   QStringLiteral("对不起,卡号:\"%1\"已存在!")});
    FormCreate();
}

// Defaults for a new card: handled on the business date, state value "1". Callers run it before
// setting EditMode.
void TFrCLYKAdd::IniFrm() {
    EDT->setDate(BusinessDate);
    EZT->setValue(QStringLiteral("1"));
}

// ---- the list --------------------------------------------------------------------------------

ListScreenConfig TFrCLYK::Config() {
    // Static because the constructor hands it to the `TListScreen` base before any member of this
    // class exists.
    ListScreenConfig c;
    c.formName = QStringLiteral("FrCLYK");
    c.caption = QStringLiteral("油卡资料");
    // Action permission codes extend this code: "070105" for print, "070104" for recharge.
    c.authCode = QStringLiteral("0701");
    c.selectProc = QStringLiteral("prTYKZL_Sel");
    c.keywordHint = QStringLiteral("查询关键字：'车牌号'");
    // The aliases must match the select's result columns, because the actions read "编号" and "卡号"
    // by alias. A true third value marks a column for the footer sum.
    c.columns = FuelColumns({
        {u"编号", 80},
        {u"车牌号", 90},
        {u"卡号", 130},
        {u"状态", 50},
        {u"单位", 150},
        {u"油卡余额", 90, true},
        {u"工本费", 70, true},
        {u"押金", 70, true},
        {u"初始金额", 90, true},
        {u"累计充值", 90, true},
        {u"经办日期", 85},
        {u"经办人", 70},
        {u"备注", 160},
    });
    c.actionAuth.print = QStringLiteral("070105");
    c.tableName = QStringLiteral("TYKZL");
    c.dialog = [](QWidget* parent) -> TEditDialog* { return new TFrCLYKAdd(parent); };
    c.remove.kind = ListDelete::Record;
    // The braced names are column aliases of the row being deleted.
    c.remove.question = QStringLiteral("您确定要删除油卡号:\"{卡号}\"单位:\"{单位}\"的卡号吗?");
    c.remove.opCode = op::FuelCard;
    // Pairs record fields with the row's columns: the card's key YKCode from "编号" and its number
    // YKKH from "卡号".
    c.remove.fields = {{QStringLiteral("YKCode"), QStringLiteral("编号")},
                       {QStringLiteral("YKKH"), QStringLiteral("卡号")}};
    // Each action is name, caption, permission code (empty for the usage record), handler, key,
    // short label and hint. The handlers' casts hold only while this configuration is given to a
    // `TFrCLYK`, as the constructor does.
    c.actions = {
        {QStringLiteral("SbYKCZ"), QStringLiteral("充值[F9]"), QStringLiteral("070104"),
         [](TListScreen& s) { static_cast<TFrCLYK&>(s).SbYKCZClick(); }, Qt::Key_F9,
         QStringLiteral("充"), QStringLiteral("充值")},
        {QStringLiteral("SbYKJL"),
         QStringLiteral("使用记录[F2]"),
         {},
         [](TListScreen& s) { static_cast<TFrCLYK&>(s).SbYKJLClick(); },
         Qt::Key_F2,
         QStringLiteral("记"),
         QStringLiteral("使用记录")},
    };
    c.helpKeyword = QStringLiteral("油卡资料");
    c.hint = QStringLiteral("油卡资料");
    return c;
}

TFrCLYK::TFrCLYK(QWidget* parent) : TListScreen(Config(), parent) {}

QStringList TFrCLYK::SelectArguments(const QString& keyword) const {
    // Both period arguments of prTYKZL_Sel get the business date in yyyy-MM-dd form.
    const QString day = BusinessDate.toString(QStringLiteral("yyyy-MM-dd"));
    return {keyword, day, day};
}

void TFrCLYK::SbYKCZClick() {
    // The guard refuses the action when the query is closed, has no rows, or no row is current
    // (negative row).
    const int row = cxGrid1->currentSourceRow();
    if (!ADOQuery1().isActive() || ADOQuery1().isEmpty() || row < 0) {
        ShowInfo(this, QStringLiteral("无油卡可充值,请先添加油卡资料!"));
        return;
    }
    // The card's code is read before the dialog opens so the refresh can be given it afterwards.
    const QString code = ADOQuery1().text(row, u"编号").trimmed();
    auto dialog = std::make_unique<TFrCLYKCZ>(this);
    // IniFrm runs before the preset. PresetCard calls ResetModified, so the preset card does not
    // count as an unsaved change.
    dialog->IniFrm();
    dialog->EditMode = 1;
    dialog->PresetCard(ADOQuery1().text(row, u"卡号").trimmed(), code);
    // On cancel, the unique_ptr destroys the dialog when the method returns.
    if (dialog->exec() != mrOk) return;
    // Destroys the dialog before the list reloads.
    dialog.reset();
    // Empty keyword, with the card's code as the second argument, the same form the recharge list
    // uses with an edited id.
    RefreshList({}, code);
}

void TFrCLYK::SbYKJLClick() {
    const int row = cxGrid1->currentSourceRow();
    if (!ADOQuery1().isActive() || ADOQuery1().isEmpty() || row < 0) {
        ShowInfo(this, QStringLiteral("无油卡可查询,请先添加油卡资料!"));
        return;
    }
    // Passes the card number, not the code; the usage screen looks the card up by number.
    ShowCardRecord(this, ADOQuery1().text(row, u"卡号").trimmed());
}

} // namespace fleet::client
