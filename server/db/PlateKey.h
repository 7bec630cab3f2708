#pragma once
// Plates as they are compared. TCar keeps each plate's folded form in CLPHKey (schema
// version 12), indexed, so that finding a vehicle by its plate reads one index entry.

#include "Database.h"

#include <optional>
#include <vector>

namespace fleet::db {

/// A plate in the form plates are compared in: separator dots and blanks dropped,
/// full-width letters and digits folded to ASCII, letters upper case ("京a·1443１" and
/// "京A14431" are one plate). Stored plates keep what the user typed.
QString PlateKey(const QString& plate);

/// One replacement of the folding: `from` becomes `to` (empty: dropped).
struct PlateFold {
    QChar from;
    QString to;
};
/// Every replacement `PlateKey` makes, for the schema to do the same; what they leave has
/// its ASCII letters upper-cased.
std::vector<PlateFold> PlateFolds();

/// TCar's column holding `PlateKey` of CLPH, kept by the engine, and its index.
inline constexpr char kPlateKeyColumn[] = "CLPHKey";
inline constexpr char kPlateKeyIndex[] = "IX_TCar_PlateKey";

/// The vehicle whose plate is `plate` in the compared form, other than `except`.
std::optional<QString> VehicleByPlate(Database& db, const QString& plate,
                                      const QString& except = QStringLiteral(""));

} // namespace fleet::db
