/*
 * Builds the desktop server's main window and hands Qt's start-up and event loop to the host. The
 * port list on the left and the property page (`PortPage`) on the right stay in step through
 * `selectPort`, which applies the shown port's pending edits before another port is shown;
 * `fillPorts` rebuilds the list after ports are added or removed. The status panes follow the
 * host's connection model, the backup scheduler's signals and a one-second timer. Leaving the
 * window goes through `closeEvent` and `requestExit`, and `exiting_` tells them apart.
 */
#include "TSocketForm.h"

#include "AddPortDialog.h"
#include "BackupScheduler.h"
#include "DesktopIntegration.h"
#include "PortPage.h"
#include "ServerAdmin.h"
#include "ServerHelp.h"
#include "ServerHost.h"
#include "TConn.h"
#include "WindowText.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

#include <algorithm>

namespace fleet::window {

namespace {

// Serves as the window title, the tray tooltip, the help topic and the caption passed to
// `WriteProductKeys`.
const char kCaption[] = "远驰应用服务器";

/// The server's icon: a blue badge with 车.
QIcon ServerIcon() {
    QIcon icon;
    // Each size is painted separately, so the icon carries a pixmap close to every size the title
    // bar or tray asks for; at 32 px the glyph is 24 px high and the corner radius is 6.4 px.
    for (int size : {16, 22, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x1f, 0x5f, 0xbf));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
        QFont font = p.font();
        font.setPixelSize(size * 3 / 4);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(pixmap.rect(), Qt::AlignCenter, T("车"));
        // The painter is ended before the pixmap is added, so the icon gets the finished drawing.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

TSocketForm::TSocketForm(host::ServerHost& host, host::ServerAdmin& admin, bool trayAvailable,
                         QWidget* parent)
    : QMainWindow(parent), host_(host), admin_(admin), trayAvailable_(trayAvailable) {
    setObjectName(QStringLiteral("TSocketForm"));
    setWindowTitle(T(kCaption));
    setWindowIcon(ServerIcon());

    portList_ = new QListWidget;
    portList_->setObjectName(QStringLiteral("PortList"));
    portList_->setMaximumWidth(110);
    auto* portsHead = new QLabel(T("端口"));
    auto* portsBox = new QVBoxLayout;
    portsBox->addWidget(portsHead);
    portsBox->addWidget(portList_);

    pages_ = new QTabWidget;
    pages_->setObjectName(QStringLiteral("Pages"));
    portPage_ = new PortPage;
    pages_->addTab(portPage_, T("属性"));
    connectionView_ = new QTableView;
    connectionView_->setObjectName(QStringLiteral("ConnectionList"));
    // The table shows the host's own connection model, whose `countChanged` signal below also
    // drives the user pane.
    connectionView_->setModel(&host_.connectionList());
    connectionView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    connectionView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connectionView_->setSortingEnabled(true);
    connectionView_->verticalHeader()->hide();
    connectionView_->horizontalHeader()->setStretchLastSection(true);
    connectionView_->setColumnWidth(0, 60);
    connectionView_->setColumnWidth(1, 130);
    connectionView_->setColumnWidth(2, 150);
    pages_->addTab(connectionView_, T("用户"));

    auto* central = new QWidget;
    auto* layout = new QHBoxLayout(central);
    layout->addLayout(portsBox);
    layout->addWidget(pages_, 1);
    setCentralWidget(central);

    userStatus_ = new QLabel;
    userStatus_->setObjectName(QStringLiteral("UserStatus"));
    linkStatus_ = new QLabel;
    linkStatus_->setObjectName(QStringLiteral("SPLinkStatus"));
    linkStatus_->setStyleSheet(QStringLiteral("color: blue"));
    backupStatus_ = new QLabel;
    backupStatus_->setObjectName(QStringLiteral("BackupStatus"));
    statusBar()->addWidget(userStatus_);
    statusBar()->addWidget(linkStatus_);
    statusBar()->addWidget(backupStatus_, 1);

    // `buildMenus` runs before the port list is filled because `selectPort` looks up the
    // "RemovePort" action by name; `findChild` would return null before the menus exist.
    buildMenus();
    buildTray();
    // Connected before `fillPorts`, so its initial `setCurrentRow` reaches `selectPort` and loads
    // the first port into the page.
    connect(portList_, &QListWidget::currentRowChanged, this, &TSocketForm::selectPort);
    fillPorts();

    connect(portPage_, &PortPage::portChanged, this, [this] {
        // With no port selected (`selectedPort_` is -1) `item` returns null and nothing is
        // relabelled.
        if (QListWidgetItem* item = portList_->item(selectedPort_))
            item->setText(QString::number(host_.listeners().at(selectedPort_)->port()));
    });
    connect(&host_.connectionList(), &host::ConnectionListModel::countChanged, this,
            [this](int count) { userStatus_->setText(T("用户:%1").arg(count)); });
    // `countChanged` fires only on changes, so the pane is set once from the current count.
    userStatus_->setText(T("用户:%1").arg(host_.connectionCount()));
    connect(connectionView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] {
                // "Disconnect" starts out disabled in `buildMenus` and is enabled only while at
                // least one row is selected.
                action(QStringLiteral("Disconnect"))
                    ->setEnabled(connectionView_->selectionModel()->hasSelection());
            });

    admin::BackupScheduler& scheduler = admin_.scheduler();
    connect(&scheduler, &admin::BackupScheduler::backupStarted, this, [this](const QString& path) {
        backupStatus_->setStyleSheet(QString());
        backupStatus_->setText(T("正在备份: %1").arg(path));
    });
    connect(&scheduler, &admin::BackupScheduler::backupFinished, this,
            &TSocketForm::showBackupDone);
    connect(&scheduler, &admin::BackupScheduler::backupFailed, this,
            &TSocketForm::showBackupFailed);
    backupStatus_->setText(scheduler.schedule().mode == admin::BackupMode::Stopped
                               ? T("定时备份已停止")
                               : T("定时备份: %1").arg(scheduler.schedule().folder));

    timer1_ = new QTimer(this);
    timer1_->setInterval(1000);
    connect(timer1_, &QTimer::timeout, this, &TSocketForm::everySecond);
    timer1_->start();
    // Called once at start, so the link pane is not empty during the first second.
    everySecond();

    // Also called on exit in `requestExit`.
    WriteProductKeys(host_.storePath(), QApplication::applicationDirPath(), T(kCaption));
    resize(640, 400);
}

TSocketForm::~TSocketForm() = default;

// The object name lets `action()` find the item later; with a null slot the caller connects the
// signal itself.
QAction* TSocketForm::addAction(QMenu* menu, const char* name, const char* text,
                                void (TSocketForm::*slot)()) {
    QAction* a = menu->addAction(T(text));
    a->setObjectName(QLatin1String(name));
    if (slot) connect(a, &QAction::triggered, this, slot);
    return a;
}

// Returns null for an unknown name, and callers dereference the result directly, so names must
// match those given in `buildMenus`.
QAction* TSocketForm::action(const QString& objectName) const {
    return findChild<QAction*>(objectName);
}

void TSocketForm::buildMenus() {
    QMenu* system = menuBar()->addMenu(T("系统"));
    addAction(system, "ConnectionSettings", "连接设置", &TSocketForm::connectionSettings);
    addAction(system, "SystemUpgrade", "系统升级", &TSocketForm::systemUpgrade);
    QAction* autostart = addAction(system, "Autostart", "登录时自动启动", nullptr);
    autostart->setCheckable(true);
    autostart->setChecked(AutostartEnabled());
    autostart->setToolTip(T("在桌面登录时自动启动服务器(写入 %1)").arg(AutostartPath()));
    connect(autostart, &QAction::toggled, this, &TSocketForm::toggleAutostart);
    system->addSeparator();
    addAction(system, "HideWindow", "&退出", nullptr);
    connect(action(QStringLiteral("HideWindow")), &QAction::triggered, this, [this] {
        // A failed `apply` leaves the window as it is. The `void()` cast gives both branches of
        // the conditional the same type, because `requestExit` returns bool.
        if (portPage_->apply()) trayAvailable_ ? hide() : void(requestExit());
    });

    QMenu* data = menuBar()->addMenu(T("数据"));
    addAction(data, "BackupSettings", "备份参数", &TSocketForm::backupSettings);
    addAction(data, "BackupNow", "数据备份", &TSocketForm::backupNow);
    addAction(data, "Restore", "数据还原", &TSocketForm::restoreBackup);
    addAction(data, "DataImport", "数据导入", &TSocketForm::dataImport);

    QMenu* ports = menuBar()->addMenu(T("&端口"));
    addAction(ports, "AddPort", "&新增", &TSocketForm::addPort)
        ->setToolTip(T("新增一个监听端口,立即生效"));
    addAction(ports, "RemovePort", "&删除", &TSocketForm::removePort)
        ->setToolTip(T("删除选中的端口;已连接的客户端不受影响"));
    ports->setToolTipsVisible(true);

    QMenu* view = menuBar()->addMenu(T("&窗口"));
    QAction* showHost = addAction(view, "ShowHost", "&显示主机名", nullptr);
    showHost->setCheckable(true);
    showHost->setChecked(host_.store().ShowHost);
    connect(showHost, &QAction::toggled, this, [this](bool on) { host_.setShowHost(on); });
    QAction* registered = addAction(view, "RegisteredOnly", "&只显示已经注册的对象", nullptr);
    registered->setCheckable(true);
    registered->setChecked(host_.store().RegisteredOnly);
    // The setting is passed to the host at once; the message only says that it takes effect after
    // a restart.
    connect(registered, &QAction::toggled, this, [this](bool on) {
        host_.setRegisteredOnly(on);
        QMessageBox::information(this, T("提示"),
                                 T("This change will not take affect until the fleetserver is "
                                   "restarted"));
    });
    QAction* xml = addAction(view, "AllowXml", "&Allow XML Packets", nullptr);
    xml->setCheckable(true);
    xml->setChecked(true);
    view->addSeparator();
    QAction* disconnect = addAction(view, "Disconnect", "&断开", &TSocketForm::disconnectSelected);
    disconnect->setEnabled(false);

    QMenu* help = menuBar()->addMenu(T("帮助"));
    QAction* topics = addAction(help, "HelpTopics", "帮助主题\tF1", nullptr);
    connect(topics, &QAction::triggered, this, [this] { ShowServerHelp(helpTopic(), this); });
    addAction(help, "About", "关于", &TSocketForm::about);
    // F1 opens the same topic as the "HelpTopics" item.
    BindHelpKey(this, helpTopic());
}

void TSocketForm::buildTray() {
    // The menu is built even when no tray exists, so `trayMenu()` always has its items; only the
    // icon below depends on `trayAvailable_`.
    trayMenu_ = new QMenu(this);
    QAction* show = trayMenu_->addAction(T("&属性"));
    show->setObjectName(QStringLiteral("TrayShow"));
    QFont bold = show->font();
    bold.setBold(true); // the default item
    show->setFont(bold);
    connect(show, &QAction::triggered, this, &TSocketForm::showWindow);
    trayMenu_->addSeparator();
    QAction* quit = trayMenu_->addAction(T("&退出"));
    quit->setObjectName(QStringLiteral("TrayExit"));
    connect(quit, &QAction::triggered, this, &TSocketForm::requestExit);
    if (!trayAvailable_) return;
    tray_ = new QSystemTrayIcon(ServerIcon(), this);
    tray_->setToolTip(T(kCaption));
    tray_->setContextMenu(trayMenu_);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick) showWindow();
    });
    tray_->show();
}

