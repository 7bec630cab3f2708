#include "MasterDataOperations.h"

#include "DayNumber.h"
#include "OperationTable.h"
#include "WriteOperation.h"

namespace fleet::ops {

namespace {

// Pictures and file contents travel in MS, unchanged.
void BindDriverPicture(db::Statement& query, const Record&, const Variant& MS) {
    query.bind(QStringLiteral("SJImage"), MS);
}
void BindVehiclePicture(db::Statement& query, const Record&, const Variant& MS) {
    query.bind(QStringLiteral("CarImage"), MS);
}
void BindFileContent(db::Statement& query, const Record&, const Variant& MS) {
    query.bind(QStringLiteral("Image"), MS);
}

// The repair item's remark is longer than the record's field: it travels whole in MS as
// text. An MS that is no text leaves the record's (empty) remark.
void BindRepairItemRemark(db::Statement& query, const Record&, const Variant& MS) {
    if (MS.kind() == Variant::Kind::Text)
        query.bind(QStringLiteral("Remark"), QString::fromStdString(MS.text()).trimmed());
}

// The inspection dates arrive as typed; the procedure gets them as "YYYY-MM-DD", an
// unparsable text counting as the date zero.
void BindInspectionDates(db::Statement& query, const Record& record, const Variant&) {
    for (const char* name : {"NSDT", "XCDT"}) {
        const std::string typed = record.value(*record.layout().find(name)).text();
        const double day = DayNumberFromText(typed).value_or(0.0);
        query.bind(QString::fromLatin1(name),
                   QVariant(QString::fromStdString(DayNumberToDateText(day))));
    }
}

// Vehicles and attachments answer a failing statement with the error's own message.
const WriteOperation kDictionary{op::Dictionary, "prTCodeAdd  :OPZT,:ZDCode,:LB,:ZDMC,:ZJM"};
const WriteOperation kStaff{
    op::Staff, "prTZY_Add :OPZT,:ZYCode,:ZYBH,:ZYName,:PYJM,:BMID,:BMID1,:GWID,:ZT,:Sex,:CSDT,"
               ":RZDT,:JG,:MZ,:ZZMM,:ZJLX,:ZJHM,:LXDH,:LXSJ,:LXYX,:LXDZ,:LXYB,:OPUser,:Remark"};
const WriteOperation kDriver{
    op::Driver,
    "prTSJ_Add :OP,:JSCode,:BMID,:BMID1,:JSMC,:ZJM,:Sex,:ZT,:CSDT,:RZDT,:JZDt,:JSZDt,:CYZDt,"
    ":SFZH,:CYZH,:ZZMM,:MZ,:JG,:DH,:SJ,:YB,:Email,:JSZH,:JZLB,:FZJG,:JTDZ,:GZJL,:SJImage,:Remark",
    BindDriverPicture};
const WriteOperation kVehicle{
    op::Vehicle,
    "prTCar_Add :OPZT,:CLCode,:CLPH,:SJID,:GSBM,:GSBM1,:YKID,:BYJG,:ZT,:CLPP,:CLLX, :CLXH,:RYLX,"
    ":CLYS,:TFCW,:FDJH,:CJH,:DPH,:GMdt,:SPDT,:GMJG,:CLHY,:CLWX,:LCDQ,:LCYB,:CLZL,:CLZZ,:CLZW,"
    ":GMLC,:DWID,:CZMC,:WKCC,:CLPL,:Remark,:CarImage",
    BindVehiclePicture, FailureText::Own};
const WriteOperation kBrand{op::Brand, "prTPPXH_Add :OPZT,:PPID,:PRid,:ZDMC,:ZJM,:BZ,:Remark "};
const WriteOperation kBusinessUnit{
    op::BusinessUnit,
    "prTDW_Add :OPZT,:DWCode,:DWMC,:ZJM,:DWLB,:LXR,:DH,:SJ,:CZ,:Email,:Web,:ZT,:DZ,:Remark "};
const WriteOperation kInspection{op::LicenceInspection,
                                 "prTJZNJ_Add :Op,:JZCode,:JSID,:NSDT,:XCDT,:NSDW,:Remark",
                                 BindInspectionDates};
const WriteOperation kNote{op::Note, "prTNote_Add :Op,:NtCode,:Dt,:zxdt,:JBR,:ZDR,:Title,:Remark"};
const WriteOperation kAttachment{
    op::Attachment,
    "prTFile_Add :OPZT,:FJID,:CLID, :GLID, :Type, :FJMC, :ZYMC, :Dt, :Remark, :KZM, :Image",
    BindFileContent, FailureText::Own};
const WriteOperation kRepairItem{
    op::RepairItem, "prTWXXM_Add :OPZT,:XMID,:PRid,:XMMC,:ZJM,:DW,:DJ,:YJLX,:YJVa,:BZ,:Remark",
    BindRepairItemRemark};

// Operation 37: the status-board icon of a vehicle type; StrList the type's code, MS the
// icon number. StrList keeps the code; a failing statement leaves MS as it came.
void SaveTypeIcon(TDBServer& session, Variant& OpZT, Variant& StrList, Variant& MS) {
    Variant key, message;
    RunStatusStatement(
        session, QStringLiteral("prTDHImage :CodeID,:CodeValue"),
        [&](db::Statement& query) {
            query.bind(QStringLiteral("CodeID"), StrList);
            query.bind(QStringLiteral("CodeValue"), MS);
        },
        OpZT, key, message);
    if (!key.isEmpty()) // the procedure answered
        MS = message;
}

} // namespace

void RegisterMasterDataOperations() {
    RegisterWrites<kDictionary, kStaff, kDriver, kVehicle, kBrand, kBusinessUnit, kInspection,
                   kNote, kAttachment, kRepairItem>();
    RegisterOperation(op::TypeIcon, SaveTypeIcon);
}

} // namespace fleet::ops
