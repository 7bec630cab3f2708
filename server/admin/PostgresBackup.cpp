// PostgreSQL: pg_dump in its custom format takes one snapshot of the database while clients
// write. A restore turns the backup into a script first (so that a file that cannot be read
// to its end never starts a restore) and runs it with psql in one transaction that first
// empties the schema: the database holds the old content or the backup's, never a mix.

#include "AdminError.h"
#include "BackupEngines.h"
#include "Migrations.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace fleet::admin::detail {

namespace {

/// The program from the Debian client package (postgresql-client).
QString Program(const QString& name) {
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty()) {
        const QStringList versions =
            QDir(QStringLiteral("/usr/lib/postgresql"))
                .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
        for (const QString& v : versions) {
            const QString candidate = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(v, name);
            if (QFileInfo(candidate).isExecutable()) return candidate;
        }
        throw AdminError(
            QStringLiteral("找不到程序 %1 (请安装 Debian 软件包 postgresql-client)").arg(name));
    }
    return path;
}

/// The connection in the programs' environment: the password never stands on a command
/// line, where every user of the machine could read it.
QProcessEnvironment Environment(const db::ConnectionSettings& s) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* key : {"PGPASSWORD", "PGSERVICE", "PGOPTIONS"})
        env.remove(QLatin1String(key));
    env.insert(QStringLiteral("PGHOST"), s.host);
    env.insert(QStringLiteral("PGPORT"), QString::number(s.port));
    env.insert(QStringLiteral("PGDATABASE"), s.database);
    if (!s.user.isEmpty()) env.insert(QStringLiteral("PGUSER"), s.user);
    if (!s.localAuth && !s.password.isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), s.password);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("15"));
    env.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("fleetserver"));
    return env;
}

struct Run {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

/// Runs a program to its end; the environment carries the connection when given.
Run RunProgram(const QString& name, const QStringList& arguments,
               const db::ConnectionSettings* connection = nullptr) {
    QProcess p;
    if (connection) p.setProcessEnvironment(Environment(*connection));
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(Program(name), arguments);
    if (!p.waitForStarted(30000))
        throw AdminError(QStringLiteral("无法启动 %1: %2").arg(name, p.errorString()));
    p.waitForFinished(-1);
    Run r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return r;
}

std::unique_ptr<db::Database> Connect(const db::ConnectionSettings& settings) {
    try {
        return db::Database::open(settings);
    } catch (const db::DbError& e) {
        throw AdminError(QString::fromUtf8(e.what()));
    }
}

const char kOtherSessions[] = "from pg_stat_activity where datname = current_database() and "
                              "pid <> pg_backend_pid() and backend_type = 'client backend'";

} // namespace

void PostgresBackup(const db::ConnectionSettings& settings, const QString& target) {
    const Run r = RunProgram(QStringLiteral("pg_dump"),
                             {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                              QStringLiteral("--file=") + target},
                             &settings);
    if (r.exitCode != 0) throw AdminError(QStringLiteral("备份数据库失败: %1").arg(r.err));
}

void PostgresCheck(const QString& path) {
    const auto refuse = [](const QString& why) {
        throw AdminError(
            QStringLiteral("备份文件已损坏或不是本系统的数据备份,未作任何更改: %1").arg(why));
    };
    const Run list = RunProgram(QStringLiteral("pg_restore"), {QStringLiteral("--list"), path});
    if (list.exitCode != 0) refuse(list.err);
    if (!QString::fromUtf8(list.out).contains(QStringLiteral(" TABLE DATA public schemaversion ")))
        refuse(QStringLiteral("没有数据库版本表"));
    // Every block read and unpacked: a cut or damaged file fails here, not halfway through.
    const Run whole = RunProgram(QStringLiteral("pg_restore"),
                                 {QStringLiteral("--file=") + QProcess::nullDevice(), path});
    if (whole.exitCode != 0) refuse(whole.err);
    const Run versions =
        RunProgram(QStringLiteral("pg_restore"),
                   {QStringLiteral("--data-only"), QStringLiteral("--table=schemaversion"),
                    QStringLiteral("--file=-"), path});
    int newest = 0;
    bool inCopy = false;
    for (const QByteArray& line : versions.out.split('\n')) {
        if (line.startsWith("COPY ")) {
            inCopy = true;
        } else if (line == "\\.") {
            inCopy = false;
        } else if (inCopy) {
            newest = std::max(newest, line.split('\t').value(0).toInt());
        }
    }
    if (newest > db::AllMigrations().back().version)
        refuse(QStringLiteral("备份来自较新的程序版本(数据库版本 %1)").arg(newest));
}

void PostgresRestore(const db::ConnectionSettings& settings, const QString& path) {
    QTemporaryDir dir; // owner only
    if (!dir.isValid()) throw AdminError(QStringLiteral("无法创建临时文件夹"));
    const QString script = dir.filePath(QStringLiteral("restore.sql"));
    const Run make = RunProgram(QStringLiteral("pg_restore"),
                                {QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                                 QStringLiteral("--file=") + script, path});
    if (make.exitCode != 0) throw AdminError(QStringLiteral("数据恢复失败: %1").arg(make.err));
    const Run run = RunProgram(
        QStringLiteral("psql"),
        {QStringLiteral("--no-psqlrc"), QStringLiteral("--quiet"), QStringLiteral("--no-password"),
         QStringLiteral("--single-transaction"), QStringLiteral("--set=ON_ERROR_STOP=1"),
         QStringLiteral("--command=DROP SCHEMA public CASCADE"),
         QStringLiteral("--command=CREATE SCHEMA public"), QStringLiteral("--file=") + script},
        &settings);
    if (run.exitCode != 0)
        throw AdminError(QStringLiteral("数据恢复失败,数据库未作更改: %1").arg(run.err));
}

int PostgresOtherSessions(const db::ConnectionSettings& settings) {
    const auto db = Connect(settings);
    QSqlQuery q(db->sql());
    if (!q.exec(QStringLiteral("select count(*) ") + QLatin1String(kOtherSessions)) || !q.next())
        return 0;
    return q.value(0).toInt();
}

void PostgresEndOtherSessions(const db::ConnectionSettings& settings) {
    const auto db = Connect(settings);
    QSqlQuery q(db->sql());
    q.exec(QStringLiteral("select pg_terminate_backend(pid) ") + QLatin1String(kOtherSessions) +
           QStringLiteral(" and usename = current_user"));
}

} // namespace fleet::admin::detail