QString TSocketForm::helpTopic() {
    return T(kCaption);
}

void TSocketForm::fillPorts(int select) {
    {
        // Signals are blocked while the list is rebuilt, so `selectPort` never sees the
        // intermediate rows and cannot apply edits to the wrong listener.
        const QSignalBlocker block(portList_);
        portList_->clear();
        for (const host::TSocketDispatcher* listener : host_.listeners())
            portList_->addItem(QString::number(listener->port()));
    }
    // Forgetting the selection and emptying the page drops any pending edits. The following
    // `setCurrentRow` then emits `currentRowChanged` for a row that differs from -1, so the page
    // is loaded again.
    selectedPort_ = -1;
    portPage_->setListener(nullptr);
    // Out-of-range requests are clamped: with 3 ports, `select` 5 selects row 2. An empty list
    // selects nothing.
    if (portList_->count() > 0) portList_->setCurrentRow(std::min(select, portList_->count() - 1));
}

void TSocketForm::addPort() {
    if (!portPage_->apply()) return; // pending edits of the port shown go first
    // The port after the one shown, as the first suggestion; the next free of this server.
    int suggested = selectedPort_ >= 0 ? portList_->item(selectedPort_)->text().toInt() + 1
                                       : host::kDefaultPort;
    const std::vector<quint16> taken = host_.ports();
    while (suggested < host::kMaxPort &&
           std::find(taken.begin(), taken.end(), suggested) != taken.end())
        ++suggested;
    AddPortDialog dialog(host_, std::clamp(suggested, 1, host::kMaxPort), this);
    if (dialog.exec() != QDialog::Accepted) return;
    const auto& listeners = host_.listeners();
    // The new listener is found by pointer. If it is not in the list, the index equals the list
    // size and `fillPorts` clamps it to the last row.
    const auto at = std::find(listeners.begin(), listeners.end(), dialog.added());
    fillPorts(static_cast<int>(at - listeners.begin()));
    // Switches to the property tab, so the new port's settings are in view.
    pages_->setCurrentIndex(0);
}

