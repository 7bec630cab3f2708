#pragma once
// What a print or an export reads: the rows and columns of a dataset, either as a list
// screen's grid shows them (the rows left by the user's filter in the grid's order, the
// visible columns with their captions and display texts) or the whole dataset.

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

QT_BEGIN_NAMESPACE
class QAbstractItemModel;
QT_END_NAMESPACE

namespace fleet::client {

class ClientDataset;
class TQkGrid;

/// A read-only view of rows and columns over a dataset. It holds pointers to the dataset
/// (and to the grid's model): use it while they live and are not reloaded.
class ReportData {
public:
    struct Column {
        int source = -1;      // column of the dataset
        QString caption;      // the grid's caption (the field name for a plain dataset)
        QString field;        // the dataset's field name
        bool numeric = false; // integer or float field
    };

    ReportData() = default;
    /// Every row and column of the dataset, in its own order.
    static ReportData FromDataset(const ClientDataset& data);
    /// The rows visible under the grid's filter in grid order, the grid's visible columns.
    static ReportData FromGrid(TQkGrid& grid);

    int rowCount() const { return static_cast<int>(rows_.size()); }
    int columnCount() const { return static_cast<int>(columns_.size()); }
    const QList<Column>& columns() const { return columns_; }
    const Column& column(int c) const { return columns_.at(c); }
    /// Row `row` (0-based in this view) as a row of the dataset.
    int sourceRow(int row) const { return rows_.at(row); }

    /// A cell as the grid displays it.
    QString cell(int row, int column) const;
    /// A cell's typed value (invalid for SQL NULL).
    QVariant value(int row, int column) const;

    // By field name (any field of the dataset, shown or not; names without regard to case).
    bool hasField(QStringView field) const;
    QString fieldText(int row, QStringView field) const;
    double fieldNumber(int row, QStringView field) const;
    /// True for an integer field (its sums are written without decimals).
    bool fieldIsInteger(QStringView field) const;

private:
    const ClientDataset* data_ = nullptr;
    QList<int> rows_;
    QList<Column> columns_;
    // Where the grid's own display texts come from: row and column of the grid's model,
    // -1 where a column cannot be mapped (the dataset's text is used then).
    const QAbstractItemModel* view_ = nullptr;
    QList<int> viewRows_;
    QList<int> viewColumns_;
};

} // namespace fleet::client
