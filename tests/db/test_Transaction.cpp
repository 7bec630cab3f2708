// Scoped transactions and their savepoints on both engines.

#include "MiniSchema.h"
#include "Procedures.h"
#include "StatementRunner.h"
#include "TestDatabases.h"
#include "Transaction.h"

#include <stdexcept>

using namespace fleet::db;
using namespace fleet::db::test;

namespace {

class TransactionTest : public DbTest {
protected:
    void SetUpDatabase() override { Migrate(db(), kMiniMigrations); }
    void insert(const char* code) {
        Statement st(db(), QStringLiteral("insert into TCode(ZDCode) values(:C)"));
        st.bind(QStringLiteral("C"), QString::fromLatin1(code));
        st.exec();
    }
    QStringList codes() {
        const ResultSet rs =
            Statement(db(), QStringLiteral("select ZDCode from TCode order by ZDCode")).open();
        QStringList out;
        for (const QVariantList& row : rs.rows)
            out.append(row[0].toString());
        return out;
    }
};

ResultSet FailingInsert(ProcedureContext& ctx) {
    Statement(ctx.db, QStringLiteral("insert into TCode(ZDCode) values('p')")).exec();
    throw std::runtime_error("refused");
}
const ProcedureRegistrar kFailing(QStringLiteral("prTestFailing_Add"), FailingInsert);

} // namespace

TEST_P(TransactionTest, CommitKeepsAndScopeExitRollsBack) {
    {
        Transaction t(db());
        insert("a");
        t.commit();
    }
    {
        Transaction t(db());
        insert("b");
        EXPECT_EQ(db().transactionDepth(), 1);
    }
    EXPECT_EQ(db().transactionDepth(), 0);
    EXPECT_EQ(codes(), QStringList{QStringLiteral("a")});
}

TEST_P(TransactionTest, InnerRollbackKeepsTheOuterWork) {
    {
        Transaction outer(db());
        insert("outer");
        {
            Transaction inner(db());
            EXPECT_TRUE(inner.isNested());
            insert("inner");
            EXPECT_EQ(db().transactionDepth(), 2);
        }
        {
            Transaction kept(db());
            insert("kept");
            kept.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(codes(), (QStringList{QStringLiteral("kept"), QStringLiteral("outer")}));

    {
        Transaction outer(db());
        Transaction inner(db());
        insert("gone");
        inner.commit();
    }
    EXPECT_EQ(codes().size(), 2);
}

TEST_P(TransactionTest, FailingProcedureInsideATransactionUndoesOnlyItself) {
    Transaction outer(db());
    insert("x");
    // An engine error inside the savepoint must not poison the outer transaction.
    EXPECT_THROW(Statement(db(), QStringLiteral("insert into TCode(ZDCode) values('x')")).exec(),
                 DbError);
    EXPECT_THROW(Statement(db(), QStringLiteral("prTestFailing_Add")).exec(), DbError);
    EXPECT_EQ(db().transactionDepth(), 1);
    insert("y");
    outer.commit();
    EXPECT_EQ(codes(), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
}

FLEET_DB_TEST_ENGINES(TransactionTest);
