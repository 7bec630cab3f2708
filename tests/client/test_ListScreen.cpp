// The list screen kit without a server: the grid (footer, the user's filter, navigator, many
// rows, the layout file), stepping and function keys of the list screen, the select texts
// of the three argument kinds, the buttons a config gives, and the edit dialog's one table
// of controls, record fields and result columns.

#include "ClientTestSupport.h"
#include "DateEdit.h"
#include "EditDialog.h"
#include "ListScreen.h"
#include "LookupEdit.h"
#include "QkGrid.h"
#include "ValueCombo.h"
#include "untMain.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace fleet;
using namespace fleet::client;
using namespace fleet::client::test;

namespace {

using Op = GridFilterCondition::Op;

/// Three rows: 编号, 名称, 金额 (float, one NULL), 数量 (integer), and a column no grid
/// column binds.
rpc::DataPacket SampleRows() {
    // The float sum skips the NULL: 10.5 + 20.25 = 30.75. The integer sum is 2 + 3 + 5 = 10.
    // KindCode has no grid column, so it must stay out of the visible columns.
    rpc::DataPacket p;
    p.columns = {{QStringLiteral("编号"), rpc::kColumnText.toString()},
                 {QStringLiteral("名称"), rpc::kColumnText.toString()},
                 {QStringLiteral("金额"), rpc::kColumnFloat.toString()},
                 {QStringLiteral("数量"), rpc::kColumnInteger.toString()},
                 {QStringLiteral("KindCode"), rpc::kColumnText.toString()}};
    p.rows = {{Variant("1"), Variant("甲"), Variant(10.5), Variant(2), Variant("x")},
              {Variant("2"), Variant("乙"), Variant(20.25), Variant(3), Variant("y")},
              {Variant("3"), Variant("丙甲"), Variant::null(), Variant(5), Variant("z")}};
    return p;
}

// Each entry gives a field name, an optional caption and a width. Only 名称 has a caption, and that
// caption shows in the header and in the filter text.
QList<GridColumn> SampleColumns() {
    return {{QStringLiteral("编号"), {}, 60},
            {QStringLiteral("名称"), QStringLiteral("单位名称"), 120},
            {QStringLiteral("金额"), {}, 90},
            {QStringLiteral("数量"), {}, 70}};
}

/// The 编号 of the rows the grid shows, in grid order.
QStringList VisibleIds(TQkGrid& grid) {
    // Maps each view row through sourceRow, because filtering and sorting change the order of the
    // view against the dataset.
    QStringList ids;
    for (int r = 0; r < grid.rowCount(); ++r)
        ids.append(grid.dataset().text(grid.sourceRow(r), u"编号"));
    return ids;
}

// formName also names the layout file under Gridini, so tests that use different names do not
// share a stored layout.
ListScreenConfig PlainConfig(const QString& formName, ListArgs args = ListArgs::Keyword) {
    ListScreenConfig c;
    c.formName = formName;
    c.caption = QStringLiteral("测试列表");
    c.authCode = QStringLiteral("9999");
    c.selectProc = QStringLiteral("prTTest_Sel");
    c.args = args;
    c.periodCaption = QStringLiteral("保养日期");
    c.columns = SampleColumns();
    return c;
}

// Clears the parameters, the login user and the business date on both sides of each test, so the
// function-key setting and the date-dependent select texts do not leak between tests.
class ListScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApp();
        SysParams = {};
    }
    void TearDown() override {
        SysParams = {};
        LoginUserID.clear();
        BusinessDate = QDate();
    }
    ClientHomeDir home;
    Messages messages;
};

// ---- the grid ----------------------------------------------------------------------------

TEST_F(ListScreenTest, FooterCountsAndSumsTheRowsUnderTheFilter) {
    TQkGrid grid;
    grid.setColumns(SampleColumns());
    grid.dataset().load(SampleRows());

    // KindCode is column 4 of the data but is not among the grid columns, so only 0 to 3 are
    // visible.
    EXPECT_EQ(grid.visibleColumns(), (QList<int>{0, 1, 2, 3})); // KindCode stays hidden
    EXPECT_EQ(grid.columnCaption(1), QStringLiteral("单位名称"));
    EXPECT_EQ(grid.view()->model()->headerData(1, Qt::Horizontal), QStringLiteral("单位名称"));
    // The first visible column carries the row count instead of a sum. The text column 名称 gets no
    // footer.
    EXPECT_EQ(grid.footerText(0), QStringLiteral("总计：3条"));
    EXPECT_EQ(grid.footerText(1), QString());
    // Floats are summed with two decimals, and integers without any.
    EXPECT_EQ(grid.footerText(2), QStringLiteral("30.75"));
    EXPECT_EQ(grid.footerText(3), QStringLiteral("10"));

    // Contains 甲 keeps 甲 and 丙甲 (rows 1 and 3). Row 3's amount is NULL, so the amount sum falls to
    // 10.50, while the quantity sum becomes 2 + 5 = 7.
    grid.setFilter({{QStringLiteral("名称"), Op::Contains, QStringLiteral("甲")}});
    EXPECT_EQ(grid.footerText(0), QStringLiteral("总计：2条"));
    EXPECT_EQ(grid.footerText(2), QStringLiteral("10.50"));
    EXPECT_EQ(grid.footerText(3), QStringLiteral("7"));
    // The filter text uses the caption, not the field name, and the operator's display word.
    EXPECT_EQ(grid.filterText(), QStringLiteral("单位名称 包含 \"甲\""));

    // The count goes under whichever column comes first.
    grid.view()->horizontalHeader()->moveSection(grid.view()->horizontalHeader()->visualIndex(3),
                                                 0);
    // Footers are addressed by logical column. After 数量 is dragged to the front, the count moves
    // there and column 0 loses it.
    EXPECT_EQ(grid.footerText(3), QStringLiteral("总计：2条"));
    EXPECT_EQ(grid.footerText(0), QString());
}

