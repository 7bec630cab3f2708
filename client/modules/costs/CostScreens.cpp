/*
 * Defines the list screens for accidents, licences, violations, vehicle fees, driver fees and
 * supplies as `ListScreenConfig` values passed to `TListScreen`, plus entry points that open an
 * add or renewal dialog from elsewhere. `Base` fills the settings all screens share, `Col` builds
 * a grid column, and `Make` provides the dialog factory each screen stores. `AddFor` and `Renew`
 * check a permission code before creating the dialog and start it as an add on a table name that
 * matches the screen's `tableName`. They report whether the dialog closed with `mrOk`.
 */
#include "CostScreens.h"

#include "ClientDataset.h"
#include "CostDialogs.h"
#include "LookupEdit.h"
#include "QkGrid.h"
#include "UnDM.h"
#include "common/FrFile.h"

namespace fleet::client {

namespace {

GridColumn Col(const char16_t* name, int width, bool sum = true) {
    // `sum` defaults to true; in this file only the `扣分` and `数量` columns pass false.
    return GridColumn{QString::fromUtf16(name), {}, width, true, sum};
}

ListScreenConfig Base(const char* formName, const char16_t* caption, const char* authCode,
                      const char* selectProc, const char16_t* period, const char16_t* hint) {
    ListScreenConfig c;
    c.formName = QString::fromLatin1(formName);
    c.caption = QString::fromUtf16(caption);
    c.authCode = QString::fromLatin1(authCode);
    c.selectProc = QString::fromLatin1(selectProc);
    // Every screen is queried with keyword, user and period arguments; `periodCaption` names the
    // date column shown for the period.
    c.args = ListArgs::KeywordUserPeriod;
    c.periodCaption = QString::fromUtf16(period);
    c.keywordHint = QString::fromUtf16(hint);
    // Deletion is generic here; each screen's `Config` then adds its own question and table.
    c.remove.kind = ListDelete::Generic;
    return c;
}

template <typename Dialog> TEditDialog* Make(QWidget* parent) {
    // Instantiated once per dialog type so the screen can store it as `c.dialog`.
    return new Dialog(parent);
}

/// An add dialog of `table` with the vehicle typed in and resolved.
template <typename Dialog>
bool AddFor(QWidget* parent, const char* authCode, const char* table, const QString& plate) {
    // Without the permission, no dialog is created and false is returned.
    if (!Permitted(parent, QString::fromLatin1(authCode))) return false;
    Dialog dialog(parent);
    // The dialog is started as an add before the plate is entered, so the plate goes into a new
    // record.
    dialog.StartAdd(QString::fromLatin1(table));
    // A blank plate leaves the vehicle field untouched; otherwise the trimmed plate is typed in
    // and resolved under `Guarded`.
    if (!plate.trimmed().isEmpty()) {
        dialog.ECPH->setText(plate.trimmed());
        Guarded(&dialog, [&dialog] { dialog.ECPH->Resolve(); });
    }
    // Returns true only when the dialog closes with `mrOk`.
    return dialog.exec() == mrOk;
}

template <typename Dialog>
bool Renew(QWidget* parent, const char* authCode, const char* table, const QString& id) {
    if (!Permitted(parent, QString::fromLatin1(authCode))) return false;
    Dialog dialog(parent);
    // `StartAdd` must run first, because `LoadForRenewal` keeps whatever identifier `EID` holds at
    // that point and copies everything else from record `id`.
    dialog.StartAdd(QString::fromLatin1(table));
    Guarded(&dialog, [&dialog, &id] { dialog.LoadForRenewal(id); });
    return dialog.exec() == mrOk;
}

} // namespace

// ---- accidents -------------------------------------------------------------------------------

ListScreenConfig TFrCLSG::Config() {
    ListScreenConfig c = Base("FrCLSG", u"车辆事故", "0608", "prTSG_Sel", u"事故日期",
                              u"查询关键字：'车牌号','驾驶员','事故地点','对方车牌','对方姓名'");
    // Printing on the accident screen has its own permission code, separate from the screen's
    // `0608`.
    c.actionAuth.print = QStringLiteral("060805");
    c.columns = {Col(u"编号", 90),          Col(u"车牌号", 90),    Col(u"单位", 110),
                 Col(u"部门", 90),          Col(u"驾驶员", 70),    Col(u"事故日期", 90),
                 Col(u"现场交警", 70),      Col(u"损失金额", 80),  Col(u"理赔金额", 80),
                 Col(u"损坏程度", 100),     Col(u"对方车牌", 90),  Col(u"对方姓名", 70),
                 Col(u"对方电话", 100),     Col(u"对方车型", 90),  Col(u"对方单位", 140),
                 Col(u"对方损坏程度", 120), Col(u"事故描述", 200), Col(u"人员损伤", 100),
                 Col(u"事故认定", 100),     Col(u"事故地点", 140), Col(u"备注", 140)};
    c.tableName = QStringLiteral("TSG");
    c.dialog = Make<TFrCLSGAdd>;
    c.remove.question =
        QStringLiteral("您确定要删除车辆:\"{车牌号}\"事故日期:\"{事故日期}\"的单据吗?");
    c.remove.table = 29;
    // The F9 attachment action casts the screen back to `TFrCLSG` to call `SbFileClick`, relying
    // on the action running on an accident screen.
    c.actions = {{QStringLiteral("SbFile"), QStringLiteral("附件[F9]"), QStringLiteral("060804"),
                  [](TListScreen& s) { static_cast<TFrCLSG&>(s).SbFileClick(); }, Qt::Key_F9,
                  QStringLiteral("附"), QStringLiteral("附件")}};
    return c;
}

TFrCLSG::TFrCLSG(QWidget* parent) : TListScreen(Config(), parent) {}

void TFrCLSG::SbFileClick() {
    const int row = cxGrid1->currentSourceRow();
    // With no open query, no rows or no current row, a message is shown and no attachment dialog
    // opens.
    if (!ADOQuery1().isActive() || ADOQuery1().isEmpty() || row < 0) {
        ShowInfo(this, QStringLiteral("无数据,不可上传附件!"));
        return;
    }
    FileOwner owner;
    // The attachment owner is built from the current row's number, vehicle id and plate, each
    // trimmed.
    owner.GLID = ADOQuery1().text(row, u"编号").trimmed();
    owner.CLID = ADOQuery1().text(row, u"CLID").trimmed();
    owner.CLPH = ADOQuery1().text(row, u"车牌号").trimmed();
    owner.Type = 3;
    TFrFile::Execute(this, owner);
}

// ---- licences --------------------------------------------------------------------------------

ListScreenConfig TFrCLZZ::Config() {
    ListScreenConfig c = Base("FrCLZZ", u"车辆证照", "0600", "prTCLZZ_Sel", u"生效日期",
                              u"查询关键字：'车牌号','证照名称','证照号码','发证单位'");
    c.columns = {Col(u"编号", 90),          Col(u"单位", 110),     Col(u"部门", 90),
                 Col(u"车牌号", 90),        Col(u"证照类型", 80),  Col(u"证照名称", 100),
                 Col(u"证照号码", 120),     Col(u"证照费用", 80),  Col(u"生效日期", 90),
                 Col(u"下次检验日期", 100), Col(u"车辆类型", 80),  Col(u"品牌型号", 100),
                 Col(u"车辆颜色", 70),      Col(u"发证单位", 140), Col(u"经办人", 70),
                 Col(u"经办日期", 90),      Col(u"备注", 140)};
    c.tableName = QStringLiteral("TCLZZ");
    c.dialog = Make<TFrCLZZAdd>;
    c.remove.question = QStringLiteral("您确定要删除车牌号:\"{车牌号}\"编号:\"{编号}\"的年检单吗?");
    c.remove.table = 20;
    return c;
}

TFrCLZZ::TFrCLZZ(QWidget* parent) : TListScreen(Config(), parent) {}

// ---- violations ------------------------------------------------------------------------------

ListScreenConfig TFrCLWZ::Config() {
    ListScreenConfig c = Base("FrCLWZ", u"车辆违章", "0609", "prTWZ_Sel", u"违章日期",
                              u"查询关键字：'车牌号','驾驶员','违章项目','违章地址'");
    c.columns = {Col(u"编号", 90),        Col(u"违章日期", 90),  Col(u"车牌号", 90),
                 Col(u"单位", 110),       Col(u"部门", 90),      Col(u"驾驶员", 70),
                 Col(u"扣分", 60, false), Col(u"罚款金额", 80),  Col(u"违章项目", 140),
                 Col(u"执行单位", 140),   Col(u"违章地址", 160), Col(u"备注", 140)};
    c.tableName = QStringLiteral("TCLWZ");
    c.dialog = Make<TFrCLWZAdd>;
    c.remove.question = QStringLiteral("您确定要删除车牌号:\"{车牌号}\"编号:\"{编号}\"的违章单吗?");
    c.remove.table = 30;
    return c;
}

TFrCLWZ::TFrCLWZ(QWidget* parent) : TListScreen(Config(), parent) {}

// ---- vehicle fees ----------------------------------------------------------------------------

ListScreenConfig TFrCLGF::Config() {
    ListScreenConfig c = Base("FrCLGF", u"车辆规费", "0602", "prTGF_Sel", u"缴费日期",
                              u"查询关键字：'车牌号','费用名称','收费单位','经办人'");
    c.columns = {Col(u"编号", 90),      Col(u"车牌号", 90),    Col(u"单位", 110),
                 Col(u"部门", 90),      Col(u"缴费日期", 90),  Col(u"金额", 80),
                 Col(u"费用名称", 120), Col(u"交费方式", 80),  Col(u"下次交费日期", 100),
                 Col(u"经办人", 70),    Col(u"收费单位", 140), Col(u"备注", 140)};
    // The fee screens draw their numbers under the select's name.
    c.tableName = QStringLiteral("prTGF_Sel");
    c.dialog = Make<TFrCLGFAdd>;
    c.remove.question = QStringLiteral("您确定要删除车牌号:\"{车牌号}\"编号:\"{编号}\"的规费单吗?");
    c.remove.table = 22;
    return c;
}

TFrCLGF::TFrCLGF(QWidget* parent) : TListScreen(Config(), parent) {}

// ---- driver fees -----------------------------------------------------------------------------

ListScreenConfig TFrCLRLGF::Config() {
    ListScreenConfig c = Base("FrCLRLGF", u"司机规费", "0610", "prTGFRL_Sel", u"经办日期",
                              u"查询关键字：'驾驶员','费用名称','经办人'");
    c.columns = {Col(u"编号", 90),      Col(u"驾驶员", 80),   Col(u"单位", 110),
                 Col(u"部门", 90),      Col(u"经办日期", 90), Col(u"金额", 80),
                 Col(u"费用名称", 120), Col(u"交费方式", 80), Col(u"下次交费日期", 100),
                 Col(u"经办人", 70),    Col(u"备注", 140)};
    c.tableName = QStringLiteral("TGFRL");
    c.dialog = Make<TFrCLRLGFAdd>;
    c.remove.question = QStringLiteral("您确定要删除驾驶员:\"{驾驶员}\"编号:\"{编号}\"的规费单吗?");
    c.remove.table = 23;
    return c;
}

TFrCLRLGF::TFrCLRLGF(QWidget* parent) : TListScreen(Config(), parent) {}

// ---- supplies --------------------------------------------------------------------------------

ListScreenConfig TFrCLZC::Config() {
    ListScreenConfig c = Base("FrCLZC", u"车辆物资", "0607", "prTZC_Sel", u"购置日期",
                              u"查询关键字：'车牌号','资产名称','规格型号','经办人'");
    c.columns = {Col(u"编号", 90),      Col(u"车牌号", 90),   Col(u"单位", 110),
                 Col(u"部门", 90),      Col(u"购置日期", 90), Col(u"资产名称", 120),
                 Col(u"规格型号", 100), Col(u"DW", 60),       Col(u"数量", 60, false),
                 Col(u"单价", 70),      Col(u"金额", 80),     Col(u"经办人", 70),
                 Col(u"备注", 140)};
    // Index 7 is the `DW` column, which keeps `DW` as its name but shows `单位` as its caption, the
    // same caption column 2 uses.
    c.columns[7].caption = QStringLiteral("单位");
    c.tableName = QStringLiteral("TCLZC");
    c.dialog = Make<TFrCLZCAdd>;
    c.remove.question = QStringLiteral("您确定要删除车牌号:\"{车牌号}\"编号:\"{编号}\"的资产单吗?");
    c.remove.table = 28;
    return c;
}

TFrCLZC::TFrCLZC(QWidget* parent) : TListScreen(Config(), parent) {}

// ---- entry points ----------------------------------------------------------------------------

bool AddVehicleFeeFor(QWidget* parent, const QString& plate) {
    // `prTGF_Sel` matches the vehicle-fee screen's `tableName`, so the add uses the same table
    // name as that screen.
    return AddFor<TFrCLGFAdd>(parent, "060201", "prTGF_Sel", plate);
}

bool AddLicenceFor(QWidget* parent, const QString& plate) {
    // Licence adds use `TCLZZ`, the licence screen's `tableName`.
    return AddFor<TFrCLZZAdd>(parent, "060001", "TCLZZ", plate);
}

bool RenewVehicleFee(QWidget* parent, const QString& id) {
    // Renewals use the same table names as the adds, under their own permission codes.
    return Renew<TFrCLGFAdd>(parent, "060202", "prTGF_Sel", id);
}

bool RenewLicence(QWidget* parent, const QString& id) {
    return Renew<TFrCLZZAdd>(parent, "060002", "TCLZZ", id);
}

bool RenewDriverFee(QWidget* parent, const QString& id) {
    // Driver-fee renewals use `TGFRL`, the driver-fee screen's `tableName`.
    return Renew<TFrCLRLGFAdd>(parent, "061002", "TGFRL", id);
}

} // namespace fleet::client
