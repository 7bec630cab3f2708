#pragma once
// The read-only data grid of the list screens (`cxGrid1`): a table view over the rows of the
// last query (`ADOQuery1`) through a sort and filter proxy that carries the user's filter,
// a row indicator, a footer with the row count and the sums of numeric columns, a record
// navigator, and a layout (column order, widths, visibility, filter, sorting) kept per form
// in "Gridini/<FormName>.ini" of the client home.

#include "ClientDataset.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

QT_BEGIN_NAMESPACE
class QAbstractItemModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
QT_END_NAMESPACE

namespace fleet::client {

class GridProxy;
class GridFooter;

/// One designed column of a grid, bound to a result column by its alias.
struct GridColumn {
    QString alias = {};   // the result column (`编号`, `单位名称` ...)
    QString caption = {}; // the header text; empty: the alias
    int width = 100;
    bool visible = true;
    bool sum = true; // a numeric column shows its sum in the footer
    /// The sum's format ("0", "0.00", "￥0.00"); empty: integers whole, others two decimals.
    QString footer = {};
};

/// One condition of the user's filter; the conditions of a filter all have to hold.
struct GridFilterCondition {
    enum Op {
        Contains,
        Equal,
        NotEqual,
        Greater,
        GreaterEqual,
        Less,
        LessEqual,
        StartsWith,
        IsEmpty,
        NotEmpty,
    };
    QString alias = {};
    Op op = Contains;
    QString value = {};

    bool operator==(const GridFilterCondition&) const = default;
};

/// The words of a filter operator as the filter dialog shows them ("包含", "等于" ...).
QString FilterOpText(GridFilterCondition::Op op);

/// The grid. The screen sets the designed columns once; every load of `dataset()` shows the
/// designed columns that the result has (the others stay hidden), or with tag 1 every
/// column of the result under its own name.
class TQkGrid : public QWidget {
    Q_OBJECT
public:
    explicit TQkGrid(QWidget* parent = nullptr);
    ~TQkGrid() override;

    /// `ADOQuery1`: the last query's rows.
    ClientDataset& dataset() { return data_; }
    const ClientDataset& dataset() const { return data_; }
    /// Shows the proxy: only rows visible under the filter.
    QTableView* view() const { return view_; }
    /// The proxy: rows under the filter, in grid order.
    QAbstractItemModel* visibleModel() const;

    /// Template name of the print manager, e.g. "往来单位".
    QString helpKeyword() const { return helpKeyword_; }
    void setHelpKeyword(const QString& keyword) { helpKeyword_ = keyword; }
    /// File-name stem of exports.
    QString hint() const { return hint_; }
    void setHint(const QString& hint) { hint_ = hint; }
    /// Rows whose value in the column `alias` is not empty stand out (a warning mark the
    /// query computes); empty: no row does.
    void setMarkColumn(const QString& alias);

    /// The footer's row count, "%1" standing for the number; empty: no count, the first
    /// column shows its sum like the others. "总计：%1条" unless set.
    void setCountFormat(const QString& format);
    /// A picture that goes with the grid into its print and its HTML export (a chart of
    /// the rows); none by default.
    void setPicture(std::function<QImage()> picture) { picture_ = std::move(picture); }
    QImage picture() const { return picture_ ? picture_() : QImage(); }

    /// 1: the columns follow the query.
    int tag() const { return tag_; }
    void setTag(int tag);

    /// Source columns of the dataset that are shown, in display order.
    QList<int> visibleColumns() const;
    /// Header caption of a source column (its field name when no designed column binds it).
    QString columnCaption(int sourceColumn) const;

    // ---- columns --------------------------------------------------------------------------
    /// The designed columns, in display order. Replaces any layout the user had.
    void setColumns(const QList<GridColumn>& columns);
    /// The columns as the user has arranged them, in display order (order, widths and
    /// visibility read from the view for the columns the current result has).
    QList<GridColumn> columns() const;
    /// Shows or hides the column bound to `alias` (the header's context menu does this).
    void setColumnVisible(const QString& alias, bool visible);

