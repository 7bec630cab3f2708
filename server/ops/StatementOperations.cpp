#include "StatementOperations.h"

#include "DataPacketBuilder.h"
#include "OperationCatalogue.h"
#include "OperationTable.h"
#include "QkFuction.h"
#include "ServerTexts.h"
#include "StatementRunner.h"
#include "UnDBServer.h"

#include <stdexcept>

namespace fleet::ops {

namespace {

QString Text(const Variant& v) {
    return QString::fromStdString(v.toText());
}

/// Keeps the column names, the first row and the count of a result, not its rows.
class FirstRowSink : public db::RowSink {
public:
    void columns(const std::vector<db::Column>& columns) override { result.columns = columns; }
    void row(const db::ResultRow& row) override {
        if (count++ == 0) result.addRow(row.values());
    }
    db::ResultSet result;
    std::int64_t count = 0;
};
Variant WireText(const QString& s) {
    return Variant(s.toStdString());
}

// Operation 5 runs one procedure call: the clients send nothing else through it (the users
// screen its prTZY_User calls), and a procedure checks its own rights and data scope where a
// free statement could write any table. A procedure call that answers a refusal status is a
// refusal, not a success, even though the operation reads no result otherwise.
void ExecuteStatement(TDBServer& session, Variant& OpZT, Variant& StrList, Variant& MS) {
    OpZT = Variant(-1);
    try {
        const db::Database::FreeStatement free(session.database());
        db::Statement query(session.database(), Text(StrList));
        if (!query.isCallForm())
            throw std::invalid_argument("operation 5 runs only a procedure call");
        db::ResultSet rows = query.open();
        if (!rows.isEmpty() && rows.columnCount() > 0 &&
            ValueText(rows.value(0, 0)).trimmed() == QStringLiteral("-1")) {
            int messageColumn = rows.columnCount() > 2 ? 2 : rows.columnCount() - 1;
            MS = WireText(ValueText(rows.value(0, messageColumn)));
            return;
        }
        OpZT = Variant(1);
        MS = WireText(MsgOperationDone());
    } catch (const db::LimitError& e) {
        OpZT = Variant(-1);
        MS = WireText(QString::fromUtf8(e.what()));
    } catch (const std::exception&) {
        OpZT = Variant(-1);
        MS = WireText(MsgOperationFailed());
    }
}

// Operation 6: how many rows a select gives (the client asks whether one exists).
void CountSelectRows(TDBServer& session, Variant& OpZT, Variant& StrList, Variant& MS) {
    try {
        const db::Database::FreeStatement free(session.database());
        RefuseCredentialReads(session.database(), Text(StrList));
        db::Statement query(session.database(), Text(StrList));
        FirstRowSink rows;
        query.openReadOnly(rows);
        OpZT = Variant(rows.count);
        MS = Variant(std::string());
    } catch (const db::LimitError& e) {
        OpZT = Variant(-1);
        MS = WireText(QString::fromUtf8(e.what()));
    } catch (const std::exception&) {
        OpZT = Variant(-1);
        MS = WireText(MsgCountFailed());
    }
}

void NoEffect(TDBServer&, Variant&, Variant&, Variant&) {}

// Operation 110 reads only OpZT and MS: MS is a table name with an optional condition.
void CountTableRows(TDBServer& session, Variant& OpZT, Variant&, Variant& MS) {
    OpZT = Variant(-1);
    try {
        const db::Database::FreeStatement free(session.database());
        const QString text = QStringLiteral("select Count(*) from ") + Text(MS);
        RefuseCredentialReads(session.database(), text);
        db::Statement query(session.database(), text);
        db::ResultSet rows = query.openReadOnly();
        if (rows.isEmpty()) throw db::DbError("count answered no row");
        OpZT = Variant(static_cast<std::int64_t>(rows.value(0, 0).toLongLong()));
    } catch (const db::LimitError& e) {
        OpZT = Variant(-1);
        MS = WireText(QString::fromUtf8(e.what()));
    } catch (const std::exception&) {
        OpZT = Variant(-1);
        MS = WireText(MsgStatementFailed());
    }
}

// Operations 200 and 201 carry a statement and its values as an encoded list.
// Only a registered procedure's call form or a read-only statement may run; a
// refused statement fails the call as a failing one does.
db::Statement PrepareListStatement(TDBServer& session, const Variant& StrList, bool& stop) {
    std::vector<std::string> items;
    DecodeList(items, StrList.toText());
    if (items.empty()) throw std::invalid_argument("the statement list is empty");
    // A NUL would end a value where the engine reads it, not where the client meant it to.
    for (const std::string& item : items)
        if (item.find('\0') != std::string::npos)
            throw std::invalid_argument("a text argument holds a NUL character");
    db::Statement query(session.database(), QString::fromStdString(items[0]));
    stop = QString::fromStdString(items[0]).trimmed().isEmpty();
    if (stop) return query;
    if (!query.isCallForm() && !query.isReadOnly())
        throw std::invalid_argument("only a procedure call or a read-only statement may run here");
    if (!query.isCallForm()) RefuseCredentialReads(session.database(), query.text());
    for (std::size_t i = 1; i < items.size(); ++i)
        query.bindPositional(static_cast<int>(i - 1), QVariant(QString::fromStdString(items[i])));
    return query;
}

void SelectFirstRow(TDBServer& session, Variant& OpZT, Variant& StrList, Variant& MS) {
    OpZT = Variant(-1);
    const db::Database::FreeStatement free(session.database());
    bool stop = false;
    db::Statement query = PrepareListStatement(session, StrList, stop);
    if (stop) return;
    db::ResultSet rows;
    if (query.isCallForm()) {
        rows = query.open();
    } else {
        FirstRowSink sink;
        query.openReadOnly(sink);
        rows = std::move(sink.result);
    }
    std::vector<std::string> first;
    for (int c = 0; c < rows.columnCount(); ++c)
        first.push_back(rows.isEmpty() ? std::string() : ValueText(rows.value(0, c)).toStdString());
    MS = Variant(EncodeList(first));
    OpZT = Variant(0);
}

void ExecuteWithParameters(TDBServer& session, Variant& OpZT, Variant& StrList, Variant&) {
    OpZT = Variant(-1);
    const db::Database::FreeStatement free(session.database());
    bool stop = false;
    db::Statement query = PrepareListStatement(session, StrList, stop);
    if (stop) return;
    if (query.isCallForm()) {
        query.exec();
    } else {
        FirstRowSink rows;
        query.openReadOnly(rows);
    }
    OpZT = Variant(0);
}

} // namespace

void RegisterStatementOperations() {
    RegisterOperation(op::ExecStatement, ExecuteStatement);
    RegisterOperation(op::CountRows, CountSelectRows);
    RegisterOperation(op::NoEffect, NoEffect);
    RegisterOperation(op::CountTable, CountTableRows);
    RegisterOperation(op::SelectFirstRow, SelectFirstRow);
    RegisterOperation(op::ExecWithParameters, ExecuteWithParameters);
}

} // namespace fleet::ops