void TSocketForm::removePort() {
    const auto& listeners = host_.listeners();
    // Guards against no selection or a stale index after the host's list has changed.
    if (selectedPort_ < 0 || selectedPort_ >= static_cast<int>(listeners.size())) return;
    host::TSocketDispatcher* listener = listeners[static_cast<std::size_t>(selectedPort_)];
    if (QMessageBox::question(
            this, T("删除端口"),
            T("删除端口 %1？\n\n该端口立即停止接受新的连接,并从 fleetserver.ini 中删除。"
              "已经通过它连接的 %2 个客户端继续工作,直到它们断开。")
                .arg(listener->port())
                .arg(listener->activeConnections())) != QMessageBox::Yes)
        return;
    try {
        // If the removal throws, the list is not rebuilt and the port stays selected.
        host_.removeListener(listener);
    } catch (const std::exception& e) {
        QMessageBox::warning(this, T("提示"), QString::fromUtf8(e.what()));
        return;
    }
    fillPorts(0);
}

void TSocketForm::selectPort(int row) {
    // Returns early for the current row, which is also what the list reports after a reverted
    // selection.
    if (row == selectedPort_) return;
    // Pending edits of the port shown go first; a failed apply keeps it selected.
    if (selectedPort_ >= 0 && portPage_->isModified() && !portPage_->apply()) {
        // The old row is restored with signals blocked, so this method is not entered again for
        // the revert.
        const QSignalBlocker block(portList_);
        portList_->setCurrentRow(selectedPort_);
        return;
    }
    selectedPort_ = row;
    const auto& listeners = host_.listeners();
    const bool valid = row >= 0 && row < static_cast<int>(listeners.size());
    portPage_->setListener(valid ? listeners[static_cast<std::size_t>(row)] : nullptr);
    // The last port cannot go.
    action(QStringLiteral("RemovePort"))->setEnabled(valid && listeners.size() >= 2);
}

