#pragma once
// Schema version 1 as data: every table with its columns, keys, foreign keys, indexes and
// owned rows. The DDL of both engines is generated from this one declaration (SchemaV1.cpp);
// procedures may read it too (for instance which tables a data-clearing option empties).

#include "Database.h"

#include <QStringList>
#include <QStringView>

#include <vector>

namespace fleet::db::schema {

/// Logical column types; each engine maps them to its own storage types.
enum class Kind {
    Code,       // identifier, or a reference to one; compared ignoring case
    Name,       // name, mnemonic, plate or card number; compared ignoring case
    Text,       // free text: remarks, descriptions, addresses, telephone numbers
    Integer,    // counts, status and kind values
    BigInteger, // identifier counters
    Money,      // numeric(18,2) on PostgreSQL; REAL on SQLite
    Double,     // quantities, mileage, gauge readings
    Date,       // date; SQLite keeps TEXT 'YYYY-MM-DD'
    DateTime,   // timestamp; SQLite keeps TEXT 'YYYY-MM-DD HH:MM:SS'
    Boolean,    // boolean; SQLite keeps 0 or 1
    Blob,       // pictures and attachment files
};

/// The data-clearing scope of a table: clearing keeps basic data (dictionary, repair items,
/// flows), records (vehicles, drivers, staff, partners, cards) or both, never system tables.
enum class Group { System, Basic, Records, Business };

enum class OnDelete { NoAction, Cascade };

struct Column {
    const char* name;
    Kind kind;
    bool notNull = false;
    const char* defaultValue = nullptr; // a literal valid on both engines; booleans as 0 or 1
};

struct ForeignKey {
    const char* columns; // comma-separated
    const char* refTable;
    const char* refColumns;
    OnDelete onDelete = OnDelete::NoAction;
};

struct Index {
    const char* columns; // comma-separated
    bool unique = false;
};

/// Rows of another table that belong to a row of this one through a column shared by several
/// kinds of owner, which no foreign key can express: deleting the owner deletes them (trigger).
struct OwnedRows {
    const char* table;
    const char* column;    // holds the owner's primary key
    const char* condition; // picks this owner's kind of rows, e.g. "ZT = 2"
};

struct Table {
    const char* name;
    Group group;
    const char* primaryKey; // comma-separated
    std::vector<Column> columns;
    std::vector<ForeignKey> foreignKeys = {};
    std::vector<Index> indexes = {};
    std::vector<OwnedRows> owned = {};
    const char* check = nullptr; // table CHECK expression valid on both engines
};

/// All tables of version 1, each listed after the tables its foreign keys refer to.
const std::vector<Table>& SchemaV1();

/// The table of that name, compared ignoring case; nullptr when there is none.
const Table* FindTable(QStringView name);

/// The DDL statements of version 1 for one engine, in execution order: tables, indexes, then
/// the owned-rows triggers. Code and name columns use the collation `ci` on PostgreSQL
/// (`EnsureCollation`, Dialect.h), NOCASE on SQLite.
QStringList SchemaV1Statements(Engine engine);

} // namespace fleet::db::schema
