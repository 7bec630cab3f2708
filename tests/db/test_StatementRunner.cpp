// The statement runner on both engines: binding, dialect at run time, procedures in
// call form, batches, read-only enforcement and the engine's error texts.

#include "MiniSchema.h"
#include "Procedures.h"
#include "StatementRunner.h"
#include "TestDatabases.h"
#include "Transaction.h"

#include <QDateTime>
#include <QSqlField>
#include <QSqlRecord>

#include <cmath>
#include <stdexcept>

using namespace fleet::db;
using namespace fleet::db::test;

namespace {

// Each test starts from the mini schema plus three TCode rows: 01 and 02 with LB 'DW', and 03 with
// LB 'BM'. Several tests depend on that, for example every count() == 3 check and the two DW rows
// returned by the code lookup.
class StatementTest : public DbTest {
protected:
    void SetUpDatabase() override {
        Migrate(db(), kMiniMigrations);
        // One Statement inserts all three rows. Every parameter is rebound before each exec(), so
        // no row takes a value left over from the row before it.
        Statement insert(db(), QStringLiteral("insert into dbo.TCode(ZDCode,LB,ZDMC,ZJM) "
                                              "values(:ZDCode,:LB,:ZDMC,:ZJM)"));
        for (const auto& [code, lb, name] : {std::tuple{u"01", u"DW", u"Abc京"},
                                             {u"02", u"DW", u"第二单位"},
                                             {u"03", u"BM", u"部门"}}) {
            insert.bind(QStringLiteral("ZDCode"), S(code));
            insert.bind(QStringLiteral("LB"), S(lb));
            insert.bind(QStringLiteral("ZDMC"), S(name));
            insert.bind(QStringLiteral("ZJM"), QString());
            insert.exec();
        }
    }
    // `where` is appended to the query text exactly as given, so callers pass the whole clause,
    // including the word "where". With the empty default, every row is counted. The count is read
    // from row 0, column 0 of the result.
    int count(const QString& where = QString()) {
        Statement st(db(), QStringLiteral("select Count(*) from dbo.TCode ") + where);
        return st.open().value(0, 0).toInt();
    }
};

// Returns one row per argument (position, value, connection user id), then one extra row. In that
// row, Value is the argument looked up by the name ALPHA and User is the text of the argument
// named beta, which shows whether name lookup ignores case. Five arguments therefore give six
// rows.
ResultSet EchoArguments(ProcedureContext& ctx) {
    ResultSet r({QStringLiteral("Position"), QStringLiteral("Value"), QStringLiteral("User")});
    for (int i = 0; i < ctx.argumentCount(); ++i)
        r.addRow({i, ctx.arg(i), ctx.userId});
    r.addRow({QStringLiteral("byName"), ctx.arg(u"ALPHA"), ctx.text(u"beta")});
    return r;
}

// Runs its own Statement on the procedure's connection and binds the first argument to LB. The
// Chinese column aliases must reach the caller unchanged, as the read-only test checks.
ResultSet SelectCodes(ProcedureContext& ctx) {
    Statement st(ctx.db, QStringLiteral("select ZDCode 编号, ZDMC 名称 from dbo.TCode where "
                                        "LB=:LB order by ZDCode"));
    st.bind(QStringLiteral("LB"), ctx.arg(0));
    return st.open();
}

// The insert runs before the mode is checked, so passing "fail" as the second argument shows
// whether the runner undoes a procedure's writes when it throws. On success, the answer row holds
// "1" in column 0 and the code in column 1.
ResultSet InsertCode(ProcedureContext& ctx) {
    Statement st(ctx.db, QStringLiteral("insert into TCode(ZDCode,LB,ZDMC) values(:C,'DW','x')"));
    st.bind(QStringLiteral("C"), ctx.arg(0));
    st.exec();
    if (ctx.text(1) == QLatin1String("fail")) throw std::runtime_error("boom after insert");
    return StatusAnswer(QStringLiteral("1"), ctx.text(0), QStringLiteral("ok"));
}

const ProcedureRegistrar kEcho(QStringLiteral("prTestEcho"), EchoArguments,
                               ProcedureAccess::ReadOnly);
const ProcedureRegistrar kRead(QStringLiteral("prTestCode_Sel"), SelectCodes,
                               ProcedureAccess::ReadOnly);
// No access is given here, and the read-only case table expects isReadOnly() to be false for calls
// to this procedure.
const ProcedureRegistrar kWrite(QStringLiteral("prTestCode_Add"), InsertCode);
// Registered as reading but writes: the engine's read-only guard must stop it.
const ProcedureRegistrar kLiar(QStringLiteral("prTestLiar_Sel"), InsertCode,
                               ProcedureAccess::ReadOnly);

} // namespace

