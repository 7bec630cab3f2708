#pragma once
// Helpers of the client suites: the offscreen QApplication, a real fleetserver on a loopback
// port with a fresh home folder, a fresh client home folder, a recorder that answers the
// client's message boxes, a script that acts on modal dialogs as they open, the sign-in,
// and the fixtures of the suites that talk to a server.

#include "ClientHome.h"
#include "IniFile.h"
#include "PasswordDigest.h"
#include "StatementRunner.h"
#include "UnDM.h"
#include "UnSetData.h"
#include "untMain.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Readable QStrings in gtest's failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace fleet::client::test {

/// Destroys the application after the last test, while Qt's own globals still live:
/// left to a static destructor at exit, it would outlive them and crash.
class AppEnvironment : public ::testing::Environment {
public:
    void TearDown() override { delete QCoreApplication::instance(); }
};
inline ::testing::Environment* const kAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new AppEnvironment);

/// The widget tests' application, offscreen, created once.
inline void EnsureApp() {
    if (QCoreApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fleet_client_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

/// Polls (handling events) until `done` holds, for a generous while.
inline bool Eventually(const std::function<bool()>& done, int limitMs = 30000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

/// The home folder of the server a test talks to (the last one started).
inline QString& CurrentServerHome() {
    static QString home;
    return home;
}

/// A running fleetserver (SQLite, fresh home) on a free loopback port.
class Server {
public:
    Server() : Server(QString()) {}
    /// With an update version, the server hands out update files of that version
    /// (operation 300).
    explicit Server(const QString& updateVersion) {
        EnsureApp();
        home_ = dir_.filePath(QStringLiteral("server"));
        CurrentServerHome() = home_;
        if (!updateVersion.isNull())
            fleet::WriteIni(home_.toStdString() + "/ZaDivizu/SysVersion.ini", "SysConfig",
                            "versionnumber", updateVersion.toStdString());
        log_ = dir_.filePath(QStringLiteral("server.log"));
        start(0);
    }
    ~Server() { kill(); }
    /// Ends the server at once and starts it again on the same port and home; true when it
    /// listens again.
    bool restart() {
        const quint16 port = port_;
        kill();
        start(port);
        return port_ == port;
    }
    quint16 port() const { return port_; }
    /// The server's home folder (its settings files).
    const QString& homePath() const { return home_; }
    QString log() const {
        QFile f(log_);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    /// Ends the server at once, as a crash or a lost network would.
    void kill() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }

private:
    void start(quint16 port) {
        port_ = 0;
        process_.setStandardErrorFile(log_); // truncated: "listening" is this start's
        process_.start(QStringLiteral(FLEETSERVER_PROGRAM),
                       {QStringLiteral("--service"), QStringLiteral("--home"), home_,
                        QStringLiteral("--port"), QString::number(port), QStringLiteral("--bind"),
                        QStringLiteral("127.0.0.1")});
        process_.waitForStarted(10000);
        const QRegularExpression listening(QStringLiteral("listening on port (\\d+)"));
        Eventually(
            [&] {
                const auto match = listening.match(log());
                if (match.hasMatch()) port_ = static_cast<quint16>(match.captured(1).toUInt());
                return port_ != 0 || process_.state() == QProcess::NotRunning;
            },
            60000);
    }

    QTemporaryDir dir_;
    QString home_;
    QString log_;
    QProcess process_;
    quint16 port_ = 0;
};

/// A fresh client home folder for one test, made the client's home.
class ClientHomeDir {
public:
    ClientHomeDir() {
        EnsureApp();
        SetHomeFolder(dir_.path());
        PrepareHomeFolder();
        SetProgramFolder(dir_.filePath(QStringLiteral("bin")));
    }
    QString path(const QString& name) const { return HomePath(name); }
    /// Writes "Sysdata.ini" as the host settings dialog would.
    void setHost(const QString& server, quint16 port, const QString& option = QStringLiteral("1")) {
        const std::string file = HomeFile(QString::fromUtf16(kSysdataIni));
        fleet::WriteIni(file, "Sysdata", "DBServer", server.toStdString());
        fleet::WriteIni(file, "Sysdata", "DBPort", std::to_string(port));
        fleet::WriteIni(file, "Sysdata", "EOption", option.toStdString());
    }
    std::string ini(const QString& name, std::string_view section, std::string_view key) const {
        return fleet::ReadIni(HomeFile(name), section, key, "<missing>");
    }

private:
    QTemporaryDir dir_;
};

/// Records every message box of the client and answers it (Ok, or the answer given for
/// questions). Installed for its lifetime.
class Messages {
public:
    Messages() {
        previous_ = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            shown.push_back(r);
            if (r.buttons & QMessageBox::Yes) return questionAnswer;
            return QMessageBox::Ok;
        });
    }
    ~Messages() { SetMessageHandler(previous_); }
    QStringList texts() const {
        QStringList all;
        for (const auto& r : shown)
            all.append(r.text);
        return all;
    }
    QString last() const { return shown.empty() ? QString() : shown.back().text; }

    std::vector<MessageRequest> shown;
    QMessageBox::StandardButton questionAnswer = QMessageBox::No;

private:
    MessageHandler previous_;
};

/// Acts on modal dialogs as they open: each step runs once on the next new modal widget.
/// A dialog left open with no step for it is closed, and the test fails, so that a wrong
/// path cannot hang the suite.
class ModalScript : public QObject {
public:
    using Step = std::function<void(QWidget*)>;
    explicit ModalScript(std::initializer_list<Step> steps) : steps_(steps) {
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start(10);
    }
    ~ModalScript() override { EXPECT_TRUE(steps_.empty()) << steps_.size() << " steps not run"; }
    std::size_t remaining() const { return steps_.size(); }

private:
    void tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == last_.data()) return;
        if (steps_.empty()) {
            if (++idleTicks_ > 3000) {
                ADD_FAILURE() << "unexpected dialog " << modal->objectName().toStdString();
                modal->close();
                idleTicks_ = 0;
            }
            return;
        }
        idleTicks_ = 0;
        last_ = modal;
        Step step = std::move(steps_.front());
        steps_.pop_front();
        step(modal);
    }

    std::deque<Step> steps_;
    QPointer<QWidget> last_;
    QTimer timer_;
    int idleTicks_ = 0;
};

