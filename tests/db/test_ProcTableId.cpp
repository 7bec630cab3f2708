// PrTableID_Sel: proposing does not consume, reserving does, and concurrent sessions
// never receive the same identifier.

#include "MiniSchema.h"
#include "ProcTableId.h"
#include "StatementRunner.h"
#include "TestDatabases.h"

#include <set>
#include <thread>

using namespace fleet::db;
using namespace fleet::db::test;

namespace {

// Sends the PrTableID_Sel call form to the mini schema to check identifier counters. A false-like
// flag proposes the next identifier without consuming it, a true-like one reserves it, and two
// sessions reserving together get distinct identifiers. next() binds :Field and :ZT and expects
// one row of one column.
class TableIdTest : public DbTest {
protected:
    void SetUpDatabase() override { Migrate(db(), kMiniMigrations); }
    /// As the server's `NextTableId` asks: "PrTableID_Sel :Field,:ZT".
    QString next(const QString& table, const QVariant& flag) {
        Statement st(db(), QStringLiteral("PrTableID_Sel :Field,:ZT"));
        st.bind(QStringLiteral("Field"), table);
        st.bind(QStringLiteral("ZT"), flag);
        const ResultSet rs = st.open();
        EXPECT_EQ(rs.rowCount(), 1);
        EXPECT_EQ(rs.columnCount(), 1);
        return rs.value(0, 0).toString();
    }
};

} // namespace

TEST_P(TableIdTest, ProposeDoesNotConsumeReserveDoes) {
    const QString car = QStringLiteral("TCar");
    struct Step {
        QVariant flag;
        const char* expected;
    };
    // false, "False", 0 and null propose, while true, "True", 1 and -1 reserve. After "True"
    // reserves 3, null proposes 4 and -1 reserves that 4.
    const Step steps[] = {
        {false, "1"}, {QStringLiteral("False"), "1"}, {true, "1"},       {0, "2"},
        {1, "2"},     {QStringLiteral("True"), "3"},  {QVariant(), "4"}, {-1, "4"},
    };
    for (const Step& s : steps)
        EXPECT_EQ(next(car, s.flag), QLatin1String(s.expected));
    // Each table name counts alone; names compare ignoring case.
    EXPECT_EQ(next(QStringLiteral("prTGF_Sel"), true), QStringLiteral("1"));
    // TCAR shares TCar's counter, which -1 left at 4, so this reserve answers 5.
    EXPECT_EQ(next(QStringLiteral("TCAR"), true), QStringLiteral("5"));
    // An empty table name is refused with DbError rather than given a counter.
    EXPECT_THROW(next(QString(), true), DbError);

    EnsureTableIdAtLeast(db(), QStringLiteral("TZY"), 1000);
    // The counter only moves up, so raising it to 1000 and then to 10 leaves 1000, and the next
    // reserve gives 1001.
    EnsureTableIdAtLeast(db(), QStringLiteral("TZY"), 10);
    EXPECT_EQ(next(QStringLiteral("TZY"), true), QStringLiteral("1001"));
}

TEST_P(TableIdTest, ConcurrentSessionsNeverShareAnIdentifier) {
    constexpr int kPerSession = 40;
    std::vector<QString> got[2];
    std::string errors[2];
    auto session = [&](int index) {
        try {
            auto connection = openAnother();
            for (int i = 0; i < kPerSession; ++i)
                got[index].push_back(NextTableId(*connection, QStringLiteral("TJY"), true));
        } catch (const std::exception& e) {
            errors[index] = e.what();
        }
    };
    std::thread a(session, 0), b(session, 1);
    a.join();
    b.join();
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");
    std::set<int> all;
    for (const auto& list : got)
        for (const QString& id : list)
            all.insert(id.toInt());
    // 80 distinct values running from 1 to 80 means no identifier went out twice and none was
    // skipped.
    EXPECT_EQ(all.size(), size_t(2 * kPerSession));
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), 2 * kPerSession);
}

// Instantiates the suite for both engines.
FLEET_DB_TEST_ENGINES(TableIdTest);
