/*
 * Decides whether a server's TLS certificate is accepted. A missing leaf is refused and a
 * system-verified one is taken. Otherwise the leaf's SHA-256 fingerprint is compared with the pin
 * stored for that server in the INI file. An unpinned server is pinned only when the first-contact
 * callback agrees.
 */
#include "ServerTrust.h"

#include "IniFile.h"

#include <QCryptographicHash>

namespace fleet::rpc {

namespace {
constexpr char kSection[] = "Servers";
}

ServerTrust::ServerTrust(std::string pinFile, FirstContact ask)
    : pinFile_(std::move(pinFile)), ask_(std::move(ask)) {}

QString ServerTrust::Fingerprint(const QSslCertificate& certificate) {
    // The 32-byte digest gives 64 hex characters, so the loop joins 32 pairs with 31 colons, as in
    // "AB:12:…".
    const QByteArray hex = certificate.digest(QCryptographicHash::Sha256).toHex().toUpper();
    QStringList pairs;
    for (qsizetype i = 0; i < hex.size(); i += 2)
        pairs.append(QString::fromLatin1(hex.mid(i, 2)));
    return pairs.join(QLatin1Char(':'));
}

QString ServerTrust::pinned(const QString& server) const {
    // The empty default means "no pin", and trimming keeps stray whitespace in the INI value from
    // breaking the comparison in check().
    return QString::fromStdString(ReadIni(pinFile_, kSection, server.toStdString(), "")).trimmed();
}

QString ServerTrust::check(const QString& server, const QSslCertificate& leaf,
                           bool systemTrusted) const {
    if (leaf.isNull()) return QStringLiteral("应用服务器没有出示证书，连接已中止！");
    if (systemTrusted) return {};
    const QString fingerprint = Fingerprint(leaf);
    const QString pin = pinned(server);
    if (!pin.isEmpty()) {
        // Case-insensitive, so a pin stored in lower-case hex still matches the upper-case
        // fingerprint.
        if (pin.compare(fingerprint, Qt::CaseInsensitive) == 0) return {};
        return QStringLiteral("警告：应用服务器 %1 的证书与首次连接时信任的不同，连接已拒绝！\n"
                              "可能有人冒充服务器。请与管理员核对服务器证书的指纹；"
                              "确认服务器更换了证书后，由管理员删除文件 %2 中该服务器的一行，"
                              "再重新连接。\n现在的指纹（SHA-256）：%3")
            .arg(server, QString::fromStdString(pinFile_), fingerprint);
    }
    // Without a callback every unpinned server is refused, and nothing is written.
    if (!ask_ || !ask_(server, fingerprint))
        return QStringLiteral("未信任应用服务器 %1 的证书，连接已取消。").arg(server);
    // Pinned only after consent, so later connections take the comparison path above.
    WriteIni(pinFile_, kSection, server.toStdString(), fingerprint.toStdString());
    return {};
}

} // namespace fleet::rpc
