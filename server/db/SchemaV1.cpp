// Schema version 1: every table and column that the statements, procedures and screens use.
//
// Tables whose names the clients' statements fix: tAuth, tRole, TURQX, TUR, TLogin, TURSel,
// TSysSet, TCode, TDW, TWXXM, TCar, TCarZL, TCarImage, TJSY, TJSYZL, TJSYImage, TZY, TZYZL,
// TFile, TFileImage, TYKZL, TCLPC, TDHImage, TBXMX, and the identifier names of the add
// dialogs: TJY, TWX, TCLBY, TCLWF, TBX, TGFRL, TCLWZ, TSG, TCLZZ, TCLZC.
// Tables named here (no statement names them):
//   TTableID   identifier counters of PrTableID_Sel
//   TYKCZ      fuel-card recharges               TCLGF      vehicle fees ("prTGF_Sel" counter)
//   TWXMX      repair lines                      TJZNJ      driver licence inspections
//   TNote      notes                             TPPXH      brand and model entries
//   TCC        trips and vehicle plans           TSC        trip returns with costs
//   TCLSQ      vehicle-use requests              TLCXD      approval flows
//   TLCXDQZ    approval flow steps               TCLSPQZ    approval signatures
//   TFlow      flow step processing              TCLSQPCSC  returns against a request
//   TSendSet   SMS gateway account               TSendMessage  SMS queue and log
//
// Identifiers are texts issued by PrTableID_Sel. Text columns are unbounded (text) on both
// engines: field widths are the records' business, and a bound that only PostgreSQL enforced
// would make the engines behave differently. Amounts are REAL on SQLite (it has no decimal
// type); PostgreSQL keeps them exactly as numeric(18,2).
//
// Foreign keys: a detail that is part of its head (pictures, attachments, detail rows, repair
// and insurance lines, flow steps, memberships) goes with it (ON DELETE CASCADE); a master that
// business records refer to (a vehicle, a driver, a fuel card, a role) cannot be deleted while
// referenced. Left without a foreign key on purpose: dictionary references (units, departments,
// types, brands, colours, fuel types, fees: TCode codes that imports write as '' when a name
// is not found), partner references (TDW codes that may stay empty), person and driver
// references that a record may leave empty, and columns whose owner kind varies (TURQX.URCode,
// TFile.GLID: those are cleaned up through owned-rows triggers instead).

#include "SchemaV1.h"

#include "Dialect.h"
#include "Migrations.h"

#include <QSqlError>
#include <QSqlQuery>

