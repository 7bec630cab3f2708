/*
 * Builds a report view over a dataset as a list of dataset rows plus column descriptors, either
 * every row and column or what a grid shows. FromGrid walks the proxy models between the grid and
 * the dataset: it maps each grid row down to its dataset row and maps each column back up, so that
 * cell can return the grid's own display text. Every other accessor reads the dataset directly
 * through the stored row list. Because the object keeps raw pointers, it is only valid while the
 * dataset and the grid's model stay unchanged.
 */
#include "ReportData.h"

#include "ClientDataset.h"
#include "QkGrid.h"

#include <QAbstractProxyModel>

namespace fleet::client {

namespace {

// The models between the grid's top model and the dataset, top first; empty when the
// dataset cannot be reached through proxies.
QList<const QAbstractProxyModel*> ProxyChain(const QAbstractItemModel* top,
                                             const ClientDataset* data) {
    QList<const QAbstractProxyModel*> chain;
    const QAbstractItemModel* m = top;
    // Each step must be a proxy. A non-proxy model that is not the dataset ends the walk with an
    // empty chain, and the caller then falls back to the whole dataset.
    while (m && m != data) {
        const auto* proxy = qobject_cast<const QAbstractProxyModel*>(m);
        if (!proxy) return {};
        chain.append(proxy);
        m = proxy->sourceModel();
    }
    // Reached when a proxy's source chain ends in null before it gets to the dataset.
    if (m != data) return {};
    return chain;
}

} // namespace

ReportData ReportData::FromDataset(const ClientDataset& data) {
    ReportData r;
    r.data_ = &data;
    for (int row = 0; row < data.rowCount(); ++row)
        r.rows_.append(row);
    for (int c = 0; c < data.columnCount(); ++c)
        r.columns_.append({c, data.fieldName(c), data.fieldName(c), data.isNumeric(c)});
    return r;
}

ReportData ReportData::FromGrid(TQkGrid& grid) {
    ReportData r;
    const ClientDataset& data = grid.dataset();
    r.data_ = &data;
    for (int c : grid.visibleColumns()) {
        // Out-of-range column indices are skipped, so columns_ can be shorter than the grid's
        // visible list.
        if (c < 0 || c >= data.columnCount()) continue;
        r.columns_.append({c, grid.columnCaption(c), data.fieldName(c), data.isNumeric(c)});
    }
    const QAbstractItemModel* top = grid.visibleModel();
    const auto chain = ProxyChain(top, &data);
    // An empty chain is still usable when the grid shows the dataset itself (top == &data); rows
    // then map one to one through an empty loop.
    if (!top || (chain.isEmpty() && top != &data)) {
        // No way from the grid's rows to the dataset's: print the dataset as it is.
        for (int row = 0; row < data.rowCount(); ++row)
            r.rows_.append(row);
        return r;
    }
    r.view_ = top;
    for (int row = 0; row < top->rowCount(); ++row) {
        QModelIndex index = top->index(row, 0);
        // The chain is ordered top first, so each mapToSource moves the index one model closer to
        // the dataset.
        for (const QAbstractProxyModel* proxy : chain)
            index = proxy->mapToSource(index);
        // An unmappable row is dropped from both lists together, which keeps rows_ and viewRows_
        // the same length and aligned by position.
        if (!index.isValid()) continue;
        r.rows_.append(index.row());
        r.viewRows_.append(row);
    }
    // Column of the grid's model for each dataset column, found through the first row.
    for (const Column& col : r.columns_) {
        // The mapping found for the first kept row is used for every row. With no rows, every
        // column stays -1 and cell falls back to the dataset's text.
        int viewColumn = -1;
        if (!r.rows_.isEmpty()) {
            QModelIndex index = data.index(r.rows_.first(), col.source);
            // Reverse order goes from the dataset up to the top model, and the loop stops as soon
            // as a proxy gives an invalid index.
            for (auto it = chain.crbegin(); it != chain.crend() && index.isValid(); ++it)
                index = (*it)->mapFromSource(index);
            if (index.isValid()) viewColumn = index.column();
        }
        r.viewColumns_.append(viewColumn);
    }
    return r;
}

QString ReportData::cell(int row, int column) const {
    if (!data_ || row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return {};
    // FromDataset never sets view_, so its cells always come from the dataset's own text.
    if (view_ && viewColumns_.value(column, -1) >= 0)
        return view_->index(viewRows_.at(row), viewColumns_.at(column)).data().toString();
    return data_->text(rows_.at(row), columns_.at(column).source);
}

QVariant ReportData::value(int row, int column) const {
    if (!data_ || row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return {};
    // Unlike cell, this ignores the grid's model and returns the dataset's typed value.
    return data_->value(rows_.at(row), columns_.at(column).source);
}

bool ReportData::hasField(QStringView field) const {
    return data_ && data_->fieldIndex(field) >= 0;
}

QString ReportData::fieldText(int row, QStringView field) const {
    if (!data_ || row < 0 || row >= rowCount()) return {};
    // Amounts with their cents, as the grid shows them.
    const int c = data_->fieldIndex(field);
    // Only Float fields that IsAmountField accepts are formatted with cents. A NULL value is
    // invalid here and falls through to the dataset's plain text.
    if (c >= 0 && data_->fieldType(c) == ClientDataset::FieldType::Float &&
        ClientDataset::IsAmountField(data_->fieldName(c))) {
        const QVariant v = data_->value(rows_.at(row), c);
        if (v.isValid()) return ClientDataset::FormatAmount(v.toDouble());
    }
    return data_->text(rows_.at(row), field);
}

double ReportData::fieldNumber(int row, QStringView field) const {
    // A row outside the view yields 0 instead of failing.
    if (!data_ || row < 0 || row >= rowCount()) return 0;
    return data_->doubleValue(rows_.at(row), field);
}

bool ReportData::fieldIsInteger(QStringView field) const {
    if (!data_) return false;
    const int c = data_->fieldIndex(field);
    return c >= 0 && data_->fieldType(c) == ClientDataset::FieldType::Integer;
}

} // namespace fleet::client
