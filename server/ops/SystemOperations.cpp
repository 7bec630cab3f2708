#include "SystemOperations.h"

#include "DataPacketBuilder.h"
#include "OperationTable.h"
#include "ServerTexts.h"
#include "StatementRunner.h"
#include "UnDBServer.h"
#include "UnSetData.h"
#include "WriteOperation.h"

namespace fleet::ops {

namespace {

// Operation 101 carries no record: the option and the day go to the procedure as
// received; what they mean is the procedure's to judge.
void ClearData(TDBServer& session, Variant& OpZT, Variant& StrList, Variant& MS) {
    const Variant option = StrList, day = MS;
    RunStatusStatement(
        session, QStringLiteral("prTDataClear :OP,:Dt"),
        [&](db::Statement& query) {
            query.bind(QStringLiteral("Op"), option);
            query.bind(QStringLiteral("Dt"), day);
        },
        OpZT, StrList, MS);
}

// The record has no field for the refuelling list's consumption mark: a client that sets it
// sends the percentage as the text of MS; anything else leaves it as it is.
void BindConsumptionLimit(db::Statement& query, const Record&, const Variant& MS) {
    bool number = false;
    const int limit = MS.kind() == Variant::Kind::Text
                          ? QString::fromStdString(MS.text()).trimmed().toInt(&number)
                          : 0;
    query.bind(QStringLiteral("SysYHBL"), number ? QVariant(limit) : QVariant());
}

void SaveSystemParameters(TDBServer& session, Variant& OpZT, Variant& StrList, Variant& MS) {
    static const WriteOperation write{
        op::SystemParameters,
        "prTSysSet :SysCGKey,:SysCGTX,:SysCGPrint,:SysTXDay,:SysBYDay,:SysRefresh,"
        ":SysTXJZ,:SysUseQX,:SysSJQX,:SysZYQX,:SysYHBL",
        BindConsumptionLimit};
    RunWriteOperation(session, write, OpZT, StrList, MS);
}

} // namespace

void RegisterSystemOperations() {
    RegisterOperation(op::DataClearing, ClearData);
    RegisterOperation(op::SystemParameters, SaveSystemParameters);
}

} // namespace fleet::ops
