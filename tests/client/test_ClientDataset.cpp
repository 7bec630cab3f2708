// The client dataset over a data packet: typed values, display texts, names without regard
// to ASCII case, sorting through a proxy, lookups and sums.

#include "ClientDataset.h"
#include "ClientTestSupport.h"

#include <QSortFilterProxyModel>

#include <gtest/gtest.h>

using namespace fleet;
using namespace fleet::client;

namespace {

// The packet has six typed columns over three rows; the third row is shorter than the columns and
// holds "3" as text in the float column.
rpc::DataPacket SamplePacket() {
    rpc::DataPacket p;
    p.columns = {{QStringLiteral("编号"), QStringLiteral("integer")},
                 {QStringLiteral("CLPH"), QStringLiteral("text")},
                 {QStringLiteral("金额"), QStringLiteral("float")},
                 {QStringLiteral("加油日期"), QStringLiteral("date")},
                 {QStringLiteral("录入时间"), QStringLiteral("datetime")},
                 {QStringLiteral("ZT"), QStringLiteral("boolean")}};
    p.rows = {
        {Variant(9), Variant("京A12345"), Variant(1234567.5), Variant("2024-03-05"),
         Variant("2024-03-05 08:09:10"), Variant(true)},
        {Variant(10), Variant("沪B0001"), Variant(0.1), Variant::null(), Variant::null(),
         Variant(false)},
        // A short row (loose engines) and a value of another kind than its column.
        {Variant(2), Variant::null(), Variant("3")},
    };
    return p;
}

TEST(ClientDataset, TypedValuesAndDisplayTexts) {
    test::EnsureApp();
    ClientDataset ds;
    // A new dataset stays inactive until load.
    EXPECT_FALSE(ds.isActive());
    ds.load(SamplePacket());
    ASSERT_TRUE(ds.isActive());
    ASSERT_EQ(ds.rowCount(), 3);
    ASSERT_EQ(ds.columnCount(), 6);
    EXPECT_EQ(ds.headerData(1, Qt::Horizontal).toString(), QStringLiteral("CLPH"));

    // Integer columns come back as 64-bit values.
    EXPECT_EQ(ds.value(0, u"编号").typeId(), QMetaType::LongLong);
    EXPECT_EQ(ds.value(0, u"加油日期").toDate(), QDate(2024, 3, 5));
    EXPECT_EQ(ds.dateTimeValue(0, u"录入时间"), QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10)));
    // Lower-case zt finds the ZT column.
    EXPECT_TRUE(ds.boolValue(0, u"zt"));

    struct Case {
        int row;
        const char16_t* column;
        QString display;
    } cases[] = {
        {0, u"金额", QStringLiteral("1234567.5")}, // no exponent form
        {1, u"金额", QStringLiteral("0.1")},
        {0, u"加油日期", QStringLiteral("2024-03-05")},
        {0, u"录入时间", QStringLiteral("2024-03-05 08:09:10")},
        {1, u"加油日期", QString()}, // NULL
        {2, u"CLPH", QString()},     // NULL
        {2, u"ZT", QString()},       // missing from a short row
        {2, u"金额", QStringLiteral("3")},
    };
    // Each case checks that the model's display data and text() agree.
    for (const Case& c : cases) {
        const int column = ds.fieldIndex(c.column);
        ASSERT_GE(column, 0);
        EXPECT_EQ(ds.data(ds.index(c.row, column)).toString(), c.display)
            << c.row << " " << QString::fromUtf16(c.column).toStdString();
        EXPECT_EQ(ds.text(c.row, c.column), c.display);
    }
    EXPECT_TRUE(ds.isNull(1, u"加油日期"));
    EXPECT_FALSE(ds.dateValue(1, u"加油日期").isValid());
    EXPECT_DOUBLE_EQ(ds.doubleValue(2, u"金额"), 3.0);
    // Only the AlignRight bit of the amount column's alignment is compared.
    EXPECT_EQ(ds.data(ds.index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignRight,
              Qt::AlignRight);
}

TEST(ClientDataset, NamesIgnoreAsciiCaseOnly) {
    test::EnsureApp();
    ClientDataset ds;
    ds.load(SamplePacket());
    EXPECT_EQ(ds.fieldIndex(u"clph"), 1);
    EXPECT_EQ(ds.fieldIndex(u"ClPh"), 1);
    EXPECT_EQ(ds.fieldIndex(u"编号"), 0);
    EXPECT_EQ(ds.fieldIndex(u"CLP"), -1);
    EXPECT_EQ(ds.fieldIndex(u"ＣLPH"), -1); // a full-width letter is another name
    EXPECT_FALSE(ds.value(0, u"nope").isValid());
}