TEST_F(ListScreenTest, FilterConditionsCompareByTheColumnsKind) {
    struct Case {
        QList<GridFilterCondition> filter;
        QStringList ids;
    };
    // Several conditions must all hold: NotEmpty on 金额 and NotEqual 乙 leave only row 1. Greater
    // 10.5 excludes the equal row 1 and the NULL row 3. A condition on an unknown column is
    // ignored, and an empty filter shows every row.
    const Case cases[] = {
        {{{QStringLiteral("名称"), Op::Contains, QStringLiteral("甲")}}, {"1", "3"}},
        {{{QStringLiteral("名称"), Op::StartsWith, QStringLiteral("甲")}}, {"1"}},
        // Numbers compare as numbers: 2, 3 and 5 are all at most 10.
        {{{QStringLiteral("数量"), Op::LessEqual, QStringLiteral("10")}}, {"1", "2", "3"}},
        {{{QStringLiteral("金额"), Op::Greater, QStringLiteral("10.5")}}, {"2"}},
        {{{QStringLiteral("金额"), Op::IsEmpty, {}}}, {"3"}},
        {{{QStringLiteral("金额"), Op::NotEmpty, {}},
          {QStringLiteral("名称"), Op::NotEqual, QStringLiteral("乙")}},
         {"1"}},
        {{{QStringLiteral("无此列"), Op::Equal, QStringLiteral("1")}}, {"1", "2", "3"}},
        {{}, {"1", "2", "3"}},
    };
    TQkGrid grid;
    grid.setColumns(SampleColumns());
    grid.dataset().load(SampleRows());
    for (const Case& c : cases) {
        grid.setFilter(c.filter);
        EXPECT_EQ(VisibleIds(grid), c.ids) << grid.filterText().toStdString();
        // A current row remains whenever rows remain after filtering.
        EXPECT_GE(grid.currentRow(), c.ids.isEmpty() ? -1 : 0);
    }
}

TEST_F(ListScreenTest, FilterDialogSetsAndClearsTheFilter) {
    TQkGrid grid;
    grid.setColumns(SampleColumns());
    grid.dataset().load(SampleRows());
    {
        // The script step receives the modal dialog that the button click opens. It fills the
        // first condition row by caption and operator word, then confirms with OK.
        ModalScript script({[](QWidget* w) {
            auto* d = qobject_cast<TGridFilterDialog*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("定制过滤"));
            d->Column[0]->setCurrentIndex(d->Column[0]->findText(QStringLiteral("单位名称")));
            d->Op[0]->setCurrentIndex(d->Op[0]->findText(QStringLiteral("等于")));
            d->Value[0]->setText(QStringLiteral("乙"));
            d->BtnOK->click();
        }});
        grid.FilterButton()->click();
    }
    EXPECT_EQ(VisibleIds(grid), QStringList{QStringLiteral("2")});
    EXPECT_EQ(grid.FilterButton()->toolTip(), QStringLiteral("定制过滤"));
    {
        ModalScript script({[](QWidget* w) {
            auto* d = qobject_cast<TGridFilterDialog*>(w);
            ASSERT_NE(d, nullptr);
            // The dialog opens on the grid's current filter, so the value typed before is shown
            // again.
            EXPECT_EQ(d->Value[0]->text(), QStringLiteral("乙")); // opens on the filter
            d->BtnClear->click();
        }});
        grid.ShowFilterDialog();
    }
    // Clear empties the filter, and all three rows return.
    EXPECT_TRUE(grid.filter().isEmpty());
    EXPECT_EQ(grid.rowCount(), 3);
}

