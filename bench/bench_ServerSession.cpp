// Server-side costs measured side by side with the bare engine, in one run:
//  - ResultData of a 10,000-row, 10-column select (run, build, encode and decode
//    the packet) against iterating the same rows with a bare QSqlQuery;
//  - a record write through the session (the shape of operation 10: unpack,
//    call form, procedure in its transaction, status row) against the bare insert
//    in its own transaction;
//  - the fuel lists (refuellings with consumption, a card's usage record) on a year of
//    refuellings of 60 vehicles, through ResultData beside a bare select of the same rows.
// SQLite by default; PostgreSQL when FLEET_TEST_PG names a server
// ("host=... port=... user=..."). An argument "resultdata", "write", "rowwrite" or "fuel"
// runs one part; "reports" (only when named) times the reports on a 540-vehicle office with
// two years of history (ReportsBench.cpp). FLEET_BENCH_KEEP=1 keeps the PostgreSQL database for
// EXPLAIN ANALYZE. The two sides run in alternating rounds, so that a change in the machine's load
// falls on both alike; the figures are medians, wall time (the target) and this process's CPU time.

#include "DataPacket.h"
#include "Migrations.h"
#include "PacketMemory.h"
#include "Procedures.h"
#include "StatementRunner.h"
#include "Transaction.h"
#include "UnDBServer.h"
#include "UnSetData.h"
#include "WriteOperation.h"
#include "procedures/FuelProcedures.h"

#include <QCoreApplication>
#include <QDate>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <utility>
#include <vector>

using namespace fleet;
using Clock = std::chrono::steady_clock;

