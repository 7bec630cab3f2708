#pragma once
// A home folder of the real fleetserver program with a fresh database of either engine.

#include "DBLink.h"
#include "ServerProcess.h"

#include <QDir>

namespace fleet::host::test {

/// A home folder with a fresh database of the engine (PostgreSQL: a test database).
class Home {
public:
    Home(db::Engine engine, const QString& path) : path_(path) {
        QDir().mkpath(path);
        if (engine == db::Engine::SQLite) {
            ran_ = RunFleetServer({QStringLiteral("--home"), path, QStringLiteral("init-db")});
            return;
        }
        database_ = std::make_unique<db::test::TestDatabase>(db::Engine::PostgreSQL);
        const db::ConnectionSettings& s = database_->settings();
        QStringList arguments = {QStringLiteral("--home"),
                                 path,
                                 QStringLiteral("set-connection"),
                                 QStringLiteral("--engine"),
                                 QStringLiteral("postgresql"),
                                 QStringLiteral("--server"),
                                 s.host,
                                 QStringLiteral("--db-port"),
                                 QString::number(s.port),
                                 QStringLiteral("--database"),
                                 s.database,
                                 QStringLiteral("--user"),
                                 s.user};
        arguments << (s.password.isEmpty() ? QStringLiteral("--local-auth")
                                           : QStringLiteral("--password-stdin"));
        ran_ = RunFleetServer(arguments, s.password.toUtf8() + '\n');
    }
    const QString& path() const { return path_; }
    bool ready() const { return ran_.exitCode == 0; }
    QString why() const { return ran_.err; }
    std::unique_ptr<db::Database> open() const {
        return db::Database::open(host::ConnectionOf(host::ReadDBLink(path_), path_));
    }
    ProgramRun run(QStringList arguments) const {
        return RunFleetServer(QStringList{QStringLiteral("--home"), path_} + arguments);
    }

private:
    QString path_;
    ProgramRun ran_;
    std::unique_ptr<db::test::TestDatabase> database_;
};

} // namespace fleet::host::test