TEST_F(ListScreenTest, NavigatorMovesThroughAHundredThousandRows) {
    constexpr int kRows = 100000;
    rpc::DataPacket p;
    p.columns = {{QStringLiteral("编号"), rpc::kColumnText.toString()},
                 {QStringLiteral("金额"), rpc::kColumnInteger.toString()}};
    p.rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
        p.rows.push_back({Variant(std::to_string(i)), Variant(i)});
    TQkGrid grid;
    grid.setColumns({{QStringLiteral("编号")}, {QStringLiteral("金额")}});
    grid.resize(600, 400);
    grid.show();
    grid.dataset().load(p);

    EXPECT_EQ(grid.view()->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(grid.view()->verticalHeader()->width(), 25);
    EXPECT_EQ(grid.footerText(0), QStringLiteral("总计：100000条"));
    // The sum of 0 to 99999 is 99999 × 100000 / 2 = 4999950000, which is beyond a 32-bit integer,
    // so the footer must sum in a wider type.
    EXPECT_EQ(grid.footerText(1), QStringLiteral("4999950000"));

    // Traced from row 0: Last goes to 99999. Next at the end stays at 99999. Prior goes to 99998.
    // PriorPage drops more than one row. First goes to 0. Prior at the start stays at 0. NextPage
    // moves past row 1.
    const struct {
        TQkGrid::Move move;
        QString hint;
    } steps[] = {{TQkGrid::Move::Last, QStringLiteral("尾记录")},
                 {TQkGrid::Move::Next, QStringLiteral("下一记录")},
                 {TQkGrid::Move::Prior, QStringLiteral("上一记录")},
                 {TQkGrid::Move::PriorPage, QStringLiteral("页首记录")},
                 {TQkGrid::Move::First, QStringLiteral("首记录")},
                 {TQkGrid::Move::Prior, QStringLiteral("上一记录")},
                 {TQkGrid::Move::NextPage, QStringLiteral("页尾记录")}};
    QList<int> rows;
    for (const auto& s : steps) {
        EXPECT_EQ(grid.NavigatorButton(s.move)->toolTip(), s.hint);
        grid.NavigatorButton(s.move)->click();
        rows.append(grid.currentRow());
    }
    // The navigator stops at either end; page moves go by more than one row.
    EXPECT_EQ(rows.mid(0, 3), (QList<int>{kRows - 1, kRows - 1, kRows - 2}));
    EXPECT_LT(rows[3], kRows - 3);
    EXPECT_EQ(rows.mid(4, 2), (QList<int>{0, 0}));
    EXPECT_GT(rows[6], 1);

    // Sorting goes by the value, not the text.
    grid.view()->sortByColumn(1, Qt::DescendingOrder);
    EXPECT_EQ(grid.dataset().text(grid.sourceRow(0), u"编号"), QStringLiteral("99999"));
}

// ---- the list screen ---------------------------------------------------------------------

TEST_F(ListScreenTest, StepsWrapAroundAndAOneRowListStaysPut) {
    TListScreen screen(PlainConfig(QStringLiteral("FrStepTest")));
    // With no data there is no current row, and stepping does nothing.
    screen.SbNext->click(); // nothing loaded: nothing happens
    EXPECT_EQ(screen.cxGrid1->currentRow(), -1);

    screen.ADOQuery1().load(SampleRows());
    EXPECT_EQ(screen.SbPrior->property("tag").toInt(), 1);
    EXPECT_EQ(screen.SbNext->property("tag").toInt(), 2);
    QList<int> rows;
    for (QToolButton* b :
         {screen.SbNext, screen.SbNext, screen.SbNext, screen.SbPrior, screen.SbPrior}) {
        b->click();
        rows.append(screen.cxGrid1->currentRow());
    }
    // Loading makes row 0 current. Next gives 1 and then 2, and the third Next wraps to 0. Prior
    // wraps back to 2 and then gives 1.
    EXPECT_EQ(rows, (QList<int>{1, 2, 0, 2, 1}));

    // With one row, both directions wrap onto the same row, so the current row stays at 0.
    rpc::DataPacket one = SampleRows();
    one.rows.resize(1);
    screen.ADOQuery1().load(one);
    screen.SbNext->click();
    screen.SbPrior->click();
    EXPECT_EQ(screen.cxGrid1->currentRow(), 0);
}

TEST_F(ListScreenTest, FunctionKeysActOnlyWhileTheParameterIsOn) {
    TListScreen screen(PlainConfig(QStringLiteral("FrKeyTest")));
    screen.ADOQuery1().load(SampleRows());
    // The cases run in sequence on one screen, so each starts where the previous one left the
    // current row. The keys are sent as releases, the event the screen acts on: with keys off
    // nothing moves; then F11 gives 1, F11 gives 2, F10 gives 1, and F9 leaves 1.
    const struct {
        bool keysOn;
        QWidget* target;
        Qt::Key key;
        int row;
    } cases[] = {
        {false, screen.EQuery, Qt::Key_F11, 0},
        {false, screen.cxGrid1->view(), Qt::Key_F11, 0},
        {true, screen.EQuery, Qt::Key_F11, 1},
        {true, screen.cxGrid1->view(), Qt::Key_F11, 2},
        {true, screen.cxGrid1->view(), Qt::Key_F10, 1},
        {true, screen.EQuery, Qt::Key_F9, 1}, // not one of the screen's keys
    };
    for (const auto& c : cases) {
        SysParams.SysCGKey = c.keysOn;
        QTest::keyRelease(c.target, c.key);
        EXPECT_EQ(screen.cxGrid1->currentRow(), c.row) << c.keysOn << " " << c.key;
    }
    // The buttons work either way.
    SysParams.SysCGKey = false;
    screen.SbNext->click();
    EXPECT_EQ(screen.cxGrid1->currentRow(), 2);
}

TEST_F(ListScreenTest, GridLayoutIsStoredOnCloseAndRestoredOnCreate) {
    // The layout file is named after the form and lies in the fixture's home folder. It does not
    // exist before the close.
    const QString file = home.path(QStringLiteral("Gridini/FrLayoutTest.ini"));
    {
        TListScreen screen(PlainConfig(QStringLiteral("FrLayoutTest")));
        screen.ADOQuery1().load(SampleRows());
        QHeaderView* header = screen.cxGrid1->view()->horizontalHeader();
        // 金额 (logical column 2) is moved to the front, 名称 is widened to 222, 数量 is hidden, a
        // filter is set and 编号 is sorted descending. All of this must come back.
        header->moveSection(header->visualIndex(2), 0);
        header->resizeSection(1, 222);
        screen.cxGrid1->setColumnVisible(QStringLiteral("数量"), false);
        screen.cxGrid1->setFilter({{QStringLiteral("名称"), Op::Contains, QStringLiteral("甲")}});
        header->setSortIndicator(0, Qt::DescendingOrder);
        EXPECT_FALSE(QFile::exists(file));
        screen.SbClose->click();
        EXPECT_TRUE(QFile::exists(file));
    }
    TListScreen again(PlainConfig(QStringLiteral("FrLayoutTest")));
    again.ADOQuery1().load(SampleRows());
    TQkGrid& grid = *again.cxGrid1;
    EXPECT_EQ(grid.visibleColumns(), (QList<int>{2, 0, 1}));
    EXPECT_EQ(grid.view()->columnWidth(1), 222);
    EXPECT_EQ(grid.filter().size(), 1);
    // The filter keeps rows 1 and 3, and the restored descending sort on 编号 puts 3 before 1.
    EXPECT_EQ(VisibleIds(grid), (QStringList{QStringLiteral("3"), QStringLiteral("1")}));

    // Another form keeps its designed layout.
    TListScreen other(PlainConfig(QStringLiteral("FrOtherLayout")));
    other.ADOQuery1().load(SampleRows());
    EXPECT_EQ(other.cxGrid1->visibleColumns(), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(other.cxGrid1->view()->columnWidth(1), 120);
}

// Each argument is wrapped in single quotes with inner quotes doubled, so the keyword stays one
// string literal.
TEST_F(ListScreenTest, SelectTextQuotesEachArgument) {
    LoginUserID = QStringLiteral("1000");
    // The period defaults to the month of the business date: February 2024 runs from 2024-02-01 to
    // 2024-02-29, the year being a leap year.
    BusinessDate = QDate(2024, 2, 10);
    const struct {
        ListArgs args;
        QString keyword;
        QString badDate; // typed into EBedt when set
        QString sql;
    } cases[] = {
        {ListArgs::Keyword,
         QStringLiteral("O'Brien"),
         {},
         QStringLiteral("prTTest_Sel 'O''Brien'")},
        {ListArgs::Keyword,
         QStringLiteral("' or 1=1 --"),
         {},
         QStringLiteral("prTTest_Sel ''' or 1=1 --'")},
        {ListArgs::KeywordUser, {}, {}, QStringLiteral("prTTest_Sel '','1000'")},
        {ListArgs::KeywordUserPeriod,
         QStringLiteral("车"),
         {},
         QStringLiteral("prTTest_Sel '车','1000','2024-02-01','2024-02-29'")},
        {ListArgs::KeywordUserPeriod,
         {},
         QStringLiteral("2024-"),
         QStringLiteral("prTTest_Sel '','1000','1899-12-30','2024-02-29'")},
    };
    for (const auto& c : cases) {
        TListScreen screen(PlainConfig(QStringLiteral("FrSelTest"), c.args));
        // Only the period kind creates the begin-date edit.
        EXPECT_EQ(screen.EBedt != nullptr, c.args == ListArgs::KeywordUserPeriod);
        // An unparsable begin date is sent as 1899-12-30, while the end date keeps its default.
        if (!c.badDate.isNull()) screen.EBedt->setText(c.badDate);
        EXPECT_EQ(screen.SelectText(c.keyword), c.sql);
    }
}

TEST_F(ListScreenTest, ButtonsFollowTheConfig) {
    ListScreenConfig full = PlainConfig(QStringLiteral("FrFull"));
    full.keywordHint = QStringLiteral("查询关键字：'名称'");
    // A dialog factory creates the add and edit buttons, and a delete kind creates the delete
    // button. The popup menu is built from the same choices.
    full.dialog = [](QWidget*) -> TEditDialog* { return nullptr; };
    full.remove.kind = ListDelete::Generic;
    full.remove.table = 21;
    full.actions = {{QStringLiteral("SbView"), QStringLiteral("查看[F9]"), {}, {}, Qt::Key_F9}};
    TListScreen screen(full);
    EXPECT_EQ(screen.objectName(), QStringLiteral("FrFull"));
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("测试列表"));
    EXPECT_EQ(screen.EQuery->maxLength(), 200);
    EXPECT_EQ(screen.EQuery->toolTip(), QStringLiteral("查询关键字：'名称'"));
    const std::pair<QToolButton*, const char*> buttons[] = {
        {screen.SbQuery, "查询[F3]"},   {screen.Sbrefresh, "刷新[F5]"},
        {screen.SbAdd, "新增[F6]"},     {screen.SbEdit, "修改[F7]"},
        {screen.Sbdelete, "删除[F8]"},  {screen.SbPrior, "上记录[F10]"},
        {screen.SbNext, "下记录[F11]"}, {screen.SbPrint, "打印[F12]"},
        {screen.SbHelp, "帮助[F1]"},    {screen.SbClose, "退出[F4]"},
    };
    for (const auto& [button, caption] : buttons) {
        ASSERT_NE(button, nullptr) << caption;
        EXPECT_EQ(button->text(), QString::fromUtf8(caption));
        // Each button can also be found by its object name.
        EXPECT_EQ(screen.findChild<QToolButton*>(button->objectName()), button);
    }
    ASSERT_NE(screen.ActionButton(QStringLiteral("SbView")), nullptr);
    EXPECT_EQ(screen.cxGrid1->objectName(), QStringLiteral("cxGrid1"));
    // The grid's help keyword is the screen's caption.
    EXPECT_EQ(screen.cxGrid1->helpKeyword(), QStringLiteral("测试列表"));
    QStringList items;
    for (QAction* a : screen.PopupMenu1->actions())
        items.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, (QStringList{QStringLiteral("新增"), QStringLiteral("修改"),
                                  QStringLiteral("-"), QStringLiteral("删除")}));

    // Without a dialog or a delete kind, there are no add, edit or delete buttons and the popup
    // menu is empty.
    TListScreen bare(PlainConfig(QStringLiteral("FrBare")));
    EXPECT_EQ(bare.SbAdd, nullptr);
    EXPECT_EQ(bare.SbEdit, nullptr);
    EXPECT_EQ(bare.Sbdelete, nullptr);
    EXPECT_TRUE(bare.PopupMenu1->isEmpty());
}

