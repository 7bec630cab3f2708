// Operations 65 and 68 with the dispatch centre's lists: a vehicle goes out on an order and
// comes back with its readings; what is refused leaves orders and vehicles as they were;
// two dispatchers sending one vehicle at once over real connections: exactly one wins.
// Also the older trips, plans and trip returns (operations 25, 26, 31).

#include "VehicleUseFixture.h"

#include <atomic>
#include <latch>
#include <thread>

using namespace fleet;
using namespace fleet::ops::test;

namespace {

using Dispatch = VehicleUseTest;

// Drives vehicle dispatch end to end: order writes go through operation 65 and returns through 68.
// After each step the tests read TCar, TCLPC and the centre's list procedures to check that the
// vehicle's state, odometer and open-order count moved with the order. The refusal test confirms
// that V1 to V5 start in states 1, 6, 2, 3 and 4, with V1 reading 1000 and V2 2000. The
// concurrency test alone goes through a served endpoint, with separate clients signed in by
// SignIn. The last test covers the trip, plan and trip-return operations 25, 31 and 26.
TEST_P(Dispatch, DepartureClaimsTheVehicleAndTheReturnGivesItBackWithItsReadings) {
    // A departure puts V1 into state 2, the state the already-out V3 holds, and leaves exactly one
    // open order on it.
    const Answer out = dispatch(Plate(1));
    ASSERT_TRUE(Done(out));
    const QString order = Key(out);
    EXPECT_EQ(vehicleState(QStringLiteral("V1")), 2);
    EXPECT_EQ(openOrders(QStringLiteral("V1")), 1);

    // The order keeps the vehicle's code and starts from its odometer and fuel gauge.
    db::ResultSet loaded = select(QStringLiteral("prTCLPCid_Sel '%1'").arg(order));
    // prTCLPCid_Sel loads one order by its key.
    ASSERT_EQ(loaded.rowCount(), 1);
    EXPECT_EQ(loaded.value(0, u"CLPH").toString(), Plate(1));
    EXPECT_EQ(loaded.value(0, u"PCCL").toString(), QStringLiteral("V1"));
    EXPECT_EQ(loaded.value(0, u"YCDW").toString(), QStringLiteral("DW1"));
    EXPECT_EQ(loaded.value(0, u"SCBeLC").toDouble(), 1000.0);
    EXPECT_EQ(loaded.value(0, u"SCBeYL").toDouble(), 40.0);
    // Only the presence of each listed column is checked, not its value.
    for (const char* column :
         {"YCR",    "YCRDH",  "YCBM",   "YCLD",   "YCRS",  "PCSJMC", "PCSJDH", "PCR",
          "PCSPR",  "YCBedt", "YCEndt", "YCCFD",  "YCTJD", "YCMDD",  "YCYY",   "YCRemark",
          "SCEnYL", "SCEnLC", "SCZCJE", "SCSRJE", "SCDT",  "SCR"})
        EXPECT_TRUE(loaded.columnNames().contains(QLatin1String(column))) << column;

    // The centre's lists: the upper list, today's orders and the vehicles not yet back.
    db::ResultSet upper =
        select(QStringLiteral("prTCLPC_Sel '1','%1','','','','1000'").arg(TodayText()));
    // Filtered to today, the upper list holds only this order, with its unit shown by name rather
    // than by the code DW1.
    ASSERT_EQ(upper.rowCount(), 1);
    EXPECT_EQ(upper.value(0, u"编号").toString(), order);
    EXPECT_EQ(upper.value(0, u"状态").toString(), S(u"出车"));
    EXPECT_EQ(upper.value(0, u"车牌号").toString(), Plate(1));
    EXPECT_EQ(upper.value(0, u"用车单位").toString(), S(u"第一车队"));
    // While the order is open, kinds 1 and 2 both list it. After the two returns below, kind 3
    // lists both orders and kind 2 none.
    for (const char* n : {"1", "2"})
        EXPECT_EQ(
            select(
                QStringLiteral("prTCLPCD_Sel '%1','%2','1000'").arg(QLatin1String(n), TodayText()))
                .rowCount(),
            1)
            << n;

    // Back with an odometer equal to the departure reading: accepted.
    const Answer back = giveBack(order, Plate(1), 1000, 1000);
    // Equal readings give a driven distance of 0, which the trips list later confirms: 0 plus the
    // second trip's 250 sums to the 250 checked below.
    ASSERT_TRUE(Done(back));
    EXPECT_EQ(Key(back), order);
    EXPECT_EQ(openOrders(QStringLiteral("V1")), 0);
    EXPECT_EQ(vehicleState(QStringLiteral("V1")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select LCYB from TCar where CLCode = 'V1'")).toDouble(), 25.0);

    // Out again from the same readings, back after 250 km: the vehicle's odometer follows.
    const QString second = Key(dispatch(Plate(1)));
    // The second return at 1250 moves V1's LCDQ from 1000 to 1250.
    ASSERT_TRUE(Done(giveBack(second, Plate(1), 1000, 1250)));
    EXPECT_EQ(scalar(QStringLiteral("select LCDQ from TCar where CLCode = 'V1'")).toDouble(),
              1250.0);
    db::ResultSet trips = select(QStringLiteral("prTCLPCSC_Sel '%1','','','','','1899-12-30',"
                                                "'1899-12-30','1000'")
                                     .arg(Plate(1)));
    ASSERT_EQ(trips.rowCount(), 2);
    // QStringList equality checks both the set of columns and their order.
    EXPECT_EQ(trips.columnNames(),
              QStringList({S(u"编号"),       S(u"用车时间"),   S(u"收车时间"),   S(u"车牌号"),
                           S(u"驾驶员"),     S(u"驾驶员电话"), S(u"用车人"),     S(u"用车人电话"),
                           S(u"用车单位"),   S(u"用车部门"),   S(u"同行领导"),   S(u"同行人数"),
                           S(u"出发地点"),   S(u"途经地点"),   S(u"目的地"),     S(u"用车原因"),
                           S(u"派车人"),     S(u"审批人"),     S(u"收车人"),     S(u"出车油表数"),
                           S(u"收车油表数"), S(u"出车里程数"), S(u"收车里程数"), S(u"行驶里程"),
                           S(u"支出费用"),   S(u"收入费用"),   S(u"备注")}));
    double driven = 0;
    for (int r = 0; r < trips.rowCount(); ++r)
        driven += trips.value(r, u"行驶里程").toDouble();
    EXPECT_EQ(driven, 250.0);
    EXPECT_EQ(select(QStringLiteral("prTCLPCD_Sel '3','%1','1000'").arg(TodayText())).rowCount(),
              2);
    EXPECT_EQ(select(QStringLiteral("prTCLPCD_Sel '2','%1','1000'").arg(TodayText())).rowCount(),
              0);
    db::ResultSet form = select(QStringLiteral("prQCLOuter_Sel '%1'").arg(second));
    ASSERT_EQ(form.rowCount(), 1);
    EXPECT_EQ(form.value(0, u"收车里程数").toDouble(), 1250.0);
    EXPECT_EQ(form.value(0, u"状态").toString(), S(u"已收车"));
}

TEST_P(Dispatch, ARefusedDepartureLeavesVehiclesAndOrdersAsTheyWere) {
    struct Case {
        QString plate;
        Fields change;
        const char16_t* message;
    };
    // Each case pairs a plate and the fields changed on the order with text the refusal message
    // must contain. With no fields changed, Plate(3) to Plate(5) are refused for their vehicles'
    // states alone.
    const Case cases[] = {
        {Plate(3), {}, u"已出车"},
        {Plate(4), {}, u"正在维修"},
        {Plate(5), {}, u"停用"},
        {QStringLiteral("京Z99999"), {}, u"不存在"},
        {QString(), {}, u"车牌号不能为空!"},
        {Plate(1), {{"PCSJMC", ""}}, u"驾驶员不能为空!"},
        {Plate(1), {{"YCBedt", 0.0}}, u"用车时间无效!"},
        {Plate(1), {{"YCDW", "没有的单位"}}, u"用车单位"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Refused(dispatch(c.plate, c.change), S(c.message))) << c.plate.toStdString();
    }
    // No refused case wrote a TCLPC row, and V1 to V5 stay in states 1, 6, 2, 3 and 4. V3's 2 is
    // the state V1 takes after a departure, which matches Plate(3) being refused as already out.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TCLPC")).toInt(), 0);
    const int states[] = {1, 6, 2, 3, 4};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(vehicleState(QStringLiteral("V%1").arg(i + 1)), states[i]);

    // A vehicle of state 6 goes out too, and then no second time.
    ASSERT_TRUE(Done(dispatch(Plate(2))));
    // V2 starts in state 6 yet departs; its second departure is refused, so one open order
    // remains.
    EXPECT_TRUE(Refused(dispatch(Plate(2)), S(u"已出车")));
    EXPECT_EQ(openOrders(QStringLiteral("V2")), 1);
}

TEST_P(Dispatch, AFailingReturnLeavesTheOrderOpenAndAReturnHappensOnce) {
    const QString order = Key(dispatch(Plate(1)));
    // 999.5 is below the departure reading of 1000 and is refused. The first test accepted 1000
    // for 1000, so the bound includes equality.
    EXPECT_TRUE(Refused(giveBack(order, Plate(1), 1000, 999.5), S(u"收车里程数无效")));
    EXPECT_TRUE(Refused(giveBack(order, Plate(2), 1000, 1100), S(u"收车不能更换车辆")));
    // Written directly through operation 68 in mode 3 with only the two readings, the return
    // carries no date and is refused.
    Fields noDate = Order(3, order, Plate(1), {{"SCBeLC", 1000.0}, {"SCEnLC", 1100.0}});
    EXPECT_TRUE(Refused(write(68, TCLPCRec, noDate), S(u"收车日期无效!")));
    // A correction of a trip record is no return.
    EXPECT_TRUE(Refused(giveBack(order, Plate(1), 1000, 1100, 2), S(u"尚未收车")));
    // The giveBack above with a trailing 2 is a correction and is refused on an open order. After
    // all four refusals the order is still open, V1 is in state 2 and its LCDQ is 1000.
    EXPECT_EQ(openOrders(QStringLiteral("V1")), 1);
    EXPECT_EQ(vehicleState(QStringLiteral("V1")), 2);
    EXPECT_EQ(scalar(QStringLiteral("select LCDQ from TCar where CLCode = 'V1'")).toDouble(),
              1000.0);

    ASSERT_TRUE(Done(giveBack(order, Plate(1), 1000, 1100)));
    // A second return and a return under an unknown key are both refused, and SCEnLC keeps the
    // 1100 of the accepted return rather than 1200.
    EXPECT_TRUE(Refused(giveBack(order, Plate(1), 1000, 1200), S(u"不能重复收车")));
    EXPECT_TRUE(Refused(giveBack(QStringLiteral("NOPE"), Plate(1), 1000, 1200), S(u"不存在")));
    EXPECT_EQ(
        scalar(QStringLiteral("select SCEnLC from TCLPC where CCCode = :C"), {order}).toDouble(),
        1100.0);

    // The trip record corrected afterwards, and a whole trip entered afterwards.
    ASSERT_TRUE(Done(giveBack(order, Plate(1), 1000, 1150, 2)));
    // The correction with a trailing 2, made after the return, changes the end reading to 1150,
    // and V1's LCDQ follows it.
    EXPECT_EQ(scalar(QStringLiteral("select LCDQ from TCar where CLCode = 'V1'")).toDouble(),
              1150.0);
    // With no order key and a trailing 1, a finished trip is entered for V2. V2 keeps state 6 and
    // the row's ISCLZT is 0, unlike the open order the concurrency test finds by ISCLZT = 1.
    const Answer later = giveBack(QString(), Plate(2), 2000, 2300, 1);
    ASSERT_TRUE(Done(later));
    EXPECT_EQ(vehicleState(QStringLiteral("V2")), 6);
    EXPECT_EQ(
        scalar(QStringLiteral("select ISCLZT from TCLPC where CCCode = :C"), {Key(later)}).toInt(),
        0);
}

TEST_P(Dispatch, DeletingAnOpenOrderPutsTheVehicleBackAndTripRecordsAreDeletedWhenReturned) {
    const QString open = Key(dispatch(Plate(1)));
    // Table 46 refuses an order that is still open, and table 45 deletes it, answering "3" and
    // putting V1 back in state 1. A second delete of the same key answers "-1".
    EXPECT_EQ(deleteById(46, open).value(0, 0).toString(), QStringLiteral("-1"));
    EXPECT_EQ(openOrders(QStringLiteral("V1")), 1);
    db::ResultSet answer = deleteById(45, open);
    // Column 2 of the answer row is printed with a failed check.
    EXPECT_EQ(answer.value(0, 0).toString(), QStringLiteral("3"))
        << answer.value(0, 2).toString().toStdString();
    EXPECT_EQ(vehicleState(QStringLiteral("V1")), 1);
    EXPECT_EQ(deleteById(45, open).value(0, 0).toString(), QStringLiteral("-1"));

    const QString returned = Key(dispatch(Plate(1)));
    ASSERT_TRUE(Done(giveBack(returned, Plate(1), 1000, 1010)));
    // Once returned, the order is deleted through table 46, leaving TCLPC empty and V1 in state 1.
    // The unknown table 99 answers "-1".
    EXPECT_EQ(deleteById(46, returned).value(0, 0).toString(), QStringLiteral("3"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TCLPC")).toInt(), 0);
    EXPECT_EQ(vehicleState(QStringLiteral("V1")), 1);
    EXPECT_EQ(deleteById(99, returned).value(0, 0).toString(), QStringLiteral("-1"));
}

TEST_P(Dispatch, ChangingAnOpenOrdersVehicleMovesTheClaim) {
    const QString order = Key(dispatch(Plate(1)));
    // Moving the order to Plate(3) is refused because V3 is already out, and V1 keeps its claim.
    EXPECT_TRUE(Refused(write(65, TCLPCRec, Order(2, order, Plate(3))), S(u"已出车")));
    EXPECT_EQ(vehicleState(QStringLiteral("V1")), 2);
    // Moving it to Plate(2) returns V1 to state 1, claims V2 and takes V2's 2000 as the departure
    // reading.
    ASSERT_TRUE(Done(write(65, TCLPCRec, Order(2, order, Plate(2), {{"YCR", "赵六"}}))));
    EXPECT_EQ(vehicleState(QStringLiteral("V1")), 1);
    EXPECT_EQ(vehicleState(QStringLiteral("V2")), 2);
    EXPECT_EQ(
        scalar(QStringLiteral("select SCBeLC from TCLPC where CCCode = :C"), {order}).toDouble(),
        2000.0);
    // The same vehicle again: no claim needed.
    ASSERT_TRUE(Done(write(65, TCLPCRec, Order(2, order, Plate(2)))));
    // After the return, operation 65 refuses any further edit of the order.
    ASSERT_TRUE(Done(giveBack(order, Plate(2), 2000, 2100)));
    EXPECT_TRUE(Refused(write(65, TCLPCRec, Order(2, order, Plate(2))), S(u"已收车")));
}

/// A client signing in as `name` with the password "secret".
bool SignIn(rpc::RpcClient& client, const char* name) {
    // The password is sent as ClientDigest("secret"), and the client information goes in the ms
    // slot.
    Record login(TLoginRec);
    login.setText("ZYName", name);
    login.setText("Pass", ClientDigest("secret"));
    Record info(TClientInfoRec);
    info.setText("ComputerName", "test");
    Variant op(1), list, ms;
    RecordToVariant(login, list);
    RecordToVariant(info, ms);
    // setData overwrites op, list and ms with the answer, so success is read from op afterwards,
    // and only 1 counts as signed in.
    client.setData(op, list, ms);
    return op.toInt() == 1;
}

TEST_P(Dispatch, OfDispatchersSendingOneVehicleAtOnceExactlyOneSucceeds) {
    // SignIn below signs in under this person's name.
    person(QStringLiteral("2001"), S(u"调度员"), QStringLiteral("13900000009"));
    auto server = serve();
    constexpr int kClients = 6;
    for (int round = 0; round < 3; ++round) {
        const QString plate = Plate(1);
        // The latch holds all six threads until each has connected, signed in and built its
        // request, so the six operation 65 writes reach the server together.
        std::latch ready(kClients);
        std::atomic<int> won{0}, refusedAsOut{0}, other{0};
        std::vector<std::thread> clients;
        // The lambda captures plate, the latch and the counters by reference; the joins below keep
        // them alive until every thread has ended.
        for (int i = 0; i < kClients; ++i)
            clients.emplace_back([&] {
                rpc::RpcClient client;
                connect(client, *server);
                const bool signedIn = SignIn(client, "调度员");
                Record rec(TCLPCRec);
                for (const auto& [name, value] : Order(1, QString(), plate))
                    rec.setValue(name, value);
                Variant op(65), list, ms;
                RecordToVariant(rec, list);
                ready.arrive_and_wait();
                // A failed sign-in is counted only after arriving at the latch. Returning earlier
                // would leave the other threads waiting on a count that never reaches zero.
                if (!signedIn) {
                    ++other;
                    return;
                }
                client.setData(op, list, ms);
                // Any answer other than "-1" counts as the win. A refusal naming the vehicle as
                // already out counts as expected, and anything else counts as other.
                if (op.toText() != "-1")
                    ++won;
                else if (QString::fromStdString(ms.toText()).contains(S(u"已出车")))
                    ++refusedAsOut;
                else
                    ++other;
            });
        for (std::thread& t : clients)
            t.join();
        // In each round exactly one of the six wins, the other five are refused as already out,
        // and V1 holds one open order.
        EXPECT_EQ(won.load(), 1) << "round " << round;
        EXPECT_EQ(refusedAsOut.load(), kClients - 1) << "round " << round;
        EXPECT_EQ(other.load(), 0);
        EXPECT_EQ(openOrders(QStringLiteral("V1")), 1);
        // Back for the next round.
        const QString order =
            scalar(QStringLiteral("select CCCode from TCLPC where ISCLZT = 1")).toString();
        // The winning order is the one with ISCLZT = 1. Returning it at 1000 frees V1, so each of
        // the three rounds starts from the same state.
        ASSERT_TRUE(Done(giveBack(order, Plate(1), 1000, 1000)));
    }
}

TEST_P(Dispatch, TripsPlansAndTripReturnsResolveTheirNamesAndKeepToTheirKind) {
    // The vehicle, both drivers and the department are sent by name. The procedure stores them as
    // V1, J1, J2 and BM1, and stores the FHDT text, which is no time, as null.
    const Fields trip = {{"OPZT", 1},
                         {"CLID", T(Plate(1))},
                         {"SJID", "张三"},
                         {"FSJ", "李四"},
                         {"CCDT", "2026-03-01 08:30"},
                         {"FHDT", "不是时间"},
                         {"YCBM", "调度科"},
                         {"CCLC", 120.5},
                         {"YCR", "王五"},
                         {"MDD", "北京西站"}};
    // Operation 25 stores the record with LX 1, and operation 31 below stores the same fields with
    // LX 2.
    const Answer a = write(25, TCCRec, trip);
    ASSERT_TRUE(Done(a));
    db::ResultSet row = select(QStringLiteral("select CLID, SJID, FSJ, YCBM, LX, CCDT, FHDT, CCLC "
                                              "from TCC where CCCode = :C"),
                               {Key(a)});
    EXPECT_EQ(row.value(0, 0).toString(), QStringLiteral("V1"));
    EXPECT_EQ(row.value(0, 1).toString(), QStringLiteral("J1"));
    EXPECT_EQ(row.value(0, 2).toString(), QStringLiteral("J2"));
    EXPECT_EQ(row.value(0, 3).toString(), QStringLiteral("BM1"));
    EXPECT_EQ(row.value(0, 4).toInt(), 1);
    EXPECT_TRUE(row.value(0, 5).toString().startsWith(QStringLiteral("2026-03-01")));
    EXPECT_TRUE(row.value(0, 6).isNull());
    EXPECT_EQ(row.value(0, 7).toDouble(), 120.5);

    const Answer plan = write(31, TCCRec, trip);
    ASSERT_TRUE(Done(plan));
    EXPECT_EQ(scalar(QStringLiteral("select LX from TCC where CCCode = :C"), {Key(plan)}).toInt(),
              2);
    // A plan is not changed or deleted as a trip, nor a trip as a plan.
    Fields asPlan = trip;
    // Index 0 is OPZT, so the copy becomes an edit naming the trip's key, which operation 31 does
    // not find among plans.
    asPlan[0].second = Variant(2);
    asPlan.emplace_back("CCCode", T(Key(a)));
    EXPECT_TRUE(Refused(write(31, TCCRec, asPlan), S(u"不存在")));
    // Deleting the plan through operation 25 fails the same way, and an unknown plate fails on the
    // vehicle.
    EXPECT_TRUE(Refused(write(25, TCCRec, {{"OPZT", 3}, {"CCCode", T(Key(plan))}}), S(u"不存在")));
    EXPECT_TRUE(Refused(write(25, TCCRec, {{"OPZT", 1}, {"CLID", "京Z99999"}}), S(u"车辆")));

    const Fields back = {{"OPZT", 1},      {"CCCode", T(Key(a))},        {"YYJE", 300.0},
                         {"LQFY", 25.0},   {"SCDT", "2026-03-01 18:00"}, {"SCLC", 121.0},
                         {"SCR", "调度员"}};
    // Operation 26 records one return against the trip. A second return is refused, as is one
    // naming the plan through index 1, CCCode, and YYJE keeps the first 300.
    ASSERT_TRUE(Done(write(26, TSCRec, back)));
    EXPECT_TRUE(Refused(write(26, TSCRec, back), S(u"已收车")));
    Fields ofPlan = back;
    ofPlan[1].second = Variant(T(Key(plan)));
    EXPECT_TRUE(Refused(write(26, TSCRec, ofPlan), S(u"不存在")));
    EXPECT_EQ(scalar(QStringLiteral("select YYJE from TSC where CCCode = :C"), {Key(a)}).toDouble(),
              300.0);
}

FLEET_DB_TEST_ENGINES(Dispatch);

} // namespace
