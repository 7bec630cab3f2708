// The administrator's tools of the server window: connection settings, upgrade, backup

#include "WindowText.h"
// schedule, backup and restore.

#include "AdminError.h"
#include "AdminTasks.h"
#include "BackupFiles.h"
#include "BackupScheduler.h"
#include "DatabaseBackup.h"
#include "ServerAdmin.h"
#include "ServerHost.h"
#include "TConn.h"
#include "TFrLinkdataSet.h"
#include "TFrSys.h"
#include "TFrUpdata.h"
#include "TFrmInData.h"
#include "TSocketForm.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>

namespace fleet::window {

namespace {

const char kBackupFilter[] = "数据备份 (*.bak *.Bak *.BAK)";

/// A wait cursor while the window's thread works.
struct Busy {
    // Restoring the cursor in the destructor brings it back even when the work throws, which the
    // try blocks below rely on.
    Busy() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Busy() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

void TSocketForm::connectionSettings() {
    TFrLinkdataSet dialog(host_.home(), this);
    // everySecond is called only after an accepted dialog; a cancelled one leaves the window as it
    // was.
    if (dialog.exec() == QDialog::Accepted) everySecond();
}

void TSocketForm::systemUpgrade() {
    TFrUpdata dialog(host_.home(), ops::TConn::get().ConnectionString, this);
    dialog.exec();
}

void TSocketForm::dataImport() {
    TFrmInData dialog(ops::TConn::get().ConnectionString, this);
    dialog.exec();
}

void TSocketForm::backupSettings() {
    TFrSys dialog(host_.home(), admin_.scheduler().schedule(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    // The scheduler gets the schedule read anew from the home folder rather than from the dialog.
    // The status label is then rebuilt from that schedule with its style sheet cleared.
    admin_.scheduler().setSchedule(admin::ReadBackupSchedule(host_.home()));
    const admin::BackupSchedule& s = admin_.scheduler().schedule();
    backupStatus_->setStyleSheet(QString());
    backupStatus_->setText(s.mode == admin::BackupMode::Stopped ? T("定时备份已停止")
                                                                : T("定时备份: %1").arg(s.folder));
}

void TSocketForm::backupNow() {
    const QString folder = admin_.scheduler().schedule().folder;
    // The folder is created so that the dialog can open there even before the first backup; the
    // proposed name comes from the current time.
    QDir().mkpath(folder);
    QFileDialog dialog(this, T("数据备份"),
                       QDir(folder).filePath(admin::BackupFileName(QDateTime::currentDateTime())),
                       T(kBackupFilter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog's own overwrite prompt is off; the question below asks instead.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(QStringLiteral("Bak"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().constFirst();
    if (QFileInfo::exists(path) &&
        QMessageBox::question(this, T("确认"), T("文件已存在,请确认是否覆盖")) != QMessageBox::Yes)
        return;
    try {
        // Busy lives only inside the try, so the cursor is back before any message box. An
        // AdminError shows its text and skips the success message.
        Busy busy;
        const admin::BackupDone done =
            admin::BackupNow(host_.home(), ops::TConn::get().ConnectionString, path);
        showBackupDone(done);
    } catch (const admin::AdminError& e) {
        QMessageBox::warning(this, T("确认"), T("备份数据库失败!\n%1").arg(e.text()));
        return;
    }
    QMessageBox::information(this, T("确认"), T("备份数据库成功!"));
}

void TSocketForm::restoreBackup() {
    QFileDialog dialog(this, T("数据还原"), admin_.scheduler().schedule().folder, T(kBackupFilter));
    // AnyFile lets a path be typed that may not exist; restoreFile checks it.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    restoreFile(dialog.selectedFiles().constFirst());
}

// Order: the file must exist, CheckBackup must accept it, busy connections must be confirmed, then
// the replacement itself; each refusal returns before the database is touched.
void TSocketForm::restoreFile(const QString& file) {
    if (!QFileInfo(file).isFile()) {
        QMessageBox::information(this, T("提示"), T("对不起,文件不存在,不能恢复!"));
        return;
    }
    const db::ConnectionSettings settings = ops::TConn::get().ConnectionString;
    try {
        Busy busy;
        admin::CheckBackup(settings, file); // a bad file is refused before any question
    } catch (const admin::AdminError& e) {
        QMessageBox::warning(this, T("提示"), e.text());
        return;
    }
    // Counts this server's client connections plus other database sessions; if the others cannot
    // be counted, only this server's own are used.
    int connected = host_.connectionCount();
    try {
        connected += admin::OtherDatabaseSessions(settings);
    } catch (const admin::AdminError&) {
        // The database cannot be reached: the restore will say why.
    }
    if (connected > 0 &&
        QMessageBox::question(this, T("确认"),
                              T("有 %1 个客户端连接正在使用数据库。还原时这些连接将被断开,"
                                "未保存的操作会丢失。是否断开并继续？")
                                  .arg(connected)) != QMessageBox::Yes)
        return;
    // This question is asked even when no connection is open.
    if (QMessageBox::question(this, T("确认"),
                              T("将用备份\n%1\n替换当前数据库。还原前会先备份当前数据库。"
                                "是否继续？")
                                  .arg(QDir::toNativeSeparators(file))) != QMessageBox::Yes)
        return;
    admin::BackupDone safety;
    try {
        Busy busy;
        // restore answers the backup it made of the current database, whose path the success
        // message shows.
        safety = admin_.restore(file);
    } catch (const std::exception& e) {
        QMessageBox::warning(this, T("提示"), QString::fromUtf8(e.what()));
        return;
    }
    QMessageBox::information(
        this, T("提示"),
        T("数据恢复成功!服务器已重新开始接受连接。\n还原前的备份: %1").arg(safety.path));
}

} // namespace fleet::window
