// Operations 15, 18, 19 and 20: repairs with their items and the vehicle's status, routine and
// second-level maintenance, insurance policies with their items; their lists and the
// generic delete (prTDeleteID 24 to 27).

#include "MasterDataFixture.h"

#include "QkFuction.h"

#include <map>

using namespace fleet;
using namespace fleet::ops::test;

namespace {

// One repair line: the item's name, the material quantity, the unit price and the labour cost.
struct Item {
    const char* name;
    double quantity, price, labour;
};

// Fixture for the repair, maintenance and insurance operations, on two vehicles of one unit.
class Repairs : public MasterDataTest {
protected:
    // Besides the unit, this registers the grade 一级, which the second-level maintenance record
    // names. It also saves a repair shop (DWLB 3) and an insurer (DWLB 4) through operation 16.
    // The heads below name both by their text.
    void SetUp() override {
        MasterDataTest::SetUp();
        const QString unit = entry("DW", S(u"第一车队"));
        entry("PDDJ", S(u"一级"));
        saved(16, TDWRec, {{"OPZT", 1}, {"DWMC", "城东汽修厂"}, {"DWLB", "3"}, {"ZT", "1"}});
        saved(16, TDWRec, {{"OPZT", 1}, {"DWMC", "平安保险"}, {"DWLB", "4"}, {"ZT", "1"}});
        // A vehicle's code is the last five characters of its plate, so 京A10001 becomes 10001.
        for (const char* plate : {"京A10001", "京A10002"})
            sql(QStringLiteral("INSERT INTO TCar (CLCode, CLPH, GSBM, ZT) VALUES ('%1', '%2', "
                               "'%3', 1)")
                    .arg(QString::fromUtf8(plate).right(5), QString::fromUtf8(plate), unit));
    }

