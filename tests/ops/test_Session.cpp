// The session object's dispatcher and its generic operations, on both engines.

#include "SessionFixture.h"

#include "DataPacketBuilder.h"
#include "OperationTable.h"
#include "Procedures.h"
#include "QkFuction.h"
#include "ServerTexts.h"
#include "TConn.h"
#include "WriteOperation.h"

#include <gmock/gmock.h>

#include <cmath>
#include <mutex>

using namespace fleet;
using namespace fleet::ops;
using fleet::ops::test::SessionTest;

namespace {

// Narrows a server message to std::string so it can be compared with a Variant built from text.
std::string T(const QString& s) {
    return s.toStdString();
}

// Splits an encoded list answer, such as the first row that operation 200 returns, into its items
// so matchers can check them in order.
std::vector<std::string> Decoded(const Variant& v) {
    std::vector<std::string> lines;
    DecodeList(lines, v.toText());
    return lines;
}

// Procedures that stand where later areas register real ones: they answer the
// write convention's status row from their arguments.
void RegisterTestProcedures() {
    // Registration is process-wide while SetUp runs before every test on every engine, so
    // call_once keeps it to a single time per process.
    static std::once_flag once;
    std::call_once(once, [] {
        // Answers its first two arguments as status and code, with a fixed message, so each test
        // picks the outcome by what it passes.
        db::RegisterProcedure(QStringLiteral("prTestEcho"), [](db::ProcedureContext& c) {
            return db::StatusAnswer(c.text(0), c.text(1), QStringLiteral("已处理"));
        });
        // ZDMC selects one of three outcomes. 失败 throws, and an empty name returns status -1 with
        // a message. Anything else inserts the row and answers the OPZT argument, the code and
        // 保存成功.
        db::RegisterProcedure(QStringLiteral("prTestCodeAdd"), [](db::ProcedureContext& c) {
            if (c.text(QStringView(u"ZDMC")) == QStringLiteral("失败"))
                throw db::DbError("refused by the test");
            if (c.text(QStringView(u"ZDMC")).isEmpty())
                return db::StatusAnswer(QStringLiteral("-1"), QString(),
                                        QStringLiteral("名称不能为空"));
            db::Statement insert(c.db, QStringLiteral("insert into TCode (ZDCode, LB, ZDMC, ZJM) "
                                                      "values (:ZDCode, :LB, :ZDMC, :ZJM)"));
            // Binds each of the four record fields by name, so the order of the parameters in the
            // call text does not matter here.
            for (const char* name : {"ZDCode", "LB", "ZDMC", "ZJM"})
                insert.bind(QString::fromLatin1(name), c.arg(QString::fromLatin1(name)));
            insert.exec();
            return db::StatusAnswer(QString::number(c.arg(u"OPZT").toInt()),
                                    c.text(QStringView(u"ZDCode")), QStringLiteral("保存成功"));
        });
    });
}

} // namespace

class Session : public SessionTest {
protected:
    void SetUp() override {
        // Registers the test procedures before the base fixture prepares the session.
        RegisterTestProcedures();
        SessionTest::SetUp();
    }
};

// Codes without an entry pass straight through: all three arguments come back exactly as given. A
// code that is not a number throws invalid_argument.
TEST_P(Session, UnknownCodesAnswerTheirArgumentsUnchanged) {
    for (int code : {0, 38, 999}) {
        Answer a = call(Variant(code), Variant("list"), Variant(ByteArray{1, 2}));
        EXPECT_EQ(a.OpZT, Variant(code));
        EXPECT_EQ(a.StrList, Variant("list"));
        EXPECT_EQ(a.MS, Variant(ByteArray{1, 2}));
    }
    EXPECT_EQ(call(Variant(102), Variant("x")).OpZT, Variant(102));
    EXPECT_THROW(call(Variant("abc")), std::invalid_argument);
}

TEST_P(Session, KnownCodesWithoutTheirProcedureFailLikeAMissingProcedure) {
    // Checks only the table's codes that have no handler yet. These answer -1 with the
    // missing-statement message and keep StrList.
    for (const OperationEntry& op : OperationTable()) {
        if (FindOperationHandler(op.code)) continue;
        Answer a = call(Variant(op.code), Variant("keep"));
        EXPECT_EQ(a.OpZT, Variant(-1)) << op.code;
        EXPECT_EQ(a.MS, Variant(T(MsgStatementFailed()))) << op.code;
        EXPECT_EQ(a.StrList, Variant("keep")) << op.code;
    }
}

