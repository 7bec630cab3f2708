/*
 * Builds the vehicle picker's query, keyword filter and columns, and makes a lookup field store
 * the chosen row's `CLCode` as its help keyword.
 */
#include "VehiclePicker.h"

#include "FrQuery.h"
#include "LookupEdit.h"
#include "UnDM.h"

namespace fleet::client {

void ConfigureVehiclePicker(TFrQuery& picker) {
    // The inner join on `FunIsdwNew` for the signed-in user keeps cars whose unit and department
    // match a returned row; a row with a null `DWID` matches every car. `where 1=1` lets `KeySql`
    // be appended with `and`.
    picker.BaseSql =
        QStringLiteral(" select CLPH 车牌号,b.ZDMC 单位,b1.ZDMC 部门,CLCode from dbo.TCar a  "
                       "left outer join dbo.TCode b on a.GSBM=b.ZDCode   left outer join "
                       "dbo.TCode b1 on a.GSBM1=b1.ZDCode  inner join dbo.FunIsdwNew('") +
        Quoted(LoginUserID) +
        QStringLiteral("') z on (a.GSBM=z.DWID and a.GSBM1=z.BMID or z.DWID is null) ") +
        QStringLiteral(" where 1=1");
    // The same `####` mark appears in all three `like` tests, so one keyword is matched against
    // the plate, the unit name and `ZJM`.
    picker.KeySql =
        QStringLiteral(" and (CLPH like '%####%' or b.ZDMC like '%####%' or b.ZJM like '%####%' )");
    picker.TableTag = QStringLiteral("TCAR");
    picker.CodeCaption = QStringLiteral("车辆");
    // Widths are split by `#`; `CLCode`, the fourth column, gets width 0.
    picker.ColWidths = QStringLiteral("200#100#100#0#");
}

void SetVehicleLookup(TLookupEdit& edit) {
    edit.configure = [](TFrQuery& picker) { ConfigureVehiclePicker(picker); };
    // The connection's context is `edit` itself, so it ends when the edit is destroyed, before the
    // captured reference could dangle.
    QObject::connect(&edit, &TLookupEdit::Picked, &edit, [&edit](TFrQuery& picker, int row) {
        edit.setHelpKeyword(picker.ADOQuery1().text(row, u"CLCode").trimmed());
    });
}

} // namespace fleet::client
