#pragma once
// The client dataset: the rows of one `ResultData` packet as a table model. Every grid of the
// client shows one through a QSortFilterProxyModel; screens read fields by column name.

#include "DataPacket.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

namespace fleet::client {

/// A table model over a data packet. The packet's rows are kept as they were decoded and a
/// value is converted when it is asked for: integer columns give qlonglong, float columns
/// double, text QString, boolean bool, date columns QDate, date-time columns QDateTime, blob
/// QByteArray; SQL NULL is an invalid QVariant. A column asked for its sort values converts
/// once, for sorting and filtering. Column names are matched without regard to ASCII case
/// (`fieldIndex`).
///
/// Roles: EditRole and `SortRole` give the typed value (QSortFilterProxyModel sorts numbers
/// and dates as such); DisplayRole gives the text a grid shows ("YYYY-MM-DD" for dates,
/// "YYYY-MM-DD HH:MM:SS" for date-times, numbers without exponent, "" for NULL);
/// TextAlignmentRole right-aligns numbers. Header: the column name.
class ClientDataset : public QAbstractTableModel {
    Q_OBJECT
public:
    /// Column kinds, from the packet's type names.
    enum class FieldType { Integer, Float, Text, Boolean, Date, DateTime, Blob };

    static constexpr int SortRole = Qt::UserRole + 1;

    explicit ClientDataset(QObject* parent = nullptr);

    /// Replaces columns and rows by the packet's (a model reset). The rows are taken over,
    /// not copied, from a packet passed as an rvalue.
    void load(fleet::rpc::DataPacket packet);
    /// Removes all columns and rows (a model reset); `isActive()` becomes false.
    void close();
    /// True after `load` until `close`: the dataset was opened, even with no rows.
    bool isActive() const { return active_; }
    bool isEmpty() const { return rows_.empty() || columns_.empty(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    /// EditRole stores a value as it is (no type check); used by screens that edit rows in
    /// place before they send them.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // ---- columns ----
    /// Index of the column of that name regardless of ASCII case; -1 when there is none.
    int fieldIndex(QStringView name) const;
    QString fieldName(int column) const;
    FieldType fieldType(int column) const;
    /// True for integer and float columns.
    bool isNumeric(int column) const;
    QStringList fieldNames() const;

    // ---- values; an unknown column or row gives an invalid QVariant / the empty value ----
    QVariant value(int row, int column) const;
    QVariant value(int row, QStringView name) const;
    bool isNull(int row, QStringView name) const;
    /// The value as a grid shows it (see DisplayRole).
    QString text(int row, int column) const;
    QString text(int row, QStringView name) const;
    qlonglong intValue(int row, QStringView name) const; // 0 for NULL or no number
    double doubleValue(int row, QStringView name) const; // 0 for NULL or no number
    bool boolValue(int row, QStringView name) const;
    /// Date columns directly; texts are parsed like `TextToDate`; invalid QDate for NULL.
    QDate dateValue(int row, QStringView name) const;
    QDateTime dateTimeValue(int row, QStringView name) const;

    /// First row whose value in the column equals `value` (compared as display text);
    /// -1 when none.
    int locate(QStringView name, const QString& value) const;
    /// Sum of a numeric column over all rows (NULLs count 0).
    double sum(int column) const;

    /// Display text of one typed value.
    static QString FormatValue(const QVariant& value);
    /// An amount as grids and prints show a float: at least two decimals, more only where
    /// the value has them (12.50, 7.125).
    static QString FormatAmount(double value);
    /// True for a column of money by its name (金额, 费, 价, 额, 押金, 款, 收入, 提成): its
    /// floats show as `FormatAmount`; counts and readings keep their own decimals.
    static bool IsAmountField(QStringView name);

private:
    struct Column {
        QString name;
        FieldType type = FieldType::Text;
        // The typed values of every row, made the first time the column is sorted.
        mutable std::vector<QVariant> sortValues;
    };
    /// The typed value of a valid cell.
    QVariant cell(int row, int column) const;
    const QVariant& sortValue(int row, int column) const;
    bool validCell(int row, int column) const;
    static quint64 cellKey(int row, int column) {
        return (quint64(quint32(row)) << 32) | quint32(column);
    }

    std::vector<Column> columns_;
    std::vector<std::vector<fleet::Variant>> rows_; // as decoded
    QHash<quint64, QVariant> edits_;                // values set in place (setData)
    bool active_ = false;
};

} // namespace fleet::client
