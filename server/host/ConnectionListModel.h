#pragma once
// The connection list of the server window: one row per live connection of every
// listener, with the columns "端口", "IP 地址", "主机名称" and "连接时间". Qt Core only, so
// the headless server keeps it too. It lives on the thread that created it; listeners tell
// it of their connections through queued signals.

#include "RpcServer.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <vector>

namespace fleet::host {

class ConnectionListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { PortColumn, AddressColumn, HostNameColumn, ConnectTimeColumn, ColumnCount };

    struct Row {
        rpc::ConnectionInfo info;
        QPointer<rpc::RpcServer> server;
        QString hostName; // resolved name, "(Unknown)" or "(Not Shown)"
    };

    explicit ConnectionListModel(QObject* parent = nullptr);
    ~ConnectionListModel() override;

    /// Lists the connections of that listener from now on, its live ones at once.
    void watch(rpc::RpcServer* server);

    /// `ShowHost`: off shows "(Not Shown)"; on resolves every row's address (in the
    /// background; "(Unknown)" until the name is known, and when there is none).
    void setShowHost(bool show);
    bool showHost() const { return showHost_; }
    /// Name lookups not answered yet.
    int pendingLookups() const { return static_cast<int>(lookups_.size()); }

    /// "&断开": closes the client of every listed row; the rows go as their threads end.
    /// Answers how many connections were still live.
    int disconnectRows(const QList<int>& rows);

    const Row& row(int index) const { return rows_.at(static_cast<std::size_t>(index)); }
    /// The row of a connection, or -1.
    int rowOf(quint64 connectionId) const;
    /// The texts of one row, column by column.
    QStringList rowTexts(int index) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    /// Sorts by the column's texts, ignoring case.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    /// The number of rows changed (the window's user count).
    void countChanged(int count);

private:
    void add(rpc::RpcServer* server, const rpc::ConnectionInfo& info);
    void remove(quint64 id);
    void resolve(Row& row);
    QString text(const Row& row, int column) const;

    std::vector<Row> rows_;
    bool showHost_ = false;
    QList<int> lookups_; // ids of the QHostInfo lookups under way
};

/// The client address as shown: an IPv4 client of a dual-stack listener in its IPv4 form.
QString AddressText(const QHostAddress& address);

} // namespace fleet::host
