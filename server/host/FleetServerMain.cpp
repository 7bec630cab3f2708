/*
 * Entry point of the fleetserver program. FleetServerMain parses the command line, creates either
 * a windowed or a plain Qt application, sets the log format and hands off to one function per
 * command. With no command, RunServer takes the home-folder lock, starts ServerHost and then
 * ServerAdmin, waits for a signal or for the window to end, and then stops the scheduler and the
 * host. init-db, set-connection and demo-data go through ApplyConnection, while backup, backups,
 * restore and upgrade call the admin functions on the stored connection and import goes to
 * ImportCommand. Each command returns the exit code; errors go to standard error through Fail, and
 * results meant for scripts go to standard output.
 */
#include "FleetServerMain.h"

#include "AdminError.h"
#include "AdminTasks.h"
#include "BackupFiles.h"
#include "BackupSchedule.h"
#include "DBLink.h"
#include "DatabaseBackup.h"
#include "DemoData.h"
#include "HomeFolder.h"
#include "ImportCommand.h"
#include "PacketMemory.h"
#include "ServerAdmin.h"
#include "ServerHost.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace fleet::host {

// Every log line written from this file goes through this category.
Q_LOGGING_CATEGORY(lcMain, "fleet.server")

namespace {

// This is the text --help prints. The commands listed here must match the dispatch at the end of
// FleetServerMain, and the options must match Options.
const char kDescription[] = R"(The fleet application server.

Commands:
  (none)          run the server until it receives SIGTERM or SIGINT
  init-db         create the configured database when it does not exist (by default the
                  SQLite file DB/fleet.db in the home folder), bring its schema up to date
                  and add the initial data that is missing
  set-connection  test and store the database connection in DBLink.ini, creating the
                  database with its schema when it does not exist; an existing SQLite file
                  given with --file is opened and brought up to date
  demo-data       fill the configured database, which must hold no business data yet, with
                  a small fleet office: units, departments, dictionary, partners, repair
                  items, 60 vehicles, 40 drivers and 30 staff members
  backup [FILE]   back up the database while the server runs (SQLite: online backup;
                  PostgreSQL: pg_dump); by default into the backup folder of SysConfig.ini
                  under the name RODIZU<date>_<time>.Bak
  backups         list the backups in the backup folder, newest first
  restore FILE    check the backup, take a safety backup of the database, and put the
                  backup in its place; the server of this home must be stopped (its window
                  restores while it runs); --yes ends other sessions on a PostgreSQL database
  upgrade FILE    run an upgrade script (.vq) in one transaction after a backup; the report
                  is written beside the script
  import FILE     write one sheet of a workbook (.xls, .xlsx or .csv; --sheet NAME, by
                  default the first) as --kind vehicles, drivers, staff or insurance, in
                  one transaction: a row that cannot be written leaves the whole sheet out

Without --service and with a display, the server runs with its window and tray icon.

Files in the home folder: DBLink.ini (database connection; passwords enciphered),
fleetserver.ini (listening ports), SysConfig.ini (backup schedule), Backup.log, bak/
(backups), DB/ (the SQLite database), fleetserver.lock.)";

// Writes one line, prefixed with the program name, to standard error and returns the exit code,
// ExitFailure unless the caller passes another one.
int Fail(const QString& message, int code = ExitFailure) {
    std::fprintf(stderr, "fleetserver: %s\n", message.toLocal8Bit().constData());
    return code;
}

/// Reads one line from standard input without echoing it on a terminal.
QString ReadPasswordLine(const char* prompt) {
    // On a terminal, the prompt goes to standard error so standard output stays for results, and
    // echo is switched off only while the line is read.
    const bool tty = ::isatty(STDIN_FILENO) != 0;
    termios saved{};
    if (tty) {
        std::fprintf(stderr, "%s", prompt);
        std::fflush(stderr);
        ::tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    // At the end of input the line stays empty, so the caller gets an empty password.
    std::getline(std::cin, line);
    if (tty) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fprintf(stderr, "\n");
    }
    // Drops a trailing carriage return so input with CRLF line endings gives the same password.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return QString::fromStdString(line);
}