    /// A repair head as the dialogs send it (all costs made up by the client).
    static Fields Head(int mode, const QString& code = {}, const char* plate = "京A10001") {
        // The client sends WXFY 999, CLFY 999 and JSJE 5, but the server recomputes them from the
        // items. Only QTFY 30 survives into the totals.
        return {{"OPZT", mode},         {"WXCode", T(code)},     {"CLID", plate},
                {"WXDW", "城东汽修厂"}, {"SXDT", "2026-03-02"},  {"YJDT", "2026-03-05"},
                {"SXR", "张三"},        {"SXDH", "13800000000"}, {"JCR", "李师傅"},
                {"QCR", "王五"},        {"QCDT", "2026-03-04"},  {"SXLC", 12345.0},
                {"WXFY", 999.0},        {"CLFY", 999.0},         {"QTFY", 30.0},
                {"JSJE", 5.0},          {"GZMS", "刹车异响"},    {"Remark", "备注"}};
    }
    // Packs the lines as TWXMX records. CLJE is worked out here as quantity × price; for example,
    // 2 × 35.5 gives 71.
    static Variant Items(std::initializer_list<Item> items) {
        std::vector<Record> rows;
        for (const Item& item : items) {
            Record line(TWXMXRec);
            line.setText("XMMC", item.name);
            line.setDouble("CLSL", item.quantity);
            line.setDouble("CLDJ", item.price);
            line.setDouble("CLJE", item.quantity * item.price);
            line.setDouble("GSFY", item.labour);
            line.setText("SM", "摘要");
            rows.push_back(line);
        }
        return RecordsToVariant(rows);
    }
    // Appends ItemCount to the head and writes operation 18 with the packed lines as the extra
    // argument. A count of -1 is sent when the caller gives none.
    Answer repair(int mode, const QString& code, Variant items = Variant(), int count = -1,
                  const char* plate = "京A10001") {
        Fields head = Head(mode, code, plate);
        head.push_back({"ItemCount", count});
        return write(18, TWXRec, head, std::move(items));
    }
    /// A finished repair (5) of the vehicle with one item.
    Answer repair_(const char* plate) {
        // Mode 5 sends and closes the order in one step, here with a single line of 10 in material
        // and 5 in labour.
        return repair(5, {}, Items({{"机油", 1, 10, 5}}), 1, plate);
    }
    // Reads TCar.ZT. The tests below use 1 for available, 2 for out on a dispatch order, 3 for in
    // the shop and 4 for laid up.
    int vehicleState(const char* code = "10001") {
        return select(QStringLiteral("SELECT ZT FROM TCar WHERE CLCode = '%1'")
                          .arg(QLatin1String(code)))
            .value(0, 0)
            .toInt();
    }
    /// WXFY, CLFY, QTFY, JSJE of an order as "0.00" texts.
    QStringList totals(const QString& code) {
        // The costs are formatted with two decimals, so that sums such as 271 compare as the text
        // "271.00".
        const db::ResultSet r = select(
            QStringLiteral("SELECT WXFY, CLFY, QTFY, JSJE FROM TWX WHERE WXCode = '%1'").arg(code));
        QStringList out;
        for (int c = 0; c < 4; ++c)
            out << QString::number(r.value(0, c).toDouble(), 'f', 2);
        return out;
    }
    QStringList items(const QString& code) {
        return column(QStringLiteral("prTWXMX_Sel '%1'").arg(code), u"WXXM");
    }
    /// The generic delete as the list screens send it (operation 200).
    Answer remove(int table, const QString& code) {
        // The screens send the procedure text, the table number and the code as one encoded list.
        // The answer's MS is itself an encoded list: its first entry becomes OpZT and its third
        // the message. An empty answer gives "-1", so OpZT here is a string, and tests compare it
        // with Variant("3").
        Answer a =
            call(Variant(200),
                 Variant(EncodeList({"prTDeleteID :Op,:Code", std::to_string(table), T(code)})));
        std::vector<std::string> row;
        DecodeList(row, a.MS.toText());
        a.OpZT = Variant(row.empty() ? std::string("-1") : row[0]);
        a.MS = Variant(row.size() > 2 ? row[2] : std::string());
        return a;
    }
    // Returns the first cell of the first row as a number.
    int count(const QString& sqlText) { return select(sqlText).value(0, 0).toInt(); }
};

TEST_P(Repairs, TwoStepRepairMovesTheVehicleIntoTheShopAndBack) {
    // Sending (1): items sent along are ignored, the vehicle is in repair.
    const QString code =
        saved(18, TWXRec, Head(1, QStringLiteral("999")), Items({{"机油", 4, 35.5, 20}}));
    // The code sent with a new order is not used; the server assigns its own.
    EXPECT_NE(code, QStringLiteral("999"));
    EXPECT_EQ(vehicleState(), 3);
    EXPECT_TRUE(items(code).isEmpty());
    // At sending the items are ignored, so labour and material are 0 and JSJE is 0 + 0 + 30.
    EXPECT_EQ(totals(code), QStringList({"0.00", "0.00", "30.00", "30.00"}));
    // The arguments are the keyword, the user's code and the date range that the repair falls in.
    db::ResultSet list = select(QStringLiteral("prTWX_Sel '','1000','2026-03-01','2026-03-31'"));
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.value(0, u"状态").toString(), S(u"维修中"));
    EXPECT_EQ(list.value(0, u"维修单位").toString(), S(u"城东汽修厂"));

    // A second sending of the same vehicle is refused while it is in the shop.
    EXPECT_TRUE(Refused(write(18, TWXRec, Head(1)), S(u"正在维修中")));

    // Editing the sending (2) keeps the vehicle in the shop and the order open.
    Fields edit = Head(2, code);
    edit.push_back({"GZMS", "刹车异响，方向跑偏"});
    // An edit answers the number 1, not the text that the delete gives.
    EXPECT_EQ(write(18, TWXRec, edit).OpZT, Variant(1));
    EXPECT_EQ(vehicleState(), 3);
    EXPECT_EQ(select(QStringLiteral("prTWXid_Sel '%1'").arg(code)).value(0, u"状态").toString(),
              S(u"维修中"));

