// The server window on a running server (offscreen): its menus and tray menu, the status
// panes following the connections, closing with clients connected, the backup schedule
// dialog, and a restore while a client is connected that drops it, swaps the database in and
// serves again on the same port without a restart.

#include "../host/HostTestSupport.h"

#include "AddPortDialog.h"
#include "AdminTasks.h"
#include "BackupSchedule.h"
#include "DBLink.h"
#include "HelpViewer.h"
#include "IniFile.h"
#include "PortFields.h"
#include "ServerAdmin.h"
#include "ServerHost.h"
#include "StatementRunner.h"
#include "TConn.h"
#include "TFrLinkdataSet.h"
#include "TFrSys.h"
#include "TFrUpdata.h"
#include "TFrmInData.h"
#include "TSocketForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <thread>

using namespace fleet;
using namespace fleet::host::test;

namespace {

// Creates the process's single QApplication on first use and reuses it in later tests. The
// offscreen platform is set before construction so that no display is needed.
void EnsureApplication() {
    if (QApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // argc and argv are static because QApplication keeps using them for its whole lifetime.
    static int argc = 1;
    static char name[] = "test_TSocketForm";
    static char* argv[] = {name, nullptr};
    // Never destroyed: it must outlive every static of Qt's own that it tears down.
    new QApplication(argc, argv);
}

/// Answers every message box that opens with `answer`, keeping their texts.
class MessageBoxes : public QObject {
public:
    // Every 20 ms the timer checks the active modal widget. When it is a QMessageBox, the timer
    // records its text and clicks the chosen button, or Ok when the box lacks that one. The timer
    // fires inside the modal loop that blocks the call under test, so the box is answered while
    // that call waits. The timer stops when the object goes out of scope.
    explicit MessageBoxes(QMessageBox::StandardButton answer) : answer_(answer) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            texts << box->text();
            QAbstractButton* button = box->button(answer_);
            if (!button) button = box->button(QMessageBox::Ok);
            if (button) button->click();
        });
        timer_.start();
    }
    QStringList texts;

private:
    QMessageBox::StandardButton answer_;
    QTimer timer_;
};

// Runs the event loop in 10 ms steps for up to 2000 tries, about 20 seconds. The final call
// decides the result, so a condition that first turns true after the last wait still passes.
bool WaitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i)
        QTest::qWait(10);
    return done();
}

class Window : public ::testing::Test {
protected:
    // Each test gets a fresh home inside the temporary directory. The server listens on localhost
    // with port 0, so its real port is read back through ports(). The admin layer is built on the
    // started host, and the form on both.
    void SetUp() override {
        EnsureApplication();
        home = dir.filePath(QStringLiteral("home"));
        host::HostOptions options;
        options.home = home;
        options.port = 0;
        options.address = QHostAddress::LocalHost;
        host = std::make_unique<host::ServerHost>(options);
        host->start();
        admin = std::make_unique<host::ServerAdmin>(*host);
        admin->start();
        form = std::make_unique<window::TSocketForm>(*host, *admin, false);
        form->showWindow();
    }
    // The form is destroyed first, then the admin, then the host, because the form holds
    // references to both and the admin holds one to the host.
    void TearDown() override {
        form.reset();
        admin.reset();
        host.reset();
    }
    quint16 port() const { return host->ports().front(); }
    int rows(const char* name) {
        // Opens a separate connection for each query, so the count reflects the database as it
        // stands after a restore.
        auto db = db::Database::open(ops::TConn::get().ConnectionString);
        db::Statement q(*db, QStringLiteral("select count(*) from TCode where ZDMC = :N"));
        q.bind(QStringLiteral("N"), QString::fromUtf8(name));
        return q.open().value(0, 0).toInt();
    }
    void addRow(const char* name) {
        // Inserts one TCode row whose ZDCode and ZDMC are both the given name. rows() finds it
        // through ZDMC.
        auto db = db::Database::open(ops::TConn::get().ConnectionString);
        db::Statement q(*db, QStringLiteral("insert into TCode (ZDCode, LB, ZDMC, ZJM) values "
                                            "(:N, 'CLYS', :N, 'Z')"));
        q.bind(QStringLiteral("N"), QString::fromUtf8(name));
        q.exec();
    }

