// Data scope of the fuel, fuel-card, recharge, trip-return, attachment and repair-item writes,
// through the real fleetserver program on both engines: a user who holds the screens' codes
// but may see only unit U1 is refused with the authority text, and nothing changes, when the
// row (or the card it charges) belongs to unit U2's vehicle; the same write inside U1 is done.

#include "PasswordHash.h"
#include "QkFuction.h"
#include "ServerHome.h"
#include "StatementRunner.h"

#include <QTemporaryDir>

#include <functional>

using namespace fleet;
using namespace fleet::host::test;
using db::Engine;

namespace {

// Each write the screens offer is tried twice against one signed-in client: first on a row, or a
// card, of unit U2, which must come back with status -1 and a message containing kRefused while a
// state query stays the same, then on the matching U1 row, which must not fail and must change
// that query. SetUp seeds two units, two cards, two vehicles and one row per table for each
// vehicle. It then signs in staff member 2001, whose role holds the write codes and whose
// selection allows U1 only. Write packs a record for a numbered operation, and Call runs a
// procedure through operation 200. The suite runs once per test engine.
const std::string kRefused = "对不起,您无该项操作权限,请与管理员联系!";

/// Status and message of one write, as the client reads them.
struct Answer {
    // status is the operation code as text after the call, which the server overwrites, and
    // message is the third argument as text.
    std::string status, message;
};

using Fields = std::vector<std::pair<std::string, Variant>>;

// Sets each field by name on a record of the given layout, converts the record into a list and
// passes it to setData, which writes its results back into code and ms; ms also goes in as the key
// of the row a change targets, as the recharge cases pass C1 or C2.
Answer Write(rpc::RpcClient& client, int op, const RecordLayout& layout, const Fields& fields,
             Variant ms = Variant()) {
    Record rec(layout);
    for (const auto& [name, value] : fields)
        rec.setValue(name, value);
    // code starts as the operation number and holds the server's status once setData returns.
    Variant code(op), list;
    RecordToVariant(rec, list);
    client.setData(code, list, ms);
    return {code.toText(), ms.toText()};
}

/// A procedure call through operation 200: the status row's first and third values, or -1
/// with the error of a call the server fails (a line procedure refuses by failing).
Answer Call(rpc::RpcClient& client, const std::vector<std::string>& items) {
    // The first item is the procedure's call form with named parameters and the rest are their
    // values in order; EncodeList packs them into one list argument.
    Variant code(200), list(EncodeList(items)), ms;
    try {
        client.setData(code, list, ms);
    } catch (const std::exception& e) {
        // A failed call is turned into status -1 with the exception text, so the loop can still
        // look for the refusal text in it.
        return {"-1", e.what()};
    }
    // A -1 status without a thrown error has no status row to read, so its message is empty.
    if (code.toText() == "-1") return {"-1", ""};
    std::vector<std::string> row;
    DecodeList(row, ms.toText());
    // Padding to three values keeps a short or empty status row from indexing out of range;
    // missing values read as empty texts.
    row.resize(3);
    return {row[0], row[2]};
}

// Mode 1 adds a row with an empty code and mode 2 changes the row named by code; vehicle and card
// go in as the texts stored in TCar.CLPH and TYKZL.YKKH, and the amount is litres times the price
// of 8, so 12 litres gives 96.
Fields Refuelling(int mode, const std::string& code, const std::string& plate,
                  const std::string& card, double litres = 10) {
    return {{"Op", mode},           {"JYID", code}, {"CLID", plate},
            {"JYDT", "2026-04-01"}, {"SL", litres}, {"DJ", 8.0},
            {"JYJE", litres * 8},   {"YKID", card}, {"JBR", "王会计"}};
}

// The card goes in as its card number; which recharge row a change touches comes from the ms
// argument of Write, not from these fields.
Fields Recharge(const std::string& card, double amount) {
    return {{"YKID", card}, {"JBR", "王会计"}, {"ZDDT", "2026-04-02"}, {"CZJE", amount}};
}

// Op 2 changes the card with the given code; the Remark value is what the fuel card case counts to
// see whether the change landed.
Fields Card(const std::string& code, const std::string& number) {
    return {{"Op", 2},        {"YKCode", code}, {"YKKH", number}, {"DW", "中石化东站"},
            {"CSJE", 1000.0}, {"ZT", 1},        {"Remark", "改"}};
}

// OPZT 1 adds and 3 deletes the row named by code; the vehicle code fills both CLID and GLID, and
// ZYMC is the signed-in staff member.
Fields Attachment(int mode, const std::string& code, const std::string& vehicle) {
    return {{"OPZT", mode}, {"FJID", code},     {"CLID", vehicle}, {"GLID", vehicle},
            {"Type", 1},    {"FJMC", "行驶证"}, {"ZYMC", "2001"},  {"Dt", "2026-04-01"}};
}

class WriteScope : public ServerOnHomeTest {
protected:
    void SetUp() override {
        ServerOnHomeTest::SetUp();
        // Nothing is seeded or signed in when the base setup skipped the engine or already failed.
        if (IsSkipped() || HasFatalFailure()) return;
        db_ = home_->open();
        const db::StoredPassword stored =
            db::HashPasswordDigest(QString::fromStdString(PasswordDigest("secret")));
        // Vehicle V1 belongs to unit U1 and carries card K1, V2 belongs to U2 and carries K2, and
        // both cards start with a balance of 1000; every table then gets one row for each vehicle,
        // so each case has an outside and an inside target.
        for (const char* sql : {
                 "insert into TCode (ZDCode, LB, ZDMC) values ('U1', 'DW', '一分公司'), "
                 "('U2', 'DW', '二分公司'), ('D1', 'BM', '车队')",
                 "insert into TDW (DWCode, DWMC, DWLB, ZT) values ('S1', '中石化东站', 2, 1)",
                 "insert into TYKZL (YKCode, YKKH, DW, CSJE, YKYE, ZT) values "
                 "('K1', '卡1', 'S1', 1000, 1000, 1), ('K2', '卡2', 'S1', 1000, 1000, 1)",
                 "insert into TCar (CLCode, CLPH, GSBM, GSBM1, YKID, ZT) values "
                 "('V1', '京A00001', 'U1', 'D1', 'K1', 1), ('V2', '京A00002', 'U2', 'D1', 'K2', 1)",
                 "insert into TJY (JYID, CLID, JYDT, SL, DJ, JYJE, YKID) values "
                 "('J1', 'V1', '2026-03-01', 10, 8, 80, 'K1'), "
                 "('J2', 'V2', '2026-03-01', 10, 8, 80, 'K2')",
                 "insert into TYKCZ (CZCode, YKID, ZDDT, CZJE) values "
                 "('C1', 'K1', '2026-03-01', 100), ('C2', 'K2', '2026-03-01', 100)",
                 "insert into TCC (CCCode, CLID, LX) values ('T1', 'V1', 1), ('T2', 'V2', 1)",
                 "insert into TFile (FJID, CLID, GLID, Type, FJMC) values "
                 "('F1', 'V1', 'V1', 1, '保单'), ('F2', 'V2', 'V2', 1, '保单')",
                 "insert into TWX (WXCode, CLID) values ('W1', 'V1'), ('W2', 'V2')",
                 "insert into TZY (ZYCode, ZYName, BMID, BMID1, ZT) values "
                 "('2001', '2001', 'U1', 'D1', 1)",
             })
            db_->execRaw(QString::fromUtf8(sql));
        // The login row stores the hashed digest computed above, so that SignIn at the end of
        // SetUp matches it.
        db::Statement login(*db_, QStringLiteral("insert into TLogin (ZYID, Pass, Salt, HashKind, "
                                                 "BZ, ZT) values ('2001', :P, :S, :K, '3', 1)"));
        login.bind(QStringLiteral("P"), stored.pass);
        login.bind(QStringLiteral("S"), stored.salt);
        login.bind(QStringLiteral("K"), stored.hashKind);
        login.exec();
        // May see unit U1 only, and holds the screens' codes through a role.
        for (const char* sql : {
                 "insert into TURSel (ZYID, BMID, BMID1) values ('2001', 'U1', 'D1')",
                 "insert into tRole (RoCode, RoName) values ('R1', '车务员')",
                 "insert into TUR (URID, ZYID, RoID) values ('UR1', '2001', 'R1')",
             })
            db_->execRaw(QString::fromUtf8(sql));
        // Every write code of the screens concerned, none of the administration's.
        for (const char* code :
             {"060101", "060102", "060103", "070101", "070102", "070103", "070104", "070201",
              "070202", "070203", "0504102", "100201", "100202", "060501", "060502"}) {
            // A fresh statement is prepared for each code, each granting it to role R1.
            db::Statement grant(*db_, QStringLiteral("insert into TURQX (URCode, QXID, TreeState, "
                                                     "ZT) values ('R1', :C, 2, 2)"));
            grant.bind(QStringLiteral("C"), QString::fromLatin1(code));
            grant.exec();
        }
        // The client connects only after every row is in place, so the signed-in session sees the
        // full scope and grants.
        client_.connectTo(QStringLiteral("127.0.0.1"), server_->port());
        // ASSERT stops the test here, so no case runs without a session.
        ASSERT_EQ(SignIn(client_, "2001", "secret"), 1);
    }
    // The database handle is dropped before the server, and the server before the home it runs on.
    void TearDown() override {
        db_.reset();
        server_.reset();
        home_.reset();
    }
    // Joins the first column of every result row with '|': a count gives one number, while the SL
    // query gives two values in JYID order, so changing J1 to 12 litres turns both 10 into 12 and
    // 10.
    QString state(const char* sql) {
        db::Statement st(*db_, QString::fromUtf8(sql));
        const db::ResultSet rows = st.open();
        QStringList values;
        for (int r = 0; r < rows.rowCount(); ++r)
            values << rows.value(r, 0).toString();
        return values.join(QLatin1Char('|'));
    }