    // Pick-up (3) with items: the vehicle is back, the totals are the items'.
    Answer a = repair(3, code, Items({{"机油", 2, 35.5, 20}, {"刹车片", 1, 200, 80}}), 2);
    EXPECT_EQ(a.OpZT, Variant(1)) << a.MS.toText();
    EXPECT_EQ(a.MS, Variant(T(S(u"操作成功!"))));
    EXPECT_EQ(vehicleState(), 1);
    EXPECT_EQ(items(code), QStringList({S(u"机油"), S(u"刹车片")}));
    // Labour is 20 + 80 = 100. Material is 2 × 35.5 + 200 = 271. JSJE is 100 + 271 + 30 = 401.
    EXPECT_EQ(totals(code), QStringList({"100.00", "271.00", "30.00", "401.00"}));
    db::ResultSet form = select(QStringLiteral("prTWXD_Sel '%1'").arg(code));
    ASSERT_EQ(form.rowCount(), 2);
    // The first line's total is its material of 71 plus its labour of 20. The settlement of 401 is
    // read on the second line.
    EXPECT_DOUBLE_EQ(form.value(0, u"合计").toDouble(), 91.0);
    EXPECT_EQ(form.value(1, u"结算金额").toDouble(), 401.0);
}

TEST_P(Repairs, MergedRepairLeavesTheVehicleAloneAndReplacesItsItemsOnEdit) {
    // Mode 5 opens and closes the order in one step, so the vehicle never leaves state 1.
    Answer a = repair(5, {}, Items({{"机油", 2, 35.5, 20}, {"滤芯", 1, 50, 0}}), 2);
    ASSERT_EQ(a.OpZT, Variant(1)) << a.MS.toText();
    // A new order's code comes back in StrList.
    const QString code = QString::fromStdString(a.StrList.toText());
    EXPECT_EQ(vehicleState(), 1);
    EXPECT_EQ(select(QStringLiteral("prTWXid_Sel '%1'").arg(code)).value(0, u"状态").toString(),
              S(u"已取车"));
    // Labour 20 + 0, material 71 + 50, and 20 + 121 + 30 = 171.
    EXPECT_EQ(totals(code), QStringList({"20.00", "121.00", "30.00", "171.00"}));

    // The edit (6) sends the whole new item set: the old items go.
    a = repair(6, code, Items({{"轮胎", 4, 400, 100}}), 1);
    ASSERT_EQ(a.OpZT, Variant(1)) << a.MS.toText();
    EXPECT_EQ(items(code), QStringList({S(u"轮胎")}));
    // Material is 4 × 400 = 1600 and labour is 100, so JSJE is 100 + 1600 + 30 = 1730.
    EXPECT_EQ(totals(code), QStringList({"100.00", "1600.00", "30.00", "1730.00"}));

    // No items left: the totals fall to the other costs.
    a = repair(6, code, Variant(), 0);
    ASSERT_EQ(a.OpZT, Variant(1)) << a.MS.toText();
    EXPECT_TRUE(items(code).isEmpty());
    EXPECT_EQ(totals(code), QStringList({"0.00", "0.00", "30.00", "30.00"}));
}

TEST_P(Repairs, AFailingItemUndoesTheHeadAndTheItemsBeforeIt) {
    // The third line has no name, so it fails after the first two have been written. The head and
    // both earlier lines are undone.
    const Answer a =
        repair(5, {}, Items({{"机油", 2, 35.5, 20}, {"刹车片", 1, 200, 80}, {"", 1, 1, 1}}), 3);
    EXPECT_EQ(a.OpZT, Variant(-1));
    EXPECT_EQ(a.MS, Variant(T(S(u"操作失败!"))));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TWX")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TWXMX")), 0);

    // An edit whose item fails keeps the stored order, its items and its vehicle as they were.
    const QString code = saved(18, TWXRec, Head(1));
    ASSERT_EQ(repair(3, code, Items({{"机油", 1, 10, 5}}), 1).OpZT, Variant(1));
    // A new sending of the same vehicle, which the earlier pick-up made possible.
    ASSERT_EQ(repair(1, {}, Variant(), 0).OpZT, Variant(1)); // in the shop again
    // Only the open order still has TWX.ZT 1; the first order was picked up.
    const QString second =
        QString::fromStdString(select(QStringLiteral("SELECT WXCode FROM TWX WHERE ZT = 1"))
                                   .value(0, 0)
                                   .toString()
                                   .toStdString());
    // The pick-up fails on its second, nameless line. The vehicle stays in the shop, the order
    // stays open, and the first order's lines are untouched.
    EXPECT_EQ(repair(3, second, Items({{"轮胎", 1, 1, 1}, {"", 1, 1, 1}}), 2).OpZT, Variant(-1));
    EXPECT_EQ(vehicleState(), 3);
    EXPECT_EQ(select(QStringLiteral("SELECT ZT FROM TWX WHERE WXCode = '%1'").arg(second))
                  .value(0, 0)
                  .toInt(),
              1);
    EXPECT_EQ(items(code), QStringList({S(u"机油")}));
}