// The parameter names differ in case between the SQL and bind(), yet they still match. ZJM is left
// unbound, so it is stored as NULL and Isnull turns it into '无'. An unknown name is rejected by
// bind() itself, and the statement can still run afterwards.
TEST_P(StatementTest, NamedParametersIgnoreCaseUnboundAreNullColumnsKeepSpelling) {
    Statement ins(db(), QStringLiteral("insert into dbo.TCode(ZDCode,LB,ZDMC,ZJM) "
                                       "values(:zdcode,:Lb,:Zdmc,:zjm)"));
    ins.bind(QStringLiteral("ZDCODE"), QStringLiteral("09"));
    ins.bind(QStringLiteral("lb"), QStringLiteral("DW"));
    ins.bind(QStringLiteral("ZDMC"), fleet::Variant("名字"));
    EXPECT_THROW(ins.bind(QStringLiteral("Nope"), 1), DbError);
    EXPECT_EQ(ins.exec(), 1);

    Statement sel(db(), QStringLiteral("select ZDMC 字典名称, Isnull(ZJM,'无') ZJM, zdCode "
                                       "from dbo.TCode where ZDCode=:c"));
    sel.bind(QStringLiteral("C"), QStringLiteral("09"));
    const ResultSet rs = sel.open();
    // Column names keep the spelling written in the select list, such as the alias and 'zdCode' as
    // typed, not the table's 'ZDCode'. Lookups by name ignore case, as the three value() calls
    // below show.
    EXPECT_EQ(rs.columnNames(),
              (QStringList{S(u"字典名称"), QStringLiteral("ZJM"), QStringLiteral("zdCode")}));
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.value(0, u"字典名称").toString(), S(u"名字"));
    EXPECT_EQ(rs.value(0, u"zjm").toString(), S(u"无"));
    EXPECT_EQ(rs.value(0, u"ZDCODE").toString(), QStringLiteral("09"));
}

