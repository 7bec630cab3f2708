// What an import makes of a sheet before it writes: the cell conversions, the recognised
// and unrecognised headers and the rows it skips.

#include "ImportPlan.h"

#include <gtest/gtest.h>

using namespace fleet::import;

namespace {

// The import planning functions are tested on in-memory sheets, with no workbook file: the
// conversion of number, date and sex cells, initials, which headers PlanImport recognises, rejects
// or requires for each kind, and the skip reasons and notes it attaches to rows. The help texts
// and name lookup of each kind are tested as well.
QString S(const char16_t* text) {
    return QString::fromUtf16(text);
}

// In a number column only numeric text survives, with trailing zeros dropped, and anything else
// becomes "0". In a date column a plain number counts as a serial day, a time part is dropped, and
// impossible, unreadable or empty text falls back to the serial-day-zero text.
TEST(ImportPlan, CellConversions) {
    const struct {
        const char16_t* cell;
        const char16_t* number;
        const char16_t* date;
    } cases[] = {
        {u"1200", u"1200", u"1903-04-14"}, // a number in a date column is a serial day
        {u"12.50", u"12.5", u"1899-12-30"},
        {u" 2008.5.1 ", u"0", u"2008-05-01"},
        {u"2008-05-01 08:30", u"0", u"2008-05-01"},
        {u"2008/5/1", u"0", u"2008-05-01"},
        {u"39569", u"39569", u"2008-05-01"},
        {u"2008-02-30", u"0", u"1899-12-30"},
        {u"abc", u"0", u"1899-12-30"},
        {u"", u"0", u"1899-12-30"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberCell(S(c.cell)), S(c.number)) << S(c.cell).toStdString();
        EXPECT_EQ(DateCell(S(c.cell)), S(c.date)) << S(c.cell).toStdString();
    }
    // ok starts true, so the next call has to clear it itself for the check to pass.
    bool ok = true;
    DateCell(S(u"abc"), &ok);
    EXPECT_FALSE(ok);
    DateCell(S(u""), &ok);
    EXPECT_TRUE(ok); // an empty cell is no date, and says nothing wrong
    NumberCell(S(u"12a"), &ok);
    EXPECT_FALSE(ok);
    // A trailing space is trimmed before matching, and anything not matching, empty included,
    // gives "1".
    EXPECT_EQ(SexCell(S(u"女")), S(u"2"));
    EXPECT_EQ(SexCell(S(u"女 ")), S(u"2"));
    EXPECT_EQ(SexCell(S(u"男")), S(u"1"));
    EXPECT_EQ(SexCell(S(u"")), S(u"1"));
    EXPECT_EQ(Initials(S(u"张三丰")), S(u"ZSF"));
}

TEST(ImportPlan, HeadersRowsAndSkips) {
    SheetTable sheet;
    sheet.headers = {S(u"车牌号"),   S(u"颜色"),     S(u"部门"), S(u"购买日期"),
                     S(u"归属部门"), S(u"燃料类型"), S(u"")};
    // The second row has only a space where the plate goes, so it is skipped. The third has a date
    // nobody can read, so it is still planned but gets a note.
    sheet.rows = {
        {S(u"京A1 "), S(u"红"), S(u"调度科"), S(u"2008.5.1"), S(u"别的"), S(u"92号"), S(u"")},
        {S(u" "), S(u""), S(u""), S(u""), S(u""), S(u""), S(u"")},
        {S(u"京A3"), S(u""), S(u""), S(u"明天"), S(u""), S(u""), S(u"")},
    };
    const ImportPlan plan = PlanImport(ImportKind::Vehicles, sheet);
    // Recognised headers keep the sheet's order. The empty last header appears in neither list.
    EXPECT_EQ(plan.recognised,
              QStringList({S(u"车牌号"), S(u"部门"), S(u"购买日期"), S(u"燃料类型")}));
    // 归属部门 is the department too: the second column of it is not imported.
    EXPECT_EQ(plan.unrecognised, QStringList({S(u"颜色"), S(u"归属部门（重复）")}));
    EXPECT_TRUE(plan.missingHeader.isEmpty());
    ASSERT_EQ(plan.rows.size(), 3);
    const PlannedRow& first = plan.rows[0];
    // The key is the trimmed plate, while the plate field keeps the raw text.
    EXPECT_EQ(first.key, S(u"京A1"));
    EXPECT_EQ(first.value("CLPH"), S(u"京A1 ")); // text as it is
    // 部门 fills GSBM1, and GSBM is left null because the only other candidate column was a
    // duplicate.
    EXPECT_EQ(first.value("GSBM1"), S(u"调度科"));
    EXPECT_EQ(first.value("GMdt"), S(u"2008-05-01"));
    EXPECT_TRUE(first.value("GSBM").isNull());
    EXPECT_TRUE(first.skip.isEmpty());
    // Row numbers in messages count data rows from 1, so the second data row is row 2.
    EXPECT_EQ(plan.rows[1].skip, S(u"第: 2行数据丢失,缺少车牌号!"));
    EXPECT_EQ(plan.rows[2].notes, QStringList({S(u"第: 3行购买日期“明天”不是日期,按空日期导入")}));
    // Only the blank-plate row counts as skipped; a row that has only notes is still imported.
    EXPECT_EQ(plan.skippedRows(), 1);
}

TEST(ImportPlan, RequiredHeaders) {
    SheetTable staff;
    staff.headers = {S(u"职员姓名"), S(u"单位"), S(u"部门"), S(u"归属部门")};
    staff.rows = {{S(u"王五"), S(u"一队"), S(u"调度科"), S(u"车管科")}};
    const ImportPlan p = PlanImport(ImportKind::Staff, staff);
    // Staff take their department from 归属部门 only.
    EXPECT_EQ(p.unrecognised, QStringList({S(u"单位"), S(u"部门")}));
    EXPECT_EQ(p.rows[0].value("BMID1"), S(u"车管科"));

    SheetTable noKey;
    noKey.headers = {S(u"单位")};
    noKey.rows = {{S(u"一队")}};
    // Drivers cannot be planned without the 驾驶员 header, and the text names the missing header.
    EXPECT_EQ(PlanImport(ImportKind::Drivers, noKey).missingHeaderText(),
              S(u"电子文档中没检索到项目:驾驶员"));

    SheetTable policies;
    // Every Insurance column but one is given, so the missing-header text must name exactly that
    // one.
    for (const ImportColumn& c : KindInfoOf(ImportKind::Insurance).columns)
        if (QStringView(c.header) != u"联系电话") policies.headers << S(c.header);
    EXPECT_EQ(PlanImport(ImportKind::Insurance, policies).missingHeaderText(),
              S(u"电子文档中没检索到项目:联系电话"));
}

TEST(ImportPlan, HelpLines) {
    // value(1) yields an empty string when a kind has fewer lines, so the Insurance check needs no
    // index guard.
    EXPECT_EQ(HelpLines(ImportKind::Staff).value(1),
              S(u"注：以上导入项目中\"职员姓名\"为必有项,其它项目为可选项"));
    EXPECT_TRUE(HelpLines(ImportKind::Vehicles)
                    .value(0)
                    .startsWith(S(u"车辆档案Excel电子表格中以下项目将被导入：车牌号,档案编号")));
    EXPECT_TRUE(HelpLines(ImportKind::Insurance).isEmpty());
    EXPECT_EQ(KindFromName(QStringLiteral("drivers")), ImportKind::Drivers);
    // An unknown kind name gives an empty optional rather than a default kind.
    EXPECT_FALSE(KindFromName(QStringLiteral("cars")).has_value());
}

} // namespace
