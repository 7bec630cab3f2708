#pragma once
// The server's database connection settings: DBLink.ini in the home folder, section
// "DBLink", with the keys "DBServer", "DBName", "PWD" (enciphered), "USer", "CheckSet" and
// "DBLink" (the whole connection, enciphered), plus the engine: "Engine" ("SQLite", the
// default, or "PostgreSQL"), "DBFile" (the SQLite file, relative to the home folder) and
// "DBPort" (PostgreSQL). Section "Admin" holds the first administrator that a new database
// is seeded with: "AdminName" and "AdminPWD" (the password, enciphered).
//
// Enciphered values are EncipherSetting under the configuration key; nothing here is ever
// logged or written in the clear.

#include "Database.h"
#include "SeedData.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace fleet::host {

/// A connection that cannot be applied; the message is the one shown to the administrator.
class LinkError : public std::runtime_error {
public:
    explicit LinkError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

/// The keys of section "DBLink" (passwords in the clear here).
struct TDBLinkSettings {
    db::Engine engine = db::Engine::SQLite;
    QString DBFile = QStringLiteral("DB/fleet.db");
    QString DBServer;
    int DBPort = 5432;
    QString DBName = QStringLiteral("RODIZU");
    QString USer;
    QString PWD;
    int CheckSet = 1; // 1: the engine's own local authentication, no password; 2: login
    QString DBLink;   // the stored connection text (deciphered); empty: none stored
};

QString DBLinkPath(const QString& home);

/// Reads DBLink.ini (defaults for what is missing). An enciphered value that cannot be
/// deciphered reads as empty.
TDBLinkSettings ReadDBLink(const QString& home);

/// The connection the keys describe; a relative SQLite file is taken in the home folder.
db::ConnectionSettings ConnectionOf(const TDBLinkSettings& link, const QString& home);

/// The connection as one text ("Engine=...;Server=...;..."), the form stored in "DBLink",
/// and back. Parsing throws LinkError for a text that is not such a connection.
QString EncodeConnection(const db::ConnectionSettings& settings);
db::ConnectionSettings DecodeConnection(const QString& text, const QString& home);

/// What the connection is, for messages: engine, file or server and database, login; never
/// the password.
QString DescribeConnection(const db::ConnectionSettings& settings);

/// `TestStoredConnection`: sets TConn's state to "连接异常"; when "DBLink" holds a
/// connection it becomes the server's connection (TConn) and is opened: on success the
/// state is "连接正常" and the answer true. `error` receives why not.
bool TestStoredConnection(const QString& home, QString* error = nullptr);

/// The first administrator of a new database, from section "Admin".
db::SeedSettings ReadSeedSettings(const QString& home);
/// Stores the first administrator: the name, and the password (enciphered) when given.
void StoreSeedSettings(const QString& home, const QString& name,
                       const std::optional<QString>& password);

/// Creates the database when it does not exist (the SQLite file, or the PostgreSQL database
/// through the server's maintenance database "postgres") and opens it. Throws LinkError
/// with "服务器名称不正确或数据库服务没有启动！" when the server cannot be reached.
std::unique_ptr<db::Database> OpenOrCreateDatabase(const db::ConnectionSettings& settings);

/// Brings an open database to the newest schema and seeds what is missing.
void PrepareDatabase(db::Database& db, const db::SeedSettings& seed);

/// `ApplyConnection`: checks the keys ("服务器名不能为空！", "数据库名不能为空！",
/// "用户名称不能为空！"), opens the database (creating it with the schema when it does not
/// exist, or bringing an existing one up to date), stores every key and "DBLink", and makes
/// it the server's connection with the state "连接正常". Throws LinkError.
void ApplyConnection(const QString& home, const TDBLinkSettings& link);

} // namespace fleet::host
