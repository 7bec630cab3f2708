/*
 * Turns records carried in Variants into bound statement parameters and a status answer.
 * RunWriteOperation unpacks StrList into the operation's record and takes one of two paths. With
 * lines, RunHeadAndLines runs the head procedure and then each line statement in one transaction.
 * Without them, RunStatusStatement binds, runs and copies the first row's three columns into OpZT,
 * StrList and MS. BindRecordFields serves both paths.
 */
#include "WriteOperation.h"

#include "DataPacketBuilder.h"
#include "ServerTexts.h"
#include "Transaction.h"
#include "UnDBServer.h"

#include <stdexcept>
#include <vector>

namespace fleet::ops {

// Parameters are matched to fields by name but bound by index i, their position in parameterNames;
// a parameter naming no field stays unbound here, for bindExtra or bindLine to set.
void BindRecordFields(db::Statement& query, const Record& record) {
    const QStringList& names = query.parameterNames();
    for (int i = 0; i < int(names.size()); ++i) {
        // Field names are ASCII; a parameter spelled otherwise names no field either way.
        const QByteArray name = names[i].toLatin1();
        const FieldDef* field =
            record.layout().find(std::string_view(name.constData(), std::size_t(name.size())));
        if (!field) continue;
        const Variant value = record.value(*field);
        switch (value.kind()) {
        case Variant::Kind::Text: {
            const std::string& text = value.text();
            query.bindPositional(i,
                                 QVariant(QString::fromUtf8(text.data(), qsizetype(text.size()))));
            break;
        }
        case Variant::Kind::Integer:
            query.bindPositional(i, QVariant(static_cast<int>(value.integer())));
            break;
        case Variant::Kind::Double:
            query.bindPositional(i, QVariant(value.dbl()));
            break;
        case Variant::Kind::Boolean:
            query.bindPositional(i, QVariant(value.boolean()));
            break;
        // Any other kind of value binds nothing for that parameter.
        default:
            break;
        }
    }
}

void RunStatusStatement(TDBServer& session, const QString& statement,
                        const std::function<void(db::Statement&)>& bind, Variant& OpZT,
                        Variant& StrList, Variant& MS, FailureText onFailure) {
    OpZT = Variant(-1);
    try {
        db::Statement query(session.database(), statement);
        bind(query);
        db::ResultSet rows = query.open();
        // Only row 0 is read and at least three columns are needed (status, key, message); further
        // columns are ignored.
        if (rows.isEmpty() || rows.columnCount() < 3)
            throw db::DbError("the procedure answered no status row");
        OpZT = Variant(ValueText(rows.value(0, 0)).toStdString());
        StrList = Variant(ValueText(rows.value(0, 1)).toStdString());
        MS = Variant(ValueText(rows.value(0, 2)).toStdString());
    } catch (const std::exception& e) {
        OpZT = Variant(-1);
        // FailureText::Own passes the exception's own text, such as a DbError message, back to the
        // client.
        MS = Variant(onFailure == FailureText::Own ? std::string(e.what())
                                                   : MsgStatementFailed().toStdString());
    }
}

namespace {

/// Head and lines in one transaction, the head procedure answering the key the lines hang
/// under.
void RunHeadAndLines(TDBServer& session, const WriteOperation& op, const Record& head,
                     Variant& OpZT, Variant& StrList, Variant& MS) {
    // MS is copied first because the head's answer overwrites MS before the lines are unpacked
    // from it.
    const Variant lineArray = MS;
    const LineWrite& lines = *op.lines;
    const RecordLayout* lineLayout = FindOperation(op.code)->detail;
    db::Database& db = session.database();
    try {
        db::Transaction transaction(db);
        {
            db::Statement query(db, QString::fromUtf8(op.statement));
            BindRecordFields(query, head);
            if (op.bindExtra) op.bindExtra(query, head, lineArray);
            const db::ResultSet rows = query.open();
            if (rows.isEmpty() || rows.columnCount() < 3)
                throw db::DbError("the procedure answered no status row");
            OpZT = Variant(ValueText(rows.value(0, 0)).toStdString());
            StrList = Variant(ValueText(rows.value(0, 1)).toStdString());
            MS = Variant(ValueText(rows.value(0, 2)).toStdString());
        }
        // The status was stored as text, so a refusal is the text "-1"; it rolls back, and unless
        // ownRefusal is set, the generic failure text replaces the procedure's message.
        if (OpZT == Variant(std::string("-1"))) {
            transaction.rollback();
            OpZT = Variant(-1);
            if (!lines.ownRefusal) MS = Variant(MsgOperationFailed().toStdString());
            return;
        }
        // A head that writes no lines ignores what came in MS (a dialog's empty message).
        if (!lines.writesLines || lines.writesLines(head)) {
            std::vector<Record> items;
            // An empty MS writes no lines; VariantToRecords returning 1 marks a malformed array,
            // which leaves the transaction uncommitted and ends in the generic failure.
            if (!lineArray.isEmpty() && VariantToRecords(lineArray, *lineLayout, items) == 1)
                throw std::invalid_argument("the lines are not an array of records");
            const QString key = QString::fromStdString(StrList.toText());
            for (const Record& item : items) {
                db::Statement line(db, QString::fromUtf8(lines.statement));
                BindRecordFields(line, item);
                if (lines.bindLine) lines.bindLine(line, item);
                // The head's key is bound after the line's fields, so it wins over a field of the
                // same name.
                line.bind(QString::fromUtf8(lines.headKey), key);
                line.exec();
            }
        }
        transaction.commit();
        // On success StrList still holds the key the head answered.
        OpZT = Variant(1);
        MS = Variant(MsgOperationDone().toStdString());
    } catch (const std::exception&) {
        OpZT = Variant(-1);
        MS = Variant(MsgOperationFailed().toStdString());
    }
}

} // namespace

void RunWriteOperation(TDBServer& session, const WriteOperation& op, Variant& OpZT,
                       Variant& StrList, Variant& MS) {
    // -1 is set first so that a record that cannot be unpacked answers -1 with the bad-record
    // message and runs nothing.
    OpZT = Variant(-1);
    Record record(OperationRecord(op.code));
    if (VariantToRecord(StrList, record) == 1) {
        MS = Variant(MsgBadRecord().toStdString());
        return;
    }
    if (op.lines) {
        RunHeadAndLines(session, op, record, OpZT, StrList, MS);
        return;
    }
    // The key is written into a copy so that StrList keeps the incoming record unless the answer
    // shape asks for the key.
    Variant key = StrList;
    RunStatusStatement(
        session, QString::fromUtf8(op.statement),
        [&](db::Statement& query) {
            BindRecordFields(query, record);
            // bindExtra sees MS as the client sent it, because the lambda runs before
            // RunStatusStatement overwrites MS.
            if (op.bindExtra) op.bindExtra(query, record, MS);
        },
        OpZT, key, MS, op.onFailure);
    // With StatusMessage, column 1 goes to MS only when it arrived as text; a failed run leaves
    // the key non-text, so MS keeps the failure text.
    if (op.answer == AnswerShape::StatusKeyMessage)
        StrList = key;
    else if (key.kind() == Variant::Kind::Text) // the procedure answered (StrList held bytes)
        MS = key;
}

} // namespace fleet::ops