TEST_F(ListScreenTest, EveryButtonFitsThePageOfAStandardWindow) {
    // The widest screens: a period, add, edit, delete and three more actions. 1120 pixels is
    // what a page gets of a 1280 pixel main window beside its navigation panel.
    ListScreenConfig widest = PlainConfig(QStringLiteral("FrWide"), ListArgs::KeywordUserPeriod);
    widest.dialog = [](QWidget*) -> TEditDialog* { return nullptr; };
    widest.remove.kind = ListDelete::Generic;
    for (const char* name : {"SbSee", "SbFile", "SbMore"})
        widest.actions.append({QString::fromLatin1(name), QStringLiteral("附件[F9]")});
    for (const bool period : {true, false}) {
        // The second pass drops the period and runs without its date fields.
        if (!period) widest.args = ListArgs::KeywordUser;
        TListScreen screen(widest);
        screen.resize(1120, 500);
        screen.show();
        ASSERT_TRUE(Eventually([&] { return screen.isVisible(); }));
        QCoreApplication::processEvents();
        QList<QToolButton*> buttons{
            screen.SbQuery, screen.Sbrefresh, screen.SbAdd,   screen.SbEdit, screen.Sbdelete,
            screen.SbPrior, screen.SbNext,    screen.SbPrint, screen.SbHelp, screen.SbClose};
        for (const ListAction& action : widest.actions)
            buttons.append(screen.ActionButton(action.objectName));
        for (QToolButton* b : buttons) {
            ASSERT_NE(b, nullptr);
            EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
        }
        // QToolBar names its overflow button qt_toolbar_ext_button. The button is hidden only
        // while every tool button fits.
        auto* overflow = screen.findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        ASSERT_NE(overflow, nullptr);
        EXPECT_FALSE(overflow->isVisible()) << "the tool bar overflows";
    }
}