void TSocketForm::everySecond() {
    // `TConn::get()` provides the database link state text, refreshed every second by `timer1_`.
    linkStatus_->setText(ops::TConn::get().ConnectState);
}

void TSocketForm::showBackupDone(const admin::BackupDone& done) {
    // Clears the red colour left by an earlier failure.
    backupStatus_->setStyleSheet(QString());
    backupStatus_->setText(
        T("%1 备份成功 (%2 KB)")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("MM-dd hh:mm")))
            .arg((done.size + 1023) / 1024));
}

void TSocketForm::showBackupFailed(const QString& message) {
    backupStatus_->setStyleSheet(QStringLiteral("color: red"));
    // The pane shows only the message's first line; the tray balloon gets the full text.
    backupStatus_->setText(T("备份失败,%1 秒后重试: %2")
                               .arg(admin::BackupScheduler::kRetrySeconds)
                               .arg(message.section(QLatin1Char('\n'), 0, 0)));
    if (tray_) tray_->showMessage(T("备份失败"), message, QSystemTrayIcon::Warning);
}

QString TSocketForm::userStatusText() const {
    return userStatus_->text();
}

QString TSocketForm::linkStatusText() const {
    return linkStatus_->text();
}

QString TSocketForm::backupStatusText() const {
    return backupStatus_->text();
}