// Operation 6 counts the rows of the select in StrList and clears MS on success. Operation 110
// counts rows of the table expression in MS, which may carry a where clause, and keeps MS.
// Anything that is not a plain read, such as a delete or a second statement after a semicolon,
// gives -1 with the failure message shown.
TEST_P(Session, CountOperations) {
    // The cases rely on three TCode rows of kind CLYS, one of them named like 颜色1.
    addCodes(3);
    struct Case {
        int op;
        const char* strList;
        const char* ms;
        Variant opzt;
        std::string msAfter;
    };
    const Case cases[] = {
        {6, "select * from TCode where LB = 'CLYS'", "", Variant(3), ""},
        {6, "select * from TCode where 1 = 0", "x", Variant(0), ""},
        {6, "selec * frm TCode", "", Variant(-1), T(MsgCountFailed())},
        {6, "delete from TCode", "", Variant(-1), T(MsgCountFailed())},
        {110, "", "TCode", Variant(3), "TCode"},
        {110, "", "dbo.TCode where ZDMC like '颜色1%'", Variant(1),
         "dbo.TCode where ZDMC like '颜色1%'"},
        {110, "", "TCode; delete from TCode", Variant(-1), T(MsgStatementFailed())},
        {110, "", "NoSuchTable", Variant(-1), T(MsgStatementFailed())},
    };
    for (const Case& c : cases) {
        Answer a = call(Variant(c.op), Variant(c.strList), Variant(c.ms));
        EXPECT_EQ(a.OpZT.toInt(), c.opzt.toInt()) << c.op << " " << c.strList << c.ms;
        EXPECT_EQ(a.MS.toText(), c.msAfter) << c.op << " " << c.strList << c.ms;
    }
    EXPECT_EQ(codeCount(), 3); // the refused deletes changed nothing
}

TEST_P(Session, ExecuteStatement) {
    addCodes(1);
    // A free statement no longer runs: operation 5 takes procedure calls only.
    Answer free =
        call(Variant(5), Variant("update dbo.TCode set ZDMC = '红色' where ZDCode = '1'"));
    EXPECT_EQ(free.OpZT, Variant(-1));
    EXPECT_EQ(free.MS, Variant(T(MsgOperationFailed())));
    // The update did not run: the stored name is still not 红色.
    EXPECT_NE(db::Statement(db(), QStringLiteral("select ZDMC from TCode")).open().value(0, 0),
              QVariant(QStringLiteral("红色")));

    Answer bad = call(Variant(5), Variant("updat TCode"));
    EXPECT_EQ(bad.OpZT, Variant(-1));
    EXPECT_EQ(bad.MS, Variant(T(MsgOperationFailed())));

    // A procedure that refuses makes the operation refuse, with its message.
    Answer refused = call(Variant(5), Variant("prTestEcho '-1','9'"));
    EXPECT_EQ(refused.OpZT, Variant(-1));
    EXPECT_EQ(refused.MS, Variant("已处理"));
    // Status 1 becomes integer OpZT 1, and MS gets the generic done message instead of the
    // procedure's 已处理.
    Answer accepted = call(Variant(5), Variant("prTestEcho '1','9'"));
    EXPECT_EQ(accepted.OpZT, Variant(1));
    EXPECT_EQ(accepted.MS, Variant(T(MsgOperationDone())));
}

