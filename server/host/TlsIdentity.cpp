/*
 * Loads the server's TLS certificate and private key, or makes them, and turns them into a Qt TLS
 * configuration. LoadTlsIdentity resolves both paths against the home folder. When the default
 * pair is incomplete, it calls MakeIdentity, which generates a P-256 key and a self-signed
 * certificate and saves both through WriteFile. Both PEM texts are then parsed once with OpenSSL,
 * to prove the key matches the certificate, and once with Qt, to build the configuration. The
 * OpenSSL objects live in unique_ptr aliases whose deleter calls the matching OpenSSL free
 * function.
 */
#include "TlsIdentity.h"

#include "ServerTrust.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslKey>
#include <QSslSocket>
#include <QSysInfo>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace fleet::host {

namespace {

template <class T, void (*Free)(T*)> struct Freer {
    void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Freer<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Freer<BIO, BIO_free_all>>;

// Copies whatever has been written into a memory BIO into a QByteArray. The BIO keeps its own
// buffer, so the copy must be taken while the Bio is still alive.
QByteArray BioText(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

/// Writes a new file with the given permissions (never widening an existing one's), synced.
void WriteFile(const QString& path, const QByteArray& bytes, mode_t mode) {
    const QByteArray name = QFile::encodeName(path);
    ::unlink(name.constData());
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    bool ok = fd >= 0;
    // write may write fewer bytes than asked, so it is repeated until all are out. For example,
    // 600 bytes may go out as 512 and then 88. A result of 0 or -1 ends the loop with ok false.
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, bytes.size() - done);
        ok = n > 0;
        done += n > 0 ? n : 0;
    }
    // Syncs before closing so the key and certificate are on disk before they are read back. The
    // descriptor is closed on every path before the throw, and a partly written file stays behind.
    ok = ok && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!ok) throw TlsError(QStringLiteral("cannot write %1").arg(path));
}

/// A fresh EC P-256 key and a self-signed certificate naming this machine.
void MakeIdentity(const QString& certificateFile, const QString& keyFile) {
    const Key key(EVP_EC_gen("P-256"));
    const Cert cert(X509_new());
    if (!key || !cert) throw TlsError(QStringLiteral("cannot make a TLS key"));
    // Version value 2 means X.509 v3, which the extensions added below require.
    X509_set_version(cert.get(), 2);
    std::unique_ptr<BIGNUM, Freer<BIGNUM, BN_free>> serial(BN_new());
    // Uses a random 120-bit serial, which fits in the 20 octets X.509 allows for a serial number.
    BN_rand(serial.get(), 120, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY);
    BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get()));
    // Validity starts an hour in the past so peers whose clocks lag slightly still accept the
    // certificate. It ends 10 × 365 days later, which is 315,360,000 seconds.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 365 * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    X509_NAME* name = X509_get_subject_name(cert.get());
    // A length of -1 makes OpenSSL measure the value up to its terminating NUL, which QByteArray
    // data always has.
    const auto add = [&](const char* field, const QByteArray& value) {
        X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(value.constData()), -1,
                                   -1, 0);
    };
    add("O", "fleetserver");
    add("CN", host.isEmpty() ? QByteArray("localhost") : host);
    // Issuer equals subject, and the v3 context names the certificate as both issuer and subject,
    // which makes the certificate self-signed.
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
    QByteArray names = "DNS:localhost,IP:127.0.0.1";
    if (!host.isEmpty() && host != "localhost") names = "DNS:" + host + ',' + names;
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, names},
                                     std::pair{NID_basic_constraints, QByteArray("CA:FALSE")}}) {
        // X509_add_ext stores its own copy, so the extension is freed either way. An extension
        // that cannot be built comes back null and is skipped.
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.constData());
        if (extension) X509_add_ext(cert.get(), extension, -1);
        X509_EXTENSION_free(extension);
    }
    // Signing comes after every field is set, because any later change would not be covered by the
    // signature.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
        throw TlsError(QStringLiteral("cannot sign the TLS certificate"));
    const Bio keyPem(BIO_new(BIO_s_mem())), certPem(BIO_new(BIO_s_mem()));
    // The key is written without a cipher, matching the loader, which reads it with no password
    // callback.
    PEM_write_bio_PrivateKey(keyPem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    PEM_write_bio_X509(certPem.get(), cert.get());
    // The key is written first, with mode 0600, and the umask can only narrow these modes. If the
    // certificate write then fails, the next load finds a file missing and makes a whole new pair.
    WriteFile(keyFile, BioText(keyPem.get()), 0600);
    WriteFile(certificateFile, BioText(certPem.get()), 0644);
}

