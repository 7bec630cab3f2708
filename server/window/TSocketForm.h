#pragma once
// `TSocketForm` ("远驰应用服务器"): the window of the desktop server. The ports and their
// settings ("属性"), the connection list ("用户"), the status panes (users, database state,
// backups), the menus of the administrator's tools, and a tray icon: closing the window
// hides it to the tray; "&退出" of the tray menu ends the server, asking first when clients
// are connected. Without a tray the window stays open and closing it is "&退出".

#include "FleetServerMain.h"

#include <QMainWindow>
#include <QPointer>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QSystemTrayIcon;
class QTabWidget;
class QTableView;
class QTimer;

namespace fleet::host {
class ServerAdmin;
class ServerHost;
class TSocketDispatcher;
} // namespace fleet::host

namespace fleet::admin {
struct BackupDone;
}

namespace fleet::window {

class PortPage;

class TSocketForm : public QMainWindow {
    Q_OBJECT
public:
    /// `trayAvailable`: whether a tray host runs (the tests pass it).
    TSocketForm(host::ServerHost& host, host::ServerAdmin& admin, bool trayAvailable,
                QWidget* parent = nullptr);
    ~TSocketForm() override;

    /// "&退出" of the tray menu: asks "Cannot exit when there are active connections. Kill
    /// connections?" while clients are connected, saves the port settings and ends the
    /// event loop. False when the administrator said No.
    bool requestExit();
    /// Shows the window in front, on its first page.
    void showWindow();

    QSystemTrayIcon* tray() const { return tray_; }
    QMenu* trayMenu() const { return trayMenu_; }
    QAction* action(const QString& objectName) const;
    QString userStatusText() const;
    QString linkStatusText() const;
    QString backupStatusText() const;

    /// The menu items' work, each also reachable from the tests.
    void connectionSettings();
    void systemUpgrade();
    void backupSettings();
    void backupNow();
    void restoreBackup();
    void dataImport();
    /// Restores `file` after the questions (clients connected, the final confirmation).
    void restoreFile(const QString& file);
    void disconnectSelected();
    /// "&新增": the "新增端口" dialog; the port it opens is listed and selected.
    void addPort();
    /// "&删除": asks, then removes the selected port; its clients stay connected.
    void removePort();
    /// The help topic F1 shows for the window.
    static QString helpTopic();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildTray();
    /// Lists the ports and selects the row (pending edits of the page are dropped).
    void fillPorts(int select = 0);
    void selectPort(int row);
    void everySecond();
    void showBackupDone(const admin::BackupDone& done);
    void showBackupFailed(const QString& message);
    void toggleAutostart(bool on);
    void about();
    QAction* addAction(QMenu* menu, const char* name, const char* text,
                       void (TSocketForm::*slot)());

    host::ServerHost& host_;
    host::ServerAdmin& admin_;
    bool trayAvailable_;
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    QListWidget* portList_;
    QTabWidget* pages_;
    PortPage* portPage_;
    QTableView* connectionView_;
    QLabel* userStatus_;
    QLabel* linkStatus_;
    QLabel* backupStatus_;
    QTimer* timer1_;
    int selectedPort_ = -1;
    bool exiting_ = false;
};

/// The window for FleetServerMain.
host::DesktopWindow DesktopServerWindow();

} // namespace fleet::window