// Money columns show their cents; distances, litres and counts do not.
TEST(ClientDataset, AmountColumnsByName) {
    for (const char16_t* name : {u"燃油费用", u"出车支出", u"罚款金额", u"加油平均价", u"合计"})
        EXPECT_TRUE(ClientDataset::IsAmountField(QStringView(name)))
            << QString::fromUtf16(name).toStdString();
    for (const char16_t* name : {u"实际行程", u"加油量", u"百公里耗油", u"车辆数", u"车牌号"})
        EXPECT_FALSE(ClientDataset::IsAmountField(QStringView(name)))
            << QString::fromUtf16(name).toStdString();
    // Whole amounts get two decimals, while 12.345 keeps all three rather than being rounded.
    EXPECT_EQ(ClientDataset::FormatAmount(1061), QStringLiteral("1061.00"));
    EXPECT_EQ(ClientDataset::FormatAmount(12.345), QStringLiteral("12.345"));
}

TEST(ClientDataset, ProxySortsNumbersAndDatesByValue) {
    test::EnsureApp();
    ClientDataset ds;
    ds.load(SamplePacket());
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&ds);
    // SortRole gives typed values, so the order is 2, 9, 10; sorted as text it would be 10, 2, 9.
    proxy.setSortRole(ClientDataset::SortRole);
    proxy.sort(0);
    QStringList ids;
    for (int r = 0; r < proxy.rowCount(); ++r)
        ids << proxy.index(r, 0).data().toString();
    EXPECT_EQ(ids, (QStringList{QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("10")}));
}

// The rows are kept as decoded and converted when asked: a moved packet is taken over, a
// sorted column converts once and follows values set in place afterwards.
TEST(ClientDataset, SortValuesFollowEditsOfTheKeptRows) {
    test::EnsureApp();
    ClientDataset ds;
    rpc::DataPacket kept = SamplePacket();
    ds.load(kept);
    // A packet passed as an lvalue keeps its three rows with the caller, while the next load takes
    // a temporary.
    EXPECT_EQ(kept.rows.size(), 3u) << "a packet passed by name stays the caller's";
    ds.load(SamplePacket());
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&ds);
    proxy.setSortRole(ClientDataset::SortRole);
    // Dynamic sorting re-sorts after setData, which the order check after the edit relies on.
    proxy.setDynamicSortFilter(true);
    const int date = ds.fieldIndex(u"加油日期");
    const auto order = [&] {
        QStringList ids;
        for (int r = 0; r < proxy.rowCount(); ++r)
            ids << proxy.index(r, 0).data().toString();
        return ids;
    };
    proxy.sort(date, Qt::AscendingOrder); // dates first, then the empty ones
    EXPECT_EQ(order().first(), QStringLiteral("9"));
    EXPECT_EQ(ds.data(ds.index(0, date), ClientDataset::SortRole).toDate(), QDate(2024, 3, 5));
    // Row 1 (id 10) had a NULL date; 2023-01-01 sorts before 2024-03-05, so id 10 moves to the
    // front.
    EXPECT_TRUE(ds.setData(ds.index(1, date), QDate(2023, 1, 1)));
    EXPECT_EQ(order().mid(0, 2), (QStringList{QStringLiteral("10"), QStringLiteral("9")}));
    EXPECT_EQ(ds.text(1, u"加油日期"), QStringLiteral("2023-01-01"));
    // A new load starts from its own rows.
    ds.load(SamplePacket());
    EXPECT_TRUE(ds.isNull(1, u"加油日期"));
    EXPECT_EQ(ds.value(0, date).toDate(), QDate(2024, 3, 5));
}

TEST(ClientDataset, LocateSumEditAndClose) {
    test::EnsureApp();
    ClientDataset ds;
    ds.load(SamplePacket());
    // locate returns the matching row index, or -1 when no row matches.
    EXPECT_EQ(ds.locate(u"编号", QStringLiteral("10")), 1);
    EXPECT_EQ(ds.locate(u"编号", QStringLiteral("11")), -1);
    // The sum includes row 2's text "3", counted as 3.
    EXPECT_DOUBLE_EQ(ds.sum(ds.fieldIndex(u"金额")), 1234567.5 + 0.1 + 3);
    EXPECT_TRUE(ds.setData(ds.index(1, 1), QStringLiteral("沪B0002")));
    EXPECT_EQ(ds.text(1, u"CLPH"), QStringLiteral("沪B0002"));

    ds.close();
    EXPECT_FALSE(ds.isActive());
    EXPECT_EQ(ds.rowCount(), 0);
    EXPECT_EQ(ds.columnCount(), 0);
    // An empty result is still an open dataset.
    rpc::DataPacket empty;
    empty.columns = {{QStringLiteral("编号"), QStringLiteral("integer")}};
    // A packet with columns but no rows still makes the dataset active.
    ds.load(empty);
    EXPECT_TRUE(ds.isActive());
    EXPECT_TRUE(ds.isEmpty());
}

} // namespace
