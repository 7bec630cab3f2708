#pragma once
// The picker catalogue: what every lookup of the screens lists (select, search condition,
// ordering, column widths, caption, code column) and which add dialog a picker's add button
// opens for each table tag. A lookup field is set up with one call (`UsePicker`,
// `UseDictionaryPicker`); the frame's picker only runs what an entry says.

#include <QString>

namespace fleet::client {

class TFrQuery;
class TLookupEdit;

/// The pickers of the catalogue besides the dictionary categories.
enum class Picker {
    Unit,            // units the signed-in user may see (`FunIsdwSee`)
    UnitNew,         // units the signed-in user may file under (`FunIsdwNew`)
    Department,      // departments the signed-in user may see
    SellingUnit,     // active business partners that are dealers or other
    InspectionBody,  // active business partners that are vehicle administration offices
    Driver,          // employed drivers of the user's units and departments
    Vehicle,         // vehicles of the user's units and departments
    FuelCard,        // fuel cards in use
    FuelCardInUse,   // fuel cards in use with their balance and issuing partner's name
    FuelStation,     // active business partners that are filling stations or other
    FuelVehicle,     // vehicles in service with their card, fuel type and last reading
    Staff,           // employed staff of the user's units and departments, with unit and mobile
    DispatchDriver,  // employed drivers of the user's units and departments, with their mobile
    DispatchVehicle, // vehicles free for a dispatch (status 1 or 6), code: the plate
    TripVehicle,     // the same vehicles with their codes, regular driver and odometer
    RepairVehicle,   // vehicles of the user's units with driver, mobile and odometer; code CLCode
    RepairDriver,    // employed drivers of the user's units and departments with their mobile
    RepairUnit,      // active business partners that repair or maintain (kind 3) or other
    Insurer,         // active business partners that insure (kind 4) or other, with contact
    AnyPartner,      // active business partners of any kind (fee collectors)
    EnforcingUnit,   // active business partners that enforce traffic law (kind 5) or other
    IssuingUnit,     // every business partner (licence issuers)
    RepairItem,      // the repair items by name (the reports' filter)
};

/// The category code of a dictionary caption: its upper-case pinyin initials ("品牌型号"
/// gives "PPXH").
QString DictionaryCategoryCode(const QString& categoryCaption);

/// Sets a picker up as the catalogue's entry.
void ConfigurePicker(TFrQuery& picker, Picker which);
/// Sets a picker up over one dictionary category, named by its caption.
void ConfigureDictionaryPicker(TFrQuery& picker, const QString& categoryCaption);

/// Makes a lookup field pick from the catalogue's entry; answers the field.
TLookupEdit* UsePicker(TLookupEdit* edit, Picker which);
/// Makes a lookup field pick from one dictionary category; answers the field.
TLookupEdit* UseDictionaryPicker(TLookupEdit* edit, const QString& categoryCaption);

/// Registers the add dialog of every table tag with the frame's picker. Called once with
/// the screens.
void RegisterPickerAdds();

} // namespace fleet::client
