// SQLite: the engine's online backup copies the database page by page inside one read
// transaction, so writers go on and the copy is one consistent moment. A restore runs the
// same copy the other way, in one write transaction of the live file.

#include "AdminError.h"
#include "BackupEngines.h"
#include "Migrations.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <memory>

namespace fleet::admin::detail {

namespace {

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Handle = std::unique_ptr<sqlite3, Closer>;

QString Message(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

Handle Open(const QString& path, int flags) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    Handle db(raw);
    if (rc != SQLITE_OK)
        throw AdminError(QStringLiteral("无法打开数据库文件 %1: %2").arg(path, Message(raw)));
    sqlite3_busy_timeout(raw, 10000);
    return db;
}

/// Copies the whole database `from` into `to`; waits while another connection holds a
/// lock the copy needs.
void Copy(sqlite3* from, sqlite3* to) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) throw AdminError(Message(to));
    int rc = SQLITE_OK;
    for (int attempt = 0; attempt < 600; ++attempt) {
        rc = sqlite3_backup_step(backup, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
        QThread::msleep(50);
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) throw AdminError(Message(to));
}

/// The rows of a one-column statement as texts; throws with the engine's message.
QStringList Column(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) throw AdminError(Message(db));
    QStringList rows;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw AdminError(Message(db));
    return rows;
}

/// A copy of the backup file in a temporary folder: opening a database file may write
/// beside it (journal files), and the administrator's backup stays as it is.
struct StagedCopy {
    explicit StagedCopy(const QString& path) {
        if (!dir.isValid()) throw AdminError(QStringLiteral("无法创建临时文件夹"));
        file = dir.filePath(QStringLiteral("restore.db"));
        if (!QFile::copy(path, file))
            throw AdminError(QStringLiteral("无法读取备份文件 %1").arg(path));
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QTemporaryDir dir;
    QString file;
};

const int kOpenExisting = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;

} // namespace

void SqliteBackup(const db::ConnectionSettings& settings, const QString& target) {
    Handle live = Open(settings.sqliteFile, kOpenExisting);
    Handle copy = Open(target, kOpenExisting | SQLITE_OPEN_CREATE);
    try {
        Copy(live.get(), copy.get());
        // One self-contained file, without a write-ahead log beside it.
        Column(copy.get(), "PRAGMA journal_mode=DELETE");
    } catch (const AdminError& e) {
        throw AdminError(QStringLiteral("备份数据库失败: %1").arg(e.text()));
    }
}

void SqliteCheck(const QString& path) {
    const StagedCopy staged(path);
    try {
        Handle db = Open(staged.file, kOpenExisting);
        const QStringList problems = Column(db.get(), "PRAGMA integrity_check");
        if (problems != QStringList{QStringLiteral("ok")})
            throw AdminError(problems.mid(0, 5).join(QLatin1Char('\n')));
        const QStringList version = Column(db.get(), "SELECT max(version) FROM SchemaVersion");
        const int newest = db::AllMigrations().back().version;
        if (version.value(0).toInt() > newest)
            throw AdminError(QStringLiteral("备份来自较新的程序版本(数据库版本 %1,本程序 %2)")
                                 .arg(version.value(0))
                                 .arg(newest));
    } catch (const AdminError& e) {
        throw AdminError(
            QStringLiteral("备份文件已损坏或不是本系统的数据备份,未作任何更改: %1").arg(e.text()));
    }
}

void SqliteRestore(const db::ConnectionSettings& settings, const QString& path) {
    const StagedCopy staged(path);
    Handle from = Open(staged.file, kOpenExisting);
    Handle live = Open(settings.sqliteFile, kOpenExisting);
    try {
        Copy(from.get(), live.get());
    } catch (const AdminError& e) {
        throw AdminError(QStringLiteral("数据恢复失败: %1").arg(e.text()));
    }
}

} // namespace fleet::admin::detail
