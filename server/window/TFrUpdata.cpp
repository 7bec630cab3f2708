/*
 * Runs an upgrade script against the given connection on a worker thread. start() validates the
 * file on the GUI thread, disables the buttons and launches a QThread whose lambda fills result_
 * or error_. upgradeEnded, connected to the thread's finished signal, joins and releases the
 * thread, then reports. While worker_ is set, isRunning() is true, reject and closeEvent refuse to
 * close, and the destructor waits for the thread.
 */
#include "TFrUpdata.h"

#include "AdminError.h"
#include "AdminTasks.h"
#include "ServerHelp.h"
#include "WindowText.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace fleet::window {

namespace {

QString Describe(const db::ConnectionSettings& s) {
    // Any engine other than SQLite is described as a PostgreSQL server.
    if (s.engine == db::Engine::SQLite) return T("SQLite 数据库 %1").arg(s.sqliteFile);
    return T("PostgreSQL 服务器 %1 端口 %2 数据库 %3 用户 %4")
        .arg(s.host)
        .arg(s.port)
        .arg(s.database, s.user);
}

void Inform(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, T("提示"), text);
}

} // namespace

TFrUpdata::TFrUpdata(const QString& home, const db::ConnectionSettings& connection, QWidget* parent)
    : QDialog(parent), home_(home), connection_(connection) {
    setObjectName(QStringLiteral("TFrUpdata"));
    setWindowTitle(T("系统升级"));
    BindHelpKey(this, T("系统升级"));
    auto* note = new QLabel(T("注意:在系统升级前请先备份数据"));
    note->setStyleSheet(QStringLiteral("color: red; text-decoration: underline"));
    auto* automatic = new QLabel(T("升级前程序会自动备份当前数据库。"));
    auto* scriptRow = new QHBoxLayout;
    script_ = new QLineEdit;
    script_->setReadOnly(true); // only the file dialog fills it
    auto* browse = new QPushButton(T("..."));
    browse->setFixedWidth(32);
    connect(browse, &QPushButton::clicked, this, &TFrUpdata::chooseScript);
    scriptRow->addWidget(new QLabel(T("升级脚本:")));
    scriptRow->addWidget(script_, 1);
    scriptRow->addWidget(browse);
    auto* target = new QLabel(T("数据库: %1").arg(Describe(connection_)));
    target->setWordWrap(true);
    progress_ = new QLabel(T("升级中请稍后..."));
    progress_->setAlignment(Qt::AlignCenter);
    progress_->setFrameShape(QFrame::Panel);
    progress_->setMinimumHeight(40);
    progress_->hide();
    ok_ = new QPushButton(T(" 确 定"));
    quit_ = new QPushButton(T("退出"));
    connect(ok_, &QPushButton::clicked, this, &TFrUpdata::start);
    connect(quit_, &QPushButton::clicked, this, &TFrUpdata::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(quit_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(automatic);
    layout->addLayout(scriptRow);
    layout->addWidget(target);
    layout->addWidget(progress_);
    layout->addLayout(buttons);
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &TFrUpdata::tick);
    resize(520, sizeHint().height());
}

TFrUpdata::~TFrUpdata() {
    // Waits for a running upgrade, because the thread's lambda captures this and writes its
    // members.
    if (worker_) worker_->wait();
}

QString TFrUpdata::scriptPath() const {
    return script_->text().trimmed();
}

void TFrUpdata::setScriptPath(const QString& path) {
    script_->setText(path);
}

bool TFrUpdata::isRunning() const {
    return worker_ != nullptr;
}

void TFrUpdata::chooseScript() {
    // Opens in the folder of the current script path.
    QFileDialog dialog(this, T("远驰软件"), QFileInfo(scriptPath()).absolutePath(),
                       T("远驰升级脚本文件 (*.vq)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        setScriptPath(dialog.selectedFiles().constFirst());
}

void TFrUpdata::start() {
    if (isRunning()) return;
    const QString path = scriptPath();
    // Rejects an empty path and any path that is not an existing regular file.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        Inform(this, T("请选择数据库对象升级脚本！"));
        return;
    }
    try {
        // The return value is discarded; this check only cares whether it throws AdminError.
        admin::UnscrambleScript(path); // refused before anything runs
    } catch (const admin::AdminError& e) {
        Inform(this, e.text());
        return;
    }
    progress_->setText(T("升级中请稍后..."));
    progress_->show();
    ok_->setEnabled(false);
    quit_->setEnabled(false);
    // Cleared so that an error from an earlier run is not reported for this one.
    error_.clear();
    // The lambda writes result_ and error_ from the worker thread. The GUI thread reads them only
    // in upgradeEnded, after finished.
    worker_ = QThread::create([this, path] {
        try {
            result_ = admin::UpgradeFromScript(home_, connection_, path);
        } catch (const std::exception& e) {
            error_ = QString::fromUtf8(e.what());
        }
    });
    // The dialog lives in the GUI thread, so finished is queued and upgradeEnded runs there.
    connect(worker_, &QThread::finished, this, &TFrUpdata::upgradeEnded);
    worker_->start();
    // The timer only animates the label; it does not poll the thread.
    timer_->start();
}

void TFrUpdata::tick() {
    const QString text = progress_->text();
    // Cycles through three dots, then one, then two, then three again, once a second. Any other
    // text resets to three dots.
    progress_->setText(text == T("升级中请稍后...") ? T("升级中请稍后.")
                       : text == T("升级中请稍后.") ? T("升级中请稍后..")
                                                    : T("升级中请稍后..."));
}

void TFrUpdata::upgradeEnded() {
    timer_->stop();
    // wait() ensures the thread has fully returned before deleteLater and before worker_ is
    // cleared.
    worker_->wait();
    worker_->deleteLater();
    worker_ = nullptr;
    progress_->hide();
    ok_->setEnabled(true);
    quit_->setEnabled(true);
    if (!error_.isEmpty()) { // the backup before the upgrade failed: nothing ran
        QMessageBox::warning(this, T("提示"), T("升级前的备份失败,升级没有执行:\n%1").arg(error_));
        return;
    }
    // Emitted for committed and rolled-back results alike, before the question box.
    emit upgradeFinished(result_);
    const QString question =
        result_.committed
            ? T("数据对象升级脚本已执行。是否查看执行报告？")
            : T("升级失败,全部更改已撤销:\n%1\n是否查看执行报告？").arg(result_.error);
    if (QMessageBox::question(this, T("提示"), question) == QMessageBox::Yes)
        QDesktopServices::openUrl(QUrl::fromLocalFile(result_.reportPath));
    // Accepts whether or not the report was opened.
    accept();
}

void TFrUpdata::closeEvent(QCloseEvent* event) {
    if (isRunning()) {
        // One transaction: it ends as a whole, committed or undone, never cut off.
        Inform(this, T("系统正在升级中,请等待升级结束。"));
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Covers the 退出 button and Esc, which both go through reject().
void TFrUpdata::reject() {
    if (isRunning()) {
        Inform(this, T("系统正在升级中,请等待升级结束。"));
        return;
    }
    QDialog::reject();
}

} // namespace fleet::window
