#pragma once
// The client's trust in a server's TLS certificate: one that the system's trust store vouches
// for (its name included) is taken; any other must match the fingerprint pinned at the first
// connection to that server, which the user confirmed. As with SSH, a pinned server whose
// certificate has changed is refused until the pin is removed.

#include <QSslCertificate>
#include <QString>

#include <functional>
#include <string>

namespace fleet::rpc {

class ServerTrust {
public:
    /// Asked at the first connection to a server without a pin; true trusts and pins it.
    using FirstContact = std::function<bool(const QString& server, const QString& fingerprint)>;

    /// `pinFile`: an INI file holding one fingerprint per server ("host:port") in [Servers].
    ServerTrust(std::string pinFile, FirstContact ask);

    /// "" when the certificate is trusted for `server`, else the reason for the user.
    /// `systemTrusted`: the chain and the name verified against the system's trust store.
    QString check(const QString& server, const QSslCertificate& leaf, bool systemTrusted) const;
    /// The pinned fingerprint of a server, "" when none.
    QString pinned(const QString& server) const;
    const std::string& pinFile() const { return pinFile_; }

    /// SHA-256 of the certificate as upper-case hex pairs joined by colons.
    static QString Fingerprint(const QSslCertificate& certificate);

private:
    std::string pinFile_;
    FirstContact ask_;
};

} // namespace fleet::rpc
