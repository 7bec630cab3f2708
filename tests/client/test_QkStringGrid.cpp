// The editable string grid: header marks, the required-column rule, narrow columns, F12
// deletion, the typing filters, Enter / F2 events and the QkMoveCol arrow rules.

#include "ClientTestSupport.h"
#include "QkStringGrid.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace fleet::client;
using namespace fleet::client::test;

namespace {

QStringList InsuranceTitles() {
    return {QStringLiteral("编号#0b"), QStringLiteral("保险名称#3a"),
            QStringLiteral("金额（元）#2a"), QStringLiteral("说明#3a"), QStringLiteral("#0a")};
}

/// A grid shown in an active window, so that keys and focus behave as for a user.
class StringGridTest : public ::testing::Test {
protected:
    // The window must be active before the grid takes focus, or the simulated keys would not reach
    // it; the ASSERT stops the test if activation never comes.
    void SetUp() override {
        grid.setTitleList(InsuranceTitles());
        grid.resize(420, 200);
        grid.show();
        grid.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
        grid.setFocus();
    }
    /// Types into whatever has the focus: the grid, or the cell editor it opened.
    void type(const QString& text) {
        // The focus widget is looked up again for every character, because the first key can open
        // a cell editor that then holds the focus. A character with no Latin-1 form gives 0 from
        // toLatin1 and is sent as 'x'.
        for (QChar ch : text) {
            QWidget* target = QApplication::focusWidget();
            QTest::keyClick(target ? target : &grid, ch.toLatin1() ? ch.toLatin1() : 'x');
        }
    }
    void key(Qt::Key k) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : &grid, k);
    }
    // Starts at row 1 because row 0 is the header, so a grid with RowCount 4 yields three cells.
    QStringList column(int col) const {
        QStringList cells;
        for (int row = 1; row < grid.RowCount(); ++row)
            cells.append(grid.Cells(col, row));
        return cells;
    }

    // Members are built in declaration order, so this comes before the grid and EnsureApp runs
    // before any widget is constructed.
    struct App {
        App() { EnsureApp(); }
    } app; // before the grid
    TQkStringGrid grid;
};

TEST_F(StringGridTest, TitleListWritesTheHeaderWithTypeMarks) {
    struct Case {
        bool dispmark, readOnly;
        QStringList header;
    } cases[] = {
        {false,
         false,
         {QStringLiteral("编号"), QStringLiteral("保险名称"), QStringLiteral("金额（元）"),
          QStringLiteral("说明"), QString()}},
        {true,
         false,
         {QStringLiteral("编号(R)"), QStringLiteral("保险名称(S)"), QStringLiteral("金额（元）(F)"),
          QStringLiteral("说明(S)"), QStringLiteral("(R)")}},
        {true,
         true,
         {QStringLiteral("编号"), QStringLiteral("保险名称"), QStringLiteral("金额（元）"),
          QStringLiteral("说明"), QString()}},
    };
    // The cases run one after another on the same grid. The third case shows that read-only hides
    // the marks even while dispmark is on.
    for (const Case& c : cases) {
        grid.setDispmark(c.dispmark);
        grid.setRead_only(c.readOnly);
        QStringList header;
        for (int col = 0; col < grid.ColCount(); ++col)
            header.append(grid.Cells(col, 0));
        EXPECT_EQ(header, c.header) << c.dispmark << c.readOnly;
    }
    // dispmark is still on from the last case, so with read-only off the new titles show the marks
    // (I) and (F2).
    grid.setTitleList({QStringLiteral("a#1a"), QStringLiteral("b#4b")});
    grid.setRead_only(false);
    EXPECT_EQ(grid.Cells(0, 0) + grid.Cells(1, 0), QStringLiteral("a(I)b(F2)"));

    // A new title list clears the data rows and goes to column 0 of row 1.
    grid.setRowCount(3);
    grid.setCells(1, 1, QStringLiteral("y"));
    grid.setCells(1, 2, QStringLiteral("x"));
    // The cursor is placed away from (0, 1) so that the reset done by setTitleList can be seen.
    ASSERT_TRUE(grid.MoveTo(1, 2));
    grid.setTitleList(InsuranceTitles());
    EXPECT_EQ(grid.ColCount(), 5);
    // Only the cell contents are cleared; the row count set above stays.
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cells(1, 2), QString());
    EXPECT_EQ(grid.Col(), 0);
    EXPECT_EQ(grid.Row(), 1);
}