// ---- the edit dialog kit ------------------------------------------------------------------

constexpr FieldDef kTestFields[] = {
    {"OPZT", fleet::FieldType::Int32, 0, 0},    {"Code", fleet::FieldType::String, 4, 20},
    {"Name", fleet::FieldType::String, 25, 10}, {"ZJM", fleet::FieldType::String, 36, 10},
    {"Kind", fleet::FieldType::Int32, 48, 0},   {"Flag", fleet::FieldType::Boolean, 52, 0},
    {"Day", fleet::FieldType::Double, 56, 0},   {"DayText", fleet::FieldType::String, 64, 10},
    {"Unit", fleet::FieldType::String, 75, 20}, {"UnitCode", fleet::FieldType::String, 96, 20},
    {"Memo", fleet::FieldType::Chars, 117, 20},
};
// 144 bytes in all. Each String field takes its size plus one byte, so Code at 4 with size 20 ends
// where Name starts at 25. Kind is placed at 48 after ZJM ends at 47.
const RecordLayout TTestRec{"TTestRec", 144, kTestFields};

/// A dialog with one control of every kind the bindings know.
class TestDialog : public TEditDialog {
public:
    // Controls are created first, then bound to record fields and result columns. The required
    // rules are added in the order CheckData reports them. FormCreate is called last, once every
    // control is bound.
    TestDialog() {
        setWindowTitle(QStringLiteral("测试"));
        EMC = new QLineEdit(Body());
        EZJM = new QLineEdit(Body());
        EKind = new TValueCombo(Body());
        // Each item pairs the shown text with its stored value, and "1" is selected to start.
        EKind->setItems({{QStringLiteral("经销商"), QStringLiteral("1")},
                         {QStringLiteral("保险公司"), QStringLiteral("4")},
                         {QStringLiteral("车管所"), QStringLiteral("5")}},
                        QStringLiteral("1"));
        EFlag = new QCheckBox(QStringLiteral("启用"), Body());
        EDay = new TDateEdit(Body());
        EDayText = new TDateEdit(Body());
        EUnit = new TLookupEdit(Body());
        EMemo = new QPlainTextEdit(Body());
        auto* grid = new QGridLayout(Body());
        int row = 0;
        for (QWidget* w :
             {static_cast<QWidget*>(EID), static_cast<QWidget*>(EMC), static_cast<QWidget*>(EZJM),
              static_cast<QWidget*>(EKind), static_cast<QWidget*>(EFlag),
              static_cast<QWidget*>(EDay), static_cast<QWidget*>(EDayText),
              static_cast<QWidget*>(EUnit), static_cast<QWidget*>(EMemo)}) {
            AddField(grid, row, 0, QStringLiteral("字段:"), w, row == 1);
            ++row;
        }
        SetRecord(TTestRec, 99);
        Bind(EID, QStringLiteral("Code"), QStringLiteral("编号"));
        Bind(EMC, QStringLiteral("Name"), QStringLiteral("名称"));
        Bind(EZJM, QStringLiteral("ZJM"), QStringLiteral("助记码"));
        Bind(EKind, QStringLiteral("Kind"), QStringLiteral("Kind"));
        Bind(EFlag, QStringLiteral("Flag"), QStringLiteral("Flag"));
        Bind(EDay, QStringLiteral("Day"), QStringLiteral("日期"));
        Bind(EDayText, QStringLiteral("DayText"), QStringLiteral("日期文本"));
        // The lookup binds two pairs: its text to Unit and 单位, and its keyword to UnitCode and
        // 单位编码.
        Bind(EUnit, QStringLiteral("Unit"), QStringLiteral("单位"), QStringLiteral("单位编码"),
             QStringLiteral("UnitCode"));
        Bind(EMemo, QStringLiteral("Memo"), QStringLiteral("备注"));
        Require(EMC, QStringLiteral("请输入名称!"));
        Require(EKind, QStringLiteral("请选择类别!"));
        // Edits of the name control rewrite the mnemonic control.
        SetNameControl(EMC, EZJM);
        FormCreate();
    }
    QLineEdit* EMC;
    QLineEdit* EZJM;
    TValueCombo* EKind;
    QCheckBox* EFlag;
    TDateEdit* EDay;
    TDateEdit* EDayText;
    TLookupEdit* EUnit;
    QPlainTextEdit* EMemo;
};

