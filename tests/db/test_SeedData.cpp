// The seed data: the authority catalogue against the codes and captions the client uses,
// and the seeding of tAuth, the administrator and TSysSet on a migrated database.

#include "AuthorityCatalogue.h"
#include "Migrations.h"
#include "ProcTableId.h"
#include "SeedData.h"
#include "StatementRunner.h"
#include "TestDatabases.h"

#include <map>
#include <set>
#include <string>

using namespace fleet::db;
using namespace fleet::db::test;

namespace {

// Converts a UTF-8 byte literal to QString. The catalogue's captions and the literal lists here
// are stored as UTF-8 char arrays, so every comparison with database text or with Qt strings goes
// through this conversion.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

/// The catalogue by code: caption and parent.
std::map<std::string, std::pair<std::string, std::string>> CatalogueByCode() {
    // Keyed by code: if the catalogue repeated a code, the later item would silently overwrite the
    // earlier one. Duplicates are therefore checked separately while walking the raw catalogue,
    // not here.
    std::map<std::string, std::pair<std::string, std::string>> byCode;
    for (const AuthorityItem& item : AuthorityCatalogue())
        byCode[item.code] = {item.caption, item.parent};
    return byCode;
}

// SkipEmptyParts keeps doubled or trailing spaces left by the concatenated literals from producing
// empty entries, which would then be looked up as the empty code.
QStringList Words(const char* list) {
    return U(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// An empty string is rejected explicitly, because find_first_not_of on it also returns npos. For
// example, "0504101" passes and "05a4" fails.
bool AllDigits(const std::string& code) {
    return !code.empty() && code.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

// The catalogue is walked in its own order. The sets hold only codes seen so far, so a parent
// group or screen must appear before its children, not just somewhere in the list.
TEST(AuthorityCatalogue, IsOneTreeOfGroupsScreensAndActions) {
    std::set<std::string> codes;
    std::set<std::string> screens;
    for (const AuthorityItem& item : AuthorityCatalogue()) {
        const std::string code = item.code;
        const std::string parent = item.parent;
        SCOPED_TRACE(code);
        EXPECT_TRUE(codes.insert(code).second) << "duplicate code";
        EXPECT_TRUE(AllDigits(code));
        EXPECT_FALSE(std::string(item.caption).empty());
        // A caption holding U+FFFD means its bytes were not valid UTF-8 when converted.
        EXPECT_FALSE(U(item.caption).contains(QChar::ReplacementCharacter));
        // The code's length alone picks the level. For example, "0203" has four digits, so its
        // parent must be "02". "0504101" has seven, so it is checked as an action under screen
        // "0504".
        switch (code.size()) {
        case 2: // a group
            EXPECT_EQ(parent, kAuthorityRoot);
            break;
        case 4: // a screen or menu entry, under the group of its first two digits
            EXPECT_EQ(parent, code.substr(0, 2));
            EXPECT_TRUE(codes.count(parent)) << "group not listed before it";
            screens.insert(code);
            break;
        case 6:
        case 7: // an action, under its screen; 110202 is the task details' print
            EXPECT_TRUE(screens.count(parent)) << "screen not listed before it";
            // "110202" starts with "1102", yet its parent is "1001". Only this code skips the
            // prefix rule, but it must still hang under a screen that is already listed.
            if (code != "110202") {
                EXPECT_EQ(code.substr(0, 4), parent);
            }
            break;
        default:
            ADD_FAILURE() << "unexpected code length";
        }
    }
}

TEST(AuthorityCatalogue, HoldsEveryCodeAndCaptionTheClientUses) {
    const auto byCode = CatalogueByCode();
    // Captions go into a set of their own, so each shown caption only has to exist on some row.
    // The code it sits on is not checked here, and the same caption may appear under many codes.
    std::set<QString> captions;
    for (const auto& [code, row] : byCode)
        captions.insert(U(row.first.c_str()));

    // Every code a menu command, navigation entry, list button, board task or reminder checks.
    const QStringList checked = Words(
        "0202 020201 020202 020203 0203 020301 020302 020303 020304 "
        "0301 030101 030102 030103 030104 030105 030106 0302 030201 030202 030203 030204 030205 "
        "0303 030301 030302 030303 030304 0304 030401 030402 030403 030404 "
        "0402 040201 0403 0504 0504101 0504102 0504104 0504105 0506 050601 050602 050603 050604 "
        "0600 060001 060002 060003 060004 0601 060101 060102 060103 060104 "
        "0602 060201 060202 060203 060204 0603 060301 060302 060303 060304 060305 "
        "0604 060401 060402 060403 060404 0605 060501 060502 060503 060504 060505 "
        "0606 060601 060602 060603 060604 0607 060701 060702 060703 060704 "
        "0608 060801 060802 060803 060804 060805 0609 060901 060902 060903 060904 "
        "0610 061001 061002 061003 061004 0701 070101 070102 070103 070104 070105 "
        "0702 070201 070202 070203 070205 0703 0704 080101 080102 080201 080202 080301 080302 "
        "080601 080602 080701 080702 080801 080802 080901 080902 081001 081002 0811 081102 "
        "081301 081302 090101 090102 090103 090104 0902 0903 0904 0905 "
        "1001 110202 100201 100202 100203 100204");
    // Only presence is checked here; caption and parent are pinned for a sample in the table
    // below.
    for (const QString& code : checked)
        EXPECT_TRUE(byCode.count(code.toStdString())) << code.toStdString();

    // Every caption of the menu bar (also those linked into no menu) and of the navigation.
    const QStringList shown = Words("基础资料 维修项目 系统字典 "
                                    "档案管理 车辆档案 驾驶员档案 职员档案 往来单位 "
                                    "调度中心 出车登记 出车记录 "
                                    "车务管理 车辆证照 车辆加油 车辆规费 司机规费 保险管理 "
                                    "保养管理 维修管理 二维管理 车辆物资 事故管理 违章管理 "
                                    "油卡管理 加油卡资料 加油卡充值 油卡使用汇总 油卡使用记录 "
                                    "报表管理 车辆出车报表 车辆加油报表 车辆维修报表 "
                                    "车辆维修明细 车辆费用报表 部门费用报表 违章统计报表 "
                                    "部门出车报表 司机出车报表 司机规费报表 "
                                    "系统设置 角色管理 用户权限 修改密码 参数设置 主机设置 "
                                    "数据导入 数据清理 "
                                    "辅助功能 计算器 记事本 帮助 关于... 联机帮助 退出系统 "
                                    "车辆管理 驾驶员管理 车辆服务 验审管理 驾照年检 车辆品牌 "
                                    "用车申请 维修单据报表 用车审批 流程设计 短信设置 "
                                    "短信记录报表 "
                                    "我的工作台 车辆状态 到期提醒 系统帮助 任务详情 短信接口 退出");
    for (const QString& caption : shown)
        EXPECT_TRUE(captions.count(caption)) << caption.toStdString();

    // Code, caption and parent as the screens name them.
    struct Row {
        const char *code, *caption, *parent;
    };
    // Exact triples for a sample of rows, including the irregular parent of "110202" and repeated
    // captions such as "打印" and "附件" under different screens.
    const Row rows[] = {
        {"02", "基础资料", "00"},        {"0203", "维修项目", "02"},
        {"020304", "打印", "0203"},      {"030105", "附件", "0301"},
        {"0305", "驾照年检", "03"},      {"030501", "新增", "0305"},
        {"0402", "车辆状态", "04"},      {"040201", "设置", "0402"},
        {"0504101", "车辆派车", "0504"}, {"0504102", "车辆收车", "0504"},
        {"060304", "附件", "0603"},      {"060504", "取车", "0605"},
        {"0701", "加油卡资料", "07"},    {"070104", "充值", "0701"},
        {"070205", "打印", "0702"},      {"0801", "车辆出车报表", "08"},
        {"080101", "查询", "0801"},      {"0811", "司机规费报表", "08"},
        {"0901", "角色管理", "09"},      {"090104", "角色权限", "0901"},
        {"1001", "任务详情", "10"},      {"110202", "打印", "1001"},
        {"100203", "查看", "1002"},
    };
    for (const Row& r : rows) {
        const auto found = byCode.find(r.code);
        // The loop stops the test on a missing code, because the two checks after this one would
        // otherwise dereference end().
        ASSERT_NE(found, byCode.end()) << r.code;
        EXPECT_EQ(found->second.first, r.caption) << r.code;
        EXPECT_EQ(found->second.second, r.parent) << r.code;
    }

    // A menu command's code is its own row, or (reports) an action of the row it names.
    const std::pair<const char*, const char*> commands[] = {
        {"车辆档案", "0301"},       {"出车登记", "0504"},       {"车辆证照", "0600"},
        {"维修管理", "0605"},       {"加油卡充值", "0702"},     {"油卡使用汇总", "0703"},
        {"车辆出车报表", "080101"}, {"车辆维修明细", "081301"}, {"司机规费报表", "0811"},
        {"用户权限", "0902"},       {"数据导入", "0905"},       {"到期提醒", "0403"},
    };
    for (const auto& [caption, code] : commands) {
        const auto& row = byCode.at(code);
        // A command names either its own row or, for reports, a child action whose parent carries
        // the caption. For example, "080101" is captioned "查询", so the caption of its parent
        // "0801", "车辆出车报表", is compared instead. at() throws if a code or parent is absent, and
        // gtest reports that as a failure.
        const std::string named = row.first == caption ? row.first : byCode.at(row.second).first;
        EXPECT_EQ(named, caption) << code;
    }
}

namespace {

// Each test gets a database that is migrated but not seeded, so every test calls the seeding it
// needs itself. The fixture is parameterised and instantiated at the end of the file.
class SeedDataTest : public DbTest {
protected:
    void SetUpDatabase() override { Migrate(db()); }

    ResultSet rows(const char* sql) { return Statement(db(), U(sql)).open(); }

    /// The whole of tAuth as sorted "code|caption|parent" lines.
    QStringList authority() {
        // The query has no ORDER BY, so the lines are sorted before they are returned. This makes
        // comparisons independent of the engine's row order. Each field passes through toString,
        // so NULL and empty text cannot be told apart.
        const ResultSet rs = rows("SELECT QXCode, QXName, Prid FROM tAuth");
        QStringList out;
        for (const QVariantList& row : rs.rows)
            out << row[0].toString() + QLatin1Char('|') + row[1].toString() + QLatin1Char('|') +
                       row[2].toString();
        out.sort();
        return out;
    }

    void exec(const QString& sql) { Statement(db(), sql).exec(); }
};

} // namespace

TEST_P(SeedDataTest, FreshDatabaseGetsCatalogueAdministratorAndParameters) {
    // The expected lines are built from the catalogue in the same "code|caption|parent" form as
    // authority(). This makes tAuth equal the catalogue exactly: no extra, missing or altered
    // rows.
    SeedInitialData(db());

    QStringList expected;
    for (const AuthorityItem& item : AuthorityCatalogue())
        expected << U(item.code) + QLatin1Char('|') + U(item.caption) + QLatin1Char('|') +
                        U(item.parent);
    expected.sort();
    EXPECT_EQ(authority(), expected);

    // The plain digest of the empty password, as a password reset leaves it.
    const ResultSet login = rows("SELECT Pass, BZ, ZT, Salt, HashKind FROM TLogin");
    ASSERT_EQ(login.rowCount(), 1);
    EXPECT_EQ(login.value(0, 0).toString(), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(login.value(0, 1).toString(), QStringLiteral("1"));
    EXPECT_EQ(login.value(0, 2).toInt(), 1);
    // After the first seeding, Salt and HashKind are expected to be NULL, not empty strings.
    EXPECT_TRUE(login.value(0, 3).isNull());
    EXPECT_TRUE(login.value(0, 4).isNull());
    // LEFT JOIN keeps the TZY row even if TZYZL has no match; ZYID at index 4 then proves the
    // companion row was written with the same code.
    const ResultSet staff = rows("SELECT a.ZYCode, a.ZYName, a.ZT, a.OPUser, b.ZYID FROM TZY a "
                                 "LEFT JOIN TZYZL b ON a.ZYCode = b.ZYID");
    ASSERT_EQ(staff.rowCount(), 1);
    EXPECT_EQ(staff.value(0, 0).toString(), QStringLiteral("1000"));
    EXPECT_EQ(staff.value(0, 1).toString(), QStringLiteral("admin"));
    EXPECT_EQ(staff.value(0, 2).toInt(), 1);
    EXPECT_TRUE(staff.value(0, 3).toBool());
    EXPECT_EQ(staff.value(0, 4).toString(), QStringLiteral("1000"));
    EXPECT_EQ(rows("SELECT ZYID FROM TLogin").value(0, 0).toString(), QStringLiteral("1000"));
    // After seeding, the allocator for TZY is expected to yield "1001", so the administrator's
    // code "1000" is counted as used.
    EXPECT_EQ(NextTableId(db(), QStringLiteral("TZY"), false), QStringLiteral("1001"));

    // Values are read by column name, so the column order of SELECT * does not matter.
    const ResultSet set = rows("SELECT * FROM TSysSet");
    ASSERT_EQ(set.rowCount(), 1);
    const std::pair<const char*, int> defaults[] = {
        {"SysCGKey", 1},   {"SysCGTX", 1}, {"SysCGPrint", 1}, {"SysTXDay", 10}, {"SysBYDay", 100},
        {"SysRefresh", 5}, {"SysTXJZ", 5}, {"SysUseQX", 0},   {"SysSJQX", 0},   {"SysZYQX", 0},
    };
    for (const auto& [column, value] : defaults)
        EXPECT_EQ(set.value(0, U(column)).toInt(), value) << column;
}

TEST_P(SeedDataTest, SeedingAgainRepairsTheCatalogueAndKeepsWhatUsersChanged) {
    SeedInitialData(db());
    // Snapshot taken before the edits below; it is the baseline the repaired table is compared
    // against.
    const QStringList seeded = authority();

    // What an administrator does between two starts, and an item a later version dropped.
    exec(QStringLiteral("UPDATE TLogin SET Pass = 'hash', Salt = 's', HashKind = 'k'"));
    exec(QStringLiteral("UPDATE TSysSet SET SysTXDay = 30"));
    exec(QStringLiteral("INSERT INTO tAuth (QXCode, QXName, Prid) VALUES ('9901', 'old', '99')"));
    exec(QStringLiteral("INSERT INTO TURQX (URCode, QXID, TreeState, ZT) VALUES "
                        "('1000', '0301', 2, 1), ('1000', '9901', 2, 1)"));
    // Renames and moves catalogue row "0301", which the next catalogue seeding is expected to
    // restore.
    exec(U("UPDATE tAuth SET QXName = '旧名', Prid = '02' WHERE QXCode = '0301'"));

    // The test expects 1 while only "0301" differs, and 0 on the next run once nothing differs.
    // Row "9901", which is absent from the catalogue, counts as no difference and is not removed.
    EXPECT_EQ(SeedAuthorityCatalogue(db()), 1);
    // An administrator already exists, so false is expected. The name "someone" and the new digest
    // must not be applied: Pass and Salt keep their edited values and the TZY name stays "admin".
    EXPECT_FALSE(SeedAdministrator(db(), QStringLiteral("someone"), QStringLiteral("digest")));
    // TSysSet already has a row, so no second row is added and the edited SysTXDay of 30 survives.
    EXPECT_FALSE(SeedSystemParameters(db()));
    EXPECT_EQ(SeedAuthorityCatalogue(db()), 0);

    QStringList expected = seeded;
    expected << QStringLiteral("9901|old|99");
    expected.sort();
    EXPECT_EQ(authority(), expected);
    // Both TURQX rows survive, including the one pointing at the dropped "9901"; catalogue seeding
    // touches no grants.
    EXPECT_EQ(rows("SELECT * FROM TURQX").rowCount(), 2);
    const ResultSet login = rows("SELECT Pass, Salt, HashKind FROM TLogin");
    ASSERT_EQ(login.rowCount(), 1);
    EXPECT_EQ(login.value(0, 0).toString(), QStringLiteral("hash"));
    EXPECT_EQ(login.value(0, 1).toString(), QStringLiteral("s"));
    EXPECT_EQ(rows("SELECT ZYName FROM TZY").value(0, 0).toString(), QStringLiteral("admin"));
    EXPECT_EQ(rows("SELECT SysTXDay FROM TSysSet").value(0, 0).toInt(), 30);
    EXPECT_EQ(rows("SELECT * FROM TSysSet").rowCount(), 1);
}

TEST_P(SeedDataTest, AdministratorFromSettings) {
    // Overrides the default administrator name and digest for the initial seeding.
    SeedSettings settings;
    settings.administratorName = U("管理员");
    settings.administratorDigest = QStringLiteral("0123456789abcdef0123456789abcdef");
    SeedInitialData(db(), settings);
    const ResultSet row = rows("SELECT ZYName, PYJM, Pass FROM TZY a JOIN TLogin b ON a.ZYCode = "
                               "b.ZYID WHERE ZYCode = '1000'");
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.value(0, 0).toString(), U("管理员"));
    // The test expects "GLY" in PYJM for this name, with no value supplied in the settings.
    EXPECT_EQ(row.value(0, 1).toString(), QStringLiteral("GLY"));
    EXPECT_EQ(row.value(0, 2).toString(), settings.administratorDigest);
}

TEST_P(SeedDataTest, AdministratorNameTakenByAnotherStaffMemberWritesNothing) {
    // A staff member with a different code already holds the default name "admin".
    // SeedAdministrator must throw DbError and leave TZY, TZYZL and TLogin as they were, so the
    // write has to be all or nothing.
    exec(QStringLiteral("INSERT INTO TZY (ZYCode, ZYName) VALUES ('7', 'admin')"));
    EXPECT_THROW(SeedAdministrator(db()), DbError);
    EXPECT_EQ(rows("SELECT * FROM TZY").rowCount(), 1);
    EXPECT_EQ(rows("SELECT * FROM TZYZL").rowCount(), 0);
    EXPECT_EQ(rows("SELECT * FROM TLogin").rowCount(), 0);
}

// Registers the parameterised SeedDataTest cases; without this line the TEST_P bodies above never
// run.
FLEET_DB_TEST_ENGINES(SeedDataTest);
