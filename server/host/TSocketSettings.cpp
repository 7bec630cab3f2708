/*
 * Reads and writes fleetserver.ini. LoadListenerStore loads the file, sets aside the Product
 * section, finds the Settings section by name in any case, builds each listener through
 * SectionReader, then reads flags, limits and TLS keys from Settings. SaveListenerStore builds a
 * new file in which only the old Product keys survive: one section per port, then Settings.
 * ValidateSocketSettings holds the range rules that loading applies and TSocketDispatcher reuses
 * without its port check.
 */
#include "TSocketSettings.h"

#include "IniFile.h"

#include <QFileInfo>

namespace fleet::host {

namespace {

const char kSettingsSection[] = "Settings";

// Case is ignored, so [settings] and [SETTINGS] both count as the Settings section.
bool IsSettingsSection(const std::string& name) {
    return QString::fromStdString(name).compare(QLatin1String(kSettingsSection),
                                                Qt::CaseInsensitive) == 0;
}

/// The product keys the server window writes ("BuildPath", "ProductName"): no listener, and
/// kept as they are when the store is rewritten.
const char kProductSection[] = "Product";

bool IsProductSection(const std::string& name) {
    return QString::fromStdString(name).compare(QLatin1String(kProductSection),
                                                Qt::CaseInsensitive) == 0;
}

/// Reads the values of one section of the store.
class SectionReader {
public:
    SectionReader(const IniFile& ini, std::string section)
        : ini_(ini), section_(std::move(section)),
          file_(QFileInfo(QString::fromStdString(ini.path())).fileName()) {}