// The texts carry surrounding spaces so that trimming can be checked. 日期文本 holds 1899-12-30, the
// zero day, which must show empty.
rpc::DataPacket DialogRow(qint64 kind) {
    rpc::DataPacket p;
    const auto text = rpc::kColumnText.toString();
    p.columns = {{QStringLiteral("编号"), text},
                 {QStringLiteral("名称"), text},
                 {QStringLiteral("助记码"), text},
                 {QStringLiteral("Kind"), rpc::kColumnInteger.toString()},
                 {QStringLiteral("Flag"), rpc::kColumnBoolean.toString()},
                 {QStringLiteral("日期"), rpc::kColumnDate.toString()},
                 {QStringLiteral("日期文本"), rpc::kColumnDate.toString()},
                 {QStringLiteral("单位"), text},
                 {QStringLiteral("单位编码"), text},
                 {QStringLiteral("备注"), text}};
    p.rows = {{Variant(" 7 "), Variant("  Acme  "), Variant("XYZ"), Variant(std::int64_t{kind}),
               Variant(true), Variant("2024-03-05"), Variant("1899-12-30"), Variant("总部"),
               Variant(" DW01 "), Variant(" note ")}};
    return p;
}

TEST_F(ListScreenTest, DialogIsFilledFromTheRowByColumn) {
    const struct {
        qint64 kind;
        QString comboText;
    } cases[] = {{4, QStringLiteral("保险公司")}, {9, QString()}};
    for (const auto& c : cases) {
        TestDialog dialog;
        ClientDataset data;
        data.load(DialogRow(c.kind));
        dialog.EditMode = 2;
        dialog.FillFromRow(data, 0);
        EXPECT_EQ(dialog.EID->text(), QStringLiteral("7"));
        EXPECT_EQ(dialog.EMC->text(), QStringLiteral("Acme"));
        EXPECT_EQ(dialog.EZJM->text(), QStringLiteral("XYZ")); // as stored, not recomputed
        EXPECT_EQ(dialog.EKind->currentText(), c.comboText);
        EXPECT_TRUE(dialog.EFlag->isChecked());
        EXPECT_EQ(dialog.EDay->text(), QStringLiteral("2024-03-05"));
        EXPECT_EQ(dialog.EDayText->text(), QString()); // day 0 shows empty
        EXPECT_EQ(dialog.EUnit->text(), QStringLiteral("总部"));
        EXPECT_EQ(dialog.EUnit->HelpKeyword(), QStringLiteral("DW01"));
        EXPECT_EQ(dialog.EMemo->toPlainText(), QStringLiteral("note"));
        // Long names are shown from their start.
        EXPECT_EQ(dialog.EMC->cursorPosition(), 0);
        EXPECT_EQ(dialog.EUnit->cursorPosition(), 0);
    }
}