namespace fleet::db {

namespace schema {

namespace {

using enum Kind;
constexpr bool NN = true;
constexpr bool Unique = true;
constexpr OnDelete Cascade = OnDelete::Cascade;

// One entry per table: name, group, primary key, columns, foreign keys, indexes, owned rows,
// check. Kept as a hand-laid table, one column per line.
// clang-format off
std::vector<Table> BuildTables() {
    return {
        // ---- Basic data: dictionary, repair items, brands, status-board icons, flows ----
        {"TCode", Group::Basic, "ZDCode",
         {{"ZDCode", Code, NN}, {"LB", Code, NN}, {"ZDMC", Name, NN}, {"ZJM", Name}},
         {},
         {{"LB"}, {"LB,ZDMC", Unique}}},
        // PRid of a category is empty or null (categories have no parent): no foreign key.
        {"TWXXM", Group::Basic, "XMID",
         {{"XMID", Code, NN},
          {"PRid", Code},
          {"XMMC", Name, NN},
          {"ZJM", Name},
          {"DW", Name},
          {"DJ", Money, false, "0"},
          {"YJLX", Integer, NN, "0"},
          {"YJVa", Double, false, "0"},
          {"BZ", Boolean, NN, "0"},
          {"Remark", Text}},
         {},
         {{"PRid"}}},
        {"TPPXH", Group::Basic, "PPID",
         {{"PPID", Code, NN},
          {"PRid", Code},
          {"ZDMC", Name, NN},
          {"ZJM", Name},
          {"BZ", Boolean, NN, "0"},
          {"Remark", Text}},
         {},
         {{"PRid"}}},
        // The icon of a vehicle type belongs to the type's dictionary entry.
        {"TDHImage", Group::Basic, "CodeID",
         {{"CodeID", Code, NN}, {"CodeValue", Integer, NN, "0"}},
         {{"CodeID", "TCode", "ZDCode", Cascade}}},
        {"TLCXD", Group::Basic, "LCID", {{"LCID", Code, NN}, {"LCMC", Name, NN}, {"Remark", Text}}},
        // HJ numbers the steps in the order prTLCXDQZ_Add receives them.
        {"TLCXDQZ", Group::Basic, "LCID,HJ",
         {{"LCID", Code, NN},
          {"HJ", Integer, NN},
          {"HJMC", Name},
          {"HJLX", Integer, NN, "1"},
          {"HJQZ", Text}},
         {{"LCID", "TLCXD", "LCID", Cascade}}},

        // ---- Records: partners, vehicles, drivers, staff, attachments, fuel cards ----
        // DWLB and ZT are compared with numbers by the lookups ("DWLB=1 OR DWLB=0").
        {"TDW", Group::Records, "DWCode",
         {{"DWCode", Code, NN},
          {"DWMC", Name, NN},
          {"ZJM", Name},
          {"DWLB", Integer, NN, "0"},
          {"LXR", Name},
          {"DH", Text},
          {"SJ", Text},
          {"CZ", Text},
          {"Email", Text},
          {"Web", Text},
          {"ZT", Integer, NN, "1"},
          {"DZ", Text},
          {"Remark", Text}},
         {},
         {{"DWMC", Unique}}},
        // SJID, GSBM, GSBM1 and YKID are written '' by the imports when nothing is found, so
        // they carry no foreign key. CLWX, LCDQ and LCYB are the current readings that
        // refuelling and dispatch returns move; they live here, not in TCarZL, because the
        // lookups select them unqualified from TCar joined with TCarZL.
        {"TCar", Group::Records, "CLCode",
         {{"CLCode", Code, NN},
          {"CLPH", Name, NN},
          {"SJID", Code},
          {"GSBM", Code},
          {"GSBM1", Code},
          {"YKID", Code},
          {"BYJG", Double, false, "0"},
          {"ZT", Integer, NN, "1"},
          {"CLWX", Double, false, "0"},
          {"LCDQ", Double, false, "0"},
          {"LCYB", Double, false, "0"}},
         {},
         {{"CLPH", Unique}, {"SJID"}, {"GSBM,GSBM1"}, {"YKID"}, {"ZT"}}},
        // CLZW is a Double: imports write any number the sheet holds.
        {"TCarZL", Group::Records, "CLID",
         {{"CLID", Code, NN},
          {"CLLX", Code},
          {"CLPP", Code},
          {"CLXH", Name},
          {"RYLX", Code},
          {"CLYS", Code},
          {"FDJH", Name},
          {"CJH", Name},
          {"DPH", Name},
          {"GMdt", Date},
          {"SPDT", Date},
          {"GMJG", Money, false, "0"},
          {"CLHY", Double, false, "0"},
          {"CLZL", Double, false, "0"},
          {"CLZZ", Double, false, "0"},
          {"CLZW", Double, false, "0"},
          {"GMLC", Double, false, "0"},
          {"DWID", Code},
          {"CZMC", Name},
          {"WKCC", Name},
          {"CLPL", Name},
          {"TFCW", Name},
          {"remark", Text}},
         {{"CLID", "TCar", "CLCode", Cascade}},
         {{"CLLX"}}},
        {"TCarImage", Group::Records, "CLID",
         {{"CLID", Code, NN}, {"CLImage", Blob}},
         {{"CLID", "TCar", "CLCode", Cascade}}},
        {"TJSY", Group::Records, "JSCode",
         {{"JSCode", Code, NN},
          {"JSMC", Name, NN},
          {"ZJM", Name},
          {"BMID", Code},
          {"BMID1", Code},
          {"Sex", Integer, NN, "1"},
          {"ZT", Integer, NN, "1"}},
         {},
         {{"JSMC", Unique}, {"BMID,BMID1"}}},
        {"TJSYZL", Group::Records, "JSID",
         {{"JSID", Code, NN},
          {"CSDT", Date},
          {"RZDt", Date},
          {"JZLB", Name},
          {"JZDt", Date},
          {"CYZDt", Date},
          {"JSZDt", Date},
          {"SFZH", Name},
          {"CYZH", Name},
          {"ZZMM", Name},
          {"MZ", Name},
          {"JG", Name},
          {"DH", Text},
          {"SJ", Text},
          {"YB", Text},
          {"Email", Text},
          {"JSZH", Name},
          {"FZJG", Name},
          {"JTDZ", Text},
          {"GZJL", Text},
          {"Remark", Text}},
         {{"JSID", "TJSY", "JSCode", Cascade}}},
        {"TJSYImage", Group::Records, "JSYID",
         {{"JSYID", Code, NN}, {"JSYImage", Blob}},
         {{"JSYID", "TJSY", "JSCode", Cascade}}},
        {"TZY", Group::Records, "ZYCode",
         {{"ZYCode", Code, NN},
          {"ZYBH", Name},
          {"ZYName", Name, NN},
          {"PYJM", Name},
          {"BMID", Code},
          {"BMID1", Code},
          {"GWID", Code},
          {"ZT", Integer, NN, "1"},
          {"OPUser", Boolean, NN, "0"}},
         {},
         {{"ZYName", Unique}, {"BMID,BMID1"}}},
        {"TZYZL", Group::Records, "ZYID",
         {{"ZYID", Code, NN},
          {"Sex", Integer, NN, "1"},
          {"JG", Name},
          {"CSDT", Date},
          {"RZDT", Date},
          {"MZ", Name},
          {"ZZMM", Name},
          {"ZJLX", Name},
          {"ZJHM", Name},
          {"LXDH", Text},
          {"LXSJ", Text},
          {"LXYX", Text},
          {"LXDZ", Text},
          {"LXYB", Text},
          {"Remark", Text}},
         {{"ZYID", "TZY", "ZYCode", Cascade}}},
        // Type 1 vehicle, 2 insurance policy, 3 accident; GLID is the owner record's code.
        // Attachments go with their vehicle; those of policies and accidents go with the policy
        // or accident through the owned rows declared there.
        {"TFile", Group::Records, "FJID",
         {{"FJID", Code, NN},
          {"CLID", Code, NN},
          {"GLID", Code, NN},
          {"Type", Integer, NN},
          {"FJMC", Name, NN},
          {"KZM", Name},
          {"ZYMC", Name},
          {"Dt", Date},
          {"Remark", Text}},
         {{"CLID", "TCar", "CLCode", Cascade}},
         {{"CLID"}, {"GLID,Type"}}},
        {"TFileImage", Group::Records, "FJID",
         {{"FJID", Code, NN}, {"FJImage", Blob}},
         {{"FJID", "TFile", "FJID", Cascade}}},
        // DW holds the issuing partner's code (TDW.DWCode) or stays empty: no foreign key.
        {"TYKZL", Group::Records, "YKCode",
         {{"YKCode", Code, NN},
          {"YKKH", Name, NN},
          {"DW", Code},
          {"JBR", Name},
          {"JBDT", Date},
          {"GBF", Money, false, "0"},
          {"CSJE", Money, false, "0"},
          {"YJ", Money, false, "0"},
          {"YKYE", Money, false, "0"},
          {"LJJE", Money, false, "0"},
          {"ZT", Integer, NN, "1"},
          {"Remark", Text}},
         {},
         {{"YKKH", Unique}, {"DW"}}},

        // ---- System: authority, logins, parameters, counters, SMS account ----
        {"tAuth", Group::System, "QXCode",
         {{"QXCode", Code, NN}, {"QXName", Name, NN}, {"Prid", Code, NN, "'00'"}},
         {},
         {{"Prid"}}},
        {"tRole", Group::System, "RoCode",
         {{"RoCode", Code, NN}, {"RoName", Name, NN}},
         {},
         {{"RoName", Unique}},
         {{"TURQX", "URCode", "ZT = 2"}}},
        // A login is a staff member's (ZYID = TZY.ZYCode). Pass keeps the salted slow hash of
        // the client's digest, or a plain digest written by the password-reset statement until
        // the next sign-in upgrades it (the reset leaves Salt and HashKind as they were, so a
        // plain digest is told by its form). BZ is the management level "1", "2" or "3";
        // ZT 1 active, 2 disabled.
        {"TLogin", Group::System, "ZYID",
         {{"ZYID", Code, NN},
          {"Pass", Text},
          {"Salt", Text},
          {"HashKind", Code},
          {"BZ", Code, NN, "'3'"},
          {"ZT", Integer, NN, "1"}},
         {{"ZYID", "TZY", "ZYCode"}},
         {},
         {{"TURQX", "URCode", "ZT = 1"}}},
        // A user may hold one role twice (operation 4 inserts what it gets): no unique pair.
        {"TUR", Group::System, "URID",
         {{"URID", Code, NN}, {"ZYID", Code, NN}, {"RoID", Code, NN}},
         {{"ZYID", "TLogin", "ZYID", Cascade}, {"RoID", "tRole", "RoCode"}},
         {{"ZYID"}, {"RoID"}}},
        // ZT 1: URCode is a user, 2: a role (hence no foreign key on URCode; tRole and TLogin
        // own their rows). TreeState 2 ticked, 3 partly ticked.
        {"TURQX", Group::System, "ZT,URCode,QXID",
         {{"URCode", Code, NN},
          {"QXID", Code, NN},
          {"TreeState", Integer, NN},
          {"ZT", Integer, NN}},
         {{"QXID", "tAuth", "QXCode", Cascade}},
         {{"QXID"}}},
        // BMID unit and BMID1 department codes (TCode) the user may see.
        {"TURSel", Group::System, nullptr,
         {{"ZYID", Code, NN}, {"BMID", Code}, {"BMID1", Code}},
         {{"ZYID", "TLogin", "ZYID", Cascade}},
         {{"ZYID"}}},
        // One row; the defaults are those the parameter dialog shows for an empty table.
        {"TSysSet", Group::System, "ID",
         {{"ID", Integer, NN, "1"},
          {"SysCGKey", Boolean, NN, "1"},
          {"SysCGTX", Boolean, NN, "1"},
          {"SysCGPrint", Boolean, NN, "1"},
          {"SysTXDay", Integer, NN, "10"},
          {"SysBYDay", Integer, NN, "100"},
          {"SysRefresh", Integer, NN, "5"},
          {"SysTXJZ", Integer, NN, "5"},
          {"SysUseQX", Boolean, NN, "0"},
          {"SysSJQX", Boolean, NN, "0"},
          {"SysZYQX", Boolean, NN, "0"}},
         {},
         {},
         {},
         "ID = 1"},
        // Table names compare ignoring case, so "TCAR" and "TCar" share one counter.
        {"TTableID", Group::System, "TableName",
         {{"TableName", Code, NN}, {"LastID", BigInteger, NN, "0"}}},
        // One row. SendPass is stored enciphered, as it arrives.
        {"TSendSet", Group::System, "ID",
         {{"ID", Integer, NN, "1"},
          {"SendServer", Text},
          {"SendID", Name},
          {"SendNo", Text},
          {"SendPass", Text},
          {"SendStatus", Integer}},
         {},
         {},
         {},
         "ID = 1"},

        // ---- Business data ----
        {"TYKCZ", Group::Business, "CZCode",
         {{"CZCode", Code, NN},
          {"YKID", Code, NN},
          {"JBR", Name},
          {"ZDDT", Date},
          {"CZDD", Name},
          {"CZJE", Money, false, "0"},
          {"Remark", Text}},
         {{"YKID", "TYKZL", "YKCode"}},
         {{"YKID"}, {"ZDDT"}}},
        // YLPZ fuel-type code, DWID refuelling partner, YKID card code (empty: no card).
        {"TJY", Group::Business, "JYID",
         {{"JYID", Code, NN},
          {"CLID", Code, NN},
          {"Bedt", Date},
          {"Endt", Date},
          {"JYDT", Date},
          {"YLPZ", Code},
          {"SL", Double, false, "0"},
          {"DJ", Money, false, "0"},
          {"JYJE", Money, false, "0"},
          {"JBR", Name},
          {"DWID", Code},
          {"JYLC", Double, false, "0"},
          {"SCLC", Double, false, "0"},
          {"SCXC", Double, false, "0"},
          {"SCJY", Double, false, "0"},
          {"SCYH", Double, false, "0"},
          {"YKID", Code},
          {"Remark", Text}},
         {{"CLID", "TCar", "CLCode"}},
         {{"CLID"}, {"JYDT"}, {"YKID"}}},
        // ZT tells a vehicle sent in (1) from one picked up (2).
        {"TWX", Group::Business, "WXCode",
         {{"WXCode", Code, NN},
          {"CLID", Code, NN},
          {"ZT", Integer, NN, "1"},
          {"WXDW", Code},
          {"SXDT", Date},
          {"YJDT", Date},
          {"QCDT", Date},
          {"SXLC", Double, false, "0"},
          {"JCR", Name},
          {"SXR", Name},
          {"SXDH", Text},
          {"QCR", Name},
          {"WXFY", Money, false, "0"},
          {"CLFY", Money, false, "0"},
          {"QTFY", Money, false, "0"},
          {"JSJE", Money, false, "0"},
          {"GZMS", Text},
          {"Remark", Text}},
         {{"CLID", "TCar", "CLCode"}},
         {{"CLID"}, {"SXDT"}}},
        // XH numbers the lines in the order prTWXMX_Add receives them.
        {"TWXMX", Group::Business, "WXID,XH",
         {{"WXID", Code, NN},
          {"XH", Integer, NN},
          {"XMMC", Name, NN},
          {"GSFY", Money, false, "0"},
          {"CLSL", Double, false, "0"},
          {"CLDJ", Money, false, "0"},
          {"CLJE", Money, false, "0"},
          {"SM", Text}},
         {{"WXID", "TWX", "WXCode", Cascade}},
         {{"XMMC"}}},
        {"TCLBY", Group::Business, "BYCode",
         {{"BYCode", Code, NN},
          {"CLID", Code, NN},
          {"BYDT", Date},
          {"BYJE", Money, false, "0"},
          {"BYXM", Text},
          {"BYLC", Double, false, "0"},
          {"JBR", Name},
          {"BYDW", Code},
          {"Remark", Text}},
         {{"CLID", "TCar", "CLCode"}},
         {{"CLID"}, {"BYDT"}}},
        {"TCLWF", Group::Business, "WFCode",
         {{"WFCode", Code, NN},
          {"CLid", Code, NN},
          {"PDDJ", Code},
          {"WFDT", Date},
          {"XCDt", Date},
          {"WFJE", Money, false, "0"},
          {"WFDW", Code},
          {"JBDT", Date},
          {"JBR", Name},
          {"WFMS", Text},
          {"Remark", Text}},
         {{"CLid", "TCar", "CLCode"}},
         {{"CLid"}, {"WFDT"}, {"XCDt"}}},
        // BXType is the policy kind as shown ("交强险\商业险", "交强险", "商业险").
        {"TBX", Group::Business, "BXCode",
         {{"BXCode", Code, NN},
          {"BXType", Name},
          {"CLID", Code, NN},
          {"BDBH", Name},
          {"BXLXDH", Text},
          {"BXLXR", Name},
          {"BXCCS", Money, false, "0"},
          {"DWID", Code},
          {"Bedt", Date},
          {"Endt", Date},
          {"BXR", Name},
          {"JQX", Money, false, "0"},
          {"SYX", Money, false, "0"},
          {"JBR", Name},
          {"JBDT", Date},
          {"Remark", Text}},
         {{"CLID", "TCar", "CLCode"}},
         {{"CLID"}, {"JBDT"}, {"Endt"}},
         {{"TFile", "GLID", "Type = 2"}}},
        // XZID is the insured item's name (dictionary SYXZ), XH the line number.
        {"TBXMX", Group::Business, "BXID,XH",
         {{"BXID", Code, NN},
          {"XH", Integer, NN},
          {"XZID", Name, NN},
          {"TBJE", Money, false, "0"},
          {"Remark", Text}},
         {{"BXID", "TBX", "BXCode", Cascade}}},
        // Vehicle fees; the add dialogs draw their numbers from the counter "prTGF_Sel".
        // JFFS 0 one-off, 1 periodic (XCDT the next payment date).
        {"TCLGF", Group::Business, "GFCode",
         {{"GFCode", Code, NN},
          {"CLID", Code, NN},
          {"DT", Date},
          {"FB", Code},
          {"JE", Money, false, "0"},
          {"JBR", Name},
          {"DWID", Code},
          {"JFFS", Integer, NN, "0"},
          {"XCDT", Date},
          {"Remark", Text}},
         {{"CLID", "TCar", "CLCode"}},
         {{"CLID"}, {"DT"}, {"XCDT"}}},
        // Driver fees: CLID and DWID arrive empty, so only the driver is a foreign key.
        {"TGFRL", Group::Business, "GFCode",
         {{"GFCode", Code, NN},
          {"SJID", Code, NN},
          {"CLID", Code},
          {"DT", Date},
          {"FB", Code},
          {"JE", Money, false, "0"},
          {"JBR", Name},
          {"DWID", Code},
          {"JFFS", Integer, NN, "0"},
          {"XCDT", Date},
          {"ZPHM", Name},
          {"Remark", Text}},
         {{"SJID", "TJSY", "JSCode"}},
         {{"SJID"}, {"DT"}, {"XCDT"}}},
        {"TCLWZ", Group::Business, "WZCode",
         {{"WZCode", Code, NN},
          {"SJID", Code},
          {"CLID", Code, NN},
          {"WZXM", Code},
          {"ZXDW", Code},
          {"WZDT", Date},
          {"KF", Integer, false, "0"},
          {"FKJE", Money, false, "0"},
          {"DZ", Text},
          {"Remark", Text}},
         {{"CLID", "TCar", "CLCode"}},
         {{"CLID"}, {"SJID"}, {"WZDT"}}},
        {"TSG", Group::Business, "SGCode",
         {{"SGCode", Code, NN},
          {"CLID", Code, NN},
          {"SJID", Code},
          {"SGDT", Date},
          {"XCJJ", Name},
          {"SSJE", Money, false, "0"},
          {"LPJE", Money, false, "0"},
          {"SHCD", Name},
          {"DFCP", Name},
          {"DFXM", Name},
          {"DFDH", Text},
          {"DFCX", Name},
          {"DFDW", Name},
          {"DFSH", Text},
          {"SGMS", Text},
          {"RYSS", Text},
          {"SGRD", Text},
          {"SGDD", Text},
          {"Remark", Text}},
         {{"CLID", "TCar", "CLCode"}},
         {{"CLID"}, {"SJID"}, {"SGDT"}},
         {{"TFile", "GLID", "Type = 3"}}},
        // JFFS 0 one-off licence, 1 periodic (XCDT the next inspection date); ZDR and ZDDT
        // are who entered it and when.
        {"TCLZZ", Group::Business, "ZZCode",
         {{"ZZCode", Code, NN},
          {"CLID", Code, NN},
          {"ZZLB", Code},
          {"JYDW", Code},
          {"ZZHM", Name},
          {"JYFY", Money, false, "0"},
          {"JYDT", Date},
          {"XCDT", Date},
          {"JFFS", Integer, NN, "1"},
          {"JBR", Name},
          {"JBDT", Date},
          {"ZDR", Name},
          {"ZDDT", Date},
          {"Remark", Text}},
         {{"CLID", "TCar", "CLCode"}},
         {{"CLID"}, {"JYDT"}, {"XCDT"}}},
        {"TCLZC", Group::Business, "ZCCode",
         {{"ZCCode", Code, NN},
          {"CLID", Code, NN},
          {"ZCMC", Name},
          {"GGXH", Name},
          {"DW", Name},
          {"SL", Double, false, "0"},
          {"DJ", Money, false, "0"},
          {"JE", Money, false, "0"},
          {"JBR", Name},
          {"Dt", Date},
          {"Remark", Text}},
         {{"CLID", "TCar", "CLCode"}},
         {{"CLID"}, {"Dt"}}},
        {"TJZNJ", Group::Business, "JZCode",
         {{"JZCode", Code, NN},
          {"JSID", Code, NN},
          {"NSDT", Date},
          {"XCDT", Date},
          {"NSDW", Name},
          {"Remark", Text}},
         {{"JSID", "TJSY", "JSCode"}},
         {{"JSID"}, {"NSDT"}, {"XCDT"}}},
        {"TNote", Group::Business, "NtCode",
         {{"NtCode", Code, NN},
          {"Dt", DateTime},
          {"zxdt", DateTime},
          {"JBR", Name},
          {"ZDR", Name},
          {"Title", Name},
          {"Remark", Text}},
         {},
         {{"Dt"}}},
        // Dispatch orders. PCCL keeps the vehicle code; SJID the driver code resolved from
        // PCSJMC (empty when the name is no driver's). ISCLZT 1 while the vehicle is out,
        // 0 once returned. YCDW and YCBM are unit and department codes.
        {"TCLPC", Group::Business, "CCCode",
         {{"CCCode", Code, NN},
          {"PCCL", Code, NN},
          {"SJID", Code},
          {"PCSJMC", Name},
          {"PCSJDH", Text},
          {"PCR", Name},
          {"PCSPR", Name},
          {"YCR", Name},
          {"YCRDH", Text},
          {"YCDW", Code},
          {"YCBM", Code},
          {"YCLD", Name},
          {"YCRS", Name},
          {"YCBedt", DateTime},
          {"YCEndt", DateTime},
          {"YCCFD", Text},
          {"YCTJD", Text},
          {"YCMDD", Text},
          {"YCYY", Text},
          {"YCRemark", Text},
          {"SCBeYL", Double, false, "0"},
          {"SCEnYL", Double, false, "0"},
          {"SCBeLC", Double, false, "0"},
          {"SCEnLC", Double, false, "0"},
          {"SCZCJE", Money, false, "0"},
          {"SCSRJE", Money, false, "0"},
          {"SCR", Name},
          {"SCDT", DateTime},
          {"ISCLZT", Integer, NN, "0"}},
         {{"PCCL", "TCar", "CLCode"}},
         {{"PCCL,ISCLZT"}, {"SJID"}, {"YCBedt"}, {"SCDT"}}},
        // Trips (LX 1, prTCC_ADD) and vehicle plans (LX 2, prTCLJH_ADD) share TCCRec.
        {"TCC", Group::Business, "CCCode",
         {{"CCCode", Code, NN},
          {"LX", Integer, NN, "1"},
          {"CLID", Code, NN},
          {"SJID", Code},
          {"FSJ", Code},
          {"CCDT", DateTime},
          {"FHDT", DateTime},
          {"YCLB", Name},
          {"YCBM", Code},
          {"CCYY", Text},
          {"YCR", Name},
          {"JBR", Name},
          {"SPR", Name},
          {"SXRY", Text},
          {"MDD", Text},
          {"CCLC", Double, false, "0"},
          {"Remark", Text}},
         {{"CLID", "TCar", "CLCode"}},
         {{"CLID"}, {"SJID"}, {"CCDT"}}},
        {"TSC", Group::Business, "CCCode",
         {{"CCCode", Code, NN},
          {"YYJE", Money, false, "0"},
          {"SJTC", Money, false, "0"},
          {"LQFY", Money, false, "0"},
          {"RYFY", Money, false, "0"},
          {"QTFY", Money, false, "0"},
          {"SJSR", Money, false, "0"},
          {"SCDT", DateTime},
          {"SCLC", Double, false, "0"},
          {"TFWZ", Name},
          {"SCR", Name},
          {"Remark", Text}},
         {{"CCCode", "TCC", "CCCode", Cascade}},
         {{"SCDT"}}},
        // Requests keep the flow's name beside its code, so a redesigned or deleted flow does
        // not take the requests with it: no foreign key on SQLCID. ZT is the request's state
        // and DQHJ its current step, both as the workflow procedures set them.
        {"TCLSQ", Group::Business, "CCCode",
         {{"CCCode", Code, NN},
          {"SQLCID", Code},
          {"SQLCMC", Name},
          {"SQBMMC", Name},
          {"SQR", Name},
          {"SQZDR", Name},
          {"SQZDID", Code},
          {"SQDT", DateTime},
          {"SQBedt", DateTime},
          {"SQEndt", DateTime},
          {"SQWZ", Text},
          {"SQXL", Text},
          {"SQDD", Text},
          {"SQLD", Text},
          {"SQRS", Name},
          {"SQDH", Text},
          {"SQYY", Text},
          {"SQRemark", Text},
          {"ZT", Integer, NN, "0"},
          {"DQHJ", Integer}},
         {},
         {{"SQDT"}, {"SQLCID"}}},
        {"TCLSPQZ", Group::Business, "QZID",
         {{"QZID", Code, NN},
          {"CCCode", Code, NN},
          {"HJ", Integer},
          {"QZR", Name, NN},
          {"QZZT", Integer, false, "0"},
          {"QZDT", DateTime},
          {"Remark", Text}},
         {{"CCCode", "TCLSQ", "CCCode", Cascade}},
         {{"CCCode"}}},
        {"TFlow", Group::Business, "FlowID",
         {{"FlowID", Code, NN},
          {"CCCode", Code, NN},
          {"HJ", Integer},
          {"isreplace", Integer},
          {"isType", Integer},
          {"isRestore", Text},
          {"UserID", Code},
          {"UserName", Name},
          {"CLDT", DateTime}},
         {{"CCCode", "TCLSQ", "CCCode", Cascade}},
         {{"CCCode"}}},
        {"TCLSQPCSC", Group::Business, "CCCode",
         {{"CCCode", Code, NN},
          {"SCBedt", DateTime},
          {"SCEndt", DateTime},
          {"SCLX", Text},
          {"SCBeYL", Double, false, "0"},
          {"SCEnYL", Double, false, "0"},
          {"SCLC", Double, false, "0"},
          {"SCLCS", Double, false, "0"},
          {"SCR", Name},
          {"SCRID", Code},
          {"SCDT", DateTime},
          {"SCRemark", Text}},
         {{"CCCode", "TCLSQ", "CCCode", Cascade}}},
        // Queue and log: ZT 0 waiting, 1 done (prTSendMessage_Add recorded Remark at FSDT);
        // JSR is the recipient's name, CCCode the request that queued it, if any.
        {"TSendMessage", Group::Business, "SMid",
         {{"SMid", Code, NN},
          {"CCCode", Code},
          {"JSR", Name},
          {"Mobile", Text},
          {"Content", Text},
          {"Dt", DateTime},
          {"ZT", Integer, NN, "0"},
          {"FSDT", DateTime},
          {"Remark", Text}},
         {},
         {{"ZT"}, {"Dt"}}},
    };
}
// clang-format on

QString L1(const char* text) {
    return QString::fromLatin1(text);
}

QStringList SplitNames(const char* list) {
    return L1(list).split(QLatin1Char(','));
}

QString ColumnType(Kind kind, Engine engine) {
    const bool pg = engine == Engine::PostgreSQL;
    switch (kind) {
    case Kind::Code:
    case Kind::Name:
        return CaseInsensitiveTextType(engine);
    case Kind::Text:
        return pg ? QStringLiteral("text") : QStringLiteral("TEXT");
    case Kind::Integer:
        return pg ? QStringLiteral("integer") : QStringLiteral("INTEGER");
    case Kind::BigInteger:
        return pg ? QStringLiteral("bigint") : QStringLiteral("INTEGER");
    case Kind::Money:
        return pg ? QStringLiteral("numeric(18,2)") : QStringLiteral("REAL");
    case Kind::Double:
        return pg ? QStringLiteral("double precision") : QStringLiteral("REAL");
    case Kind::Date:
        return pg ? QStringLiteral("date") : QStringLiteral("TEXT");
    case Kind::DateTime:
        return pg ? QStringLiteral("timestamp") : QStringLiteral("TEXT");
    case Kind::Boolean:
        return pg ? QStringLiteral("boolean") : QStringLiteral("INTEGER");
    case Kind::Blob:
        return pg ? QStringLiteral("bytea") : QStringLiteral("BLOB");
    }
    return {};
}

// SQLite keeps dates, date-times and flags in general storage classes; the checks hold them to
// the one form that sorts and compares correctly as text.
QString SqliteCheck(const Column& c) {
    const QString name = L1(c.name);
    const QString digits4 = QStringLiteral("[0-9][0-9][0-9][0-9]");
    const QString digits2 = QStringLiteral("[0-9][0-9]");
    const QString date = digits4 + u'-' + digits2 + u'-' + digits2;
    switch (c.kind) {
    case Kind::Date:
        return QStringLiteral(" CHECK (%1 GLOB '%2')").arg(name, date);
    case Kind::DateTime:
        return QStringLiteral(" CHECK (%1 GLOB '%2 %3:%3:%3')").arg(name, date, digits2);
    case Kind::Boolean:
        return QStringLiteral(" CHECK (%1 IN (0, 1))").arg(name);
    default:
        return {};
    }
}

QString DefaultLiteral(const Column& c, Engine engine) {
    const QString value = L1(c.defaultValue);
    if (c.kind == Kind::Boolean && engine == Engine::PostgreSQL)
        return value == QLatin1String("1") ? QStringLiteral("true") : QStringLiteral("false");
    return value;
}

QString ColumnDefinition(const Column& c, Engine engine) {
    QString def = L1(c.name) + u' ' + ColumnType(c.kind, engine);
    if (c.notNull) def += QStringLiteral(" NOT NULL");
    if (c.defaultValue) def += QStringLiteral(" DEFAULT ") + DefaultLiteral(c, engine);
    if (engine == Engine::SQLite) def += SqliteCheck(c);
    return def;
}

QString NameList(const char* list) {
    return SplitNames(list).join(QStringLiteral(", "));
}

QString CreateTable(const Table& t, Engine engine) {
    QStringList parts;
    for (const Column& c : t.columns)
        parts << ColumnDefinition(c, engine);
    if (t.primaryKey) parts << QStringLiteral("PRIMARY KEY (%1)").arg(NameList(t.primaryKey));
    for (const ForeignKey& fk : t.foreignKeys) {
        QString clause = QStringLiteral("FOREIGN KEY (%1) REFERENCES %2 (%3)")
                             .arg(NameList(fk.columns), L1(fk.refTable), NameList(fk.refColumns));
        if (fk.onDelete == OnDelete::Cascade) clause += QStringLiteral(" ON DELETE CASCADE");
        parts << clause;
    }
    if (t.check) parts << QStringLiteral("CHECK (%1)").arg(L1(t.check));
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)")
        .arg(L1(t.name), parts.join(QStringLiteral(",\n  ")));
}

QString CreateIndex(const Table& t, const Index& ix) {
    const QString name = (ix.unique ? QStringLiteral("UQ_") : QStringLiteral("IX_")) + L1(t.name) +
                         u'_' + SplitNames(ix.columns).join(u'_');
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), name, L1(t.name),
             NameList(ix.columns));
}