    // The temporary directory is declared first, so it is destroyed last, after everything that
    // used it.
    QTemporaryDir dir;
    QString home;
    std::unique_ptr<host::ServerHost> host;
    std::unique_ptr<host::ServerAdmin> admin;
    std::unique_ptr<window::TSocketForm> form;
};

/// A signed-in client on its own thread that makes a request whenever asked.
class Client {
public:
    // Connects, signs in as "admin" and sets ready whether or not sign-in succeeded. It then polls
    // every 5 ms. exchange(false) takes each pending ask() once, so one ask gives at most one
    // request. A request that throws sets failed instead of answered.
    explicit Client(quint16 port) {
        thread_ = std::thread([this, port] {
            rpc::RpcClient rpc;
            rpc.connectTo(QStringLiteral("127.0.0.1"), port);
            signedIn = SignIn(rpc, "admin", "") == 1;
            ready = true;
            while (!stop_) {
                if (ask_.exchange(false)) {
                    try {
                        BusinessDate(rpc);
                        answered = true;
                    } catch (const std::exception&) {
                        failed = true;
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    // The destructor sets stop_ and joins. It returns once the loop notices, which takes up to one
    // 5 ms sleep plus any request still in progress.
    ~Client() {
        stop_ = true;
        thread_.join();
    }
    void ask() { ask_ = true; }
    // The flags are atomic because the client thread writes them while the test thread reads them.
    std::atomic<bool> ready{false}, signedIn{false}, answered{false}, failed{false};

private:
    std::atomic<bool> stop_{false}, ask_{false};
    std::thread thread_;
};

TEST_F(Window, MenusTrayMenuAndStatusPanes) {
    for (const char* name : {"ConnectionSettings", "SystemUpgrade", "Autostart", "HideWindow",
                             "BackupSettings", "BackupNow", "Restore", "DataImport", "ShowHost",
                             "RegisteredOnly", "AllowXml", "Disconnect", "About"})
        EXPECT_NE(form->action(QLatin1String(name)), nullptr) << name;
    // DataImport starts enabled, and Autostart starts unchecked.
    EXPECT_TRUE(form->action(QStringLiteral("DataImport"))->isEnabled());
    EXPECT_FALSE(form->action(QStringLiteral("Autostart"))->isChecked())
        << "no autostart entry behind the administrator's back";
    QStringList tray;
    for (QAction* a : form->trayMenu()->actions())
        if (!a->isSeparator()) tray << a->text();
    EXPECT_EQ(tray, (QStringList{QStringLiteral("&属性"), QStringLiteral("&退出")}));
    EXPECT_EQ(form->linkStatusText(), QStringLiteral("连接正常"));
    EXPECT_EQ(form->userStatusText(), QStringLiteral("用户:0"));

    Client client(port());
    // The user pane follows the connection count, going from 0 to 1 once the client connects.
    ASSERT_TRUE(WaitUntil([&] { return form->userStatusText() == QStringLiteral("用户:1"); }));
    ASSERT_TRUE(WaitUntil([&] { return client.ready.load(); }));
    EXPECT_TRUE(client.signedIn);

    // Without a tray, closing is "&退出": with a client connected it asks, and No keeps it.
    {
        // The box only lives inside this block, so its timer cannot answer boxes raised later in
        // the test.
        MessageBoxes no(QMessageBox::No);
        form->close();
        // The 50 ms wait lets the confirmation box open and be answered with No. The window must
        // then still be visible, after exactly one box.
        QTest::qWait(50);
        EXPECT_TRUE(form->isVisible());
        ASSERT_EQ(no.texts.size(), 1);
        EXPECT_TRUE(no.texts[0].contains(QStringLiteral("active connections")));
    }
    // The product keys went to fleetserver.ini.
    EXPECT_NE(IniFile(host->storePath().toStdString()).value("Product", "ProductName"), "");
}

TEST_F(Window, TheScheduleDialogWritesSysConfig) {
    // The dialog edits the schedule kept by the admin's scheduler, and saves it under home.
    window::TFrSys dialog(home, admin->scheduler().schedule());
    // The dialog's only QLineEdit found here takes the backup folder.
    dialog.findChild<QLineEdit*>()->setText(dir.filePath(QStringLiteral("elsewhere")));
    for (QRadioButton* b : dialog.findChildren<QRadioButton*>())
        if (b->text() == QStringLiteral("频率")) b->click();
    for (QComboBox* box : dialog.findChildren<QComboBox*>())
        if (box->count() == 10) box->setCurrentIndex(3);
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("保存")) b->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The saved schedule is read back from home, not taken from the dialog.
    const admin::BackupSchedule s = admin::ReadBackupSchedule(home);
    EXPECT_EQ(s.mode, admin::BackupMode::Interval);
    EXPECT_EQ(s.hours, 4);
    EXPECT_EQ(s.folder, dir.filePath(QStringLiteral("elsewhere")));
}

TEST_F(Window, RestoreWithAClientConnectedDropsItAndServesAgainOnTheSamePort) {
    // One row goes in before the backup and one after, so the restore must keep the first and drop
    // the second.
    addRow("备份前");
    const QString file = dir.filePath(QStringLiteral("before.Bak"));
    admin::BackupNow(home, ops::TConn::get().ConnectionString, file);
    addRow("备份后");
    const quint16 before = port();
    // The client is held in a unique_ptr so that it can be destroyed, joining its thread, before
    // the second client connects.
    auto client = std::make_unique<Client>(before);
    ASSERT_TRUE(WaitUntil([&] { return client->ready.load(); }));
    ASSERT_TRUE(WaitUntil([&] { return form->userStatusText() == QStringLiteral("用户:1"); }));

    MessageBoxes yes(QMessageBox::Yes);
    form->restoreFile(file);
    // Each message box of the restore is answered Yes. The first one names the single connected
    // client, and the last reports success.
    ASSERT_GE(yes.texts.size(), 3) << yes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(yes.texts[0].contains(QStringLiteral("1 个客户端"))) << yes.texts[0].toStdString();
    EXPECT_TRUE(yes.texts.last().contains(QStringLiteral("数据恢复成功")))
        << yes.texts.last().toStdString();

    EXPECT_EQ(rows("备份前"), 1);
    EXPECT_EQ(rows("备份后"), 0) << "the database is the backup's";
    // The restore leaves the listening port unchanged.
    EXPECT_EQ(port(), before);
    client->ask();
    // The old connection was dropped by the restore, so the next request over it fails.
    ASSERT_TRUE(WaitUntil([&] { return client->answered || client->failed; }));
    EXPECT_TRUE(client->failed) << "the old connection was dropped";
    client.reset();
    Client again(before);
    ASSERT_TRUE(WaitUntil([&] { return again.ready.load(); }));
    EXPECT_TRUE(again.signedIn) << "a new client signs in on the restored database";
    // Exactly one file whose name contains "还原前" appears in the schedule's backup folder.
    EXPECT_EQ(QDir(admin->scheduler().schedule().folder)
                  .entryList({QStringLiteral("*还原前*")}, QDir::Files)
                  .size(),
              1);
}

TEST_F(Window, ABadBackupIsRefusedAndTheClientsStay) {
    const QString file = dir.filePath(QStringLiteral("bad.Bak"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file holds plain text, which is not a backup, so the restore must refuse it.
    f.write("no backup");
    f.close();
    Client client(port());
    ASSERT_TRUE(WaitUntil([&] { return client.ready.load(); }));
    MessageBoxes yes(QMessageBox::Yes);
    form->restoreFile(file);
    // One box comes up, saying nothing was changed. The connected client is left alone, and its
    // next request is answered.
    ASSERT_EQ(yes.texts.size(), 1);
    EXPECT_TRUE(yes.texts[0].contains(QStringLiteral("未作任何更改")))
        << yes.texts[0].toStdString();
    client.ask();
    ASSERT_TRUE(WaitUntil([&] { return client.answered || client.failed; }));
    EXPECT_TRUE(client.answered);
}

/// Drives the "新增端口" dialog when it opens: each port in turn, 确定 after each; message
/// boxes on top of it are answered by MessageBoxes.
class AddPortScript : public QObject {
public:
    // Every 20 ms, when the active modal widget is an AddPortDialog and ports remain, the script
    // records the port box's first suggested value once. It then enters the next port and accepts.
    // Each opening of the dialog uses one port, and openings after the list runs out are left
    // alone. Message boxes fail the cast, so MessageBoxes answers those.
    explicit AddPortScript(std::vector<int> ports) : ports_(std::move(ports)) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<window::AddPortDialog*>(QApplication::activeModalWidget());
            if (!dialog || next_ >= ports_.size()) return;
            if (suggested < 0) suggested = dialog->fields()->portBox()->value();
            dialog->fields()->portBox()->setValue(ports_[next_++]);
            dialog->accept();
        });
        timer_.start();
    }
    int suggested = -1;

private:
    std::vector<int> ports_;
    std::size_t next_ = 0;
    QTimer timer_;
};

// Reads fleetserver.ini under home and returns the Port of each stored listener, in stored order.
std::vector<int> StoredPorts(const QString& home) {
    std::vector<int> list;
    for (const host::TSocketSettings& s :
         host::LoadListenerStore(
             QDir(home).filePath(QStringLiteral("fleetserver.ini")).toStdString())
             .ports)
        list.push_back(s.Port);
    return list;
}

TEST_F(Window, ThePortsMenuAddsAPortThatServesAtOnceAndRemovesOneKeepingItsClients) {
    QAction* add = form->action(QStringLiteral("AddPort"));
    QAction* remove = form->action(QStringLiteral("RemovePort"));
    // With a single port, removing is disabled.
    ASSERT_TRUE(add && remove);
    EXPECT_TRUE(add->isEnabled());
    EXPECT_FALSE(remove->isEnabled()) << "the only port cannot be removed";
    auto* list = form->findChild<QListWidget*>(QStringLiteral("PortList"));
    ASSERT_NE(list, nullptr);

    QTcpServer taken;
    const int busy = FreeStorePort(), fresh = FreeStorePort();
    // The busy port is held by a separate QTcpServer on every address, so the form's attempt to
    // open it must fail.
    ASSERT_TRUE(taken.listen(QHostAddress::Any, static_cast<quint16>(busy)));
    {
        MessageBoxes ok(QMessageBox::Ok);
        // The script first offers the busy port, which is refused with one message box, and then
        // the fresh port, which is accepted.
        AddPortScript script({busy, fresh});
        form->addPort();
        ASSERT_EQ(ok.texts.size(), 1) << "the busy port is refused with its reason";
        EXPECT_TRUE(ok.texts[0].contains(QStringLiteral("已被其他程序占用")))
            << ok.texts[0].toStdString();
        EXPECT_GE(script.suggested, 1);
    }
    // After the add, the list holds the original port and the fresh one, the fresh one is
    // selected, and removing is enabled again.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentItem()->text(), QString::number(fresh)) << "the new port is selected";
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_EQ(StoredPorts(home), (std::vector<int>{host::kDefaultPort, fresh}))
        << "--port stands in for the stored first port and is not written";

    // A client can sign in on the new port straight away, with no restart.
    Client client(static_cast<quint16>(fresh));
    ASSERT_TRUE(WaitUntil([&] { return client.ready.load(); }));
    EXPECT_TRUE(client.signedIn);
    ASSERT_TRUE(WaitUntil([&] { return form->userStatusText() == QStringLiteral("用户:1"); }));

    {
        MessageBoxes yes(QMessageBox::Yes);
        // Removing the selected port asks once, and its text names the client that keeps working.
        // Afterwards only the default port is stored and removing is disabled again. The client's
        // next request is still answered, and the user count stays at 1.
        form->removePort();
        ASSERT_EQ(yes.texts.size(), 1);
        EXPECT_TRUE(yes.texts[0].contains(QStringLiteral("1 个客户端继续工作")))
            << yes.texts[0].toStdString();
    }
    EXPECT_EQ(list->count(), 1);
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_EQ(StoredPorts(home), (std::vector<int>{host::kDefaultPort}));
    client.ask();
    ASSERT_TRUE(WaitUntil([&] { return client.answered || client.failed; }));
    EXPECT_TRUE(client.answered) << "a client of a removed port goes on";
    EXPECT_EQ(form->userStatusText(), QStringLiteral("用户:1"));
}

TEST_F(Window, AnApplyThatCannotOpenTheNewPortKeepsTheOldOneServing) {
    QTcpServer taken;
    const int busy = FreeStorePort();
    ASSERT_TRUE(taken.listen(QHostAddress::Any, static_cast<quint16>(busy)));
    // The form's own PortFields editor is the one changed here, and the apply button is found by
    // its text.
    auto* fields = form->findChild<window::PortFields*>();
    ASSERT_NE(fields, nullptr);
    const quint16 before = port();
    fields->portBox()->setValue(busy);
    QPushButton* apply = nullptr;
    for (QPushButton* b : form->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("&应用")) apply = b;
    ASSERT_TRUE(apply && apply->isEnabled());
    {
        MessageBoxes ok(QMessageBox::Ok);
        // Apply fails with one message box naming the busy port. The original listener stays open
        // on its old port, and new clients can still sign in there.
        apply->click();
        ASSERT_EQ(ok.texts.size(), 1);
        EXPECT_TRUE(ok.texts[0].contains(QString::number(busy))) << ok.texts[0].toStdString();
    }
    EXPECT_TRUE(host->listeners().front()->isOpen());
    EXPECT_EQ(port(), before);
    Client client(before);
    ASSERT_TRUE(WaitUntil([&] { return client.ready.load(); }));
    EXPECT_TRUE(client.signedIn);
}

/// The file name of the page the help window shows.
QString ShownHelpPage() {
    // help::OpenHelpWindow() serves here as a query for the help window that is open, null when
    // there is none. An empty name is returned when none is open.
    help::THelpWindow* window = help::OpenHelpWindow();
    return window ? QFileInfo(window->CurrentPage()).fileName() : QString();
}

TEST_F(Window, F1ShowsTheHelpPageOfTheWindowAndOfEachDialog) {
    // Each window and dialog with an F1 page is built on the fixture's host, home and connection
    // string.
    window::AddPortDialog addPort(*host, 5000);
    window::TFrLinkdataSet connection(home);
    window::TFrSys schedule(home, admin->scheduler().schedule());
    window::TFrUpdata upgrade(home, ops::TConn::get().ConnectionString);
    window::TFrmInData import(ops::TConn::get().ConnectionString);
    const struct {
        QWidget* window;
        const char* page;
    } cases[] = {
        {form.get(), "server_window.html"},      {&addPort, "server_ports.html"},
        {&connection, "server_connection.html"}, {&schedule, "server_backup.html"},
        {&upgrade, "server_upgrade.html"},       {&import, "server_import.html"},
    };
    // Any open help window is deleted first, so that the page checked is the one the F1 key opens.
    // The window is activated and the test waits for it, because the key goes to the active
    // window.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        delete help::OpenHelpWindow();
        c.window->show();
        c.window->activateWindow();
        ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == c.window; }));
        QTest::keyClick(c.window, Qt::Key_F1);
        ASSERT_TRUE(WaitUntil([&] { return help::OpenHelpWindow() != nullptr; }));
        EXPECT_EQ(ShownHelpPage(), QString::fromLatin1(c.page));
        // The page names the window's topic exactly and says what it is for, its fields
        // and its keys.
        const QString topic = c.window->property("helpTopic").toString();
        // The window's helpTopic property must be in the help index with exactly that keyword. Its
        // page must have the three h2 sections and an F1 row in its keys table.
        const help::HelpTopic* found = help::OpenHelpWindow()->Index().Find(topic);
        ASSERT_NE(found, nullptr) << topic.toStdString();
        EXPECT_EQ(found->keyword, topic);
        QFile file(help::OpenHelpWindow()->CurrentPage());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        for (const char* part : {"<h2>用途</h2>", "<h2>字段</h2>", "<h2>按键</h2>", "<td>F1</td>"})
            EXPECT_TRUE(html.contains(QString::fromUtf8(part))) << part;
        // Dialogs are hidden after their check, while the main window stays shown for the rest of
        // the fixture.
        if (c.window != form.get()) c.window->hide();
    }
    // Screenshots are taken only when FLEET_SHOT_DIR is set and not empty: the help window, the
    // add-port dialog and the main window, saved as PNG files in that folder.
    if (const QByteArray shots = qgetenv("FLEET_SHOT_DIR"); !shots.isEmpty()) {
        help::OpenHelpWindow()->grab().save(
            QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("server_help.png")));
        addPort.show();
        addPort.grab().save(
            QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("server_add_port.png")));
        form->grab().save(
            QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("server_window.png")));
    }
    // The help window is deleted so that it does not outlive the dialogs and fixture of this test.
    delete help::OpenHelpWindow();
}

} // namespace
