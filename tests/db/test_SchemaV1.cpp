// Schema version 1 applied to real engines: a fresh SQLite file always, a fresh PostgreSQL
// database when FLEET_TEST_PG is set (TestDatabases.h).

#include "Migrations.h"
#include "SchemaV1.h"
#include "TestDatabases.h"
#include "Transaction.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <map>
#include <optional>
#include <string_view>

namespace {

using fleet::db::DbError;
using fleet::db::Engine;
using fleet::db::Transaction;
using namespace fleet::db::schema;

// Applies schema version 1 to a real engine and checks it through plain QSqlQuery calls. The
// checks cover the tables and columns the client statements name, a failed apply leaving no table,
// the runner applying it once, each foreign key's delete rule, owner deletes removing only their
// owned rows, case-insensitive unique code and name keys, and the clients' statements with their
// row counts. Probe runs single statements, and RowMaker builds rows from the Table declarations,
// parents first. The fixture keeps a Probe on db()'s connection. The last two tests read the
// declarations alone, with no database.
QString L1(const char* text) {
    return QString::fromLatin1(text);
}
// Splits on commas without trimming, so lists must have no spaces after their commas.
QStringList Names(const char* list) {
    return L1(list).split(QLatin1Char(','));
}

/// Plain statements on one connection, for checking what the schema allows.
class Probe {
public:
    // Keeps a reference, so the QSqlDatabase must outlive the Probe.
    explicit Probe(QSqlDatabase& db) : db_(db) {}

    /// Runs one statement; answers the engine's error text, empty on success.
    QString Exec(const QString& sql) {
        QSqlQuery q(db_);
        // An empty QString marks success, which is why tests compare the answer with QString().
        return q.exec(sql) ? QString() : q.lastError().text();
    }

    bool TableExists(const char* table) {
        QSqlQuery q(db_);
        // A WHERE 1 = 0 query reads no rows but still fails on a missing table, so success alone
        // tells whether the table exists.
        return q.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(L1(table)));
    }

    /// Column names of a table, as the engine spells them (PostgreSQL folds to lower case).
    QStringList Columns(const QString& table) {
        QSqlQuery q(db_);
        // A missing table gives an empty list, which the first test reads as "no table".
        if (!q.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table))) return {};
        QStringList names;
        const QSqlRecord record = q.record();
        for (int i = 0; i < record.count(); ++i)
            names << record.fieldName(i);
        return names;
    }

    int Count(const QString& table, const QString& where) {
        QSqlQuery q(db_);
        // Answers -1 when the query fails or gives no row, so a broken condition does not pass as
        // a count of zero.
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)) ||
            !q.next())
            return -1;
        return q.value(0).toInt();
    }

    QSqlDatabase& db() { return db_; }

private:
    QSqlDatabase& db_;
};

/// Inserts rows with made-up values into any table of the schema, creating the rows its
/// foreign keys need first; only NOT NULL and key columns get values unless given.
class RowMaker {
public:
    explicit RowMaker(Probe& probe) : probe_(probe) {}

    /// Answers every column value it wrote, or nothing when the engine refused the row
    /// (the error is kept in lastError()).
    std::optional<std::map<QString, QVariant>> Insert(const Table& t,
                                                      std::map<QString, QVariant> values = {}) {
        // Each foreign key column not given is filled from a freshly inserted parent row,
        // recursing up the chain of parents. A refused parent makes the whole insert answer
        // nothing.
        for (const ForeignKey& fk : t.foreignKeys) {
            const QString column = L1(fk.columns);
            if (values.count(column)) continue;
            const auto parent = Insert(*FindTable(L1(fk.refTable)));
            if (!parent) return std::nullopt;
            values[column] = parent->at(L1(fk.refColumns));
        }
        // A table without a primary key has an empty key list, so only its NOT NULL columns get
        // samples.
        const QStringList key = t.primaryKey ? Names(t.primaryKey) : QStringList();
        for (const Column& c : t.columns) {
            const QString name = L1(c.name);
            // Columns with a default are left to the engine even when NOT NULL or in the key, and
            // a value the caller gave is never replaced.
            const bool needed = (c.notNull || key.contains(name)) && !c.defaultValue;
            if (needed && !values.count(name)) values[name] = Sample(c.kind);
        }
        QStringList columns, marks;
        // The std::map orders by name, and both loops walk it in that same order, so each ? lines
        // up with its bound value.
        for (const auto& [name, value] : values) {
            columns << name;
            marks << QStringLiteral("?");
        }
        QSqlQuery q(probe_.db());
        q.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(L1(t.name), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (const auto& [name, value] : values)
            q.addBindValue(value);
        // The engine's text is kept for the callers' assertion messages; the values are returned
        // only when the insert succeeded.
        if (!q.exec()) {
            lastError_ = q.lastError().text();
            return std::nullopt;
        }
        return values;
    }

    QVariant Sample(Kind kind) {
        // serial_ rises on every call, so code, name and integer samples differ between rows and
        // two rows of a table do not clash on their key; money, date, boolean and blob samples are
        // fixed.
        ++serial_;
        switch (kind) {
        case Kind::Code:
        case Kind::Name:
        case Kind::Text:
            return QStringLiteral("v%1").arg(serial_);
        case Kind::Integer:
        case Kind::BigInteger:
            return serial_;
        case Kind::Money:
        case Kind::Double:
            return 12.5;
        case Kind::Date:
            return QStringLiteral("2024-03-05");
        case Kind::DateTime:
            return QStringLiteral("2024-03-05 10:20:30");
        case Kind::Boolean:
            return true;
        case Kind::Blob:
            return QByteArray("\x01\x02", 2);
        }
        return {};
    }

    QString lastError() const { return lastError_; }

private:
    Probe& probe_;
    int serial_ = 0;
    QString lastError_;
};

// String values are quoted and others written as they print, joined by AND: {ZYCode: "v3"} gives
// ZYCode = 'v3'.
QString Where(const std::map<QString, QVariant>& values, const QStringList& columns) {
    QStringList terms;
    for (const QString& c : columns) {
        const QVariant v = values.at(c);
        terms << (v.typeId() == QMetaType::QString
                      ? QStringLiteral("%1 = '%2'").arg(c, v.toString())
                      : QStringLiteral("%1 = %2").arg(c, v.toString()));
    }
    return terms.join(QStringLiteral(" AND "));
}

class SchemaV1Test : public fleet::db::test::DbTest {
protected:
    // The Probe needs the connection that DbTest::SetUp opens, so it is built after that call; a
    // skipped PostgreSQL run still has a SQLite connection to hold.
    void SetUp() override {
        DbTest::SetUp();
        probe_.emplace(db().sql());
    }
    Probe& probe() { return *probe_; }