void TSocketForm::showWindow() {
    pages_->setCurrentIndex(0);
    show();
    raise();
    activateWindow();
}

bool TSocketForm::requestExit() {
    // The question is asked only while clients are connected; without connections exit proceeds at
    // once.
    const int connected = host_.connectionCount();
    if (connected > 0 &&
        QMessageBox::question(this, T(kCaption),
                              T("Cannot exit when there are active connections. Kill "
                                "connections?")) != QMessageBox::Yes)
        return false;
    portPage_->apply();
    // A failed save only warns, and the exit still goes ahead.
    try {
        host_.saveStore();
        WriteProductKeys(host_.storePath(), QApplication::applicationDirPath(), T(kCaption));
    } catch (const std::exception& e) {
        QMessageBox::warning(this, T("提示"),
                             T("端口设置无法保存: %1").arg(QString::fromUtf8(e.what())));
    }
    // Set before `close()`, so `closeEvent` accepts the close instead of hiding the window or
    // calling this method again.
    exiting_ = true;
    if (tray_) tray_->hide();
    close();
    // Needed because `MakeApplication` turns off quitting when the last window closes.
    QApplication::quit();
    return true;
}

void TSocketForm::closeEvent(QCloseEvent* event) {
    if (exiting_) {
        event->accept();
        return;
    }
    // Without a tray, `requestExit` is called; if the administrator agrees, it sets `exiting_` and
    // calls `close()` again, and that second close is accepted.
    event->ignore();
    if (trayAvailable_)
        hide(); // the server goes on in the tray
    else
        requestExit();
}

void TSocketForm::disconnectSelected() {
    QList<int> rows;
    for (const QModelIndex& index : connectionView_->selectionModel()->selectedRows())
        rows << index.row();
    // Returns silently when nothing is selected, so no question is asked.
    if (rows.isEmpty()) return;
    if (QMessageBox::question(this, T("确认"),
                              T("Disconnecting clients can cause application errors. "
                                "Continue?")) != QMessageBox::Yes)
        return;
    host_.connectionList().disconnectRows(rows);
}

void TSocketForm::toggleAutostart(bool on) {
    QString error;
    if (!SetAutostart(on, QApplication::applicationFilePath(), host_.home(), &error)) {
        QMessageBox::warning(this, T("提示"), error);
        // On failure the check mark is reset to the real autostart state with signals blocked, so
        // `toggled` does not call this method again.
        const QSignalBlocker block(action(QStringLiteral("Autostart")));
        action(QStringLiteral("Autostart"))->setChecked(AutostartEnabled());
    }
}

void TSocketForm::about() {
    QMessageBox::about(this, T("关于"),
                       T("%1\n版本 %2\n\n主目录: %3")
                           .arg(T(kCaption), QStringLiteral(FLEET_VERSION), host_.home()));
}

namespace {

std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv) {
    // The `QApplication` is returned through a `QCoreApplication` pointer, as `DesktopWindow`
    // expects.
    auto app = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false); // the window hides to the tray
    // Qt's own texts (是/否 of the questions, the file dialogs) in Chinese, as in the client.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // The translator is parented to the application, so it lives as long as the application. If
    // loading fails, Qt's own texts stay untranslated.
    auto* translator = new QTranslator(app.get());
    if (translator->load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    return app;
}

int RunWindow(host::ServerHost& host, host::ServerAdmin& admin, bool hidden) {
    const bool tray = QSystemTrayIcon::isSystemTrayAvailable();
    TSocketForm form(host, admin, tray);
    // A hidden start is honoured only when a tray exists; otherwise the window would be
    // unreachable.
    if (!hidden || !tray) form.showWindow();
    return QApplication::exec();
}

} // namespace

host::DesktopWindow DesktopServerWindow() {
    // Hands the host the two steps in their order: create the application, then run the window and
    // its event loop.
    return {&MakeApplication, &RunWindow};
}

} // namespace fleet::window
