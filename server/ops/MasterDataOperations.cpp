#include "MasterDataOperations.h"

#include "OperationTable.h"
#include "WriteOperation.h"

namespace fleet::ops {

namespace {

// Operation 10: a dictionary entry (add 1, edit 2, delete 3).
void SaveDictionaryEntry(TDBServer& session, Variant& OpZT, Variant& StrList, Variant& MS) {
    static const WriteOperation op{&TCodeRec, "prTCodeAdd  :OPZT,:ZDCode,:LB,:ZDMC,:ZJM"};
    RunWriteOperation(session, op, OpZT, StrList, MS);
}

} // namespace

void RegisterMasterDataOperations() { RegisterOperation(10, SaveDictionaryEntry); }

} // namespace fleet::ops