    /// Applies the schema in a transaction, as the migration runner does.
    void ApplySchema() {
        // The schema is all or nothing: if ApplySchemaV1 throws, the assertion returns before
        // commit, so nothing is committed.
        Transaction t(db());
        ASSERT_NO_THROW(fleet::db::ApplySchemaV1(db().sql(), engine()));
        t.commit();
    }

private:
    std::optional<Probe> probe_;
};

// Copied from the catalogue of statements: every table and column that a statement or a
// screen names, then the tables this schema names for records without a table name.
struct NamedColumns {
    const char* table;
    const char* columns;
    const char* otherTable = nullptr; // selected unqualified from a join: in exactly one of them
};

// Each row lists columns that must exist in its table. The second TCar row names columns from a
// join of TCar and TCarZL, each of which must be in exactly one of the two tables.
const NamedColumns kNamed[] = {
    {"tAuth", "QXCode,QXName,Prid"},
    {"tRole", "RoCode,RoName"},
    {"TURQX", "URCode,QXID,TreeState,ZT"},
    {"TUR", "URID,ZYID,RoID"},
    {"Tlogin", "ZYID,Pass,BZ,Salt,HashKind,ZT"},
    {"TURSel", "ZYID,BMID,BMID1"},
    {"TSysSet", "SysCGKey,SysCGTX,SysCGPrint,SysTXDay,SysBYDay,SysRefresh,SysTXJZ,SysUseQX,"
                "SysSJQX,SysZYQX"},
    {"TCode", "ZDCode,LB,ZDMC,ZJM"},
    {"TDW", "DWCode,DWMC,ZJM,DWLB,LXR,DH,SJ,CZ,Email,Web,ZT,DZ,Remark"},
    {"TWXXM", "XMID,PRid,XMMC,ZJM,DW,DJ,YJLX,YJVa,BZ,Remark"},
    {"TCar", "CLCode,CLPH,SJID,GSBM,GSBM1,BYJG,ZT,YKID"},
    {"TCarZL", "CLID,CLLX,CLPP,RYLX,CLYS,FDJH,CJH,GMdt,SPDT,GMJG,CLHY,CLZL,CLZZ,CLZW,remark,"
               "GMLC,CZMC,WKCC,DPH,CLPL"},
    {"TCar", "CLWX,LCDQ,CLXH,TFCW,LCYB,DWID", "TCarZL"},
    {"TCarImage", "CLID,CLImage"},
    {"TJSY", "JSCode,JSMC,ZJM,BMID,BMID1,Sex,ZT"},
    {"TJSYZL", "JSID,CSDT,RZDt,JZLB,JZDt,CYZDt,JSZDt,SFZH,CYZH,JG,DH,SJ,YB,JTDZ,GZJL,Remark,"
               "ZZMM,MZ,Email,JSZH,FZJG"},
    {"TJSYImage", "JSYID,JSYImage"},
    {"TZY", "ZYCode,ZYBH,ZYName,PYJM,BMID,BMID1,ZT,OPUser,GWID"},
    {"TZYZL", "ZYID,Sex,JG,CSDT,RZDT,ZJLX,ZJHM,LXDH,LXSJ,LXDZ,LXYB,Remark,MZ,ZZMM,LXYX"},
    {"TFile", "FJID,CLID,GLID,Type,FJMC,KZM,ZYMC,Dt,Remark"},
    {"TFileImage", "FJID,FJImage"},
    {"TYKZL", "YKCode,YKKH,DW,JBR,JBDT,GBF,CSJE,YJ,YKYE,LJJE,ZT,Remark"},
    {"TCLPC", "CCCode,PCCL,ISCLZT,PCSJMC,PCSJDH,PCR,PCSPR,YCR,YCRDH,YCDW,YCBM,YCLD,YCRS,YCBedt,"
              "YCEndt,YCCFD,YCTJD,YCMDD,YCYY,YCRemark,SCBeYL,SCEnYL,SCBeLC,SCEnLC,SCZCJE,SCSRJE,"
              "SCR,SCDT"},
    {"TDHImage", "CodeID,CodeValue"},
    {"TBXMX", "BXID,XZID,TBJE,Remark"},
    {"TJY", "JYID,CLID,Bedt,Endt,JYDT,YLPZ,SL,DJ,JYJE,JBR,DWID,JYLC,SCLC,SCXC,SCJY,SCYH,YKID,"
            "Remark"},
    {"TYKCZ", "CZCode,YKID,JBR,ZDDT,CZDD,CZJE,Remark"},
    {"TWX", "WXCode,CLID,WXDW,SXDT,YJDT,SXLC,JCR,SXR,SXDH,QCR,QCDT,WXFY,CLFY,QTFY,JSJE,GZMS,"
            "Remark,ZT"},
    {"TWXMX", "WXID,XMMC,GSFY,CLSL,CLDJ,CLJE,SM"},
    {"TCLBY", "BYCode,CLID,BYDT,BYJE,BYXM,BYLC,JBR,BYDW,Remark"},
    {"TCLWF", "WFCode,CLid,PDDJ,WFDT,XCDt,WFJE,WFDW,JBDT,JBR,WFMS,Remark"},
    {"TBX", "BXCode,BXType,CLID,BDBH,BXLXDH,BXLXR,BXCCS,DWID,Bedt,Endt,BXR,JQX,SYX,JBR,JBDT,"
            "Remark"},
    {"TCLGF", "GFCode,CLID,DT,FB,JE,JBR,DWID,JFFS,XCDT,Remark"},
    {"TGFRL", "GFCode,SJID,CLID,DT,FB,JE,JBR,DWID,JFFS,XCDT,ZPHM,Remark"},
    {"TCLWZ", "WZCode,SJID,CLID,WZXM,ZXDW,WZDT,KF,FKJE,DZ,Remark"},
    {"TSG", "SGCode,CLID,SJID,SGDT,XCJJ,SSJE,LPJE,SHCD,DFCP,DFXM,DFDH,DFCX,DFDW,DFSH,SGMS,RYSS,"
            "SGRD,SGDD,Remark"},
    {"TCLZZ", "ZZCode,CLID,ZZLB,JYDW,ZZHM,JYFY,JYDT,XCDT,JFFS,JBR,JBDT,ZDR,ZDDT,Remark"},
    {"TCLZC", "ZCCode,CLID,ZCMC,GGXH,DW,SL,DJ,JE,JBR,Dt,Remark"},
    {"TJZNJ", "JZCode,JSID,NSDT,XCDT,NSDW,Remark"},
    {"TNote", "NtCode,Dt,zxdt,JBR,ZDR,Title,Remark"},
    {"TPPXH", "PPID,PRid,ZDMC,ZJM,BZ,Remark"},
    {"TCC", "CCCode,CLID,SJID,FSJ,CCDT,YCLB,YCBM,CCYY,YCR,SPR,SXRY,MDD,CCLC,FHDT,JBR,Remark"},
    {"TSC", "CCCode,YYJE,SJTC,LQFY,RYFY,QTFY,SJSR,SCDT,SCLC,TFWZ,SCR,Remark"},
    {"TCLSQ", "CCCode,SQLCID,SQLCMC,SQBMMC,SQR,SQZDR,SQZDID,SQDT,SQBedt,SQEndt,SQWZ,SQXL,SQDD,"
              "SQLD,SQRS,SQDH,SQYY,SQRemark,ZT,DQHJ"},
    {"TLCXD", "LCID,LCMC,Remark"},
    {"TLCXDQZ", "LCID,HJ,HJMC,HJLX,HJQZ"},
    {"TCLSPQZ", "CCCode,QZR,QZZT,Remark"},
    {"TFlow", "CCCode,isreplace,HJ,isType,isRestore,UserID,UserName"},
    {"TCLSQPCSC", "CCCode,SCBedt,SCEndt,SCLX,SCBeYL,SCEnYL,SCLC,SCLCS,SCR,SCRID,SCDT,SCRemark"},
    {"TSendSet", "SendServer,SendID,SendNo,SendPass,SendStatus"},
    {"TSendMessage", "SMid,Mobile,Content,Remark,Dt,JSR"},
    {"TTableID", "TableName,LastID"},
};

// Compared ignoring case because PostgreSQL reports column names in lower case.
bool HasColumn(const QStringList& columns, const QString& name) {
    return columns.contains(name, Qt::CaseInsensitive);
}

TEST_P(SchemaV1Test, HoldsEveryTableAndColumnTheStatementsName) {
    ApplySchema();
    for (const NamedColumns& named : kNamed) {
        const QStringList columns = probe().Columns(L1(named.table));
        // With no table, every column check after it would fail for the same reason, so the test
        // stops here.
        ASSERT_FALSE(columns.isEmpty()) << "no table " << named.table;
        const QStringList other =
            named.otherTable ? probe().Columns(L1(named.otherTable)) : QStringList();
        for (const QString& name : Names(named.columns)) {
            // A name in both tables would be ambiguous unqualified in the join, and a name in
            // neither would not resolve, so the two lookups must differ.
            if (named.otherTable)
                EXPECT_NE(HasColumn(columns, name), HasColumn(other, name))
                    << qPrintable(name) << " must be in exactly one of " << named.table << ", "
                    << named.otherTable;
            else
                EXPECT_TRUE(HasColumn(columns, name)) << named.table << "." << qPrintable(name);
        }
    }
}

// The failure is forced on the declaration's last table, so every earlier CREATE TABLE has already
// run inside the transaction when it throws.
TEST_P(SchemaV1Test, FailingHalfwayLeavesNoTableBehind) {
    // A table of the last name already exists, so the last CREATE TABLE fails.
    const char* last = SchemaV1().back().name;
    ASSERT_EQ(probe().Exec(QStringLiteral("CREATE TABLE %1 (x integer)").arg(L1(last))), QString());
    {
        Transaction t(db());
        EXPECT_THROW(fleet::db::ApplySchemaV1(db().sql(), engine()), DbError);
        t.rollback();
    }
    // After the rollback only the pre-made table may remain.
    for (const Table& t : SchemaV1()) {
        if (std::string_view(t.name) != last) {
            EXPECT_FALSE(probe().TableExists(t.name)) << t.name;
        }
    }

    // Dropping the blocker and applying again shows that the rolled-back attempt left nothing in
    // the way of a full apply.
    ASSERT_EQ(probe().Exec(QStringLiteral("DROP TABLE %1").arg(L1(last))), QString());
    ApplySchema();
    for (const Table& t : SchemaV1())
        EXPECT_TRUE(probe().TableExists(t.name)) << t.name;
}

TEST_P(SchemaV1Test, TheMigrationRunnerAppliesItOnce) {
    // The runner goes on to the newest version; version 1 is among what it applies.
    const int newest = fleet::db::AllMigrations().back().version;
    EXPECT_EQ(fleet::db::Migrate(db()), newest);
    // The second run must answer the same version without error, though every table already
    // exists.
    EXPECT_EQ(fleet::db::Migrate(db()), newest);
    for (const Table& t : SchemaV1())
        EXPECT_TRUE(probe().TableExists(t.name)) << t.name;
}

TEST_P(SchemaV1Test, DeletingAMasterFollowsEachForeignKey) {
    ApplySchema();
    RowMaker maker(probe());
    // For every foreign key a fresh child row is made with its own parent chain, so each check
    // deletes a parent made for this child alone.
    for (const Table& child : SchemaV1()) {
        for (const ForeignKey& fk : child.foreignKeys) {
            SCOPED_TRACE(std::string(child.name) + "." + fk.columns + " -> " + fk.refTable);
            const auto row = maker.Insert(child);
            ASSERT_TRUE(row) << qPrintable(maker.lastError());
            // The key goes quoted into both the DELETE and the count of child rows.
            const QString key = row->at(L1(fk.columns)).toString();
            const QString childRows = QStringLiteral("%1 = '%2'").arg(L1(fk.columns), key);
            const QString error = probe().Exec(QStringLiteral("DELETE FROM %1 WHERE %2 = '%3'")
                                                   .arg(L1(fk.refTable), L1(fk.refColumns), key));
            // Cascade must take the child row with the parent; any other rule must refuse the
            // delete and keep the child.
            if (fk.onDelete == OnDelete::Cascade) {
                EXPECT_EQ(error, QString());
                EXPECT_EQ(probe().Count(L1(child.name), childRows), 0);
            } else {
                EXPECT_NE(error, QString()) << "a referenced master was deleted";
                EXPECT_EQ(probe().Count(L1(child.name), childRows), 1);
            }
        }
    }
}

TEST_P(SchemaV1Test, DeletingAnOwnerRemovesItsOwnedRowsOnly) {
    ApplySchema();
    RowMaker maker(probe());
    for (const Table& owner : SchemaV1()) {
        for (const OwnedRows& owned : owner.owned) {
            SCOPED_TRACE(std::string(owner.name) + " owns " + owned.table + " " + owned.condition);
            const auto ownerRow = maker.Insert(owner);
            ASSERT_TRUE(ownerRow) << qPrintable(maker.lastError());
            // owner.primaryKey is used as one column name, so owners are taken to have
            // single-column keys.
            const QVariant key = ownerRow->at(L1(owner.primaryKey));
            // The condition reads "Column = n"; a row of another kind (n + 10) must stay.
            const QStringList condition = L1(owned.condition).split(QStringLiteral(" = "));
            const int kind = condition.at(1).toInt();
            const Table& rows = *FindTable(L1(owned.table));
            for (int k : {kind, kind + 10})
                ASSERT_TRUE(maker.Insert(rows, {{L1(owned.column), key}, {condition.at(0), k}}))
                    << qPrintable(maker.lastError());
            ASSERT_EQ(
                probe().Exec(QStringLiteral("DELETE FROM %1 WHERE %2")
                                 .arg(L1(owner.name), Where(*ownerRow, {L1(owner.primaryKey)}))),
                QString());
            const QString ofOwner =
                QStringLiteral("%1 = '%2'").arg(L1(owned.column), key.toString());
            // No row of the owned kind may be left for the owner, and exactly one may remain: the
            // kind + 10 row.
            EXPECT_EQ(probe().Count(L1(owned.table),
                                    ofOwner + QStringLiteral(" AND ") + L1(owned.condition)),
                      0);
            EXPECT_EQ(probe().Count(L1(owned.table), ofOwner), 1);
        }
    }
}

// Every unique key made of code and name columns refuses a second row that differs only in
// ASCII case, and accepts one that really differs. Keys that are also foreign keys are
// covered by the referenced table's own key.
TEST_P(SchemaV1Test, UniqueCodesAndNamesIgnoreAsciiCase) {
    ApplySchema();
    RowMaker maker(probe());
    int tested = 0;
    for (const Table& t : SchemaV1()) {
        // Candidate keys are the primary key and every unique index. A key is tested only when all
        // its columns are of Code or Name kind and none of them is in a foreign key.
        std::vector<QStringList> keys;
        if (t.primaryKey) keys.push_back(Names(t.primaryKey));
        for (const Index& ix : t.indexes)
            if (ix.unique) keys.push_back(Names(ix.columns));
        for (const QStringList& key : keys) {
            bool textOnly = true;
            for (const QString& name : key) {
                for (const Column& c : t.columns)
                    if (name == L1(c.name) && c.kind != Kind::Code && c.kind != Kind::Name)
                        textOnly = false;
                for (const ForeignKey& fk : t.foreignKeys)
                    if (Names(fk.columns).contains(name)) textOnly = false;
            }
            if (!textOnly) continue;
            SCOPED_TRACE(std::string(t.name) + " (" + key.join(QLatin1Char(',')).toStdString() +
                         ")");
            std::map<QString, QVariant> first, sameButCase, different;
            for (const QString& name : key) {
                // Values start with a non-ASCII character and toUpper changes only the ASCII
                // letters. With tested at 1, 京Ab1 is inserted first, then 京AB1, which must be
                // refused, and then 京AB1x, which must be accepted.
                const QString value = QStringLiteral("京Ab%1").arg(++tested);
                first[name] = value;
                sameButCase[name] = value.toUpper();
                different[name] = value.toUpper() + QLatin1Char('x');
            }
            // Only key columns are given; RowMaker adds the other NOT NULL columns with fresh
            // samples.
            ASSERT_TRUE(maker.Insert(t, first)) << qPrintable(maker.lastError());
            EXPECT_FALSE(maker.Insert(t, sameButCase)) << "a duplicate in other case was accepted";
            EXPECT_TRUE(maker.Insert(t, different)) << qPrintable(maker.lastError());
        }
    }
    // tested rises once per key column, so the check fails if the filter leaves too few keys to
    // mean anything.
    EXPECT_GT(tested, 40);
}

struct Statement {
    const char* sql;
    int rows = -1; // rows a select answers; -1 for a change
};

// Statements as the clients send them, after the dialect rewriting (no "dbo.", coalesce for
// Isnull, "delete from" for "delete T where"). They prove the columns exist where the joins
// look for them, unqualified names are not ambiguous, and the types accept the values and
// comparisons the statements use (quoted numbers, numeric flags, date texts).
const Statement kStatements[] = {
    {"insert into TCode(ZDCode,LB,ZDMC,ZJM) values('D1','DW','总公司','ZGS')"},
    {"insert into TCode(ZDCode,LB,ZDMC,ZJM) values('B1','BM','车队','CD')"},
    {"insert into TCode(ZDCode,LB,ZDMC,ZJM) values('L1','CLLX','轿车','JC')"},
    {"insert into TCode(ZDCode,LB,ZDMC,ZJM) values('R1','RLLX','汽油','QY')"},
    {"insert into TDW(DWCode,DWMC,ZJM,DWLB,ZT) values('W1','中石化','ZSH','2','1')"},
    {"insert into TJSY(JSCode,JSMC,BMID,BMID1,Sex,ZJM,ZT) "
     "values('J1','张三','D1','B1','1','ZS','1')"},
    {"insert into TJSYZL(JSID,CSDT,JZDt,SJ,GZJL) values('J1','1980-01-02','1899-12-30','138','x')"},
    {"insert into TJSYImage(JSYID,JSYImage) values('J1',null)"},
    {"insert into TYKZL(YKCode,YKKH,DW,YKYE,ZT) values('K1','9001','W1',100.5,1)"},
    {"insert into TCar(CLCode,CLPH,SJID,GSBM,GSBM1,BYJG,ZT) "
     "values('C1','京A00001','J1','D1','B1','5000','1')"},
    {"insert into TCarZL(CLID,CLLX,RYLX,GMdt,SPDT,GMJG,CLHY,CLZW,remark,DPH,CLPL) "
     "values('C1','L1','R1','2008-05-01','1899-12-30','125000.5','8.5','5','r','D-1','1.6')"},
    {"insert into TCarImage(CLID,CLImage) values('C1',null)"},
    {"update TCar set CLCode=CLCode,YKID='K1',BYJG='6000' where CLCode='C1'"},
    {"update TCarZL set CLID=CLID,GMdt='2009-01-02',remark='r2' where CLID='C1'"},
    {"update TCar Set GSBM='' Where GSBM IS NULL"},
    {"update TJSY Set BMID='' Where BMID IS NULL "},
    {"insert into TZY(ZYCode,ZYName,BMID,ZYBH,PYJM,ZT) "
     "values('1000','管理员','D1','1000','GLY','1')"},
    {"insert into TZYZL(ZYID,Sex,LXSJ,CSDT) values('1000','1','139','1970-01-01')"},
    {"update TZY Set BMID='' Where BMID IS NULL "},
    {"insert into TLogin(ZYID,Pass,BZ) values('1000','x','1')"},
    {"insert into tAuth(QXCode,QXName,Prid) values('01','基础资料','00')"},
    {"insert into tAuth(QXCode,QXName,Prid) values('0101','系统字典','01')"},
    {"insert into tRole(RoCode,RoName) values('R1','调度')"},
    {"insert into TURQX (URCode,QXID,TreeState,ZT) Values('R1','0101','2',2)"},
    {"delete from TURQX where ZT=1 and URCode='1000'"},
    {"update TLogin set BZ='2' where ZYID='1000'"},
    {"insert into TURQX(URCode,QXID,TreeState,ZT) VALUES('1000','01',3,1)"},
    {"delete from TUR where ZYID='1000'"},
    {"insert into TUR(URID,ZYID,RoID)  Values('1','1000','R1')"},
    {"insert into TURSel(ZYID,BMID,BMID1) values('1000','D1','B1')"},
    {"update TLogin set Pass='0123456789abcdef0123456789abcdef' where ZYID='1000'"},
    {"insert into TDHImage(CodeID,CodeValue) values('L1',3)"},
    {"insert into TCLPC(CCCode,PCCL,PCSJMC,YCBedt,ISCLZT) "
     "values('P1','C1','张三','2024-03-05 08:00:00',1)"},
    {"insert into TFile(FJID,CLID,GLID,Type,FJMC,KZM) values('F1','C1','C1',1,'行驶证','.jpg')"},
    {"insert into TFileImage(FJID,FJImage) values('F1',null)"},
    {"insert into TBX(BXCode,CLID,Bedt,Endt) values('X1','C1','2024-01-01','2024-12-31')"},
    {"insert into TBXMX(BXID,XH,XZID,TBJE) values('X1',1,'车损险',1500.5)"},
    {"insert into TSysSet(SysTXDay) values(10)"},

    {"select ZDMC 字典名称,ZJM 助记码,ZDCode from TCode where LB='dw'", 1},
    {"Select DWMC 单位名称, ZJM 助记码, DWCode from TDW where ZT=1 and (DWLB=2 OR DWLB=0)", 1},
    {"select DWCode from TDW where DWMC='中石化' and DWCode<>'W2'", 1},
    {"select CLCode from TCar where CLPH='京a00001'", 1},
    {"select CLCode from TCar where CLPH='京A00001' and CLCode='c1'", 1},
    {"select JSCode from TJSY where JSMC='张三'", 1},
    {"select ZYCode from TZY where ZYName='管理员' and ZYCode<>'1001'", 1},
    {"select CLImage from TCarImage where CLID='C1'", 1},
    {"Select JSYImage from TJSYImage where JSYID='J1'", 1},
    {" select CLPH ,JSMC,f.SJ from TCar a  left outer join TJSY c on a.SJID=c.JSCode  left outer "
     "join TJSYZL f on c.JSCode=f.JSID  left outer join TCarZL g on a.CLCode=g.CLID where "
     "a.CLCode='C1'",
     1},
    {" select CLPH 车牌号,JSMC 驾驶员,f.SJ 手机,CLCode,SJID,LCDQ  from TCar a  left outer join "
     "TJSY "
     "c on a.SJID=c.JSCode  left outer join TJSYZL f on c.JSCode=f.JSID  left outer join TCarZL g "
     "on a.CLCode=g.CLID Where a.ZT in (1,6) ",
     1},
    {" select CLPH 车牌号,d.ZDMC 单位,d1.ZDMC 部门,a.YKID 卡号,c.ZDMC 燃料类型,e.YKYE "
     "油卡余额,E.DW,"
     "CLWX,CLCode from TCar a   inner join TCarZL b  on a.CLCode=b.CLID  left outer join TCode c "
     "on b.RYLX=c.ZDCode  left outer join TCode d on a.GSBM=d.ZDCode  left outer join TCode d1 on "
     "a.GSBM1=d1.ZDCode  left outer join TYKZL e on a.YKID=e.YKKH  Where a.ZT not in (5) ",
     1},
    {"select YKKH 卡号,c.ZDMC 燃料类型,DWMC 单位,CLWX,a.YKID from TCar a inner join TCarZL b  on "
     "a.CLCode=b.CLID left outer join TCode c on b.RYLX=c.ZDCode left outer join TYKZL e on "
     "a.YKID=e.YKCode left outer join TDW f on e.DW=f.DWCode where CLCode='C1'",
     1},
    {" select CLPH 车牌号,b.ZDMC 单位,b1.ZDMC 部门,JSMC 驾驶员,f.SJ 手机,LCDQ from TCar a  left "
     "outer join TCarZL a1 on a.CLCode=a1.CLID  left outer join TJSY c on a.SJID=c.JSCode  left "
     "outer join TJSYZL f on c.JSCode=f.JSID  left outer join TCode b on a.GSBM=b.ZDCode  left "
     "outer join TCode b1 on a.GSBM1=b1.ZDCode  where 1=1",
     1},
    {"select JSMC 驾驶员,Y.ZDMC 单位,Y1.ZDMC 部门, b.SJ 手机号,JSCode from TJSY a inner join  "
     "TJSYZL b on a.JSCode=b.JSID left outer join TCode y on A.BMID=y.ZDCode left outer join "
     "TCode y1 on A.BMID1=y1.ZDCode where ZT=1 ",
     1},
    {"select JSMC 驾驶员,a.ZJM 助记码,f.SJ 手机,JSCode  from TJSY a left outer join TJSYZL f on "
     "a.JSCode=f.JSID where ZT=1 ",
     1},
    {"select ZYName 姓名,b.ZDMC 单位名称,b1.ZDMC 部门名称,LXSJ 手机 from TZY a left outer join "
     "TCode b on a.BMID=b.ZDCode  left outer join TCode b1 on a.BMID1=b1.ZDCode  left outer join "
     "TZYZL c on a.ZYCode=c.ZYID where ZT=1",
     1},
    {"select ZYName 姓名,b.ZDMC 单位,b1.ZDMC 部门,ZYCode  from TZY a  left outer join TCode b on "
     "a.BMID=b.ZDCode  left outer join TCode b1 on a.BMID1=b1.ZDCode where ZT=1 and a.ZYCode not "
     "in (Select ZYID from TLogin) ",
     0},
    {"Select YKKH 卡号,YKYE 油卡余额,DWMC 单位,YKCode from TYKZL a  left outer join TDW b on "
     "a.DW=b.DWCode where a.ZT=1",
     1},
    {"SELECT CCCode FROM TCLPC Where ISCLZT=1 and PCCL='C1'", 1},
    {"select CLCode,ZT FROM TCar WHERE CLPH='京A00001'", 1},
    {"Select coalesce(CodeValue,0) CodeValue from TDHImage where CodeID='L1'", 1},
    {"select  FJImage,FJMC||KZM FJMC from TFile a inner join TFileImage b on a.FJID=b.FJID where "
     "a.FJID='F1'",
     1},
    {" select XZID,TBJE,Remark from TBXMX a  where BXID='X1' order by XZID", 1},
    {"Select ZDMC,ZJM from TCode where LB='SYXZ'", 0},
    {"select SysCGKey,SysCGTX,SysCGPrint,SysTXDay,SysBYDay,SysRefresh,SysTXJZ,SysUseQX,SysSJQX,"
     "SysZYQX from TSysSet",
     1},
    {"select BZ from Tlogin Where ZYID='1000'", 1},
    {"Select URCode, QXID, TreeState, ZT from TURQX where ZT=1 AND URCode='1000' ", 1},
    {"Select URCode, QXID, TreeState, ZT from TURQX where ZT=2 AND URCode='R1'", 1},
    {"select QXCode, QXName, Prid from tAuth  where Prid='00'   ORDER BY QXCode ", 1},
    {"select b.ZDMC 单位,c.ZDMC 部门,a.BMID,a.BMID1,a.ZYID   from TURSel a left outer join TCode b "
     "on a.BMID=b.ZDCode  left outer join TCode c on a.BMID1=c.ZDCode Where ZYID='1000'",
     1},
    {"select Count(*) from TCar", 1},
};

// The statements run in order on one connection: the inserts and updates build the rows the
// selects count, so reordering or removing a change shifts the expected counts.
TEST_P(SchemaV1Test, AcceptsTheStatementsOfTheClients) {
    ApplySchema();
    for (const Statement& s : kStatements) {
        const QString sql = QString::fromUtf8(s.sql);
        QSqlQuery q(probe().db());
        // Stops at the first failing statement, since later ones depend on its rows.
        ASSERT_TRUE(q.exec(sql)) << s.sql << "\n" << qPrintable(q.lastError().text());
        if (s.rows < 0) continue;
        int rows = 0;
        // Rows are counted by stepping because QSqlQuery::size answers -1 for drivers that cannot
        // report it.
        while (q.next())
            ++rows;
        EXPECT_EQ(rows, s.rows) << s.sql;
    }
}

// Instantiates the suite for both engines.
FLEET_DB_TEST_ENGINES(SchemaV1Test);

// The declaration itself: foreign keys point at keys, every foreign key can use an index,
// and the relations the system depends on have the intended delete rule.
TEST(SchemaV1Data, ForeignKeysPointAtKeysAndHaveIndexes) {
    // Every foreign key must reference its parent's whole primary key, written identically, and
    // the child must have a primary key or index whose column list starts with the foreign key's
    // columns.
    for (const Table& t : SchemaV1()) {
        for (const ForeignKey& fk : t.foreignKeys) {
            SCOPED_TRACE(std::string(t.name) + "." + fk.columns);
            const Table* parent = FindTable(L1(fk.refTable));
            ASSERT_NE(parent, nullptr);
            EXPECT_TRUE(parent->primaryKey && L1(parent->primaryKey) == L1(fk.refColumns));
            bool indexed = t.primaryKey && L1(t.primaryKey).startsWith(L1(fk.columns));
            for (const Index& ix : t.indexes)
                indexed = indexed || L1(ix.columns).startsWith(L1(fk.columns));
            EXPECT_TRUE(indexed) << "no index leads with the foreign key";
        }
    }
}

// Pins the delete rule of chosen relations: the Cascade rows go with their parent, while the
// NoAction rows keep a referenced parent from being deleted.
TEST(SchemaV1Data, DetailsGoWithTheirHeadAndMastersStayWhileReferenced) {
    struct Expected {
        const char* table;
        const char* column;
        OnDelete onDelete;
    };
    const Expected expected[] = {
        {"TCarZL", "CLID", OnDelete::Cascade},     {"TCarImage", "CLID", OnDelete::Cascade},
        {"TJSYImage", "JSYID", OnDelete::Cascade}, {"TFile", "CLID", OnDelete::Cascade},
        {"TFileImage", "FJID", OnDelete::Cascade}, {"TWXMX", "WXID", OnDelete::Cascade},
        {"TBXMX", "BXID", OnDelete::Cascade},      {"TLCXDQZ", "LCID", OnDelete::Cascade},
        {"TUR", "ZYID", OnDelete::Cascade},        {"TJY", "CLID", OnDelete::NoAction},
        {"TWX", "CLID", OnDelete::NoAction},       {"TCLPC", "PCCL", OnDelete::NoAction},
        {"TCLBY", "CLID", OnDelete::NoAction},     {"TBX", "CLID", OnDelete::NoAction},
        {"TYKCZ", "YKID", OnDelete::NoAction},     {"TUR", "RoID", OnDelete::NoAction},
    };
    for (const Expected& e : expected) {
        const Table* t = FindTable(L1(e.table));
        ASSERT_NE(t, nullptr) << e.table;
        const ForeignKey* found = nullptr;
        // The last matching foreign key wins; TUR is listed twice because it has one cascading and
        // one NoAction key.
        for (const ForeignKey& fk : t->foreignKeys)
            if (L1(fk.columns) == L1(e.column)) found = &fk;
        ASSERT_NE(found, nullptr) << e.table << "." << e.column;
        EXPECT_EQ(found->onDelete, e.onDelete) << e.table << "." << e.column;
    }
    // Role authority rows go with their role, a user's ticks with the login.
    EXPECT_EQ(FindTable(u"trole")->owned.size(), 1u);
    // trole and TLOGIN are looked up in lower and upper case, so FindTable must ignore case; each
    // of those tables owns exactly one set of rows.
    EXPECT_EQ(FindTable(u"TLOGIN")->owned.size(), 1u);
}

} // namespace
