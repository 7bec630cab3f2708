// Upgrade scripts: a scrambled .vq runs in one transaction on either engine (all or
// nothing), writes its report under the name the window promises, and is refused when it is
// no upgrade file or would take the transaction or the schema versions into its own hands.

#include "AdminError.h"
#include "Migrations.h"
#include "StatementRunner.h"
#include "TestDatabases.h"
#include "UpgradeScript.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fleet;
using namespace fleet::admin;
using fleet::db::test::DbTest;

namespace {

// Semicolons and GO lines end statements, and empty statements and comments vanish. A semicolon
// inside a quoted text, a comment, a trigger's begin...end or a $$ body does not split. A GO after
// -- is comment text.
TEST(UpgradeScript, SplitsAtSemicolonsAndGoOutsideQuotesCommentsAndTriggers) {
    struct Case {
        const char* script;
        std::vector<const char*> statements;
    };
    const Case cases[] = {
        {"create table A (x int);\ninsert into A values (1);",
         {"create table A (x int)", "insert into A values (1)"}},
        {"insert into A values ('a;b');;  ;", {"insert into A values ('a;b')"}},
        {"update A set x = 1\nGO\nupdate A set x = 2\ngo\n",
         {"update A set x = 1", "update A set x = 2"}},
        {"-- a note; with a semicolon\nselect 1; /* and ; here */ select 2",
         {"select 1", "select 2"}},
        {"create trigger T after insert on A begin update A set x = 0; end;\nselect 3",
         {"create trigger T after insert on A begin update A set x = 0; end", "select 3"}},
        {"create function f() returns int as $$ select 1; $$ language sql; select 4",
         {"create function f() returns int as $$ select 1; $$ language sql", "select 4"}},
        {"update A set good = 1 -- GO\n", {"update A set good = 1"}},
    };
    // The expected pieces become a QStringList so that the whole split compares at once, in order.
    for (const Case& c : cases) {
        QStringList expected;
        for (const char* s : c.statements)
            expected << QString::fromUtf8(s);
        EXPECT_EQ(SplitScript(QString::fromUtf8(c.script)), expected) << c.script;
    }
}

// The report sits beside the script: its base name, a fixed title, the start time to the second,
// and .log.
TEST(UpgradeScript, ReportNameFollowsTheScript) {
    const QDateTime start(QDate(2026, 12, 14), QTime(9, 5, 7));
    EXPECT_EQ(
        UpgradeReportPath(QStringLiteral("/srv/up/v2.vq"), start),
        QString::fromUtf8("/srv/up/v2数据库对象升级脚本2026年12月14日09时05分07秒执行报告.log"));
}

class Upgrade : public DbTest {
protected:
    // Every test starts on a migrated schema, so TCode and SchemaVersion exist before a script
    // runs.
    void SetUpDatabase() override { db::Migrate(db()); }

    /// Writes the plain script and its .vq; answers the .vq path.
    QString script(const QString& name, const QString& text) {
        // The plain text goes to a .sql file, and ScrambleScript turns it into the .vq that the
        // runner is given.
        const QString plain = dir.filePath(name + QStringLiteral(".sql"));
        QFile f(plain);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        f.close();
        const QString vq = dir.filePath(name + QStringLiteral(".vq"));
        ScrambleScript(plain, vq);
        return vq;
    }
    bool tableExists(const char* name) {
        // A second connection sees only what was committed, so a rolled-back table is reported as
        // absent.
        auto other = openAnother();
        try {
            db::Statement(*other,
                          QStringLiteral("select count(*) from %1").arg(QLatin1String(name)))
                .open();
            return true;
        } catch (const db::DbError&) {
            return false;
        }
    }
    // Returns the first column of the first row, read as an int.
    int count(const QString& sql) { return db::Statement(db(), sql).open().value(0, 0).toInt(); }
    QString report(const UpgradeResult& r) {
        QFile f(r.reportPath);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir dir;
    // A fixed start time keeps report names predictable.
    const QDateTime start = QDateTime(QDate(2026, 12, 14), QTime(21, 0, 0));
};

TEST_P(Upgrade, RunsTheWholeScriptInOneTransaction) {
    // Four statements: the quoted semicolon stays inside its insert, GO only separates, and the
    // final update matches no row yet still counts.
    const QString vq = script(QStringLiteral("ok"),
                              QString::fromUtf8("create table TUpgrade (id integer primary key, "
                                                "name varchar(20));\n"
                                                "insert into TUpgrade values (1, '升级');\n"
                                                "insert into TUpgrade values (2, 'b;c');\n"
                                                "GO\n"
                                                "update TCode set ZJM = ZJM where 1 = 0;\n"));
    const UpgradeResult r = RunUpgradeScript(testDatabase().settings(), vq, start);
    EXPECT_TRUE(r.committed) << r.error.toStdString();
    EXPECT_EQ(r.statements, 4);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TUpgrade where name in ('升级', 'b;c')")),
              2);
    EXPECT_TRUE(QFile::exists(r.reportPath));
    EXPECT_TRUE(report(r).contains(QString::fromUtf8("全部 4 条语句已执行并提交")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("okJM.vq"))))
        << "the plain script is never left on disk";
}