namespace {

// One side's median cost. Wall time includes waiting on the database; cpu counts only this
// process.
struct Cost {
    double wall = 0; // seconds
    double cpu = 0;  // seconds of this process (a PostgreSQL server's own work is not in it)
};

// CPU time of the whole process, every thread included, in seconds.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Runs `a` and `b` in turn, `rounds` times each; the median cost of each.
std::pair<Cost, Cost> Alternate(int rounds, const std::function<void()>& a,
                                const std::function<void()>& b) {
    // Each round runs `a` and then `b`, so both sides see the same stretches of machine load, and
    // the first round of `a` is the only one that runs cold.
    std::vector<double> wall[2], cpu[2];
    for (int i = 0; i < rounds; ++i) {
        for (int side = 0; side < 2; ++side) {
            const auto start = Clock::now();
            const double cpuStart = CpuSeconds();
            (side == 0 ? a : b)();
            cpu[side].push_back(CpuSeconds() - cpuStart);
            wall[side].push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
    }
    // The element at index size/2 of the sorted list: index 4 of 9 rounds and index 2 of 5, which
    // is the true middle for an odd count.
    const auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    return {{median(wall[0]), median(cpu[0])}, {median(wall[1]), median(cpu[1])}};
}

// The one-minute load average, or -1 when getloadavg cannot give it.
double LoadAverage() {
    double load[1] = {-1};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// With FLEET_TEST_PG empty, this returns settings for a SQLite file in the temporary directory and
// leaves `createdPg` empty. Otherwise it parses the key=value items like the import bench and
// creates a fresh database, whose name main uses both to drop it and to decide whether there is
// anything to drop.
db::ConnectionSettings Settings(const QTemporaryDir& dir, QString& createdPg) {
    db::ConnectionSettings s;
    QString spec = qEnvironmentVariable("FLEET_TEST_PG");
    if (spec.isEmpty()) {
        s.sqliteFile = dir.filePath(QStringLiteral("DB/bench.db"));
        return s;
    }
    s.engine = db::Engine::PostgreSQL;
    s.database = QStringLiteral("postgres");
    for (const QString& item : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QString key = item.section(QLatin1Char('='), 0, 0),
                value = item.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host"))
            s.host = value;
        else if (key == QLatin1String("port"))
            s.port = value.toInt();
        else if (key == QLatin1String("user"))
            s.user = value;
        else if (key == QLatin1String("password"))
            s.password = value;
    }
    // The name is fleet_bench_ followed by 8 hex digits, padded with zeros, so every run gets a
    // database of its own.
    createdPg = QStringLiteral("fleet_bench_%1")
                    .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    db::Database::open(s)->execRaw(QStringLiteral("CREATE DATABASE ") + createdPg);
    s.database = createdPg;
    return s;
}

// Builds a 10-column, 10,000-row table and times reading all of it two ways: with a bare
// QSqlQuery, and through OpenDataPacket with encoding and decoding of the packet.
void ResultDataBench(db::Database& db, ops::TDBServer& session) {
    const int kRows = 10000;
    db.execRaw(
        QStringLiteral("CREATE TABLE BenchRows (ID INTEGER PRIMARY KEY, CLPH TEXT, ZDMC TEXT, JE "
                       "DOUBLE PRECISION, "
                       "SL INTEGER, DT TEXT, JBR TEXT, DW TEXT, BZ TEXT, LC DOUBLE PRECISION)"));
    {
        // All 10,000 inserts share one transaction and one prepared statement, with values bound
        // by position in column order.
        db::Transaction tx(db);
        QSqlQuery insert(db.sql());
        insert.prepare(QStringLiteral("INSERT INTO BenchRows VALUES (?,?,?,?,?,?,?,?,?,?)"));
        for (int i = 0; i < kRows; ++i) {
            const QVariant values[] = {i,
                                       QStringLiteral("京A%1").arg(i, 5, 10, QLatin1Char('0')),
                                       QStringLiteral("车辆管理处第%1号").arg(i),
                                       i * 1.25,
                                       i % 97,
                                       QStringLiteral("2026-12-14"),
                                       QStringLiteral("张三"),
                                       QStringLiteral("升"),
                                       QStringLiteral("备注文字"),
                                       i * 10.5};
            for (int c = 0; c < 10; ++c)
                insert.bindValue(c, values[c]);
            if (!insert.exec()) db::ThrowSqlError(insert.lastError());
        }
        tx.commit();
    }
    const QString sql = QStringLiteral(
        "select ID as 编号, CLPH as 车牌号, ZDMC as 名称, JE as 金额, SL as 数量, DT as 日期, "
        "JBR as 经办人, DW as 单位, BZ as 备注, LC as 里程 from BenchRows");

    std::size_t bytes = 0;
    // Nine alternating rounds. `bare` is the median cost of the first lambda and `ours` of the
    // second.
    const auto [bare, ours] = Alternate(
        9,
        [&] {
            // Forward-only stops the query from caching rows it has already passed. Every value is
            // read, so the rows are really fetched and not just stepped over.
            QSqlQuery q(db.sql());
            q.setForwardOnly(true);
            q.exec(sql);
            std::size_t touched = 0;
            while (q.next())
                for (int c = 0; c < 10; ++c)
                    touched += q.value(c).isValid();
            // 10 columns times 10,000 rows must all come back valid, or the run aborts rather than
            // report a figure for a partial read.
            if (touched != 10u * kRows) std::abort();
        },
        [&] {
            // Operation 0 with the select text, answered into a DataPacketWriter. finish and
            // joined give the encoded bytes that are then decoded, so the cost covers the whole
            // round.
            Variant op(0), strSql(sql.toStdString());
            rpc::DataPacketWriter written;
            session.OpenDataPacket(op, strSql, written);
            const QByteArray encoded = written.finish({}).joined();
            // Packet size from the last round, used only in the printout.
            bytes = static_cast<std::size_t>(encoded.size());
            rpc::DataPacket decoded;
            if (!rpc::DecodeDataPacket(rpc::AsBytes(encoded), decoded) ||
                decoded.rows.size() != kRows)
                std::abort();
        });
    // The ratio divides the session side by the bare side, so 1.5 means 50% slower.
    std::printf("ResultData 10000x10 (%.1f KiB packet), load average %.2f:\n"
                "  bare QSqlQuery                  wall %7.2f ms  cpu %7.2f ms\n"
                "  run+packet+encode+decode        wall %7.2f ms  cpu %7.2f ms\n"
                "  ratio wall %.2f (target <= 1.5), cpu %.2f\n",
                bytes / 1024.0, LoadAverage(), bare.wall * 1e3, bare.cpu * 1e3, ours.wall * 1e3,
                ours.cpu * 1e3, ours.wall / bare.wall, ours.cpu / bare.cpu);
}

// Times 1000 single-row writes per round: a bare insert with its own commit, against the same row
// sent as a packed TCodeRec through RunWriteOperation to a procedure registered here.
void WriteBench(db::Database& db, ops::TDBServer& session) {
    db.execRaw(
        QStringLiteral("CREATE TABLE BenchCode (ZDCode TEXT PRIMARY KEY, LB TEXT, ZDMC TEXT, "
                       "ZJM TEXT)"));
    // The procedure binds the four named arguments, inserts them, and answers status 1 with the
    // row's ZDCode as the key.
    db::RegisterProcedure(QStringLiteral("prBenchCodeAdd"), [](db::ProcedureContext& c) {
        db::Statement insert(c.db, QStringLiteral("insert into BenchCode (ZDCode, LB, ZDMC, ZJM) "
                                                  "values (:ZDCode, :LB, :ZDMC, :ZJM)"));
        for (const char* name : {"ZDCode", "LB", "ZDMC", "ZJM"})
            insert.bind(QString::fromLatin1(name), c.arg(QString::fromLatin1(name)));
        insert.exec();
        return db::StatusAnswer(QStringLiteral("1"), c.text(QStringView(u"ZDCode")),
                                QStringLiteral("保存成功"));
    });
    const int kWrites = 1000;
    // The statement names the procedure, followed by the record fields it takes as named
    // arguments, OPZT first.
    const ops::WriteOperation op{fleet::op::Dictionary,
                                 "prBenchCodeAdd  :OPZT,:ZDCode,:LB,:ZDMC,:ZJM"};
    // One counter is shared by both sides and keeps growing across all 5 rounds. Since ZDCode is
    // the primary key, codes B<n> and S<n> never repeat.
    int next = 0;
    const auto [bare, ours] = Alternate(
        5,
        [&] {
            for (int i = 0; i < kWrites; ++i, ++next) {
                // Each bare insert has its own transaction, matching the session side, which runs
                // each write in a transaction of its own.
                db::Transaction tx(db);
                QSqlQuery q(db.sql());
                q.prepare(QStringLiteral(
                    "insert into BenchCode (ZDCode, LB, ZDMC, ZJM) values (?,?,?,?)"));
                q.addBindValue(QStringLiteral("B%1").arg(next));
                q.addBindValue(QStringLiteral("CLYS"));
                q.addBindValue(QStringLiteral("颜色%1").arg(next));
                q.addBindValue(QStringLiteral("YS"));
                if (!q.exec()) db::ThrowSqlError(q.lastError());
                tx.commit();
            }
        },
        [&] {
            for (int i = 0; i < kWrites; ++i, ++next) {
                Record rec(TCodeRec);
                rec.setInt("OPZT", 1);
                rec.setText("ZDCode", "S" + std::to_string(next));
                rec.setText("LB", "CLYS");
                rec.setText("ZDMC", "颜色" + std::to_string(next));
                rec.setText("ZJM", "YS");
                // `opzt` goes in as 10 and must come back as the text 1. Any other status aborts,
                // so failed writes are never timed as fast ones.
                Variant opzt(10), list, ms;
                RecordToVariant(rec, list);
                ops::RunWriteOperation(session, op, opzt, list, ms);
                if (opzt.toText() != "1") std::abort();
            }
        });
    std::printf("Record write, load average %.2f:\n"
                "  bare insert+commit              wall %7.1f us  cpu %7.1f us\n"
                "  session write                   wall %7.1f us  cpu %7.1f us\n"
                "  ratio wall %.2f (target <= 1.5), cpu %.2f\n",
                LoadAverage(), bare.wall / kWrites * 1e6, bare.cpu / kWrites * 1e6,
                ours.wall / kWrites * 1e6, ours.cpu / kWrites * 1e6, ours.wall / bare.wall,
                ours.cpu / bare.cpu);
}

// The dictionary write as it ships: operation 10 through the declared row writer (stored
// row, uniqueness within the category, a fresh code from the counter, the insert), against
// the bare insert of the same row.
void DeclaredWriteBench(db::Database& db, ops::TDBServer& session) {
    // Needs the migrated schema for TCode and its row writer.
    db::Migrate(db);
    const int kWrites = 1000;
    int next = 0;
    const auto [bare, ours] = Alternate(
        5,
        [&] {
            for (int i = 0; i < kWrites; ++i, ++next) {
                db::Transaction tx(db);
                QSqlQuery q(db.sql());
                q.prepare(
                    QStringLiteral("insert into TCode (ZDCode, LB, ZDMC, ZJM) values (?,?,?,?)"));
                // The bare names carry a B, so they never equal the session's names in the same
                // category CLYS.
                q.addBindValue(QStringLiteral("B%1").arg(next));
                q.addBindValue(QStringLiteral("CLYS"));
                q.addBindValue(QStringLiteral("颜色B%1").arg(next));
                q.addBindValue(QStringLiteral("YS"));
                if (!q.exec()) db::ThrowSqlError(q.lastError());
                tx.commit();
            }
        },
        [&] {
            // The session side leaves ZDCode unset and sends only OPZT, LB, ZDMC and ZJM through
            // ExecOperation, so any code the row gets comes from the server side.
            for (int i = 0; i < kWrites; ++i, ++next) {
                Record rec(TCodeRec);
                rec.setInt("OPZT", 1);
                rec.setText("LB", "CLYS");
                rec.setText("ZDMC", "颜色" + std::to_string(next));
                rec.setText("ZJM", "YS");
                Variant opzt(fleet::op::Dictionary), list, ms;
                RecordToVariant(rec, list);
                session.ExecOperation(opzt, list, ms);
                if (opzt.toText() != "1") std::abort();
            }
        });
    std::printf("Declared row write (operation 10, prTCodeAdd), load average %.2f:\n"
                "  bare insert+commit              wall %7.1f us  cpu %7.1f us\n"
                "  row writer through the session  wall %7.1f us  cpu %7.1f us\n"
                "  ratio wall %.2f, cpu %.2f\n",
                LoadAverage(), bare.wall / kWrites * 1e6, bare.cpu / kWrites * 1e6,
                ours.wall / kWrites * 1e6, ours.cpu / kWrites * 1e6, ours.wall / bare.wall,
                ours.cpu / bare.cpu);
}

// The fuel lists on a year of refuellings of 60 vehicles (250 each, 15,000 rows, their
// consumption chains computed, 50 cards with monthly recharges): the refuelling list with
// its consumption columns and the mark, and one card's usage record, each through ResultData
// (run, packet, encode, decode), beside a bare QSqlQuery of the same rows.
void FuelBench(db::Database& db, ops::TDBServer& session) {
    db::Migrate(db);
    // 60 vehicles with 250 refuellings each gives 15,000 TJY rows. Only the first 50 vehicles get
    // a card.
    const int kVehicles = 60, kEach = 250, kCards = 50;
    {
        db::Transaction tx(db);
        // Code rows referenced by the vehicles (BU, BD) and by every refuelling's fuel type (BF).
        db.execRaw(QStringLiteral("INSERT INTO TCode (ZDCode, LB, ZDMC) VALUES ('BU', 'DW', "
                                  "'车队'), ('BD', 'BM', '调度'), ('BF', 'RLLX', '92号汽油')"));
        QSqlQuery car(db.sql()), card(db.sql()), jy(db.sql()), cz(db.sql());
        car.prepare(QStringLiteral("INSERT INTO TCar (CLCode, CLPH, GSBM, GSBM1, ZT, YKID) "
                                   "VALUES (?, ?, 'BU', 'BD', 1, ?)"));
        card.prepare(QStringLiteral("INSERT INTO TYKZL (YKCode, YKKH, CSJE, YKYE, LJJE, ZT) "
                                    "VALUES (?, ?, 2000, 0, 0, 1)"));
        jy.prepare(QStringLiteral(
            "INSERT INTO TJY (JYID, CLID, Bedt, Endt, JYDT, YLPZ, SL, DJ, JYJE, JBR, DWID, JYLC, "
            "SCLC, YKID, Remark) VALUES (?, ?, ?, ?, ?, 'BF', ?, 7.6, ?, '张师傅', '', ?, 0, ?, "
            "'')"));
        cz.prepare(QStringLiteral("INSERT INTO TYKCZ (CZCode, YKID, ZDDT, CZJE) VALUES (?, ?, ?, "
                                  "3000)"));
        // Fixed dates, so the month filter in the lists below always falls inside the data.
        const QDate first(2026, 1, 1);
        int id = 0;
        for (int v = 0; v < kVehicles; ++v) {
            // Vehicles 50 to 59 get an empty card code: they are inserted with an empty YKID, and
            // their refuellings carry no card.
            const QString cardCode = v < kCards ? QStringLiteral("K%1").arg(v) : QString();
            if (!cardCode.isEmpty()) {
                card.addBindValue(cardCode);
                // The card number is 9100 followed by the vehicle number padded to 8 digits.
                // Vehicle 7 gives 910000000007, which is the number the card usage list below asks
                // for, with code K7.
                card.addBindValue(QStringLiteral("9100%1").arg(v, 8, 10, QLatin1Char('0')));
                if (!card.exec()) db::ThrowSqlError(card.lastError());
                for (int m = 0; m < 12; ++m) {
                    cz.addBindValue(QStringLiteral("Z%1-%2").arg(v).arg(m));
                    cz.addBindValue(cardCode);
                    cz.addBindValue(first.addMonths(m).toString(Qt::ISODate));
                    if (!cz.exec()) db::ThrowSqlError(cz.lastError());
                }
            }
            car.addBindValue(QStringLiteral("C%1").arg(v));
            car.addBindValue(QStringLiteral("京B%1").arg(v, 5, 10, QLatin1Char('0')));
            car.addBindValue(cardCode);
            if (!car.exec()) db::ThrowSqlError(car.lastError());
            double reading = 10000;
            for (int i = 0; i < kEach; ++i) {
                // Spreads the 250 refuellings over the year: i = 100 falls 146 days in (May 27),
                // and i = 249 falls 363 days in (December 30). Each step adds 300 to 389 to the
                // mileage, so readings always rise.
                const QDate day = first.addDays(i * 365 / kEach);
                const double litres = 30 + (i * 7 + v) % 13;
                reading += 300 + (i * 11 + v) % 90;
                jy.addBindValue(QString::number(++id));
                jy.addBindValue(QStringLiteral("C%1").arg(v));
                // Bedt and Endt are the first and last day of the refuelling's month; May 27 gives
                // 2026-05-01 and 2026-05-31.
                jy.addBindValue(QDate(day.year(), day.month(), 1).toString(Qt::ISODate));
                jy.addBindValue(
                    QDate(day.year(), day.month(), day.daysInMonth()).toString(Qt::ISODate));
                jy.addBindValue(day.toString(Qt::ISODate));
                jy.addBindValue(litres);
                jy.addBindValue(litres * 7.6);
                jy.addBindValue(reading);
                // Every fifth refuelling (i = 0, 5, 10, and so on) is bound with an empty card
                // value.
                jy.addBindValue(i % 5 == 0 ? QString() : cardCode);
                if (!jy.exec()) db::ThrowSqlError(jy.lastError());
            }
            // Runs once each vehicle's refuellings are all inserted, inside the same transaction,
            // so the consumption columns are filled before the lists read them.
            db::RecomputeConsumption(db, QStringLiteral("C%1").arg(v));
        }
        tx.commit();
    }
    // A year's records have statistics (PostgreSQL's autovacuum takes them within a minute of
    // such a load); without them the engine plans every join over all 15,000 refuellings.
    for (const char* table : {"TJY", "TCar", "TCode", "TYKZL", "TYKCZ"})
        db.execRaw(QStringLiteral("ANALYZE ") + QLatin1String(table));
    // Each list pairs the statement sent through ResultData with a plain select of the rows it is
    // compared to.
    const struct {
        const char* what;
        QString statement; // through ResultData
        QString bare;      // the same rows, bare
    } lists[] = {
        {"refuelling list, the year (15000 rows)", QStringLiteral("prTJY_Sel '','1000','',''"),
         QStringLiteral("SELECT j.*, a.CLPH FROM TJY j JOIN TCar a ON a.CLCode = j.CLID")},
        {"refuelling list, one month",
         QStringLiteral("prTJY_Sel '','1000','2026-03-01','2026-03-31'"),
         QStringLiteral("SELECT j.*, a.CLPH FROM TJY j JOIN TCar a ON a.CLCode = j.CLID WHERE "
                        "j.JYDT >= '2026-03-01' AND j.JYDT <= '2026-03-31'")},
        {"card usage record, one card's year", QStringLiteral("prQYKCZ_Sel '910000000007','',''"),
         QStringLiteral("SELECT ZDDT, CZCode, CZJE FROM TYKCZ WHERE YKID = 'K7' UNION ALL SELECT "
                        "JYDT, JYID, JYJE FROM TJY WHERE YKID = 'K7'")},
    };
    // Row counts are taken and printed separately for the two sides, because the bare select is
    // written by hand and need not return exactly the rows the procedure returns.
    for (const auto& l : lists) {
        std::size_t rows = 0, bareRows = 0;
        const auto [bare, ours] = Alternate(
            9,
            [&] {
                QSqlQuery q(db.sql());
                q.setForwardOnly(true);
                if (!q.exec(l.bare)) db::ThrowSqlError(q.lastError());
                std::size_t touched = 0;
                // Reset on each round, so the printed count is one round's rows and not a running
                // total.
                bareRows = 0;
                const int columns = q.record().count();
                while (q.next()) {
                    ++bareRows;
                    for (int c = 0; c < columns; ++c)
                        touched += q.value(c).isValid();
                }
                // Aborts only when the select returned nothing at all; unlike ResultDataBench, the
                // row count is not checked.
                if (touched == 0) std::abort();
            },
            [&] {
                Variant op(0), strSql(l.statement.toStdString());
                rpc::DataPacketWriter written;
                session.OpenDataPacket(op, strSql, written);
                // started() false means the statement gave no packet, so the run aborts instead of
                // timing a failed call.
                if (!written.started()) std::abort();
                const QByteArray encoded = written.finish({}).joined();
                rpc::DataPacket decoded;
                if (!rpc::DecodeDataPacket(rpc::AsBytes(encoded), decoded)) std::abort();
                rows = decoded.rows.size();
            });
        std::printf("%s, load average %.2f:\n"
                    "  bare QSqlQuery (%5zu rows)      wall %7.2f ms  cpu %7.2f ms\n"
                    "  ResultData     (%5zu rows)      wall %7.2f ms  cpu %7.2f ms\n",
                    l.what, LoadAverage(), bareRows, bare.wall * 1e3, bare.cpu * 1e3, rows,
                    ours.wall * 1e3, ours.cpu * 1e3);
    }
}

} // namespace

// Defined in ReportsBench.cpp. It is declared outside the anonymous namespace so that the two
// files link.
void ReportsBench(db::Database& db, ops::TDBServer& session);

int main(int argc, char** argv) {
    // As the server and the client do.
    fleet::rpc::KeepPacketMemory();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QString createdPg;
    db::ConnectionSettings settings = Settings(dir, createdPg);
    std::printf("engine: %s\n", settings.engine == db::Engine::SQLite ? "SQLite" : "PostgreSQL");
    {
        // `db` and `session` live in this block, so they are gone before the created database is
        // dropped below.
        auto db = db::Database::open(settings);
        ops::TDBServer session(settings);
        session.signIn(QStringLiteral("1000"), 1);
        // With no argument, every part except reports runs, in this order. The reports part runs
        // only when it is named, and then alone.
        const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
        if (only.isEmpty() || only == QLatin1String("resultdata")) ResultDataBench(*db, session);
        if (only.isEmpty() || only == QLatin1String("write")) WriteBench(*db, session);
        if (only.isEmpty() || only == QLatin1String("rowwrite")) DeclaredWriteBench(*db, session);
        if (only.isEmpty() || only == QLatin1String("fuel")) FuelBench(*db, session);
        if (only == QLatin1String("reports")) ReportsBench(*db, session);
    }
    // With FLEET_BENCH_KEEP=1, the PostgreSQL database is kept and its name printed; SQLite needs
    // neither, since its file goes with the temporary directory.
    if (!createdPg.isEmpty() && qEnvironmentVariableIntValue("FLEET_BENCH_KEEP") == 1) {
        std::printf("kept database %s\n", qPrintable(createdPg));
    } else if (!createdPg.isEmpty()) {
        db::ConnectionSettings admin = settings;
        admin.database = QStringLiteral("postgres");
        // The drop goes through the postgres database. WITH (FORCE) makes PostgreSQL end any
        // connections still open on the database first.
        db::Database::open(admin)->execRaw(QStringLiteral("DROP DATABASE ") + createdPg +
                                           QStringLiteral(" WITH (FORCE)"));
    }
    return 0;
}
