// fleetbench: load on a running fleetserver over TCP, through the client API.
//
//  1. Mixed load: N clients sign in as a client does (operation 1) and share a fixed number
//     of requests: business date (op 100), a count (op 6), a ResultData list and a
//     dictionary write (op 10 through "prTCodeAdd"). Throughput and p50/p99 latency per
//     kind, errors per kind.
//  2. Writes: the same dictionary writes through the server (one client, then every
//     client at once) against the same inserts made directly on the engine, one
//     transaction each, with the server's durability: every write on disk before it counts
//     (SQLite: WAL with synchronous FULL, in the same folder; the server shares one sync
//     of the WAL among the commits of its sessions that end at the same time).
//  3. Idle connections: K connections held, each having made one request; the server's
//     resident memory before, with them, and after they closed.
//  --unsigned-open N holds N connections that never sign in during the mixed load;
//  --large-frames times frames of 1 to 60 MiB instead.
//  4. --dispatch instead: dispatch-and-return cycles (op 65, then op 68 closing the order)
//     of every client on a vehicle of its own, beside plain record writes (op 10) by the
//     same clients; throughput and p50/p99 of each and the cost of a cycle in writes.
//  5. --board instead: the status board's refresh (prTCarStatus_Sel over ResultData, every
//     tab of all vehicles) by every client every --refresh seconds on --vehicles vehicles
//     for --seconds; the server's CPU share over that time and p50/p99 of a refresh.
//  --tls: every connection uses TLS (the server's certificate pinned by this run), and a
//     first phase compares plain TCP and TLS on the same server: connection set-up, the
//     round trip of a small request, and a 30 MiB frame there and back.
//  6. --big-answers instead: the server's peak resident memory while it answers (or refuses)
//     large ResultData selects: a 900 MB blob, four of them at once, 8 million rows and a
//     50 MiB answer under the frame limit; after each, a small select shows it still serves.
//  --servers N --postgres CONNINFO: N fleetserver processes on one new PostgreSQL database,
//     the clients spread over them in turn; CONNINFO as libpq's ("host=... port=...
//     user=..."), the role connecting without a password.
//
// By default it starts its own fleetserver on a temporary home folder (embedded database)
// on a free loopback port; --server HOST:PORT --pid PID measures a running one instead.
// Every loop is bounded by its request count and by --max-seconds.

#include "Database.h"
#include "Migrations.h"
#include "PasswordDigest.h"
#include "RpcClient.h"
#include "ServerTrust.h"
#include "UnSetData.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace fleet;
using Clock = std::chrono::steady_clock;

