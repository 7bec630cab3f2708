/*
 * Calls registered procedures from C++ with ordered name-value pairs. SetArgument and
 * AppendRowArguments fill the pairs, CallProcedure splits them into the parallel lists
 * RunProcedure takes, and Accepted and AnswerMessage read the status row that comes back.
 */
#include "ProcedureCalls.h"

#include <QDate>
#include <QDateTime>

namespace fleet::db {

ResultSet CallProcedure(Database& db, const QString& name, const Arguments& arguments) {
    const ProcedureInfo* procedure = FindProcedure(name);
    if (!procedure) throw DbError(QStringLiteral("procedure %1 is not registered").arg(name));
    QVariantList values;
    QStringList names;
    for (const auto& [argument, value] : arguments) {
        names << argument;
        values << value;
    }
    return RunProcedure(db, *procedure, std::move(values), std::move(names));
}

void AppendRowArguments(const ResultSet& rows, int row, Arguments& arguments) {
    for (int c = 0; c < rows.columnCount(); ++c) {
        QVariant value = rows.value(row, c);
        if (value.typeId() == QMetaType::QDate)
            value = value.toDate().toString(Qt::ISODate);
        else if (value.typeId() == QMetaType::QDateTime)
            value = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        SetArgument(arguments, rows.columns[size_t(c)].name, value);
    }
}

void SetArgument(Arguments& arguments, const QString& name, const QVariant& value) {
    for (auto& argument : arguments)
        if (argument.first.compare(name, Qt::CaseInsensitive) == 0) {
            argument.second = value;
            return;
        }
    arguments.append({name, value});
}

bool Accepted(const ResultSet& answer) {
    // An empty answer counts as accepted. Only a first cell that trims to "-1" is a refusal, e.g.
    // " -1 " gives false and "0" gives true.
    return answer.isEmpty() || answer.value(0, 0).toString().trimmed() != QLatin1String("-1");
}

QString AnswerMessage(const ResultSet& answer) {
    return answer.value(0, 2).toString();
}

} // namespace fleet::db
