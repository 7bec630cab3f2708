// System parameters (operation 104) and data clearing (operation 101).

#include "ServerTexts.h"
#include "UserFixture.h"

#include <gmock/gmock.h>

using namespace fleet;
using namespace fleet::ops;
using namespace fleet::ops::test;

namespace {

class SystemOperations : public UserTest {
protected:
    /// The stored row as "TXDay,BYDay,Refresh,TXJZ,<CGKey><CGPrint><ZYQX>"; "" without one.
    QString parameters() {
        const db::ResultSet rows =
            db::Statement(db(), QStringLiteral("select SysTXDay, SysBYDay, SysRefresh, SysTXJZ, "
                                               "SysCGKey, SysCGPrint, SysZYQX from TSysSet"))
                .open();
        if (rows.isEmpty()) return {};
        QStringList numbers;
        for (int c = 0; c < 4; ++c)
            numbers << QString::number(rows.value(0, c).toInt());
        QString flags;
        for (int c = 4; c < 7; ++c)
            flags += rows.value(0, c).toBool() ? u'1' : u'0';
        return numbers.join(u',') + u',' + flags;
    }
    /// One vehicle, two staff members (one of them a user) and a dictionary entry, tagged.
    void addMasterRows(const QString& tag) {
        exec(QStringLiteral("insert into TCode (ZDCode, LB, ZDMC) values (:C, 'DW', :N)"),
             {QStringLiteral("D") + tag, QStringLiteral("单位") + tag});
        exec(QStringLiteral("insert into TCar (CLCode, CLPH) values (:C, :P)"),
             {QStringLiteral("C") + tag, QStringLiteral("京A0000") + tag});
        addStaff(QStringLiteral("S") + tag, QStringLiteral("职员") + tag);
        addUser(QStringLiteral("U") + tag, QStringLiteral("用户") + tag, "pw");
        exec(QStringLiteral("insert into TZYZL (ZYID) values (:A), (:B)"),
             {QStringLiteral("S") + tag, QStringLiteral("U") + tag});
    }
    void addRefuelling(const QString& id, const QString& car, const QVariant& day) {
        exec(QStringLiteral("insert into TJY (JYID, CLID, JYDT) values (:I, :C, :D)"),
             {id, car, day});
    }
    /// The first column of a query's rows, sorted, as one text.
    QString ids(const QString& sql) {
        QStringList all = column(sql);
        all.sort();
        return all.join(QLatin1Char(','));
    }
};

TEST_P(SystemOperations, ParametersCreateTheRowThenUpdateIt) {
    ASSERT_EQ(parameters(), QString());
    auto save = [&](int txDay, int byDay, int refresh, bool key) {
        return call(Variant(104), Packed(TSysSetRec, {{"SysCGKey", Variant(key)},
                                                      {"SysCGPrint", Variant(true)},
                                                      {"SysTXDay", Variant(txDay)},
                                                      {"SysBYDay", Variant(byDay)},
                                                      {"SysRefresh", Variant(refresh)},
                                                      {"SysTXJZ", Variant(12)}}));
    };
    auto created = save(0, 730, 3600, true);
    EXPECT_EQ(created.OpZT, Variant("1"));
    EXPECT_EQ(created.MS, Variant("系统参数保存成功！"));
    EXPECT_EQ(parameters(), QStringLiteral("0,730,3600,12,110"));
    EXPECT_EQ(save(30, 90, 10, false).OpZT, Variant("1"));
    EXPECT_EQ(parameters(), QStringLiteral("30,90,10,12,010"));

    // A short record leaves the rest zero, and a refresh period of 0 is refused.
    auto shortRecord = call(Variant(104), Variant(ByteArray{1, 1, 1}));
    EXPECT_EQ(shortRecord.OpZT, Variant("-1"));
    EXPECT_EQ(shortRecord.MS, Variant("保养间隔天数超出范围（1-730）！"));
    EXPECT_EQ(save(366, 90, 10, true).OpZT, Variant("-1"));
    EXPECT_EQ(parameters(), QStringLiteral("30,90,10,12,010"));
    EXPECT_EQ(call(Variant(104), Variant("not a record")).MS, Variant(T(MsgBadRecord())));
}

TEST_P(SystemOperations, ClearingUpToADayKeepsLaterAndOpenBusiness) {
    addMasterRows(QStringLiteral("1"));
    addRefuelling(QStringLiteral("J1"), QStringLiteral("C1"), QStringLiteral("2024-03-04"));
    addRefuelling(QStringLiteral("J2"), QStringLiteral("C1"), QStringLiteral("2024-03-05"));
    addRefuelling(QStringLiteral("J3"), QStringLiteral("C1"), QStringLiteral("2024-03-06"));
    addRefuelling(QStringLiteral("J4"), QStringLiteral("C1"), QVariant());
    // Licences: one still in force after the day, one expired.
    exec(QStringLiteral("insert into TCLZZ (ZZCode, CLID, JYDT, XCDT) values "
                        "('Z1', 'C1', '2024-01-01', '2025-01-01'), "
                        "('Z2', 'C1', '2024-01-01', '2024-02-01')"));
    // Dispatch orders by date-time: the last minute of the day goes, the next day stays,
    // and a vehicle still out keeps its order.
    exec(QStringLiteral("insert into TCLPC (CCCode, PCCL, YCBedt, ISCLZT) values "
                        "('P1', 'C1', '2024-03-05 23:59:00', 0), "
                        "('P2', 'C1', '2024-03-06 00:00:00', 0), "
                        "('P3', 'C1', '2023-12-01 08:00:00', 1)"));
    // A repair goes with its lines.
    exec(QStringLiteral("insert into TWX (WXCode, CLID, ZT, SXDT) values ('W1', 'C1', 2, "
                        "'2024-01-10')"));
    exec(QStringLiteral("insert into TWXMX (WXID, XH, XMMC) values ('W1', 1, '换机油')"));

    auto cleared = call(Variant(101), Variant(4), Variant("2024-03-05"));
    EXPECT_EQ(cleared.OpZT, Variant("1"));
    EXPECT_EQ(cleared.MS, Variant("数据清理完成！"));
    EXPECT_EQ(ids(QStringLiteral("select JYID from TJY")), QStringLiteral("J3,J4"));
    EXPECT_EQ(ids(QStringLiteral("select ZZCode from TCLZZ")), QStringLiteral("Z1"));
    EXPECT_EQ(ids(QStringLiteral("select CCCode from TCLPC")), QStringLiteral("P2,P3"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TWXMX")), 0);
    EXPECT_EQ(ids(QStringLiteral("select CLCode from TCar")), QStringLiteral("C1"));

    const struct {
        Variant option, day;
        const char* message;
    } refused[] = {
        {Variant(4), Variant("2024-02-30"), "指定日期无效！"},
        {Variant(4), Variant(), "指定日期无效！"},
        {Variant(9), Variant("2024-03-05"), "清理选项无效！"},
        {Variant("x"), Variant("2024-03-05"), "清理选项无效！"},
    };
    for (const auto& r : refused) {
        auto a = call(Variant(101), r.option, r.day);
        EXPECT_EQ(a.OpZT, Variant("-1")) << r.message;
        EXPECT_EQ(a.MS, Variant(r.message));
    }
    EXPECT_EQ(ids(QStringLiteral("select JYID from TJY")), QStringLiteral("J3,J4"));
}

TEST_P(SystemOperations, ClearingOptionsEmptyTheGroupsTheirCaptionsName) {
    exec(
        QStringLiteral("insert into tAuth (QXCode, QXName, Prid) values ('09', '系统设置', '00')"));
    ASSERT_EQ(call(Variant(104), Packed(TSysSetRec, {{"SysBYDay", Variant(1)},
                                                     {"SysRefresh", Variant(1)},
                                                     {"SysTXJZ", Variant(1)}}))
                  .OpZT,
              Variant("1"));
    // Each round adds its own tagged rows, clears, and looks at what is left of them.
    const struct {
        int option;
        const char* tag;
        const char* left; // dictionary, vehicle, staff, user's staff, user's details, business
    } rounds[] = {
        {3, "3", "1,1,1,1,1,0"},
        {2, "2", "1,0,0,1,1,0"},
        {1, "1", "0,0,0,1,1,0"},
    };
    for (const auto& r : rounds) {
        const QString tag = QString::fromLatin1(r.tag);
        addMasterRows(tag);
        addRefuelling(QStringLiteral("J") + tag, QStringLiteral("C") + tag,
                      QStringLiteral("2030-01-01"));
        auto a = call(Variant(101), Variant(r.option), Variant("1899-12-30"));
        EXPECT_EQ(a.OpZT, Variant("1")) << r.option;
        const QStringList left{
            QString::number(
                count(QStringLiteral("select count(*) from TCode where ZDCode = 'D%1'").arg(tag))),
            QString::number(
                count(QStringLiteral("select count(*) from TCar where CLCode = 'C%1'").arg(tag))),
            QString::number(
                count(QStringLiteral("select count(*) from TZY where ZYCode = 'S%1'").arg(tag))),
            QString::number(
                count(QStringLiteral("select count(*) from TZY where ZYCode = 'U%1'").arg(tag))),
            QString::number(
                count(QStringLiteral("select count(*) from TZYZL where ZYID = 'U%1'").arg(tag))),
            QString::number(
                count(QStringLiteral("select count(*) from TJY where JYID = 'J%1'").arg(tag))),
        };
        EXPECT_EQ(left.join(QLatin1Char(',')), QString::fromLatin1(r.left)) << r.option;
    }
    // The system itself stays: logins, authority, parameters.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TLogin")), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tAuth")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TSysSet")), 1);
}

FLEET_DB_TEST_ENGINES(SystemOperations);

} // namespace