TEST_P(Repairs, AVehicleOutOnADispatchOrderIsNotSentForRepair) {
    // State 2 marks the vehicle as out, and both sending modes are refused.
    sql(QStringLiteral("UPDATE TCar SET ZT = 2 WHERE CLCode = '10001'"));
    for (int mode : {1, 5}) {
        Fields head = Head(mode);
        EXPECT_TRUE(Refused(write(18, TWXRec, head), S(u"已出车"))) << mode;
    }
    EXPECT_EQ(vehicleState(), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TWX")), 0);
    // Another vehicle goes in, and an unknown plate is named in the refusal.
    EXPECT_EQ(repair(1, {}, Variant(""), 0, "京A10002").OpZT, Variant(1)); // a dialog's empty MS
    EXPECT_EQ(vehicleState("10002"), 3);
    // The plate is not in TCar, and the refusal names it.
    EXPECT_TRUE(Refused(repair(1, {}, Variant(), 0, "京X99999"), S(u"京X99999")));
}

TEST_P(Repairs, DeletingAnOpenOrderReleasesTheVehicle) {
    const QString open = saved(18, TWXRec, Head(1));
    const Answer done = repair(5, {}, Items({{"机油", 1, 10, 5}}), 1, "京A10002");
    const QString closed = QString::fromStdString(done.StrList.toText());
    sql(QStringLiteral("UPDATE TCar SET ZT = 4 WHERE CLCode = '10002'")); // laid up since

    // Table 26 is the repair order. Deleting an open order gives "3" and returns the vehicle to
    // state 1.
    Answer a = remove(26, open);
    EXPECT_EQ(a.OpZT, Variant("3")) << a.MS.toText();
    EXPECT_EQ(vehicleState(), 1);
    a = remove(26, closed);
    EXPECT_EQ(a.OpZT, Variant("3")) << a.MS.toText();
    EXPECT_EQ(vehicleState("10002"), 4); // a finished order leaves the vehicle as it is
    // The lines of both deleted orders are gone as well.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TWXMX")), 0);
    // A second delete of the same code no longer finds it.
    EXPECT_TRUE(Refused(remove(26, open), S(u"不存在")));
    // A table number that the delete does not know answers "-1".
    EXPECT_EQ(remove(99, open).OpZT, Variant("-1"));
}

TEST_P(Repairs, MaintenanceAndSecondLevelMaintenanceLifeCycle) {
    // Operations 20 and 19 carry their mode under Op, not OPZT. The plate sent as CLID is stored
    // as the vehicle's code, 10001, as checked below.
    const QString by = saved(20, TBYRec,
                             {{"Op", 1},
                              {"CLID", "京A10001"},
                              {"BYDT", "2026-04-01"},
                              {"BYJE", 380.0},
                              {"BYXM", "机油,机滤,"},
                              {"BYLC", 15000.0},
                              {"JBR", "张三"},
                              {"BYDW", "城东汽修厂"}});
    db::ResultSet row = select(QStringLiteral("prTBYid_Sel '%1'").arg(by));
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.value(0, u"CLID").toString(), QStringLiteral("10001"));
    EXPECT_EQ(row.value(0, u"保养单位").toString(), S(u"城东汽修厂"));
    EXPECT_DOUBLE_EQ(row.value(0, u"保养金额").toDouble(), 380.0);
    // The keyword finds 机滤 inside the comma-separated BYXM, within the April range.
    EXPECT_EQ(column(QStringLiteral("prTBY_Sel '机滤','1000','2026-04-01','2026-04-30'"), u"编号"),
              QStringList({by}));
    EXPECT_TRUE(
        column(QStringLiteral("prTBY_Sel '','1000','2026-05-01','2026-05-31'"), u"编号").isEmpty());
    // A record without a maintenance date is refused with that message.
    EXPECT_TRUE(Refused(write(20, TBYRec, {{"Op", 1}, {"CLID", "京A10001"}, {"BYDT", ""}}),
                        S(u"保养日期不能为空")));

    const Fields wf = {{"Op", 1},
                       {"CLid", "京A10001"},
                       {"PDDJ", "一级"},
                       {"WFDT", "2026-04-02"},
                       {"XCDt", "2026-10-02"},
                       {"WFJE", 560.0},
                       {"WFDW", "城东汽修厂"},
                       {"JBDT", "2026-04-02"},
                       {"JBR", "张三"},
                       {"WFMS", "二级维护"}};
    // The grade is sent by name and shown by name.
    const QString wfCode = saved(19, TWFRec, wf);
    row = select(QStringLiteral("prTWFID_Sel '%1'").arg(wfCode));
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.value(0, u"评定等级").toString(), S(u"一级"));
    EXPECT_EQ(row.value(0, u"下次维护日期").toDate(), QDate(2026, 10, 2));
    Fields bad = wf;
    // The appended PDDJ follows the one already in the fields, and the refusal that names 五级 shows
    // that this later value is the one checked.
    bad.push_back({"PDDJ", "五级"});
    EXPECT_TRUE(Refused(write(19, TWFRec, bad), S(u"五级")));

    // Table 25 removes maintenance records and table 27 second-level maintenance records.
    EXPECT_EQ(remove(25, by).OpZT, Variant("3"));
    EXPECT_EQ(remove(27, wfCode).OpZT, Variant("3"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TCLBY")) +
                  count(QStringLiteral("SELECT count(*) FROM TCLWF")),
              0);
}

