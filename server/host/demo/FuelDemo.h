#pragma once
// Demo data of fuel: cards, recharges and a year of refuellings.

#include "Database.h"

namespace fleet::host {

/// Gives most vehicles a fuel card (one spare card is disabled), writes a year of
/// refuellings per vehicle with odometer readings that end at the vehicle's current one
/// (a few far above the vehicle's usual consumption, a few without a reading, some paid
/// without a card) and monthly recharges that keep every card above zero; the consumption
/// chains and balances are those the procedures keep.
void FillFuelDemo(db::Database& db);

} // namespace fleet::host