    std::unique_ptr<db::Database> db_;
    rpc::RpcClient client_;
};

TEST_P(WriteScope, WritesOutsideTheUsersUnitAreRefusedAndInsideAreDone) {
    rpc::RpcClient& c = client_;
    struct Case {
        const char* what;
        // The cases run in order on one database, so each case's before value already includes
        // what earlier accepted writes did.
        const char* state; // what a refusal leaves and the accepted write changes
        std::function<Answer()> outside, inside;
    };
    // A case with a null inside is refusal only: here a recharge of U1's row C1 pointed at U2's
    // card, whose YKID must stay K1.
    const Case cases[] = {
        {"refuelling added", "select count(*) from TJY",
         [&] { return Write(c, 23, TJYRec, Refuelling(1, "", "京A00002", "卡2")); },
         [&] { return Write(c, 23, TJYRec, Refuelling(1, "", "京A00001", "卡1")); }},
        {"refuelling of one's vehicle charged to another unit's card", "select count(*) from TJY",
         [&] { return Write(c, 23, TJYRec, Refuelling(1, "", "京A00001", "卡2")); },
         [&] { return Write(c, 23, TJYRec, Refuelling(1, "", "京A00001", "")); }},
        {"refuelling changed", "select SL from TJY where JYID in ('J1', 'J2') order by JYID",
         [&] { return Write(c, 23, TJYRec, Refuelling(2, "J2", "京A00002", "卡2", 12)); },
         [&] { return Write(c, 23, TJYRec, Refuelling(2, "J1", "京A00001", "卡1", 12)); }},
        {"refuelling deleted (prTDeleteID 21)", "select count(*) from TJY",
         [&] {
             // prTDeleteID with 21 deletes refuelling rows, as the case name says; J2 belongs to
             // V2.
             return Call(c, {"prTDeleteID :Op,:Code", "21", "J2"});
         },
         [&] {
             // J1 belongs to V1, which is inside the user's unit.
             return Call(c, {"prTDeleteID :Op,:Code", "21", "J1"});
         }},
        {"fuel card changed", "select count(*) from TYKZL where Remark = '改'",
         [&] { return Write(c, 28, TYKZLRec, Card("K2", "卡2")); },
         [&] { return Write(c, 28, TYKZLRec, Card("K1", "卡1")); }},
        {"recharge added", "select count(*) from TYKCZ",
         [&] { return Write(c, 29, TYKCZRec, Recharge("卡2", 50)); },
         [&] { return Write(c, 29, TYKCZRec, Recharge("卡1", 50)); }},
        {"recharge changed", "select count(*) from TYKCZ where CZJE = 150",
         [&] { return Write(c, 29, TYKCZRec, Recharge("卡2", 150), Variant("C2")); },
         [&] { return Write(c, 29, TYKCZRec, Recharge("卡1", 150), Variant("C1")); }},
        {"recharge moved onto another unit's card", "select YKID from TYKCZ where CZCode = 'C1'",
         [&] { return Write(c, 29, TYKCZRec, Recharge("卡2", 150), Variant("C1")); }, nullptr},
        {"recharge deleted (prTDeleteID 10)", "select count(*) from TYKCZ",
         [&] {
             // prTDeleteID with 10 deletes recharge rows; C2 charges card K2 of V2.
             return Call(c, {"prTDeleteID :Op,:Code", "10", "C2"});
         },
         [&] {
             // C1 charges card K1 of V1, which is inside the user's unit.
             return Call(c, {"prTDeleteID :Op,:Code", "10", "C1"});
         }},
        {"trip return", "select count(*) from TSC",
         [&] {
             // Adds a return for trip T2, which belongs to V2; the TSC count would grow only if it
             // were accepted.
             return Write(c, 26, TSCRec, {{"OPZT", 1}, {"CCCode", "T2"}, {"SCR", "2001"}});
         },
         [&] {
             // Trip T1 belongs to V1, so this return must be accepted and add a TSC row.
             return Write(c, 26, TSCRec, {{"OPZT", 1}, {"CCCode", "T1"}, {"SCR", "2001"}});
         }},
        {"attachment added", "select count(*) from TFile",
         [&] { return Write(c, 33, TFileRec, Attachment(1, "", "V2")); },
         [&] { return Write(c, 33, TFileRec, Attachment(1, "", "V1")); }},
        {"attachment deleted", "select count(*) from TFile",
         [&] { return Write(c, 33, TFileRec, Attachment(3, "F2", "V2")); },
         [&] { return Write(c, 33, TFileRec, Attachment(3, "F1", "V1")); }},
        {"repair item of an order", "select count(*) from TWXMX",
         [&] {
             // Adds an item to repair order W2, which belongs to V2; the refusal comes back
             // through the exception path of Call.
             return Call(c, {"prTWXMX_Add :WXID,:XMMC,:GSFY,:CLSL,:CLDJ,:CLJE,:SM", "W2", "换机油",
                             "50", "1", "100", "100", ""});
         },
         [&] {
             // Repair order W1 belongs to V1, so the item must be added and the TWXMX count must
             // grow.
             return Call(c, {"prTWXMX_Add :WXID,:XMMC,:GSFY,:CLSL,:CLDJ,:CLJE,:SM", "W1", "换机油",
                             "50", "1", "100", "100", ""});
         }},
    };
    // Each case takes a fresh before value, so a refusal is compared with the state just ahead of
    // it.
    for (const Case& k : cases) {
        const QString before = state(k.state);
        const Answer refused = k.outside();
        EXPECT_EQ(refused.status, "-1") << k.what;
        EXPECT_NE(refused.message.find(kRefused), std::string::npos)
            << k.what << ": " << refused.message;
        EXPECT_EQ(state(k.state), before) << k.what;
        // Refusal-only cases end after the unchanged check.
        if (!k.inside) continue;
        const Answer done = k.inside();
        EXPECT_NE(done.status, "-1") << k.what << ": " << done.message;
        // A done write must change the same query, so an accepted call that leaves no trace still
        // fails.
        EXPECT_NE(state(k.state), before) << k.what;
    }
    // The cards' balances moved only by the writes done inside the scope.
    EXPECT_EQ(state("select YKYE from TYKZL where YKCode = 'K2'").toDouble(), 1000.0);
}

// Each engine from TestEngines gets its own instance, named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, WriteScope, testing::ValuesIn(db::test::TestEngines()),
                         db::test::EngineName);

} // namespace
