#include "WriteOperation.h"

#include "DataPacketBuilder.h"
#include "ServerTexts.h"
#include "UnDBServer.h"

namespace fleet::ops {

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
        if (rows.isEmpty() || rows.columnCount() < 3)
            throw db::DbError("the procedure answered no status row");
        OpZT = Variant(ValueText(rows.value(0, 0)).toStdString());
        StrList = Variant(ValueText(rows.value(0, 1)).toStdString());
        MS = Variant(ValueText(rows.value(0, 2)).toStdString());
    } catch (const std::exception& e) {
        OpZT = Variant(-1);
        MS = Variant(onFailure == FailureText::Own ? std::string(e.what())
                                                   : MsgStatementFailed().toStdString());
    }
}

void RunWriteOperation(TDBServer& session, const WriteOperation& op, Variant& OpZT,
                       Variant& StrList, Variant& MS) {
    OpZT = Variant(-1);
    Record record(*op.layout);
    if (VariantToRecord(StrList, record) == 1) {
        MS = Variant(MsgBadRecord().toStdString());
        return;
    }
    RunStatusStatement(
        session, QString::fromUtf8(op.statement),
        [&](db::Statement& query) {
            BindRecordFields(query, record);
            if (op.bindExtra) op.bindExtra(query, record, MS);
        },
        OpZT, StrList, MS, op.onFailure);
}

} // namespace fleet::ops
