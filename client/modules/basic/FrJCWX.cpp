/*
 * Builds the repair-item dialog and a list screen that shows its rows as a tree. One form serves
 * both a category (kind 1) and an item under a category (kind 2). The radio buttons drive SetKind,
 * which relabels the name field and shows or hides the category row. FillFromRow sets the kind
 * from Bz and locks it when editing. FillRecord turns the kind into BZ, clears PRid for categories
 * and empties Remark. SendRecord then passes the trimmed remark to the base send through msg.
 */
#include "FrJCWX.h"

#include "ClientDataset.h"
#include "OperationCatalogue.h"
#include "RecordField.h"
#include "ScreenRegistry.h"
#include "UnDM.h"
#include "ValueCombo.h"
#include "common/ModuleCommon.h"
#include "common/TreeList.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <stdexcept>

namespace fleet::client {

namespace {

// Money boxes take two decimals, from 0 up to 99999999.99, right-aligned, with no step buttons.
void MoneyBox(QDoubleSpinBox* box) {
    box->setDecimals(2);
    box->setRange(0, 99999999.99);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAlignment(Qt::AlignRight);
    box->setMinimumWidth(120);
}

} // namespace

// ---- dialog ----------------------------------------------------------------------------------

TFrJCWXAdd::TFrJCWXAdd(QWidget* parent) : TEditDialog(parent) {
    setObjectName(QStringLiteral("FrJCWXAdd"));
    setWindowTitle(QStringLiteral("维修项目"));

    RGSX = new QGroupBox(QStringLiteral("类型"), Body());
    RGSX->setObjectName(QStringLiteral("RGSX"));
    ECID = new QRadioButton(QStringLiteral("项目大类"), RGSX);
    ECID->setObjectName(QStringLiteral("ECID"));
    // The tag values match what Kind returns for each button.
    ECID->setProperty("tag", 1);
    ECPrID = new QRadioButton(QStringLiteral("项目名称"), RGSX);
    ECPrID->setObjectName(QStringLiteral("ECPrID"));
    ECPrID->setProperty("tag", 2);
    auto* kinds = new QHBoxLayout(RGSX);
    kinds->setContentsMargins(10, 4, 10, 4);
    kinds->addWidget(ECID);
    kinds->addSpacing(24);
    kinds->addWidget(ECPrID);
    kinds->addStretch();

    SetRecord(op::RepairItem);
    SetFieldWidth(200);
    AddFieldRow(EID, {u"编    号:", u"XMID", u"编号", {}, {0, 0, 2}});
    // The kind group takes all of row 1 across six columns, between the code row and the category
    // row.
    FieldGrid()->addWidget(RGSX, 1, 0, 1, 6);
    EXMDL = Field<TValueCombo>("EXMDL", {u"维修大类:", u"PRid", u"PrID", {}, {2, 0, 2}});
    LXMDL = FieldLabel(EXMDL);
    // Required in the words of its label (`CheckData`).
    EXMMC = Field<QLineEdit>("EXMMC", {u"项目大类:", u"XMMC", u"维修项目", {}, {3, 0, 2}});
    LMC = FieldLabel(EXMMC);
    EZJM = Field<QLineEdit>("EZJM", {u"助 记 码:", u"ZJM", u"助记码", {}, {4, 0, 2}});
    SetFieldWidth(0);
    // Unit of measure and warning kind are kept and sent, but not shown.
    EDW = Field<TValueCombo>("EDW", {{}, u"DW", u"DW", {}, kOffGrid});
    EDJ = Field<QDoubleSpinBox>("EDJ", {u"材 料 费:", u"DJ", u"材料费", {}, {5, 0}});
    EYJLX = Field<TValueCombo>("EYJLX", {{}, u"YJLX", u"YJLX", {}, kOffGrid});
    EYJVa = Field<QDoubleSpinBox>("EYJVa", {u"工 时 费:", u"YJVa", u"工时费", {}, {5, 1}});
    LYJVa = FieldLabel(EYJVa);
    // The remark travels whole in MS of the write (`SendRecord`), not in the record.
    ERemark = Field<QLineEdit>("ERemark", {u"备    注:", {}, u"备注", {}, {6, 0, 2}});
    MoneyBox(EDJ);
    MoneyBox(EYJVa);
    // The hidden warning-kind combo defaults to "0", which adds no unit to the label.
    EYJLX->setItems({{QStringLiteral("行驶里程/Km"), QStringLiteral("1")},
                     {QStringLiteral("使用时间/月"), QStringLiteral("2")},
                     {QStringLiteral("无"), QStringLiteral("0")}},
                    QStringLiteral("0"));
    EDW->hide();
    EYJLX->hide();
    // The category's row goes away with its combo (the empty mark beside it too).
    categoryRow_ = {LXMDL, EXMDL, FieldGrid()->itemAtPosition(2, 5)->widget()};
    // Its place stays, so that the dialog keeps its size and layout when the kind changes.
    for (QWidget* w : std::as_const(categoryRow_)) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    SetNameControl(EXMMC, EZJM);

    // toggled fires whenever ECID checks or unchecks, so choosing either button re-applies Kind().
    connect(ECID, &QRadioButton::toggled, this, [this] { SetKind(Kind()); });
    connect(EYJLX, &QComboBox::currentIndexChanged, this, [this] {
        // The reference value of a warning, in its unit.
        const QString value = EYJLX->value();
        // For example, value "1" gives "参 考 值:Km" and "2" gives "参 考 值:月". The items were set
        // before this connection, so the label reads "工 时 费:" until the index first changes.
        LYJVa->setText(QStringLiteral("参 考 值:") +
                       (value == QStringLiteral("1")   ? QStringLiteral("Km")
                        : value == QStringLiteral("2") ? QStringLiteral("月")
                                                       : QString()));
    });
    FormCreate();
    ECID->setChecked(true);
    // SetKind(1) is called explicitly so the category row is hidden even if the check above emits
    // no toggle.
    SetKind(1);
}

int TFrJCWXAdd::Kind() const {
    // Any state other than ECPrID being checked counts as a category.
    return ECPrID->isChecked() ? 2 : 1;
}

void TFrJCWXAdd::SetKind(int kind) {
    (kind == 2 ? ECPrID : ECID)->setChecked(true);
    LMC->setText(kind == 2 ? QStringLiteral("项目名称:") : QStringLiteral("项目大类:"));
    for (QWidget* w : std::as_const(categoryRow_))
        w->setVisible(kind == 2);
}

void TFrJCWXAdd::IniFrm() {
    Guarded(this, [this] {
        // Kind 0 fills the category combo and kind 1 fills the unit combo. Each combo defaults to
        // its first item's value, or to empty when the list is empty.
        for (const auto& [combo, kind] : {std::pair{EXMDL, 0}, std::pair{EDW, 1}}) {
            const QList<ComboItem> items = ComboItems(kind);
            combo->setItems(items, items.isEmpty() ? QString() : items.first().value);
        }
    });
}

void TFrJCWXAdd::FillFromRow(const ClientDataset& data, int row) {
    TEditDialog::FillFromRow(data, row);
    // A row out of range leaves the kind and the locks as they were.
    if (row < 0 || row >= data.rowCount()) return;
    // A true Bz marks a category, which is kind 1.
    SetKind(data.boolValue(row, u"Bz") ? 1 : 2);
    // An entry stays what it is and where it is.
    RGSX->setEnabled(false);
    EXMDL->setEnabled(false);
}

QString TFrJCWXAdd::CheckData() {
    if (EID->text().trimmed().isEmpty()) return QStringLiteral("编号不能为空!请退出后重试!");
    // Only an item must name its category; a category has no parent.
    if (Kind() == 2 && EXMDL->value().trimmed().isEmpty()) {
        EXMDL->setFocus();
        return QStringLiteral("维修大类不能为空!");
    }
    if (EXMMC->text().trimmed().isEmpty()) {
        EXMMC->setFocus();
        // The label changes with the kind, so the message names either the item or the category.
        return FieldName(EXMMC) + QStringLiteral("不能为空!");
    }
    return {};
}

void TFrJCWXAdd::FillRecord(Record& record) {
    TEditDialog::FillRecord(record);
    // BZ is true for a category. A category's PRid is cleared, so a value left in the hidden combo
    // is never sent.
    record.setBool("BZ", Kind() == 1);
    if (Kind() == 1) SetField(record, u"PRid", {});
    SetField(record, u"Remark", {});
}

int TFrJCWXAdd::SendRecord(const Record& record, QString& code, QString& msg) {
    // The remark rides into the base send in msg; the record's own Remark was emptied in
    // FillRecord.
    msg = ERemark->text().trimmed();
    return TEditDialog::SendRecord(record, code, msg);
}

// ---- list ------------------------------------------------------------------------------------

ListScreenConfig TFrJCWX::Config() {
    ListScreenConfig c;
    c.formName = QStringLiteral("FrJCWX");
    c.caption = QStringLiteral("维修项目");
    c.authCode = QStringLiteral("0203");
    c.selectProc = QStringLiteral("prTWXXM_Sel");
    c.args = ListArgs::Keyword;
    c.keywordHint = QStringLiteral("查询关键字：'维修项目','助记码'");
    c.columns = {
        {QStringLiteral("维修项目"), {}, 220}, {QStringLiteral("助记码"), {}, 100},
        {QStringLiteral("单位"), {}, 70},      {QStringLiteral("材料费"), {}, 90},
        {QStringLiteral("工时费"), {}, 90},    {QStringLiteral("备注"), {}, 200},
    };
    c.tableName = QStringLiteral("TWXXM");
    c.dialog = [](QWidget* parent) -> TEditDialog* { return new TFrJCWXAdd(parent); };
    c.remove.kind = ListDelete::Record;
    c.remove.question = QStringLiteral("您确定要删除维修项目:\"{维修项目}\"吗?");
    c.remove.opCode = op::RepairItem;
    c.remove.fields = {{QStringLiteral("XMID"), QStringLiteral("编号")},
                       {QStringLiteral("XMMC"), QStringLiteral("维修项目")}};
    return c;
}

TFrJCWX::TFrJCWX(QWidget* parent) : TListScreen(Config(), parent) {
    // The list is drawn as a tree with each row keyed by its 编号 column and placed under its Prid
    // parent.
    Etree = ShowListAsTree(*this, QStringLiteral("编号"), QStringLiteral("Prid"));
}

} // namespace fleet::client
