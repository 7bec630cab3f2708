/*
 * Holds one port's settings on top of rpc::RpcServer. The constructor and setSettings both check
 * the settings before storing them, then applySettings passes the thread cache size and inactivity
 * limit to the server. open listens on the stored port and turns a refused listen into a
 * ListenerError, while stopListening closes only the listening socket.
 */
#include "TSocketDispatcher.h"

#include <QLoggingCategory>

namespace fleet::host {

Q_LOGGING_CATEGORY(lcListener, "fleet.listener")

namespace {

// The port page keeps ports to 1..32767; the command line may name any TCP port, and 0 for
// one the system chooses (tests). The other values are checked as the page checks them.
void CheckSettings(const TSocketSettings& settings) {
    // This bound is wider than the port page's 1 to 32767, because ValidateSocketSettings runs
    // with checkPort false. Port 40000 or 0 passes here but would be refused with the default
    // check.
    if (settings.Port < 0 || settings.Port > 65535)
        throw SettingsError(QStringLiteral("port %1 is not a TCP port").arg(settings.Port));
    ValidateSocketSettings(settings, false);
}

} // namespace

TSocketDispatcher::TSocketDispatcher(SessionFactory factory, TSocketSettings settings,
                                     QObject* parent)
    : rpc::RpcServer(std::move(factory), parent) {
    CheckSettings(settings);
    settings_ = std::move(settings);
    applySettings();
}

TSocketDispatcher::~TSocketDispatcher() {
    close();
}

void TSocketDispatcher::setSettings(const TSocketSettings& settings) {
    CheckSettings(settings);
    // The open listener is closed first, so it never keeps serving the old port under new
    // settings; the caller must call open again.
    if (isListening()) close();
    settings_ = settings;
    applySettings();
}

void TSocketDispatcher::applySettings() {
    setThreadCacheSize(settings_.ThreadCacheSize);
    setIdleTimeout(settings_.inactivityLimit());
}

void TSocketDispatcher::setConnectionFlags(bool registeredOnly, bool xmlPackets) {
    registeredOnly_ = registeredOnly;
    xmlPackets_ = xmlPackets;
}

void TSocketDispatcher::open(const QHostAddress& address) {
    // A second open on a listening port returns without binding again or throwing.
    if (isListening()) return;
    if (!settings_.InterceptGUID.isEmpty())
        qCWarning(lcListener).noquote()
            << "port" << settings_.Port << ": InterceptGUID" << settings_.InterceptGUID
            << "ignored; this server has no data-block interceptors";
    // The cast keeps the value whole, since CheckSettings bounded the port to 0..65535.
    if (!listen(address, static_cast<quint16>(settings_.Port)))
        throw ListenerError(QStringLiteral("Error opening port %1 with error: %2")
                                .arg(settings_.Port)
                                .arg(errorString()));
}

void TSocketDispatcher::stopListening() {
    // QTcpServer::close is named directly so that only the listening socket closes, not the
    // connections that RpcServer's close would drop.
    QTcpServer::close();
    setThreadCacheSize(0);
}

quint16 TSocketDispatcher::port() const {
    // With Port 0, the number shown after open is the one the system chose, not 0.
    return isListening() ? serverPort() : static_cast<quint16>(settings_.Port);
}

} // namespace fleet::host
