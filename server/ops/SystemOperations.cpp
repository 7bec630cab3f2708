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

void SaveSystemParameters(TDBServer& session, Variant& OpZT, Variant& StrList, Variant& MS) {
    static const WriteOperation write{
        op::SystemParameters,
        "prTSysSet :SysCGKey,:SysCGTX,:SysCGPrint,:SysTXDay,:SysBYDay,:SysRefresh,"
        ":SysTXJZ,:SysUseQX,:SysSJQX,:SysZYQX"};
    RunWriteOperation(session, write, OpZT, StrList, MS);
}

} // namespace

void RegisterSystemOperations() {
    RegisterOperation(op::DataClearing, ClearData);
    RegisterOperation(op::SystemParameters, SaveSystemParameters);
}

} // namespace fleet::ops