// The titles ending in b, columns 0 and 1, are the required ones. The second case shows that a
// cell of spaces counts as empty.
TEST_F(StringGridTest, CursorStaysAboveARowWhoseRequiredCellsAreEmpty) {
    grid.setTitleList({QStringLiteral("编号#0b"), QStringLiteral("维修项目#3b"),
                       QStringLiteral("材料数量#2a"), QStringLiteral("#0a")});
    grid.setRowCount(3);
    struct Case {
        QString id, item;
        bool canGoDown;
    } cases[] = {
        {QString(), QString(), false},
        {QStringLiteral("1"), QStringLiteral("   "), false},
        {QStringLiteral("1"), QString(), false},
        {QStringLiteral("1"), QStringLiteral("换机油"), true},
    };
    for (const Case& c : cases) {
        // This puts the cursor back on row 1 after a case that moved it down. Where the move down
        // failed, the cursor is already there.
        grid.MoveTo(1, 1);
        grid.setCells(0, 1, c.id);
        grid.setCells(1, 1, c.item);
        EXPECT_EQ(grid.RowComplete(1), c.canGoDown) << c.id.toStdString() << c.item.toStdString();
        key(Qt::Key_Down);
        EXPECT_EQ(grid.Row(), c.canGoDown ? 2 : 1) << c.id.toStdString() << c.item.toStdString();
        // A move made in code is held to the same rule as the Down key.
        EXPECT_EQ(grid.MoveTo(2, 2), c.canGoDown) << c.id.toStdString() << c.item.toStdString();
    }
    // Going up is never held back.
    grid.setCells(1, 2, QString());
    // Row 2 is now incomplete, yet the move up from row 2 to row 1 still succeeds.
    EXPECT_TRUE(grid.MoveTo(1, 1));

    // What is typed counts at once: typing the item opens the way down.
    grid.setCells(1, 1, QString());
    grid.MoveTo(1, 1);
    // The first key opens a cell editor, and Down is sent to that editor. The text must be stored
    // before the required-cell check for the move to be allowed.
    type(QStringLiteral("ab"));
    key(Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("ab"));
}

TEST_F(StringGridTest, ColumnsOfTwoPixelsOrLessAreNeverSelectable) {
    for (int width : {0, 2, 3, 7}) {
        // Each pass starts in column 1, so MoveTo(4, 1) really tests whether column 4 can be
        // entered at that width.
        grid.MoveTo(1, 1);
        grid.setColWidths(4, width);
        EXPECT_EQ(grid.MoveTo(4, 1), width > 2) << width;
    }
}

// Rows 1 to 3 hold a, b and c. Deleting row 1 or 2 drops a row. Deleting the last data row leaves
// a blank row in its place, and a single data row is emptied, not removed. Setting the F12 flag or
// read-only leaves the rows as they were.
TEST_F(StringGridTest, F12DeletesTheCurrentRow) {
    struct Case {
        int rowCount, current;
        bool f12Flag, readOnly;
        QStringList after;
    } cases[] = {
        {4, 1, false, false, {QStringLiteral("b"), QStringLiteral("c")}},
        {4, 2, false, false, {QStringLiteral("a"), QStringLiteral("c")}},
        {4, 3, false, false, {QStringLiteral("a"), QStringLiteral("b"), QString()}},
        {2, 1, false, false, {QString()}},
        {4, 2, true, false, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {4, 2, false, true, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
    };
    for (const Case& c : cases) {
        // Read-only is cleared first so the previous case's setting does not carry into the
        // set-up.
        grid.setRead_only(false);
        grid.setTitleList(InsuranceTitles());
        grid.setRowCount(c.rowCount);
        for (int row = 1; row < c.rowCount; ++row) {
            grid.setCells(0, row, QString::number(row));
            // For example, row 1 gets 'a' and row 3 gets 'c'.
            grid.setCells(1, row, QString(QChar(u'a' + row - 1)));
        }
        ASSERT_TRUE(grid.MoveTo(1, c.current));
        grid.setF12(c.f12Flag);
        grid.setRead_only(c.readOnly);
        key(Qt::Key_F12);
        EXPECT_EQ(column(1), c.after) << c.rowCount << "/" << c.current;
    }
}

// What each mark accepts: #0 and #4 take nothing, and #3 takes anything. #1 keeps digits and '-',
// so "1a-2.5" becomes "1-25". #2 also keeps '.', so "1a-2.5e" becomes "1-2.5".
TEST_F(StringGridTest, TypedColumnsDropOtherCharacters) {
    grid.setTitleList({QStringLiteral("编号#0a"), QStringLiteral("名称#3a"),
                       QStringLiteral("数量#1a"), QStringLiteral("金额#2a"),
                       QStringLiteral("项目#4a")});
    struct Case {
        int col;
        QString typed, cell;
    } cases[] = {
        {0, QStringLiteral("12"), QString()},
        {1, QStringLiteral("a1-.x"), QStringLiteral("a1-.x")},
        {2, QStringLiteral("1a-2.5"), QStringLiteral("1-25")},
        {3, QStringLiteral("1a-2.5e"), QStringLiteral("1-2.5")},
        {4, QStringLiteral("12"), QString()},
    };
    for (const Case& c : cases) {
        // The focus is reset each time because the previous case's typing left it in a cell
        // editor.
        grid.setFocus();
        ASSERT_TRUE(grid.MoveTo(c.col, 1));
        type(c.typed);
        EXPECT_EQ(grid.Cells(c.col, 1), c.cell) << c.col;
    }
    // Escape puts back what the cell held before the typing.
    grid.setFocus();
    grid.MoveTo(1, 1);
    type(QStringLiteral("zz"));
    EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("zz"));
    // The value restored is the one from the #3 case above.
    key(Qt::Key_Escape);
    EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("a1-.x"));
    // Read-only: nothing is typed anywhere.
    grid.setFocus();
    grid.setRead_only(true);
    grid.MoveTo(1, 1);
    type(QStringLiteral("zz"));
    EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("a1-.x"));
}