// Each distinct name is listed once, in order of first appearance, and names match ignoring case,
// so :B is the same parameter as :b. The ':a' inside quotes is a literal, not a parameter.
// Position 0 is therefore b ('DW') and position 1 is a ('02'). Only row 02 satisfies LB='DW' and
// ZDCode='02', and no row has ZDMC 'DW', so one row comes back.
TEST_P(StatementTest, PositionalBindingFollowsFirstAppearance) {
    Statement st(db(), QStringLiteral("select ZDCode from TCode where (LB=:b and ZDCode=:a) or "
                                      "(ZDMC=:B and ':a'<>'') order by ZDCode"));
    EXPECT_EQ(st.parameterNames(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    st.bindPositional(0, QStringLiteral("DW"));
    st.bindPositional(1, QStringLiteral("02"));
    // There are only two distinct parameters, so position 2 is out of range and is refused when
    // binding.
    EXPECT_THROW(st.bindPositional(2, QStringLiteral("x")), DbError);
    const ResultSet rs = st.open();
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.value(0, 0).toString(), QStringLiteral("02"));
}

// Equality, LIKE and NOT LIKE ignore the case of ASCII letters on both engines. 'ABC京' equals the
// stored 'Abc京', '%bC%' together with LB 'dw' matches only row 01, and NOT LIKE '%BC%' leaves the
// other two rows.
TEST_P(StatementTest, NamesCompareAndMatchIgnoringAsciiCase) {
    EXPECT_EQ(count(QStringLiteral("where ZDMC = 'ABC京'")), 1);
    EXPECT_EQ(count(QStringLiteral("where ZDMC like '%bC%' and LB = 'dw'")), 1);
    EXPECT_EQ(count(QStringLiteral("where ZDMC not like '%BC%'")), 2);
}

// A text that starts with a registered name, matched ignoring case, followed by comma-separated
// arguments is a call, and procedureName() gives the registered spelling. The literals arrive
// typed: 'x''y' with its doubled quote unescaped, -2.5 as a double and 7 as a qlonglong. Bound
// names reach the procedure too.
TEST_P(StatementTest, CallFormRunsTheProcedureWithValuesNamesAndUser) {
    db().setUserId(QStringLiteral("1001"));
    Statement st(db(), QStringLiteral("prtestecho  :Alpha,:BETA, 'x''y', -2.5 ,7"));
    ASSERT_TRUE(st.isCallForm());
    EXPECT_EQ(st.procedureName(), QStringLiteral("prTestEcho"));
    st.bind(QStringLiteral("alpha"), 11);
    st.bind(QStringLiteral("beta"), QStringLiteral(" b "));
    const ResultSet rs = st.open();
    ASSERT_EQ(rs.rowCount(), 6);
    EXPECT_EQ(rs.value(0, u"value"), QVariant(11));
    EXPECT_EQ(rs.value(1, u"value"), QVariant(QStringLiteral(" b ")));
    EXPECT_EQ(rs.value(2, u"value"), QVariant(QStringLiteral("x'y")));
    EXPECT_EQ(rs.value(3, u"value"), QVariant(-2.5));
    EXPECT_EQ(rs.value(4, u"value"), QVariant(qlonglong(7)));
    EXPECT_EQ(rs.value(0, u"user").toString(), QStringLiteral("1001"));
    // In the by-name row, ALPHA finds the value bound to :Alpha. text() gives "b" for the bound "
    // b ", while arg() in row 1 kept the spaces.
    EXPECT_EQ(rs.value(5, u"value"), QVariant(11));
    EXPECT_EQ(rs.value(5, u"user").toString(), QStringLiteral("b"));

    // Positional binding reaches the procedure's parameters too (operation 200).
    Statement pos(db(), QStringLiteral("prTestEcho :Alpha,:Beta"));
    // Only position 1 (Beta) is bound. Row 1, column 1 is the Value column of the echo row for
    // that argument.
    pos.bindPositional(1, QStringLiteral("second"));
    EXPECT_EQ(pos.open().value(1, 1).toString(), QStringLiteral("second"));

    // A name that is no registered procedure is SQL (and fails as such).
    Statement unknown(db(), QStringLiteral("prNoSuchProc 'x'"));
    // The name is not registered, so the text is sent to the engine as ordinary SQL, and the
    // engine rejects it.
    EXPECT_FALSE(unknown.isCallForm());
    EXPECT_THROW(unknown.open(), DbError);
}

// The DbError carries the procedure's exception text unchanged, and the row inserted before the
// throw is gone. This shows the call runs in a unit of its own that is undone when the call fails.
TEST_P(StatementTest, ProcedureFailureRollsBackItsWritesAndCarriesTheMessage) {
    Statement st(db(), QStringLiteral("prTestCode_Add :Code,:Mode"));
    st.bind(QStringLiteral("Code"), QStringLiteral("50"));
    st.bind(QStringLiteral("Mode"), QStringLiteral("fail"));
    try {
        st.exec();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_STREQ(e.what(), "boom after insert");
    }
    EXPECT_EQ(count(QStringLiteral("where ZDCode='50'")), 0);
    // Only Mode is rebound. Code keeps "50" from the earlier bind, so bindings stay on a Statement
    // between runs.
    st.bind(QStringLiteral("Mode"), QStringLiteral("ok"));
    const ResultSet answer = st.open();
    EXPECT_EQ(answer.value(0, 0).toString(), QStringLiteral("1"));
    EXPECT_EQ(answer.value(0, 1).toString(), QStringLiteral("50"));
    EXPECT_EQ(count(QStringLiteral("where ZDCode='50'")), 1);
}

// The engine's own message is passed through: it names the missing table (in any case), and for
// the duplicate of seeded code '01' it mentions "unique".
TEST_P(StatementTest, ErrorsCarryTheEnginesMessage) {
    Statement st(db(), QStringLiteral("select * from dbo.NoSuchTable"));
    try {
        st.open();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("nosuchtable"),
                                                         Qt::CaseInsensitive))
            << e.what();
    }
    Statement dup(db(), QStringLiteral("insert into TCode(ZDCode) values('01')"));
    try {
        dup.exec();
        FAIL() << "no error";
    } catch (const DbError& e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_TRUE(message.contains(QStringLiteral("unique"), Qt::CaseInsensitive)) << e.what();
    }
}

