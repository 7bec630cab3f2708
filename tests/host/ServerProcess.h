#pragma once
// The real fleetserver program for the administration suites: a sub-command run to its end,
// and a headless server on a home folder with its log in a file beside it.

#include "HostTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace fleet::host::test {

struct ProgramRun {
    int exitCode = -1;
    QString out, err;
};

/// Runs fleetserver with the arguments to its end.
inline ProgramRun RunFleetServer(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess p;
    p.start(QStringLiteral(FLEETSERVER_PROGRAM), arguments);
    EXPECT_TRUE(p.waitForStarted(10000));
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(180000)) << arguments.join(QLatin1Char(' ')).toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

/// `fleetserver --service` on a home folder, listening on a loopback port of its choice.
class ServerProcess {
public:
    explicit ServerProcess(const QString& home) : log_(home + QStringLiteral(".log")) {
        process_.setStandardErrorFile(log_);
        process_.start(QStringLiteral(FLEETSERVER_PROGRAM),
                       {QStringLiteral("--service"), QStringLiteral("--home"), home,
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
    ~ServerProcess() {
        process_.terminate();
        if (!process_.waitForFinished(20000)) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }
    quint16 port() const { return port_; }
    /// SIGKILL: the server dies where it stands.
    void kill() {
        process_.kill();
        process_.waitForFinished(10000);
    }
    QString log() const {
        QFile f(log_);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    QString log_;
    QProcess process_;
    quint16 port_ = 0;
};

} // namespace fleet::host::test
