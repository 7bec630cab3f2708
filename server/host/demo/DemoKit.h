#pragma once
// What every part of the demo office uses: procedure calls with values bound by name, the
// rows of a column, and short forms of texts and dates.

#include "Database.h"
#include "StatementRunner.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>
#include <vector>

namespace fleet::host::demo {

using Values = std::vector<std::pair<const char*, QVariant>>;

inline QString U(const char16_t* text) {
    return QString::fromUtf16(text);
}

inline QString Day(const QDate& d) {
    return d.toString(Qt::ISODate);
}

inline QString Time(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

/// Runs a write procedure with parameters bound by name; answers the key it assigned and
/// throws DbError when the procedure refuses, as a screen would show it.
QString Call(db::Database& db, const char* callForm, const Values& values);

/// The first column of every row of a select.
QStringList Column(db::Database& db, const QString& sql);

} // namespace fleet::host::demo