TEST_P(Repairs, ItemsWithAWarningAndMaintenanceSayWhatFallsDue) {
    // YJLX 1 warns by mileage, here every 5000. YJLX 2 warns by date, here after 12 months. YJLX 0
    // gives no reminder, which is why the wash does not show up. BZ is written as a literal that
    // each engine accepts.
    sql(QStringLiteral("INSERT INTO TWXXM (XMID, XMMC, YJLX, YJVa, BZ) VALUES "
                       "('1', '更换机油', 1, 5000, %1), ('2', '更换刹车片', 2, 12, %1), "
                       "('3', '洗车', 0, 0, %1)")
            .arg(db().engine() == db::Engine::SQLite ? QStringLiteral("0")
                                                     : QStringLiteral("false")));
    // BYJG is the service interval and LCDQ the current odometer.
    sql(QStringLiteral("UPDATE TCar SET BYJG = 7500, LCDQ = 13000 WHERE CLCode = '10001'"));
    // An older oil change, then the latest repair with oil, brakes and a wash.
    Fields older = Head(5);
    // These appended fields follow Head's own SXLC and QCDT for this older order only.
    older.push_back({"SXLC", 8000.0});
    older.push_back({"QCDT", "2025-11-02"});
    older.push_back({"ItemCount", 1});
    ASSERT_EQ(write(18, TWXRec, older, Items({{"更换机油", 4, 30, 20}})).OpZT, Variant(1));
    ASSERT_EQ(
        repair(5, {},
               Items({{"更换机油", 4, 30, 20}, {"更换刹车片", 1, 200, 80}, {"洗车", 0, 0, 30}}), 3)
            .OpZT,
        Variant(1));
    saved(20, TBYRec, {{"Op", 1}, {"CLID", "京A10001"}, {"BYDT", "2026-04-01"}, {"BYLC", 12500.0}});

    // The reminders come from the latest repair and the last service. The oil change is due at
    // 12345 + 5000 = 17345, not 8000 + 5000. The brakes are due 12 months after the pick-up on
    // 2026-03-04. The service is due at 12500 + 7500 = 20000.
    const db::ResultSet due = select(QStringLiteral("prTCarDue_Sel '1000'"));
    ASSERT_EQ(due.rowCount(), 3);
    std::map<QString, int> row;
    for (int r = 0; r < due.rowCount(); ++r)
        row[due.value(r, u"提醒项目").toString()] = r;
    const int oil = row.at(S(u"更换机油")), brakes = row.at(S(u"更换刹车片")),
              service = row.at(S(u"车辆保养"));
    EXPECT_DOUBLE_EQ(due.value(oil, u"到期里程").toDouble(), 17345.0);
    EXPECT_TRUE(due.value(oil, u"到期日期").isNull());
    EXPECT_EQ(due.value(brakes, u"到期日期").toDate(), QDate(2027, 3, 4));
    EXPECT_DOUBLE_EQ(due.value(service, u"到期里程").toDouble(), 20000.0);
    EXPECT_DOUBLE_EQ(due.value(service, u"当前里程").toDouble(), 13000.0);
    // The second vehicle has neither repairs nor services, so nothing falls due for it.
    EXPECT_EQ(select(QStringLiteral("prTCarDue_Sel '1000','10002'")).rowCount(), 0);
}

