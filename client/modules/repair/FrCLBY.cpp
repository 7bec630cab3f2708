/*
 * Builds the routine maintenance screen. TFrCLBY is a list screen driven entirely by the
 * configuration that Config returns, and that configuration's dialog factory creates TFrCLBYAdd
 * for adding and editing. The dialog lays out its fields in the constructor and finishes with
 * FormCreate. IniFrm then presets the date for a new record, while an edit goes through
 * FillFromRow, which reads the whole record afresh by its identifier. CheckData adds a mileage
 * check after the common checks.
 */
#include "FrCLBY.h"

#include "ClientDataset.h"
#include "DateEdit.h"
#include "LookupEdit.h"
#include "OperationCatalogue.h"
#include "RepairKit.h"
#include "UnDM.h"
#include "common/PickerCatalogue.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QToolButton>

namespace fleet::client {

TFrCLBYAdd::TFrCLBYAdd(QWidget* parent) : TEditDialog(parent) {
    setObjectName(QStringLiteral("FrCLBYAdd"));
    setWindowTitle(QStringLiteral("车辆保养"));
    SetRecord(op::Maintenance);
    SetIdMessage(QStringLiteral("编号不能为空,请退出后重试!"));
    SetFieldWidth(200);
    // Fields sit in two grid columns given by the pairs in braces; the entries with a third number
    // run across both columns.
    AddFieldRow(EID, {u"编    号:", u"BYCode", u"编号", {}, {0, 0}});
    ECPH = UsePicker(
        Field<TLookupEdit>("ECPH",
                           {u"车 牌 号:", u"CLID", u"车牌号", u"车牌号不能为空!", {0, 1}, u"CLID"}),
        Picker::Vehicle);
    EBYLC = Field<QLineEdit>("EBYLC", {u"保养里程:", u"BYLC", u"保养里程", {}, {1, 0}});
    // Mileage, like the amount below, accepts 0 up to 1e9 with at most two decimals. The validator
    // is parented to its box, so it is destroyed with it.
    EBYLC->setValidator(new QDoubleValidator(0, 1e9, 2, EBYLC));
    EJBR = UsePicker(Field<TLookupEdit>("EJBR", {u"经 办 人:", u"JBR", u"经办人", {}, {1, 1}}),
                     Picker::Staff);
    EBYDT = Field<TDateEdit>("EBYDT",
                             {u"保养日期:", u"BYDT", u"保养日期", u"保养日期不能为空!", {2, 0}});
    EBYJE = Field<QLineEdit>("EBYJE", {u"保养金额:", u"BYJE", u"保养金额", {}, {2, 1}});
    EBYJE->setValidator(new QDoubleValidator(0, 1e9, 2, EBYJE));
    EBYDW =
        UsePicker(Field<TLookupEdit>("EBYDW", {u"保养单位:", u"BYDW", u"保养单位", {}, {3, 0, 2}}),
                  Picker::RepairUnit);
    EBYXM = Field<QPlainTextEdit>("EBYXM", {u"保养项目:", u"BYXM", u"保养项目", {}, {4, 0, 2}});
    EBYXM->setFixedHeight(90);
    EBYXM->setTabChangesFocus(true);
    LimitMemo(EBYXM, kShortMemoLength);
    // The button sits in grid column 5 beside the items box and appends a dictionary entry to it,
    // passing the same kShortMemoLength that LimitMemo sets on the box.
    EBYXM1 = new QToolButton(FieldParent());
    EBYXM1->setObjectName(QStringLiteral("EBYXM1"));
    EBYXM1->setText(QStringLiteral("…"));
    EBYXM1->setToolTip(QStringLiteral("选择保养项目"));
    FieldGrid()->addWidget(EBYXM1, 4, 5, Qt::AlignTop);
    connect(EBYXM1, &QToolButton::clicked, this,
            [this] { AppendDictionaryText(EBYXM, QStringLiteral("保养项目"), kShortMemoLength); });
    ERemark = Field<QLineEdit>("ERemark", {u"备    注:", u"Remark", u"备注", {}, {5, 0, 2}});
    SetNameControl(ECPH);
    // Runs after every field and the name control are in place.
    FormCreate();
}

void TFrCLBYAdd::IniFrm() {
    EBYDT->setDate(BusinessDate);
}

void TFrCLBYAdd::LoadRecord(const QString& id) {
    ClientDataset row;
    // When the record can't be read, the dialog keeps whatever it held and its modified state is
    // not reset.
    if (!LoadById(QStringLiteral("prTBYid_Sel"), id, row)) return;
    TEditDialog::FillFromRow(row, 0);
    // After the common fill, the amount is rewritten through Money so it shows in the money
    // format.
    EBYJE->setText(Money(row.doubleValue(0, u"保养金额")));
    // Called last so the values just loaded don't count as user edits.
    ResetModified();
}

void TFrCLBYAdd::FillFromRow(const ClientDataset& data, int row) {
    // Only the identifier is taken from the list row; every field comes from the fresh read in
    // LoadRecord.
    LoadRecord(data.text(row, u"编号"));
}

QString TFrCLBYAdd::CheckData() {
    const QString problem = TEditDialog::CheckData();
    if (!problem.isEmpty()) return problem;
    // A mileage that parses to 0 is refused, so this field is required even though its descriptor
    // carries no empty message; focus moves to the box before the message is returned.
    if (GridNumber(EBYLC->text()) == 0) {
        EBYLC->setFocus();
        return QStringLiteral("请输入保养里程！!");
    }
    return {};
}

ListScreenConfig TFrCLBY::Config() {
    ListScreenConfig c;
    c.formName = QStringLiteral("FrCLBY");
    c.caption = QStringLiteral("车辆保养");
    c.authCode = QStringLiteral("0604");
    c.selectProc = QStringLiteral("prTBY_Sel");
    c.args = ListArgs::KeywordUserPeriod;
    c.keywordHint = QStringLiteral("查询关键字：'车牌号','保养项目','保养单位'");
    c.periodCaption = QStringLiteral("保养日期");
    // The sum flag defaults to true; only the mileage column is created with false.
    const auto col = [](const char16_t* name, int width, bool sum = true) {
        return GridColumn{QString::fromUtf16(name), {}, width, true, sum};
    };
    c.columns = {col(u"编号", 90),     col(u"车牌号", 90),    col(u"单位", 110),
                 col(u"部门", 90),     col(u"保养日期", 90),  col(u"保养里程", 80, false),
                 col(u"保养金额", 80), col(u"保养项目", 240), col(u"保养单位", 160),
                 col(u"经办人", 70),   col(u"备注", 160)};
    c.tableName = QStringLiteral("TCLBY");
    // The list builds a new TFrCLBYAdd through this factory whenever it needs one.
    c.dialog = [](QWidget* parent) -> TEditDialog* { return new TFrCLBYAdd(parent); };
    c.remove.kind = ListDelete::Generic;
    c.remove.question = QStringLiteral("您确定要删除车牌号:\"{车牌号}\"编号:\"{编号}\"的保养单吗?");
    c.remove.table = 25;
    return c;
}

TFrCLBY::TFrCLBY(QWidget* parent) : TListScreen(Config(), parent) {}

} // namespace fleet::client
