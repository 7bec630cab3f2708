/*
 * Builds backup file names, lists a folder's backups and prunes old scheduled ones. ListBackups
 * marks a file as scheduled when its name matches the pattern that BackupFileName produces with an
 * empty suffix. PruneBackups deletes only files marked that way.
 */
#include "BackupFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace fleet::admin {

namespace {

const QRegularExpression& ScheduledName() {
    // Built once and matched without regard to case. Any suffix, such as "_还原前" or "(2)", breaks
    // the match, so such backups are never treated as scheduled.
    static const QRegularExpression re(
        QStringLiteral("^RODIZU\\d{4}年\\d{2}月\\d{2}日_\\d{4}\\.Bak$"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

QString BackupFileName(const QDateTime& when, const QString& suffix) {
    return QStringLiteral("RODIZU") + when.toString(QStringLiteral("yyyy年MM月dd日_hhmm")) +
           suffix + QStringLiteral(".Bak");
}

QString DefaultBackupFolder(const QString& home) {
    return QDir(home).filePath(QStringLiteral("bak"));
}

std::vector<BackupFileInfo> ListBackups(const QString& folder) {
    std::vector<BackupFileInfo> list;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        {QStringLiteral("*.bak")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& e : entries) {
        // suffix() is the text after the last dot, so only names ending in ".bak" in any case are
        // listed.
        if (e.suffix().compare(QLatin1String("bak"), Qt::CaseInsensitive) != 0) continue;
        list.push_back({e.absoluteFilePath(), e.size(), e.lastModified(),
                        ScheduledName().match(e.fileName()).hasMatch()});
    }
    // Newest first by modification time. The stable sort keeps name order among files with equal
    // times.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.modified > b.modified; });
    return list;
}

// Example: with keep 3 and five scheduled backups, the two oldest are removed. A file that cannot
// be removed stays and is left out of the answer.
QStringList PruneBackups(const QString& folder, int keep) {
    QStringList deleted;
    if (keep <= 0) return deleted;
    int kept = 0;
    for (const BackupFileInfo& f : ListBackups(folder)) {
        if (!f.scheduled) continue;
        if (kept < keep) {
            ++kept;
            continue;
        }
        if (QFile::remove(f.path)) deleted << f.path;
    }
    return deleted;
}

} // namespace fleet::admin
