#pragma once
// The outside SMS web gateway: plain HTTP(S) GET requests under a configured base address,
// the account in each request as its name and the digest of its password, and the texts
// the system gives the gateway's result codes.

#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace fleet::sms {

/// Where the gateway is and how long to wait for it: `SmsGateway.ini` in the server's home
/// folder, section [Gateway]: URL (http:// or https://; TLS certificates are verified, a
/// private authority may be added with CaFile), ConnectSeconds, ReadSeconds, Attempts (how
/// often a message the gateway never answered is tried) and PollSeconds (how often the
/// sender looks for messages queued by another server or left for a retry).
struct GatewaySettings {
    QUrl base;
    QString caFile;
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(10)};
    std::chrono::milliseconds readTimeout{std::chrono::seconds(30)};
    int attempts = 3;
    std::chrono::milliseconds pollInterval{std::chrono::seconds(60)};

    /// The settings of a home folder; defaults where the file or a key is missing.
    static GatewaySettings read(const QString& home);
    /// An http or https address with a host.
    bool usable() const;
};

/// The account as the requests use it: the name and the password as stored (enciphered).
struct AccountKeys {
    QString SendID;
    QString SendPass;
};

/// The gateway's answer: the body as text, or nothing when it never came (refused or
/// dropped connection, time-out, TLS failure, an HTTP error status).
using GatewayReply = std::optional<QString>;

/// The text written as the gateway wants it: the trimmed text in GBK, every byte as "%"
/// and two uppercase hexadecimal digits.
QByteArray EncodeContent(const QString& text);

/// The result text of a send whose response was `body` ("发送成功", a code's text ...).
QString SendResultText(const QString& body);
/// The text operation 111 answers for the account query's response `body`.
QString AccountQueryText(const QString& body);

/// One client of the gateway; it belongs to the thread that made it.
class SmsGateway {
public:
    explicit SmsGateway(GatewaySettings settings);
    ~SmsGateway();
    SmsGateway(const SmsGateway&) = delete;
    SmsGateway& operator=(const SmsGateway&) = delete;

    const GatewaySettings& settings() const { return settings_; }

    /// The account query ("/mm/"). Throws when the password cannot be deciphered.
    GatewayReply queryAccount(const AccountKeys& account);
    /// Sends one message ("/tx/"). Throws when the password cannot be deciphered.
    GatewayReply send(const AccountKeys& account, const QString& mobile, const QString& text);

private:
    GatewayReply get(const QString& path, const QByteArray& query);

    struct Network;
    GatewaySettings settings_;
    Network* network_;
};

} // namespace fleet::sms
