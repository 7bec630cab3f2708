// Insurance policies with their insured items (TBX, TBXMX). The commercial premium of a
// policy with items is the sum of its items.

#include "BusinessProcedures.h"

#include "DeleteById.h"
#include "ProcAuthority.h"
#include "ProcedureKit.h"
#include "RowWriter.h"

#include <QDate>

#include <cmath>

namespace fleet::db {

namespace {

using namespace proc;

/// The generic delete's table number of policies.
constexpr int kDeletePolicy = 24;

/// The policy's commercial premium from its items.
void RecomputePremium(Database& db, const QString& policy) {
    Execute(db,
            QStringLiteral("UPDATE TBX SET SYX = (SELECT coalesce(sum(TBJE), 0) FROM TBXMX "
                           "WHERE BXID = :A) WHERE BXCode = :B"),
            {policy, policy});
}

// prTBX_ADD :OPZT,:BXType,:BXCode,:CLID,:BDBH,:BXLXDH,:BXLXR,:BXCCS,:DWID,:Bedt,:Endt,:BXR,
// :JQX,:SYX,:JBR,:JBDT,:Remark — the vehicle as its plate, the insurer as its name. An edit
// drops the stored items: operation 15 sends all of them again.
const RowSpec kPolicy{
    .table = "TBX",
    .key = "BXCode",
    .what = u"该保单",
    .columns = "BXType, CLID, BDBH, BXLXDH, BXLXR, BXCCS, DWID, Bedt, Endt, BXR, JQX, SYX, JBR, "
               "JBDT, Remark",
    .required = {{"CLID", u"车牌号不能为空!"}, {"BDBH", u"保单号不能为空!"}},
    .lookups = {{"CLID", u"车辆", "TCar", "CLCode", "CLPH"},
                {"DWID", u"保险单位", "TDW", "DWCode", "DWMC"}},
    .dependents = {{"TBXMX", "BXID = :C"}},
    .afterWrite =
        [](RowWrite& row) {
            if (row.mode == 2)
                Execute(row.c.db, QStringLiteral("DELETE FROM TBXMX WHERE BXID = :C"), {row.code});
        },
    .scope = ScopeSubject::Vehicle,
    .scopeColumn = "CLID",
};

// prTBXMX_Add :BXID,:XZID,:TBJE,:Remark — one insured item of the policy that prTBX_ADD
// answered; the policy's commercial premium follows. An item without a name, with an amount
// that is no number or of an unknown policy fails (operation 15 undoes the policy).
ResultSet PrTBXMXAdd(ProcedureContext& c) {
    const QString policy = Arg(c, u"BXID");
    const QString item = Arg(c, u"XZID");
    const QVariant vehicle =
        ScalarValue(c.db, QStringLiteral("SELECT CLID FROM TBX WHERE BXCode = :C"), {policy});
    if (vehicle.isNull()) throw DbError(QStringLiteral("policy %1 does not exist").arg(policy));
    if (!InSessionScope(c, ScopeSubject::Vehicle, vehicle.toString()))
        throw DbError(NoAuthorityMessage());
    if (item.isEmpty()) throw DbError(QStringLiteral("an insured item needs its name"));
    const QVariant typed = c.arg(u"TBJE");
    const double amount =
        typed.typeId() == QMetaType::QString ? NumberValue(typed.toString()) : typed.toDouble();
    if (!std::isfinite(amount)) throw DbError(QStringLiteral("the amount is not a number"));
    const int number =
        ScalarValue(c.db, QStringLiteral("SELECT coalesce(max(XH), 0) FROM TBXMX WHERE BXID = :C"),
                    {policy})
            .toInt() +
        1;
    Execute(c.db,
            QStringLiteral("INSERT INTO TBXMX (BXID, XH, XZID, TBJE, Remark) "
                           "VALUES (:A, :B, :C, :D, :E)"),
            {policy, number, item, amount, Arg(c, u"Remark")});
    RecomputePremium(c.db, policy);
    return ResultSet();
}

QString PolicySelect() {
    return QStringLiteral(
        "SELECT b.BXCode AS 编号, a.CLPH AS 车牌号, b.BDBH AS 保单号, p.DWMC AS 保险单位, "
        "b.BXLXR AS 联系人, b.BXLXDH AS 联系电话, b.Bedt AS 起始日期, b.Endt AS 终止日期, "
        "b.BXR AS 投保人, b.JQX AS 交强险, b.SYX AS 商业险, b.BXCCS AS 车船税, "
        "coalesce(b.JQX, 0) + coalesce(b.SYX, 0) + coalesce(b.BXCCS, 0) AS 合计金额, "
        "b.JBR AS 经办人, b.JBDT AS 经办日期, b.Remark AS 备注, b.BXType AS 保单类别, "
        "d.ZDMC AS 单位, d1.ZDMC AS 部门, b.CLID FROM TBX b "
        "JOIN TCar a ON a.CLCode = b.CLID LEFT JOIN TCode d ON d.ZDCode = a.GSBM "
        "LEFT JOIN TCode d1 ON d1.ZDCode = a.GSBM1 LEFT JOIN TDW p ON p.DWCode = b.DWID");
}

// prTBX_Sel 'keyword','user','filter','from','to' -> the policies handled within the period of
// the vehicles the user may see; filter 1 keeps each vehicle's latest policy (by first day of
// cover), 2 the policies in force today, anything else all.
ResultSet PrTBXSel(ProcedureContext& c) {
    ListQuery list(PolicySelect());
    list.rights(VehicleRights(c.db), CallingUser(c, 1))
        .keyword(Arg(c, 0), {"a.CLPH", "b.BDBH", "p.DWMC", "b.BXR"})
        .period("b.JBDT", DateValue(Arg(c, 3)), DateValue(Arg(c, 4)));
    const int filter = Arg(c, 2).toInt();
    if (filter == 1)
        list.where(QStringLiteral(
            "NOT EXISTS (SELECT 1 FROM TBX n WHERE n.CLID = b.CLID AND (n.Bedt > b.Bedt OR "
            "(n.Bedt = b.Bedt AND n.BXCode > b.BXCode)))"));
    if (filter == 2)
        list.where(QStringLiteral("b.Bedt <= :Today AND b.Endt >= :Today2"))
            .bind(QStringLiteral("Today"), DateValue(QDate::currentDate().toString(Qt::ISODate)))
            .bind(QStringLiteral("Today2"), DateValue(QDate::currentDate().toString(Qt::ISODate)));
    return list.open(c.db, QStringLiteral("b.JBDT, b.BXCode"));
}

// prTBXID_Sel 'id' -> one policy under the list's captions with CLID.
ResultSet PrTBXIDSel(ProcedureContext& c) {
    return ListQuery(PolicySelect())
        .rights(VehicleRights(c.db), CallingUser(c, 1))
        .where(QStringLiteral("b.BXCode = :Id"))
        .bind(QStringLiteral("Id"), Arg(c, 0))
        .open(c.db, QStringLiteral("b.BXCode"));
}

} // namespace

void RegisterInsuranceProcedures() {
    RegisterProcedure(QStringLiteral("prTBX_ADD"), RowProcedure(kPolicy), ProcedureAccess::Write);
    RegisterProcedure(QStringLiteral("prTBXMX_Add"), PrTBXMXAdd, ProcedureAccess::Write);
    RegisterProcedure(QStringLiteral("prTBX_Sel"), PrTBXSel, ProcedureAccess::ReadOnly);
    RegisterProcedure(QStringLiteral("prTBXID_Sel"), PrTBXIDSel, ProcedureAccess::ReadOnly);
    RegisterDeleteTable(kDeletePolicy, [](ProcedureContext& c, const QString& code) {
        return DeleteRowByCode(c, kPolicy, code);
    });
}

} // namespace fleet::db
