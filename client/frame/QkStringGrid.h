#pragma once
// `TQkStringGrid`: the editable string grid of the dialogs that carry detail rows (insurance
// items, repair items, flow steps). Every cell is a string; row 0 is the header row and data
// rows start at 1, so `Cells(col, row)` reads as the dialogs' loops do. Each column is typed
// by its title entry (read-only, integer, decimal, text, chosen by F2) and may be required;
// the cursor cannot leave an incomplete row downwards.

#include <QStringList>
#include <QTableView>

#include <functional>

namespace fleet::client {

class StringGridModel;

/// A QTableView over a small string model (rather than a QTableWidget): the cells are plain
/// strings with a header row, and every rule about where the cursor may go and what may be
/// typed lives in one place — the gate of the selection model and the key handler here.
class TQkStringGrid : public QTableView {
    Q_OBJECT
public:
    /// Enter / F2 in a cell: the handler gets the current column and row and leaves in them
    /// the cell the grid moves to next.
    using TF2clickEvent = std::function<void(TQkStringGrid* sender, int& col, int& row)>;

    explicit TQkStringGrid(QWidget* parent = nullptr);
    ~TQkStringGrid() override;

    // ---- published properties ----
    /// One entry per column: caption, "#", type digit (0 read-only, 1 integer, 2 decimal,
    /// 3 text, 4 chosen by F2) and "b" (required) or "a" (optional). Setting it sets the
    /// column count, writes the header, clears the data rows and selects column 0 of row 1.
    QStringList TitleList() const { return titles_; }
    void setTitleList(const QStringList& titles);
    bool read_only() const { return readOnly_; }
    void setRead_only(bool on);
    bool dispmark() const { return dispmark_; }
    void setDispmark(bool on);
    /// When false (the default) F12 deletes the current row.
    bool F12() const { return f12_; }
    void setF12(bool on) { f12_ = on; }
    bool QkMoveCol() const { return qkMoveCol_; }
    void setQkMoveCol(bool on) { qkMoveCol_ = on; }
    TF2clickEvent OnF2click;
    TF2clickEvent Onchar13click;

    // ---- the string grid ----
    int ColCount() const;
    void setColCount(int count);
    /// Rows including the header row; at least 2.
    int RowCount() const;
    void setRowCount(int count);
    /// Row 0 is the header; "" outside the grid.
    QString Cells(int col, int row) const;
    void setCells(int col, int row, const QString& text);
    /// Empties every data row (the row count stays).
    void ClearRows();
    int Col() const;
    int Row() const;
    /// Moves the current cell, subject to `SelectCell`; false when refused.
    bool MoveTo(int col, int row);
    bool setCol(int col) { return MoveTo(col, Row()); }
    bool setRow(int row) { return MoveTo(Col(), row); }
    int ColWidths(int col) const { return columnWidth(col); }
    void setColWidths(int col, int width) { setColumnWidth(col, width); }
    /// The first column shown at the left edge.
    int LeftCol() const;
    void setLeftCol(int col);
    static constexpr int DefaultRowHeight = 16;
    static constexpr int DefaultColWidth = 64;

    // ---- the rules ----
    /// The type digit of a column; 3 (text) when its title carries none.
    int ColumnType(int col) const;
    /// True for a column whose title ends with "b".
    bool ColumnRequired(int col) const;
    /// The header text of a column: its title without the last three characters, followed
    /// by the type mark when `dispmark` is on and `read_only` off.
    QString HeaderText(int col) const;
    /// Every required cell of the data row is non-empty after trimming.
    bool RowComplete(int row) const;
    /// Whether the cursor may go to the cell: not into a column 2 pixels wide or narrower,
    /// not below the current row while that row is incomplete, never into the header.
    bool SelectCell(int col, int row) const;
    /// Whether the user may type in the column's cells.
    bool CanType(int col) const;
    /// Whether a typed character passes the filter of a column type.
    static bool KeyAllowed(int columnType, QChar ch);
    /// F12: the rows below the current one move up, the last row is cleared, and the row
    /// count shrinks by one unless the current row was the last or the only data row.
    void DeleteCurrentRow();

    /// The keys the grid handles itself (Enter, F2, F12, arrows under `QkMoveCol`); true
    /// when `key` was one of them. Also called for keys typed into an open cell editor.
    bool HandleKey(int key);
    /// Whether `HandleKey` takes the key in the grid's present settings.
    bool HandlesKey(int key) const;

    using QTableView::edit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void RewriteHeader();
    void CloseCellEditor();

    StringGridModel* model_ = nullptr;
    QStringList titles_;
    bool readOnly_ = false;
    bool dispmark_ = false;
    bool f12_ = false;
    bool qkMoveCol_ = false;
};

} // namespace fleet::client
