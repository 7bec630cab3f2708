/*
 * Sets up a lookup picker over employed drivers (ZT=1), limited to the units and departments that
 * the signed-in user's FunIsdwNew row set allows, and turns a lookup field into a driver lookup.
 * The field's configure callback calls ConfigureDriverPicker, and its Picked handler reads the
 * code from the chosen row.
 */
#include "DriverPicker.h"

#include "FrQuery.h"
#include "LookupEdit.h"
#include "UnDM.h"

namespace fleet::client {

void ConfigureDriverPicker(TFrQuery& picker) {
    // BaseSql ends in "where ZT=1" so that KeySql, which starts with " and", can be appended to
    // it. The five ColWidths match the five selected columns, and JSCode gets zero width.
    picker.BaseSql =
        QStringLiteral("select JSMC 驾驶员,Y.ZDMC 单位,Y1.ZDMC 部门, dbo.FunSex(Sex) 性别,JSCode "
                       "from dbo.TJSY a left outer join dbo.TCode y on A.BMID=y.ZDCode left "
                       "outer join dbo.TCode y1 on A.BMID1=y1.ZDCode inner join dbo.FunIsdwNew('") +
        Quoted(LoginUserID) +
        QStringLiteral("') z on (a.BMID=z.DWID and a.BMID1=z.BMID or z.DWID is null) ") +
        QStringLiteral(" where ZT=1 ");
    picker.KeySql = QStringLiteral(" and (JSMC like '%####%' or a.ZJM like '%####%' )");
    picker.TableTag = QStringLiteral("TJSY");
    picker.CodeCaption = QStringLiteral("驾驶员");
    picker.ColWidths = QStringLiteral("100#100#100#80#0#");
}

void SetDriverLookup(TLookupEdit& edit) {
    edit.configure = [](TFrQuery& picker) { ConfigureDriverPicker(picker); };
    // Passing &edit as the context object ends the connection when edit is destroyed, so the
    // captured reference is never used after that. The code is read from the JSCode column by name
    // because JSCode is the fifth column.
    QObject::connect(&edit, &TLookupEdit::Picked, &edit, [&edit](TFrQuery& picker, int row) {
        edit.setHelpKeyword(picker.ADOQuery1().text(row, u"JSCode").trimmed());
    });
}

} // namespace fleet::client