    // ---- rows -----------------------------------------------------------------------------
    /// Rows under the filter.
    int rowCount() const;
    /// The grid row of the current row; -1 when there is none.
    int currentRow() const;
    /// The dataset row of the current row; -1 when there is none.
    int currentSourceRow() const;
    /// Makes grid row `row` current (nothing is current for a row outside the grid).
    void setCurrentRow(int row);
    /// Makes the grid row showing dataset row `sourceRow` current; false when the filter
    /// hides it (the current row is kept then).
    bool setCurrentSourceRow(int sourceRow);
    /// The dataset row shown at grid row `row`; -1 outside the grid.
    int sourceRow(int row) const;

    /// The navigator's record moves ("首记录", "页首记录", "上一记录", "下一记录", "页尾记录",
    /// "尾记录"). Page moves go by the rows the view shows at once.
    enum class Move { First, PriorPage, Prior, Next, NextPage, Last };
    void MoveRecord(Move move);
    QToolButton* NavigatorButton(Move move) const;
    /// "定制过滤".
    QToolButton* FilterButton() const { return filterButton_; }

    // ---- the user's filter --------------------------------------------------------------
    QList<GridFilterCondition> filter() const { return filter_; }
    /// Sets the filter; conditions on columns the result lacks are kept but do not filter.
    void setFilter(const QList<GridFilterCondition>& conditions);
    void clearFilter() { setFilter({}); }
    /// The filter as words, e.g. `单位名称 包含 "公司"`; empty without a filter.
    QString filterText() const;
    /// The filter dialog "定制过滤", on the current filter; applies it on OK.
    void ShowFilterDialog();

    // ---- footer ---------------------------------------------------------------------------
    /// The footer text under a source column: "总计：N条" under the first visible column,
    /// the sum over the rows under the filter under a numeric column, else "".
    QString footerText(int sourceColumn) const;
    QWidget* Footer() const;

    // ---- layout ---------------------------------------------------------------------------
    /// "Gridini/<formName>.ini" in the client home.
    static QString LayoutFile(const QString& formName);
    /// Writes column order, widths, visibility, the filter and the sorting. False (nothing
    /// said) when the file cannot be written.
    bool saveLayout(const QString& path) const;
    /// Reads what `saveLayout` wrote, over the designed columns: columns the design lacks
    /// are dropped (with tag 1 every column is kept), designed columns the file lacks keep
    /// their place at the end. False when there is no such file or it cannot be read.
    bool restoreLayout(const QString& path);

signals:
    /// A row was double-clicked.
    void rowDoubleClicked();
    /// The current row changed; the dataset row, -1 for none.
    void currentRowChanged(int sourceRow);
    void filterChanged();

private:
    void BuildNavigator(QWidget* bar);
    /// Puts the layout onto the view after a load or a layout change.
    void ApplyColumns();
    /// Reads order, widths and visibility of the result's columns back from the view.
    void SyncFromView();
    void ApplySort();
    void UpdateFilterBar();
    void ShowHeaderMenu(const QPoint& pos);
    int FirstVisibleColumn() const;

    ClientDataset data_;
    GridProxy* proxy_ = nullptr;
    QTableView* view_ = nullptr;
    GridFooter* footer_ = nullptr;
    QToolButton* nav_[6] = {};
    QToolButton* filterButton_ = nullptr;
    QLabel* filterLabel_ = nullptr;
    QToolButton* clearFilterButton_ = nullptr;

    QList<GridColumn> design_;
    QList<GridColumn> state_; // display order
    QList<GridFilterCondition> filter_;
    QString sortAlias_;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QString helpKeyword_;
    QString hint_;
    std::function<QImage()> picture_;
    int tag_ = 0;
    bool applying_ = false;
};

/// The filter dialog "定制过滤": up to three conditions (column, operator, value), all of
/// which must hold. "清除过滤" empties the filter.
class TGridFilterDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRows = 3;

    /// `columns`: (alias, caption) of the columns to choose from.
    TGridFilterDialog(const QList<QPair<QString, QString>>& columns,
                      const QList<GridFilterCondition>& conditions, QWidget* parent = nullptr);

    /// The conditions of the rows whose column is chosen.
    QList<GridFilterCondition> Conditions() const;

    QComboBox* Column[kRows] = {};
    QComboBox* Op[kRows] = {};
    QLineEdit* Value[kRows] = {};
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnClear = nullptr;
    QPushButton* BtnCancel = nullptr;
};

} // namespace fleet::client
