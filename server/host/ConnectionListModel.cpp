/*
 * Keeps the table of live RPC connections that a view shows. watch() subscribes to a listener's
 * opened and closed signals through queued connections and then seeds rows from the listener's
 * current connections. add() and remove() keep rows_ keyed by connection id. While ShowHost is on,
 * resolve() starts a background reverse lookup whose answer fills the host-name column. Pending
 * lookups are tracked by id in lookups_ so the destructor can abort them. Each row keeps a guarded
 * pointer to its listener, which disconnectRows() uses; rows leave only when connectionClosed
 * arrives.
 */
#include "ConnectionListModel.h"

#include <QHostInfo>

#include <algorithm>
#include <memory>

namespace fleet::host {

namespace {

// Placeholder for the host-name column while ShowHost is off.
const QString& NotShown() {
    static const QString text = QStringLiteral("(Not Shown)");
    return text;
}
// Placeholder while a lookup is pending, and whenever a lookup yields no usable name.
const QString& Unknown() {
    static const QString text = QStringLiteral("(Unknown)");
    return text;
}

} // namespace

QString AddressText(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

ConnectionListModel::ConnectionListModel(QObject* parent) : QAbstractTableModel(parent) {}

// Aborts every lookup still under way, so none of them answers into a model that is being
// destroyed.
ConnectionListModel::~ConnectionListModel() {
    for (int lookup : lookups_)
        QHostInfo::abortHostLookup(lookup);
}

void ConnectionListModel::watch(rpc::RpcServer* server) {
    // Connected before the snapshot: nothing opened in between is missed, and what the
    // snapshot already holds is not added twice.
    connect(
        server, &rpc::RpcServer::connectionOpened, this,
        [this, guard = QPointer<rpc::RpcServer>(server)](const rpc::ConnectionInfo& info) {
            // guard.data() is null once the listener is gone, so a late notice still adds a row,
            // but disconnectRows then skips that row.
            add(guard.data(), info);
        },
        Qt::QueuedConnection);
    connect(server, &rpc::RpcServer::connectionClosed, this, &ConnectionListModel::remove,
            Qt::QueuedConnection);
    for (const rpc::ConnectionInfo& info : server->connections())
        add(server, info);
}

void ConnectionListModel::add(rpc::RpcServer* server, const rpc::ConnectionInfo& info) {
    // A connection reported both by a queued connectionOpened and by the snapshot in watch() is
    // listed only once.
    if (rowOf(info.id) >= 0) return;
    const int at = static_cast<int>(rows_.size());
    beginInsertRows(QModelIndex(), at, at);
    rows_.push_back(Row{info, server, showHost_ ? Unknown() : NotShown()});
    endInsertRows();
    // The lookup starts after the row is in place. resolve keeps only the id, so later
    // reallocation of rows_ does no harm.
    if (showHost_) resolve(rows_.back());
    emit countChanged(rowCount());
}

void ConnectionListModel::remove(quint64 id) {
    const int at = rowOf(id);
    if (at < 0) return;
    beginRemoveRows(QModelIndex(), at, at);
    // A lookup still running for this row is left alone; its callback finds no row and does
    // nothing.
    rows_.erase(rows_.begin() + at);
    endRemoveRows();
    emit countChanged(rowCount());
}

int ConnectionListModel::rowOf(quint64 connectionId) const {
    const auto it = std::find_if(rows_.begin(), rows_.end(),
                                 [&](const Row& r) { return r.info.id == connectionId; });
    return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

// Turning ShowHost on starts a fresh lookup for every row, including rows already resolved.
// Turning it off lets pending lookups finish, but the callback drops their answers because
// showHost_ is false.
void ConnectionListModel::setShowHost(bool show) {
    showHost_ = show;
    for (Row& row : rows_) {
        row.hostName = show ? Unknown() : NotShown();
        if (show) resolve(row);
    }
    if (!rows_.empty())
        emit dataChanged(index(0, HostNameColumn), index(rowCount() - 1, HostNameColumn));
}

void ConnectionListModel::resolve(Row& row) {
    const quint64 id = row.info.id;
    // The lookup id exists only once lookupHost returns, so it is kept in a shared int that the
    // callback captures and reads when it runs.
    auto lookup = std::make_shared<int>(0);
    *lookup = QHostInfo::lookupHost(
        AddressText(row.info.peerAddress), this, [this, id, lookup](const QHostInfo& info) {
            // The id is removed before the row check, so pendingLookups drops even when the row
            // has already gone.
            lookups_.removeOne(*lookup);
            const int at = rowOf(id);
            if (at < 0 || !showHost_) return;
            Row& r = rows_[static_cast<std::size_t>(at)];
            const QString name = info.hostName();
            // A failed lookup, an empty name, or a name equal to the address text shows
            // "(Unknown)".
            r.hostName = info.error() != QHostInfo::NoError || name.isEmpty() ||
                                 name == AddressText(r.info.peerAddress)
                             ? Unknown()
                             : name;
            emit dataChanged(index(at, HostNameColumn), index(at, HostNameColumn));
        });
    lookups_.append(*lookup);
}

int ConnectionListModel::disconnectRows(const QList<int>& rows) {
    int live = 0;
    for (int at : rows) {
        // Indexes outside the table are skipped. Only rows whose listener still exists and accepts
        // the disconnect are counted.
        if (at < 0 || at >= rowCount()) continue;
        const Row& r = rows_[static_cast<std::size_t>(at)];
        if (r.server && r.server->disconnectConnection(r.info.id)) ++live;
    }
    return live;
}

QString ConnectionListModel::text(const Row& row, int column) const {
    switch (column) {
    case PortColumn:
        return QString::number(row.info.localPort);
    case AddressColumn:
        return AddressText(row.info.peerAddress);
    case HostNameColumn:
        return row.hostName;
    case ConnectTimeColumn:
        return row.info.connectedAt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default:
        return {};
    }
}

QStringList ConnectionListModel::rowTexts(int index) const {
    QStringList texts;
    for (int c = 0; c < ColumnCount; ++c)
        texts << text(row(index), c);
    return texts;
}

int ConnectionListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ConnectionListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ConnectionListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
    return text(rows_[static_cast<std::size_t>(index.row())], index.column());
}

QVariant ConnectionListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    switch (section) {
    case PortColumn:
        return QStringLiteral("端口");
    case AddressColumn:
        return QStringLiteral("IP 地址");
    case HostNameColumn:
        return QStringLiteral("主机名称");
    case ConnectTimeColumn:
        return QStringLiteral("连接时间");
    default:
        return {};
    }
}

void ConnectionListModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= ColumnCount) return;
    emit layoutAboutToBeChanged();
    // Before sorting, persistent indexes are recorded by connection id. Afterwards each one is
    // moved to its id's new row, so selections follow their connections.
    const QModelIndexList before = persistentIndexList();
    std::vector<quint64> ids;
    for (const QModelIndex& i : before)
        ids.push_back(rows_[static_cast<std::size_t>(i.row())].info.id);
    // Rows are compared by their shown text, ignoring case, and equal texts keep their previous
    // order. Ports therefore sort as strings: ascending puts "10000" before "9000".
    std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
        const int c = text(a, column).compare(text(b, column), Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i)
        after << index(rowOf(ids[static_cast<std::size_t>(i)]), before[i].column());
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

} // namespace fleet::host