TEST_P(Upgrade, AFailingStatementUndoesEveryEarlierOne) {
    const QString vq = script(QStringLiteral("bad"),
                              QStringLiteral("create table TUpgrade2 (id integer primary key);\n"
                                             "insert into TUpgrade2 values (1);\n"
                                             "insert into TNoSuchTable values (1);\n"
                                             "insert into TUpgrade2 values (2);\n"));
    const UpgradeResult r = RunUpgradeScript(testDatabase().settings(), vq, start);
    EXPECT_FALSE(r.committed);
    // Only the two statements before the failing third count as run.
    EXPECT_EQ(r.statements, 2);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_FALSE(tableExists("TUpgrade2")) << "the table the script made is gone again";
    const QString text = report(r);
    // The report names the failing statement by its number, [3].
    EXPECT_TRUE(text.contains(QString::fromUtf8("[3]"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("全部更改已撤销")));
}

TEST_P(Upgrade, RefusesWhatIsNoUpgradeScriptBeforeAnythingRuns) {
    // A plain file (no trailer marker).
    const QString plain = dir.filePath(QStringLiteral("plain.vq"));
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("create table TPlain (x int);");
    f.close();
    try {
        // A file without the trailer marker is refused while it is being unscrambled, with an
        // AdminError carrying a fixed message.
        UnscrambleScript(plain);
        ADD_FAILURE() << "a file without the marker was taken";
    } catch (const AdminError& e) {
        EXPECT_EQ(e.text(), QString::fromUtf8("不是有效的升级文件,请重新选择!"));
    }
    // Scripts that commit on their own, touch SchemaVersion or open a plain begin. Each is refused
    // before its first statement runs.
    const struct {
        const char* name;
        const char* text;
    } refused[] = {
        {"commit", "create table TRefused (x int);\ncommit;\ninsert into TRefused values (1);"},
        {"version", "create table TRefused (x int);\ndelete from SchemaVersion;"},
        {"plainbegin", "begin;\ncreate table TRefused (x int);"},
    };
    for (const auto& c : refused) {
        const UpgradeResult r =
            RunUpgradeScript(testDatabase().settings(),
                             script(QLatin1String(c.name), QString::fromUtf8(c.text)), start);
        EXPECT_FALSE(r.committed) << c.name;
        // Zero statements ran, and the create table at the head of each script never took effect.
        EXPECT_EQ(r.statements, 0) << c.name;
        EXPECT_TRUE(report(r).contains(QString::fromUtf8("未执行"))) << c.name;
        EXPECT_FALSE(tableExists("TRefused")) << c.name;
    }
    // SchemaVersion still holds one row per migration, so the delete never ran.
    EXPECT_EQ(count(QStringLiteral("select count(*) from SchemaVersion")),
              static_cast<int>(db::AllMigrations().size()));
}

// Runs every Upgrade test on each database engine that the suite's macro lists.
FLEET_DB_TEST_ENGINES(Upgrade);

} // namespace