TEST_P(Session, SelectFirstRowBindsByPosition) {
    addCodes(2);
    // StrList is an encoded list: the statement, then one value per parameter in the order the
    // parameters appear, whatever their names. MS becomes the encoded first row.
    Answer a = call(Variant(200), Variant(EncodeList({"prTestEcho :Op,:Code", "45", "X1"})),
                    Variant("old"));
    EXPECT_EQ(a.OpZT, Variant(0));
    EXPECT_THAT(Decoded(a.MS), testing::ElementsAre("45", "X1", "已处理"));

    Answer none = call(
        Variant(200),
        Variant(EncodeList({"select ZDCode as 编号, ZDMC from TCode where LB = :LB", "NONE"})));
    EXPECT_EQ(none.OpZT, Variant(0));
    // With no matching row, each of the two columns answers an empty string.
    EXPECT_THAT(Decoded(none.MS), testing::ElementsAre("", ""));

    Answer first = call(Variant(200), Variant(EncodeList({"select ZDMC, ZDCode from TCode "
                                                          "where ZDCode = :C",
                                                          "2"})));
    EXPECT_THAT(Decoded(first.MS), testing::ElementsAre("颜色2", "2"));

    // An empty statement gives -1 and leaves MS as it was.
    Answer blank = call(Variant(200), Variant(EncodeList({""})), Variant("keep"));
    EXPECT_EQ(blank.OpZT, Variant(-1));
    EXPECT_EQ(blank.MS, Variant("keep"));
}

TEST_P(Session, ListStatementsThatFailTheCall) {
    addCodes(2);
    const std::vector<std::string> cases[] = {
        {},                                      // empty list
        {"prTestEcho :Op,:Code", "1", "2", "3"}, // more values than parameters
        {"delete from TCode"},                   // not read-only, not a procedure
        {"select * from NoSuchTable"},
    };
    for (int op : {200, 201})
        for (const auto& items : cases)
            EXPECT_ANY_THROW(call(Variant(op), Variant(EncodeList(items))))
                << op << " " << (items.empty() ? "(empty)" : items[0]);
    EXPECT_EQ(codeCount(), 2);

    // Operation 201 takes the same lists but answers 0 and keeps MS, so no row comes back.
    Answer ran = call(Variant(201), Variant(EncodeList({"prTestEcho :Op,:Code", "1", "2"})),
                      Variant("unchanged"));
    EXPECT_EQ(ran.OpZT, Variant(0));
    EXPECT_EQ(ran.MS, Variant("unchanged"));
}

// RunWriteOperation unpacks the record from StrList, runs the call and turns the status row into
// OpZT, StrList and MS. Success and refusal carry the status as the procedure's text, "1" and
// "-1". An unreadable record or a thrown error gives integer -1 with a server message instead.
TEST_P(Session, WriteOperationConvention) {
    const WriteOperation op{fleet::op::Dictionary, "prTestCodeAdd  :OPZT,:ZDCode,:LB,:ZDMC,:ZJM"};
    auto write = [&](Variant strList) {
        // The starting OpZT of 10 is overwritten on every path.
        Answer a{Variant(10), std::move(strList), Variant()};
        RunWriteOperation(session(), op, a.OpZT, a.StrList, a.MS);
        return a;
    };
    Record rec(TCodeRec);
    rec.setInt("OPZT", 1);
    rec.setText("ZDCode", "A01");
    rec.setText("LB", "CLYS");
    rec.setText("ZDMC", "深蓝色");
    rec.setText("ZJM", "SLS");
    Variant packed;
    // The packed record is what write receives as StrList.
    RecordToVariant(rec, packed);

    Answer saved = write(packed);
    EXPECT_EQ(saved.OpZT, Variant("1"));
    EXPECT_EQ(saved.StrList, Variant("A01"));
    EXPECT_EQ(saved.MS, Variant("保存成功"));
    EXPECT_EQ(db::Statement(db(), QStringLiteral("select ZDMC from TCode where ZDCode = 'A01'"))
                  .open()
                  .value(0, 0),
              QVariant(QStringLiteral("深蓝色")));

    Answer notRecord = write(Variant("not a record"));
    EXPECT_EQ(notRecord.OpZT, Variant(-1));
    EXPECT_EQ(notRecord.MS, Variant(T(MsgBadRecord())));

    // An empty name takes the procedure's refusal path; it is not a thrown error.
    rec.setText("ZDMC", "");
    RecordToVariant(rec, packed);
    Answer refused = write(packed);
    EXPECT_EQ(refused.OpZT, Variant("-1"));
    EXPECT_EQ(refused.MS, Variant("名称不能为空"));

    rec.setText("ZDMC", "失败");
    RecordToVariant(rec, packed);
    Answer failed = write(packed);
    EXPECT_EQ(failed.OpZT, Variant(-1));
    EXPECT_EQ(failed.MS, Variant(T(MsgStatementFailed())));
    // Only the first write stored a row.
    EXPECT_EQ(codeCount(), 1);
}

