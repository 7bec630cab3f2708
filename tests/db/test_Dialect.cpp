// Rewriting of the SQL Server forms, parameter scanning and the call-form parser: pure
// functions on texts.

#include "Dialect.h"
#include "StatementRunner.h"
#include "TestDatabases.h"

#include <gtest/gtest.h>

using namespace fleet::db;
using fleet::db::test::S;

// Checks the SQL text helpers as pure functions, with no database. RewriteSql turns SQL Server
// forms into each engine's dialect. ConvertNamedParameters and ParameterNames find :name markers,
// SplitStatements cuts a script at semicolons, and ParseCallForm reads the "procedure arg, arg"
// call form into a procedure name and typed arguments. Each test walks a table of inputs and
// expected outputs, so a new case is one more row. The recurring edge is text inside quotes, after
// -- or in a :: cast, which must come through untouched.
TEST(Dialect, RewritesTheSqlServerFormsOutsideLiterals) {
    // Each row holds the expected output per engine; a null postgres entry means PostgreSQL must
    // give the SQLite text too, which holds for every row without LIKE.
    struct Case {
        const char16_t* in;
        const char16_t* sqlite;
        const char16_t* postgres; // nullptr: same as SQLite
    };
    // Rows cover dbo. and Isnull outside quotes only, doubled quotes inside literals, and "Delete
    // T" gaining FROM. They also cover a batch without separators getting " ; " before each new
    // statement, texts already in target form, a -- comment left alone, N'' prefixes dropped while
    // a column named a.dbo stays, and LIKE becoming ILIKE with COLLATE on PostgreSQL only. In the
    // second LIKE row the COLLATE lands right after '%', before the || chain.
    const Case cases[] = {
        {u"select * from dbo.TCar where CLPH='dbo.x'", u"select * from TCar where CLPH='dbo.x'",
         nullptr},
        {u"Select Isnull(CodeValue,0) CodeValue from dbo.TDHImage where CodeID='Isnull(1)'",
         u"Select coalesce(CodeValue,0) CodeValue from TDHImage where CodeID='Isnull(1)'", nullptr},
        {u"select 'it''s dbo.x isnull(' , ISNULL (a, 'dbo.') from dbo.T",
         u"select 'it''s dbo.x isnull(' , coalesce (a, 'dbo.') from T", nullptr},
        {u"Delete dbo.TURQX where ZT=2 and URCode=:URCode",
         u"Delete FROM TURQX where ZT=2 and URCode=:URCode", nullptr},
        {u"delete from TUR where ZYID=:ZYID", u"delete from TUR where ZYID=:ZYID", nullptr},
        // One batch without separators, as the authority screen sends it.
        {u"delete TURQX where ZT=1 and URCode='u' update dbo.TLogin set BZ='2' where "
         u"ZYID='u' insert into TURQX(URCode,QXID,TreeState,ZT) VALUES('u','01',2,1) "
         u"delete TUR where ZYID='u'",
         u"delete FROM TURQX where ZT=1 and URCode='u' ; update TLogin set BZ='2' where "
         u"ZYID='u' ; insert into TURQX(URCode,QXID,TreeState,ZT) VALUES('u','01',2,1) ; "
         u"delete FROM TUR where ZYID='u'",
         nullptr},
        {u"insert into T(a) values(1) on conflict (a) do update set b = 1",
         u"insert into T(a) values(1) on conflict (a) do update set b = 1", nullptr},
        {u"with x as (select 1) insert into T select * from x",
         u"with x as (select 1) insert into T select * from x", nullptr},
        {u"select a from T where 'update x' = b -- delete dbo.T isnull(\n",
         u"select a from T where 'update x' = b -- delete dbo.T isnull(\n", nullptr},
        {u"select N'京A', a.dbo from T a", u"select '京A', a.dbo from T a", nullptr},
        {u"select * from TJSY a where JSMC like '%王%' or a.ZJM Like :k",
         u"select * from TJSY a where JSMC like '%王%' or a.ZJM Like :k",
         u"select * from TJSY a where JSMC ILIKE '%王%' COLLATE \"default\" or a.ZJM ILIKE :k "
         u"COLLATE \"default\""},
        {u"select * from T where x not like '%' || :k || '%' or y like upper(b.c)",
         u"select * from T where x not like '%' || :k || '%' or y like upper(b.c)",
         u"select * from T where x not ILIKE '%' COLLATE \"default\" || :k || '%' or y ILIKE "
         u"upper(b.c) COLLATE \"default\""},
        {u"select x::text from T where a=:A", u"select x::text from T where a=:A", nullptr},
    };
    // Both engines are checked for every row, and the input is printed on failure, since the
    // expected text alone does not tell which row failed.
    for (const Case& c : cases) {
        const QString in = S(c.in);
        EXPECT_EQ(RewriteSql(in, Engine::SQLite), S(c.sqlite)) << in.toStdString();
        EXPECT_EQ(RewriteSql(in, Engine::PostgreSQL), S(c.postgres ? c.postgres : c.sqlite))
            << in.toStdString();
    }
}