/// Every connection holds a socket and, on SQLite, three database files: lift the soft
/// limit on open files to the hard one.
void RaiseFileLimit() {
    rlimit limit{};
    // Returns when the limit cannot be read or the soft limit already equals the hard one; a
    // failing setrlimit leaves the old limit in place.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

// A connected socket pair: OnSignal writes to element 1 and the notifier reads element 0. Both
// stay -1 until QuitOnSignals creates the pair.
int gSignalPipe[2] = {-1, -1};

// Only calls write() of one byte, which may be done inside a signal handler; the quitting happens
// later in the event loop.
void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &byte, 1);
}

/// Ends the event loop on SIGTERM, SIGINT or SIGHUP (the handler only writes to a pipe).
void QuitOnSignals(QCoreApplication& app) {
    // When the pair cannot be created, no handlers are installed and the three signals keep their
    // default actions.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, &app);
    // Reads one byte per notification so the socket does not stay readable, then ends the event
    // loop, or the window's loop when it runs in this application.
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(gSignalPipe[0], &byte, 1);
        qCInfo(lcMain) << "stopping";
        app.quit();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls that a signal interrupts resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

// One field per option. A field only takes effect once it is also in the list that FleetServerMain
// passes to addOption.
struct Options {
    QCommandLineOption home{QStringLiteral("home"),
                            QStringLiteral("The home folder (default $FLEETSERVER_HOME, else "
                                           "$XDG_DATA_HOME/fleetserver)."),
                            QStringLiteral("DIR")};
    QCommandLineOption service{QStringList{QStringLiteral("service"), QStringLiteral("headless")},
                               QStringLiteral("Run without a window (as the systemd unit does).")};
    QCommandLineOption port{QStringLiteral("port"),
                            QStringLiteral("Listen on port N instead of the first port of "
                                           "fleetserver.ini (0: any free port)."),
                            QStringLiteral("N")};
    QCommandLineOption bind{QStringLiteral("bind"),
                            QStringLiteral("Listen on this address only (default: all)."),
                            QStringLiteral("ADDRESS")};
    QCommandLineOption engine{QStringLiteral("engine"),
                              QStringLiteral("set-connection: sqlite or postgresql."),
                              QStringLiteral("ENGINE")};
    QCommandLineOption file{QStringLiteral("file"),
                            QStringLiteral("set-connection: the SQLite database file."),
                            QStringLiteral("PATH")};
    QCommandLineOption server{QStringLiteral("server"),
                              QStringLiteral("set-connection: the PostgreSQL server (host name, "
                                             "address or socket folder)."),
                              QStringLiteral("HOST")};
    QCommandLineOption dbPort{QStringLiteral("db-port"),
                              QStringLiteral("set-connection: the PostgreSQL port (5432)."),
                              QStringLiteral("N")};
    QCommandLineOption database{QStringLiteral("database"),
                                QStringLiteral("set-connection: the PostgreSQL database."),
                                QStringLiteral("NAME")};
    QCommandLineOption user{QStringLiteral("user"),
                            QStringLiteral("set-connection: the PostgreSQL login."),
                            QStringLiteral("NAME")};
    QCommandLineOption passwordStdin{
        QStringLiteral("password-stdin"),
        QStringLiteral("set-connection: read the login's password from standard input.")};
    QCommandLineOption localAuth{
        QStringLiteral("local-auth"),
        QStringLiteral("set-connection: the engine's own local authentication, no password.")};
    QCommandLineOption adminName{QStringLiteral("admin-name"),
                                 QStringLiteral("init-db: login name of the administrator a "
                                                "new database gets (default admin)."),
                                 QStringLiteral("NAME")};
    QCommandLineOption yes{QStringLiteral("yes"),
                           QStringLiteral("restore: end other sessions on the database "
                                          "without asking.")};
    QCommandLineOption kind{QStringLiteral("kind"),
                            QStringLiteral("import: vehicles, drivers, staff or insurance."),
                            QStringLiteral("KIND")};
    QCommandLineOption sheet{QStringLiteral("sheet"),
                             QStringLiteral("import: the sheet (default: the first)."),
                             QStringLiteral("NAME")};
    QCommandLineOption hidden{QStringLiteral("hidden"),
                              QStringLiteral("Start the window hidden in the tray (the "
                                             "autostart entry uses it).")};
    QCommandLineOption adminPasswordStdin{
        QStringLiteral("admin-password-stdin"),
        QStringLiteral("init-db: read that administrator's initial password from standard "
                       "input (default: empty).")};
};

// Runs the server until a signal or the window ends it. --port accepts 0 to 65535, where 0 lets
// the host pick any free port, and --bind must parse as an address; both fail with ExitUsage
// before anything is created.
int RunServer(const QCommandLineParser& parser, const Options& o, const QString& home,
              const DesktopWindow* window) {
    HostOptions options;
    options.home = home;
    if (parser.isSet(o.port)) {
        bool ok = false;
        const int port = parser.value(o.port).toInt(&ok);
        if (!ok || port < 0 || port > 65535)
            return Fail(QStringLiteral("--port %1 is not a TCP port").arg(parser.value(o.port)),
                        ExitUsage);
        options.port = port;
    }
    if (parser.isSet(o.bind) && !options.address.setAddress(parser.value(o.bind)))
        return Fail(QStringLiteral("--bind %1 is not an address").arg(parser.value(o.bind)),
                    ExitUsage);

    if (!QDir().mkpath(home))
        return Fail(QStringLiteral("cannot create the home folder %1").arg(home));
    HomeLock lock;
    QString holder, error;
    // A non-empty error means the lock could not be taken for another reason. Otherwise another
    // process holds it, and holder, when known, adds its pid to the message with the
    // ExitAlreadyRunning code.
    if (!lock.acquire(home, &holder, &error)) {
        if (!error.isEmpty()) return Fail(error);
        return Fail(
            QStringLiteral("another fleetserver%1 is already running with the home "
                           "folder %2")
                .arg(holder.isEmpty() ? QString() : QStringLiteral(" (pid %1)").arg(holder), home),
            ExitAlreadyRunning);
    }
    // The lock is a local variable, so it stays held until RunServer returns.
    RaiseFileLimit();
    qCInfo(lcMain).noquote() << "fleetserver" << QCoreApplication::applicationVersion()
                             << "starting; home folder" << home;
    ServerHost host(options);
    ServerAdmin admin(host);
    try {
        // Starts the host before admin, which was built on it; an exception from either is logged
        // and ends the run with ExitFailure.
        host.start();
        admin.start();
    } catch (const std::exception& e) {
        qCCritical(lcMain).noquote() << e.what();
        return ExitFailure;
    }
    // Installed only after a successful start, so a signal during start-up still has its default
    // action.
    QuitOnSignals(*QCoreApplication::instance());
    const int code =
        window ? window->run(host, admin, parser.isSet(o.hidden)) : QCoreApplication::exec();
    // Stops the backup scheduler before the host, so no scheduled job starts while the host is
    // shutting down.
    admin.scheduler().stop();
    host.stop();
    qCInfo(lcMain) << "stopped";
    return code;
}

// Stores the first administrator only when one of the two options is given. The name is the
// trimmed --admin-name or else the stored one, and an empty name is a usage error. Without
// --admin-password-stdin no password is passed, and StoreSeedSettings then stores only the name.
int InitDb(const QCommandLineParser& parser, const Options& o, const QString& home) {
    if (!QDir().mkpath(home))
        return Fail(QStringLiteral("cannot create the home folder %1").arg(home));
    if (parser.isSet(o.adminName) || parser.isSet(o.adminPasswordStdin)) {
        const QString name = parser.isSet(o.adminName) ? parser.value(o.adminName).trimmed()
                                                       : ReadSeedSettings(home).administratorName;
        if (name.isEmpty()) return Fail(QStringLiteral("--admin-name is empty"), ExitUsage);
        std::optional<QString> password;
        if (parser.isSet(o.adminPasswordStdin))
            password = ReadPasswordLine("Administrator password: ");
        try {
            StoreSeedSettings(home, name, password);
        } catch (const std::exception& e) {
            return Fail(QString::fromUtf8(e.what()));
        }
    }
    try {
        // The stored connection keys go through ApplyConnection, which creates the database or
        // brings it up to date and seeds it; the keys are read again afterwards only to describe
        // the connection.
        ApplyConnection(home, ReadDBLink(home));
    } catch (const std::exception& e) {
        return Fail(QString::fromUtf8(e.what()));
    }
    qCInfo(lcMain).noquote() << "database ready:"
                             << DescribeConnection(ConnectionOf(ReadDBLink(home), home));
    return 0;
}

// Starts from the stored keys, and each given option overrides one of them, so set-connection
// --user x keeps every other stored value.
int SetConnection(const QCommandLineParser& parser, const Options& o, const QString& home) {
    if (!QDir().mkpath(home))
        return Fail(QStringLiteral("cannot create the home folder %1").arg(home));
    TDBLinkSettings link = ReadDBLink(home);
    if (parser.isSet(o.engine)) {
        const QString engine = parser.value(o.engine).toLower();
        if (engine == QLatin1String("sqlite"))
            link.engine = db::Engine::SQLite;
        else if (engine == QLatin1String("postgresql") || engine == QLatin1String("postgres"))
            link.engine = db::Engine::PostgreSQL;
        else
            return Fail(QStringLiteral("--engine must be sqlite or postgresql"), ExitUsage);
    }
    if (parser.isSet(o.file)) {
        // As typed: relative to the current folder.
        link.DBFile = QFileInfo(parser.value(o.file)).absoluteFilePath();
        // --file implies SQLite only when --engine is absent, so --file with --engine postgresql
        // keeps PostgreSQL.
        if (!parser.isSet(o.engine)) link.engine = db::Engine::SQLite;
    }
    if (parser.isSet(o.server)) link.DBServer = parser.value(o.server);
    if (parser.isSet(o.dbPort)) {
        bool ok = false;
        link.DBPort = parser.value(o.dbPort).toInt(&ok);
        // Unlike --port, 0 is rejected here: the database port must be 1 to 65535.
        if (!ok || link.DBPort <= 0 || link.DBPort > 65535)
            return Fail(
                QStringLiteral("--db-port %1 is not a TCP port").arg(parser.value(o.dbPort)),
                ExitUsage);
    }
    if (parser.isSet(o.database)) link.DBName = parser.value(o.database);
    if (parser.isSet(o.user)) link.USer = parser.value(o.user);
    if (parser.isSet(o.localAuth) && parser.isSet(o.passwordStdin))
        return Fail(QStringLiteral("--local-auth and --password-stdin exclude each other"),
                    ExitUsage);
    // With neither option, the stored CheckSet and PWD stay as they were.
    if (parser.isSet(o.localAuth)) {
        link.CheckSet = 1;
        link.PWD.clear();
    }
    if (parser.isSet(o.passwordStdin)) {
        link.CheckSet = 2;
        link.PWD = ReadPasswordLine("Password: ");
    }
    try {
        // ApplyConnection checks the keys, opens or creates the database and stores everything; on
        // an error nothing is reported as stored.
        ApplyConnection(home, link);
    } catch (const std::exception& e) {
        return Fail(QString::fromUtf8(e.what()));
    }
    qCInfo(lcMain).noquote() << "connection stored:" << DescribeConnection(ConnectionOf(link, home))
                             << "- a running server takes it at its next start";
    return 0;
}

int DemoData(const QString& home) {
    if (!QDir().mkpath(home))
        return Fail(QStringLiteral("cannot create the home folder %1").arg(home));
    try {
        const TDBLinkSettings link = ReadDBLink(home);
        // ApplyConnection runs first so the schema and seeded rows exist; FillDemoData then works
        // on a second connection, opened here, that closes when db goes out of scope.
        ApplyConnection(home, link); // the schema and the seeded rows first
        const std::unique_ptr<db::Database> db = OpenOrCreateDatabase(ConnectionOf(link, home));
        // Throws DemoDataRefused when the database already holds business data; the catch below
        // reports its message.
        const DemoDataSummary s = FillDemoData(*db);
        qCInfo(lcMain).noquote()
            << QStringLiteral("demo data written: %1 units, %2 departments, %3 dictionary "
                              "entries, %4 partners, %5 repair items, %6 vehicles, %7 drivers, "
                              "%8 staff members")
                   .arg(s.units)
                   .arg(s.departments)
                   .arg(s.dictionaryEntries)
                   .arg(s.partners)
                   .arg(s.repairItems)
                   .arg(s.vehicles)
                   .arg(s.drivers)
                   .arg(s.staff);
    } catch (const std::exception& e) {
        return Fail(QString::fromUtf8(e.what()));
    }
    return 0;
}

// Rebuilds the connection from DBLink.ini each time, so the commands always use what is stored
// now.
db::ConnectionSettings StoredConnection(const QString& home) {
    return ConnectionOf(ReadDBLink(home), home);
}

// An empty file leaves the choice of name and folder to BackupNow. Prints the path and the size,
// separated by a tab, on standard output.
int Backup(const QString& home, const QString& file) {
    const admin::BackupDone done = admin::BackupNow(home, StoredConnection(home), file);
    std::printf("%s\t%lld\n", done.path.toLocal8Bit().constData(),
                static_cast<long long>(done.size));
    return 0;
}

// The folder name goes to standard error, so standard output carries only the tab-separated lines:
// modification time, size and path.
int ListBackups(const QString& home) {
    const QString folder = admin::ReadBackupSchedule(home).folder;
    std::fprintf(stderr, "fleetserver: backups in %s\n", folder.toLocal8Bit().constData());
    for (const admin::BackupFileInfo& f : admin::ListBackups(folder))
        std::printf(
            "%s\t%lld\t%s\n",
            f.modified.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toLocal8Bit().constData(),
            static_cast<long long>(f.size), f.path.toLocal8Bit().constData());
    return 0;
}

int Restore(const QCommandLineParser& parser, const Options& o, const QString& home,
            const QString& file) {
    // Sessions of a running server would write on beside the restore: it restores from its
    // window, or is stopped first.
    HomeLock lock;
    QString holder, error;
    if (!lock.acquire(home, &holder, &error))
        return Fail(error.isEmpty() ? QStringLiteral("the server of %1 is running: stop it first, "
                                                     "or restore from its window")
                                          .arg(home)
                                    : error);
    const db::ConnectionSettings settings = StoredConnection(home);
    // The backup is checked before sessions are counted or ended, so an unusable file changes
    // nothing.
    admin::CheckBackup(settings, file);
    // Without --yes, other sessions stop the restore with a message giving their count; with it,
    // they are ended first.
    if (const int others = admin::OtherDatabaseSessions(settings); others > 0) {
        if (!parser.isSet(o.yes))
            return Fail(QStringLiteral("%1 other session(s) use the database; run again with "
                                       "--yes to end them")
                            .arg(others));
        admin::EndOtherDatabaseSessions(settings);
    }
    // Prints the path of the safety backup taken before the database was replaced.
    const admin::BackupDone safety = admin::RestoreFromBackup(home, settings, file);
    std::printf("%s\n", safety.path.toLocal8Bit().constData());
    return 0;
}

int Upgrade(const QString& home, const QString& script) {
    // The report path is printed whether or not the script committed, and only a committed run
    // exits with 0.
    const admin::UpgradeResult r = admin::UpgradeFromScript(home, StoredConnection(home), script);
    std::printf("%s\n", r.reportPath.toLocal8Bit().constData());
    return r.committed ? 0 : ExitFailure;
}

/// Whether the server runs with its window: not as a service, and with a display.
bool WantsWindow(const QCommandLineParser& parser, const Options& o, const DesktopWindow& window) {
    // Both window callbacks must be present and --service absent. Any command, such as init-db,
    // runs headless even with a display.
    if (!window.makeApplication || !window.run || parser.isSet(o.service)) return false;
    if (!parser.positionalArguments().isEmpty()) return false;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (qEnvironmentVariableIsSet(variable)) return true;
    // Without DISPLAY or WAYLAND_DISPLAY, only QT_QPA_PLATFORM=offscreen still counts as a
    // display.
    return qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen");
}

} // namespace

