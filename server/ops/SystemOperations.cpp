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
    OpZT = Variant(-1);
    try {
        db::Statement query(session.database(), QStringLiteral("prTDataClear :OP,:Dt"));
        query.bind(QStringLiteral("Op"), StrList);
        query.bind(QStringLiteral("Dt"), MS);
        const db::ResultSet rows = query.open();
        if (rows.isEmpty() || rows.columnCount() < 3)
            throw db::DbError("prTDataClear answered no status row");
        OpZT = Variant(ValueText(rows.value(0, 0)).toStdString());
        StrList = Variant(ValueText(rows.value(0, 1)).toStdString());
        MS = Variant(ValueText(rows.value(0, 2)).toStdString());
    } catch (const std::exception&) {
        OpZT = Variant(-1);
        MS = Variant(MsgStatementFailed().toStdString());
    }
}

void SaveSystemParameters(TDBServer& session, Variant& OpZT, Variant& StrList, Variant& MS) {
    static const WriteOperation op{
        &TSysSetRec, "prTSysSet :SysCGKey,:SysCGTX,:SysCGPrint,:SysTXDay,:SysBYDay,:SysRefresh,"
                     ":SysTXJZ,:SysUseQX,:SysSJQX,:SysZYQX"};
    RunWriteOperation(session, op, OpZT, StrList, MS);
}

} // namespace

void RegisterSystemOperations() {
    RegisterOperation(101, ClearData);
    RegisterOperation(104, SaveSystemParameters);
}

} // namespace fleet::ops