TEST_P(Repairs, ListsShowTheRecordsOfTheVehiclesTheUserMaySee) {
    // A second unit, U2, with vehicle 10002 moved into it. User Z2 belongs to U2 and sees only U2.
    sql(QStringLiteral("INSERT INTO TCode (ZDCode, LB, ZDMC) VALUES ('U2', 'DW', '二分公司')"));
    sql(QStringLiteral("UPDATE TCar SET GSBM = 'U2' WHERE CLCode = '10002'"));
    sql(QStringLiteral("INSERT INTO TZY (ZYCode, ZYName, BMID) VALUES ('Z2', '二分用户', 'U2')"));
    sql(QStringLiteral("INSERT INTO TLogin (ZYID, BZ) VALUES ('Z2', '3')"));
    sql(QStringLiteral("INSERT INTO TURSel (ZYID, BMID, BMID1) VALUES ('Z2', 'U2', '')"));
    // One record of each kind per vehicle; the second vehicle is of the user's unit.
    for (const char* plate : {"京A10001", "京A10002"}) {
        // Each vehicle gets one finished repair, one service, one second-level maintenance and one
        // policy.
        ASSERT_EQ(repair_(plate).OpZT, Variant(1));
        saved(20, TBYRec, {{"Op", 1}, {"CLID", plate}, {"BYDT", "2026-03-02"}, {"BYLC", 100.0}});
        saved(19, TWFRec,
              {{"Op", 1}, {"CLid", plate}, {"WFDT", "2026-03-02"}, {"XCDt", "2026-09-02"}});
        saved(15, TBXRec, {{"OPZT", 1}, {"CLID", plate}, {"BDBH", "P1"}, {"JBDT", "2026-03-02"}});
    }
    const QStringList mine = {S(u"京A10002")};
    const char* lists[] = {
        "prTWX_Sel '','%1','2026-03-01','2026-03-31'",
        "prTBY_Sel '','%1','2026-03-01','2026-03-31'",
        "prTWF_Sel '','%1','2026-03-01','2026-03-31'",
        "prTBX_Sel '','%1','0','2026-03-01','2026-03-31'",
    };
    // Each list is read first as user 1000, who sees both plates, and then as Z2 after signing in.
    // The test signs back in as 1000 before the next list.
    for (const char* list : lists) {
        EXPECT_EQ(column(QString::fromLatin1(list).arg(QStringLiteral("1000")), u"车牌号").size(),
                  2)
            << list;
        session().signIn(QStringLiteral("Z2"), 3);
        EXPECT_EQ(column(QString::fromLatin1(list).arg(QStringLiteral("Z2")), u"车牌号"), mine)
            << list;
        session().signIn(QStringLiteral("1000"), 1);
    }
    // The order of another unit's vehicle is not read by its code either.
    const QString other = select(QStringLiteral("SELECT WXCode FROM TWX WHERE CLID = '10001'"))
                              .value(0, 0)
                              .toString();
    // Reading one order by its code is also limited by the signed-in user's scope.
    session().signIn(QStringLiteral("Z2"), 3);
    EXPECT_EQ(select(QStringLiteral("prTWXid_Sel '%1'").arg(other)).rowCount(), 0);
    EXPECT_EQ(select(QStringLiteral("prTWXD_Sel '%1'").arg(other)).rowCount(), 0);
}

