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
    if (database.engine() != db::Engine::PostgreSQL) return;
    QSqlQuery q(database.sql());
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

void ServerHost::startDatabase() {
    QString why;
    if (TestStoredConnection(options_.home, &why)) {
        const db::ConnectionSettings settings = ops::TConn::get().ConnectionString;
        qCInfo(lcHost).noquote() << "database:" << DescribeConnection(settings);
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
    if (options_.port) {
        const int port = *options_.port;
        std::erase_if(ports, [&](const TSocketSettings& s) { return s.Port == port; });
        if (ports.empty()) ports.push_back(store_.ports.front());
        ports.front().Port = port;
    }
    const auto factory = [] { return std::make_unique<ops::TVQServer>(); };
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
    const rpc::TransportSecurity security = transportSecurity();
    for (const TSocketSettings& settings : ports) {
        TSocketDispatcher* listener = nullptr;
        try {
            listener = new TSocketDispatcher(factory, settings, this);
        } catch (const SettingsError& e) {
            throw StartError(QString::fromUtf8(e.what()));
        }
        listener->setConnectionFlags(store_.RegisteredOnly, true);
        listener->setAdmission(admission_);
        listener->setTransportSecurity(security);
        listeners_.push_back(listener);
        connectionList_.watch(listener);
        connect(
            listener, &rpc::RpcServer::connectionOpened, this,
            [this](const rpc::ConnectionInfo& info) {
                const QString peer = AddressText(info.peerAddress) + QLatin1Char(':') +
                                     QString::number(info.peerPort);
                peers_.insert(info.id, peer);
                qCInfo(lcHost).noquote()
                    << "client" << peer << "connected on port" << info.localPort << "-"
                    << connectionCount() << "connection(s)";
            },
            Qt::QueuedConnection);
        connect(
            listener, &rpc::RpcServer::connectionClosed, this,
            [this](quint64 id) {
                qCInfo(lcHost).noquote() << "client" << peers_.take(id) << "disconnected -"
                                         << connectionCount() << "connection(s)";
            },
            Qt::QueuedConnection);
        try {
            listener->open(options_.address);
        } catch (const ListenerError& e) {
            throw StartError(QString::fromUtf8(e.what()));
        }
        qCInfo(lcHost).noquote() << "listening on port" << listener->port();
    }
    connectionList_.setShowHost(store_.ShowHost);
}

rpc::TransportSecurity ServerHost::transportSecurity() const {
    rpc::TransportSecurity security;
    const TlsSettings& tls = store_.tls;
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
    security.plainFromLoopback = tls.PlainLoopback;
    return security;
}

void ServerHost::watchConnectState() {
    // As the window's one-second timer shows it: the state of the last connection attempt.
    lastState_ = ops::TConn::get().ConnectState;
    qCInfo(lcHost).noquote() << "database connection state:" << lastState_;
    stateTimer_.setInterval(1000);
    connect(&stateTimer_, &QTimer::timeout, this, [this] {
        const QString state = ops::TConn::get().ConnectState;
        if (state == lastState_) return;
        lastState_ = state;
        qCInfo(lcHost).noquote() << "database connection state:" << state;
    });
    stateTimer_.start();
}

void ServerHost::stop() {
    stateTimer_.stop();
    for (TSocketDispatcher* listener : listeners_)
        delete listener;
    listeners_.clear();
    ops::StopSmsSender();
}

void ServerHost::saveStore() const {
    ListenerStore store = store_;
    store.ports.clear();

    for (const TSocketDispatcher* listener : listeners_)
        store.ports.push_back(listener->settings());
    SaveListenerStore(storePath().toStdString(), store);
}

void ServerHost::setShowHost(bool show) {
    store_.ShowHost = show;
    connectionList_.setShowHost(show);
}

void ServerHost::setRegisteredOnly(bool registeredOnly) {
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
    for (const TSocketDispatcher* listener : listeners_)
        n += listener->activeConnections();
    return n;
}

} // namespace fleet::host
