#include "BusinessProcedures.h"

#include "ProcAuthority.h"
#include "ProcedureKit.h"
#include "RowWriter.h"

#include <optional>

namespace fleet::db {

namespace {

using namespace proc;

QString U(const char16_t* text) {
    return QString::fromUtf16(text);
}

// ---- Vehicles (TCar, TCarZL, TCarImage) ----

/// Where business records keep a vehicle's code: a vehicle named there is not deleted.
constexpr KeyUse kVehicleUses[] = {
    {"TCLPC", "PCCL", u"派车记录"},     {"TCC", "CLID", u"出车记录"},
    {"TJY", "CLID", u"加油记录"},       {"TWX", "CLID", u"维修记录"},
    {"TCLBY", "CLID", u"保养记录"},     {"TCLWF", "CLid", u"二级维护记录"},
    {"TBX", "CLID", u"保险记录"},       {"TCLGF", "CLID", u"规费记录"},
    {"TGFRL", "CLID", u"司机规费记录"}, {"TCLWZ", "CLid", u"违章记录"},
    {"TSG", "CLID", u"事故记录"},       {"TCLZZ", "CLID", u"证照记录"},
    {"TCLZC", "CLID", u"用品记录"},
};

// prTCar_Add :OPZT,:CLCode,:CLPH,... ,:CarImage — plates are unique (ignoring ASCII case);
// driver, unit, department, fuel card (its number), brand, type, fuel type, colour and
// selling unit arrive as names and must resolve; a vehicle with business records is not
// deleted; its picture and attachments go with it.
const RowSpec kVehicle{
    .table = "TCar",
    .key = "CLCode",
    .what = u"该车辆",
    .columns = "CLPH, SJID, GSBM, GSBM1, YKID, BYJG, ZT, CLWX, LCDQ, LCYB",
    .detail = {"TCarZL", "CLID",
               "CLLX, CLPP, CLXH, RYLX, CLYS, FDJH, CJH, DPH, GMdt, SPDT, GMJG, CLHY, CLZL, CLZZ, "
               "CLZW, GMLC, DWID, CZMC, WKCC, CLPL, TFCW, remark"},
    .required = {{"CLPH", u"车牌号不能为空!"}},
    .lookups = {{"SJID", u"驾驶员", "TJSY", "JSCode", "JSMC"},
                Dictionary("GSBM", u"单位", "DW"),
                Dictionary("GSBM1", u"部门", "BM"),
                {"YKID", u"油卡", "TYKZL", "YKCode", "YKKH"},
                Dictionary("CLPP", u"品牌型号", "PPXH"),
                Dictionary("CLLX", u"车辆类型", "CLLX"),
                Dictionary("RYLX", u"燃料类型", "RLLX"),
                Dictionary("CLYS", u"车辆颜色", "CLYS"),
                {"DWID", u"销售单位", "TDW", "DWCode", "DWMC"}},
    .uses = kVehicleUses,
    .inUse = u"对不起，该车辆已有%1，不能删除！",
    .dependents = {{"TFileImage", "FJID IN (SELECT FJID FROM TFile WHERE CLID = :C)"},
                   {"TFile", "CLID = :C"},
                   {"TCarImage", "CLID = :C"}},
    .validate = [](RowWrite& row) -> std::optional<ResultSet> {
        if (!*CodeTextOf(kVehicleStates, row.values.value(QStringLiteral("ZT")).toInt()))
            return row.refuse(QStringLiteral("对不起，无效的车辆状态！"));
        const QString plate = row.values.value(QStringLiteral("CLPH")).toString();
        if (VehicleByPlate(row.c.db, plate, row.mode == 1 ? QStringLiteral("") : row.code))
            return row.refuse(QStringLiteral("对不起,车牌号:\"%1\"已存在!").arg(plate));
        return std::nullopt;
    },
    .afterWrite =
        [](RowWrite& row) {
            StorePicture(row.c.db, QStringLiteral("TCarImage"), QStringLiteral("CLID"),
                         QStringLiteral("CLImage"), row.code, row.c.arg(u"CarImage").toByteArray());
        },
    .scope = ScopeSubject::Vehicle,
};

/// The vehicle's fields under the list's captions, from TCar a, TCarZL b and the joins.
QString VehicleColumns() {
    return QStringLiteral("a.CLCode AS 编号, ") +
           CodeTextSql(QStringLiteral("a.ZT"), kVehicleStates) +
           QStringLiteral(
               " AS 状态, b.DPH AS 档案编号, a.CLPH AS 车牌号, d.ZDMC AS 单位, "
               "d1.ZDMC AS 部门, j.JSMC AS 驾驶员, lx.ZDMC AS 车辆类型, ys.ZDMC AS 车辆颜色, "
               "pp.ZDMC AS 品牌型号, b.GMdt AS 购买日期, b.SPDT AS 登记日期, rl.ZDMC AS 燃料类型, "
               "b.CZMC AS 所有人, b.WKCC AS 外廓尺寸, b.CLZL AS 总质量, b.CLZZ AS 核定载质量, "
               "b.CLZW AS 核定载客数, b.CLPL AS 车辆排量, b.FDJH AS 发动机号, b.CJH AS 车架号, "
               "b.GMJG AS 购买价格, b.GMLC AS 购买时里程, a.CLWX AS 当前加油里程, "
               "a.LCDQ AS 当前出车里程, a.LCYB AS 当前油表读数, a.BYJG AS 保养间隔里程, "
               "b.CLHY AS 百公里耗油定额, k.YKKH AS 加油卡号, w.DWMC AS 销售单位, "
               "b.TFCW AS 停放车位, b.remark AS 备注");
}

const QString kVehicleFrom = QStringLiteral(
    " FROM TCar a LEFT JOIN TCarZL b ON b.CLID = a.CLCode "
    "LEFT JOIN TCode d ON d.ZDCode = a.GSBM LEFT JOIN TCode d1 ON d1.ZDCode = a.GSBM1 "
    "LEFT JOIN TJSY j ON j.JSCode = a.SJID LEFT JOIN TCode lx ON lx.ZDCode = b.CLLX "
    "LEFT JOIN TCode ys ON ys.ZDCode = b.CLYS LEFT JOIN TCode pp ON pp.ZDCode = b.CLPP "
    "LEFT JOIN TCode rl ON rl.ZDCode = b.RYLX LEFT JOIN TYKZL k ON k.YKCode = a.YKID "
    "LEFT JOIN TDW w ON w.DWCode = b.DWID");

// prTCar_Sel 'keyword','user' -> the vehicle list: plates, drivers or driver mnemonics
// holding the keyword, of the vehicles the user may see.
ResultSet PrTCarSel(ProcedureContext& c) {
    return ListQuery(QStringLiteral("SELECT ") + VehicleColumns() + kVehicleFrom)
        .rights(VehicleRights(c.db), CallingUser(c, 1))
        .keyword(Arg(c, 0), {"a.CLPH", "j.JSMC", "j.ZJM"})
        .open(c.db, QStringLiteral("a.CLPH"));
}

// prTCarID_Sel kind,'value' -> 1: 编号 and 车牌号 of the vehicles the user may see;
// 2: one vehicle's fields (the list's captions) with the codes behind its names;
// 3: the vehicle's certificates: 序号, 证照名称, 下次检验日期 (and 编号).
ResultSet PrTCarIDSel(ProcedureContext& c) {
    const int kind = c.arg(0).toInt();
    const QString value = Arg(c, 1);
    QString sql;
    switch (kind) {
    case 1:
        sql = QStringLiteral("SELECT a.CLCode AS 编号, a.CLPH AS 车牌号 FROM TCar a WHERE ") +
              VehicleRights(c.db) + QStringLiteral(" ORDER BY a.CLPH");
        break;
    case 2:
        sql = QStringLiteral("SELECT ") + VehicleColumns() +
              QStringLiteral(", a.SJID, a.GSBM, a.GSBM1, a.YKID, b.CLPP, b.CLLX, b.RYLX, b.CLYS, "
                             "b.DWID, a.ZT") +
              kVehicleFrom + QStringLiteral(" WHERE a.CLCode = :C");
        break;
    case 3:
        sql = QStringLiteral(
            "SELECT ROW_NUMBER() OVER (ORDER BY z.XCDT, z.ZZCode) AS 序号, c.ZDMC AS 证照名称, "
            "z.XCDT AS 下次检验日期, z.ZZCode AS 编号 FROM TCLZZ z "
            "LEFT JOIN TCode c ON c.ZDCode = z.ZZLB WHERE z.CLID = :C ORDER BY z.XCDT, z.ZZCode");
        break;
    default:
        return ResultSet({U(u"编号")});
    }
    Statement st(c.db, sql);
    if (kind == 1)
        st.bind(QStringLiteral("RightsUser"), CallingUser(c, 1));
    else
        st.bind(QStringLiteral("C"), value);
    return st.open();
}

// ---- Attachments (TFile, TFileImage) ----

/// The owner record of each attachment kind: 1 vehicle, 2 insurance policy, 3 accident.
struct AttachmentOwner {
    int type;
    const char* ownerSql;
};
constexpr AttachmentOwner kAttachmentOwners[] = {
    {1, "SELECT 1 FROM TCar WHERE CLCode = :G AND CLCode = :C"},
    {2, "SELECT 1 FROM TBX WHERE BXCode = :G AND CLID = :C"},
    {3, "SELECT 1 FROM TSG WHERE SGCode = :G AND CLID = :C"},
};

// prTFile_Add :OPZT,:FJID,:CLID,:GLID,:Type,:FJMC,:ZYMC,:Dt,:Remark,:KZM,:Image — 1 add
// (a fresh code; the owner record of the kind must exist for that vehicle), 3 delete (the
// content goes with it). Attachments are not edited.
ResultSet PrTFileAdd(ProcedureContext& c) {
    const int op = c.arg(u"OPZT").toInt();
    QString code = Arg(c, u"FJID");
    if (op == 3) {
        const QVariant stored =
            ScalarValue(c.db, QStringLiteral("SELECT CLID FROM TFile WHERE FJID = :C"), {code});
        if (stored.isNull()) return Refuse(code, MissingText(u"该附件"));
        if (!InSessionScope(c, ScopeSubject::Vehicle, stored.toString()))
            return Refuse(code, NoAuthorityMessage());
        Execute(c.db, QStringLiteral("DELETE FROM TFileImage WHERE FJID = :C"), {code});
        Execute(c.db, QStringLiteral("DELETE FROM TFile WHERE FJID = :C"), {code});
        return Done(3, code);
    }
    if (op != 1) return Refuse(code, QStringLiteral("对不起，附件只能新增或删除！"));
    const QString vehicle = Arg(c, u"CLID");
    const QString owner = Arg(c, u"GLID");
    const QString name = Arg(c, u"FJMC");
    const int type = c.arg(u"Type").toInt();
    const AttachmentOwner* kind = nullptr;
    for (const AttachmentOwner& k : kAttachmentOwners)
        if (k.type == type) kind = &k;
    if (!kind) return Refuse(code, QStringLiteral("对不起，无效的附件类别！"));
    if (!Exists(c.db, QStringLiteral("SELECT 1 FROM TCar WHERE CLCode = :C"), {vehicle}))
        return Refuse(code, QStringLiteral("对不起，该车辆不存在！"));
    if (!InSessionScope(c, ScopeSubject::Vehicle, vehicle))
        return Refuse(code, NoAuthorityMessage());
    if (!Exists(c.db, QLatin1String(kind->ownerSql), {owner, vehicle}))
        return Refuse(code, QStringLiteral("对不起，附件所属的记录不存在！"));
    if (name.isEmpty()) return Refuse(code, QStringLiteral("附件名称不能为空!"));
    for (QChar ch : QStringLiteral("\\/:*?\"<>"))
        if (name.contains(ch))
            return Refuse(code,
                          QStringLiteral("附件名称不能包含:＂\\ 、/ 、: 、* 、?、 \"、 <、>＂!"));
    code = NewCode(c.db, QStringLiteral("TFile"), QStringLiteral("FJID"));
    Execute(
        c.db,
        QStringLiteral("INSERT INTO TFile (FJID, CLID, GLID, Type, FJMC, KZM, ZYMC, Dt, Remark) "
                       "VALUES (:FJID, :CLID, :GLID, :Type, :FJMC, :KZM, :ZYMC, :Dt, :Remark)"),
        {code, vehicle, owner, type, name, Arg(c, u"KZM"), Arg(c, u"ZYMC"),
         DateValue(Arg(c, u"Dt")), Arg(c, u"Remark")});
    Execute(c.db, QStringLiteral("INSERT INTO TFileImage (FJID, FJImage) VALUES (:C, :B)"),
            {code, c.arg(u"Image").toByteArray()});
    return Done(1, code);
}

// prTFile_Sel 'keyword','owner','vehicle','kind' -> the attachments of one owner record of
// one kind whose plate holds the keyword.
ResultSet PrTFileSel(ProcedureContext& c) {
    const QString vehicle = Arg(c, 2);
    ListQuery list(
        QStringLiteral("SELECT f.FJID AS 编号, a.CLPH AS 车牌号, %1 AS 附件类别, "
                       "f.FJMC AS 附件名称, f.ZYMC AS 上传人, f.Dt AS 上传日期, "
                       "f.Remark AS 说明 FROM TFile f LEFT JOIN TCar a ON a.CLCode = f.CLID")
            .arg(CodeTextSql(QStringLiteral("f.Type"), kAttachmentKinds)));
    list.where(QStringLiteral("f.GLID = :G AND f.Type = :T"))
        .bind(QStringLiteral("G"), Arg(c, 1))
        .bind(QStringLiteral("T"), c.arg(3).toInt())
        .keyword(Arg(c, 0), {"a.CLPH"});
    if (!vehicle.isEmpty())
        list.where(QStringLiteral("f.CLID = :C")).bind(QStringLiteral("C"), vehicle);
    return list.open(c.db, QStringLiteral("f.Dt, f.FJID"));
}

// prTCarStatus_Sel 'tab','1','plate','unit','driver','type','brand','colour','user' -> the
// status board: CLPH, ZT and CLCode of the vehicles the user may see, of the tab's status
// (0 every status, 1 to 6 one status). The filters are the names the board shows: the plate
// anywhere in CLPH, the others whole. ZT is the icon: the type's icon in TDHImage (0 to 8)
// times 6 plus the status less 1, so that each status tints its own copy of the icon.
ResultSet PrTCarStatusSel(ProcedureContext& c) {
    ListQuery list(QStringLiteral(
        "SELECT a.CLPH, (CASE WHEN i.CodeValue BETWEEN 0 AND 8 THEN i.CodeValue ELSE 0 END) * 6 "
        "+ (CASE WHEN a.ZT BETWEEN 1 AND 6 THEN a.ZT ELSE 6 END) - 1 AS ZT, a.CLCode "
        "FROM TCar a LEFT JOIN TCarZL b ON b.CLID = a.CLCode "
        "LEFT JOIN TDHImage i ON i.CodeID = b.CLLX LEFT JOIN TCode d ON d.ZDCode = a.GSBM "
        "LEFT JOIN TJSY j ON j.JSCode = a.SJID LEFT JOIN TCode lx ON lx.ZDCode = b.CLLX "
        "LEFT JOIN TCode pp ON pp.ZDCode = b.CLPP LEFT JOIN TCode ys ON ys.ZDCode = b.CLYS"));
    const int tab = Arg(c, 0).toInt();
    if (tab < 0 || tab > 6) list.where(QStringLiteral("1 = 0"));
    if (tab >= 1 && tab <= 6)
        list.where(QStringLiteral("a.ZT = :Z")).bind(QStringLiteral("Z"), tab);
    list.keyword(Arg(c, 2), {"a.CLPH"});
    const struct {
        int index;
        const char* column;
    } names[] = {{3, "d.ZDMC"}, {4, "j.JSMC"}, {5, "lx.ZDMC"}, {6, "pp.ZDMC"}, {7, "ys.ZDMC"}};
    for (const auto& name : names) {
        const QString value = Arg(c, name.index);
        if (value.isEmpty()) continue;
        const QString bound = QStringLiteral("N%1").arg(name.index);
        list.where(QStringLiteral("%1 = :%2").arg(QLatin1String(name.column), bound))
            .bind(bound, value);
    }
    return list.rights(VehicleRights(c.db), CallingUser(c, 8)).open(c.db, QStringLiteral("a.CLPH"));
}

} // namespace

void RegisterVehicleProcedures() {
    RegisterProcedure(QStringLiteral("prTCar_Add"), RowProcedure(kVehicle), ProcedureAccess::Write);
    RegisterProcedure(QStringLiteral("prTCar_Sel"), PrTCarSel, ProcedureAccess::ReadOnly);
    RegisterProcedure(QStringLiteral("prTCarID_Sel"), PrTCarIDSel, ProcedureAccess::ReadOnly);
    RegisterProcedure(QStringLiteral("prTFile_Add"), PrTFileAdd, ProcedureAccess::Write);
    RegisterProcedure(QStringLiteral("prTFile_Sel"), PrTFileSel, ProcedureAccess::ReadOnly);
    RegisterProcedure(QStringLiteral("prTCarStatus_Sel"), PrTCarStatusSel,
                      ProcedureAccess::ReadOnly);
}

} // namespace fleet::db
