// Operations 23, 28 and 29 and the generic delete of tables 21 and 10: card balances after
// every sequence that moves money, charges from concurrent sessions, the consumption chain
// of a vehicle, and the lists.

#include "MasterDataFixture.h"

#include "Procedures.h"
#include "QkFuction.h"

#include <atomic>
#include <thread>

using namespace fleet;
using namespace fleet::ops::test;

namespace {

// Tests fuel cards, recharges and refuellings written through operations 28, 29 and 23 and deleted
// through operation 200. Results are checked in TYKZL, TYKCZ and TJY and in the list procedures.
// SetUp adds one unit, one department, one fuel type, one station, the vehicles C1 and C2 and a
// TSysSet row. The helpers wrap each write and read back single figures. expectBalancesAgree
// recomputes every card's balance and recharged total from its rows, so any sequence of writes can
// be checked against that one rule.
class Fuel : public MasterDataTest {
protected:
    // C1 starts with CLWX 9500 and C2 with 0, and refuellings later move CLWX to the vehicle's
    // last reading.
    void SetUp() override {
        MasterDataTest::SetUp();
        sql(QStringLiteral("insert into TCode (ZDCode, LB, ZDMC) values ('U1', 'DW', '一车队'), "
                           "('D1', 'BM', '调度科'), ('F92', 'RLLX', '92号汽油')"));
        sql(QStringLiteral("insert into TDW (DWCode, DWMC, DWLB, ZT) values "
                           "('S1', '中石化东站', 2, 1)"));
        sql(QStringLiteral("insert into TCar (CLCode, CLPH, GSBM, GSBM1, ZT, CLWX) values "
                           "('C1', '京A10001', 'U1', 'D1', 1, 9500), "
                           "('C2', '京A10002', 'U1', 'D1', 1, 0)"));
        // SysYHBL reads 30 in this row without being set here, and the consumption mark and
        // operation 104 use it.
        sql(QStringLiteral("insert into TSysSet (ID) values (1)"));
    }

