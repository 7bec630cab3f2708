// The listener settings store (fleetserver.ini): which listeners a store gives, which values
// it refuses, and that saving replaces it whole.

#include "IniFile.h"
#include "TSocketSettings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

using namespace fleet;
using namespace fleet::host;

namespace {

// Each test has its own temporary folder. `load` overwrites fleetserver.ini with `text` and parses
// it. The ofstream is a temporary, so it is flushed and closed at the end of that statement,
// before LoadListenerStore reads the file.
struct Store : ::testing::Test {
    QTemporaryDir dir;
    std::string path = dir.filePath(QStringLiteral("fleetserver.ini")).toStdString();
    ListenerStore load(const std::string& text) {
        std::ofstream(path) << text;
        return LoadListenerStore(path);
    }
};

// Builds an expected listener. Unless given, Timeout is the default of a freshly built
// TSocketSettings and InterceptGUID is empty.
TSocketSettings Listener(int port, int cache = 10, const char* guid = "",
                         int timeout = TSocketSettings().Timeout) {
    TSocketSettings s;
    s.Port = port;
    s.ThreadCacheSize = cache;
    s.InterceptGUID = QString::fromUtf8(guid);
    s.Timeout = timeout;
    return s;
}

// The ports are compared as a vector, so their order counts as well as their values.
TEST_F(Store, SectionsGiveTheListeners) {
    const struct {
        const char* what;
        std::string text;
        std::vector<TSocketSettings> ports;
    } cases[] = {
        {"empty store", "", {Listener(211)}},
        {"only Settings",
         "[Settings]\nPort=300\nThreadCacheSize=5\nTimeout=30\n",
         {Listener(300, 5, "", 30)}},
        {"Settings and one port: the section name is the port",
         "[Settings]\nShowHost=1\n[400]\nPort=999\nThreadCacheSize=3\nTimeout=30\n",
         {Listener(400, 3, "", 30)}},
        {"several ports, Settings in any case",
         "[500]\nTimeout=1439\n[settings]\nRegisteredOnly=0\n[600]\nInterceptGUID={AB-12}\n",
         {Listener(500, 10, "", 1439), Listener(600, 10, "{AB-12}")}},
        {"a single port section counts as fewer than two sections",
         "[700]\nTimeout=5\n",
         {Listener(211)}},
        {"the product keys are no listener and not counted",
         "[Settings]\nPort=300\n[Product]\nProductName=x\n",
         {Listener(300)}},
        {"the product keys beside Settings and one port",
         "[product]\nBuildPath=/opt\n[Settings]\n[400]\nTimeout=30\n",
         {Listener(400, 10, "", 30)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(load(c.text).ports, c.ports) << c.what;
}

TEST_F(Store, FlagsDefaultAndRead) {
    ListenerStore empty = load("");
    EXPECT_FALSE(empty.ShowHost);
    EXPECT_TRUE(empty.RegisteredOnly);
    ListenerStore set = load("[Settings]\nShowHost=1\nRegisteredOnly=0\n");
    EXPECT_TRUE(set.ShowHost);
    EXPECT_FALSE(set.RegisteredOnly);
}

// Each text must throw a SettingsError whose message contains the given substring; a load that
// returns records a failure instead. Refused here: Timeout of 1440 or above or below 0, a
// non-number, ThreadCacheSize 1001, port 40000, Port=0, a section name that is not a number, and a
// non-boolean ShowHost.
TEST_F(Store, RefusesValuesOutsideTheirRangesWithAMessageNamingThem) {
    const struct {
        std::string text;
        const char* inMessage;
    } cases[] = {
        {"[Settings]\nTimeout=1440\n", "1440"},
        {"[211]\nTimeout=32767\n[Settings]\n", "must be below 1440"},
        {"[211]\nTimeout=-1\n[Settings]\n", "Timeout -1"},
        {"[211]\nTimeout=half an hour\n[Settings]\n", "not an integer"},
        {"[211]\nThreadCacheSize=1001\n[Settings]\n", "ThreadCacheSize"},
        {"[40000]\n[Settings]\n", "40000"},
        {"[Settings]\nPort=0\n", "port 0"},
        {"[ports]\n[Settings]\n", "[ports]"},
        {"[Settings]\nShowHost=maybe\n", "ShowHost"},
    };
    for (const auto& c : cases) {
        try {
            load(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(c.inMessage), std::string::npos)
                << e.what() << " for " << c.text;
        }
    }
}

// TimeoutSeconds, once set, replaces the minutes. Timeout 0 gives a zero limit, meaning never, and
// an empty store gives four hours.
TEST_F(Store, InactivityLimitInMinutesOrTheTestOverrideInSeconds) {
    TSocketSettings s = Listener(211, 10, "", 30);
    EXPECT_EQ(s.inactivityLimit(), std::chrono::minutes(30));
    s.TimeoutSeconds = 2;
    EXPECT_EQ(s.inactivityLimit(), std::chrono::seconds(2));
    EXPECT_EQ(Listener(211, 10, "", 0).inactivityLimit().count(), 0) << "0 = never";
    EXPECT_EQ(load("").ports[0].inactivityLimit(), std::chrono::hours(4)) << "the default";
    EXPECT_EQ(load("[211]\nTimeoutSeconds=3\n[Settings]\n").ports[0].inactivityLimit(),
              std::chrono::seconds(3));
}

// The previous file held sections 999 and 998 and a comment. After the save only 211, 212 and
// Settings remain, in that order, and the Port key is gone.
TEST_F(Store, SavingReplacesEverySectionAndLoadsBack) {
    load("[999]\nTimeout=10\n[998]\n[Settings]\nPort=5\n; a comment\n");
    ListenerStore store;
    store.ports = {Listener(211, 0, "{X}", 60), Listener(212, 1000)};
    store.ShowHost = true;
    store.RegisteredOnly = false;
    SaveListenerStore(path, store);

    const ListenerStore back = LoadListenerStore(path);
    EXPECT_EQ(back.ports, store.ports);
    EXPECT_TRUE(back.ShowHost);
    EXPECT_FALSE(back.RegisteredOnly);
    IniFile ini(path);
    EXPECT_EQ(ini.sectionNames(), (std::vector<std::string>{"211", "212", "Settings"}));
    EXPECT_FALSE(ini.contains("Settings", "Port")) << "only a store never written has it";
}

// The [Product] keys survive a save that rewrites the listeners.
TEST_F(Store, SavingKeepsTheProductKeys) {
    load("[Product]\nBuildPath=/usr/bin\nProductName=远驰应用服务器\n[Settings]\n");
    ListenerStore store;
    store.ports = {Listener(211)};
    SaveListenerStore(path, store);
    const IniFile ini(path);
    EXPECT_EQ(ini.value("Product", "BuildPath"), "/usr/bin");
    EXPECT_EQ(ini.value("Product", "ProductName"), "远驰应用服务器");
    EXPECT_EQ(LoadListenerStore(path).ports, store.ports);
}

// Keys absent from the text keep their ServerLimits defaults. The store then survives a save and
// load, and each wrong text is either below its least value or not an integer.
TEST_F(Store, ServerLimitsLoadWithDefaultsSaveBackAndRefuseValuesBelowTheirLeast) {
    EXPECT_EQ(load("").limits, ServerLimits()) << "defaults";
    ListenerStore store = load("[Settings]\nMaxConnections=7\nMaxUnsignedPerAddress=2\n"
                               "SignInSeconds=0\nQuerySeconds=5\nHeavyReads=2\nSignInDelayMs=0\n"
                               "SignInNameFailures=3\nSignInLockMinutes=0\n");
    EXPECT_EQ(store.limits.HeavyReads, 2);
    EXPECT_EQ(store.limits.SignInDelayMs, 0);
    EXPECT_EQ(store.limits.SignInNameFailures, 3);
    EXPECT_EQ(store.limits.SignInLockMinutes, 0);
    EXPECT_EQ(store.limits.SignInAddressFailures, ServerLimits().SignInAddressFailures);
    EXPECT_EQ(store.limits.MaxConnections, 7);
    EXPECT_EQ(store.limits.MaxUnsignedPerAddress, 2);
    EXPECT_EQ(store.limits.SignInSeconds, 0);
    EXPECT_EQ(store.limits.QuerySeconds, 5);
    EXPECT_EQ(store.limits.FrameSeconds, ServerLimits().FrameSeconds);
    SaveListenerStore(path, store);
    EXPECT_EQ(LoadListenerStore(path).limits, store.limits);
    for (const char* wrong :
         {"[Settings]\nMaxConnections=0\n", "[Settings]\nFrameSeconds=-1\n",
          "[Settings]\nMaxUnsignedPerAddress=x\n", "[Settings]\nHeavyReads=0\n",
          "[Settings]\nSignInNameFailures=0\n", "[Settings]\nSignInLockMinutes=-1\n"})
        EXPECT_THROW(load(wrong), SettingsError) << wrong;
}

} // namespace

namespace {

// CertificateFile is read without its surrounding spaces, and "yes" is not accepted for Tls.
TEST_F(Store, TlsIsOnByDefaultAndItsKeysSaveBackOrAreRefused) {
    EXPECT_EQ(load("").tls, TlsSettings()) << "defaults";
    EXPECT_TRUE(TlsSettings().Tls);
    EXPECT_TRUE(TlsSettings().PlainLoopback);
    ListenerStore store =
        load("[Settings]\nTls=0\nPlainLoopback=0\nCertificateFile= /etc/fleet/a.crt "
             "\nKeyFile=/etc/fleet/a.key\n");
    EXPECT_FALSE(store.tls.Tls);
    EXPECT_FALSE(store.tls.PlainLoopback);
    EXPECT_EQ(store.tls.CertificateFile, QStringLiteral("/etc/fleet/a.crt"));
    SaveListenerStore(path, store);
    EXPECT_EQ(LoadListenerStore(path).tls, store.tls);
    EXPECT_THROW(load("[Settings]\nTls=yes\n"), SettingsError);
}

} // namespace
