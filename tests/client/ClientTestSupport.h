#pragma once
// Helpers of the client suites: the offscreen QApplication, a real fleetserver on a loopback
// port with a fresh home folder, a fresh client home folder, a recorder that answers the
// client's message boxes, and a script that acts on modal dialogs as they open.

#include "ClientHome.h"
#include "IniFile.h"
#include "PasswordDigest.h"
#include "UnDM.h"
#include "UnSetData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <ostream>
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

/// A running fleetserver (SQLite, fresh home) on a free loopback port.
class Server {
public:
    Server() : Server(QString()) {}
    /// With an update version, the server hands out update files of that version
    /// (operation 300).
    explicit Server(const QString& updateVersion) {
        EnsureApp();
        home_ = dir_.filePath(QStringLiteral("server"));
        if (!updateVersion.isNull())
            fleet::WriteIni(home_.toStdString() + "/ZaDivizu/SysVersion.ini", "SysConfig",
                            "versionnumber", updateVersion.toStdString());
        log_ = dir_.filePath(QStringLiteral("server.log"));
        process_.setStandardErrorFile(log_);
        process_.start(QStringLiteral(FLEETSERVER_PROGRAM),
                       {QStringLiteral("--service"), QStringLiteral("--home"), home_,
                        QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--bind"),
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
    ~Server() { kill(); }
    quint16 port() const { return port_; }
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
        LoginUserID.clear();
        LoginUserName.clear();
        LoginManageLevel = 0;
        BusinessDate = QDate();
    }
    /// Operation 1 for the administrator of a fresh server (empty password); the status.
    int signInAdmin(const std::string& password = {}) {
        Record login(TLoginRec);
        login.setText("ZYName", "admin");
        login.setText("Pass", PasswordDigest(password));
        Record info(TClientInfoRec);
        fleet::Variant list, ms;
        RecordToVariant(login, list);
        RecordToVariant(info, ms);
        const int status = SetDataVar(1, list, ms);
        Record answer(TLoginRec);
        if (status != -1 && VariantToRecord(list, answer) == 0)
            LoginUserID = QString::fromStdString(answer.text("UserID"));
        return status;
    }

    Server server;
    ClientHomeDir home;
    std::unique_ptr<TDM> dm;
};

} // namespace fleet::client::test
