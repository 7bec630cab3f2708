/*
 * Describes the vehicle archive list as a ListScreenConfig: its select procedure, grid columns,
 * authority codes, delete question, edit dialog and two extra actions. TListScreen builds the
 * screen from that configuration. Add and edit check their authority codes before opening the
 * browse dialog, view opens it read-only without such a check here, and the attachment action
 * opens the file screen for the current vehicle.
 */
#include "FrJCCar.h"

#include "FrJCCarAdd.h"
#include "OperationCatalogue.h"
#include "UnDM.h"
#include "common/FrFile.h"

#include <QLineEdit>

namespace fleet::client {

ListScreenConfig TFrJCCar::Config() {
    ListScreenConfig c;
    c.formName = QStringLiteral("FrJCCar");
    c.caption = QStringLiteral("车辆档案");
    c.authCode = QStringLiteral("0301");
    c.selectProc = QStringLiteral("prTCar_Sel");
    c.args = ListArgs::KeywordUser;
    c.keywordHint = QStringLiteral("查询关键字：'车牌号','驾驶员','驾驶员助记码'");
    // Each pair gives a grid column's caption and its width in pixels.
    const std::pair<const char16_t*, int> columns[] = {
        {u"编号", 90},          {u"状态", 50},
        {u"档案编号", 110},     {u"车牌号", 90},
        {u"单位", 110},         {u"部门", 100},
        {u"驾驶员", 70},        {u"车辆类型", 80},
        {u"车辆颜色", 70},      {u"品牌型号", 110},
        {u"购买日期", 90},      {u"登记日期", 90},
        {u"燃料类型", 70},      {u"所有人", 100},
        {u"外廓尺寸", 130},     {u"总质量", 70},
        {u"核定载质量", 80},    {u"核定载客数", 80},
        {u"车辆排量", 70},      {u"发动机号", 110},
        {u"车架号", 140},       {u"购买价格", 90},
        {u"购买时里程", 90},    {u"当前加油里程", 100},
        {u"当前出车里程", 100}, {u"当前油表读数", 100},
        {u"保养间隔里程", 100}, {u"百公里耗油定额", 110},
        {u"加油卡号", 110},     {u"销售单位", 200},
        {u"停放车位", 80},      {u"备注", 180},
    };
    // Sums make sense for money and masses, not for odometers, quotas or codes.
    const QStringList summed{QStringLiteral("购买价格")};
    for (const auto& [alias, width] : columns) {
        const QString name = QString::fromUtf16(alias);
        GridColumn column{name, {}, width};
        // Only 购买价格 gets a column sum; every other column is left unsummed.
        column.sum = summed.contains(name);
        c.columns.append(column);
    }
    // The list prints with the screen's sixth action.
    c.actionAuth.print = QStringLiteral("030106");
    c.tableName = QStringLiteral("TCar");
    // The add, edit and view dialogs are created by this factory, which makes a TFrJCCarAdd.
    c.dialog = [](QWidget* parent) -> TEditDialog* { return new TFrJCCarAdd(parent); };
    c.remove.kind = ListDelete::Record;
    // The {车牌号} in the question names the 车牌号 grid column, and each field pair links a TCar field
    // to the grid column that supplies its value for the delete.
    c.remove.question = QStringLiteral("您确定要删除车牌号:\"{车牌号}\"吗?");
    c.remove.opCode = op::Vehicle;
    c.remove.fields = {{QStringLiteral("CLCode"), QStringLiteral("编号")},
                       {QStringLiteral("CLPH"), QStringLiteral("车牌号")}};
    // Each action lists its button name, caption, authority code, handler, function key and two
    // short captions; the handlers cast the screen back to TFrJCCar.
    c.actions = {
        {QStringLiteral("SbSee"), QStringLiteral("查看[F2]"), QStringLiteral("030104"),
         [](TListScreen& s) { static_cast<TFrJCCar&>(s).SbSeeClick(); }, Qt::Key_F2,
         QStringLiteral("看"), QStringLiteral("查看")},
        {QStringLiteral("SbFile"), QStringLiteral("附件[F9]"), QStringLiteral("030105"),
         [](TListScreen& s) { static_cast<TFrJCCar&>(s).SbFileClick(); }, Qt::Key_F9,
         QStringLiteral("附"), QStringLiteral("附件")},
    };
    // A double-click looks at the vehicle rather than editing it.
    c.doubleClickAction = QStringLiteral("SbSee");
    c.helpKeyword = QStringLiteral("车辆档案");
    c.hint = QStringLiteral("车辆档案");
    return c;
}

TFrJCCar::TFrJCCar(QWidget* parent) : TListScreen(Config(), parent) {}

void TFrJCCar::SbAddClick() {
    // Adding needs authority 030101 and editing 030102, and each is checked here before the dialog
    // opens.
    if (Permitted(this, QStringLiteral("030101"))) RunBrowseDialog(*this, BrowseOpen::Add);
}

void TFrJCCar::SbEditClick() {
    if (Permitted(this, QStringLiteral("030102"))) RunBrowseDialog(*this, BrowseOpen::Edit);
}

void TFrJCCar::SbSeeClick() {
    RunBrowseDialog(*this, BrowseOpen::View);
}

void TFrJCCar::SbFileClick() {
    // currentSourceRow answers a negative row when nothing is selected, and the check below
    // refuses that case.
    const int row = cxGrid1->currentSourceRow();
    if (!ADOQuery1().isActive() || ADOQuery1().isEmpty() || row < 0) {
        ShowInfo(this, QStringLiteral("无数据,不可上传附件!"));
        return;
    }
    FileOwner owner;
    owner.GLID = ADOQuery1().text(row, u"编号").trimmed();
    // The owner of a vehicle's attachments uses the vehicle number for both GLID and CLID, with
    // Type 1.
    owner.CLID = owner.GLID;
    owner.CLPH = ADOQuery1().text(row, u"车牌号").trimmed();
    owner.Type = 1;
    TFrFile::Execute(this, owner);
}

} // namespace fleet::client
