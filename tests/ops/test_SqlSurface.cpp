// What a client's own statements may reach, on both engines: no files, no engine internals,
// no credentials, no password procedures, no made-up counters, no NUL inside a text.

#include "SessionFixture.h"

#include "QkFuction.h"
#include "UnVQServer.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gmock/gmock.h>

using namespace fleet;
using namespace fleet::ops;
using fleet::ops::test::SessionTest;

namespace {

class SqlSurface : public SessionTest {
protected:
    /// ResultData: the answer's cells as texts, or nothing when it failed.
    std::optional<std::vector<std::string>> select(const std::string& sql) {
        Variant op(0), text(sql);
        std::optional<rpc::DataPacket> packet;
        try {
            session().OpenDataPacket(op, text, packet);
        } catch (const std::exception&) {
            return std::nullopt;
        }
        if (op != Variant(1) || !packet) return std::nullopt;
        std::vector<std::string> cells;
        for (const auto& row : packet->rows)
            for (const Variant& v : row)
                cells.push_back(v.toText());
        return cells;
    }
    /// Operation 200; answers its first row, or nothing when it failed.
    std::optional<std::vector<std::string>> firstRow(const std::vector<std::string>& list) {
        try {
            const Answer a = call(Variant(200), Variant(EncodeList(list)));
            if (a.OpZT != Variant(0)) return std::nullopt;
            std::vector<std::string> cells;
            DecodeList(cells, a.MS.toText());
            return cells;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
};

TEST_P(SqlSurface, FilesEngineInternalsAndUnlistedFunctionsAreRefused) {
    QTemporaryDir dir;
    const std::string copy = dir.filePath(QStringLiteral("copy.db")).toStdString();
    for (const std::string& statement :
         {"VACUUM INTO '" + copy + "'", "ATTACH DATABASE '" + copy + "' AS other",
          std::string("PRAGMA writable_schema = 1"),
          std::string("create virtual table T9 using fts3(a)")}) {
        EXPECT_EQ(call(Variant(5), Variant(statement)).OpZT, Variant(-1)) << statement;
    }
    if (engine() == db::Engine::SQLite) // on PostgreSQL it writes no file
        EXPECT_EQ(call(Variant(5), Variant("VACUUM")).OpZT, Variant(-1));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(copy)));
    for (const char* query : {"select fts3_tokenizer('simple')", "select load_extension('x')",
                              "select sqlite_compileoption_get(0)"})
        EXPECT_FALSE(select(query)) << query;
    // What the lists and procedures use still runs.
    EXPECT_EQ(select("select coalesce(null, 'a') || upper('b') as X, count(*) as N, "
                     "max(length('abc')) as M"),
              (std::vector<std::string>{"aB", "1", "3"}));
}

TEST_P(SqlSurface, OperationFiveRunsABatchOneStatementAtATimeAsOneUnitAndWritesNoFile) {
    const auto insert = [](const char* code) {
        return std::string("insert into TCode (ZDCode, LB, ZDMC, ZJM) values ('") + code +
               "', 'CLYS', '批" + code + "', 'P')";
    };
    const auto written = [&](const char* code) {
        return db::Statement(db(), QStringLiteral("select count(*) from TCode where ZDCode = '%1'")
                                       .arg(QLatin1String(code)))
            .open()
            .value(0, 0)
            .toInt();
    };
    // Operation 5 takes procedure calls only: a batch of free statements writes nothing.
    EXPECT_EQ(call(Variant(5), Variant(insert("B1") + "; " + insert("B2") + ";")).OpZT,
              Variant(-1));
    EXPECT_EQ(written("B1") + written("B2"), 0);

    QTemporaryDir dir;
    const std::string file = dir.filePath(QStringLiteral("out.txt")).toStdString();
    // On PostgreSQL the session's role may neither write nor read the server's files nor run
    // its programs; on SQLite the authorizer or the grammar refuses these.
    for (const std::string& refused :
         {"ATTACH DATABASE '" + file + "' AS other", "VACUUM INTO '" + file + "'",
          "COPY TCode TO '" + file + "'", "COPY (select 1) TO PROGRAM 'touch " + file + "'",
          std::string("select pg_read_file('/etc/hostname')"),
          std::string("select lo_export(lo_from_bytea(0, 'x'), '") + file + "')"}) {
        EXPECT_EQ(call(Variant(5), Variant(insert("B3") + "; " + refused)).OpZT, Variant(-1))
            << refused;
        EXPECT_EQ(written("B3"), 0) << "the batch's first statement stays undone: " << refused;
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(file))) << refused;
    }
}