/// Acts once on the next visible modal dialog of type T. For dialogs opened from inside a
/// script step: the script's own timer does not fire again while its step runs.
template <typename T> void OnNextModal(std::function<void(T*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start();
}

/// Types `text` into the widget key by key, as a user (or an input method) would: each
/// character arrives as a key event with its text, so edits see typing, not a program.
inline void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

/// With FLEET_SHOT_DIR set, a picture of the widget for looking at the screen.
inline void Shot(QWidget* w, const char* name) {
    const QString dir = qEnvironmentVariable("FLEET_SHOT_DIR");
    if (dir.isEmpty()) return;
    if (!w->isVisible()) {
        w->resize(w->size().expandedTo(QSize(1100, 480)));
        w->show();
    }
    QCoreApplication::processEvents();
    w->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

/// Operation 1 as `name` on the data module's connection; the status. A sign-in the server
/// answers sets LoginUserID to the user it names; `message`, when given, receives the
/// server's text.
inline int SignIn(const std::string& name, const std::string& password = {},
                  std::string* message = nullptr) {
    Record login(TLoginRec);
    login.setText("ZYName", name);
    login.setText("Pass", PasswordDigest(password));
    Record info(TClientInfoRec);
    fleet::Variant list, ms;
    RecordToVariant(login, list);
    RecordToVariant(info, ms);
    const int status = SetDataVar(1, list, ms);
    if (message) *message = ms.toText();
    Record answer(TLoginRec);
    if (status != -1 && VariantToRecord(list, answer) == 0)
        LoginUserID = QString::fromStdString(answer.text("UserID"));
    return status;
}

/// Forgets the signed-in user and the business date a test left behind.
inline void ClearSession() {
    LoginUserID.clear();
    LoginUserName.clear();
    LoginManageLevel = 0;
    BusinessDate = QDate();
}

/// Sends one record with its operation; the key the server answered.
inline QString WriteRecord(int op, const Record& record) {
    fleet::Variant data;
    RecordToVariant(record, data);
    QString msg;
    EXPECT_NE(SetDataMsg(op, data, msg), -1) << msg.toStdString();
    return QString::fromStdString(data.toText());
}

/// Runs a statement of a test's set-up (rows the screens do not write themselves).
inline void RunSql(const QString& sql) {
    // Straight on the server's database: operation 5 runs procedure calls only, and a test's
    // set-up writes what no screen may.
    try {
        fleet::db::ConnectionSettings settings;
        settings.sqliteFile = CurrentServerHome() + QStringLiteral("/DB/fleet.db");
        const auto db = fleet::db::Database::open(settings);
        fleet::db::Statement(*db, sql).exec();
    } catch (const std::exception& e) {
        ADD_FAILURE() << sql.toStdString() << " " << e.what();
    }
}

/// A dictionary entry of `category` through operation 10, with its mnemonic; its code.
inline QString AddCode(const std::string& category, const QString& name,
                       const std::string& mnemonic = {}) {
    Record rec(TCodeRec);
    rec.setInt("OPZT", 1);
    rec.setText("ZDCode", NewTableId(QStringLiteral("TCode"), false).toStdString());
    rec.setText("LB", category);
    rec.setText("ZDMC", name.toStdString());
    rec.setText("ZJM", mnemonic);
    return WriteRecord(10, rec);
}

/// A vehicle with only its plate, through operation 13; its code.
inline QString AddVehicle(const QString& plate) {
    Record rec(TCarRec);
    rec.setInt("OPZT", 1);
    rec.setText("CLCode", NewTableId(QStringLiteral("TCar"), false).toStdString());
    rec.setText("CLPH", plate.toStdString());
    rec.setInt("ZT", 1);
    return WriteRecord(13, rec);
}

/// The text of `column` in the row a list screen stands on.
template <typename Screen> QString CurrentText(Screen& screen, QStringView column) {
    return screen.ADOQuery1().text(screen.cxGrid1->currentSourceRow(), column);
}

/// Suites that talk to a server: a fresh server, client home and data module per test.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApp();
        ASSERT_NE(server.port(), 0) << server.log().toStdString();
        dm = std::make_unique<TDM>();
        dm->Connect(QStringLiteral("127.0.0.1"), server.port());
    }
    void TearDown() override {
        dm.reset();
        ClearSession();
    }
    /// Operation 1 for the administrator of a fresh server (empty password); the status.
    int signInAdmin(const std::string& password = {}) { return SignIn("admin", password); }

    Server server;
    ClientHomeDir home;
    std::unique_ptr<TDM> dm;
};

