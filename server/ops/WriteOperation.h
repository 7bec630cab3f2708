#pragma once
// The one mechanism behind every record write: unpack the record carried in StrList
// (and, for head-plus-lines writes, the line records of the array in MS), bind the
// statement's named parameters from the fields of the same name, run it, and hand the
// procedure's status, key and message back. An area declares its writes and registers
// them; the records come from the shared operation catalogue.

#include "OperationCatalogue.h"
#include "OperationTable.h"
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

/// The lines of a head-plus-lines write. Head and lines run in one transaction: a failing
/// line undoes the head and the lines before it ("操作失败!"); success answers 1 and
/// "操作成功!" with the head's key in StrList.
struct LineWrite {
    const char* statement; // run once per line
    const char* headKey;   // the parameter that receives the key the head answered
    /// Whether this head writes its lines (its mode, its item count); none: always.
    bool (*writesLines)(const Record& head) = nullptr;
    /// Binds what a line's fields do not give by name (conversions).
    void (*bindLine)(db::Statement& query, const Record& line) = nullptr;
    /// A head the procedure refuses answers the procedure's message, or "操作失败!".
    bool ownRefusal = true;
};

/// Which columns of the procedure's row the caller receives.
enum class AnswerShape {
    StatusKeyMessage, // OpZT, StrList, MS
    StatusMessage     // OpZT and MS (column 1); StrList goes back as it came
};

struct WriteOperation {
    int code;              // the operation; its records come from the catalogue
    const char* statement; // call form with :Name parameters
    /// Binds what the record does not hold by name (a picture from MS, a text converted
    /// from a date field ...). Runs after the fields are bound.
    void (*bindExtra)(db::Statement& query, const Record& record, const Variant& MS) = nullptr;
    FailureText onFailure = FailureText::Fixed;
    const LineWrite* lines = nullptr;
    AnswerShape answer = AnswerShape::StatusKeyMessage;
};

/// Binds every parameter of the query that names a field of the record, each by
/// the field's kind: texts as text, integers as integers, doubles, booleans.
void BindRecordFields(db::Statement& query, const Record& record);

/// Runs a statement that answers the write convention's status row: `bind` sets its
/// parameters, then OpZT, StrList and MS receive the status, key and message as
/// texts; any error gives -1 with "提交数据异常！" or the error's own message.
void RunStatusStatement(TDBServer& session, const QString& statement,
                        const std::function<void(db::Statement&)>& bind, Variant& OpZT,
                        Variant& StrList, Variant& MS, FailureText onFailure = FailureText::Fixed);

/// Runs one write: OpZT, StrList and MS receive the procedure's three columns as
/// texts, or -1 with "提交数据错误，请核查！" (nothing run) or the failure text of `op`.
/// A write with lines runs as `LineWrite` says.
void RunWriteOperation(TDBServer& session, const WriteOperation& op, Variant& OpZT,
                       Variant& StrList, Variant& MS);

/// The dispatcher's handler of a declared write.
template <const WriteOperation& op>
void WriteHandler(TDBServer& session, Variant& OpZT, Variant& StrList, Variant& MS) {
    RunWriteOperation(session, op, OpZT, StrList, MS);
}

/// Registers a declared write under its code.
template <const WriteOperation&... ops> void RegisterWrites() {
    (RegisterOperation(ops.code, WriteHandler<ops>), ...);
}

} // namespace fleet::ops
