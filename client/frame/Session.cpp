/*
 * Defines the shared parameter objects and finds the first or last day of BusinessDate's month, or
 * DayZero.
 */
#include "Session.h"

#include "UnDM.h"

namespace fleet::client {

TSysParams SysParams;
TPrintSetup PrintSetup;

QDate BusinessMonthEdge(bool last) {
    if (!BusinessDate.isValid()) return DayZero();
    // The last day of a 30-day month gives "30".
    const QString day = last ? QString::number(BusinessDate.daysInMonth()) : QStringLiteral("01");
    const QDate edge = TextToDate(BusinessDate.toString(QStringLiteral("yyyy-MM-")) + day);
    return edge.isValid() ? edge : DayZero();
}

} // namespace fleet::client