/// Screen suites on a fresh server per test: signed in as the administrator on the
/// business day 2024-02-10 with the default system parameters; message boxes recorded.
class AdminTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        ASSERT_EQ(signInAdmin(), 1);
        BusinessDate = QDate(2024, 2, 10);
        SysParams = {};
    }
    void TearDown() override {
        SysParams = {};
        ServerTest::TearDown();
    }

    Messages messages;
};

/// Screen suites sharing one server, started once for the suite; a fresh client home,
/// connection and administrator ("admin") sign-in per test, on the business day 2024-02-10
/// with the default system parameters; message boxes recorded.
class SharedServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        EnsureApp();
        server_ = new Server;
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(server_->port(), 0) << server_->log().toStdString();
        dm = std::make_unique<TDM>();
        dm->Connect(QStringLiteral("127.0.0.1"), server_->port());
        ASSERT_EQ(SignIn("admin"), 1);
        LoginUserName = QStringLiteral("admin");
        BusinessDate = QDate(2024, 2, 10);
        SysParams = {};
    }
    void TearDown() override {
        dm.reset();
        ClearSession();
        SysParams = {};
    }

    static inline Server* server_ = nullptr;
    ClientHomeDir home;
    Messages messages;
    std::unique_ptr<TDM> dm;
};

} // namespace fleet::client::test