    // A missing key gives the fallback, but a present value that does not parse throws. For
    // example, Timeout=abc in [1024] gives: fleetserver.ini, section [1024]: Timeout is "abc", not
    // an integer.
    int integer(const char* key, int fallback) const {
        if (!ini_.contains(section_, key)) return fallback;
        const std::string text = ini_.value(section_, key);
        bool ok = false;
        const int value = QString::fromStdString(text).toInt(&ok);
        if (!ok)
            throw SettingsError(QStringLiteral("%1, section [%2]: %3 is \"%4\", not an integer")
                                    .arg(file_, QString::fromStdString(section_),
                                         QLatin1String(key), QString::fromStdString(text)));
        return value;
    }
    bool flag(const char* key, bool fallback) const {
        if (!ini_.contains(section_, key)) return fallback;
        // The value is lowercased first, so TRUE and False are accepted; any other word, such as
        // yes, throws.
        const QString text = QString::fromStdString(ini_.value(section_, key)).toLower();
        if (text == QLatin1String("1") || text == QLatin1String("true")) return true;
        if (text == QLatin1String("0") || text == QLatin1String("false")) return false;
        throw SettingsError(
            QStringLiteral("%1, section [%2]: %3 is \"%4\", not 0 or 1")
                .arg(file_, QString::fromStdString(section_), QLatin1String(key), text));
    }
    QString text(const char* key) const {
        return QString::fromStdString(ini_.value(section_, key));
    }
    /// The section's listener, its port given by the caller.
    TSocketSettings listener(int port) const {
        TSocketSettings s;
        // The port comes from the section name, so a Port key written inside a port section is
        // never read.
        s.Port = port;
        s.ThreadCacheSize = integer("ThreadCacheSize", s.ThreadCacheSize);
        s.InterceptGUID = text("InterceptGUID");
        s.Timeout = integer("Timeout", s.Timeout);
        // Its fallback is 0 rather than the member default, meaning the minutes in Timeout apply.
        s.TimeoutSeconds = integer("TimeoutSeconds", 0);
        try {
            // This check includes the port, so a section named [40000] or [0] is refused here. The
            // message is rethrown with the file and section in front.
            ValidateSocketSettings(s);
        } catch (const SettingsError& e) {
            throw SettingsError(
                QStringLiteral("%1, section [%2]: %3")
                    .arg(file_, QString::fromStdString(section_), QString::fromUtf8(e.what())));
        }
        return s;
    }
    const QString& file() const { return file_; }

private:
    const IniFile& ini_;
    std::string section_;
    QString file_;
};

} // namespace

std::chrono::milliseconds TSocketSettings::inactivityLimit() const {
    // TimeoutSeconds=5 gives 5000 ms whatever Timeout says. Otherwise Timeout 240 gives 14,400,000
    // ms, and Timeout 0 gives zero, meaning never.
    if (TimeoutSeconds > 0) return std::chrono::seconds(TimeoutSeconds);
    return std::chrono::minutes(Timeout);
}

void ValidateSocketSettings(const TSocketSettings& s, bool checkPort) {
    if (checkPort && (s.Port < 1 || s.Port > kMaxPort))
        throw SettingsError(QStringLiteral("port %1 is outside 1 to %2").arg(s.Port).arg(kMaxPort));
    if (s.ThreadCacheSize < 0 || s.ThreadCacheSize > kMaxThreadCacheSize)
        throw SettingsError(QStringLiteral("ThreadCacheSize %1 of port %2 is outside 0 to %3")
                                .arg(s.ThreadCacheSize)
                                .arg(s.Port)
                                .arg(kMaxThreadCacheSize));
    // The limit is exclusive: 1439 minutes passes, but 1440 is refused.
    if (s.Timeout < 0 || s.Timeout >= kTimeoutLimitMinutes)
        throw SettingsError(QStringLiteral("Timeout %1 of port %2 is refused: the inactivity "
                                           "time-out is given in minutes and must be below "
                                           "%3 (one day); 0 means never")
                                .arg(s.Timeout)
                                .arg(s.Port)
                                .arg(kTimeoutLimitMinutes));
    if (s.TimeoutSeconds < 0)
        throw SettingsError(QStringLiteral("TimeoutSeconds %1 of port %2 is negative")
                                .arg(s.TimeoutSeconds)
                                .arg(s.Port));
}

ListenerStore LoadListenerStore(const std::string& path) {
    IniFile ini;
    try {
        ini.load(path);
    } catch (const std::exception& e) {
        // Any failure to load becomes a SettingsError, so callers catch a single type.
        throw SettingsError(QString::fromUtf8(e.what()));
    }
    ListenerStore store;
    std::string settingsName = kSettingsSection;
    std::vector<std::string> sections = ini.sectionNames();
    // The Product section is removed before counting, so it neither becomes a port nor pushes a
    // one-port file into the several-section branch.
    std::erase_if(sections, IsProductSection);
    for (const std::string& name : sections)
        if (IsSettingsSection(name)) settingsName = name;
    const SectionReader settings(ini, settingsName);

    // With zero or one section, the single listener is read from Settings. [Settings] with
    // Port=3050 gives one listener on 3050; an empty file gives port 211 with default values.
    if (sections.size() < 2) {
        const int port = settings.integer("Port", kDefaultPort);
        store.ports.push_back(settings.listener(port));
    } else {
        // With two or more sections, every other section must be named by an integer, and the
        // trimmed name [ 1024 ] gives port 1024. Here any Port key in Settings is ignored.
        for (const std::string& name : sections) {
            if (IsSettingsSection(name)) continue;
            bool ok = false;
            const int port = QString::fromStdString(name).trimmed().toInt(&ok);
            if (!ok)
                throw SettingsError(QStringLiteral("%1: section [%2] is neither a port number "
                                                   "nor [Settings]")
                                        .arg(settings.file(), QString::fromStdString(name)));
            store.ports.push_back(SectionReader(ini, name).listener(port));
        }
    }
    store.ShowHost = settings.flag("ShowHost", false);
    store.RegisteredOnly = settings.flag("RegisteredOnly", true);
    ServerLimits& l = store.limits;
    // Each limit starts from its ServerLimits default and must reach its lower bound. For example,
    // MaxConnections=0 throws "is below 1", while SignInSeconds=0 is accepted.
    const auto count = [&](const char* key, int& value, int least) {
        value = settings.integer(key, value);
        if (value < least)
            throw SettingsError(QStringLiteral("%1, section [Settings]: %2 %3 is below %4")
                                    .arg(settings.file(), QLatin1String(key))
                                    .arg(value)
                                    .arg(least));
    };
    count("MaxConnections", l.MaxConnections, 1);
    count("MaxConnectionsPerAddress", l.MaxConnectionsPerAddress, 1);
    count("MaxUnsignedConnections", l.MaxUnsignedConnections, 1);
    count("MaxUnsignedPerAddress", l.MaxUnsignedPerAddress, 1);
    count("SignInSeconds", l.SignInSeconds, 0);
    count("FrameSeconds", l.FrameSeconds, 0);
    count("QuerySeconds", l.QuerySeconds, 0);
    count("HeavyReads", l.HeavyReads, 1);
    count("SignInDelayMs", l.SignInDelayMs, 0);
    count("SignInMaxDelaySeconds", l.SignInMaxDelaySeconds, 0);
    count("SignInNameFailures", l.SignInNameFailures, 1);
    count("SignInAddressFailures", l.SignInAddressFailures, 1);
    count("SignInLockMinutes", l.SignInLockMinutes, 0);
    store.tls.Tls = settings.flag("Tls", store.tls.Tls);
    store.tls.PlainLoopback = settings.flag("PlainLoopback", store.tls.PlainLoopback);
    // The file paths are trimmed, so stray spaces around a path in the file do not become part of
    // it.
    store.tls.CertificateFile = settings.text("CertificateFile").trimmed();
    store.tls.KeyFile = settings.text("KeyFile").trimmed();
    return store;
}

void SaveListenerStore(const std::string& path, const ListenerStore& store) {
    IniFile ini; // the store is rewritten whole, but for the product keys
    try {
        const IniFile old(path);
        // Only the Product keys are copied from the old file; every other section is written fresh
        // below.
        for (const std::string& key : old.keyNames(kProductSection))
            ini.setValue(kProductSection, key, old.value(kProductSection, key));
    } catch (const std::exception&) {
        // An unreadable old store has no product keys to keep.
    }
    for (const TSocketSettings& s : store.ports) {
        const std::string section = std::to_string(s.Port);
        // The Port key is written for readers of the file, although loading takes the port from
        // the section name.
        ini.setValue(section, "Port", std::to_string(s.Port));
        ini.setValue(section, "ThreadCacheSize", std::to_string(s.ThreadCacheSize));
        ini.setValue(section, "InterceptGUID", s.InterceptGUID.toStdString());
        ini.setValue(section, "Timeout", std::to_string(s.Timeout));
        // TimeoutSeconds is only written when set, so stores that never used it do not gain the
        // key.
        if (s.TimeoutSeconds > 0)
            ini.setValue(section, "TimeoutSeconds", std::to_string(s.TimeoutSeconds));
    }
    // Settings gets no Port key, and it follows the port sections. A store with the single port
    // 211 is therefore saved as [211] plus [Settings]: two sections, which reload through the
    // per-port branch as port 211.
    ini.setValue(kSettingsSection, "ShowHost", store.ShowHost ? "1" : "0");
    ini.setValue(kSettingsSection, "RegisteredOnly", store.RegisteredOnly ? "1" : "0");
    const ServerLimits& l = store.limits;
    for (const auto& [key, value] :
         {std::pair{"MaxConnections", l.MaxConnections},
          std::pair{"MaxConnectionsPerAddress", l.MaxConnectionsPerAddress},
          std::pair{"MaxUnsignedConnections", l.MaxUnsignedConnections},
          std::pair{"MaxUnsignedPerAddress", l.MaxUnsignedPerAddress},
          std::pair{"SignInSeconds", l.SignInSeconds}, std::pair{"FrameSeconds", l.FrameSeconds},
          std::pair{"QuerySeconds", l.QuerySeconds}, std::pair{"HeavyReads", l.HeavyReads},
          std::pair{"SignInDelayMs", l.SignInDelayMs},
          std::pair{"SignInMaxDelaySeconds", l.SignInMaxDelaySeconds},
          std::pair{"SignInNameFailures", l.SignInNameFailures},
          std::pair{"SignInAddressFailures", l.SignInAddressFailures},
          std::pair{"SignInLockMinutes", l.SignInLockMinutes}})
        ini.setValue(kSettingsSection, key, std::to_string(value));
    ini.setValue(kSettingsSection, "Tls", store.tls.Tls ? "1" : "0");
    ini.setValue(kSettingsSection, "PlainLoopback", store.tls.PlainLoopback ? "1" : "0");
    ini.setValue(kSettingsSection, "CertificateFile", store.tls.CertificateFile.toStdString());
    ini.setValue(kSettingsSection, "KeyFile", store.tls.KeyFile.toStdString());
    // Nothing here catches a failure of save; it reaches the caller.
    ini.save(path);
}

} // namespace fleet::host
