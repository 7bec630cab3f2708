#pragma once
// The kinds of import and the sheet columns each recognises: the header (compared
// exactly, after trimming), the procedure argument it fills and how its cell converts.

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace fleet::import {

enum class ImportKind { Vehicles = 1, Drivers = 2, Staff = 3, Insurance = 4 };

enum class Conversion {
    Text,           // the cell's text
    Number,         // a decimal number, 0 when the text is none, in its shortest form
    Date,           // "YYYY-MM-DD" ("." read as "-", Excel serial numbers too); 1899-12-30 if none
    Sex,            // "2" for 女, else "1"
    Code,           // the dictionary code (or driver code) of the name, found or created
    DictionaryName, // a dictionary entry created when missing; the name itself is stored
};

struct ImportColumn {
    const char16_t* header;
    const char* argument; // the write procedure's argument (the column of the same name)
    Conversion conversion = Conversion::Text;
    const char* codeType = nullptr; // Code/DictionaryName: "1" dictionary, "2" driver
    const char* category = nullptr; // the dictionary category (TCode.LB)
};

struct KindInfo {
    ImportKind kind;
    const char16_t* name;     // as the kind list shows it: 车辆档案 …
    const char* cliName;      // vehicles, drivers, staff, insurance
    const char16_t* required; // the header whose cell must not be empty
    const char16_t* missing;  // the memo text of a row without it, after "第: n"
    std::span<const ImportColumn> columns;
    const char16_t* columnLine; // the first help line (none for insurance)
};

/// The four kinds in order.
std::span<const KindInfo> ImportKinds();
const KindInfo& KindInfoOf(ImportKind kind);
/// The kind of a number 1 to 4 or a command-line name; nothing for others.
std::optional<ImportKind> KindFromNumber(int number);
std::optional<ImportKind> KindFromName(const QString& name);

/// The column of a header for a kind; nullptr when the kind does not import it.
const ImportColumn* FindColumn(ImportKind kind, const QString& header);

/// The two help lines of a kind (none for insurance): what is imported and which header
/// is required.
QStringList HelpLines(ImportKind kind);

/// The argument that holds the vehicle's driving-licence (行驶证) expiry date.
inline constexpr char kLicenceExpiry[] = "XSZDT";

} // namespace fleet::import