TEST_F(ListScreenTest, RecordIsFilledFromTheControls) {
    TestDialog dialog;
    dialog.EditMode = 2;
    dialog.EID->setText(QStringLiteral(" 12 "));
    dialog.EMC->setText(QStringLiteral("一二三四五六")); // 12 GBK bytes into string[10]
    dialog.EKind->setValue(QStringLiteral("5"));
    dialog.EFlag->setChecked(true);
    dialog.EDay->setDate(QDate(2024, 3, 5));
    dialog.EUnit->setText(QStringLiteral(" 总部 "));
    dialog.EUnit->setHelpKeyword(QStringLiteral("DW01"));
    dialog.EMemo->setPlainText(QStringLiteral("  memo  "));
    Record record(TTestRec);
    dialog.FillRecord(record);
    // OPZT receives the dialog's EditMode.
    EXPECT_EQ(record.toInt("OPZT"), 2);
    EXPECT_EQ(record.text("Code"), "12");
    // The name is cut to the field's 10 bytes: five characters of two GBK bytes each fit, and the
    // sixth does not.
    EXPECT_EQ(record.text("Name"), "一二三四五");
    // The code has six letters for the six characters, so it was formed from the whole name before
    // the name was cut.
    EXPECT_EQ(record.text("ZJM"), "YESSWL");
    EXPECT_EQ(record.toInt("Kind"), 5);
    EXPECT_TRUE(record.toBool("Flag"));
    // Dates are stored as days since 1899-12-30: 2024-01-01 is day 45292, plus 31 days of January
    // and 29 of February gives 45352 for 1 March, and 45356 for 5 March.
    EXPECT_EQ(record.toDouble("Day"), 45356.0);
    EXPECT_EQ(record.text("DayText"), "");
    EXPECT_EQ(record.text("Unit"), "总部");
    EXPECT_EQ(record.text("UnitCode"), "DW01");
    EXPECT_EQ(record.text("Memo"), "memo");

    dialog.EDay->setDate({});
    dialog.EDayText->setText(QStringLiteral("2024-3-5"));
    dialog.FillRecord(record);
    // A cleared date is stored as 0, and a date typed into a text field is stored in yyyy-MM-dd
    // form.
    EXPECT_EQ(record.toDouble("Day"), 0.0);
    EXPECT_EQ(record.text("DayText"), "2024-03-05");
}

TEST_F(ListScreenTest, NameChangesFillTheMnemonicCode) {
    TestDialog dialog;
    dialog.EMC->setText(QStringLiteral("往来单位"));
    EXPECT_EQ(dialog.EZJM->text(), QStringLiteral("WLDW"));
    dialog.EZJM->setText(QStringLiteral("MINE")); // the user may overwrite it
    EXPECT_EQ(dialog.EZJM->text(), QStringLiteral("MINE"));
    // Even after the user overwrote the code, the next name change recomputes it.
    dialog.EMC->setText(QStringLiteral("往来单位2"));
    EXPECT_EQ(dialog.EZJM->text(), QStringLiteral("WLDW2"));
}

TEST_F(ListScreenTest, PrepareEditorsEmptiesEditsAndColoursReadOnlyOnes) {
    TestDialog dialog;
    const QPalette standard = QApplication::palette(dialog.EMC);
    EXPECT_TRUE(dialog.EID->isReadOnly());
    // The identifier edit is read-only from the start and painted in the tool tip colour. Other
    // read-only edits use the button colour, and they go back to the base colour when editable
    // again.
    EXPECT_EQ(dialog.EID->palette().color(QPalette::Base), standard.color(QPalette::ToolTipBase));
    EXPECT_EQ(dialog.EMC->palette().color(QPalette::Base), standard.color(QPalette::Base));
    dialog.EMC->setReadOnly(true);
    EXPECT_EQ(dialog.EMC->palette().color(QPalette::Base), standard.color(QPalette::Button));
    dialog.EMC->setReadOnly(false);
    EXPECT_EQ(dialog.EMC->palette().color(QPalette::Base), standard.color(QPalette::Base));

    dialog.EMC->setText(QStringLiteral("x"));
    dialog.EUnit->setText(QStringLiteral("总部"));
    dialog.EUnit->setHelpKeyword(QStringLiteral("DW01"));
    dialog.EMemo->setPlainText(QStringLiteral("m"));
    // Texts, lookup keywords and memos are emptied. The identifier edit keeps its special colour.
    PrepareEditors(&dialog);
    EXPECT_EQ(dialog.EMC->text(), QString());
    EXPECT_EQ(dialog.EUnit->HelpKeyword(), QString());
    EXPECT_EQ(dialog.EMemo->toPlainText(), QString());
    EXPECT_EQ(dialog.EKind->value(), QStringLiteral("1")); // combos keep their choice
    EXPECT_EQ(dialog.EID->palette().color(QPalette::Base), standard.color(QPalette::ToolTipBase));

    // A memo paints through its viewport, also when it turns read-only once shown.
    dialog.show();
    QCoreApplication::processEvents();
    // The colour is checked on the viewport, since that is where a plain text edit paints its
    // background.
    for (const bool readOnly : {true, false}) {
        dialog.EMemo->setReadOnly(readOnly);
        EXPECT_EQ(dialog.EMemo->viewport()->palette().color(QPalette::Base),
                  standard.color(readOnly ? QPalette::Button : QPalette::Base));
    }
}