TEST_P(Session, NextTableIdReservesOrProposes) {
    QString proposed = session().NextTableId(QStringLiteral("TCar"), false);
    QString first = session().NextTableId(QStringLiteral("TCar"), true);
    QString second = session().NextTableId(QStringLiteral("TCar"), true);
    // A proposed id equals the next reserved one, while two reservations in a row differ.
    EXPECT_EQ(proposed, first); // proposing does not consume
    EXPECT_NE(first, second);
    EXPECT_EQ(session().NextTableId(QStringLiteral("TCar"), false),
              session().NextTableId(QStringLiteral("TCar"), false));
}

TEST_P(Session, DataPacketOfReadOnlySelectsOnly) {
    addCodes(2);
    Variant op(0),
        sql("select ZDCode as 编号, ZDMC as 名称, 2.5 as 数量 from dbo.TCode order by ZDCode");
    std::optional<rpc::DataPacket> packet;
    session().OpenDataPacket(op, sql, packet);
    ASSERT_EQ(op, Variant(1));
    ASSERT_TRUE(packet.has_value());
    ASSERT_EQ(packet->columns.size(), 3u);
    EXPECT_EQ(packet->columns[0].name, QStringLiteral("编号"));
    EXPECT_EQ(packet->columnIndex(u"名称"), 1);
    ASSERT_EQ(packet->rows.size(), 2u);
    EXPECT_EQ(packet->rows[1][1], Variant("颜色2"));
    EXPECT_EQ(packet->rows[0][2].toDouble(), 2.5);
    EXPECT_TRUE(packet->validate().isEmpty());

    // Each refused statement leaves op at -1, keeps the text, and resets the packet that still
    // held the earlier result.
    for (const char* refused : {"delete from TCode", "select * from NoSuchTable", "selec"}) {
        Variant op2(0), sql2(refused);
        session().OpenDataPacket(op2, sql2, packet);
        EXPECT_EQ(op2, Variant(-1)) << refused;
        EXPECT_EQ(sql2, Variant(refused));
        EXPECT_FALSE(packet.has_value());
    }
    EXPECT_EQ(codeCount(), 2);
}

