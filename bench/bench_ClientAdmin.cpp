// The user authority screen against a real fleetserver holding the demo office: the time to
// open 用户权限 (the user list, one query per node of the authority catalogue, the first
// user shown) and the role authority dialog, and the number of nodes. Prints its figures.

#include "PasswordDigest.h"
#include "UnDM.h"
#include "UnSetData.h"
#include "admin/AuthTree.h"
#include "admin/FrRole.h"
#include "admin/FrUserAuth.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

using namespace fleet;
using namespace fleet::client;

namespace {

/// Starts the server on a fresh home filled with the demo office; its port, 0 on failure.
quint16 StartServer(QProcess& server, const QTemporaryDir& dir) {
    // The server's home is a folder inside the temporary directory, so every run starts empty and
    // `demo-data` fills it first; any nonzero result of QProcess::execute (a failed command, or a
    // program that could not start or crashed) ends the start with port 0.
    const QString home = dir.filePath(QStringLiteral("server"));
    const QString program = QStringLiteral(FLEETSERVER_PROGRAM);
    if (QProcess::execute(program, {QStringLiteral("--home"), home, QStringLiteral("demo-data")}))
        return 0;
    // Port 0 leaves the choice of port to the server, so the actual port has to be read back from
    // what it prints.
    server.start(program, {QStringLiteral("--service"), QStringLiteral("--home"), home,
                           QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--bind"),
                           QStringLiteral("127.0.0.1")});
    const QRegularExpression listening(QStringLiteral("listening on port (\\d+)"));
    QString log;
    // Polls at most 600 times for 100 ms each, about a minute, and stops early once the process
    // has ended; stderr is gathered into one text because the listening line may arrive split over
    // two reads.
    for (int i = 0; i < 600 && server.state() != QProcess::NotRunning; ++i) {
        server.waitForReadyRead(100);
        log += QString::fromUtf8(server.readAllStandardError());
        const auto match = listening.match(log);
        if (match.hasMatch()) return static_cast<quint16>(match.captured(1).toUInt());
    }
    return 0;
}

// Sends a TLoginRec for admin through SetDataVar operation 1; -1 or an answer that does not unpack
// counts as failure. The answer comes back in the same `list` variant, and its UserID and level 1
// are set as the login globals before any screen is built.
bool SignInAdmin() {
    Record login(TLoginRec);
    login.setText("ZYName", "admin");
    login.setText("Pass", PasswordDigest(""));
    Record info(TClientInfoRec);
    Variant list, ms;
    RecordToVariant(login, list);
    RecordToVariant(info, ms);
    if (SetDataVar(1, list, ms) == -1) return false;
    Record answer(TLoginRec);
    if (VariantToRecord(list, answer) != 0) return false;
    LoginUserID = QString::fromStdString(answer.text("UserID"));
    LoginManageLevel = 1;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QProcess server;
    const quint16 port = StartServer(server, dir);
    if (!port) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    int status = 1;
    {
        // Connects to the port read from the server's log; `dm` lives in this block, so it is gone
        // before the server is killed.
        TDM dm;
        dm.Connect(QStringLiteral("127.0.0.1"), port);
        if (SignInAdmin()) {
            const int runs = 5;
            qint64 screenMs = 0, dialogMs = 0;
            int nodes = 0;
            // Each run builds and destroys the screen and the dialog in turn; the figures are sums
            // that are divided by `runs` when printed.
            for (int i = 0; i < runs; ++i) {
                QElapsedTimer timer;
                timer.start();
                {
                    TFrUserAuth screen;
                    nodes = int(screen.tvAuth->Nodes().size());
                }
                // restart() returns the time so far and starts again from zero, so the dialog's
                // time is counted apart from the screen's.
                screenMs += timer.restart();
                { TFrRAuth dialog(QStringLiteral("0"), QStringLiteral("调度员")); }
                dialogMs += timer.elapsed();
            }
            // The node count is the one from the last run; the runs all build the same screen.
            std::printf("authority catalogue: %d items (one query each)\n", nodes);
            std::printf("open 用户权限:        %.1f ms (mean of %d)\n", double(screenMs) / runs,
                        runs);
            std::printf("open 角色权限 dialog: %.1f ms (mean of %d)\n", double(dialogMs) / runs,
                        runs);
            status = 0;
        } else {
            std::fprintf(stderr, "sign-in failed\n");
        }
    }
    // Stops the server whether or not sign-in succeeded, and waits at most 10 s for it to exit.
    server.kill();
    server.waitForFinished(10000);
    return status;
}