// Statements with no separator between them run in order. The delete removes 03, the update
// touches the two DW rows (01 and 02), and the insert adds 04. In the second batch, the delete of
// 04 succeeds, but the insert of the existing '01' then fails, and the whole batch is undone, so
// 04 is still there.
TEST_P(StatementTest, BatchWithoutSeparatorsRunsWholeOrNotAtAll) {
    Statement ok(db(), QStringLiteral("delete TCode where ZDCode='03' update dbo.TCode set "
                                      "ZJM='z' where LB='DW' insert into TCode(ZDCode,LB) "
                                      "VALUES('04','BM')"));
    ok.exec();
    EXPECT_EQ(count(QStringLiteral("where ZDCode='03'")), 0);
    EXPECT_EQ(count(QStringLiteral("where ZJM='z'")), 2);
    EXPECT_EQ(count(QStringLiteral("where ZDCode='04'")), 1);

    Statement broken(db(), QStringLiteral("delete TCode where ZDCode='04' insert into "
                                          "TCode(ZDCode) VALUES('01')"));
    EXPECT_THROW(broken.exec(), DbError);
    EXPECT_EQ(count(QStringLiteral("where ZDCode='04'")), 1);
}

// Whether a text is read-only is judged from the text itself. A ':x' inside quotes and several
// selects separated by semicolons still count as reading. Any write anywhere makes the text a
// writer, including one after a select, one inside a WITH, and a commit. Calls follow their
// registered access.
TEST_P(StatementTest, ReadOnlyRefusesEveryWriteAndLetsQueriesPass) {
    struct Case {
        const char* text;
        bool readOnly;
    };
    const Case cases[] = {
        {"select * from dbo.TCode where ZDMC like '%a%'", true},
        {"select ':x' a, count(*) from TCode; select 1", true},
        {"delete dbo.TCode where ZDCode='01'", false},
        {"insert into TCode(ZDCode) values('99')", false},
        {"update TCode set ZDMC='x'", false},
        {"select 1 from TCode; delete from TCode", false},
        {"with x as (select 1 a) insert into TCode(ZDCode) select '98' from x", false},
        {"commit; delete from TCode", false},
        {"prTestCode_Sel 'DW'", true},
        {"prTestCode_Add '97','ok'", false},
    };
    for (const Case& c : cases) {
        Statement st(db(), QString::fromLatin1(c.text));
        EXPECT_EQ(st.isReadOnly(), c.readOnly) << c.text;
        if (c.readOnly)
            EXPECT_NO_THROW(st.openReadOnly()) << c.text;
        else
            EXPECT_THROW(st.openReadOnly(), DbError) << c.text;
        // The table still has its three rows after every case, so refused writes never take
        // effect.
        EXPECT_EQ(count(), 3) << c.text;
    }
    Statement sel(db(), QStringLiteral("prTestCode_Sel :LB"));
    sel.bindPositional(0, QStringLiteral("DW"));
    const ResultSet rs = sel.openReadOnly();
    // The aliases set inside the procedure come back as the result's column names, and there are
    // two DW rows.
    EXPECT_EQ(rs.columnNames(), (QStringList{S(u"编号"), S(u"名称")}));
    EXPECT_EQ(rs.rowCount(), 2);

    // A procedure that claims to read but writes is stopped by the engine.
    Statement liar(db(), QStringLiteral("prTestLiar_Sel '96','ok'"));
    // isReadOnly() trusts the registered access. Only the engine's guard stops the insert inside,
    // and no row is added.
    EXPECT_TRUE(liar.isReadOnly());
    EXPECT_THROW(liar.openReadOnly(), DbError);
    EXPECT_EQ(count(), 3);
    // The guard ends with the statement.
    Statement(db(), QStringLiteral("insert into TCode(ZDCode) values('95')")).exec();
    EXPECT_EQ(count(), 4);
}

