#include "SmsGateway.h"

#include "GbkCodec.h"
#include "IniFile.h"
#include "MD5.h"
#include "PasswordDigest.h"

#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStringDecoder>
#include <QTimer>

namespace fleet::sms {

namespace {

struct CodeTexts {
    int code;
    const char16_t* query; // operation 111
    const char16_t* send;  // the recorded result of a message
};

// The gateway's result codes; 100 is success (the account query then answers the text
// after "||").
constexpr CodeTexts kCodes[] = {
    {99, u"失败", u"发送失败"},
    {100, nullptr, u"发送成功"},
    {101, u"验证失败", u"验证失败"},
    {102, u"短信不足", u"短信不足"},
    {103, u"操作失败", u"操作失败"},
    {104, u"非法字符", u"非法字符"},
    {105, u"内容过多", u"内容过多"},
    {106, u"号码过多", u"号码过多"},
    {107, u"频率过快", u"频率过快"},
    {108, u"号码内容空", u"号码内容空"},
    {109, u"账号冻结", u"账号冻结"},
    {110, u"禁止频繁单条发送", u"禁止频繁单条发送"},
    {111, u"系统暂定发送", u"系统暂定发送"},
    {112, u"号码错误", u"号码错误"},
    {113, u"定时时间格式不对", u"定时时间格式不对"},
    {114, u"账号被锁，10分钟后登录", u"账号被锁，10分钟后登录"},
    {115, u"连接失败", u"连接失败"},
    {116, u"禁止接口发送", u"禁止接口发送"},
    {117, u"绑定IP不正确", u"绑定IP不正确"},
    {120, u"系统升级", u"系统升级"},
};

const CodeTexts* FindCode(int code) {
    for (const CodeTexts& c : kCodes)
        if (c.code == code) return &c;
    return nullptr;
}

/// A code as the gateway writes it; 99 when it is not a number.
int ParseCode(const QString& text) {
    bool ok = false;
    const int code = text.trimmed().toInt(&ok);
    return ok ? code : 99;
}

std::chrono::milliseconds Seconds(const IniFile& ini, const char* key,
                                  std::chrono::milliseconds fallback) {
    bool ok = false;
    const double seconds = QString::fromStdString(ini.value("Gateway", key)).toDouble(&ok);
    if (!ok || seconds <= 0) return fallback;
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

/// An account name or mobile number as a query value: GBK, percent-encoded where it is not
/// a plain letter, digit or one of "-._~" (so that no value can add a key of its own).
QByteArray QueryValue(const QString& text) {
    const std::string gbk = Utf8ToGbk(text.trimmed().toStdString());
    return QByteArray(gbk.data(), qsizetype(gbk.size())).toPercentEncoding();
}

/// The digest the gateway checks: MD5 of the plain password, which only lives here.
QByteArray PasswordDigestOf(const AccountKeys& account) {
    const std::string plain = DecipherSetting(account.SendPass.trimmed().toStdString());
    return QByteArray::fromStdString(sMD5::DigestText(plain));
}

/// The response body as text: UTF-8 when it is, else GBK (the gateway's code page).
QString BodyText(const QByteArray& body) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError()) return text;
    return QString::fromStdString(GbkToUtf8(body.toStdString()));
}

} // namespace

GatewaySettings GatewaySettings::read(const QString& home) {
    const IniFile ini(QDir(home).filePath(QStringLiteral("SmsGateway.ini")).toStdString());
    GatewaySettings s;
    s.base = QUrl(QString::fromStdString(ini.value("Gateway", "URL")).trimmed());
    s.caFile = QString::fromStdString(ini.value("Gateway", "CaFile")).trimmed();
    if (!s.caFile.isEmpty() && QDir::isRelativePath(s.caFile))
        s.caFile = QDir(home).filePath(s.caFile);
    s.connectTimeout = Seconds(ini, "ConnectSeconds", s.connectTimeout);
    s.readTimeout = Seconds(ini, "ReadSeconds", s.readTimeout);
    s.pollInterval = Seconds(ini, "PollSeconds", s.pollInterval);
    const int attempts = QString::fromStdString(ini.value("Gateway", "Attempts")).toInt();
    if (attempts > 0) s.attempts = attempts;
    return s;
}

bool GatewaySettings::usable() const {
    const QString scheme = base.scheme().toLower();
    return base.isValid() && !base.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QByteArray EncodeContent(const QString& text) {
    static const char kHex[] = "0123456789ABCDEF";
    const std::string gbk = Utf8ToGbk(text.trimmed().toStdString());
    QByteArray out;
    out.reserve(qsizetype(gbk.size() * 3));
    for (const unsigned char byte : gbk) {
        out.append('%');
        out.append(kHex[byte >> 4]);
        out.append(kHex[byte & 0x0F]);
    }
    return out;
}

QString SendResultText(const QString& body) {
    const int code = ParseCode(body);
    if (const CodeTexts* known = FindCode(code)) return QString::fromUtf16(known->send);
    // Codes outside the table: a failure that names the gateway's code.
    return QStringLiteral("发送失败(网关代码%1)").arg(code);
}

QString AccountQueryText(const QString& body) {
    const qsizetype bar = body.indexOf(QLatin1Char('|'));
    if (bar < 0) return QStringLiteral("验证失败");
    const qsizetype bars = body.indexOf(QStringLiteral("||"));
    const QString text = bars >= 0 ? body.mid(bars + 2) : body.mid(1);
    const int code = ParseCode(body.left(bar));
    const CodeTexts* known = FindCode(code);
    if (known && known->query) return QString::fromUtf16(known->query);
    return text;
}

struct SmsGateway::Network {
    QNetworkAccessManager manager;
};

SmsGateway::SmsGateway(GatewaySettings settings)
    : settings_(std::move(settings)), network_(new Network) {
    // A redirect would carry the account to an address nobody configured.
    network_->manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

SmsGateway::~SmsGateway() {
    delete network_;
}

GatewayReply SmsGateway::queryAccount(const AccountKeys& account) {
    return get(QStringLiteral("/mm/"),
               "uid=" + QueryValue(account.SendID) + "&pwd=" + PasswordDigestOf(account));
}

GatewayReply SmsGateway::send(const AccountKeys& account, const QString& mobile,
                              const QString& text) {
    return get(QStringLiteral("/tx/"),
               "uid=" + QueryValue(account.SendID) + "&pwd=" + PasswordDigestOf(account) +
                   "&mobile=" + QueryValue(mobile) + "&content=" + EncodeContent(text));
}

GatewayReply SmsGateway::get(const QString& path, const QByteArray& query) {
    if (!settings_.usable()) return std::nullopt;
    QUrl url = settings_.base;
    QString prefix = url.path();
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    url.setPath(prefix + path);
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (!settings_.caFile.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(settings_.caFile);
        request.setSslConfiguration(tls);
    }
    QNetworkReply* reply = network_->manager.get(request);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    // Until the request is out the connect limit runs; then the read limit, from each
    // piece of the answer.
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::requestSent, &deadline,
                     [&] { deadline.start(settings_.readTimeout); });
    QObject::connect(reply, &QNetworkReply::readyRead, &deadline,
                     [&] { deadline.start(settings_.readTimeout); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(settings_.connectTimeout);
    if (!reply->isFinished()) loop.exec();
    deadline.stop();
    GatewayReply answer;
    // The error text of a reply names its URL, which holds the digest: nothing of it is
    // passed on.
    if (reply->error() == QNetworkReply::NoError &&
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() / 100 == 2)
        answer = BodyText(reply->readAll());
    delete reply;
    return answer;
}

} // namespace fleet::sms
