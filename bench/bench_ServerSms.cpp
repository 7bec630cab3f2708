// The text-message sender against a gateway on a loopback port that answers each request
// after 50 ms: messages per second on one connection, printed beside what such a gateway
// allows (20 per second), on a fresh SQLite database. Argument: how many messages (200).

#include "../tests/ops/FakeSmsGateway.h"

#include "Migrations.h"
#include "PasswordDigest.h"
#include "SmsSender.h"
#include "StatementRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace fleet;

// Measures how fast the SMS sender drains a queue when every gateway request takes delayMs to
// answer. It builds a throwaway home folder holding SmsGateway.ini, which points at the fake
// gateway, and a migrated SQLite database with one send account and `count` pending messages. It
// then times one SendPendingMessages call and prints messages per second beside 1000/delayMs, the
// most one connection can reach at that delay. The exit code is 0 only when every queued message
// was reported sent.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A non-numeric argument makes atoi return 0, so no messages are queued.
    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    const int delayMs = 50;
    sms::test::FakeSmsGateway gateway(
        [](const QByteArray&) {
            // Every request gets the same answer, "100", so the gateway's reply does not vary
            // between messages.
            return sms::test::GatewayAction{sms::test::GatewayAction::Answer, "100"};
        },
        delayMs);

    QTemporaryDir home;
    QFile ini(home.filePath(QStringLiteral("SmsGateway.ini")));
    if (!ini.open(QIODevice::WriteOnly)) return 1;
    ini.write("[Gateway]\nURL=" + gateway.url().toUtf8() + "\n");
    ini.close();

    db::ConnectionSettings settings;
    settings.sqliteFile = home.filePath(QStringLiteral("DB/fleet.db"));
    {
        auto db = db::Database::open(settings);
        db::Migrate(*db);
        db::Statement account(*db, QStringLiteral("INSERT INTO TSendSet (ID, SendID, SendPass, "
                                                  "SendStatus) VALUES (1, 'corp01', :P, 1)"));
        account.bind(QStringLiteral("P"), QString::fromStdString(EncipherSetting("s3cret")));
        account.exec();
        for (int i = 0; i < count; ++i) {
            db::Statement queue(*db, QStringLiteral("INSERT INTO TSendMessage (SMid, JSR, Mobile, "
                                                    "Content, Dt, ZT) VALUES (:S, '张三', :M, "
                                                    "'请审批用车申请', '2026-03-02 08:00:00', 0)"));
            // SMid and Mobile differ per message: i = 3 gives SMid 100003 and mobile 13900000003.
            // The LL suffix is needed because the mobile number does not fit in an int.
            queue.bind(QStringLiteral("S"), QString::number(100000 + i));
            queue.bind(QStringLiteral("M"), QString::number(13900000000LL + i));
            queue.exec();
        }
    }
    // The sender gets its database settings and home folder through this callback, and both must
    // outlive the sender.
    sms::SmsSender sender([&] { return sms::SmsSender::Source{settings, home.path()}; });
    QElapsedTimer clock;
    clock.start();
    const int sent = sender.SendPendingMessages();
    const double seconds = clock.nsecsElapsed() / 1e9;
    std::printf("sms sender, SQLite, gateway answering in %d ms: %d messages in %.2f s = %.1f "
                "messages/s (the gateway's own limit on one connection: %.1f/s)\n",
                delayMs, sent, seconds, sent / seconds, 1000.0 / delayMs);
    // Fewer sent than queued gives exit code 1, as does an unwritable ini file.
    return sent == count ? 0 : 1;
}
