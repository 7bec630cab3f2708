/*
 * Configures the 出车记录 list screen and replaces its keyword box with a row of filters for plate,
 * driver, user of the vehicle and return period; changing any of them reloads the list.
 * SelectArguments turns those filters, the screen's use period and the signed-in user id into the
 * ordered arguments of prTCLPCSC_Sel. Rows open in the trip record dialog, and the extra action
 * previews the current row's order form.
 */
#include "FrCLSC.h"

#include "DateEdit.h"
#include "DispatchKit.h"
#include "FrCLPCCC_ADD.h"
#include "LookupEdit.h"
#include "UnDM.h"
#include "common/PickerCatalogue.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

namespace fleet::client {

namespace {

QString DateArgument(const TDateEdit* box) {
    // Reads the box's text rather than its date, so whatever TextToDate makes of the typing is
    // sent, formatted as yyyy-MM-dd.
    return TextToDate(box->text()).toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

ListScreenConfig TFrCLSC::Config() {
    ListScreenConfig c;
    c.formName = QStringLiteral("FrCLSC");
    c.caption = QStringLiteral("出车记录");
    c.authCode = QStringLiteral("0506");
    c.selectProc = QStringLiteral("prTCLPCSC_Sel");
    c.args = ListArgs::KeywordUserPeriod;
    c.periodCaption = QStringLiteral("用车日期");
    const std::pair<const char16_t*, int> columns[] = {
        {u"编号", 90},       {u"用车时间", 130},   {u"收车时间", 130},  {u"车牌号", 80},
        {u"驾驶员", 70},     {u"驾驶员电话", 100}, {u"用车人", 70},     {u"用车人电话", 100},
        {u"用车单位", 120},  {u"用车部门", 100},   {u"同行领导", 80},   {u"同行人数", 60},
        {u"出发地点", 100},  {u"途经地点", 100},   {u"目的地", 120},    {u"用车原因", 150},
        {u"派车人", 70},     {u"审批人", 70},      {u"收车人", 70},     {u"出车油表数", 80},
        {u"收车油表数", 80}, {u"出车里程数", 80},  {u"收车里程数", 80}, {u"行驶里程", 80},
        {u"支出费用", 80},   {u"收入费用", 80},    {u"备注", 160},
    };
    for (const auto& [alias, width] : columns) {
        GridColumn column{QString::fromUtf16(alias), {}, width};
        // Readings do not add up; the distance and the money do.
        const QString name = column.alias;
        // Of the 27 columns only 行驶里程, 支出费用 and 收入费用 get sums, because the two costs are the only
        // names ending in 费用.
        column.sum = name == QStringLiteral("行驶里程") || name.endsWith(QStringLiteral("费用"));
        c.columns.append(column);
    }
    c.dialog = [](QWidget* parent) -> TEditDialog* { return new TFrCLSC_ADD(parent); };
    c.remove.kind = ListDelete::Generic;
    c.remove.question = QStringLiteral("您确定要删除编号:\"{编号}\"的用车单吗?");
    c.remove.table = 46;
    c.actions = {
        {QStringLiteral("SbPrintOrder"), QStringLiteral("打印单据"), QStringLiteral("050604"),
         [](TListScreen& s) { static_cast<TFrCLSC&>(s).SbPrintOrderClick(); }, 0,
         QStringLiteral("单"), QStringLiteral("打印单据")},
    };
    return c;
}

TFrCLSC::TFrCLSC(QWidget* parent) : TListScreen(Config(), parent) {
    // No keyword: the filters below take its place.
    EQuery->hide();
    // Only labels whose text is exactly 关键字: are hidden, so this finds the keyword caption only
    // while it keeps that text.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->text() == QStringLiteral("关键字:")) label->hide();

    auto* row = new QFrame(this);
    row->setObjectName(QStringLiteral("TripFilters"));
    auto* filters = new QHBoxLayout(row);
    filters->setContentsMargins(8, 3, 8, 3);
    filters->setSpacing(4);
    EPCCL = UsePicker(new TLookupEdit(row), Picker::Vehicle);
    EPCCL->setObjectName(QStringLiteral("EPCCL"));
    EPCSJ = UsePicker(new TLookupEdit(row), Picker::Driver);
    EPCSJ->setObjectName(QStringLiteral("EPCSJ"));
    EYCR = UsePicker(new TLookupEdit(row), Picker::Staff);
    EYCR->setObjectName(QStringLiteral("EYCR"));
    ESCBeDT = new TDateEdit(row);
    ESCBeDT->setObjectName(QStringLiteral("ESCBeDT"));
    ESCEnDT = new TDateEdit(row);
    ESCEnDT->setObjectName(QStringLiteral("ESCEnDT"));
    const auto add = [&](const QString& caption, QWidget* box, int width) {
        filters->addWidget(new QLabel(caption, row));
        box->setFixedWidth(width);
        filters->addWidget(box);
    };
    add(QStringLiteral("车牌号:"), EPCCL, 110);
    add(QStringLiteral("驾驶员:"), EPCSJ, 100);
    add(QStringLiteral("用车人:"), EYCR, 100);
    filters->addSpacing(8);
    add(QStringLiteral("收车日期:"), ESCBeDT, 118);
    add(QStringLiteral("至"), ESCEnDT, 118);
    filters->addStretch(1);
    // The filter row is inserted at index 1 of the screen's box layout, right after its first
    // item.
    static_cast<QBoxLayout*>(layout())->insertWidget(1, row);

    // A changed filter reloads.
    for (TLookupEdit* lookup : {EPCCL, EPCSJ, EYCR}) {
        // Each filter reloads both when a row is picked and when editing finishes, so a typed name
        // filters as well.
        connect(lookup, &TLookupEdit::Picked, this, [this] { SbQueryClick(); });
        connect(lookup, &QLineEdit::editingFinished, this, [this] { SbQueryClick(); });
    }
    for (TDateEdit* box : {ESCBeDT, ESCEnDT})
        connect(box, &QLineEdit::editingFinished, this, [this] { SbQueryClick(); });
    setFocusProxy(EPCCL);
}

QStringList TFrCLSC::SelectArguments(const QString&) const {
    // The arguments are positional and their order must match the procedure's parameters: plate,
    // driver, user, the use period from EBedt and EEndt, the return period, then the user id. The
    // keyword is ignored.
    return {EPCCL->text().trimmed(), EPCSJ->text().trimmed(), EYCR->text().trimmed(),
            DateArgument(EBedt),     DateArgument(EEndt),     DateArgument(ESCBeDT),
            DateArgument(ESCEnDT),   LoginUserID.trimmed()};
}

void TFrCLSC::SbPrintOrderClick() {
    const int row = cxGrid1->currentSourceRow();
    // Needs an open dataset and a current source row; otherwise only the message is shown.
    if (!ADOQuery1().isActive() || row < 0) {
        ShowInfo(this, QStringLiteral("无数据可打印!"));
        return;
    }
    // true asks for a preview of the row's order rather than a direct print.
    PrintDispatchOrder(true, ADOQuery1().text(row, u"编号"), this);
}

} // namespace fleet::client