// The connection keeps each text parsed and prepared for the next Statement of the same text:
// bindings must not carry over, the same text may run inside its own rows, a text pushed out
// of the cache and a table made anew must still be read right.
TEST_P(StatementTest, RepeatedTextsKeepTheirOwnBindingsAndSeeSchemaChanges) {
    // :C appears twice but is one parameter, so one bind sets both uses. When it is unbound, `:C
    // is null` is true for every row, which gives 3.
    const QString byCode = QStringLiteral("select ZDMC from TCode where ZDCode = :C or :C is null");
    Statement first(db(), byCode);
    first.bind(QStringLiteral("C"), QStringLiteral("02"));
    EXPECT_EQ(first.open().rowCount(), 1);
    // This Statement has the same text as `first`, but it must not see first's "02".
    Statement unbound(db(), byCode);
    EXPECT_EQ(unbound.open().rowCount(), 3) << "an unbound parameter is NULL";

    // The same text again from inside its own rows.
    struct Nested : RowSink {
        Database& db;
        QString text;
        QStringList seen;
        Nested(Database& d, QString t) : db(d), text(std::move(t)) {}
        void columns(const std::vector<Column>&) override {}
        // Runs the same text while the outer statement is still handing out its rows, bound to
        // "03". It records the outer value and the inner value joined by a slash.
        void row(const ResultRow& row) override {
            Statement again(db, text);
            again.bind(QStringLiteral("C"), QStringLiteral("03"));
            seen.append(row.value(0).toString() + QLatin1Char('/') +
                        again.open().value(0, 0).toString());
        }
    } nested(db(), QStringLiteral("select ZDMC from TCode where ZDCode = :C"));
    // The outer statement, bound to 01, gives one row ('Abc京'), and the inner statement, bound to
    // 03, gives '部门'. So exactly one "outer/inner" entry is expected.
    Statement outer(db(), nested.text);
    outer.bind(QStringLiteral("C"), QStringLiteral("01"));
    outer.openReadOnly(nested);
    EXPECT_EQ(nested.seen, QStringList{S(u"Abc京/部门")});

    // This builds 100 different texts to push byCode out of the cache. The number is formatted
    // without a leading zero ('1', '2', ...), so it never equals '01' to '03', and every count
    // stays 3.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(count(QStringLiteral("where ZDCode <> '%1'").arg(i)), 3);
    EXPECT_EQ(Statement(db(), byCode).open().rowCount(), 3);

    // execRaw changes the schema without going through Statement. The same "select *" text must
    // then return the new table's two columns, not the single column of the dropped table.
    db().execRaw(QStringLiteral("CREATE TABLE TOther (A INTEGER)"));
    const QString other = QStringLiteral("select * from TOther");
    EXPECT_EQ(Statement(db(), other).open().columnCount(), 1);
    db().execRaw(QStringLiteral("DROP TABLE TOther"));
    db().execRaw(QStringLiteral("CREATE TABLE TOther (B TEXT, C TEXT)"));
    Statement(db(), QStringLiteral("insert into TOther values ('x', 'y')")).exec();
    const ResultSet rows = Statement(db(), other).open();
    EXPECT_EQ(rows.columnCount(), 2);
    EXPECT_EQ(rows.value(0, u"c").toString(), QStringLiteral("y"));
}