int FleetServerMain(int argc, char** argv, const DesktopWindow& window) {
    rpc::KeepPacketMemory();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    parser.addHelpOption();
    parser.addVersionOption();
    const Options o;
    for (const QCommandLineOption* option :
         {&o.home, &o.service, &o.port, &o.bind, &o.engine, &o.file, &o.server, &o.dbPort,
          &o.database, &o.user, &o.passwordStdin, &o.localAuth, &o.adminName, &o.adminPasswordStdin,
          &o.yes, &o.hidden, &o.kind, &o.sheet})
        parser.addOption(*option);
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QStringLiteral("init-db, set-connection, demo-data, backup, backups, restore, "
                       "upgrade or import; none runs the server."),
        QStringLiteral("[command [FILE]]"));
    // parse() is used instead of process() so that an error, --help and --version are handled
    // below with this program's own messages and exit codes.
    const bool parsed = parser.parse(arguments);
    // The command line is parsed before the application exists, because the kind of application
    // depends on whether the window is wanted.
    const bool windowed = parsed && WantsWindow(parser, o, window);
    std::unique_ptr<QCoreApplication> app = windowed
                                                ? window.makeApplication(argc, argv)
                                                : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fleetserver"));
    QCoreApplication::setApplicationVersion(QStringLiteral(FLEET_VERSION));
    // The journal stamps every line itself.
    const bool journal = qEnvironmentVariableIsSet("JOURNAL_STREAM");
    qSetMessagePattern(
        QLatin1String(journal ? "" : "%{time yyyy-MM-dd hh:mm:ss} ") +
        QStringLiteral("fleetserver: %{if-warning}warning: %{endif}%{if-critical}error: "
                       "%{endif}%{message}"));
    if (!parsed) return Fail(parser.errorText() + QStringLiteral(" (see --help)"), ExitUsage);

    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("fleetserver %s\n", FLEET_VERSION);
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    const QString command = positional.value(0);
    // backup, restore, upgrade and import allow a second positional argument, and all of them
    // except backup require it. For example, restore alone fails with "restore needs a FILE", and
    // init-db x fails with "one command at most".
    const bool takesFile =
        command == QLatin1String("backup") || command == QLatin1String("restore") ||
        command == QLatin1String("upgrade") || command == QLatin1String("import");
    const bool needsFile = takesFile && command != QLatin1String("backup");
    if (positional.size() > (takesFile ? 2 : 1) || (needsFile && positional.size() < 2))
        return Fail(needsFile ? QStringLiteral("%1 needs a FILE (see --help)").arg(command)
                              : QStringLiteral("one command at most (see --help)"),
                    ExitUsage);
    const QString file = positional.value(1);
    // An unset --home gives an empty value, and ResolveHome chooses the default folder.
    const QString home = ResolveHome(parser.value(o.home));
    try {
        // The window is only passed when WantsWindow chose it, which already requires that no
        // command was given.
        if (command.isEmpty()) return RunServer(parser, o, home, windowed ? &window : nullptr);
        if (command == QLatin1String("init-db")) return InitDb(parser, o, home);
        if (command == QLatin1String("set-connection")) return SetConnection(parser, o, home);
        if (command == QLatin1String("demo-data")) return DemoData(home);
        if (command == QLatin1String("backup")) return Backup(home, file);
        if (command == QLatin1String("backups")) return ListBackups(home);
        if (command == QLatin1String("restore")) return Restore(parser, o, home, file);
        if (command == QLatin1String("upgrade")) return Upgrade(home, file);
        if (command == QLatin1String("import"))
            return ImportCommand(home, parser.value(o.kind), file, parser.value(o.sheet));
    } catch (const std::exception& e) { // a settings file that cannot be read or written
        return Fail(QString::fromUtf8(e.what()));
    }
    // Reached only for a command that matched none of the names above.
    return Fail(QStringLiteral("unknown command \"%1\" (see --help)").arg(command), ExitUsage);
}

} // namespace fleet::host
