#pragma once
// What the cost and compliance procedures offer beyond their registration: the vehicles whose
// violation points reach the reminder threshold, for the expiry reminders.

#include "Database.h"
#include "StatementRunner.h"

#include <QDate>
#include <QString>

namespace fleet::db {

/// The vehicles `user` may see whose violation points of the twelve months up to `day`
/// reach the system parameter `SysTXJZ` (行驶证扣分): 车牌号, 单位, 部门, 扣分, CLID, by
/// points then plate.
ResultSet VehiclePointsReached(Database& db, const QString& user, const QDate& day);

} // namespace fleet::db
