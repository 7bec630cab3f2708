// The database connection settings (DBLink.ini): the stored connection's text, the checks
// and the database creation of ApplyConnection on both engines, and TestStoredConnection.

#include "DBLink.h"
#include "HostTestSupport.h"
#include "IniFile.h"
#include "Migrations.h"
#include "PasswordDigest.h"
#include "ServerTexts.h"
#include "StatementRunner.h"
#include "TConn.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fleet;
using namespace fleet::host;

namespace {

// Each test gets a fresh temporary home folder, so DBLink.ini starts absent and no test sees
// another's stored settings.
struct DBLinkTest : ::testing::Test {
    void SetUp() override { db::test::EnsureQtApplication(); }
    QTemporaryDir home;
    // Reads the stored DBLink.ini as raw bytes and gives an empty string when it cannot be opened,
    // which the checks below use to show that nothing was stored.
    std::string fileText() {
        QFile f(DBLinkPath(home.path()));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
};

// The values hold ';', '=', '%' and non-ASCII text, which could be taken for separators or escapes
// in the encoded text; the round trip must give each one back unchanged.
TEST_F(DBLinkTest, ConnectionTextRoundTripsAwkwardValues) {
    db::ConnectionSettings pg;
    pg.engine = db::Engine::PostgreSQL;
    pg.host = QStringLiteral("db.example;x=1");
    pg.port = 6543;
    pg.database = QStringLiteral("车队%20");
    pg.user = QStringLiteral("a=b");
    pg.password = QStringLiteral("p;w=%;x");
    const db::ConnectionSettings back = DecodeConnection(EncodeConnection(pg), home.path());
    EXPECT_EQ(back.engine, pg.engine);
    EXPECT_EQ(back.host, pg.host);
    EXPECT_EQ(back.port, pg.port);
    EXPECT_EQ(back.database, pg.database);
    EXPECT_EQ(back.user, pg.user);
    EXPECT_EQ(back.password, pg.password);
    // The connection was built with a user and password only, and it must decode with localAuth
    // false.
    EXPECT_FALSE(back.localAuth);

    // Only the file is set here. Decoding resolves a relative path against the home folder passed
    // in, so "DB/fleet.db" comes back as "<home>/DB/fleet.db".
    db::ConnectionSettings lite;
    lite.sqliteFile = QStringLiteral("DB/fleet.db");
    EXPECT_EQ(DecodeConnection(EncodeConnection(lite), home.path()).sqliteFile,
              home.filePath(QStringLiteral("DB/fleet.db")))
        << "a relative file lies in the home folder";
    // An unknown engine name and text with no key=value form must both raise LinkError rather than
    // decode to default settings.
    EXPECT_THROW(DecodeConnection(QStringLiteral("Engine=Oracle"), home.path()), LinkError);
    EXPECT_THROW(DecodeConnection(QStringLiteral("garbage"), home.path()), LinkError);
}

TEST_F(DBLinkTest, ApplyConnectionChecksTheKeysFirst) {
    // Builds a PostgreSQL link that has a server and a user; each case below then spoils one
    // required field.
    const auto pg = [] {
        TDBLinkSettings link;
        link.engine = db::Engine::PostgreSQL;
        link.DBServer = QStringLiteral("127.0.0.1");
        link.USer = QStringLiteral("fleet");
        link.CheckSet = 2;
        return link;
    };
    // noServer holds only spaces, so blank text must count as empty. noFile is a default link with
    // its file cleared.
    TDBLinkSettings noServer = pg(), noName = pg(), noUser = pg(), noFile;
    noServer.DBServer = QStringLiteral("  ");
    noName.DBName.clear();
    noUser.USer.clear();
    noFile.DBFile.clear();
    const std::pair<TDBLinkSettings, const char*> cases[] = {
        {noServer, "服务器名不能为空！"},
        {noName, "数据库名不能为空！"},
        {noUser, "用户名称不能为空！"},
        {noFile, "数据库文件不能为空！"},
    };
    // ADD_FAILURE records the failure and lets the loop go on, so one run reports every case that
    // is wrongly accepted.
    for (const auto& [link, message] : cases) {
        try {
            ApplyConnection(home.path(), link);
            ADD_FAILURE() << "accepted; expected " << message;
        } catch (const LinkError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
    // All four refusals must leave no DBLink.ini, so the checks run before anything is written.
    EXPECT_EQ(fileText(), "") << "nothing stored";
}

TEST_F(DBLinkTest, DefaultsCreateTheEmbeddedDatabaseAndStoreIt) {
    StoreSeedSettings(home.path(), QStringLiteral("boss"), QStringLiteral("秘密pw"));
    // Passing std::nullopt keeps the digest stored by the first call; the check below proves it
    // still matches "秘密pw".
    StoreSeedSettings(home.path(), QStringLiteral("boss"), std::nullopt); // keeps the password
    EXPECT_EQ(ReadSeedSettings(home.path()).administratorDigest,
              QString::fromStdString(PasswordDigest("秘密pw")));
    // With no DBLink.ini, ReadDBLink gives the default link, and applying it creates the embedded
    // database under the home folder.
    ApplyConnection(home.path(), ReadDBLink(home.path()));

    const QString file = home.filePath(QStringLiteral("DB/fleet.db"));
    ASSERT_TRUE(QFile::exists(file));
    db::ConnectionSettings settings;
    settings.sqliteFile = file;
    auto database = db::Database::open(settings);
    // A schema version above 0 shows that the migrations ran. Code '1000' is the administrator
    // row, and it must carry the name stored by StoreSeedSettings.
    EXPECT_GT(db::CurrentSchemaVersion(*database), 0);
    db::Statement admin(*database, QStringLiteral("select ZYName from TZY where ZYCode = '1000'"));
    EXPECT_EQ(admin.open().value(0, 0).toString(), QStringLiteral("boss"));

    // The stored file must not contain the plain password, and neither group nor others may read
    // it.
    EXPECT_EQ(fileText().find("秘密pw"), std::string::npos) << "the password is enciphered";
    EXPECT_EQ(QFile::permissions(DBLinkPath(home.path())) & (QFile::ReadOther | QFile::ReadGroup),
              0);
    // On success, TestStoredConnection puts the shared TConn into the connected state, with the
    // same file as its connection.
    EXPECT_TRUE(TestStoredConnection(home.path()));
    EXPECT_EQ(ops::TConn::get().ConnectState, ops::StateConnected());
    EXPECT_EQ(ops::TConn::get().ConnectionString.sqliteFile, file);

    // An existing file is opened, not replaced: a second apply keeps the rows.
    database->execRaw(
        QStringLiteral("insert into TCode (ZDCode, LB, ZDMC, ZJM) values ('K', 'L', 'M', 'N')"));
    // Closes the test's own connection before ApplyConnection opens the same file again.
    database.reset();
    // The second apply must open the existing file, so the row inserted above is the single row
    // counted.
    ApplyConnection(home.path(), ReadDBLink(home.path()));
    database = db::Database::open(settings);
    EXPECT_EQ(db::Statement(*database, QStringLiteral("select count(*) from TCode"))
                  .open()
                  .value(0, 0)
                  .toInt(),
              1);
}

// With nothing stored the check fails. Then a link is stored whose folder path is taken by a plain
// file, so the database cannot be made; the check must give a reason and leave TConn disconnected.
TEST_F(DBLinkTest, StoredConnectionThatFailsGivesTheDisconnectedState) {
    EXPECT_FALSE(TestStoredConnection(home.path())) << "nothing stored";
    TDBLinkSettings link;
    link.DBFile = home.filePath(QStringLiteral("missing-folder-is-a-file/x.db"));
    QFile blocker(home.filePath(QStringLiteral("missing-folder-is-a-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    // Written directly with WriteIni, so ApplyConnection never sees this link. It uses the same
    // section, key and enciphered encoding that ApplyConnection stores.
    WriteIni(DBLinkPath(home.path()).toStdString(), "DBLink", "DBLink",
             EncipherSetting(EncodeConnection(ConnectionOf(link, home.path())).toStdString()));
    QString why;
    EXPECT_FALSE(TestStoredConnection(home.path(), &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(ops::TConn::get().ConnectState, ops::StateDisconnected());
}

TEST_F(DBLinkTest, PostgreSQLDatabaseIsCreatedWhenMissingAndThePasswordEnciphered) {
    const auto server = db::test::PostgresFromEnvironment();
    if (!server) {
        db::test::NotePostgresSkipped();
        GTEST_SKIP() << "FLEET_TEST_PG is not set";
    }
    TDBLinkSettings link;
    link.engine = db::Engine::PostgreSQL;
    link.DBServer = server->host;
    link.DBPort = server->port;
    link.USer = server->user;
    link.CheckSet = 2;
    // When the server needs no password, one with ';' and '=' is stored anyway, to exercise
    // enciphering and decoding of such text.
    link.PWD = server->password.isEmpty() ? QStringLiteral("s3cret;=") : server->password;
    // A random 64-bit value as 16 zero-padded hex digits keeps repeated or parallel runs off each
    // other's databases.
    link.DBName = QStringLiteral("fleet_host_%1")
                      .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    // Connects with the server's own settings and force-drops the database this test made.
    const auto drop = [&] {
        db::ConnectionSettings admin = *server;
        db::Database::open(admin)->execRaw(
            QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(link.DBName));
    };
    // Any exception first drops the database and is then rethrown, so a failed run leaves no
    // database behind.
    try {
        ApplyConnection(home.path(), link);
        EXPECT_EQ(fileText().find(link.PWD.toStdString()), std::string::npos);
        // Reading the link back must decipher the password to its original text.
        EXPECT_EQ(ReadDBLink(home.path()).PWD, link.PWD);
        EXPECT_TRUE(TestStoredConnection(home.path()));
        auto database = db::Database::open(ops::TConn::get().ConnectionString);
        EXPECT_GT(db::CurrentSchemaVersion(*database), 0);
    } catch (...) {
        drop();
        throw;
    }
    drop();
}

} // namespace
