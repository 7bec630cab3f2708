#pragma once
// The rows a working database needs before anybody signs in: the authority catalogue, the
// administrator "1000" and the system parameters. The server runs `SeedInitialData` after
// `Migrate` at every start; every step only adds what is missing (the catalogue also
// corrects captions and parents), so it is safe to repeat and later versions can add items.

#include "Database.h"

#include "PasswordDigest.h"

#include <QString>

namespace fleet::db {

/// The administrator's identifier: the staff code whose menus are never filtered.
inline QString AdministratorId() {
    return QStringLiteral("1000");
}

/// What the server settings say about the first administrator.
struct SeedSettings {
    QString administratorName = QStringLiteral("admin");
    /// Digest of the initial password, as `PasswordDigest` makes it; the empty password
    /// by default, as a password reset leaves it.
    QString administratorDigest = QString::fromStdString(PasswordDigest(""));
};

/// Inserts the missing catalogue rows into `tAuth` and corrects the caption and parent of
/// rows that differ; never deletes (granted items refer to the rows). One transaction.
/// Answers the number of rows inserted or changed.
int SeedAuthorityCatalogue(Database& db);

/// Creates what is missing of the administrator: the staff member "1000" (named
/// `loginName`, a system user) with its details row, and its login with management level
/// "1" and `passwordDigest` as a plain digest, which the first sign-in replaces by a salted
/// hash. An existing login keeps its password. Raises the staff counter past 1000.
/// One transaction. Answers true when the login was created.
bool SeedAdministrator(Database& db, const QString& loginName = QStringLiteral("admin"),
                       const QString& passwordDigest = QString::fromStdString(PasswordDigest("")));

/// The values the system parameters take when nobody has set them.
struct SystemParameterDefaults {
    static constexpr bool SysCGKey = true;   // function keys on
    static constexpr bool SysCGTX = true;    // reminders at start-up
    static constexpr bool SysCGPrint = true; // print the departure sheet
    static constexpr int SysTXDay = 10;      // reminder horizon, days
    static constexpr int SysBYDay = 100;     // maintenance interval, days
    static constexpr int SysRefresh = 5;     // status board refresh, seconds
    static constexpr int SysTXJZ = 5;        // licence points threshold
    static constexpr bool SysUseQX = false;  // vehicle rights by department
    static constexpr bool SysSJQX = false;   // driver rights by department
    static constexpr bool SysZYQX = false;   // staff rights by department
};

/// Writes the single `TSysSet` row with the defaults when the table has none. One
/// transaction. Answers true when the row was written.
bool SeedSystemParameters(Database& db);

/// The three steps above, each in its own transaction. Call it outside any transaction.
void SeedInitialData(Database& db, const SeedSettings& settings = {});

} // namespace fleet::db
