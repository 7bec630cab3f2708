/*
 * Brings the server up in a fixed order: home folder, database, listeners from fleetserver.ini,
 * SMS sender, and a one-second timer. The host owns the listeners as raw pointers in listeners_. A
 * deleted port moves to removed_ until its last accepted connection ends, and the close handler,
 * the timer and removeListener each try to delete it. A --port option stands in for configured
 * ports for this run only, and override_ keeps what it replaced so saveStore writes the configured
 * ports back. stop, also run by the destructor, deletes every listener and is harmless to repeat
 * because it empties both lists.
 */
#include "ServerHost.h"

#include "DBLink.h"
#include "SignInThrottle.h"
#include "SmsOperations.h"
#include "TConn.h"
#include "TlsIdentity.h"
#include "UnVQServer.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlQuery>

#include <algorithm>

namespace fleet::host {

Q_LOGGING_CATEGORY(lcHost, "fleet.server")

ServerHost::ServerHost(HostOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {}

ServerHost::~ServerHost() {
    stop();
}

QString ServerHost::storePath() const {
    return QDir(options_.home).filePath(QStringLiteral("fleetserver.ini"));
}

void ServerHost::start() {
    if (!QDir().mkpath(options_.home))
        throw StartError(QStringLiteral("cannot create the home folder %1").arg(options_.home));
    // TConn's program path is set to the home before startDatabase, whose steps go through TConn.
    ops::TConn::setProgramPath(options_.home);
    startDatabase();
    startListeners();
    ops::StartSmsSender();
    watchConnectState();
}

namespace {

/// PostgreSQL: a role that may touch the server's files or programs lets a client's
/// statement do so too (COPY ... TO, pg_read_file, lo_export); the sessions should not have it.
void WarnOfAPowerfulRole(db::Database& database) {
    // Only PostgreSQL has these role checks; other engines return without a query.
    if (database.engine() != db::Engine::PostgreSQL) return;
    QSqlQuery q(database.sql());
    // A failed query, no row or a false second column all return silently; the warning names the
    // role taken from column 0.
    if (!q.exec(QStringLiteral(
            "select current_user, rolsuper or pg_has_role(current_user, "
            "'pg_write_server_files', 'MEMBER') or pg_has_role(current_user, "
            "'pg_read_server_files', 'MEMBER') or pg_has_role(current_user, "
            "'pg_execute_server_program', 'MEMBER') from pg_roles where rolname = current_user")) ||
        !q.next() || !q.value(1).toBool())
        return;
    qCWarning(lcHost).noquote()
        << QStringLiteral("the database role %1 is a superuser or may use the database "
                          "server's files or programs, and so may the statements of clients: "
                          "connect as a role without those rights (see README)")
               .arg(q.value(0).toString());
}

} // namespace

// There are three outcomes. A working stored connection is opened, prepared and checked; a stored
// link that fails is logged and the server runs without it; with no link stored, a failed first
// connection aborts the start.
void ServerHost::startDatabase() {
    QString why;
    if (TestStoredConnection(options_.home, &why)) {
        const db::ConnectionSettings settings = ops::TConn::get().ConnectionString;
        qCInfo(lcHost).noquote() << "database:" << DescribeConnection(settings);
        // Errors while preparing are logged, not thrown, so the server still starts.
        try {
            auto database = db::Database::open(settings);
            PrepareDatabase(*database, ReadSeedSettings(options_.home));
            WarnOfAPowerfulRole(*database);
        } catch (const std::exception& e) {
            qCCritical(lcHost).noquote() << "cannot bring the database up to date:" << e.what();
        }
        return;
    }
    const TDBLinkSettings link = ReadDBLink(options_.home);
    // A non-empty DBLink is what tells a stored connection from none at all.
    if (!link.DBLink.isEmpty()) {
        // The stored connection stays the server's: sessions try it again as they come.
        qCCritical(lcHost).noquote()
            << "database connection failed:" << why << "- serving with the state"
            << ops::TConn::get().ConnectState;
        return;
    }
    // Nothing stored yet: connect at once with the keys (by default the embedded database
    // in the home folder, created with its schema).
    try {
        ApplyConnection(options_.home, link);
    } catch (const LinkError& e) {
        throw StartError(QStringLiteral("no database connection: %1\nSet one with "
                                        "\"fleetserver set-connection\" (see --help).")
                             .arg(QString::fromUtf8(e.what())));
    }
    qCInfo(lcHost).noquote() << "database:"
                             << DescribeConnection(ops::TConn::get().ConnectionString);
}

void ServerHost::startListeners() {
    const std::string path = storePath().toStdString();
    // Whether the file existed is noted before loading, so a first run writes the defaults out.
    const bool existed = QFileInfo::exists(storePath());
    try {
        store_ = LoadListenerStore(path);
    } catch (const SettingsError& e) {
        throw StartError(QString::fromUtf8(e.what()));
    }
    if (!existed) {
        try {
            SaveListenerStore(path, store_); // something to edit, holding the defaults
        } catch (const std::exception& e) {
            qCWarning(lcHost).noquote() << "cannot write" << storePath() << ":" << e.what();
        }
    }
    std::vector<TSocketSettings> ports = store_.ports;
    std::optional<PortOverride> portOverride;
    // Configured ports 7000 and 7001 with --port 7001: 7001 is erased into replaced, 7000 is put
    // first in replaced, and 7000's settings serve on 7001. With only 7001 configured, ports
    // empties, gets 7001 back, and replaced holds 7001 alone.
    if (options_.port) {
        const int port = *options_.port;
        PortOverride o;
        std::erase_if(ports, [&](const TSocketSettings& s) {
            if (s.Port != port) return false;
            o.replaced.push_back(s);
            return true;
        });
        if (ports.empty())
            ports.push_back(store_.ports.front());
        else
            o.replaced.insert(o.replaced.begin(), ports.front());
        ports.front().Port = port;
        o.served = ports.front();
        portOverride = std::move(o);
    }
    // The limits, the session budget and the sign-in policy are all set before any listener opens,
    // so the first connection already meets them.
    const ServerLimits& l = store_.limits;
    rpc::ConnectionLimits limits;
    limits.total = l.MaxConnections;
    limits.perAddress = l.MaxConnectionsPerAddress;
    limits.unsignedTotal = l.MaxUnsignedConnections;
    limits.unsignedPerAddress = l.MaxUnsignedPerAddress;
    limits.unsignedIdle = std::chrono::seconds(l.SignInSeconds);
    limits.frameDeadline = std::chrono::seconds(l.FrameSeconds);
    admission_->setLimits(limits);
    ops::SessionLimits session;
    session.statementBudget = std::chrono::seconds(l.QuerySeconds);
    session.heavyReads = l.HeavyReads;
    ops::TDBServer::setSessionLimits(session);
    ops::SignInPolicy throttle;
    throttle.firstDelay = std::chrono::milliseconds(l.SignInDelayMs);
    throttle.maxDelay = std::chrono::seconds(l.SignInMaxDelaySeconds);
    throttle.lockAfterName = l.SignInNameFailures;
    throttle.lockAfterAddress = l.SignInAddressFailures;
    throttle.lockTime = std::chrono::minutes(l.SignInLockMinutes);
    ops::SignInThrottle::setPolicy(throttle);
    qCInfo(lcHost).noquote()
        << QStringLiteral("connections: %1 at most, %2 per address, %3 not signed in (%4 per "
                          "address); open files allow about %5 signed-in connections")
               .arg(limits.total)
               .arg(limits.perAddress)
               .arg(limits.unsignedTotal)
               .arg(limits.unsignedPerAddress)
               .arg(rpc::Admission::descriptorBudget() / 4);
    // security_ is built before any listener is made, because makeListener hands it to each one; a
    // TLS failure aborts the start here.
    security_ = transportSecurity();
    for (const TSocketSettings& settings : ports) {
        TSocketDispatcher* listener = makeListener(settings);
        try {
            // The first port that fails aborts the start; listeners already made stay in
            // listeners_ for stop to delete.
            listener->open(options_.address);
        } catch (const ListenerError& e) {
            throw StartError(QString::fromUtf8(e.what()));
        }
        qCInfo(lcHost).noquote() << "listening on port" << listener->port();
    }
    if (portOverride) {
        // makeListener appends in the order of ports, so the front listener is the one serving the
        // override port.
        portOverride->listener = listeners_.front();
        override_ = std::move(portOverride);
    }
    connectionList_.setShowHost(store_.ShowHost);
}

// The listener is parented to the host and appended to listeners_ before it opens, which is what
// lets addListener undo it with pop_back.
TSocketDispatcher* ServerHost::makeListener(const TSocketSettings& settings) {
    const auto factory = [] { return std::make_unique<ops::TVQServer>(); };
    TSocketDispatcher* listener = nullptr;
    try {
        listener = new TSocketDispatcher(factory, settings, this);
    } catch (const SettingsError& e) {
        throw StartError(QString::fromUtf8(e.what()));
    }
    // New listeners start with the second flag on; setRegisteredOnly keeps each listener's own
    // value through xmlPackets().
    listener->setConnectionFlags(store_.RegisteredOnly, true);
    listener->setAdmission(admission_);
    listener->setTransportSecurity(security_);
    listeners_.push_back(listener);
    connectionList_.watch(listener);
    connect(
        listener, &rpc::RpcServer::connectionOpened, this,
        [this](const rpc::ConnectionInfo& info) {
            const QString peer =
                AddressText(info.peerAddress) + QLatin1Char(':') + QString::number(info.peerPort);
            peers_.insert(info.id, peer);
            qCInfo(lcHost).noquote() << "client" << peer << "connected on port" << info.localPort
                                     << "-" << connectionCount() << "connection(s)";
        },
        Qt::QueuedConnection);
    // The handlers are queued, so a removed listener is deleted only after its own signal emission
    // has returned.
    connect(
        listener, &rpc::RpcServer::connectionClosed, this,
        [this](quint64 id) {
            // take removes the peer entry; an id never recorded logs an empty peer.
            qCInfo(lcHost).noquote() << "client" << peers_.take(id) << "disconnected -"
                                     << connectionCount() << "connection(s)";
            deleteFinishedListeners();
        },
        Qt::QueuedConnection);
    return listener;
}

rpc::TransportSecurity ServerHost::transportSecurity() const {
    rpc::TransportSecurity security;
    const TlsSettings& tls = store_.tls;
    // With TLS off, a default TransportSecurity is returned after the warning.
    if (!tls.Tls) {
        qCWarning(lcHost).noquote() << "TLS is off (Tls=0 in fleetserver.ini): sign-ins and "
                                       "data travel unencrypted";
        return security;
    }
    TlsIdentity identity;
    try {
        identity = LoadTlsIdentity(options_.home, tls);
    } catch (const TlsError& e) {
        throw StartError(QString::fromUtf8(e.what()));
    }
    if (!identity.warning.isEmpty()) qCWarning(lcHost).noquote() << identity.warning;
    qCInfo(lcHost).noquote()
        << QStringLiteral("TLS: %1certificate %2, SHA-256 fingerprint %3 (clients show it at "
                          "their first connection); plain TCP %4")
               .arg(identity.created ? QStringLiteral("new ") : QString(), identity.certificateFile,
                    identity.fingerprint,
                    tls.PlainLoopback ? QStringLiteral("from this machine only")
                                      : QStringLiteral("refused"));
    security.tls = identity.configuration;
    // With PlainLoopback set, plain TCP is allowed from this machine; otherwise plain TCP is
    // refused, as the log line says.
    security.plainFromLoopback = tls.PlainLoopback;
    return security;
}

void ServerHost::watchConnectState() {
    // As the window's one-second timer shows it: the state of the last connection attempt.
    lastState_ = ops::TConn::get().ConnectState;
    qCInfo(lcHost).noquote() << "database connection state:" << lastState_;
    stateTimer_.setInterval(1000);
    connect(&stateTimer_, &QTimer::timeout, this, [this] {
        // The timer also deletes finished removed listeners, alongside the connection-closed
        // handler.
        deleteFinishedListeners(); // a removed port whose last connection has ended
        const QString state = ops::TConn::get().ConnectState;
        // Only a change of state is logged.
        if (state == lastState_) return;
        lastState_ = state;
        qCInfo(lcHost).noquote() << "database connection state:" << state;
    });
    stateTimer_.start();
}

void ServerHost::stop() {
    stateTimer_.stop();
    // Removed listeners go first, ending their connections, then every active one; override_ is
    // cleared with them.
    dropRemovedListeners();
    for (TSocketDispatcher* listener : listeners_)
        delete listener;
    listeners_.clear();
    override_.reset();
    ops::StopSmsSender();
}

// Rebuilds the port list for fleetserver.ini from the live listeners, not from store_.ports.
std::vector<TSocketSettings> ServerHost::storedPorts() const {
    std::vector<TSocketSettings> ports;
    for (const TSocketDispatcher* listener : listeners_) {
        TSocketSettings s = listener->settings();
        if (override_ && listener == override_->listener) {
            // Untouched since the start (a restore may have pinned a chosen port): the
            // configured ports it stands in for are kept.
            if (override_->served.Port == 0 && s.Port == listener->port()) s.Port = 0;
            // An untouched override listener writes back the configured ports it replaced; an
            // edited one is saved with its current settings.
            if (s == override_->served) {
                ports.insert(ports.end(), override_->replaced.begin(), override_->replaced.end());
                continue;
            }
        }
        ports.push_back(s);
    }
    return ports;
}

void ServerHost::saveStore() const {
    // A copy is written, so store_.ports keeps the ports read at start.
    ListenerStore store = store_;
    store.ports = storedPorts();
    SaveListenerStore(storePath().toStdString(), store);
}

namespace {

QString T(const char* text) {
    return QString::fromUtf8(text);
}

/// The administrator's reason why a port could not be opened.
QString OpenFailure(int port, const TSocketDispatcher& listener) {
    switch (listener.serverError()) {
    case QAbstractSocket::AddressInUseError:
        return T("端口 %1 已被其他程序占用,请换一个端口。").arg(port);
    case QAbstractSocket::SocketAccessError:
        return T("没有权限打开端口 %1:小于 1024 的端口需要以 root 运行或授予 "
                 "CAP_NET_BIND_SERVICE。")
            .arg(port);
    default:
        return T("无法打开端口 %1:%2").arg(port).arg(listener.errorString());
    }
}

} // namespace

TSocketDispatcher* ServerHost::addListener(const TSocketSettings& settings) {
    const int port = settings.Port;
    // Ports are checked in turn against the range, the bound and configured ports of live
    // listeners, and the ports replaced by --port, before anything is created.
    if (port < 1 || port > kMaxPort)
        throw ListenerError(T("端口号 %1 无效:端口号应在 1 到 %2 之间。").arg(port).arg(kMaxPort));
    // Checking settings().Port as well as port() also catches a listener configured with port 0
    // and since bound elsewhere.
    for (const TSocketDispatcher* listener : listeners_)
        if (listener->port() == port || listener->settings().Port == port)
            throw ListenerError(T("端口 %1 已经在监听,不能重复添加。").arg(port));
    if (override_)
        for (const TSocketSettings& s : override_->replaced)
            if (s.Port == port)
                throw ListenerError(T("端口 %1 已在 fleetserver.ini 中,本次启动由 --port %2 "
                                      "代替它监听。")
                                        .arg(port)
                                        .arg(override_->listener->port()));
    try {
        ValidateSocketSettings(settings);
    } catch (const SettingsError& e) {
        throw ListenerError(T("端口设置无效:%1").arg(QString::fromUtf8(e.what())));
    }
    TSocketDispatcher* listener = makeListener(settings);
    // undo relies on the new listener being the last one in listeners_, as makeListener appended
    // it.
    const auto undo = [&] {
        listeners_.pop_back();
        delete listener;
    };
    try {
        listener->open(options_.address);
    } catch (const ListenerError&) {
        // The reason is read before undo, because undo deletes the listener it comes from.
        const QString why = OpenFailure(port, *listener);
        undo();
        throw ListenerError(why);
    }
    try {
        // The port is opened before saving, so a port that cannot be opened never reaches the
        // file; a failed save closes it again.
        saveStore();
    } catch (const std::exception& e) {
        undo();
        throw ListenerError(T("端口设置无法写入 %1,没有新增端口 %2:%3")
                                .arg(storePath())
                                .arg(port)
                                .arg(QString::fromUtf8(e.what())));
    }
    qCInfo(lcHost).noquote() << "port" << port << "added: listening on port" << listener->port();
    return listener;
}

void ServerHost::removeListener(TSocketDispatcher* listener) {
    const auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) throw ListenerError(T("这个端口已经删除。"));
    // The server always keeps at least one listener.
    if (listeners_.size() < 2)
        throw ListenerError(T("不能删除最后一个端口:服务器至少要在一个端口上监听。"));
    const bool overridden = override_ && override_->listener == listener;
    // The listener is erased from a copy and then swapped in, so a failed save swaps the old list
    // and override back unchanged.
    std::vector<TSocketDispatcher*> rest = listeners_;
    rest.erase(rest.begin() + (it - listeners_.begin()));
    std::swap(listeners_, rest);
    std::optional<PortOverride> keptOverride = override_;
    if (overridden) override_.reset(); // the configured ports it stood in for go with it
    try {
        saveStore();
    } catch (const std::exception& e) {
        std::swap(listeners_, rest);
        override_ = std::move(keptOverride);
        throw ListenerError(
            T("端口设置无法写入 %1,端口没有删除:%2").arg(storePath(), QString::fromUtf8(e.what())));
    }
    // The port is taken before stopListening so the log names the port it served.
    const quint16 port = listener->port();
    listener->stopListening();
    removed_.push_back(listener);
    qCInfo(lcHost).noquote() << "port" << port << "removed:" << listener->activeConnections()
                             << "connection(s) accepted there go on until they end";
    // A listener with no connections left is deleted at once.
    deleteFinishedListeners();
}

void ServerHost::deleteFinishedListeners() {
    // Only removed listeners with no active connections are deleted; the others wait for a later
    // call.
    std::erase_if(removed_, [](TSocketDispatcher* listener) {
        if (listener->activeConnections() > 0) return false;
        delete listener;
        return true;
    });
}

void ServerHost::dropRemovedListeners() {
    // Removed listeners are deleted whether or not connections remain.
    for (TSocketDispatcher* listener : removed_)
        delete listener; // ends its connections
    removed_.clear();
}

void ServerHost::setShowHost(bool show) {
    // Only store_ changes here; the setting reaches the file at the next saveStore.
    store_.ShowHost = show;
    connectionList_.setShowHost(show);
}

void ServerHost::setRegisteredOnly(bool registeredOnly) {
    // Open listeners change now, and store_ gives the setting to listeners made later through
    // makeListener.
    store_.RegisteredOnly = registeredOnly;
    for (TSocketDispatcher* listener : listeners_)
        listener->setConnectionFlags(registeredOnly, listener->xmlPackets());
}

std::vector<quint16> ServerHost::ports() const {
    std::vector<quint16> list;
    for (const TSocketDispatcher* listener : listeners_)
        list.push_back(listener->port());
    return list;
}

int ServerHost::connectionCount() const {
    int n = 0;
    // Removed listeners are counted too, since their accepted connections still run.
    for (const auto* list : {&listeners_, &removed_})
        for (const TSocketDispatcher* listener : *list)
            n += listener->activeConnections();
    return n;
}

} // namespace fleet::host
