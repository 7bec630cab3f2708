// The rights functions and FunSex, called the way the lookups call them.

#include "MiniSchema.h"
#include "StatementRunner.h"
#include "TableFunctions.h"
#include "TestDatabases.h"

using namespace fleet::db;
using namespace fleet::db::test;

namespace {

// Installs the rights functions and FunSex on the connection, then seeds three DW units, three BM
// departments, four logins and the TURSel rows. The cases below expect '1000' and 'boss', the two
// logins with BZ '1', to get a single NULL row meaning every unit.
class TableFunctionTest : public DbTest {
protected:
    void SetUpDatabase() override {
        Migrate(db(), kMiniMigrations);
        InstallTableFunctions(db().sql(), engine());
        // One Statement holds the three inserts, separated by semicolons, and runs them as a
        // single batch.
        Statement(db(),
                  QStringLiteral("insert into TCode(ZDCode,LB,ZDMC) values ('D1','DW','一厂'),"
                                 "('D2','DW','二厂'),('D3','DW','三厂'),('B1','BM','甲'),"
                                 "('B2','BM','乙'),('B3','BM','丙');"
                                 "insert into TLogin(ZYID,BZ) values ('1000','1'),('u1','3'),"
                                 "('boss','1'),('nobody','3');"
                                 "insert into TURSel(ZYID,BMID,BMID1) values ('u1','D1','B1'),"
                                 "('u1','D1','B2'),('u1','D2','B3'),"
                                 "('nobody',NULL,NULL)"))
            .exec();
    }
    /// Column `column` of every row of `sql`, NULL shown as "*". Lookups reach the server
    /// as ResultData, which runs only read-only statements.
    QStringList column(const QString& sql, int column = 0) {
        // Uses openReadOnly(), so each function call has to pass the read-only check. The output
        // is sorted, so the order a function returns rows in does not matter, and duplicate rows
        // are kept.
        const ResultSet rs = Statement(db(), sql).openReadOnly();
        QStringList out;
        for (const QVariantList& row : rs.rows)
            out.append(row[column].isNull() ? QStringLiteral("*") : row[column].toString());
        out.sort();
        return out;
    }
};

} // namespace

// u1's three TURSel rows give units D1 and D2, with D1 listed once although it appears twice,
// along with three departments and three unit/department pairs. The administrators get one NULL
// row, shown as "*". 'nobody', whose TURSel row is all NULL, and the empty user both get nothing.
TEST_P(TableFunctionTest, RightsFollowTURSelAndAdministratorsSeeAll) {
    struct Case {
        const char* user;
        QStringList units, departments, pairs;
    };
    const QStringList all{QStringLiteral("*")};
    const Case cases[] = {
        {"u1",
         {QStringLiteral("D1"), QStringLiteral("D2")},
         {QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3")},
         {QStringLiteral("D1/B1"), QStringLiteral("D1/B2"), QStringLiteral("D2/B3")}},
        {"1000", all, all, {QStringLiteral("*/*")}},
        {"boss", all, all, {QStringLiteral("*/*")}},
        {"nobody", {}, {}, {}},
        {"", {}, {}, {}},
    };
    for (const Case& c : cases) {
        const QString u = QString::fromLatin1(c.user);
        EXPECT_EQ(column(QStringLiteral("select DWID from dbo.FunIsdwSee('%1')").arg(u)), c.units)
            << c.user;
        EXPECT_EQ(column(QStringLiteral("select * from dbo.FunIsbmSee('%1') y").arg(u)),
                  c.departments)
            << c.user;
        // `||` joins the two columns. Isnull makes a NULL unit or department visible as "*"
        // instead of turning the whole result NULL.
        EXPECT_EQ(column(QStringLiteral("select Isnull(DWID,'*') || '/' || Isnull(BMID,'*') "
                                        "from dbo.FunIsdwNew('%1')")
                             .arg(u)),
                  c.pairs)
            << c.user;
    }
}

// `or z.DWID is null` lets an administrator's single NULL row match every unit, so '1000' sees D1
// to D3, while u1 sees only the units in its rights.
TEST_P(TableFunctionTest, LookupJoinsFilterByTheUsersUnits) {
    // The unit lookup of the dialogs, as the client sends it.
    const QString lookup = QStringLiteral(
        "select ZDMC 字典名称,ZJM 助记码,ZDCode from dbo.TCode b  inner join "
        "dbo.FunIsdwSee('%1') z on b.ZDCode=z.DWID  or z.DWID is null where LB='DW'");
    EXPECT_EQ(column(lookup.arg(QStringLiteral("u1")), 2),
              (QStringList{QStringLiteral("D1"), QStringLiteral("D2")}));
    EXPECT_EQ(column(lookup.arg(QStringLiteral("1000")), 2),
              (QStringList{QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("D3")}));
    // Every unit is paired with every department, then filtered to u1's pairs. D1 appears twice
    // (B1 and B2) and D2 once (B3).
    const QString pairs = QStringLiteral(
        "select a.ZDCode from dbo.TCode a inner join dbo.TCode b on b.LB='BM' inner join "
        "dbo.FunIsdwNew('u1') z on (a.ZDCode=z.DWID and b.ZDCode=z.BMID or z.DWID is null) "
        "where a.LB='DW'");
    EXPECT_EQ(column(pairs),
              (QStringList{QStringLiteral("D1"), QStringLiteral("D1"), QStringLiteral("D2")}));
}

// Codes 1 and 2 get names. Code 0 and NULL both give an empty string through toString(). The text
// arguments '2' and ' 1 ' are accepted too, but only the first result is checked.
TEST_P(TableFunctionTest, FunSexNamesTheCode) {
    Statement(db(), QStringLiteral("insert into TJSY(JSCode,JSMC,Sex) values ('1','a',1),"
                                   "('2','b',2),('3','c',0),('4','d',NULL)"))
        .exec();
    const ResultSet rs = Statement(db(), QStringLiteral("select JSMC, dbo.FunSex(Sex) 性别 from "
                                                        "dbo.TJSY order by JSCode"))
                             .open();
    EXPECT_EQ(rs.columnNames(), (QStringList{QStringLiteral("JSMC"), S(u"性别")}));
    const QStringList expected{S(u"男"), S(u"女"), QString(), QString()};
    ASSERT_EQ(rs.rowCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rs.value(i, 1).toString(), expected[i]) << i;
    EXPECT_EQ(
        Statement(db(), QStringLiteral("select FunSex('2'), FunSex(' 1 ')")).open().value(0, 0),
        QVariant(S(u"女")));
}

FLEET_DB_TEST_ENGINES(TableFunctionTest);