namespace {

// Drives a fleetserver from outside. main turns the options into a Config, sets the single
// deadline gDeadline and starts one or several servers (or takes --server and --pid). It then runs
// one phase and, unless that phase set writes and idle to zero, the write comparison and the idle
// connections. Each thread opens its own RpcClient through Connect and SignIn, counts itself in
// `ready`, and waits for `go`, so timers start only after every connection is made. Memory and CPU
// figures are read from /proc for the server's pid. Kind indexes the mixed load's request types,
// and the mix weights repeat them in a pattern.
enum Kind { Date, Count, List, Write, KindCount };
// Indexed by Kind. main swaps the Write entry when --write-via op5 is given, so the array of
// pointers is not const.
const char* kKindNames[KindCount] = {"business date (op 100)", "count (op 6)", "ResultData list",
                                     "dictionary write (op 10)"};

// The rows the list and the count read: a fixed set, so that their cost does not grow with
// the writes of the run.
const char kListSql[] = "select ZDCode as 编号, LB, ZDMC as 名称, ZJM from TCode "
                        "where LB = 'BLIST' order by ZDCode";
// Operation 6 answers with the row count in op, which RunOne compares with kListRows.
const char kCountSql[] = "select * from TCode where LB = 'BLIST'";
// Prepare writes exactly this many BLIST rows (L0 to L19), and RunOne requires both the count and
// the list to equal it. Changing one without the other turns every count and list request into an
// error.
constexpr int kListRows = 20;

// Filled by main from the options. port and serverPid come from StartServer, or from --server and
// --pid. The struct is copied for each started server and for each pass of TlsCost.
struct Config {
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 0;
    // Stays 0 when --server is given without --pid. /proc has no entry for pid 0, so every memory
    // and CPU figure then comes back as -1 and prints as "?".
    qint64 serverPid = 0;
    int clients = 50;
    long requests = 100000;
    // Weights in the order Date, Count, List, Write. A weight of 2 puts that kind twice in the
    // repeating pattern, and all zeros make MixedLoad and Soak return at once.
    std::array<int, KindCount> mix{1, 1, 1, 1};
    // Split into three rounds by WriteComparison; in --dispatch it is the total spread over the
    // clients.
    int writes = 2000;
    int idle = 500;
    int unsignedOpen = 0;      // connections that never sign in, open during the mixed load
    bool idleSignedIn = false; // the idle connections sign in first
    // Becomes gDeadline, one point in time for the whole run rather than a budget per phase.
    int maxSeconds = 1200;
    QString user = QStringLiteral("admin");
    // Empty by default; SignIn sends only its digest.
    QString password;
    std::shared_ptr<const rpc::ServerTrust> trust; // TLS when set
    // Empty when one server runs; Connect then always uses `port`.
    std::vector<quint16> ports;                    // several servers: clients take turns
};

// Set once in main before the server starts. Every bounded loop checks it, so once it has passed,
// later phases run no iterations.
Clock::time_point gDeadline;

bool PastDeadline() {
    return Clock::now() > gDeadline;
}

/// Resident memory of a process in KiB (VmRSS), or -1.
long ResidentKiB(qint64 pid) {
    // Reads the status line "VmRSS:   123456 kB": mid(6) drops the label, trimming and splitting
    // on spaces leave "123456" first. It returns -1 if the file cannot be opened or has no such
    // line.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

/// CPU time a process has used in seconds (user and system), or -1.
double CpuSeconds(qint64 pid) {
    // Field 2 of stat, the command name in parentheses, may contain spaces, so parsing starts
    // after the last ')'.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command name (which may hold spaces and ends at the last ')').
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    // Ticks over ticks per second: 250 + 50 ticks at 100 per second give 3.0 s.
    return (fields[11].toDouble() + fields[12].toDouble()) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

// 153600 KiB prints as "150.0 MiB"; the -1 of a failed read prints as "?".
QString MiB(long kib) {
    return kib < 0 ? QStringLiteral("?")
                   : QString::number(kib / 1024.0, 'f', 1) + QStringLiteral(" MiB");
}

// Operation 1 carries the login record (name and password digest) in `list` and the client's
// details in `ms`. Anything other than op 1 in the answer throws with the server's message, which
// callers treat as a failed sign-in.
void SignIn(rpc::RpcClient& client, const Config& config) {
    Record login(TLoginRec);
    login.setText("ZYName", config.user.toStdString());
    login.setText("Pass", PasswordDigest(config.password.toStdString()));
    Record info(TClientInfoRec);
    info.setText("ComputerName", "fleetbench");
    info.setText("ComputerIP", "127.0.0.1");
    info.setText("Version", "bench");
    Variant op(1), list, ms;
    RecordToVariant(login, list);
    RecordToVariant(info, ms);
    client.setData(op, list, ms);
    if (op.toInt() != 1) throw std::runtime_error("sign-in refused: " + ms.toText());
}

void Connect(rpc::RpcClient& client, const Config& config) {
    // Static and atomic, so concurrent Connect calls from many threads each take a distinct turn.
    // With ports {a, b, c}, successive connections go to a, b, c, a, and so on, across every phase
    // of the run.
    static std::atomic<unsigned> turn{0};
    const quint16 port =
        config.ports.empty() ? config.port : config.ports[turn++ % config.ports.size()];
    // A null trust (TlsCost's plain pass) is passed as well, so the same Config type serves both
    // plain TCP and TLS.
    client.setTrust(config.trust);
    client.connectTo(config.host, port, 10000);
    client.setCallTimeout(120000);
}

/// The same row written by operation 5, a free insert statement (autocommit: one
/// transaction), for servers that do not have "prTCodeAdd" yet.
std::string InsertCode(rpc::RpcClient& client, const std::string& code,
                       const std::string& category) {
    // Builds the insert text by concatenation and writes the same four columns and values as
    // WriteCode's record. Operation 5 answers 1 on success; anything else returns the server's
    // message.
    Variant op(5),
        list{"insert into TCode (ZDCode, LB, ZDMC, ZJM) values ('" + code + "', '" + category +
             "', '压测" + code + "', 'YC')"},
        ms;
    client.setData(op, list, ms);
    if (op.toInt() != 1) return "refused: " + ms.toText();
    return {};
}

// op 5 with an insert instead of op 10 (--write-via op5).
bool gWriteByStatement = false;

/// One dictionary write; answers the error, empty on success.
std::string WriteCode(rpc::RpcClient& client, const std::string& code,
                      const std::string& category) {
    // The op 5 route is taken before any record is built.
    if (gWriteByStatement) return InsertCode(client, code, category);
    Record rec(TCodeRec);
    // OPZT 1 marks the record for operation 10.
    rec.setInt("OPZT", 1);
    rec.setText("ZDCode", code);
    rec.setText("LB", category);
    rec.setText("ZDMC", "压测" + code);
    rec.setText("ZJM", "YC");
    Variant op(10), list, ms;
    RecordToVariant(rec, list);
    client.setData(op, list, ms);
    // Only an op text of "-1" is a refusal; any other answer counts as success.
    if (op.toText() == "-1") return "refused: " + ms.toText();
    return {};
}

/// One request of a kind; answers the error, empty on success.
std::string RunOne(rpc::RpcClient& client, Kind kind, long index) {
    // Each case checks the shape of the answer as well as the status, so a wrong answer counts as
    // an error just as a refusal does.
    switch (kind) {
    case Date: {
        // `ms` goes out as an empty text. Success means op comes back as 100 and the list text is
        // exactly 10 characters long.
        Variant op(100), list, ms{std::string()};
        client.setData(op, list, ms);
        if (op.toInt() != 100 || list.toText().size() != 10) return "no date: " + ms.toText();
        return {};
    }
    case Count: {
        Variant op(6), list{std::string(kCountSql)}, ms;
        client.setData(op, list, ms);
        if (op.toInt() != kListRows) return "count " + op.toText() + ": " + ms.toText();
        return {};
    }
    case List: {
        // resultData is called with op 0; success is op 1 with exactly kListRows rows.
        Variant op(0), sql{std::string(kListSql)};
        rpc::DataPacket packet;
        client.resultData(op, sql, &packet);
        if (op.toInt() != 1 || packet.rows.size() != kListRows)
            return "list answered " + op.toText() + " with " + std::to_string(packet.rows.size()) +
                   " rows";
        return {};
    }
    case Write:
        // `index` comes from a counter shared by all threads, so each write in a run carries a
        // different code, M0, M1 and so on.
        return WriteCode(client, "M" + std::to_string(index), "BENCH");
    default:
        return "unknown kind";
    }
}

// `micros` holds the latency of every request of the kind, failed ones included, so
// `micros.size()` is the request count. `errors` counts failures and `firstError` keeps the text
// of the first.
struct KindStats {
    std::vector<float> micros;
    long errors = 0;
    std::string firstError;
};

// Rank rounded to the nearest element: 200 latencies at p 0.99 give 0.99 × 199 + 0.5 = 197.51, so
// index 197. nth_element reorders `v` in part, which is why it is not const. The result is divided
// by 1000 to go from microseconds to milliseconds, and an empty vector gives 0.
double Percentile(std::vector<float>& v, double p) {
    if (v.empty()) return 0;
    const std::size_t at =
        std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
    return v[at] / 1000.0;
}

void MixedLoad(const Config& config) {
    // A mix of 2,1,0,1 gives the pattern Date, Date, Count, Write, and request i runs pattern[i %
    // 4].
    std::vector<Kind> pattern;
    for (int k = 0; k < KindCount; ++k)
        for (int i = 0; i < config.mix[static_cast<std::size_t>(k)]; ++i)
            pattern.push_back(static_cast<Kind>(k));
    if (pattern.empty()) return;

    // A shared ticket counter. Clients take the next index as they become free, so `requests` is
    // split by speed rather than evenly, and the loop stops at the first index at or past it.
    std::atomic<long> next{0};
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::mutex merge;
    std::array<KindStats, KindCount> total;
    // Both are changed only under `merge`.
    long transportFailures = 0;
    std::string firstTransport;

    // Each thread records into its own `mine` and merges under the lock once at the end, so the
    // timed loop takes no lock.
    const auto clientBody = [&](int) {
        std::array<KindStats, KindCount> mine;
        rpc::RpcClient client;
        std::string failure;
        // A client that cannot connect or sign in still counts itself ready below, so the main
        // thread's wait ends. Its non-empty `failure` then skips the request loop.
        try {
            Connect(client, config);
            SignIn(client, config);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        ++ready;
        // Spins until every client is connected, so all start together.
        while (!go)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        while (failure.empty() && !PastDeadline()) {
            const long index = next++;
            if (index >= config.requests) break;
            const Kind kind = pattern[static_cast<std::size_t>(index) % pattern.size()];
            const auto start = Clock::now();
            std::string error;
            try {
                error = RunOne(client, kind, index);
            } catch (const rpc::RpcError& e) {
                error = e.what();
                if (e.isTransport()) failure = error;
            }
            // Measured for failed requests too, so the percentiles include their time.
            const auto micros =
                std::chrono::duration<float, std::micro>(Clock::now() - start).count();
            KindStats& s = mine[kind];
            s.micros.push_back(micros);
            // The post-increment test keeps only the first error's text per kind.
            if (!error.empty() && s.errors++ == 0) s.firstError = error;
        }
        std::lock_guard lock(merge);
        for (int k = 0; k < KindCount; ++k) {
            KindStats& t = total[static_cast<std::size_t>(k)];
            KindStats& m = mine[static_cast<std::size_t>(k)];
            t.micros.insert(t.micros.end(), m.micros.begin(), m.micros.end());
            // The first error kept is that of whichever thread merges first.
            if (m.errors && t.firstError.empty()) t.firstError = m.firstError;
            t.errors += m.errors;
        }
        if (!failure.empty() && transportFailures++ == 0) firstTransport = failure;
    };

    std::vector<std::thread> threads;
    for (int i = 0; i < config.clients; ++i)
        threads.emplace_back(clientBody, i);
    // The clock starts only once every client has connected and signed in, so set-up time stays
    // out of the throughput.
    while (ready < config.clients)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto start = Clock::now();
    go = true;
    for (std::thread& t : threads)
        t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    long done = 0, errors = 0;
    for (const KindStats& s : total) {
        done += static_cast<long>(s.micros.size());
        errors += s.errors;
    }
    // `done` counts requests that ran, errors included. It is below `requests` when the deadline
    // passed or clients failed.
    std::printf("\nMixed load: %d clients, %ld requests done of %ld, %.1f s, %.0f requests/s, "
                "%ld errors, %ld clients failed\n",
                config.clients, done, config.requests, seconds, done / seconds, errors,
                transportFailures);
    std::printf("  %-26s %9s %8s %10s %9s %9s\n", "kind", "requests", "errors", "per second",
                "p50 ms", "p99 ms");
    for (int k = 0; k < KindCount; ++k) {
        KindStats& s = total[static_cast<std::size_t>(k)];
        // Kinds with weight zero have no entries and are left out of the table.
        if (s.micros.empty() && !s.errors) continue;
        std::printf("  %-26s %9zu %8ld %10.0f %9.2f %9.2f\n", kKindNames[k], s.micros.size(),
                    s.errors, s.micros.size() / seconds, Percentile(s.micros, 0.5),
                    Percentile(s.micros, 0.99));
        if (!s.firstError.empty()) std::printf("      first error: %s\n", s.firstError.c_str());
    }
    if (!firstTransport.empty())
        std::printf("  first client failure: %s\n", firstTransport.c_str());
}

/// A steady mixed load for `minutes`: every client runs the mix with a pause of `pauseMs`
/// between its requests, while the server's resident memory is sampled every
/// `sampleSeconds`. Prints the curve; answers the number of failed requests.
long Soak(const Config& config, int minutes, int pauseMs, int sampleSeconds) {
    // The same weighted pattern as MixedLoad.
    std::vector<Kind> pattern;
    for (int k = 0; k < KindCount; ++k)
        for (int i = 0; i < config.mix[static_cast<std::size_t>(k)]; ++i)
            pattern.push_back(static_cast<Kind>(k));
    if (pattern.empty()) return 0;
    // Soak runs until this fixed end and does not check gDeadline.
    const auto end = Clock::now() + std::chrono::minutes(minutes);
    // `next` is never bounded; it only picks the kind and gives writes distinct codes.
    std::atomic<long> next{0}, done{0}, errors{0};
    std::mutex firstLock;
    std::string firstError;
    // A failed connect or sign-in counts as one error, and that client does no requests.
    const auto clientBody = [&] {
        rpc::RpcClient client;
        try {
            Connect(client, config);
            SignIn(client, config);
        } catch (const std::exception& e) {
            ++errors;
            std::lock_guard guard(firstLock);
            if (firstError.empty()) firstError = e.what();
            return;
        }
        while (Clock::now() < end) {
            const long index = next++;
            std::string error;
            try {
                error = RunOne(client, pattern[static_cast<std::size_t>(index) % pattern.size()],
                               index);
            } catch (const std::exception& e) {
                error = e.what();
            }
            ++done;
            if (!error.empty()) {
                ++errors;
                std::lock_guard guard(firstLock);
                if (firstError.empty()) firstError = error;
            }
            // The pause follows every request, so each client sends at most one request per
            // pauseMs plus the request's own time.
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        }
    };
    std::printf("\nSoak: %d clients, a pause of %d ms between requests, %d minutes\n",
                config.clients, pauseMs, minutes);
    std::printf("  %8s %10s %8s %12s %10s\n", "minute", "requests", "errors", "resident", "CPU s");
    std::vector<std::thread> threads;
    for (int i = 0; i < config.clients; ++i)
        threads.emplace_back(clientBody);
    const auto start = Clock::now();
    long firstKiB = -1, lastKiB = -1, peakKiB = -1;
    while (true) {
        const auto now = Clock::now();
        const long kib = ResidentKiB(config.serverPid);
        // The first sample is taken at once. The baseline is the first sample at least one
        // interval in: with --sample 60, the one near the first minute.
        if (firstKiB < 0 && now - start >= std::chrono::seconds(sampleSeconds)) firstKiB = kib;
        lastKiB = kib;
        // Stays -1 only if every read failed.
        peakKiB = std::max(peakKiB, kib);
        std::printf("  %8.1f %10ld %8ld %12s %10.1f\n",
                    std::chrono::duration<double>(now - start).count() / 60, done.load(),
                    errors.load(), qPrintable(MiB(kib)), CpuSeconds(config.serverPid));
        std::fflush(stdout);
        if (now >= end) break;
        // Sleeping the shorter of the interval and the time left makes the last sample fall at
        // `end`.
        std::this_thread::sleep_for(
            std::min<Clock::duration>(std::chrono::seconds(sampleSeconds), end - now));
    }
    for (std::thread& t : threads)
        t.join();
    std::printf("  resident after the first sample %s, at the end %s (%+.1f MiB), peak %s; "
                "%ld requests, %ld errors\n",
                qPrintable(MiB(firstKiB)), qPrintable(MiB(lastKiB)), (lastKiB - firstKiB) / 1024.0,
                qPrintable(MiB(peakKiB)), done.load(), errors.load());
    if (!firstError.empty()) std::printf("  first error: %s\n", firstError.c_str());
    // main exits with 2 when this is above zero.
    return errors;
}

/// Writes through the server by `clients` clients at once; answers writes per second.
double ServerWrites(const Config& config, int clients, int writes, const std::string& prefix,
                    long* errors) {
    // `next` hands out write numbers; `failed` counts refusals and exceptions together.
    std::atomic<long> next{0}, failed{0};
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    // Every thread connects and signs in before the barrier, so the timing covers writes only.
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&] {
            rpc::RpcClient client;
            bool ok = true;
            try {
                Connect(client, config);
                SignIn(client, config);
            } catch (const std::exception&) {
                ok = false;
            }
            ++ready;
            while (!go)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            while (ok && !PastDeadline()) {
                const long i = next++;
                if (i >= writes) break;
                try {
                    // A refusal is counted and the loop goes on; an exception is counted and ends
                    // this thread. Codes such as "P1-42" carry the round and the way, so no two
                    // writes of a run share a ZDCode.
                    if (!WriteCode(client, prefix + std::to_string(i), "BWRITE").empty()) ++failed;
                } catch (const std::exception&) {
                    ++failed;
                    ok = false;
                }
            }
        });
    while (ready < clients)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto start = Clock::now();
    go = true;
    for (std::thread& t : threads)
        t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    *errors = failed;
    // Every thread takes one ticket past the end before it stops, so `next` overshoots: 666 writes
    // by 50 clients leave next at 716, counted as 666.
    return std::min<long>(next, writes) / seconds;
}

/// The same inserts made directly on the engine, one transaction each; writes per second.
double DirectWrites(const QString& folder, int writes, const std::string& tag) {
    db::ConnectionSettings settings;
    // One direct.db in the run's folder, kept across rounds. The prefix "D0-", "D1-" and so on
    // keeps each round's codes apart.
    settings.sqliteFile = QDir(folder).filePath(QStringLiteral("direct.db"));
    auto database = db::Database::open(settings);
    db::Migrate(*database);
    // The engine's own durable commit: the WAL synced by every COMMIT.
    database->execRaw(QStringLiteral("PRAGMA synchronous = FULL"));
    const QString prefix = QStringLiteral("D%1-").arg(QString::fromStdString(tag));
    // Prepared once; each iteration only binds new values.
    QSqlQuery insert(database->sql());
    insert.prepare(QStringLiteral("INSERT INTO TCode (ZDCode, LB, ZDMC, ZJM) VALUES (?, ?, ?, ?)"));
    const auto start = Clock::now();
    int i = 0;
    for (; i < writes && !PastDeadline(); ++i) {
        // BEGIN IMMEDIATE takes SQLite's write lock at once, and the COMMIT below ends one
        // transaction per insert, as each server write is counted.
        database->execRaw(QStringLiteral("BEGIN IMMEDIATE"));
        insert.bindValue(0, prefix + QString::number(i));
        insert.bindValue(1, QStringLiteral("BWRITE"));
        insert.bindValue(2, QStringLiteral("压测") + prefix + QString::number(i));
        insert.bindValue(3, QStringLiteral("YC"));
        // A failed insert throws, and main reports it and exits with 1.
        if (!insert.exec()) db::ThrowSqlError(insert.lastError());
        database->execRaw(QStringLiteral("COMMIT"));
    }
    // `i` is the number of inserts done, fewer than `writes` if the deadline passed.
    return i / std::chrono::duration<double>(Clock::now() - start).count();
}

/// The write figures in rounds that alternate the three ways, so that a change in the
/// machine's load hits all of them alike; the ratios are of the medians.
void WriteComparison(const Config& config, const QString& folder) {
    constexpr int kRounds = 3;
    // 2000 writes give 666 per round, 1998 in all; at least 1.
    const int perRound = std::max(1, config.writes / kRounds);
    std::vector<double> direct, one, all;
    long errorsOne = 0, errorsAll = 0;
    // Each round runs direct, then one client, then every client, so the three ways take turns.
    for (int round = 0; round < kRounds && !PastDeadline(); ++round) {
        long e1 = 0, eN = 0;
        const std::string tag = std::to_string(round);
        direct.push_back(DirectWrites(folder, perRound, tag));
        one.push_back(ServerWrites(config, 1, perRound, "S" + tag + "-", &e1));
        all.push_back(ServerWrites(config, config.clients, perRound, "P" + tag + "-", &eN));
        errorsOne += e1;
        errorsAll += eN;
    }
    // Takes a copy to sort. Three rounds give the middle one; an even count takes the upper of the
    // two middle values.
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    // Joins the per-round rates as whole numbers with spaces between them.
    const auto list = [](const std::vector<double>& v) {
        std::string text;
        for (double x : v)
            text += (text.empty() ? "" : " ") + std::to_string(static_cast<long>(x));
        return text;
    };
    // Ratios are of the medians: a server median of 300 over a direct median of 600 prints 0.50.
    const double d = median(direct), o = median(one), a = median(all);
    std::printf("\nWrites by %s, one transaction each, each on disk before it is answered "
                "(SQLite WAL), %d rounds "
                "of %d:\n",
                gWriteByStatement ? "op 5 (insert statement)" : "op 10 (prTCodeAdd)", kRounds,
                perRound);
    std::printf("  directly on the engine           %7.0f writes/s            rounds: %s\n", d,
                list(direct).c_str());
    std::printf("  through the server, 1 client     %7.0f writes/s  ratio %.2f  rounds: %s  "
                "(%ld errors)\n",
                o, o / d, list(one).c_str(), errorsOne);
    std::printf("  through the server, %3d clients  %7.0f writes/s  ratio %.2f  rounds: %s  "
                "(%ld errors)\n",
                config.clients, a, a / d, list(all).c_str(), errorsAll);
}

void IdleConnections(const Config& config) {
    // Read before any connection opens, as the baseline.
    const long before = ResidentKiB(config.serverPid);
    std::vector<std::unique_ptr<rpc::RpcClient>> held;
    long failed = 0;
    std::string firstError;
    for (int i = 0; i < config.idle && !PastDeadline(); ++i) {
        auto client = std::make_unique<rpc::RpcClient>();
        try {
            Connect(*client, config);
            if (config.idleSignedIn) {
                // The session's database connection opens here.
                SignIn(*client, config); // the session's database connection opens here
            } else {
                // One request, so that the connection's session surely exists.
                const std::string error = RunOne(*client, Date, 0);
                if (!error.empty()) throw std::runtime_error(error);
            }
            // Connections stay open only while their client is held in `held`.
            held.push_back(std::move(client));
        } catch (const std::exception& e) {
            if (failed++ == 0) firstError = e.what();
        }
    }
    QThread::msleep(500);
    const long after = ResidentKiB(config.serverPid);
    std::printf("\nIdle connections (%s): %zu held (%ld failed)\n",
                config.idleSignedIn ? "signed in" : "not signed in", held.size(), failed);
    if (!firstError.empty()) std::printf("  first failure: %s\n", firstError.c_str());
    // For example, 51200 KiB before and 153600 KiB after with 500 held give 102400 / 1024 / 500 =
    // 0.20 MiB per connection. A failed read or no held connection prints 0.
    std::printf("  server resident memory before %s, with them %s: %.2f MiB per connection\n",
                qPrintable(MiB(before)), qPrintable(MiB(after)),
                held.empty() || before < 0 || after < 0
                    ? 0.0
                    : (after - before) / 1024.0 / static_cast<double>(held.size()));
    // Destroying the clients closes every held connection at once.
    held.clear();
    QThread::msleep(6000); // the server gives memory back a moment after connections close
    std::printf("  server resident memory 6 s after they closed %s\n",
                qPrintable(MiB(ResidentKiB(config.serverPid))));
}

/// Connections that connect and say nothing, as a careless or hostile client leaves them;
/// answers those the server still holds after a moment (it closes refused ones at once).
std::vector<std::unique_ptr<QTcpSocket>> OpenUnsigned(const Config& config) {
    std::vector<std::unique_ptr<QTcpSocket>> open;
    // --unsigned-open 0, the default, opens nothing and prints nothing.
    if (config.unsignedOpen == 0) return open;
    const long before = ResidentKiB(config.serverPid);
    for (int i = 0; i < config.unsignedOpen && !PastDeadline(); ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        // Uses `port` only: with several servers, every silent connection goes to the first one.
        socket->connectToHost(config.host, config.port);
        if (socket->waitForConnected(10000)) open.push_back(std::move(socket));
    }
    // After one second, sockets that the server has closed are dropped from the count.
    QThread::msleep(1000);
    std::erase_if(open, [](const std::unique_ptr<QTcpSocket>& s) {
        s->waitForReadyRead(0); // lets a close by the server show
        return s->state() != QAbstractSocket::ConnectedState;
    });
    const long after = ResidentKiB(config.serverPid);
    std::printf("\nUnsigned connections: %zu of %d held open by the server; resident memory %s "
                "before, %s with them: %.3f MiB per connection\n",
                open.size(), config.unsignedOpen, qPrintable(MiB(before)), qPrintable(MiB(after)),
                open.empty() || before < 0 || after < 0
                    ? 0.0
                    : (after - before) / 1024.0 / static_cast<double>(open.size()));
    // The caller must keep the returned sockets alive to keep the connections open; main holds
    // them through the mixed load.
    return open;
}

/// Large frames after sign-in: a business date request (op 100) carrying a text of the size
/// in MS, which comes back unchanged; the time of the round trip per size shows whether
/// reading a frame grows linearly with it.
void LargeFrames(const Config& config) {
    rpc::RpcClient client;
    Connect(client, config);
    SignIn(client, config);
    std::printf("\nLarge frames (op 100 with a text in MS, there and back):\n");
    for (const int mib : {1, 15, 30, 60}) {
        // mib << 20 is the size in bytes: 15 MiB is 15728640 'x' characters.
        Variant op(100), list, ms{std::string(static_cast<std::size_t>(mib) << 20, 'x')};
        const auto start = Clock::now();
        const double cpuBefore = CpuSeconds(config.serverPid);
        std::string error;
        try {
            client.setData(op, list, ms);
            // The answer must come back at the same length, or the size counts as failed.
            if (ms.toText().size() != static_cast<std::size_t>(mib) << 20) error = "text changed";
        } catch (const std::exception& e) {
            error = e.what();
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = CpuSeconds(config.serverPid) - cpuBefore;
        // Server CPU per MiB is cpu × 1000 / mib: 0.6 s for 30 MiB prints 20.0 ms per MiB.
        std::printf("  %3d MiB  %7.3f s  %7.1f MiB/s   server CPU %6.3f s, %5.1f ms per MiB%s%s\n",
                    mib, seconds, mib / seconds, cpu, cpu * 1000 / mib,
                    error.empty() ? "" : "  failed: ", error.c_str());
        // Sizes after the first failure are not tried.
        if (!error.empty()) break;
    }
    std::printf("  server resident memory after them %s\n",
                qPrintable(MiB(ResidentKiB(config.serverPid))));
}

/// Plain TCP against TLS on the same server, one client at a time.
void TlsCost(const Config& config) {
    std::printf("\nPlain TCP against TLS (one client, the same server):\n");
    std::printf("  %-6s %13s %13s %11s %11s %15s\n", "", "connect p50", "connect p99", "rtt p50",
                "rtt p99", "30 MiB there");
    for (const bool tls : {false, true}) {
        // Each pass works on a copy. The plain pass clears `trust`, and the TLS pass keeps the one
        // main set.
        Config c = config;
        if (!tls) c.trust = nullptr;
        std::vector<float> connects, trips;
        // 200 fresh connections, each closed when its client is destroyed at the end of the
        // iteration. Only Connect is timed, which for TLS includes the handshake.
        for (int i = 0; i < 200 && !PastDeadline(); ++i) {
            rpc::RpcClient client;
            const auto start = Clock::now();
            Connect(client, c);
            connects.push_back(
                std::chrono::duration<float, std::micro>(Clock::now() - start).count());
        }
        rpc::RpcClient client;
        Connect(client, c);
        SignIn(client, c);
        for (int i = 0; i < 5000 && !PastDeadline(); ++i) {
            const auto start = Clock::now();
            // The error text is ignored; a thrown error ends the run through main.
            RunOne(client, Date, i);
            trips.push_back(std::chrono::duration<float, std::micro>(Clock::now() - start).count());
        }
        constexpr std::size_t kBig = std::size_t{30} << 20;
        Variant op(100), list, ms{std::string(kBig, 'x')};
        const auto start = Clock::now();
        client.setData(op, list, ms);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("  %-6s %10.3f ms %10.3f ms %8.3f ms %8.3f ms %9.0f MiB/s%s\n",
                    tls ? "TLS" : "plain", Percentile(connects, 0.5), Percentile(connects, 0.99),
                    Percentile(trips, 0.5), Percentile(trips, 0.99), 2 * 30 / seconds,
                    ms.toText().size() == kBig ? "" : "  (the text came back changed)");
    }
    std::printf("  (connect: TCP, and for TLS the handshake; rtt: business date, op 100; "
                "MiB/s: both ways)\n");
}

/// The connection to a PostgreSQL database for set-connection, from libpq's key=value form.
struct PgTarget {
    // The port is 5432 unless the connection text gives one. The database name never comes from
    // that text.
    QString host, port = QStringLiteral("5432"), user, database;
};

// "host=localhost port=5433 user=bench" gives those three values. Keys other than host, port and
// user are ignored, and section(..., 1) keeps any further '=' inside the value.
PgTarget ParsePg(const QString& conninfo) {
    PgTarget pg;
    for (const QString& pair : conninfo.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        const QString value = pair.section(QLatin1Char('='), 1);
        if (key == u"host") pg.host = value;
        if (key == u"port") pg.port = value;
        if (key == u"user") pg.user = value;
    }
    // A name per run, such as fleetbench_4321 for pid 4321, so each run gets a new database.
    pg.database = QStringLiteral("fleetbench_%1").arg(QCoreApplication::applicationPid());
    return pg;
}

/// Points a server's home at the shared database (created with its schema by the first).
void SetConnection(const QString& program, const QString& home, const PgTarget& pg) {
    QProcess set;
    // Runs the server program's set-connection command on this home.
    set.start(program,
              {QStringLiteral("set-connection"), QStringLiteral("--home"), home,
               QStringLiteral("--engine"), QStringLiteral("postgresql"), QStringLiteral("--server"),
               pg.host, QStringLiteral("--db-port"), pg.port, QStringLiteral("--database"),
               pg.database, QStringLiteral("--user"), pg.user, QStringLiteral("--local-auth")});
    // A run that does not finish within 120000 ms or exits non-zero throws, with the command's
    // error output in the message.
    if (!set.waitForFinished(120000) || set.exitCode() != 0)
        throw std::runtime_error("set-connection failed: " +
                                 set.readAllStandardError().toStdString());
}

/// Starts fleetserver on a fresh home in `folder`; fills port and pid. With `pg`, the home
/// uses that database.
std::unique_ptr<QProcess> StartServer(const QString& program, const QString& folder, Config& config,
                                      const PgTarget* pg = nullptr) {
    auto server = std::make_unique<QProcess>();
    // Every server writes its log to its own folder's server.log, which is also where the port is
    // read from.
    const QString log = QDir(folder).filePath(QStringLiteral("server.log"));
    // A file rather than a pipe: the server logs every connection and must never block.
    server->setStandardErrorFile(log);
    server->setStandardOutputFile(QProcess::nullDevice());
    // Limits above the load this program makes, all from one loopback address.
    const QString home = QDir(folder).filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    QFile ini(QDir(home).filePath(QStringLiteral("fleetserver.ini")));
    if (!ini.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write fleetserver.ini");
    // Written before the server starts, so the limits apply from its first connection.
    ini.write("[Settings]\nMaxConnections=20000\nMaxConnectionsPerAddress=20000\n"
              "MaxUnsignedConnections=20000\nMaxUnsignedPerAddress=20000\n");
    ini.close();
    // Runs before the server starts, so the home already names the shared database.
    if (pg) SetConnection(program, home, *pg);
    // Port 0 leaves the choice of port to the server; the one it takes is read from the log below.
    server->start(program,
                  {QStringLiteral("--service"), QStringLiteral("--home"),
                   QDir(folder).filePath(QStringLiteral("home")), QStringLiteral("--port"),
                   QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1")});
    if (!server->waitForStarted(10000))
        throw std::runtime_error("cannot start " + program.toStdString());
    const QRegularExpression listening(QStringLiteral("listening on port (\\d+)"));
    QElapsedTimer timer;
    timer.start();
    // Re-reads the whole log every 50 ms for up to 60 s until the "listening on port N" line
    // appears, and stops early if the process has exited.
    while (timer.elapsed() < 60000) {
        QFile file(log);
        if (file.open(QIODevice::ReadOnly)) {
            const auto match = listening.match(QString::fromUtf8(file.readAll()));
            if (match.hasMatch()) {
                config.port = static_cast<quint16>(match.captured(1).toUInt());
                config.serverPid = server->processId();
                return server;
            }
        }
        if (server->state() == QProcess::NotRunning) break;
        QThread::msleep(50);
    }
    QFile file(log);
    file.open(QIODevice::ReadOnly);
    // The whole log goes into the error, which main prints before exiting with 1.
    throw std::runtime_error("fleetserver did not start:\n" + file.readAll().toStdString());
}

/// One timed call; answers the error, empty on success, and adds its latency (µs).
std::string Timed(rpc::RpcClient& client, int opCode, const Record& rec, std::vector<float>& ms,
                  std::string* key = nullptr) {
    // Only setData is timed, not building the record. The latency is recorded even when the call
    // is refused.
    Variant op(opCode), list, message;
    RecordToVariant(rec, list);
    const auto start = Clock::now();
    client.setData(op, list, message);
    ms.push_back(std::chrono::duration<float, std::micro>(Clock::now() - start).count());
    if (op.toText() == "-1") return "refused: " + message.toText();
    // On success the text left in `list` is handed back; DispatchComparison uses it as the order's
    // CCCode.
    if (key) *key = list.toText();
    return {};
}

/// A vehicle of the bench, free to go out, written by operation 13.
void AddBenchVehicle(rpc::RpcClient& client, const std::string& plate) {
    // OPZT 1 with status 1 and a reading of "1000", the value at which DispatchComparison starts
    // its odometer. A refusal throws.
    Record rec(TCarRec);
    rec.setInt("OPZT", 1);
    rec.setText("CLPH", plate);
    rec.setInt("ZT", 1);
    rec.setText("LCDQ", "1000");
    Variant op(13), list, ms;
    RecordToVariant(rec, list);
    client.setData(op, list, ms);
    if (op.toText() == "-1") throw std::runtime_error("vehicle refused: " + ms.toText());
}

/// Dispatch and return cycles (op 65 then op 68 mode 3) by every client on its own
/// vehicle, against plain record writes (op 10) by the same clients: throughput and
/// p50/p99 latency of each. A cycle is two writes that each also move the vehicle.
void DispatchComparison(const Config& config) {
    // 2000 writes by 50 clients give 40 each. main makes `writes` at least the client count, and
    // the max keeps it at least 1.
    const int perClient = std::max(1, config.writes / config.clients);
    {
        rpc::RpcClient client;
        Connect(client, config);
        SignIn(client, config);
        // Vehicles 压测0 up to 压测(clients − 1) are added before anything is timed. Client c
        // dispatches only 压测c, so no two clients share a vehicle.
        for (int c = 0; c < config.clients; ++c)
            AddBenchVehicle(client, "压测" + std::to_string(c));
    }
    // `cycles` picks plain writes or cycles. Each returns entries per second over the timed span,
    // one entry per write or per cycle.
    const auto run = [&](bool cycles, std::vector<float>& latencies, long* failed) {
        std::vector<std::vector<float>> perThread(static_cast<std::size_t>(config.clients));
        std::atomic<long> errors{0};
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int c = 0; c < config.clients; ++c)
            threads.emplace_back([&, c] {
                std::vector<float>& mine = perThread[static_cast<std::size_t>(c)];
                rpc::RpcClient client;
                bool ok = true;
                try {
                    Connect(client, config);
                    SignIn(client, config);
                } catch (const std::exception&) {
                    ok = false;
                }
                ++ready;
                while (!go)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // A day count from the fixed QDate, with the time of day as its fraction. The
                // dispatch at today + 0.3 (07:12) comes before the return at today + 0.6 (14:24).
                const double today = QDate(1899, 12, 30).daysTo(QDate::currentDate());
                // Each return reads from `odometer` to 25 more: 1000 to 1025, then 1025 to 1050,
                // so the readings only increase.
                double odometer = 1000;
                for (int i = 0; ok && i < perClient && !PastDeadline(); ++i) {
                    try {
                        if (!cycles) {
                            // The code is used only in the name; no ZDCode is set on this record,
                            // unlike in WriteCode.
                            const std::string code =
                                "C" + std::to_string(c) + "-" + std::to_string(i);
                            Record rec(TCodeRec);
                            rec.setInt("OPZT", 1);
                            rec.setText("LB", "BCYCLE");
                            rec.setText("ZDMC", "压测" + code);
                            rec.setText("ZJM", "YC");
                            if (!Timed(client, 10, rec, mine).empty()) ++errors;
                            continue;
                        }
                        Record order(TCLPCRec);
                        order.setInt("OPZT", 1);
                        order.setText("PCCL", "压测" + std::to_string(c));
                        order.setText("PCSJMC", "压测司机");
                        order.setDouble("YCBedt", today + 0.3);
                        std::vector<float> pair;
                        std::string key;
                        // A refused dispatch counts an error and skips its return, so that cycle
                        // records no latency.
                        if (!Timed(client, 65, order, pair, &key).empty()) {
                            ++errors;
                            continue;
                        }
                        // The same record, now OPZT 3 with the key of the order just made, is sent
                        // as operation 68 to close that order.
                        order.setInt("OPZT", 3);
                        order.setText("CCCode", key);
                        order.setDouble("SCBeLC", odometer);
                        odometer += 25;
                        order.setDouble("SCEnLC", odometer);
                        order.setDouble("SCDT", today + 0.6);
                        if (!Timed(client, 68, order, pair).empty()) ++errors;
                        // A cycle's latency is the sum of its two calls. It is recorded even when
                        // the return was refused, since Timed adds a latency before it checks the
                        // answer.
                        mine.push_back(pair[0] + pair[1]);
                    } catch (const std::exception&) {
                        // An exception ends this client's cycles.
                        ++errors;
                        ok = false;
                    }
                }
            });
        while (ready < config.clients)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto start = Clock::now();
        go = true;
        for (std::thread& t : threads)
            t.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        for (const std::vector<float>& v : perThread)
            latencies.insert(latencies.end(), v.begin(), v.end());
        *failed = errors;
        return static_cast<double>(latencies.size()) / seconds;
    };
    std::vector<float> writeMs, cycleMs;
    long writeErrors = 0, cycleErrors = 0;
    // Plain writes run first and cycles second, one after the other, each with new connections.
    const double writes = run(false, writeMs, &writeErrors);
    const double cycles = run(true, cycleMs, &cycleErrors);
    const double w50 = Percentile(writeMs, 0.5), w99 = Percentile(writeMs, 0.99);
    const double c50 = Percentile(cycleMs, 0.5), c99 = Percentile(cycleMs, 0.99);
    std::printf("\nDispatch and return, %d clients each on its own vehicle, %d per client:\n",
                config.clients, perClient);
    std::printf("  plain record write (op 10)       %7.0f writes/s  p50 %6.1f ms  p99 %6.1f ms  "
                "(%ld errors)\n",
                writes, w50, w99, writeErrors);
    std::printf("  cycle (op 65 + op 68 return)     %7.0f cycles/s  p50 %6.1f ms  p99 %6.1f ms  "
                "(%ld errors)\n",
                cycles, c50, c99, cycleErrors);
    // A zero p50, p99 or cycle rate prints 0 instead of dividing by it.
    std::printf("  a cycle costs %.2f plain writes at p50, %.2f at p99; %.2f by throughput\n",
                w50 > 0 ? c50 / w50 : 0.0, w99 > 0 ? c99 / w99 : 0.0,
                cycles > 0 ? writes / cycles : 0.0);
}
/// The status board's refreshes: every client asks for the whole board once every `refresh`
/// seconds, each at its own phase, for `seconds`; the server's CPU time over the wall time.
void BoardLoad(const Config& config, int vehicles, int refresh, int seconds) {
    {
        rpc::RpcClient client;
        Connect(client, config);
        SignIn(client, config);
        // Adds the board's vehicles 看板0 up to 看板(vehicles − 1) through one client, before anything
        // is timed.
        for (int v = 0; v < vehicles; ++v)
            AddBenchVehicle(client, "看板" + std::to_string(v));
    }
    // The board query sends the user's name as its last argument.
    const std::string call =
        "prTCarStatus_Sel '0','1','','','','','','','" + config.user.toStdString() + "'";
    // Every client signs in before the clock starts: the figure is the refreshes' alone.
    std::vector<std::vector<float>> perThread(static_cast<std::size_t>(config.clients));
    std::atomic<long> errors{0};
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    // Written by the main thread before it sets `go`. The threads read them only after seeing
    // `go`, and the atomic store and load order those accesses, so the threads see the written
    // values.
    Clock::time_point start, end;
    std::vector<std::thread> threads;
    for (int c = 0; c < config.clients; ++c)
        threads.emplace_back([&, c] {
            rpc::RpcClient client;
            bool signedIn = true;
            try {
                Connect(client, config);
                SignIn(client, config);
            } catch (const std::exception&) {
                signedIn = false;
                ++errors;
            }
            ++ready;
            while (!go)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!signedIn) return;
            // Spread over the period, as clients started at different moments would be.
            auto next = start + std::chrono::milliseconds(refresh * 1000L * c / config.clients);
            // A refresh is made only if its time falls before `end`. With 60 s and a refresh every
            // 5 s, each client makes 12.
            while (next < end && !PastDeadline()) {
                std::this_thread::sleep_until(next);
                Variant op(0), sql{call};
                rpc::DataPacket packet;
                const auto t = Clock::now();
                try {
                    client.resultData(op, sql, &packet);
                } catch (const std::exception&) {
                    ++errors;
                    // An exception ends this client's refreshes.
                    return;
                }
                perThread[static_cast<std::size_t>(c)].push_back(
                    std::chrono::duration<float, std::micro>(Clock::now() - t).count());
                // A refresh must list exactly the vehicles added above; otherwise it counts as an
                // error, though its latency is kept.
                if (op.toInt() != 1 || packet.rows.size() != static_cast<std::size_t>(vehicles))
                    ++errors;
                // The next time follows the schedule, not the end of this refresh. If a refresh
                // runs past its slot, sleep_until returns at once.
                next += std::chrono::seconds(refresh);
            }
        });
    while (ready < config.clients)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Set only after every client has signed in, so the CPU share and wall time cover the
    // refreshes alone.
    start = Clock::now();
    end = start + std::chrono::seconds(seconds);
    const double cpuBefore = CpuSeconds(config.serverPid);
    go = true;
    for (std::thread& t : threads)
        t.join();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = CpuSeconds(config.serverPid) - cpuBefore;
    std::vector<float> all;
    for (const auto& v : perThread)
        all.insert(all.end(), v.begin(), v.end());
    const std::size_t refreshes = all.size();
    std::printf("Status board: %d clients refreshing every %d s, %d vehicles, %.1f s\n",
                config.clients, refresh, vehicles, wall);
    std::printf("  %zu refreshes, %ld errors; a refresh p50 %.2f ms, p99 %.2f ms\n", refreshes,
                errors.load(), Percentile(all, 0.5), Percentile(all, 0.99));
    // 3 s of server CPU in 60 s prints 5.00% of one core.
    std::printf("  server CPU %.2f s in %.1f s: %.2f%% of one core\n", cpu, wall,
                100.0 * cpu / wall);
}

/// Peak resident memory of a process since the last reset (VmHWM, KiB), or -1.
long PeakKiB(qint64 pid) {
    // Parsed like ResidentKiB, from the line "VmHWM:" instead.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

/// Sets a process's peak resident memory back to its current one (Linux clear_refs 5).
bool ResetPeak(qint64 pid) {
    QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    // Writing "5" to clear_refs resets VmHWM. This returns true only if that one byte was written.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

/// One ResultData as a client sends it: "rows, bytes" of the answer or the error text.
std::string BigAnswer(const Config& config, const std::string& sql) {
    rpc::RpcClient client;
    // Connect and SignIn sit outside the try, so their failures reach the caller, which reports
    // them as "failed: ...".
    Connect(client, config);
    SignIn(client, config);
    Variant op(0), text{sql};
    rpc::DataPacket packet;
    try {
        client.resultData(op, text, &packet);
    } catch (const rpc::RpcError& e) {
        // An RpcError from the select itself, such as a refusal, is reported rather than thrown.
        return std::string("refused: ") + e.what();
    }
    if (op.toInt() != 1) return "failed (OpZT " + op.toText() + ")";
    std::size_t bytes = 0;
    // Text and byte values count their size and every other value counts 8 bytes. >> 20 truncates
    // to whole MiB: 52428800 bytes print as 50 MiB.
    for (const auto& row : packet.rows)
        for (const Variant& v : row)
            bytes += v.kind() == Variant::Kind::Bytes  ? v.bytes().size()
                     : v.kind() == Variant::Kind::Text ? v.text().size()
                                                       : 8;
    return std::to_string(packet.rows.size()) + " rows, " + std::to_string(bytes >> 20) +
           " MiB of values";
}

/// The server's peak memory while it answers large selects, each case from the memory
/// it had before (its peak set back), with `together` clients at once. PostgreSQL has
/// texts of repeated letters where SQLite has blobs of zeros.
void BigAnswers(const Config& config, bool postgres) {
    // `together` is the number of clients that send the same select at once.
    struct Case {
        const char* what;
        std::string sql;
        int together;
    };
    // bytes(65536) gives "zeroblob(65536)" on SQLite and "repeat('x', 65536)" on PostgreSQL.
    const auto bytes = [postgres](long n) {
        return (postgres ? "repeat('x', " : "zeroblob(") + std::to_string(n) + ")";
    };
    const std::string blob = "select " + bytes(900000000) + " as B";
    // The last case is 800 rows of 65536 bytes: 52428800 bytes, 50 MiB.
    std::vector<Case> cases = {
        {"a 900 MB blob", blob, 1},
        {"four 900 MB blobs at once", blob, 4},
        {"8 million rows",
         "with recursive r(i) as (select 1 union all select i + 1 from r "
         "where i < 8000000) select i as N from r",
         1},
        {"50 MiB in 800 rows",
         "with recursive r(i) as (select 1 union all select i + 1 from r "
         "where i < 800) select i as N, " +
             bytes(65536) + " as B from r",
         1},
    };
    std::printf("\nLarge answers (ResultData), the server's resident memory:\n");
    // PostgreSQL hands over a whole row at a time: four answers of 900 MB at once would hold
    // 3.6 GB in the server (and as much in the engine) before anything could stop them.
    if (postgres) cases.erase(cases.begin() + 1);
    std::printf("  %-28s %10s %10s  %s\n", "case", "before", "peak", "answer");
    for (const Case& c : cases) {
        QThread::msleep(2500); // the server gives back what the last case freed
        const long before = ResidentKiB(config.serverPid);
        // Reset just before the clients start, so the peak read afterwards belongs to this case
        // alone. A failed reset prints "?" for the peak instead.
        const bool reset = ResetPeak(config.serverPid);
        // Each thread writes only its own slot, so the vector needs no lock.
        std::vector<std::string> answers(static_cast<std::size_t>(c.together));
        std::vector<std::thread> clients;
        for (int i = 0; i < c.together; ++i)
            clients.emplace_back([&, i] {
                try {
                    answers[static_cast<std::size_t>(i)] = BigAnswer(config, c.sql);
                } catch (const std::exception& e) {
                    answers[static_cast<std::size_t>(i)] = std::string("failed: ") + e.what();
                }
            });
        for (std::thread& t : clients)
            t.join();
        const long peak = reset ? PeakKiB(config.serverPid) : -1;
        // Answers are cut to 160 characters. The first is always printed, and others only when
        // they differ from it.
        std::printf("  %-28s %10s %10s  %s\n", c.what, qPrintable(MiB(before)),
                    qPrintable(MiB(peak)), answers.front().substr(0, 160).c_str());
        for (std::size_t i = 1; i < answers.size(); ++i)
            if (answers[i] != answers.front())
                std::printf("  %-28s %10s %10s  %s\n", "", "", "",
                            answers[i].substr(0, 160).c_str());
        // One row holds one value of under 1 MiB, so a working server answers with exactly the
        // text compared below.
        const std::string after = BigAnswer(config, "select 1 as One");
        if (after != "1 rows, 0 MiB of values")
            std::printf("  the server no longer answers a small select: %s\n", after.c_str());
    }
}

void Prepare(const Config& config) {
    rpc::RpcClient client;
    Connect(client, config);
    SignIn(client, config);
    // Writes the rows L0 to L19 of category BLIST that the count and list requests read.
    for (int i = 0; i < kListRows; ++i) {
        const std::string code = "L" + std::to_string(i);
        std::string error = WriteCode(client, code, "BLIST");
        // When op 10 fails, op 5 writes the same row instead. The note prints only if the first
        // row is the one that failed.
        if (!error.empty() && !gWriteByStatement) {
            if (i == 0)
                std::printf("note: the dictionary write (op 10) fails (%s); the list rows are "
                            "written by op 5 instead\n",
                            error.c_str());
            error = InsertCode(client, code, "BLIST");
        }
        if (!error.empty()) {
            std::printf("note: the list rows cannot be written (%s); the count and list "
                        "requests will count as errors\n",
                        error.c_str());
            // Stops at the first row neither way can write, so fewer than kListRows rows exist.
            return;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Load and memory figures of fleetserver."));
    parser.addHelpOption();
    const QCommandLineOption server(
        QStringLiteral("server"),
        QStringLiteral("Measure a running server (HOST:PORT) instead of starting one."),
        QStringLiteral("HOST:PORT"));
    const QCommandLineOption pid(QStringLiteral("pid"),
                                 QStringLiteral("Its process id, for its memory."),
                                 QStringLiteral("PID"));
    const QCommandLineOption program(QStringLiteral("program"),
                                     QStringLiteral("The fleetserver to start."),
                                     QStringLiteral("PATH"), QStringLiteral(FLEETSERVER_PROGRAM));
    const QCommandLineOption clients(QStringLiteral("clients"),
                                     QStringLiteral("Concurrent clients (50)."),
                                     QStringLiteral("N"), QStringLiteral("50"));
    const QCommandLineOption requests(QStringLiteral("requests"),
                                      QStringLiteral("Mixed requests (100000)."),
                                      QStringLiteral("N"), QStringLiteral("100000"));
    const QCommandLineOption mix(QStringLiteral("mix"),
                                 QStringLiteral("Weights of date,count,list,write (1,1,1,1)."),
                                 QStringLiteral("D,C,L,W"), QStringLiteral("1,1,1,1"));
    const QCommandLineOption writes(QStringLiteral("writes"),
                                    QStringLiteral("Writes of the write comparison (2000)."),
                                    QStringLiteral("N"), QStringLiteral("2000"));
    const QCommandLineOption idle(QStringLiteral("idle"),
                                  QStringLiteral("Idle connections held (500)."),
                                  QStringLiteral("N"), QStringLiteral("500"));
    const QCommandLineOption unsignedOpen(
        QStringLiteral("unsigned-open"),
        QStringLiteral("Connections that never sign in, held open during the mixed load (0)."),
        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption idleSignedIn(QStringLiteral("idle-signed-in"),
                                          QStringLiteral("The idle connections sign in."));
    const QCommandLineOption largeFrames(
        QStringLiteral("large-frames"),
        QStringLiteral("Only the large frames: 1 to 60 MiB there and back, timed."));
    const QCommandLineOption dispatchCycles(
        QStringLiteral("dispatch"),
        QStringLiteral("Only dispatch-and-return cycles (op 65 + op 68) of every client on its own "
                       "vehicle beside plain record writes (op 10); --writes in all."));
    const QCommandLineOption board(
        QStringLiteral("board"),
        QStringLiteral("Only the status board's refresh by every client (--clients) every "
                       "--refresh seconds on --vehicles vehicles for --seconds."));
    const QCommandLineOption boardVehicles(QStringLiteral("vehicles"),
                                           QStringLiteral("Vehicles of --board (500)."),
                                           QStringLiteral("N"), QStringLiteral("500"));
    const QCommandLineOption boardRefresh(QStringLiteral("refresh"),
                                          QStringLiteral("Seconds between refreshes (5)."),
                                          QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption boardSeconds(QStringLiteral("seconds"),
                                          QStringLiteral("Length of --board (60)."),
                                          QStringLiteral("N"), QStringLiteral("60"));
    const QCommandLineOption bigAnswers(
        QStringLiteral("big-answers"),
        QStringLiteral("Only the server's peak memory while it answers or refuses large selects."));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Login name (admin)."),
                                  QStringLiteral("NAME"), QStringLiteral("admin"));
    const QCommandLineOption password(QStringLiteral("password"),
                                      QStringLiteral("Password (empty; the initial one)."),
                                      QStringLiteral("TEXT"), QString());
    const QCommandLineOption writeVia(
        QStringLiteral("write-via"),
        QStringLiteral("op10 (the dictionary write, default) or op5 (the same insert as a free "
                       "statement)."),
        QStringLiteral("OP"), QStringLiteral("op10"));
    const QCommandLineOption tempFolder(
        QStringLiteral("folder"),
        QStringLiteral("Where the temporary home and the direct database go (the system's "
                       "temporary folder); the disk decides the cost of every commit."),
        QStringLiteral("DIR"));
    const QCommandLineOption tls(
        QStringLiteral("tls"),
        QStringLiteral("Every connection by TLS, after a comparison of plain TCP and TLS."));
    const QCommandLineOption servers(
        QStringLiteral("servers"),
        QStringLiteral("Start N servers on one PostgreSQL database (--postgres); clients take "
                       "turns among them (1)."),
        QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption postgres(
        QStringLiteral("postgres"),
        QStringLiteral("The PostgreSQL cluster of --servers, as libpq's key=value text "
                       "(FLEET_TEST_PG when unset)."),
        QStringLiteral("CONNINFO"));
    const QCommandLineOption soak(
        QStringLiteral("soak"),
        QStringLiteral("Only a steady mixed load (--mix) of --clients for N minutes, with the "
                       "server's memory sampled every --sample seconds; exit 2 on any error."),
        QStringLiteral("MINUTES"));
    const QCommandLineOption soakPause(QStringLiteral("pause"),
                                       QStringLiteral("Milliseconds between a soak client's "
                                                      "requests (50)."),
                                       QStringLiteral("MS"), QStringLiteral("50"));
    const QCommandLineOption soakSample(QStringLiteral("sample"),
                                        QStringLiteral("Seconds between soak samples (60)."),
                                        QStringLiteral("N"), QStringLiteral("60"));
    const QCommandLineOption maxSeconds(QStringLiteral("max-seconds"),
                                        QStringLiteral("Stop every phase after this long (1200)."),
                                        QStringLiteral("N"), QStringLiteral("1200"));
    // Every option above is registered here; one left out of this list could not be given on the
    // command line.
    for (const QCommandLineOption* o :
         {&server,   &pid,           &program,      &clients,      &requests,    &mix,
          &writes,   &idle,          &unsignedOpen, &idleSignedIn, &largeFrames, &dispatchCycles,
          &board,    &boardVehicles, &boardRefresh, &boardSeconds, &user,        &password,
          &writeVia, &tempFolder,    &maxSeconds,   &tls,          &servers,     &postgres,
          &soak,     &soakPause,     &soakSample,   &bigAnswers})
        parser.addOption(*o);
    // process() exits the program after printing the help text for --help, and on an unknown
    // option.
    parser.process(app);

    Config config;
    // Non-numeric values become 0 through toInt and are then raised to the floor: --clients abc
    // runs 1 client.
    config.clients = std::max(1, parser.value(clients).toInt());
    config.requests = std::max(0L, parser.value(requests).toLong());
    config.writes = std::max(0, parser.value(writes).toInt());
    config.idle = std::max(0, parser.value(idle).toInt());
    config.unsignedOpen = std::max(0, parser.value(unsignedOpen).toInt());
    config.idleSignedIn = parser.isSet(idleSignedIn);
    config.maxSeconds = std::max(1, parser.value(maxSeconds).toInt());
    config.user = parser.value(user);
    config.password = parser.value(password);
    gWriteByStatement = parser.value(writeVia) == QLatin1String("op5");
    // Renames the Write row of MixedLoad's table.
    if (gWriteByStatement) kKindNames[Write] = "dictionary insert (op 5)";
    // Missing weights count as 0: "2,1" gives the mix 2,1,0,0.
    const QStringList weights = parser.value(mix).split(QLatin1Char(','));
    for (int k = 0; k < KindCount; ++k)
        config.mix[static_cast<std::size_t>(k)] = std::max(0, weights.value(k).toInt());
    // Counted from here, so starting the server also uses the time.
    gDeadline = Clock::now() + std::chrono::seconds(config.maxSeconds);

    rlimit files{};
    // Raises the soft limit on open files to the hard one, since a single run can hold hundreds of
    // sockets at once.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    // QTemporaryDir removes the folder, with the servers' homes and direct.db, when main returns.
    QTemporaryDir folder(
        parser.isSet(tempFolder)
            ? QDir(parser.value(tempFolder)).filePath(QStringLiteral("fleetbench-XXXXXX"))
            : QDir::tempPath() + QStringLiteral("/fleetbench-XXXXXX"));
    if (!folder.isValid()) {
        std::fprintf(stderr, "fleetbench: cannot make a temporary folder\n");
        return 1;
    }
    // The trust file lives in the run's temporary folder, and the callback answers true whatever
    // it is asked.
    if (parser.isSet(tls))
        config.trust = std::make_shared<const rpc::ServerTrust>(
            QDir(folder.path()).filePath(QStringLiteral("KnownServers.ini")).toStdString(),
            [](const QString&, const QString&) { return true; });
    const int serverCount = std::max(1, parser.value(servers).toInt());
    std::vector<std::unique_ptr<QProcess>> others;
    std::unique_ptr<QProcess> started;
    long soakErrors = 0;
    try {
        if (parser.isSet(server)) {
            const QString target = parser.value(server);
            // Splits at the last colon: "::1:7000" gives host "::1" and port 7000.
            config.host = target.section(QLatin1Char(':'), 0, -2);
            config.port = static_cast<quint16>(target.section(QLatin1Char(':'), -1).toUInt());
            config.serverPid = parser.value(pid).toLongLong();
        } else if (serverCount > 1 || parser.isSet(postgres)) {
            const QString conninfo = parser.isSet(postgres) ? parser.value(postgres)
                                                            : qEnvironmentVariable("FLEET_TEST_PG");
            if (conninfo.isEmpty())
                throw std::runtime_error("--servers needs --postgres or FLEET_TEST_PG");
            const PgTarget pg = ParsePg(conninfo);
            for (int i = 0; i < serverCount; ++i) {
                // Each server fills its own copy. The first server's port and pid are the ones
                // measured, and every port goes into `ports` in order for Connect to rotate
                // through.
                Config one = config;
                const QString sub =
                    QDir(folder.path()).filePath(QStringLiteral("server%1").arg(i + 1));
                QDir().mkpath(sub);
                auto process = StartServer(parser.value(program), sub, one, &pg);
                config.ports.push_back(one.port);
                if (i == 0) {
                    config.port = one.port;
                    config.serverPid = one.serverPid;
                    started = std::move(process);
                } else {
                    others.push_back(std::move(process));
                }
            }
            std::printf("%d fleetserver processes on the PostgreSQL database %s; clients "
                        "take turns among them\n",
                        serverCount, qPrintable(pg.database));
        } else {
            started = StartServer(parser.value(program), folder.path(), config);
        }
        std::printf("fleetserver on %s:%u (pid %lld); server resident memory at start %s\n",
                    qPrintable(config.host), config.port, static_cast<long long>(config.serverPid),
                    qPrintable(MiB(ResidentKiB(config.serverPid))));
        // With --tls, the plain-against-TLS comparison runs first, before any phase.
        if (config.trust) TlsCost(config);
        if (parser.isSet(dispatchCycles)) {
            // Read again from the option, so `writes` is at least the client count and every
            // client gets at least one cycle.
            config.writes = std::max(config.clients, parser.value(writes).toInt());
            DispatchComparison(config);
            // Zeroing writes and idle skips the write comparison and the idle connections after
            // this phase; each of the single-purpose phases does this.
            config.writes = config.idle = 0;
        } else if (parser.isSet(board)) {
            BoardLoad(config, std::max(1, parser.value(boardVehicles).toInt()),
                      std::max(1, parser.value(boardRefresh).toInt()),
                      std::max(1, parser.value(boardSeconds).toInt()));
            config.writes = config.idle = 0;
        } else if (parser.isSet(bigAnswers)) {
            BigAnswers(config, parser.isSet(postgres));
            config.writes = config.idle = 0;
        } else if (parser.isSet(largeFrames)) {
            LargeFrames(config);
            config.writes = config.idle = 0;
        } else if (parser.isSet(soak)) {
            Prepare(config);
            soakErrors = Soak(config, std::max(1, parser.value(soak).toInt()),
                              std::max(0, parser.value(soakPause).toInt()),
                              std::max(1, parser.value(soakSample).toInt()));
            config.writes = config.idle = 0;
        } else {
            Prepare(config);
            // `silent` keeps the unsigned sockets open until this block ends, which is after the
            // mixed load.
            const auto silent = OpenUnsigned(config);
            if (!silent.empty()) std::printf("The mixed load runs while they stay open:\n");
            MixedLoad(config);
            std::printf("  server resident memory after the mixed load %s\n",
                        qPrintable(MiB(ResidentKiB(config.serverPid))));
        }
        // Only the default mixed-load path reaches these two with non-zero counts.
        if (config.writes > 0) WriteComparison(config, folder.path());
        if (config.idle > 0) IdleConnections(config);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fleetbench: %s\n", e.what());
        // Kills the first started server; the other servers are not stopped on this path.
        if (started) started->kill();
        return 1;
    }
    // The first server joins the others so all are stopped alike. Null entries, as with --server,
    // are skipped.
    others.push_back(std::move(started));
    for (auto& process : others) {
        if (!process) continue;
        process->terminate();
        // Asks each server to stop, waits up to 30000 ms, and kills it if it has not exited.
        if (!process->waitForFinished(30000)) process->kill();
    }
    // Exit 2 happens only after a soak that had errors; a failure in any phase has already
    // returned 1.
    return soakErrors > 0 ? 2 : 0;
}