    // Returns the new card's code, which later writes pass as YKCode and vehicles hold in YKID.
    QString addCard(const char* number, double initial, int state = 1) {
        return saved(28, TYKZLRec,
                     {{"Op", 1},
                      {"YKKH", number},
                      {"DW", "中石化东站"},
                      {"JBR", "王会计"},
                      {"JBDT", "2026-01-05"},
                      {"CSJE", initial},
                      {"YKYE", 99999.0}, // the dialog's figures are not the balance
                      {"LJJE", 55.0},
                      {"ZT", state}});
    }
    // Builds the operation 23 field list in a fixed order with Op first. SCLC is 0 unless a caller
    // replaces it, and JYID is empty for new refuellings.
    static Fields refuelling(int mode, const QString& id, const char* plate, const char* day,
                             double litres, double amount, double reading, const char* card) {
        return {{"Op", mode},         {"JYID", T(id)},        {"CLID", plate},   {"JYDT", day},
                {"YLPZ", "92号汽油"}, {"SL", litres},         {"DJ", 7.5},       {"JYJE", amount},
                {"JBR", "李司机"},    {"DWID", "中石化东站"}, {"JYLC", reading}, {"SCLC", 0.0},
                {"YKID", card}};
    }
    Answer refuel(const char* plate, const char* day, double litres, double amount, double reading,
                  const char* card = "", int mode = 1, const QString& id = {}) {
        return write(23, TJYRec, refuelling(mode, id, plate, day, litres, amount, reading, card));
    }
    // Expects the write to succeed and returns StrList, the new refuelling's id that edits and
    // deletes need.
    QString refuelled(const char* plate, const char* day, double litres, double amount,
                      double reading, const char* card = "") {
        const Answer a = refuel(plate, day, litres, amount, reading, card);
        EXPECT_NE(a.OpZT.toText(), "-1") << a.MS.toText();
        return QString::fromStdString(a.StrList.toText());
    }
    // A non-empty replaces goes as the extra Variant beside the record and makes the recharge an
    // edit of the one it names, answered with "2".
    Answer recharge(const char* card, double amount, const QString& replaces = {}) {
        return write(29, TYKCZRec,
                     {{"YKID", card},
                      {"JBR", "王会计"},
                      {"ZDDT", "2026-02-01"},
                      {"CZDD", "东站"},
                      {"CZJE", amount}},
                     replaces.isEmpty() ? Variant() : Variant(T(replaces)));
    }
    /// prTDeleteID through operation 200, as the list screens send it: the answer row comes
    /// back encoded in MS (status, key, message).
    Answer deleteById(int table, const QString& code) {
        // The statement text and its two arguments go as one encoded list. The answer's MS is
        // decoded into a row, and resize(3) pads a short answer with empty strings so the three
        // reads stay in range.
        const Answer a = call(Variant(200),
                              Variant(EncodeList({"prTDeleteID :Op,:Code", std::to_string(table),
                                                  code.toStdString()})),
                              Variant(std::string()));
        std::vector<std::string> row;
        DecodeList(row, a.MS.toText());
        row.resize(3);
        return {Variant(row[0]), Variant(row[1]), Variant(row[2])};
    }
    // The column and the number are pasted into the SQL text rather than bound.
    double cardValue(const char* number, const char* column) {
        return select(QStringLiteral("select %1 from TYKZL where YKKH = '%2'")
                          .arg(QLatin1String(column), QLatin1String(number)))
            .value(0, 0)
            .toDouble();
    }
    double balance(const char* number) { return cardValue(number, "YKYE"); }
    /// Every card's balance is its initial amount plus its recharges minus its charges,
    /// and its recharged total the sum of its recharges.
    void expectBalancesAgree() {
        // For each card, YKYE must equal CSJE plus all recharges minus all charges, and LJJE must
        // equal the recharges alone. coalesce turns a card without rows into 0. For example, 1000
        // with a 500 recharge and a 300 charge must hold 1200.
        const db::ResultSet rows = select(QStringLiteral(
            "select k.YKKH, k.YKYE, k.CSJE + coalesce((select sum(CZJE) from TYKCZ z where "
            "z.YKID = k.YKCode), 0) - coalesce((select sum(JYJE) from TJY j where j.YKID = "
            "k.YKCode), 0), k.LJJE, coalesce((select sum(CZJE) from TYKCZ z where z.YKID = "
            "k.YKCode), 0) from TYKZL k"));
        for (int r = 0; r < rows.rowCount(); ++r) {
            EXPECT_NEAR(rows.value(r, 1).toDouble(), rows.value(r, 2).toDouble(), 0.001)
                << rows.value(r, 0).toString().toStdString();
            EXPECT_NEAR(rows.value(r, 3).toDouble(), rows.value(r, 4).toDouble(), 0.001);
        }
    }
    int count(const QString& text) { return select(text).value(0, 0).toInt(); }
    /// (本次行程, 百公里耗油) of the vehicle's refuellings in the list's order.
    QList<QPair<double, double>> chain(const char* plate) {
        const db::ResultSet rows =
            select(QStringLiteral("prTJY_Sel '%1','1000','',''").arg(QString::fromUtf8(plate)));
        QList<QPair<double, double>> out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out.append(
                {rows.value(r, u"本次行程").toDouble(), rows.value(r, u"百公里耗油").toDouble()});
        return out;
    }
};

TEST_P(Fuel, BalancesFollowEveryWriteThatMovesMoney) {
    addCard("K001", 1000);
    addCard("K002", 200);
    // A new card holds its initial amount, whatever the dialog showed.
    EXPECT_DOUBLE_EQ(balance("K001"), 1000);
    EXPECT_DOUBLE_EQ(cardValue("K001", "LJJE"), 0);

    // Operation 29 answers status and message; StrList comes back as it went.
    const Answer r = recharge("K001", 500);
    EXPECT_EQ(r.OpZT.toText(), "1");
    EXPECT_EQ(QString::fromStdString(r.MS.toText()), S(u"充值成功！"));
    EXPECT_EQ(r.StrList.kind(), Variant::Kind::Bytes);
    // 1000 plus the 500 recharge gives 1500, and LJJE holds the 500.
    EXPECT_DOUBLE_EQ(balance("K001"), 1500);
    EXPECT_DOUBLE_EQ(cardValue("K001", "LJJE"), 500);

    const QString jy = refuelled("京A10001", "2026-02-03", 40, 300, 10000, "K001");
    // The 300 charge leaves 1200.
    EXPECT_DOUBLE_EQ(balance("K001"), 1200);
    // Edit the amount: the card carries the difference.
    EXPECT_NE(refuel("京A10001", "2026-02-03", 40, 350.5, 10000, "K001", 2, jy).OpZT.toText(),
              "-1");
    // Charging 350.5 instead of 300 takes a further 50.5 from 1200.
    EXPECT_DOUBLE_EQ(balance("K001"), 1149.5);
    // Move it to another card: the first gets it back, the second pays.
    EXPECT_NE(refuel("京A10001", "2026-02-03", 40, 150, 10000, "K002", 2, jy).OpZT.toText(), "-1");
    // The move refunds all 350.5 to K001, back to 1500, and charges the new 150 to K002: 200 − 150
    // = 50.
    EXPECT_DOUBLE_EQ(balance("K001"), 1500);
    EXPECT_DOUBLE_EQ(balance("K002"), 50);
    // Off any card.
    EXPECT_NE(refuel("京A10001", "2026-02-03", 40, 150, 10000, "", 2, jy).OpZT.toText(), "-1");
    // Off any card, K002 gets its 150 back. The next write charges it again, leaving 50 before the
    // delete.
    EXPECT_DOUBLE_EQ(balance("K002"), 200);
    EXPECT_NE(refuel("京A10001", "2026-02-03", 40, 150, 10000, "K002", 2, jy).OpZT.toText(), "-1");
    expectBalancesAgree();

    // Deleting the refuelling gives its charge back.
    const Answer del = deleteById(21, jy);
    EXPECT_EQ(del.OpZT.toText(), "3") << del.MS.toText();
    // The delete refunds the 150, so K002 is at 200 again.
    EXPECT_DOUBLE_EQ(balance("K002"), 200);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TJY")), 0);

    // A recharge deleted leaves the card; an edited one replaces the one it names.
    const QString cz = select(QStringLiteral("select CZCode from TYKCZ")).value(0, 0).toString();
    // The edit replaces the 500 recharge with 800: 1500 − 500 + 800 = 1800, still in one TYKCZ
    // row. Deleting it then leaves the initial 1000 and an LJJE of 0.
    EXPECT_EQ(recharge("K001", 800, cz).OpZT.toText(), "2");
    EXPECT_DOUBLE_EQ(balance("K001"), 1800);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TYKCZ")), 1);
    EXPECT_EQ(deleteById(10, cz).OpZT.toText(), "3");
    EXPECT_DOUBLE_EQ(balance("K001"), 1000);
    EXPECT_DOUBLE_EQ(cardValue("K001", "LJJE"), 0);

    // A changed initial amount moves the balance by the difference; typed balances do not.
    const QString k1 = select(QStringLiteral("select YKCode from TYKZL where YKKH = 'K001'"))
                           .value(0, 0)
                           .toString();
    refuelled("京A10001", "2026-02-05", 20, 100, 10200, "K001");
    EXPECT_NE(write(28, TYKZLRec,
                    {{"Op", 2},
                     {"YKCode", T(k1)},
                     {"YKKH", "K001"},
                     {"DW", "中石化东站"},
                     {"CSJE", 1200.0},
                     {"YKYE", 5.0},
                     {"ZT", 1}})
                  .OpZT.toText(),
              "-1");
    // After a 100 charge K001 holds 900. Raising CSJE from 1000 to 1200 adds 200, giving 1100, and
    // the YKYE of 5 sent with it is ignored.
    EXPECT_DOUBLE_EQ(balance("K001"), 1100);
    expectBalancesAgree();
}

TEST_P(Fuel, WritesThatWouldBreakABalanceAreRefusedWhole) {
    addCard("K001", 100);
    addCard("K009", 500, 2); // disabled

    // A disabled card takes no new refuelling and no recharge.
    EXPECT_TRUE(Refused(refuel("京A10001", "2026-02-03", 10, 75, 10000, "K009"), S(u"已停用")));
    EXPECT_TRUE(Refused(recharge("K009", 100), S(u"已停用")));
    // K009 keeps its 500 after both refusals.
    EXPECT_DOUBLE_EQ(balance("K009"), 500);

    // A charge beyond the balance writes nothing.
    EXPECT_TRUE(Refused(refuel("京A10001", "2026-02-03", 20, 150, 10000, "K001"), S(u"余额不足")));
    // The 150 exceeds K001's 100, and no TJY row is written.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TJY")), 0);
    EXPECT_DOUBLE_EQ(balance("K001"), 100);

    // Moving a refuelling to a card that cannot pay leaves both cards and the row as they were.
    addCard("K002", 500);
    const QString jy = refuelled("京A10001", "2026-02-03", 10, 400, 10000, "K002");
    // K002 paid 400 of its 500. Moving the charge to K001, which holds 100, is refused, so both
    // cards stay at 100 and the row stays on K002.
    EXPECT_TRUE(
        Refused(refuel("京A10001", "2026-02-03", 10, 400, 10000, "K001", 2, jy), S(u"余额不足")));
    EXPECT_DOUBLE_EQ(balance("K001"), 100);
    EXPECT_DOUBLE_EQ(balance("K002"), 100);
    EXPECT_EQ(select(QStringLiteral("select k.YKKH from TJY j join TYKZL k on k.YKCode = j.YKID"))
                  .value(0, 0)
                  .toString(),
              QStringLiteral("K002"));

    // A recharge that has been spent cannot be taken back.
    recharge("K001", 300);
    // K001 holds 100 + 300 − 350 = 50 after this charge, so taking back the 300 recharge would
    // leave it below zero.
    refuelled("京A10001", "2026-02-04", 40, 350, 10300, "K001");
    const QString cz = select(QStringLiteral("select CZCode from TYKCZ")).value(0, 0).toString();
    EXPECT_TRUE(Refused(deleteById(10, cz), S(u"不能删除")));
    // A zero recharge is refused too, leaving the single TYKCZ row.
    EXPECT_TRUE(Refused(recharge("K001", 0), S(u"充值金额必须大于零")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TYKCZ")), 1);

    // A card with records is not deleted.
    const QString k1 = select(QStringLiteral("select YKCode from TYKZL where YKKH = 'K001'"))
                           .value(0, 0)
                           .toString();
    // K001 has a refuelling row, so its delete is refused.
    EXPECT_TRUE(Refused(write(28, TYKZLRec, {{"Op", 3}, {"YKCode", T(k1)}, {"YKKH", "K001"}}),
                        S(u"加油记录")));
    // Zero litres and an unknown plate are refused, and the balances still agree after every
    // refusal.
    EXPECT_TRUE(Refused(refuel("京A10001", "2026-02-03", 0, 75, 10000), S(u"加油数量不能为零")));
    EXPECT_TRUE(Refused(refuel("京Z99999", "2026-02-03", 10, 75, 10000), S(u"不存在")));
    expectBalancesAgree();
}

TEST_P(Fuel, ADeleteCarriesOnlyTheIdentifiers) {
    const QString card = addCard("K100", 50);
    // What the list sends: the operation field, the code and the number; all else zero.
    const Answer a = write(28, TYKZLRec, {{"Op", 3}, {"YKCode", T(card)}, {"YKKH", "K100"}});
    // A delete answers "3", and the card row is gone.
    EXPECT_EQ(a.OpZT.toText(), "3") << a.MS.toText();
    EXPECT_EQ(count(QStringLiteral("select count(*) from TYKZL")), 0);
}

TEST_P(Fuel, TheProcedureReceivesAmountsWithTwoDecimalsAndEmptyDatesAsDayZero) {
    // The registered prTJY_Add is kept so it can be put back once the stub has recorded what
    // operation 23 passes it.
    const db::ProcedureInfo* original = db::FindProcedure(u"prTJY_Add");
    ASSERT_NE(original, nullptr);
    const db::Procedure keep = original->function;
    QVariantList seen;
    // The stub reads SL, SCXC, Bedt and JYDT and answers status "1" without touching any table.
    db::RegisterProcedure(QStringLiteral("prTJY_Add"), [&](db::ProcedureContext& c) {
        for (const char16_t* name : {u"SL", u"SCXC", u"Bedt", u"JYDT"})
            seen << c.arg(QStringView(name));
        return db::StatusAnswer(QStringLiteral("1"), QStringLiteral("X"), QString());
    });
    // SL 30.456 arrives as "30.46". SCXC and Bedt, which refuelling never sets, arrive as "0.00"
    // and day zero, and the empty JYDT also arrives as day zero.
    Fields fields = refuelling(1, {}, "京A10001", "", 30.456, 228.42, 10000, "");
    write(23, TJYRec, fields);
    // The original is restored before the assertions, so the last write reaches the real procedure
    // even when a check fails.
    db::RegisterProcedure(QStringLiteral("prTJY_Add"), keep);
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(seen[0].toString(), QStringLiteral("30.46"));
    EXPECT_EQ(seen[1].toString(), QStringLiteral("0.00"));
    EXPECT_EQ(seen[2].toString(), QStringLiteral("1899-12-30"));
    EXPECT_EQ(seen[3].toString(), QStringLiteral("1899-12-30"));
    // The real procedure refuses a refuelling without its date.
    EXPECT_TRUE(Refused(write(23, TJYRec, fields), S(u"加油日期无效")));
}

TEST_P(Fuel, ConcurrentChargesOnOneCardLoseNothing) {
    addCard("K001", 10000);
    // Four sessions each make 15 rounds of one 12.5 charge and one 2.5 recharge, so K001 ends at
    // 10000 − 60 × 10 = 9400, with 150 recharged.
    constexpr int kSessions = 4, kEach = 15;
    std::vector<std::thread> clerks;
    std::atomic<int> refused = 0;
    for (int s = 0; s < kSessions; ++s)
        clerks.emplace_back([&, s] {
            // Each thread opens its own TDBServer on the test database's settings and signs in as
            // 1000, so the writes come from separate sessions.
            ops::TDBServer clerk(testDatabase().settings());
            clerk.signIn(QStringLiteral("1000"), 1);
            for (int i = 0; i < kEach; ++i) {
                Record rec(TJYRec);
                // Distinct days: every session's readings keep their order.
                const std::string day = "2026-03-" + std::to_string(10 + i);
                // Even sessions use 京A10002 and odd ones 京A10001. The readings are 0, the value a
                // fill without a reading carries.
                for (const auto& [name, value] : refuelling(1, {}, s % 2 ? "京A10001" : "京A10002",
                                                            day.c_str(), 10, 12.5, 0, "K001"))
                    rec.setValue(name, value);
                Variant op(23), list, ms;
                RecordToVariant(rec, list);
                clerk.ExecOperation(op, list, ms);
                // Every refusal is counted, and none is expected.
                if (op.toText() == "-1") ++refused;
                // A recharge between charges, from the same sessions.
                Record top(TYKCZRec);
                top.setValue("YKID", Variant("K001"));
                top.setValue("ZDDT", Variant("2026-03-01"));
                top.setValue("CZJE", Variant(2.5));
                Variant op29(29), list29, ms29;
                RecordToVariant(top, list29);
                clerk.ExecOperation(op29, list29, ms29);
                if (op29.toText() == "-1") ++refused;
            }
        });
    for (std::thread& t : clerks)
        t.join();
    EXPECT_EQ(refused.load(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TJY")), kSessions * kEach);
    EXPECT_DOUBLE_EQ(balance("K001"), 10000 - kSessions * kEach * 10.0);
    EXPECT_DOUBLE_EQ(cardValue("K001", "LJJE"), kSessions * kEach * 2.5);
    expectBalancesAgree();
}

TEST_P(Fuel, ConsumptionFollowsTheReadingsWhenEarlierRecordsChange) {
    // The first reading starts from the previous one the clerk gave.
    Fields first = refuelling(1, {}, "京A10001", "2026-04-01", 40, 300, 10000, "");
    for (auto& f : first)
        if (f.first == "SCLC") f.second = Variant(9500.0);
    saved(23, TJYRec, first);
    const QString second = refuelled("京A10001", "2026-04-08", 45, 337.5, 10500);
    refuelled("京A10001", "2026-04-15", 50, 375, 11000);
    using Chain = QList<QPair<double, double>>;
    EXPECT_EQ(chain("京A10001"), Chain({{500, 8}, {500, 9}, {500, 10}}));

    // An earlier record's reading changes: it and the next one follow.
    EXPECT_NE(refuel("京A10001", "2026-04-08", 45, 337.5, 10400, "", 2, second).OpZT.toText(),
              "-1");
    // With the second reading at 10400, the second fill covers 400 km on 45 l, which is 11.25. The
    // third covers 600 km on 50 l, 8.333…, listed as 8.33.
    EXPECT_EQ(chain("京A10001"), Chain({{500, 8}, {400, 11.25}, {600, 8.33}}));

    // A fill without a reading counts into the next interval's fuel.
    const QString unread = refuelled("京A10001", "2026-04-10", 10, 75, 0);
    // The unread 10 l fill lists 0 and 0, and its litres join the third's 50 over 600 km: 60 l
    // makes 10 per 100 km.
    EXPECT_EQ(chain("京A10001"), Chain({{500, 8}, {400, 11.25}, {0, 0}, {600, 10}}));
    EXPECT_EQ(deleteById(21, unread).OpZT.toText(), "3");

    // Deleting it joins the intervals around it.
    EXPECT_EQ(deleteById(21, second).OpZT.toText(), "3");
    // Without the second fill, the third covers 10000 to 11000, 1000 km on its own 50 l, which
    // makes 5.
    EXPECT_EQ(chain("京A10001"), Chain({{500, 8}, {1000, 5}}));
    // The vehicle offers its last reading as the previous one next time.
    EXPECT_EQ(
        select(QStringLiteral("select CLWX from TCar where CLCode = 'C1'")).value(0, 0).toDouble(),
        11000);

    // Readings out of order with the vehicle's other days are refused with both figures.
    const Answer low = refuel("京A10001", "2026-04-20", 10, 75, 10900);
    // 10900 on 04-20 is below the 11000 of 04-15, and 11500 on 04-05 is above it. 0.5 on 04-05
    // falls below the 10000 of 04-01.
    EXPECT_TRUE(Refused(low, S(u"小于该车2026-04-15加油时的里程11000公里")));
    const Answer high = refuel("京A10001", "2026-04-05", 10, 75, 11500);
    EXPECT_TRUE(Refused(high, S(u"大于该车2026-04-15加油时的里程11000公里")));
    EXPECT_TRUE(
        Refused(refuel("京A10001", "2026-04-05", 10, 75, 0.5, "", 1), S(u"小于该车2026-04-01")));
}

TEST_P(Fuel, TheListMarksConsumptionFarAboveTheVehiclesOwnAverage) {
    double reading = 20000;
    for (int i = 1; i <= 5; ++i) {
        // Readings climb by 500 from 20500 over 05-01 to 05-05. Fills of 40 l give 8 per 100 km,
        // and the fourth's 70 l gives 14.
        reading += 500;
        refuelled(
            "京A10002",
            QStringLiteral("2026-05-%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1().constData(),
            i == 4 ? 70 : 40, 300, reading);
    }
    auto marks = [&] {
        QStringList out;
        const db::ResultSet rows = select(QStringLiteral("prTJY_Sel '京A10002','1000','',''"));
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.value(r, u"耗油异常").toString();
        return out;
    };
    // The first has no distance; the fourth burnt 14 l/100 km against 8 of the others.
    EXPECT_EQ(marks(), QStringList({"", "", "", S(u"偏高"), ""}));
    // Raising SysYHBL from 30 to 100 leaves 14 against 8 unmarked.
    sql(QStringLiteral("update TSysSet set SysYHBL = 100"));
    EXPECT_EQ(marks(), QStringList({"", "", "", "", ""}));

    // The list's columns, and the period bounds.
    const db::ResultSet rows =
        select(QStringLiteral("prTJY_Sel '','1000','2026-05-02','2026-05-03'"));
    // Both period bounds are inclusive: 05-02 to 05-03 with no plate gives two rows.
    EXPECT_EQ(rows.rowCount(), 2);
    for (const char16_t* alias :
         {u"编号",         u"车牌号",     u"单位",         u"部门",     u"加油起始日期",
          u"加油截止日期", u"经办日期",   u"燃料类型",     u"加油数量", u"油料单价",
          u"加油金额",     u"加油里程",   u"上次加油里程", u"本次行程", u"百公里耗油",
          u"油卡号",       u"扣油卡金额", u"油卡余额",     u"加油单位", u"经办人",
          u"备注"})
        EXPECT_GE(rows.columnIndex(QStringView(alias)), 0) << S(alias).toStdString();
    // The first row shows names for the unit, station and fuel type, not the codes U1, S1 and F92.
    EXPECT_EQ(rows.value(0, u"单位").toString(), S(u"一车队"));
    EXPECT_EQ(rows.value(0, u"加油单位").toString(), S(u"中石化东站"));
    EXPECT_EQ(rows.value(0, u"燃料类型").toString(), S(u"92号汽油"));
}

TEST_P(Fuel, TheCardListsAndTheUsageRecord) {
    const QString card = addCard("K001", 1000);
    // Tying the card to C1 through YKID puts C1's plate in the card lists.
    sql(QStringLiteral("update TCar set YKID = '%1' where CLCode = 'C1'").arg(card));
    recharge("K001", 500);
    refuelled("京A10001", "2026-02-03", 40, 300, 10000, "K001");
    refuelled("京A10001", "2026-02-10", 40, 280, 10400, "K001");

    const db::ResultSet cards =
        select(QStringLiteral("prTYKZL_Sel 'K00','2026-02-10','2026-02-10'"));
    ASSERT_EQ(cards.rowCount(), 1);
    EXPECT_EQ(cards.value(0, u"车牌号").toString(), S(u"京A10001"));
    EXPECT_EQ(cards.value(0, u"单位").toString(), S(u"中石化东站"));
    EXPECT_EQ(cards.value(0, u"状态").toString(), S(u"正常"));
    // 1000 + 500 − 300 − 280 = 920.
    EXPECT_DOUBLE_EQ(cards.value(0, u"油卡余额").toDouble(), 920);
    EXPECT_DOUBLE_EQ(cards.value(0, u"累计充值").toDouble(), 500);

    const db::ResultSet recharges =
        select(QStringLiteral("prTYKCZ_Sel 'K001','1899-12-30','1899-12-30'"));
    // With day zero for both bounds, the single recharge is listed, and it names C1's plate.
    ASSERT_EQ(recharges.rowCount(), 1);
    EXPECT_EQ(recharges.value(0, u"车牌号").toString(), S(u"京A10001"));
    const db::ResultSet one =
        select(QStringLiteral("prTYKCZid_Sel '%1'").arg(recharges.value(0, u"编号").toString()));
    EXPECT_DOUBLE_EQ(one.value(0, u"充值金额").toDouble(), 500);

    // The usage record: the signed amount and the balance after each movement, the balance
    // brought forward before the period.
    const db::ResultSet all = select(QStringLiteral("prQYKCZ_Sel 'K001','',''"));
    QStringList kinds;
    QList<double> amounts, balances;
    for (int r = 0; r < all.rowCount(); ++r) {
        kinds << all.value(r, u"类别").toString();
        amounts << all.value(r, u"发生额度").toDouble();
        balances << all.value(r, u"油卡余额").toDouble();
    }
    EXPECT_EQ(kinds, QStringList({S(u"充值"), S(u"加油"), S(u"加油")}));
    // Amounts are signed from the card's side, and the balance runs on from the initial 1000 to
    // 1500, 1200 and 920.
    EXPECT_EQ(amounts, QList<double>({500, -300, -280}));
    EXPECT_EQ(balances, QList<double>({1500, 1200, 920}));
    const db::ResultSet part =
        select(QStringLiteral("prQYKCZ_Sel 'K001','2026-02-05','2026-02-28'"));
    // From 02-05, the first row brings forward 1200, the balance after the recharge and the 02-03
    // charge, and the 02-10 charge then leaves 920.
    ASSERT_EQ(part.rowCount(), 2);
    EXPECT_EQ(part.value(0, u"类别").toString(), S(u"期初余额"));
    EXPECT_DOUBLE_EQ(part.value(0, u"油卡余额").toDouble(), 1200);
    EXPECT_DOUBLE_EQ(part.value(1, u"油卡余额").toDouble(), 920);
    EXPECT_EQ(part.value(1, u"车牌号").toString(), S(u"京A10001"));
}

TEST_P(Fuel, ListsShowOnlyTheVehiclesAndCardsTheUserMaySee) {
    sql(QStringLiteral("insert into TCode (ZDCode, LB, ZDMC) values ('U2', 'DW', '二车队')"));
    sql(QStringLiteral("insert into TCar (CLCode, CLPH, GSBM, GSBM1, ZT) values "
                       "('C3', '京B20003', 'U2', 'D1', 1)"));
    const QString mine = addCard("K001", 500), theirs = addCard("K003", 500);
    addCard("K009", 100); // no vehicle uses it
    sql(QStringLiteral("update TCar set YKID = '%1' where CLCode = 'C1'").arg(mine));
    sql(QStringLiteral("update TCar set YKID = '%1' where CLCode = 'C3'").arg(theirs));
    refuelled("京A10001", "2026-02-03", 10, 75, 10000, "K001");
    refuelled("京B20003", "2026-02-03", 10, 75, 10000, "K003");
    recharge("K003", 100);
    // Z1 belongs to U1 and D1 and has a TURSel row for them, while C3 and its card K003 belong to
    // U2.
    sql(QStringLiteral("insert into TZY (ZYCode, ZYName, BMID, BMID1) values ('Z1', '刘', 'U1', "
                       "'D1')"));
    sql(QStringLiteral("insert into TLogin (ZYID, BZ) values ('Z1', '3')"));
    sql(QStringLiteral("insert into TURSel (ZYID, BMID, BMID1) values ('Z1', 'U1', 'D1')"));
    session().signIn(QStringLiteral("Z1"), 3);
    // Signed in as Z1, only C1's refuelling is listed. K009, which no vehicle uses, stays visible
    // beside K001, while K003's recharge and usage record are hidden.
    EXPECT_EQ(column(QStringLiteral("prTJY_Sel '','Z1','',''"), u"车牌号"),
              QStringList({S(u"京A10001")}));
    EXPECT_EQ(column(QStringLiteral("prTYKZL_Sel '','',''"), u"卡号"),
              QStringList({"K001", "K009"}));
    EXPECT_TRUE(select(QStringLiteral("prTYKCZ_Sel '','',''")).isEmpty());
    EXPECT_TRUE(select(QStringLiteral("prQYKCZ_Sel 'K003','',''")).isEmpty());
    // Signed back in as 1000, both refuellings are listed.
    session().signIn(QStringLiteral("1000"), 1);
    EXPECT_EQ(select(QStringLiteral("prTJY_Sel '','1000','',''")).rowCount(), 2);
}

// The mark's limit is a system parameter: operation 104 carries it beside its record.
TEST_P(Fuel, TheConsumptionLimitIsSavedWithTheSystemParameters) {
    // The limit goes as the extra Variant beside the TSysSetRec record.
    auto save = [&](Variant limit) {
        return write(104, TSysSetRec,
                     {{"SysCGKey", true},
                      {"SysTXDay", 10},
                      {"SysBYDay", 100},
                      {"SysRefresh", 5},
                      {"SysTXJZ", 5}},
                     std::move(limit));
    };
    auto limit = [&] {
        return select(QStringLiteral("select SysYHBL from TSysSet")).value(0, 0).toInt();
    };
    // SysYHBL reads 30 before any save. "50" stores 50, and "0" is refused with a message naming
    // the parameter, leaving 50.
    EXPECT_EQ(limit(), 30);
    EXPECT_NE(save(Variant("50")).OpZT.toText(), "-1");
    EXPECT_EQ(limit(), 50);
    // A client that sends nothing beside the record leaves it.
    EXPECT_NE(save(Variant(std::string())).OpZT.toText(), "-1");
    EXPECT_EQ(limit(), 50);
    EXPECT_TRUE(Refused(save(Variant("0")), S(u"耗油偏高比例")));
    EXPECT_EQ(limit(), 50);
}

FLEET_DB_TEST_ENGINES(Fuel);

} // namespace
