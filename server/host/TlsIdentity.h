#pragma once
// The server's TLS identity: the certificate and private key that fleetserver.ini names, or
// by default tls/server.crt and tls/server.key in the home folder, made on the first start
// (an EC P-256 key readable by its owner only and a self-signed certificate for ten years,
// which clients pin by its fingerprint at their first connection).

#include "TSocketSettings.h"

#include <QSslConfiguration>
#include <QString>

#include <stdexcept>

namespace fleet::host {

/// A certificate or key that cannot be read, made or paired; the message says which file.
class TlsError : public std::runtime_error {
public:
    explicit TlsError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

struct TlsIdentity {
    QSslConfiguration configuration; // certificate chain and key, TLS 1.2 or later
    QString certificateFile;
    QString fingerprint; // SHA-256 of the certificate, as clients show it
    bool created = false;
    QString warning; // "" or a remark for the log (a key others may read)
};

/// Loads the identity the settings name; makes the default files when they are missing.
/// Throws TlsError.
TlsIdentity LoadTlsIdentity(const QString& home, const TlsSettings& settings);

} // namespace fleet::host
