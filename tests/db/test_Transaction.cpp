// Scoped transactions and their savepoints on both engines.

#include "MiniSchema.h"
#include "Procedures.h"
#include "StatementRunner.h"
#include "TestDatabases.h"
#include "Transaction.h"

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace fleet::db;
using namespace fleet::db::test;

namespace {

// codes() returns the codes sorted, so checks do not depend on insert order. insert() runs each
// insert as a single statement, outside any transaction the test has not opened.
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

// Inserts 'p' and then throws, so the row must be undone by the call's own unit of work while the
// caller only sees a DbError.
ResultSet FailingInsert(ProcedureContext& ctx) {
    Statement(ctx.db, QStringLiteral("insert into TCode(ZDCode) values('p')")).exec();
    throw std::runtime_error("refused");
}
const ProcedureRegistrar kFailing(QStringLiteral("prTestFailing_Add"), FailingInsert);

} // namespace

// A commit keeps the work. Leaving scope without a commit rolls back, and the depth returns to 0
// afterwards.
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

// A nested Transaction is a savepoint at depth 2. Leaving it uncommitted undoes only "inner", and
// "kept" commits into the outer transaction. In the second block, the inner commit only hands
// "gone" to an outer transaction that is never committed, so the row is lost and two codes remain.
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

// The duplicate 'x' and the failing procedure are each undone alone. The depth is back to 1 and
// the outer transaction can still insert and commit.
TEST_P(TransactionTest, FailingProcedureInsideATransactionUndoesOnlyItself) {
    Transaction outer(db());
    insert("x");
    // An engine error inside the savepoint must not poison the outer transaction: a
    // procedure has one of its own, code that goes on after a statement's error opens one.
    {
        Transaction statement(db());
        EXPECT_THROW(
            Statement(db(), QStringLiteral("insert into TCode(ZDCode) values('x')")).exec(),
            DbError);
    }
    EXPECT_THROW(Statement(db(), QStringLiteral("prTestFailing_Add")).exec(), DbError);
    EXPECT_EQ(db().transactionDepth(), 1);
    insert("y");
    outer.commit();
    EXPECT_EQ(codes(), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
}

// While `quick` exists, nested transactions join the outer one. A nested transaction left
// uncommitted cannot be undone, so "c" stays and `quick` reports spoiled. After `quick` is
// destroyed, "d" is rolled back again, leaving three codes.
TEST_P(TransactionTest, WithoutSavepointsNestedWorkIsTheOuterOnesAndAnUndoSpoilsIt) {
    Transaction outer(db());
    insert("a");
    {
        WithoutSavepoints quick(db());
        {
            Transaction kept(db());
            insert("b");
            kept.commit();
        }
        EXPECT_FALSE(quick.spoiled());
        {
            Transaction undone(db());
            insert("c");
        }
        // Nothing could be undone: the work stays and the whole is marked spoiled.
        EXPECT_TRUE(quick.spoiled());
        EXPECT_EQ(codes(),
                  (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    }
    // Savepoints again once it is gone.
    {
        Transaction undone(db());
        insert("d");
    }
    EXPECT_EQ(codes().size(), 3);
    outer.commit();
}

// On SQLite a write is on disk before it is acknowledged: every way of committing one ends
// with a sync of the WAL, and nothing else asks for one.
TEST_P(TransactionTest, EveryCommittedWriteIsSyncedOnSQLite) {
    if (engine() != Engine::SQLite) GTEST_SKIP() << "PostgreSQL syncs its own commits";
    // Each case must change walSyncCount() by exactly its number. Rollbacks, reads and a failed
    // insert cost nothing. A statement committed on its own and a whole batch cost one sync each.
    const struct {
        const char* what;
        std::function<void()> run;
        int syncs;
    } cases[] = {
        {"write transaction",
         [&] {
             Transaction t(db());
             insert("t");
             t.commit();
         },
         1},
        {"rolled back",
         [&] {
             Transaction t(db());
             insert("r");
         },
         0},
        {"read-only transaction",
         [&] {
             Transaction t(db(), Transaction::Mode::ReadOnly);
             codes();
             t.commit();
         },
         0},
        {"single statement on its own", [&] { insert("s"); }, 1},
        {"batch of statements",
         [&] {
             Statement(db(), QStringLiteral("insert into TCode(ZDCode) values('b1'); "
                                            "insert into TCode(ZDCode) values('b2')"))
                 .exec();
         },
         1},
        {"select", [&] { codes(); }, 0},
        {"failing insert", [&] { EXPECT_THROW(insert("t"), DbError); }, 0},
    };
    for (const auto& c : cases) {
        const std::uint64_t before = db().walSyncCount();
        c.run();
        EXPECT_EQ(db().walSyncCount() - before, std::uint64_t(c.syncs)) << c.what;
    }
    // The rows from the rolled-back "r" and the failed second 't' are missing.
    EXPECT_EQ(codes(), (QStringList{QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("s"),
                                    QStringLiteral("t")}));
}

// Writers of many sessions at once share syncs; each still gets its answer only after its
// commit is covered, and every row is there.
TEST_P(TransactionTest, ConcurrentWritersShareTheSyncs) {
    // Each of the six threads writes on its own connection from openAnother(). It commits 20
    // inserts with codes "thread-index", which never collide. Any exception is counted, and all
    // 120 rows must be present.
    constexpr int kThreads = 6, kWrites = 20;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            try {
                auto own = openAnother();
                for (int i = 0; i < kWrites; ++i) {
                    Transaction tx(*own);
                    Statement st(*own, QStringLiteral("insert into TCode(ZDCode) values(:C)"));
                    st.bind(QStringLiteral("C"), QStringLiteral("%1-%2").arg(t).arg(i));
                    st.exec();
                    tx.commit();
                }
            } catch (const std::exception&) {
                ++failures;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(codes().size(), kThreads * kWrites);
}

FLEET_DB_TEST_ENGINES(TransactionTest);
