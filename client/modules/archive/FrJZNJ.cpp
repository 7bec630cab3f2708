#include "FrJZNJ.h"

#include "DateEdit.h"
#include "FrQuery.h"
#include "LookupEdit.h"
#include "UnDM.h"
#include "common/DriverPicker.h"

#include <QGridLayout>
#include <QLineEdit>

namespace fleet::client {

void ConfigureInspectionBodyPicker(TFrQuery& picker) {
    picker.BaseSql = QStringLiteral(
        "Select DWMC 单位名称, ZJM 助记码, DWCode from dbo.TDW where ZT=1 and DWLB=5");
    picker.KeySql = QStringLiteral(" and (DWMC like '%####%' or ZJM like '%####%' )");
    picker.TableTag = QStringLiteral("TDW");
    picker.CodeCaption = QStringLiteral("年检单位");
    picker.ColWidths = QStringLiteral("200#100#0#");
}

// ---- dialog ----------------------------------------------------------------------------------

TFrJZNJAdd::TFrJZNJAdd(QWidget* parent) : TEditDialog(parent) {
    setObjectName(QStringLiteral("FrJZNJAdd"));
    setWindowTitle(QStringLiteral("驾照年检"));

    EJSY = new TLookupEdit(Body());
    EJSY->setObjectName(QStringLiteral("EJSY"));
    SetDriverLookup(*EJSY);
    ENJDT = new TDateEdit(Body());
    ENJDT->setObjectName(QStringLiteral("ENJDT"));
    EXCNJ = new TDateEdit(Body());
    EXCNJ->setObjectName(QStringLiteral("EXCNJ"));
    ENJDW = new TLookupEdit(Body());
    ENJDW->setObjectName(QStringLiteral("ENJDW"));
    ENJDW->configure = [](TFrQuery& picker) { ConfigureInspectionBodyPicker(picker); };
    ERemark = new QLineEdit(Body());
    ERemark->setObjectName(QStringLiteral("ERemark"));
    for (QWidget* w : {static_cast<QWidget*>(EID), static_cast<QWidget*>(EJSY),
                       static_cast<QWidget*>(ENJDT), static_cast<QWidget*>(EXCNJ),
                       static_cast<QWidget*>(ENJDW), static_cast<QWidget*>(ERemark)})
        w->setMinimumWidth(300); // the vehicle office's name is long

    auto* grid = new QGridLayout(Body());
    grid->setContentsMargins(14, 14, 10, 14);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(9);
    AddField(grid, 0, 0, QStringLiteral("编    号:"), EID);
    AddField(grid, 1, 0, QStringLiteral("驾 驶 员:"), EJSY, true);
    AddField(grid, 2, 0, QStringLiteral("年检日期:"), ENJDT, true);
    AddField(grid, 3, 0, QStringLiteral("下次年检日期:"), EXCNJ, true);
    AddField(grid, 4, 0, QStringLiteral("年检单位:"), ENJDW, true);
    AddField(grid, 5, 0, QStringLiteral("备    注:"), ERemark);

    SetRecord(TJZNJRec, 30);
    Bind(EID, QStringLiteral("JZCode"), QStringLiteral("编号"));
    Bind(EJSY, {}, QStringLiteral("驾驶员"), QStringLiteral("JSID"));
    Bind(ENJDT, QStringLiteral("NSDT"), QStringLiteral("年检日期"));
    Bind(EXCNJ, QStringLiteral("XCDT"), QStringLiteral("下次年检日期"));
    Bind(ENJDW, QStringLiteral("NSDW"), QStringLiteral("年检单位"));
    Bind(ERemark, QStringLiteral("Remark"), QStringLiteral("备注"));

    Require(EJSY, QStringLiteral("请选择驾驶员,驾驶员不能为空!"));
    Require(ENJDT, QStringLiteral("请输入年检日期,年检日期不能为空!"));
    Require(EXCNJ, QStringLiteral("请输入下次年检日期,下次年检日期不能为空!"));
    Require(ENJDW, QStringLiteral("请选择年检单位,年检单位不能为空!"));
    SetNameControl(EJSY);
    FormCreate();
}

void TFrJZNJAdd::IniFrm() {
    ENJDT->setDate(BusinessDate);
    EXCNJ->setDate(BusinessDate.addYears(1));
}

QString TFrJZNJAdd::CheckData() {
    const QString problem = TEditDialog::CheckData();
    if (!problem.isEmpty()) return problem;
    if (EXCNJ->date() < ENJDT->date()) {
        EXCNJ->setFocus();
        return QStringLiteral("下次年检日期不能早于年检日期!");
    }
    return {};
}

void TFrJZNJAdd::FillRecord(Record& record) {
    TEditDialog::FillRecord(record);
    const QString code = EJSY->HelpKeyword().trimmed();
    record.setText("JSID", (code.isEmpty() ? EJSY->text().trimmed() : code).toStdString());
}

// ---- list ------------------------------------------------------------------------------------

ListScreenConfig TFrJZNJ::Config() {
    ListScreenConfig c;
    c.formName = QStringLiteral("FrJZNJ");
    c.caption = QStringLiteral("驾照年检");
    c.authCode = QStringLiteral("0305");
    c.selectProc = QStringLiteral("prTJZNJ_Sel");
    c.args = ListArgs::KeywordUserPeriod;
    c.keywordHint = QStringLiteral("查询关键字：'驾驶员'");
    c.periodCaption = QStringLiteral("年检日期");
    c.columns = {
        {QStringLiteral("编号"), {}, 90},      {QStringLiteral("单位"), {}, 120},
        {QStringLiteral("部门"), {}, 100},     {QStringLiteral("驾驶员"), {}, 80},
        {QStringLiteral("年检日期"), {}, 90},  {QStringLiteral("下次年检日期"), {}, 100},
        {QStringLiteral("年检单位"), {}, 260}, {QStringLiteral("备注"), {}, 200},
    };
    c.tableName = QStringLiteral("TJZNJ");
    c.dialog = [](QWidget* parent) -> TEditDialog* { return new TFrJZNJAdd(parent); };
    c.remove.kind = ListDelete::Record;
    c.remove.question = QStringLiteral("您确定要删除驾驶员:\"{驾驶员}\"的年检记录吗?");
    c.remove.layout = &TJZNJRec;
    c.remove.opCode = 30;
    c.remove.fields = {{QStringLiteral("JZCode"), QStringLiteral("编号")}};
    return c;
}

TFrJZNJ::TFrJZNJ(QWidget* parent) : TListScreen(Config(), parent) {}

void RegisterFrJZNJ() {
    RegisterScreen(QStringLiteral("TFrJZNJ"), ListScreenFactory<TFrJZNJ>());
}

} // namespace fleet::client
