// Operations 11, 12 and 30: staff, drivers with pictures and licence inspections, and their
// lists (prTZY_Sel, prTSJ_Sel, prTSJid_Sel, prTJZNJ_Sel).

#include "MasterDataFixture.h"

#include "DayNumber.h"

#include <QDate>

using namespace fleet;
using namespace fleet::ops::test;

namespace {

// Turns a QDate into the day number the records carry, using only its year, month and day.
double Day(const QDate& d) {
    return DayNumberFromDate({d.year(), d.month(), d.day()});
}

class People : public MasterDataTest {
protected:
    // Dictionary entries whose names the driver and staff records use. unit and department keep
    // the created codes, so stored BMID and BMID1 can be compared with them.
    void SetUp() override {
        MasterDataTest::SetUp();
        unit = entry("DW", S(u"第一车队"));
        department = entry("BM", S(u"调度科"));
        // Native place, document type and licence class are dictionary names.
        entry("JG", S(u"北京"));
        entry("ZJLX", S(u"身份证"));
        entry("JZLB", S(u"C1"));
    }
    // A valid driver for operation 12, which uses the key OP. Unit, department and licence class
    // are given by name. JZDt lies 7 years and 3 days back, so the list's 驾龄(年) reads 7.
    static Fields driver(int mode, const QString& code, const char* name) {
        return {{"OP", mode},
                {"JSCode", T(code)},
                {"JSMC", name},
                {"ZJM", "ZS"},
                {"BMID", "第一车队"},
                {"BMID1", "调度科"},
                {"Sex", 1},
                {"ZT", 1},
                {"CSDT", Day({1985, 4, 2})},
                {"JZDt", Day(QDate::currentDate().addYears(-7).addDays(-3))},
                {"JSZDt", 0.0},
                {"JZLB", "C1"},
                {"SJ", "13800000000"},
                {"GZJL", "2010年起在本单位驾驶"}};
    }
    // A valid staff member for operation 11, which uses OPZT, with dates given as text. The RZDT
    // of '1899-12-30' comes back as NULL in the list.
    static Fields staff(int mode, const QString& code, const char* name, const char* number) {
        return {{"OPZT", mode}, {"ZYCode", T(code)},    {"ZYBH", number},       {"ZYName", name},
                {"PYJM", "LS"}, {"BMID", "第一车队"},   {"BMID1", "调度科"},    {"ZT", 1},
                {"Sex", 2},     {"CSDT", "1990-01-02"}, {"RZDT", "1899-12-30"}, {"OPUser", true},
                {"JG", "北京"}, {"ZJLX", "身份证"}};
    }
    // Returns a copy in which the value of the field called name is replaced. A name not present
    // leaves the record unchanged.
    static Fields with(Fields fields, const std::string& name, Variant value) {
        for (auto& f : fields)
            if (f.first == name) f.second = std::move(value);
        return fields;
    }