// In the sample ':x' and ':y' sit in literals, and a::int and '::' are a cast and a quoted text,
// so only :B, :c_1 and :b count; the positional text gets one ? per occurrence, in order.
TEST(Dialect, ParametersAreFoundOutsideLiteralsAndCasts) {
    const QString sql = QStringLiteral(
        "select ':x', a::int from T where b=:B and c = :c_1 and d=:b and e='::' and t=':y'");
    // occurrences keeps one entry per marker as written, so B and b are two entries;
    // ParameterNames answers distinct names, and there b folds into the earlier B, so names
    // compare ignoring case and keep their first spelling.
    const PositionalSql p = ConvertNamedParameters(sql);
    EXPECT_EQ(p.sql, QStringLiteral("select ':x', a::int from T where b=? and c = ? and d=? and "
                                    "e='::' and t=':y'"));
    EXPECT_EQ(p.occurrences,
              (QStringList{QStringLiteral("B"), QStringLiteral("c_1"), QStringLiteral("b")}));
    EXPECT_EQ(ParameterNames(sql), (QStringList{QStringLiteral("B"), QStringLiteral("c_1")}));
}

// Semicolons inside single or double quotes do not split, empty pieces from ";;" and the trailing
// blank are dropped, and each piece is trimmed.
TEST(Dialect, SplitsAtTopLevelSemicolonsOnly) {
    EXPECT_EQ(
        SplitStatements(QStringLiteral("a; 'x;y' ;; \"q;\" ; \n")),
        (QStringList{QStringLiteral("a"), QStringLiteral("'x;y'"), QStringLiteral("\"q;\"")}));
}

// Expected values carry their types: whole numbers as qlonglong, decimals as double, NULL as an
// invalid QVariant, '' as an empty QString, a doubled quote as one quote; dbo. and a trailing
// semicolon are removed from the procedure name.
TEST(CallForm, ParsesNamesQuotedTextsNumbersAndSpacing) {
    struct Case {
        const char16_t* text;
        const char16_t* procedure;
        QVariantList values; // literal values; a QString starting with ':' is a parameter
    };
    auto P = [](const char* name) { return QVariant(QString::fromLatin1(name)); };
    const Case cases[] = {
        {u"prTCodeAdd  :OPZT,:ZDCode,:LB", u"prTCodeAdd", {P(":OPZT"), P(":ZDCode"), P(":LB")}},
        {u"  prTCLSQ_Add :CLLX, :CLXH  ", u"prTCLSQ_Add", {P(":CLLX"), P(":CLXH")}},
        {u"prTDW_Sel '京A'", u"prTDW_Sel", {S(u"京A")}},
        {u"prTGetCombox_Sel 2,'a,b' , ''",
         u"prTGetCombox_Sel",
         {qlonglong(2), QStringLiteral("a,b"), QString()}},
        {u"prX 'O''Brien' , -1.5 ,  -3,NULL, 'x'';y'",
         u"prX",
         {QStringLiteral("O'Brien"), -1.5, qlonglong(-3), QVariant(), QStringLiteral("x';y")}},
        {u"prTAuthItems", u"prTAuthItems", {}},
        {u"dbo.PrTableID_Sel :Field,:ZT;", u"PrTableID_Sel", {P(":Field"), P(":ZT")}},
    };
    for (const Case& c : cases) {
        const auto call = ParseCallForm(S(c.text));
        ASSERT_TRUE(call.has_value()) << S(c.text).toStdString();
        EXPECT_EQ(call->procedure, S(c.procedure));
        ASSERT_EQ(call->arguments.size(), size_t(c.values.size())) << S(c.text).toStdString();
        for (qsizetype i = 0; i < c.values.size(); ++i) {
            const CallArgument& a = call->arguments[size_t(i)];
            const QVariant& want = c.values[i];
            // An expected QString starting with ':' names a parameter, so the argument's name is
            // compared with the colon put back; anything else must be a literal, and its metatype
            // is checked besides its value so the number types are pinned.
            if (want.metaType().id() == QMetaType::QString &&
                want.toString().startsWith(QLatin1Char(':'))) {
                EXPECT_EQ(QLatin1Char(':') + a.name, want.toString());
            } else {
                EXPECT_FALSE(a.isParameter());
                EXPECT_EQ(a.value, want) << S(c.text).toStdString() << " #" << i;
                EXPECT_EQ(a.value.metaType(), want.metaType()) << S(c.text).toStdString();
            }
        }
    }
}

// Each text breaks one rule of the call form: an unclosed quote, arguments without commas, a bare
// word, parentheses, a trailing or leading comma, a comment, a number ending in a dot, a lone
// colon, empty or blank text, or a number before the name. Each must give no call at all.
TEST(CallForm, OtherShapesAreNotCalls) {
    for (const char16_t* text :
         {u"select * from T", u"prX 'abc", u"prX :a :b", u"prX a", u"prX(1)", u"prX 1,", u"prX 1 2",
          u"prX --1", u"prX 1.", u"prX :", u"", u"  ", u"1 prX", u"prX ,1"})
        EXPECT_FALSE(ParseCallForm(S(text)).has_value()) << S(text).toStdString();
}
