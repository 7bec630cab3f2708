#pragma once
// Renewals from the expiry reminders: the add dialog of a policy, a maintenance or a
// second-level maintenance pre-filled from the record that falls due (`id`); saving adds a
// new record under a fresh code and leaves the due one as it was. True when saved.

#include <QString>

class QWidget;

namespace fleet::client {

/// The next policy: cover from the day after the old one ends for a year; a new policy
/// number to type.
bool RenewInsurance(QWidget* parent, const QString& id);
/// The next maintenance on the business date; its odometer reading to type.
bool RenewMaintenance(QWidget* parent, const QString& id);
/// The next second-level maintenance on the business date, the one after it as far off as
/// the old one's was.
bool RenewSecondLevel(QWidget* parent, const QString& id);

} // namespace fleet::client