// A file that cannot be opened throws here. An empty file reads as empty and is rejected later as
// holding no PEM.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw TlsError(QStringLiteral("cannot read %1").arg(path));
    return file.readAll();
}

// Relative paths resolve against home, while absolute paths come back unchanged.
QString Absolute(const QString& home, const QString& path) {
    return QDir(home).absoluteFilePath(path);
}

} // namespace

TlsIdentity LoadTlsIdentity(const QString& home, const TlsSettings& settings) {
    TlsIdentity identity;
    // Own files are used only when both settings are empty. Naming exactly one of the two is
    // refused.
    const bool ownFiles = settings.CertificateFile.isEmpty() && settings.KeyFile.isEmpty();
    if (!ownFiles && (settings.CertificateFile.isEmpty() || settings.KeyFile.isEmpty()))
        throw TlsError(QStringLiteral("fleetserver.ini names only one of CertificateFile and "
                                      "KeyFile; name both, or neither for the server's own"));
    const QString certificateFile =
        Absolute(home, ownFiles ? QStringLiteral("tls/server.crt") : settings.CertificateFile);
    const QString keyFile =
        Absolute(home, ownFiles ? QStringLiteral("tls/server.key") : settings.KeyFile);
    // Generation happens only for the default paths and only when at least one file is missing. A
    // lone surviving file is then replaced, because WriteFile unlinks it. Files named in the
    // settings are never generated, so a missing one fails in ReadAll.
    if (ownFiles && !(QFileInfo::exists(certificateFile) && QFileInfo::exists(keyFile))) {
        // Both default files sit in the same folder, so creating the key's folder also covers the
        // certificate.
        if (!QDir().mkpath(QFileInfo(keyFile).path()))
            throw TlsError(QStringLiteral("cannot create %1").arg(QFileInfo(keyFile).path()));
        MakeIdentity(certificateFile, keyFile);
        identity.created = true;
    }
    const QByteArray certPem = ReadAll(certificateFile);
    const QByteArray keyPem = ReadAll(keyFile);

    // OpenSSL checks that the key belongs to the certificate, which Qt leaves to the
    // first handshake.
    const Bio certBio(BIO_new_mem_buf(certPem.constData(), static_cast<int>(certPem.size())));
    const Bio keyBio(BIO_new_mem_buf(keyPem.constData(), static_cast<int>(keyPem.size())));
    const Cert cert(PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr));
    const Key key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
    if (!cert) throw TlsError(QStringLiteral("%1 holds no PEM certificate").arg(certificateFile));
    if (!key)
        throw TlsError(QStringLiteral("%1 holds no unencrypted PEM private key").arg(keyFile));
    // Returns 1 only when the certificate's public key matches the private key. Without this
    // check, a mismatch would surface only at the first handshake.
    if (X509_check_private_key(cert.get(), key.get()) != 1)
        throw TlsError(QStringLiteral("the key %1 does not belong to the certificate %2")
                           .arg(keyFile, certificateFile));

    // fromData keeps every certificate in the file, so a leaf followed by intermediates becomes
    // the whole chain. Only the first certificate is fingerprinted.
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certPem, QSsl::Pem);
    QSslKey qtKey;
    // QSslKey needs the algorithm up front, so EC, RSA and DSA are tried in turn and the first key
    // that parses wins. A generated key is EC and matches on the first try.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa, QSsl::Dsa}) {
        qtKey = QSslKey(keyPem, algorithm, QSsl::Pem);
        if (!qtKey.isNull()) break;
    }
    if (chain.isEmpty() || qtKey.isNull())
        throw TlsError(
            QStringLiteral("%1 or %2 cannot be used for TLS").arg(certificateFile, keyFile));
    // Any group or other permission bit triggers the warning: 0644 leaves 0044 and warns, while
    // 0600 leaves 0. Loading still succeeds, and a failed stat skips the check.
    struct stat status {};
    if (::stat(QFile::encodeName(keyFile).constData(), &status) == 0 &&
        (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        identity.warning = QStringLiteral("the TLS key %1 may be read by others than its owner "
                                          "(chmod 600 it)")
                               .arg(keyFile);

    // Starts from Qt's default configuration and replaces only the chain, key, protocol floor and
    // peer verification.
    identity.configuration = QSslConfiguration::defaultConfiguration();
    identity.configuration.setLocalCertificateChain(chain);
    identity.configuration.setPrivateKey(qtKey);
    identity.configuration.setProtocol(QSsl::TlsV1_2OrLater);
    identity.configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // no client certificates
    identity.certificateFile = certificateFile;
    // The fingerprint of the leaf certificate is the value clients compare against what they
    // pinned.
    identity.fingerprint = rpc::ServerTrust::Fingerprint(chain.first());
    return identity;
}

} // namespace fleet::host