// ResultData builds its packet from the engine's values as they are read, the common ones
// without the general conversion: the packet is the one the general conversion makes of the
// same rows, value for value, whether a select or a procedure's answered list sends them.
TEST_P(Session, ResultDataPacketsEqualThoseOfTheGeneralConversion) {
    addCodes(3);
    static std::once_flag once;
    // call_once here too, since this test runs once per engine but the procedures are registered
    // process-wide.
    std::call_once(once, [] {
        // A list answered straight to the reader, and a procedure that reads that list.
        db::RegisterProcedure(
            QStringLiteral("prTestAnswer"),
            [](db::ProcedureContext& c) {
                return db::Statement(c.db, QStringLiteral("select ZDCode as 编号, ZDMC as 名称, "
                                                          "ZJM, 2.5 as 数量 from TCode order by "
                                                          "ZDCode"))
                    .answer();
            },
            db::ProcedureAccess::ReadOnly);
        db::RegisterProcedure(
            QStringLiteral("prTestAnswerTwice"),
            [](db::ProcedureContext& c) {
                db::ResultSet inner = db::Statement(c.db, QStringLiteral("prTestAnswer")).open();
                // Adds a fourth row whose 名称 cell is the row count, 3 after addCodes(3). Packet
                // row 3, column 1 therefore shows that the outer procedure read the inner one's
                // rows.
                inner.addRow({QStringLiteral("99"), inner.rowCount(), QString(), 0});
                return inner;
            },
            db::ProcedureAccess::ReadOnly);
    });
    // Only PostgreSQL gets the typed casts, including NaN, boolean, time zone and bytea values.
    // The other engine uses a shorter list of expressions of its own.
    const bool pg = engine() == db::Engine::PostgreSQL;
    const QString typed =
        pg ? QStringLiteral(
                 "select ZDCode as 编号, CAST(1 AS smallint) AS a, CAST(-9000000000 AS bigint) "
                 "AS b, CAST(2.25 AS double precision) AS c, CAST(12.5 AS numeric(18,2)) AS d, "
                 "CAST('NaN' AS double precision) AS e, true AS f, CAST(NULL AS text) AS g, "
                 "DATE '2026-12-14' AS h, TIMESTAMP '2026-12-14 10:20:30.5' AS i, "
                 "TIMESTAMPTZ '2026-12-14 10:20:30+08' AS j, TIME '10:20:30' AS k, "
                 "CAST('\\x00ff' AS bytea) AS l, ZDMC AS m, CAST(ZDCode AS integer) AS n "
                 "from TCode order by ZDCode")
           : QStringLiteral("select ZDCode as 编号, 1 AS a, -9000000000 AS b, 2.25 AS c, "
                            "'12.5' + 0 AS d, NULL AS g, x'00ff' AS l, ZDMC AS m, ZJM, "
                            "CAST(ZDCode AS INTEGER) AS n, '2026-12-14' AS h from TCode order "
                            "by ZDCode");
    for (const QString& text :
         {typed, QStringLiteral("prTestAnswer"), QStringLiteral("prTestAnswerTwice")}) {
        Variant op(0), sql(text.toStdString());
        std::optional<rpc::DataPacket> packet;
        session().OpenDataPacket(op, sql, packet);
        ASSERT_EQ(op, Variant(1)) << text.toStdString();
        ASSERT_TRUE(packet.has_value());
        // The reference packet comes from the general conversion of an ordinary open of the same
        // text on the session's database.
        const rpc::DataPacket general =
            BuildDataPacket(db::Statement(session().database(), text).open());
        ASSERT_EQ(packet->columns, general.columns) << text.toStdString();
        ASSERT_EQ(packet->rows.size(), general.rows.size()) << text.toStdString();
        for (std::size_t r = 0; r < general.rows.size(); ++r)
            for (std::size_t c = 0; c < general.columns.size(); ++c) {
                const Variant& mine = packet->rows[r][c];
                const Variant& theirs = general.rows[r][c];
                // NaN never equals itself, so a NaN cell only has to be a double that is also NaN.
                if (theirs.isDouble() && std::isnan(theirs.dbl()))
                    EXPECT_TRUE(mine.isDouble() && std::isnan(mine.dbl()));
                else
                    EXPECT_EQ(mine, theirs) << text.toStdString() << " row " << r << " column "
                                            << general.columns[c].name.toStdString();
            }
    }
    // The procedure that read the answered list got its rows.
    Variant op(0), sql("prTestAnswerTwice");
    std::optional<rpc::DataPacket> packet;
    session().OpenDataPacket(op, sql, packet);
    ASSERT_TRUE(packet.has_value());
    ASSERT_EQ(packet->rows.size(), 4u);
    EXPECT_EQ(packet->rows[3][1], Variant(std::int64_t{3}));
}

FLEET_DB_TEST_ENGINES(Session);

TEST(SessionWithoutDatabase, AnswersTheConnectionMessage) {
    db::test::EnsureQtApplication();
    db::ConnectionSettings unreachable;
    unreachable.engine = db::Engine::SQLite;
    // The file lies in a folder that does not exist, so the SQLite connection fails.
    unreachable.sqliteFile = QStringLiteral("/proc/no-such-folder/fleet.db");
    TDBServer session(unreachable);
    EXPECT_FALSE(session.isConnected());
    EXPECT_EQ(TConn::get().ConnectState, StateDisconnected());
    // Every code, known or not, answers -1 with the connection message and leaves the list as it
    // was.
    for (int code : {1, 5, 10, 999}) {
        Variant op(code), list("keep"), ms;
        session.ExecOperation(op, list, ms);
        EXPECT_EQ(op, Variant(-1));
        EXPECT_EQ(ms, Variant(T(MsgConnectionDown())));
        EXPECT_EQ(list, Variant("keep"));
    }
    // Reserving an id has no database to use, so it throws.
    EXPECT_ANY_THROW(session.NextTableId(QStringLiteral("TCar"), true));
}
