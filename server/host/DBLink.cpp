/*
 * Reads and writes the database-link settings in DBLink.ini and turns them into SQLite or
 * PostgreSQL connection settings. ReadDBLink loads the fields and deciphers PWD and DBLink;
 * ConnectionOf maps the fields to connection settings. ApplyConnection validates the fields, opens
 * or creates the database, migrates and seeds it, and only then stores the fields together with an
 * enciphered, percent-encoded connection string. TestStoredConnection decodes that stored string
 * to reconnect. Each write restricts the file to its owner, and TConn is marked connected only
 * after a connection succeeds.
 */
#include "DBLink.h"

#include "IniFile.h"
#include "Migrations.h"
#include "PasswordDigest.h"
#include "ServerTexts.h"
#include "StatementRunner.h"
#include "TConn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

#include <map>

namespace fleet::host {

Q_LOGGING_CATEGORY(lcLink, "fleet.database")

namespace {

const char kSection[] = "DBLink";
const char kAdminSection[] = "Admin";

std::string Std(const QString& text) {
    return text.toStdString();
}

// An absent key gives empty text. A stored value that cannot be deciphered is logged and also
// taken as empty instead of failing the read.
QString Deciphered(const IniFile& ini, const char* section, const char* key) {
    const std::string stored = ini.value(section, key);
    if (stored.empty()) return {};
    try {
        return QString::fromStdString(DecipherSetting(stored));
    } catch (const std::exception&) {
        qCWarning(lcLink).noquote()
            << "DBLink.ini: the enciphered value" << key << "cannot be read; taken as empty";
        return {};
    }
}

// Percent-encoding keeps ';' and '=' inside values from breaking the key=value;key=value format.
// For example, the password a;b is stored as a%3Bb.
QString Encoded(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// toLatin1 is enough here, because percent-encoded text is pure ASCII.
QString Decoded(const QString& value) {
    return QString::fromUtf8(QByteArray::fromPercentEncoding(value.toLatin1()));
}

QString ResolveFile(const QString& file, const QString& home) {
    return QDir::isAbsolutePath(file) ? QDir::cleanPath(file)
                                      : QDir::cleanPath(QDir(home).filePath(file));
}

// Embedded double quotes are doubled, so my"db becomes "my""db".
QString QuoteIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void RestrictToOwner(const QString& path) {
    // The enciphering key is no secret of this file's reader; the file's mode is.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

QString DBLinkPath(const QString& home) {
    return QDir(home).filePath(QStringLiteral("DBLink.ini"));
}

TDBLinkSettings ReadDBLink(const QString& home) {
    IniFile ini(Std(DBLinkPath(home)));
    TDBLinkSettings link;
    // Only "PostgreSQL", in any case, changes the engine; any other or missing value leaves
    // link.engine at its default.
    const QString engine = QString::fromStdString(ini.value(kSection, "Engine")).trimmed();
    if (engine.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0)
        link.engine = db::Engine::PostgreSQL;
    // Each key falls back to the value already in the default-constructed link when it is absent.
    const auto text = [&](const char* key, const QString& fallback) {
        return QString::fromStdString(ini.value(kSection, key, Std(fallback)));
    };
    link.DBFile = text("DBFile", link.DBFile);
    link.DBServer = text("DBServer", link.DBServer);
    link.DBPort = text("DBPort", QString::number(link.DBPort)).toInt();
    // A non-numeric port (toInt gives 0) or a non-positive one becomes 5432.
    if (link.DBPort <= 0) link.DBPort = 5432;
    link.DBName = text("DBName", link.DBName);
    link.USer = text("USer", link.USer);
    // Only "2" selects password login; any other value gives 1.
    link.CheckSet = text("CheckSet", QStringLiteral("1")) == QLatin1String("2") ? 2 : 1;
    link.PWD = Deciphered(ini, kSection, "PWD");
    link.DBLink = Deciphered(ini, kSection, "DBLink");
    return link;
}

db::ConnectionSettings ConnectionOf(const TDBLinkSettings& link, const QString& home) {
    db::ConnectionSettings s;
    s.engine = link.engine;
    if (link.engine == db::Engine::SQLite) {
        s.sqliteFile = ResolveFile(link.DBFile, home);
        return s;
    }
    s.host = link.DBServer;
    s.port = link.DBPort;
    s.database = link.DBName;
    s.user = link.USer;
    // CheckSet 2 means login with user and password. Any other value means local authentication,
    // and the password is then left out.
    s.localAuth = link.CheckSet != 2;
    if (!s.localAuth) s.password = link.PWD;
    return s;
}

// Produces text such as Engine=PostgreSQL;Server=db;Port=5432;…;Local Auth=0. Values are
// percent-encoded, so a file path's '/' becomes %2F.
QString EncodeConnection(const db::ConnectionSettings& s) {
    QStringList parts;
    const auto add = [&](const char* key, const QString& value) {
        parts << QLatin1String(key) + QLatin1Char('=') + Encoded(value);
    };
    if (s.engine == db::Engine::SQLite) {
        add("Engine", QStringLiteral("SQLite"));
        add("File", s.sqliteFile);
    } else {
        add("Engine", QStringLiteral("PostgreSQL"));
        add("Server", s.host);
        add("Port", QString::number(s.port));
        add("Database", s.database);
        add("User ID", s.user);
        add("Password", s.password);
        add("Local Auth", s.localAuth ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return parts.join(QLatin1Char(';'));
}

db::ConnectionSettings DecodeConnection(const QString& text, const QString& home) {
    std::map<QString, QString> values;
    // Empty parts are skipped. A part with no '=', or one starting with '=', makes the whole text
    // unreadable. Keys are trimmed and lowercased to match the lookups below, and a repeated key
    // keeps its last value.
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq <= 0) throw LinkError(QStringLiteral("the stored connection is not readable"));
        values[part.left(eq).trimmed().toLower()] = Decoded(part.mid(eq + 1));
    }
    const auto value = [&](const char* key) {
        const auto it = values.find(QLatin1String(key));
        return it == values.end() ? QString() : it->second;
    };
    db::ConnectionSettings s;
    const QString engine = value("engine");
    if (engine.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
        s.engine = db::Engine::SQLite;
        s.sqliteFile = value("file");
        if (s.sqliteFile.isEmpty())
            throw LinkError(QStringLiteral("the stored connection names no database file"));
        s.sqliteFile = ResolveFile(s.sqliteFile, home);
    } else if (engine.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0) {
        s.engine = db::Engine::PostgreSQL;
        s.host = value("server");
        s.port = value("port").toInt();
        // A missing or non-positive port falls back to 5432, the same as in ReadDBLink.
        if (s.port <= 0) s.port = 5432;
        s.database = value("database");
        s.user = value("user id");
        s.password = value("password");
        // Only "1" means local authentication; any other value, including a missing one, means
        // password login.
        s.localAuth = value("local auth") == QLatin1String("1");
    } else {
        throw LinkError(QStringLiteral("the stored connection names no known engine"));
    }
    return s;
}

QString DescribeConnection(const db::ConnectionSettings& s) {
    if (s.engine == db::Engine::SQLite)
        return QStringLiteral("SQLite database %1").arg(s.sqliteFile);
    const QString server = s.host.isEmpty() ? QStringLiteral("the local socket") : s.host;
    return QStringLiteral("PostgreSQL database %1 on %2 port %3, %4")
        .arg(s.database, server)
        .arg(s.port)
        .arg(s.localAuth ? QStringLiteral("local authentication")
                         : QStringLiteral("login %1").arg(s.user));
}

// The state is set to disconnected first, so any failure leaves it disconnected. setConnection
// runs before open, so a failed open still leaves the decoded settings recorded in TConn. The
// opened database is discarded; only success matters.
bool TestStoredConnection(const QString& home, QString* error) {
    ops::TConn::setConnectState(ops::StateDisconnected());
    const TDBLinkSettings link = ReadDBLink(home);
    if (link.DBLink.isEmpty()) {
        if (error) *error = QStringLiteral("no connection is stored");
        return false;
    }
    try {
        const db::ConnectionSettings settings = DecodeConnection(link.DBLink, home);
        ops::TConn::setConnection(settings);
        db::Database::open(settings);
    } catch (const std::exception& e) {
        if (error) *error = QString::fromUtf8(e.what());
        return false;
    }
    ops::TConn::setConnectState(ops::StateConnected());
    return true;
}

db::SeedSettings ReadSeedSettings(const QString& home) {
    IniFile ini(Std(DBLinkPath(home)));
    db::SeedSettings seed;
    seed.administratorName =
        QString::fromStdString(ini.value(kAdminSection, "AdminName", Std(seed.administratorName)));
    seed.administratorDigest =
        QString::fromStdString(PasswordDigest(Std(Deciphered(ini, kAdminSection, "AdminPWD"))));
    return seed;
}

void StoreSeedSettings(const QString& home, const QString& name,
                       const std::optional<QString>& password) {
    IniFile ini(Std(DBLinkPath(home)));
    ini.setValue(kAdminSection, "AdminName", Std(name));
    // With no password given, any stored AdminPWD is kept as it is.
    if (password) ini.setValue(kAdminSection, "AdminPWD", EncipherSetting(Std(*password)));
    ini.save();
    RestrictToOwner(DBLinkPath(home));
}

std::unique_ptr<db::Database> OpenOrCreateDatabase(const db::ConnectionSettings& settings) {
    if (settings.engine == db::Engine::SQLite) {
        // Checked before opening, so the log can tell that this open created the file.
        const bool existed = QFileInfo::exists(settings.sqliteFile);
        auto database = db::Database::open(settings);
        if (!existed)
            qCInfo(lcLink).noquote() << "created the database file" << settings.sqliteFile;
        return database;
    }
    // The first failure is kept, because it is the message to report if the database turns out to
    // exist.
    QString first;
    try {
        return db::Database::open(settings);
    } catch (const db::DbError& e) {
        first = QString::fromUtf8(e.what());
    }
    // Not there, or not reachable at all: the maintenance database tells which.
    db::ConnectionSettings maintenance = settings;
    maintenance.database = QStringLiteral("postgres");
    std::unique_ptr<db::Database> admin;
    try {
        admin = db::Database::open(maintenance);
    } catch (const db::DbError& e) {
        throw LinkError(QStringLiteral("服务器名称不正确或数据库服务没有启动！\n%1")
                            .arg(QString::fromUtf8(e.what())));
    }
    db::Statement exists(*admin, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = :Name"));
    exists.bind(QStringLiteral("Name"), settings.database);
    // If the database exists, the first open failed for some other reason, so that failure is
    // rethrown rather than creating anything.
    if (!exists.open().isEmpty()) throw LinkError(first);
    admin->execRaw(QStringLiteral("CREATE DATABASE ") + QuoteIdentifier(settings.database));
    qCInfo(lcLink).noquote() << "created the PostgreSQL database" << settings.database;
    // The maintenance connection is closed before the new database is opened.
    admin.reset();
    return db::Database::open(settings);
}

void PrepareDatabase(db::Database& db, const db::SeedSettings& seed) {
    const int version = db::Migrate(db);
    db::SeedInitialData(db, seed);
    qCInfo(lcLink).noquote() << "database schema at version" << version;
}

void ApplyConnection(const QString& home, const TDBLinkSettings& link) {
    if (link.engine == db::Engine::SQLite) {
        if (link.DBFile.trimmed().isEmpty())
            throw LinkError(QStringLiteral("数据库文件不能为空！"));
    } else {
        // Local authentication goes through the engine's socket, so it needs no server name.
        if (link.CheckSet == 2 && link.DBServer.trimmed().isEmpty())
            throw LinkError(QStringLiteral("服务器名不能为空！"));
        if (link.DBName.trimmed().isEmpty()) throw LinkError(QStringLiteral("数据库名不能为空！"));
        if (link.CheckSet == 2 && link.USer.trimmed().isEmpty())
            throw LinkError(QStringLiteral("用户名称不能为空！"));
    }
    // Built only after validation, so ConnectionOf never sees empty required fields.
    const db::ConnectionSettings settings = ConnectionOf(link, home);
    try {
        auto database = OpenOrCreateDatabase(settings);
        PrepareDatabase(*database, ReadSeedSettings(home));
    } catch (const LinkError&) {
        throw;
    } catch (const std::exception& e) {
        throw LinkError(QString::fromUtf8(e.what()));
    }
    // DBLink.ini is written only after the database has opened and been prepared, so a link that
    // does not work is never stored.
    try {
        const QString path = DBLinkPath(home);
        IniFile ini(Std(path));
        ini.setValue(kSection, "Engine",
                     link.engine == db::Engine::SQLite ? "SQLite" : "PostgreSQL");
        // DBFile is written only for SQLite, while the server fields are always written, so the
        // PostgreSQL values persist even with SQLite selected.
        if (link.engine == db::Engine::SQLite) ini.setValue(kSection, "DBFile", Std(link.DBFile));
        ini.setValue(kSection, "DBServer", Std(link.DBServer));
        ini.setValue(kSection, "DBPort", std::to_string(link.DBPort));
        ini.setValue(kSection, "DBName", Std(link.DBName));
        ini.setValue(kSection, "PWD", EncipherSetting(Std(link.PWD)));
        ini.setValue(kSection, "USer", Std(link.USer));
        ini.setValue(kSection, "CheckSet", std::to_string(link.CheckSet));
        // A relative database file stays relative, so that the home folder can move.
        db::ConnectionSettings stored = settings;
        if (link.engine == db::Engine::SQLite) stored.sqliteFile = link.DBFile;
        ini.setValue(kSection, "DBLink", EncipherSetting(Std(EncodeConnection(stored))));
        ini.save();
        RestrictToOwner(path);
    } catch (const std::exception& e) {
        throw LinkError(QStringLiteral("应用配置信息失败,") + QString::fromUtf8(e.what()));
    }
    // TConn switches to the new settings only after both the database and the file have succeeded.
    ops::TConn::setConnection(settings);
    ops::TConn::setConnectState(ops::StateConnected());
}

} // namespace fleet::host