// Reuses the repair fixture, whose setup also registers the insurer 平安保险.
class Insurance : public Repairs {
protected:
    // Packs the insured items as TBXMX records. Both the name and the amount go as text.
    static Variant Insured(std::initializer_list<std::pair<const char*, const char*>> items) {
        std::vector<Record> rows;
        for (const auto& [name, amount] : items) {
            Record line(TBXMXRec);
            line.setText("XZID", name);
            line.setText("TBJE", amount);
            rows.push_back(line);
        }
        return RecordsToVariant(rows);
    }
    // The levy is sent as text, 420 by default. SYX 1 is sent, but the commercial premium is taken
    // from the items.
    Answer policy(int mode, const QString& code, Variant items, int count,
                  const char* levy = "420") {
        return write(15, TBXRec,
                     {{"OPZT", mode},
                      {"BXCode", T(code)},
                      {"CLID", "京A10001"},
                      {"BDBH", "PDAA2026001"},
                      {"DWID", "平安保险"},
                      {"BXCCS", levy},
                      {"JQX", "950"},
                      {"SYX", "1"},
                      {"Bedt", "2026-01-01"},
                      {"Endt", "2026-12-31"},
                      {"JBDT", "2026-01-01"},
                      {"BXType", "交强险\\商业险"},
                      {"ItemCount", count}},
                     std::move(items));
    }
};

TEST_P(Insurance, APolicyWithItsItemsIsAllOrNothing) {
    // The commercial premium is 1200 + 300 + 0 = 1500. The total is 1500 + 950 + 420 = 2870.
    Answer a = policy(1, {}, Insured({{"车损险", "1200"}, {"三者险", "300"}, {"玻璃险", "0"}}), 3);
    ASSERT_EQ(a.OpZT, Variant(1)) << a.MS.toText();
    const QString code = QString::fromStdString(a.StrList.toText());
    db::ResultSet row = select(QStringLiteral("prTBXID_Sel '%1'").arg(code));
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_DOUBLE_EQ(row.value(0, u"商业险").toDouble(), 1500.0); // the items', not the 1 sent
    EXPECT_DOUBLE_EQ(row.value(0, u"合计金额").toDouble(), 2870.0);
    EXPECT_EQ(row.value(0, u"保险单位").toString(), S(u"平安保险"));

    // An edit replaces the items; a failing item leaves the policy as it was.
    a = policy(2, code, Insured({{"车损险", "1000.5"}}), 1);
    ASSERT_EQ(a.OpZT, Variant(1)) << a.MS.toText();
    // The edit removed the three old items, leaving only the one just sent.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TBXMX")), 1);
    // The second item has no name, so the whole edit fails, including the unreadable levy.
    a = policy(2, code, Insured({{"车损险", "800"}, {"", "5"}}), 2, "abc");
    EXPECT_EQ(a.OpZT, Variant(-1));
    EXPECT_EQ(a.MS, Variant(T(S(u"操作失败!"))));
    row = select(QStringLiteral("prTBXID_Sel '%1'").arg(code));
    EXPECT_DOUBLE_EQ(row.value(0, u"商业险").toDouble(), 1000.5);
    EXPECT_DOUBLE_EQ(row.value(0, u"车船税").toDouble(), 420.0);

    // An unreadable levy reaches the procedure as 0; no items: the head alone.
    a = policy(1, {}, Variant(), 0, "abc");
    ASSERT_EQ(a.OpZT, Variant(1)) << a.MS.toText();
    const QString second = QString::fromStdString(a.StrList.toText());
    EXPECT_DOUBLE_EQ(
        select(QStringLiteral("prTBXID_Sel '%1'").arg(second)).value(0, u"车船税").toDouble(), 0.0);
    // Filter 1 keeps the latest policy of the vehicle, 0 all of them.
    EXPECT_EQ(
        column(QStringLiteral("prTBX_Sel '','1000','0','2026-01-01','2026-12-31'"), u"编号").size(),
        2);
    EXPECT_EQ(
        column(QStringLiteral("prTBX_Sel '','1000','1','2026-01-01','2026-12-31'"), u"编号").size(),
        1);

    // Table 24 removes the policy together with its items.
    EXPECT_EQ(remove(24, code).OpZT, Variant("3"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TBXMX")), 0);
    // A refused head answers the fixed text.
    a = write(15, TBXRec, {{"OPZT", 1}, {"CLID", "京A10001"}, {"BDBH", ""}});
    EXPECT_EQ(a.OpZT, Variant(-1));
    EXPECT_EQ(a.MS, Variant(T(S(u"操作失败!"))));
}

// Runs both fixtures on every database engine the test setup provides.
FLEET_DB_TEST_ENGINES(Repairs);
FLEET_DB_TEST_ENGINES(Insurance);

} // namespace