// Rows are read straight from the engine (SQLite's C API, libpq): every value is what the Qt
// driver gives for it, type and value, the rare kinds included.
TEST_P(StatementTest, ValuesReadStraightFromTheEngineAreThoseOfTheQtDriver) {
    // SQLite gets a shorter expression list than PostgreSQL.
    const bool pg = engine() == Engine::PostgreSQL;
    const QStringList expressions =
        pg ? QStringList{QStringLiteral("CAST(1 AS smallint)"),
                         QStringLiteral("CAST(-2 AS integer)"),
                         QStringLiteral("CAST(-9000000000 AS bigint)"),
                         QStringLiteral("CAST(9000000000 AS bigint)"),
                         QStringLiteral("CAST(1.5 AS real)"),
                         QStringLiteral("CAST(2.25 AS double precision)"),
                         QStringLiteral("CAST(-0.1 AS double precision)"),
                         QStringLiteral("CAST('NaN' AS double precision)"),
                         QStringLiteral("CAST('-Infinity' AS double precision)"),
                         QStringLiteral("CAST(12.345 AS numeric(18,3))"),
                         QStringLiteral("CAST(1e30 AS double precision)"),
                         QStringLiteral("true"),
                         QStringLiteral("CAST('京A·1234' AS text)"),
                         QStringLiteral("CAST('x' AS char(3))"),
                         QStringLiteral("CAST(NULL AS text)"),
                         QStringLiteral("CAST(NULL AS integer)"),
                         QStringLiteral("CAST(NULL AS date)"),
                         QStringLiteral("DATE '2026-12-14'"),
                         QStringLiteral("TIMESTAMP '2026-12-14 10:20:30'"),
                         QStringLiteral("TIMESTAMP '2026-12-14 10:20:30.9996'"),
                         QStringLiteral("TIMESTAMPTZ '2026-12-14 10:20:30+08'"),
                         QStringLiteral("TIME '10:20:30'"),
                         QStringLiteral("CAST('\\x00ff41' AS bytea)"),
                         QStringLiteral("CAST('{\"a\": 1}' AS json)"),
                         QStringLiteral("INTERVAL '1 day'"),
                         QStringLiteral("ZDMC"),
                         QStringLiteral("Count(*) OVER ()")}
           : QStringList{QStringLiteral("1"),    QStringLiteral("-9000000000"),
                         QStringLiteral("2.5"),  QStringLiteral("'京A·1234'"),
                         QStringLiteral("NULL"), QStringLiteral("x'00ff41'"),
                         QStringLiteral("ZDMC"), QStringLiteral("Count(*) OVER ()")};
    QStringList columns;
    // Each expression is aliased c0, c1, and so on, so both readers see plain column names.
    for (qsizetype i = 0; i < expressions.size(); ++i)
        columns.append(QStringLiteral("%1 AS c%2").arg(expressions[i]).arg(i));
    // Selecting from TCode repeats every expression once per row, giving three rows. ZDMC and the
    // window count are the only columns that read the table itself.
    const QString sql = QStringLiteral("select ") + columns.join(QStringLiteral(", ")) +
                        QStringLiteral(" from TCode order by ZDCode");

    const ResultSet ours = Statement(db(), sql).open();
    // The same SQL runs through the Qt driver on the same connection, read forward-only, to serve
    // as the reference.
    QSqlQuery qt(db().sql());
    qt.setForwardOnly(true);
    ASSERT_TRUE(qt.exec(sql)) << qt.lastError().text().toStdString();
    int row = 0;
    for (; qt.next(); ++row) {
        ASSERT_LT(row, ours.rowCount());
        for (int c = 0; c < expressions.size(); ++c) {
            // Meta type and nullness are compared first, then the value. NaN never equals itself,
            // so it is checked with isnan. Date-times are compared as ISO text with milliseconds.
            const QVariant mine = ours.value(row, c), theirs = qt.value(c);
            const std::string what = expressions[c].toStdString();
            EXPECT_EQ(mine.metaType(), theirs.metaType()) << what;
            EXPECT_EQ(mine.isNull(), theirs.isNull()) << what;
            if (theirs.typeId() == QMetaType::Double && std::isnan(theirs.toDouble()))
                EXPECT_TRUE(std::isnan(mine.toDouble())) << what;
            else if (theirs.typeId() == QMetaType::QDateTime)
                EXPECT_EQ(mine.toDateTime().toString(Qt::ISODateWithMs),
                          theirs.toDateTime().toString(Qt::ISODateWithMs))
                    << what;
            else
                EXPECT_EQ(mine, theirs) << what;
        }
        // The result's column types are the driver's too.
        if (row == 0)
            for (int c = 0; c < expressions.size(); ++c)
                EXPECT_EQ(ours.columns[std::size_t(c)].type, qt.record().field(c).metaType())
                    << expressions[c].toStdString();
    }
    // Both readers must give exactly the three TCode rows.
    EXPECT_EQ(row, 3);
    EXPECT_EQ(ours.rowCount(), 3);
}

