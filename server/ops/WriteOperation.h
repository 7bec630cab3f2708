#pragma once
// The one mechanism behind every record write: unpack the record carried in
// StrList, bind the statement's named parameters from the fields of the same
// name, open it, and hand the procedure's status, key and message back.

#include "StatementRunner.h"
#include "UnSetData.h"
#include "Variant.h"

#include <functional>

namespace fleet::ops {

class TDBServer;

/// What MS says when the statement fails.
enum class FailureText {
    Fixed, // "提交数据异常！"
    Own    // the error's own message
};

struct WriteOperation {
    const RecordLayout* layout; // the record in StrList
    const char* statement;      // call form with :Name parameters
    /// Binds what the record does not hold by name (a picture from MS, a text
    /// converted from a date field ...). Runs after the fields are bound.
    void (*bindExtra)(db::Statement& query, const Record& record, const Variant& MS) = nullptr;
    FailureText onFailure = FailureText::Fixed;
};

/// Binds every parameter of the query that names a field of the record, each by
/// the field's kind: texts as text, integers as integers, doubles, booleans.
void BindRecordFields(db::Statement& query, const Record& record);

/// Runs a statement that answers the write convention's status row: `bind` sets its
/// parameters, then OpZT, StrList and MS receive the status, key and message as
/// texts; any error gives -1 with "提交数据异常！" or the error's own message.
void RunStatusStatement(TDBServer& session, const QString& statement,
                        const std::function<void(db::Statement&)>& bind, Variant& OpZT,
                        Variant& StrList, Variant& MS,
                        FailureText onFailure = FailureText::Fixed);

/// Runs one write: OpZT, StrList and MS receive the procedure's three columns as
/// texts, or -1 with "提交数据错误，请核查！" (nothing run) or the failure text of `op`.
void RunWriteOperation(TDBServer& session, const WriteOperation& op, Variant& OpZT,
                       Variant& StrList, Variant& MS);

} // namespace fleet::ops