    QString unit, department;
};

TEST_P(People, DriversWithTheirPicturesAndLists) {
    // The code '77' in the record is not kept; saved returns the code the server chose. The
    // picture bytes go along with the record.
    const QString code = saved(12, TSJRec, driver(1, QStringLiteral("77"), "张三"), Bytes("JPEG"));
    EXPECT_NE(code, QStringLiteral("77"));

    // Only the first 21 columns are fixed.
    db::ResultSet list = select(QStringLiteral("prTSJ_Sel '','1000'"));
    EXPECT_EQ(
        list.columnNames().mid(0, 21),
        QStringList({S(u"编号"),     S(u"状态"),     S(u"驾驶员"),         S(u"单位"),
                     S(u"部门"),     S(u"助记码"),   S(u"驾驶证到期日期"), S(u"从业证到期日期"),
                     S(u"从业证号"), S(u"驾照类别"), S(u"身份证号"),       S(u"首次领证日期"),
                     S(u"驾龄(年)"), S(u"电话"),     S(u"手机"),           S(u"性别"),
                     S(u"出生日期"), S(u"入职日期"), S(u"家庭地址"),       S(u"工作简历"),
                     S(u"备注")}));
    ASSERT_EQ(list.rowCount(), 1);
    // ZT 1 reads 在职, Sex 1 reads 男, and unit and department come back as names.
    EXPECT_EQ(list.value(0, u"状态").toString(), S(u"在职"));
    EXPECT_EQ(list.value(0, u"单位").toString(), S(u"第一车队"));
    EXPECT_EQ(list.value(0, u"性别").toString(), S(u"男"));
    EXPECT_EQ(list.value(0, u"驾龄(年)").toInt(), 7);
    EXPECT_EQ(list.value(0, u"出生日期").toString(), QStringLiteral("1985-04-02"));
    EXPECT_TRUE(list.value(0, u"驾驶证到期日期").isNull()); // an empty box stays empty
    // The lowercase search 'zs' finds the driver through its ZJM 'ZS'.
    EXPECT_EQ(column(QStringLiteral("prTSJ_Sel 'zs','1000'"), u"编号"), QStringList({code}));

    // List 2 takes a driver code and returns BMID and BMID1 as codes, though the record gave
    // names.
    db::ResultSet one = select(QStringLiteral("prTSJid_Sel 2,'%1'").arg(code));
    EXPECT_EQ(one.value(0, u"BMID").toString(), unit);
    EXPECT_EQ(one.value(0, u"BMID1").toString(), department);
    EXPECT_EQ(one.value(0, u"工作简历").toString(), S(u"2010年起在本单位驾驶"));
    // List 1 takes the user instead and lists the drivers by name.
    EXPECT_EQ(column(QStringLiteral("prTSJid_Sel 1,'1000'"), u"驾驶员"), QStringList({S(u"张三")}));

    // Each case breaks one field of an otherwise valid record. The last two edit or delete a code
    // that does not exist.
    const struct {
        Fields record;
        const char16_t* message;
    } refusals[] = {
        {driver(1, QString(), "张三"), u"已存在"},
        {driver(1, QString(), ""), u"驾驶员姓名不能空"},
        {with(driver(1, QString(), "李四"), "Sex", 0), u"性别"},
        {with(driver(1, QString(), "李四"), "ZT", 3), u"状态"},
        {with(driver(1, QString(), "李四"), "BMID", "无此单位"), u"单位“无此单位”不存在"},
        {with(driver(1, QString(), "李四"), "BMID1", "第一车队"), u"部门“第一车队”不存在"},
        {with(driver(1, QString(), "李四"), "JZLB", "Z9"), u"驾照类别“Z9”不存在"},
        {driver(2, QStringLiteral("nope"), "李四"), u"不存在"},
        {driver(3, QStringLiteral("nope"), ""), u"不存在"},
    };
    for (const auto& r : refusals)
        EXPECT_TRUE(Refused(write(12, TSJRec, r.record), QString::fromUtf16(r.message)));

    // A driver still named by a vehicle stays; then the delete takes the picture along.
    sql(QStringLiteral("insert into TCar (CLCode, CLPH, SJID) values ('C1', 'A1', '%1')")
            .arg(code));
    // The vehicle's SJID names the driver, so the delete is refused with 车辆档案.
    EXPECT_TRUE(Refused(write(12, TSJRec, {{"OP", 3}, {"JSCode", T(code)}}), S(u"车辆档案")));
    sql(QStringLiteral("delete from TCar"));
    EXPECT_EQ(write(12, TSJRec, {{"OP", 3}, {"JSCode", T(code)}, {"JSMC", "张三"}}).OpZT.toText(),
              "3");
    // After the delete, TJSYImage holds no rows, so the picture saved with the driver is gone.
    EXPECT_EQ(select(QStringLiteral("select count(*) from TJSYImage")).value(0, 0).toInt(), 0);
}

TEST_P(People, StaffMembers) {
    // The empty ZYBH makes the number default to the code, as checked below.
    const QString code = saved(11, TZYRec, staff(1, QString(), "李四", ""));
    saved(11, TZYRec, staff(1, QString(), "王五", "A-007"));
    // A driver named 李四 is accepted although a staff member already has that name.
    saved(12, TSJRec, driver(1, QString(), "李四")); // a driver may share a staff name

    // Both staff members have PYJM 'LS', so 'ls' returns two rows. The driver does not appear.
    db::ResultSet list = select(QStringLiteral("prTZY_Sel 'ls','1000'"));
    EXPECT_EQ(list.columnNames().mid(0, 19),
              QStringList({S(u"编号"), S(u"系统用户"), S(u"职员工号"), S(u"职员姓名"), S(u"助记码"),
                           S(u"单位"), S(u"部门"), S(u"性别"), S(u"籍贯"), S(u"证件类型"),
                           S(u"证件号码"), S(u"入职日期"), S(u"出生日期"), S(u"联系电话"),
                           S(u"联系手机"), S(u"联系地址"), S(u"邮编"), S(u"备注"), S(u"状态")}));
    ASSERT_EQ(list.rowCount(), 2);
    // The row order is not fixed, so the code decides which row is the first staff member.
    const int row = list.value(0, u"编号").toString() == code ? 0 : 1;
    EXPECT_EQ(list.value(row, u"职员工号").toString(), code); // defaults to the code
    // OPUser true shows as 是 in one column and as 1 in the raw OPUser column.
    EXPECT_EQ(list.value(row, u"系统用户").toString(), S(u"是"));
    EXPECT_EQ(list.value(row, u"OPUser").toInt(), 1);
    EXPECT_EQ(list.value(row, u"Sex").toInt(), 2);
    EXPECT_EQ(list.value(row, u"部门").toString(), S(u"调度科"));
    EXPECT_EQ(list.value(row, u"出生日期").toString(), QStringLiteral("1990-01-02"));
    EXPECT_TRUE(list.value(row, u"入职日期").isNull());

    const struct {
        Fields record;
        const char16_t* message;
    } refusals[] = {
        {staff(1, QString(), "李四", "B-1"), u"职员:\"李四\"已存在"},
        {staff(2, code, "李四", "A-007"), u"职员工号"},
        {staff(1, QString(), "", "B-1"), u"职员姓名不能为空"},
        {with(staff(1, QString(), "赵六", "B-1"), "BMID", "无此单位"), u"单位"},
        {with(staff(1, QString(), "赵六", "B-1"), "ZT", 0), u"状态"},
        {with(staff(1, QString(), "赵六", "B-1"), "JG", "qq"), u"籍贯“qq”不存在"},
        {with(staff(1, QString(), "赵六", "B-1"), "ZJLX", "工卡"), u"证件类型“工卡”不存在"},
        {staff(3, QStringLiteral("nope"), "", ""), u"不存在"},
    };
    for (const auto& r : refusals)
        EXPECT_TRUE(Refused(write(11, TZYRec, r.record), QString::fromUtf16(r.message)));
    // A number nobody holds is accepted for the same edit.
    EXPECT_EQ(write(11, TZYRec, staff(2, code, "李四", "A-008")).OpZT.toText(), "2");

    // A system user is not deleted.
    sql(QStringLiteral("insert into TLogin (ZYID) values ('%1')").arg(code));
    // A TLogin row naming the staff code blocks the delete with 系统用户.
    EXPECT_TRUE(Refused(write(11, TZYRec, {{"OPZT", 3}, {"ZYCode", T(code)}}), S(u"系统用户")));
    sql(QStringLiteral("delete from TLogin"));
    EXPECT_EQ(write(11, TZYRec, {{"OPZT", 3}, {"ZYCode", T(code)}}).OpZT.toText(), "3");
    // TZYZL is left with one row after the delete.
    EXPECT_EQ(select(QStringLiteral("select count(*) from TZYZL")).value(0, 0).toInt(), 1);
}

TEST_P(People, LicenceInspections) {
    const QString driverCode = saved(12, TSJRec, driver(1, QString(), "张三"));
    // Builds an inspection record for operation 30. JSID may hold the driver's code or its name,
    // and the dates are text.
    auto inspection = [&](int op, const QString& code, const QString& who, const char* on,
                          const char* next, const char* body) {
        return Fields{{"Op", op},   {"JZCode", T(code)}, {"JSID", T(who)},
                      {"NSDT", on}, {"XCDT", next},      {"NSDW", body}};
    };
    // Dates are taken as typed, in either form.
    const QString code = saved(
        30, TJZNJRec, inspection(1, QString(), driverCode, "2024/3/5", "2025-03-05", "车管所"));
    // This inspection names the driver by name and falls outside the 2024 range searched below.
    saved(30, TJZNJRec, inspection(1, QString(), S(u"张三"), "2022-03-01", "2023-03-01", "车管所"));

    // Dates are checked for being valid, and the next inspection may not come before this one.
    const struct {
        Fields record;
        const char16_t* message;
    } refusals[] = {
        {inspection(1, QString(), QStringLiteral("nope"), "2024-01-01", "2025-01-01", "x"),
         u"驾驶员“nope”不存在"},
        {inspection(1, QString(), QString(), "2024-01-01", "2025-01-01", "x"), u"驾驶员不能为空"},
        {inspection(1, QString(), driverCode, "abc", "2025-01-01", "x"), u"年检日期无效"},
        {inspection(1, QString(), driverCode, "2024-01-01", "", "x"), u"下次年检日期无效"},
        {inspection(1, QString(), driverCode, "2024-01-01", "2023-01-01", "x"), u"不能早于"},
        {inspection(1, QString(), driverCode, "2024-01-01", "2025-01-01", ""), u"年检单位"},
        {inspection(2, QStringLiteral("nope"), driverCode, "2024-01-01", "2025-01-01", "x"),
         u"不存在"},
    };
    for (const auto& r : refusals)
        EXPECT_TRUE(Refused(write(30, TJZNJRec, r.record), QString::fromUtf16(r.message)));

    // '张' with the 2024 range matches only the first inspection; the 2022 one lies outside.
    db::ResultSet list =
        select(QStringLiteral("prTJZNJ_Sel '张','1000','2024-01-01','2024-12-31'"));
    EXPECT_EQ(list.columnNames().mid(0, 8),
              QStringList({S(u"编号"), S(u"单位"), S(u"部门"), S(u"驾驶员"), S(u"年检日期"),
                           S(u"下次年检日期"), S(u"年检单位"), S(u"备注")}));
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.value(0, u"编号").toString(), code);
    EXPECT_EQ(list.value(0, u"年检日期").toString(), QStringLiteral("2024-03-05"));
    // Empty date bounds drop the range, so both inspections are listed.
    EXPECT_EQ(select(QStringLiteral("prTJZNJ_Sel '','1000','',''")).rowCount(), 2);
    // The driver now has inspections and stays.
    EXPECT_TRUE(Refused(write(12, TSJRec, {{"OP", 3}, {"JSCode", T(driverCode)}}), S(u"年检")));
}

FLEET_DB_TEST_ENGINES(People);

} // namespace