TEST_P(SqlSurface, CredentialColumnsCannotBeReadByAClientsStatements) {
    db().execRaw(QStringLiteral("insert into TZY (ZYCode, ZYName) values ('u9', 'Z9')"));
    db().execRaw(QStringLiteral("insert into TLogin (ZYID, Pass, Salt, BZ) values "
                                "('u9', 'hash-of-u9', 'salt-of-u9', '3')"));
    const auto leaks = [](const std::optional<std::vector<std::string>>& cells) {
        if (!cells) return false;
        for (const std::string& c : *cells)
            if (c.find("of-u9") != std::string::npos) return true;
        return false;
    };
    for (const char* query : {"select ZYID, Pass, Salt from TLogin", "select * from TLogin",
                              "select (select Pass from TLogin where ZYID = 'u9') as P",
                              "select ZYID || Pass as X from dbo.TLogin"}) {
        EXPECT_FALSE(leaks(select(query))) << "ResultData " << query;
        EXPECT_FALSE(leaks(firstRow({query}))) << "200 " << query;
    }
    const Answer count =
        call(Variant(6), Variant("select * from TLogin where Pass = 'hash-of-u9'"));
    EXPECT_NE(count.OpZT, Variant(1)) << "a count cannot test a password either";
    EXPECT_FALSE(leaks(select("select SendPass from TSendSet")));
}

TEST_P(SqlSurface, PasswordProceduresServeOnlyTheirOwnOperations) {
    for (const std::string& call200 :
         {std::string("prTLogin :ZYName,:Pass"), std::string("prTPWD :U,:O,:N")})
        EXPECT_FALSE(firstRow({call200, "admin", "x", "y"})) << call200;
    EXPECT_EQ(call(Variant(5), Variant("prTLogin 'admin','x'")).OpZT, Variant(-1));
    EXPECT_EQ(call(Variant(5), Variant("prTPWD '1000','x','y'")).OpZT, Variant(-1));
}

TEST_P(SqlSurface, GetTableidServesTheSchemasTablesOnly) {
    EXPECT_FALSE(session().NextTableId(QStringLiteral("TCar"), true).isEmpty());
    const auto counters = [&] {
        return db::Statement(db(), QStringLiteral("select count(*) from TTableID"))
            .open()
            .value(0, 0)
            .toInt();
    };
    const int before = counters();
    EXPECT_THROW(session().NextTableId(QString(200, QLatin1Char('x')), true), std::exception);
    EXPECT_THROW(session().NextTableId(QStringLiteral("TNoSuchTable"), false), std::exception);
    EXPECT_EQ(counters(), before);
}

TEST_P(SqlSurface, ANulInsideATextArgumentIsRefused) {
    TVQServer remote(std::make_unique<TDBServer>(testDatabase().settings()));
    remote.session().signIn(QStringLiteral("1000"), 1);
    Variant op(0), sql(std::string("select 1 as One\0 union select 2", 31));
    rpc::DataPacketWriter packet;
    EXPECT_THROW(remote.ResultData(op, sql, packet), std::invalid_argument);
    Variant code(200), list(EncodeList({"prTCar_Sel :A,:B", std::string("\0", 1), "1000"})), ms;
    EXPECT_THROW(remote.SetData(code, list, ms), std::invalid_argument);
    Variant table(std::string("TCar\0x", 6)), flag(false);
    EXPECT_THROW(remote.GetTableid(table, flag), std::invalid_argument);
}

} // namespace

FLEET_DB_TEST_ENGINES(SqlSurface);