// Trace: from (2, 1), the first Enter records (2, 1) and the handler moves to (3, 1). The second
// Enter records (3, 1) and wraps to (1, 2). F2 records (-1, -2) and goes back to (1, 1). The final
// Enter records (1, 1).
TEST_F(StringGridTest, EnterAndF2RaiseTheirEventsAndMoveWhereTheHandlerSays) {
    grid.setRowCount(3);
    grid.setCells(0, 1, QStringLiteral("1"));
    std::vector<std::pair<int, int>> seen;
    // col and row are passed by reference. The grid moves to whatever cell the handler leaves in
    // them.
    grid.Onchar13click = [&](TQkStringGrid* sender, int& col, int& row) {
        EXPECT_EQ(sender, &grid);
        seen.emplace_back(col, row);
        if (col < 3) {
            ++col;
        } else {
            col = 1;
            ++row;
        }
    };
    grid.OnF2click = [&](TQkStringGrid*, int& col, int& row) {
        seen.emplace_back(-col, -row);
        col = 1;
        row = 1;
    };
    grid.MoveTo(2, 1);
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    EXPECT_EQ(std::make_pair(grid.Col(), grid.Row()), std::make_pair(1, 2));
    key(Qt::Key_F2);
    EXPECT_EQ(std::make_pair(grid.Col(), grid.Row()), std::make_pair(1, 1));
    // Enter while typing in a cell ends the typing and still raises the event.
    type(QStringLiteral("x"));
    key(Qt::Key_Return);
    EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("x"));
    const std::vector<std::pair<int, int>> expected{{2, 1}, {3, 1}, {-1, -2}, {1, 1}};
    EXPECT_EQ(seen, expected);
    // The handler's cell is refused below an incomplete row.
    grid.setCells(0, 1, QString());
    grid.MoveTo(3, 1);
    key(Qt::Key_Return);
    EXPECT_EQ(std::make_pair(grid.Col(), grid.Row()), std::make_pair(3, 1));
}

// All ten columns take any text, so only the arrow rules matter here.
TEST_F(StringGridTest, QkMoveColArrows) {
    QStringList titles;
    for (int col = 0; col < 10; ++col)
        titles.append(QStringLiteral("列%1#3a").arg(col));
    grid.setTitleList(titles);
    grid.setRowCount(4);
    grid.setQkMoveCol(true);
    grid.resize(200, 200); // about three columns in view, so that there is room to scroll
    // This lets the resize be processed before the cases set LeftCol.
    QApplication::processEvents();
    struct Case {
        int col, row, leftCol;
        Qt::Key key;
        int toCol, toRow, toLeftCol;
    } cases[] = {
        {2, 1, 0, Qt::Key_Right, 3, 1, 1}, {5, 2, 2, Qt::Key_Left, 4, 2, 2},
        {3, 2, 3, Qt::Key_Left, 3, 2, 3},  {6, 2, 5, Qt::Key_Left, 5, 2, 4},
        {1, 1, 0, Qt::Key_Up, 1, 1, 0},    {1, 2, 0, Qt::Key_Up, 1, 1, 0},
        {1, 2, 0, Qt::Key_Down, 1, 3, 0},  {1, 3, 0, Qt::Key_Down, 1, 3, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(grid.MoveTo(c.col, c.row));
        grid.setLeftCol(c.leftCol);
        // This confirms the grid accepted that left column, so each expected scroll starts from a
        // known view.
        ASSERT_EQ(grid.LeftCol(), c.leftCol);
        key(c.key);
        EXPECT_EQ(grid.Col(), c.toCol) << c.col << "," << c.row << " key " << c.key;
        EXPECT_EQ(grid.Row(), c.toRow) << c.col << "," << c.row << " key " << c.key;
        EXPECT_EQ(grid.LeftCol(), c.toLeftCol) << c.col << "," << c.row << " key " << c.key;
    }
}

} // namespace
