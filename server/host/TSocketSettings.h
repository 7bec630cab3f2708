#pragma once
// The listener settings store: fleetserver.ini in the server's home folder, one section per
// port (named by the port number) with "Port", "ThreadCacheSize", "InterceptGUID" and
// "Timeout", and the section "Settings" with the window-wide flags "ShowHost" and
// "RegisteredOnly" (and, in a store the server never wrote, "Port" of the single default
// listener).
//
// The section "Product" holds the product keys of the server window ("BuildPath",
// "ProductName"); it makes no listener and survives the store's rewrites.
//
// One key of our own: "TimeoutSeconds" in a port section, when above 0, replaces "Timeout"
// by that many seconds. It exists for tests of the inactivity time-out; the server never
// writes it unless it was set. "Timeout" keeps its meaning (minutes of silence of a
// connection, 0 = never); connections that have not signed in have a limit of their own.
//
// Keys of our own in "Settings", the limits of the whole server (ServerLimits):
// MaxConnections, MaxConnectionsPerAddress, MaxUnsignedConnections,
// MaxUnsignedPerAddress, SignInSeconds (silence allowed before sign-in), FrameSeconds (from
// a request's first byte to its last), QuerySeconds (the time budget of one statement),
// HeavyReads (client reads that run at once), and the sign-in throttle: SignInDelayMs (the
// wait after a first failure, doubling up to SignInMaxDelaySeconds), SignInNameFailures and
// SignInAddressFailures (failures that lock a login name or an address) and
// SignInLockMinutes.

#include <QString>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace fleet::host {

/// A settings value the server refuses; the message names the file, section and value.
class SettingsError : public std::runtime_error {
public:
    explicit SettingsError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

inline constexpr int kDefaultPort = 211;
inline constexpr int kMaxPort = 32767;
inline constexpr int kMaxThreadCacheSize = 1000;
/// The time-out is kept as a time of day (hours and minutes), so it must stay below a day.
inline constexpr int kTimeoutLimitMinutes = 1440;

/// One listener's settings.
struct TSocketSettings {
    int Port = kDefaultPort;
    int ThreadCacheSize = 10;
    QString InterceptGUID;
    // Minutes of silence before a connection is closed; 0 = never. Half a working day: a
    // client whose connection was closed while idle connects and signs in again by itself.
    int Timeout = 240;
    int TimeoutSeconds = 0; // test override in seconds; 0 = use Timeout

    /// The inactivity limit the connections get; zero = never.
    std::chrono::milliseconds inactivityLimit() const;
    bool operator==(const TSocketSettings&) const = default;
};

/// The server-wide limits, sized for an office of 300 clients with room to spare: a client
/// holds one connection, a terminal server one per user.
struct ServerLimits {
    int MaxConnections = 1000;
    int MaxConnectionsPerAddress = 64;
    int MaxUnsignedConnections = 100;
    int MaxUnsignedPerAddress = 10;
    int SignInSeconds = 300; // 0 = the port's Timeout
    int FrameSeconds = 60;   // 0 = none
    int QuerySeconds = 30;   // 0 = none
    int HeavyReads = 8;      // client statements running at once; the others wait their turn
    int SignInDelayMs = 250; // 0 = no wait
    int SignInMaxDelaySeconds = 8;
    int SignInNameFailures = 10;
    int SignInAddressFailures = 30;
    int SignInLockMinutes = 5; // 0 = no lock
    bool operator==(const ServerLimits&) const = default;
};

/// TLS of every port, keys of our own in "Settings". On by default: the wire carries
/// password digests that work as credentials, and a certificate made on the first start
/// costs the office nothing to set up.
struct TlsSettings {
    bool Tls = true;           // clients may use TLS; plain TCP only as PlainLoopback allows
    bool PlainLoopback = true; // plain TCP from this machine (set 0 behind a local proxy)
    QString CertificateFile;   // PEM; "" = tls/server.crt in the home folder, made when missing
    QString KeyFile;           // PEM, unencrypted; "" = tls/server.key beside it
    bool operator==(const TlsSettings&) const = default;
};

/// Everything the store holds.
struct ListenerStore {
    std::vector<TSocketSettings> ports; // in the order of their sections
    bool ShowHost = false;
    bool RegisteredOnly = true;
    ServerLimits limits;
    TlsSettings tls;
};

/// Refuses values outside the ranges of the port page (port 1 to 32767, thread cache 0 to
/// 1000, time-out 0 up to but not including 1440 minutes). `checkPort` false leaves the
/// port to the caller.
void ValidateSocketSettings(const TSocketSettings& settings, bool checkPort = true);

/// Loads the listeners: fewer than two sections give the single listener of "Settings"
/// (port 211 by default); otherwise one listener per section other than "Settings" (any
/// case), its port being the section name. A missing file is an empty store. Throws
/// SettingsError for values that are not integers or out of range.
ListenerStore LoadListenerStore(const std::string& path);

/// Replaces the whole store: one section per listener, named by its port, then "Settings".
void SaveListenerStore(const std::string& path, const ListenerStore& store);

} // namespace fleet::host