TEST_F(ListScreenTest, CheckDataAppliesTheCommonRulesInOrder) {
    const struct {
        QString id;
        QString name;
        QString kind;
        QString message;
        const char* focus;
    } cases[] = {
        {{},
         QStringLiteral("甲"),
         QStringLiteral("1"),
         QStringLiteral("编号不能为空!请退出后重试!"),
         "EID"},
        {QStringLiteral("1"), QStringLiteral("  "), QStringLiteral("1"),
         QStringLiteral("请输入名称!"), "EMC"},
        {QStringLiteral("1"), QStringLiteral("甲"), QStringLiteral("none"),
         QStringLiteral("请选择类别!"), "EKind"},
        {QStringLiteral("1"), QStringLiteral("甲"), QStringLiteral("4"), QString(), nullptr},
    };
    // Focus is put on the save button first, so the check's move of focus to the failing control
    // can be seen. The cases show the first failed rule wins: an empty identifier, then the
    // required controls in their Require order.
    for (const auto& c : cases) {
        TestDialog dialog;
        dialog.EMC->setObjectName(QStringLiteral("EMC"));
        dialog.EKind->setObjectName(QStringLiteral("EKind"));
        dialog.show();
        dialog.activateWindow();
        dialog.EID->setText(c.id);
        dialog.EMC->setText(c.name);
        dialog.EKind->setValue(c.kind);
        dialog.SbSave->setFocus();
        EXPECT_EQ(dialog.CheckData(), c.message);
        if (c.focus) {
            EXPECT_EQ(dialog.focusWidget()->objectName(), QString::fromLatin1(c.focus));
        }
    }
}

TEST_F(ListScreenTest, F2AndF4OnlyWithFunctionKeysAndEnabledButtons) {
    const struct {
        bool keysOn;
        bool saveEnabled;
        Qt::Key key;
        int result;
        QString message;
    } cases[] = {
        {false, true, Qt::Key_F4, 0, {}},
        {true, true, Qt::Key_F4, mrNo, {}},
        {false, true, Qt::Key_F2, 0, {}},
        {true, false, Qt::Key_F2, 0, {}},
        // Saving starts with the checks: the empty identifier is refused.
        {true, true, Qt::Key_F2, 0, QStringLiteral("编号不能为空!请退出后重试!")},
    };
    // F4 with keys on closes the dialog with mrNo. F2 does nothing while keys are off or saving is
    // disabled. Otherwise F2 runs the checks, which refuse the empty identifier, so the result
    // stays 0.
    for (const auto& c : cases) {
        messages.shown.clear();
        SysParams.SysCGKey = c.keysOn;
        TestDialog dialog;
        dialog.SbSave->setEnabled(c.saveEnabled);
        QTest::keyRelease(dialog.EMC, c.key);
        EXPECT_EQ(dialog.result(), c.result) << c.keysOn << " " << c.key;
        EXPECT_EQ(messages.last(), c.message);
    }
}

TEST_F(ListScreenTest, DateEditTakesTypedOrChosenDates) {
    const struct {
        QString text;
        QDate date;
    } cases[] = {
        {QStringLiteral("2024-03-05"), QDate(2024, 3, 5)},
        {QStringLiteral("2024/3/5"), QDate(2024, 3, 5)},
        {QString(), QDate()},
        {QStringLiteral("2024-02-30"), QDate()},
        {QStringLiteral("1899-12-30"), QDate()}, // day 0 is no date
    };
    TDateEdit edit;
    // Slashes and single-digit parts are accepted. An impossible day and the zero day 1899-12-30
    // both give a null date.
    for (const auto& c : cases) {
        edit.setText(c.text);
        EXPECT_EQ(edit.date(), c.date) << c.text.toStdString();
    }
    edit.setDate(QDate(2024, 1, 31));
    edit.show();
    edit.ShowCalendar();
    ASSERT_NE(edit.Calendar(), nullptr);
    EXPECT_EQ(edit.Calendar()->selectedDate(), QDate(2024, 1, 31));
    // A click in the calendar writes the date into the edit in yyyy-MM-dd form.
    emit edit.Calendar()->clicked(QDate(2024, 5, 6));
    EXPECT_EQ(edit.text(), QStringLiteral("2024-05-06"));
    // The calendar is deleted later, so deferred deletions are flushed before its pointer is
    // expected to read null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(edit.Calendar(), nullptr);
}

TEST_F(ListScreenTest, ValueComboShowsTextsAndStoresValues) {
    TValueCombo combo;
    combo.setItems({{QStringLiteral("正常"), QStringLiteral("1")},
                    {QStringLiteral("禁用"), QStringLiteral("2")}},
                   QStringLiteral("1"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("正常"));
    // The value is matched after trimming, so " 2 " selects 禁用.
    EXPECT_TRUE(combo.setValue(QStringLiteral(" 2 ")));
    EXPECT_EQ(combo.currentText(), QStringLiteral("禁用"));
    EXPECT_EQ(combo.value(), QStringLiteral("2"));
    // An unknown value returns false and leaves nothing selected, so value() is empty.
    EXPECT_FALSE(combo.setValue(QStringLiteral("3")));
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.value(), QString());
    EXPECT_EQ(combo.valueOf(QStringLiteral("禁用")), QStringLiteral("2"));
}

} // namespace