// A statement run from inside the rows of another reads while the outer one still has rows
// to give: the outer rows all come, each once (PostgreSQL reads them one at a time).
TEST_P(StatementTest, AStatementRunFromARowLeavesTheOuterRowsWhole) {
    // For each outer row, this opens its own Transaction and counts the codes up to and including
    // the current one, giving 01 → 1, 02 → 2 and 03 → 3. The expected list requires each outer row
    // once, in order.
    struct Nested : RowSink {
        Database& db;
        QStringList seen;
        explicit Nested(Database& d) : db(d) {}
        void columns(const std::vector<Column>&) override {}
        void row(const ResultRow& row) override {
            // A transaction and a statement of its own, as a procedure would run.
            Transaction inner(db);
            Statement again(db, QStringLiteral("select Count(*) from TCode where ZDCode <= :C"));
            // The QVariant from the outer row is bound directly as the parameter value.
            again.bind(QStringLiteral("C"), row.value(0));
            seen.append(row.value(0).toString() + QLatin1Char('/') +
                        again.open().value(0, 0).toString());
            inner.commit();
        }
    } nested(db());
    Statement outer(db(), QStringLiteral("select ZDCode from TCode order by ZDCode"));
    outer.openReadOnly(nested);
    EXPECT_EQ(nested.seen, (QStringList{QStringLiteral("01/1"), QStringLiteral("02/2"),
                                        QStringLiteral("03/3")}));
}

// A reader that gives up midway (an answer past its limit) leaves the connection ready for
// the next statement and transaction; the rows it did not want are not all read first.
TEST_P(StatementTest, AReadGivenUpMidwayLeavesTheConnectionReady) {
    // Throws on the tenth row, so the sink never receives an eleventh.
    struct Enough : RowSink {
        int rows = 0;
        void columns(const std::vector<Column>&) override {}
        void row(const ResultRow&) override {
            if (++rows == 10) throw LimitError(QStringLiteral("enough"));
        }
    };
    // Three million generated rows, so reading them all before the sink saw the first ten would be
    // slow.
    const QString many =
        engine() == Engine::PostgreSQL
            ? QStringLiteral("select i, md5(i::text) from generate_series(1, 3000000) i")
            : QStringLiteral("with recursive r(i) as (select 1 union all select i + 1 from r "
                             "where i < 3000000) select i, hex(i) from r");
    // Three rounds show that a read given up midway leaves nothing behind. Each round must still
    // count the table and commit an update. The same row is updated each time, so exactly one row
    // ends up with ZJM 'x'.
    for (int round = 0; round < 3; ++round) {
        Enough enough;
        Statement st(db(), many);
        // The sink's LimitError comes out of openReadOnly() as itself, not as a DbError.
        EXPECT_THROW(st.openReadOnly(enough), LimitError);
        EXPECT_EQ(enough.rows, 10);
        EXPECT_EQ(count(), 3);
        Transaction tx(db());
        Statement(db(), QStringLiteral("update TCode set ZJM = 'x' where ZDCode = '01'")).exec();
        tx.commit();
    }
    EXPECT_EQ(count(QStringLiteral("where ZJM = 'x'")), 1);
}

FLEET_DB_TEST_ENGINES(StatementTest);