QStringList CreateOwnedRowsTrigger(const Table& owner, const OwnedRows& rows, Engine engine) {
    const QString name = QStringLiteral("TD_%1_%2").arg(L1(owner.name), L1(rows.table));
    const QString body =
        QStringLiteral("DELETE FROM %1 WHERE %2 = OLD.%3 AND (%4);")
            .arg(L1(rows.table), L1(rows.column), L1(owner.primaryKey), L1(rows.condition));
    if (engine == Engine::SQLite)
        return {QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 FOR EACH ROW BEGIN %3 END")
                    .arg(name, L1(owner.name), body)};
    return {
        QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$BEGIN %2 RETURN NULL; END$$")
            .arg(name, body),
        QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 FOR EACH ROW EXECUTE FUNCTION %1()")
            .arg(name, L1(owner.name))};
}

} // namespace

const std::vector<Table>& SchemaV1() {
    static const std::vector<Table> tables = BuildTables();
    return tables;
}

const Table* FindTable(QStringView name) {
    for (const Table& t : SchemaV1())
        if (name.compare(QLatin1StringView(t.name), Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

QStringList SchemaV1Statements(Engine engine) {
    QStringList statements;
    for (const Table& t : SchemaV1())
        statements << CreateTable(t, engine);
    for (const Table& t : SchemaV1())
        for (const Index& ix : t.indexes)
            statements << CreateIndex(t, ix);
    for (const Table& t : SchemaV1())
        for (const OwnedRows& rows : t.owned)
            statements << CreateOwnedRowsTrigger(t, rows, engine);
    return statements;
}

} // namespace schema

void ApplySchemaV1(QSqlDatabase& db, Engine engine) {
    // Runs inside the migration's transaction: both engines roll DDL back with it. The
    // collation of code and name columns is ensured here too (idempotent), so this does not
    // depend on the runner having created it first.
    EnsureCollation(db, engine);
    for (const QString& statement : schema::SchemaV1Statements(engine)) {
        QSqlQuery query(db);
        if (!query.exec(statement))
            throw DbError(QStringLiteral("schema version 1: %1\n%2")
                              .arg(query.lastError().text(), statement.left(200))
                              .toStdString());
    }
}

} // namespace fleet::db
