// The reports on a large office: the demo office (60 vehicles, a year of fuel, repairs and
// costs, three months of dispatch orders) stretched to two years (the dispatch quarter
// repeated, the cost year shifted back by a year) and multiplied to 540 vehicles by copying
// every vehicle with its records. Each report then answers its full-year query through
// ResultData (run, data packet, encode, decode); the median of five runs is printed beside
// the rows it answered and the rows of the tables it reads. FLEET_BENCH_OFFICE names an
// office's SQLite database (as `fleetserver demo-data` leaves it) to start from instead of
// filling the demo office.

#include "DataPacket.h"
#include "DemoData.h"
#include "Migrations.h"
#include "SchemaV1.h"
#include "StatementRunner.h"
#include "Transaction.h"
#include "UnDBServer.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace fleet;

namespace {

/// A business table copied with its vehicles: its key (for repair items the repair's) and the
/// column naming the vehicle (none for card and driver records).
struct Copied {
    const char* table;
    const char* key;
    const char* vehicle;
};

constexpr Copied kTables[] = {
    {"TJY", "JYID", "CLID"},      {"TWX", "WXCode", "CLID"},    {"TWXMX", "WXID", nullptr},
    {"TCLBY", "BYCode", "CLID"},  {"TCLWF", "WFCode", "CLid"},  {"TBX", "BXCode", "CLID"},
    {"TCLGF", "GFCode", "CLID"},  {"TCLZZ", "ZZCode", "CLID"},  {"TCLWZ", "WZCode", "CLID"},
    {"TCLZC", "ZCCode", "CLID"},  {"TSG", "SGCode", "CLID"},    {"TCLPC", "CCCode", "PCCL"},
    {"TYKCZ", "CZCode", nullptr}, {"TGFRL", "GFCode", nullptr},
};

/// Inserts a copy of `table`'s rows `where`: `suffixed` columns get `suffix` appended, date
/// columns move `days` back, dispatch orders of the copy are closed.
void Copy(db::Database& db, const char* table, QStringList suffixed, const QString& suffix,
          int days, const QString& where = {}) {
    const db::schema::Table* t = db::schema::FindTable(QString::fromLatin1(table));
    QStringList names, values;
    const bool pg = db.engine() == db::Engine::PostgreSQL;
    for (const db::schema::Column& c : t->columns) {
        const QString name = QLatin1String(c.name);
        names << name;
        if (suffixed.contains(name))
            values << QStringLiteral("%1 || '%2'").arg(name, suffix);
        else if (days && c.kind == db::schema::Kind::Date)
            values << (pg ? QStringLiteral("%1 - %2").arg(name).arg(days)
                          : QStringLiteral("date(%1, '-%2 days')").arg(name).arg(days));
        else if (days && c.kind == db::schema::Kind::DateTime)
            values << (pg ? QStringLiteral("%1 - interval '%2 days'").arg(name).arg(days)
                          : QStringLiteral("datetime(%1, '-%2 days')").arg(name).arg(days));
        else if (name == QLatin1String("ISCLZT"))
            values << QStringLiteral("0");
        else
            values << name;
    }
    db.execRaw(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 %4")
                   .arg(QLatin1String(table), names.join(QStringLiteral(", ")),
                        values.join(QStringLiteral(", ")), where));
}

/// "WHERE column holds no `letter`": the rows not yet copied (codes are digits).
QString Original(db::Database& db, const char* column, char letter) {
    return (db.engine() == db::Engine::PostgreSQL
                ? QStringLiteral("WHERE strpos(%1 COLLATE \"C\", '%2') = 0")
                : QStringLiteral("WHERE instr(%1, '%2') = 0"))
        .arg(QLatin1String(column), QChar::fromLatin1(letter));
}

/// Two years of history: the dispatch quarter seven times further back, every other record
/// a year back.
void StretchToTwoYears(db::Database& db) {
    for (const Copied& c : kTables) {
        if (QLatin1String(c.table) == QLatin1String("TCLPC")) {
            for (int q = 1; q <= 7; ++q)
                Copy(db, c.table, {QLatin1String(c.key)}, QStringLiteral("q%1").arg(q), 91 * q,
                     Original(db, "CCCode", 'q'));
        } else {
            const bool items = QLatin1String(c.table) == QLatin1String("TWXMX");
            Copy(db, c.table, {QLatin1String(c.key)}, QStringLiteral("y"), items ? 0 : 364);
        }
    }
}

/// Every vehicle `copies` times more, each copy with its own plate and all its records.
void MultiplyVehicles(db::Database& db, int copies) {
    for (int k = 1; k <= copies; ++k) {
        const QString suffix = QStringLiteral("v%1").arg(k);
        Copy(db, "TCar", {QStringLiteral("CLCode"), QStringLiteral("CLPH")}, suffix, 0,
             Original(db, "CLCode", 'v'));
        Copy(db, "TCarZL", {QStringLiteral("CLID")}, suffix, 0, Original(db, "CLID", 'v'));
        for (const Copied& c : kTables) {
            QStringList columns = {QLatin1String(c.key)};
            if (c.vehicle) columns << QLatin1String(c.vehicle);
            Copy(db, c.table, columns, suffix, 0, Original(db, c.key, 'v'));
        }
    }
}

/// Replaces the rows of every table of `db` by those of the office in the SQLite `file`.
void CopyOffice(db::Database& db, const QString& file) {
    QSqlDatabase source =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("office"));
    source.setDatabaseName(file);
    source.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!source.open()) db::ThrowSqlError(source.lastError());
    const auto& tables = db::schema::SchemaV1();
    for (auto t = tables.rbegin(); t != tables.rend(); ++t)
        db.execRaw(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t->name)));
    for (const db::schema::Table& t : tables) {
        QStringList names, marks;
        for (const db::schema::Column& c : t.columns) {
            names << QLatin1String(c.name);
            marks << QStringLiteral("?");
        }
        QSqlQuery read(source), write(db.sql());
        if (!read.exec(QStringLiteral("SELECT %1 FROM %2")
                           .arg(names.join(QStringLiteral(", ")), QLatin1String(t.name))))
            db::ThrowSqlError(read.lastError());
        write.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(QLatin1String(t.name), names.join(QStringLiteral(", ")),
                               marks.join(QStringLiteral(", "))));
        while (read.next()) {
            for (int i = 0; i < names.size(); ++i) {
                const QVariant value = read.value(i);
                const bool flag = t.columns[size_t(i)].kind == db::schema::Kind::Boolean;
                write.bindValue(i, flag && !value.isNull() ? QVariant(value.toBool()) : value);
            }
            if (!write.exec()) db::ThrowSqlError(write.lastError());
        }
    }
}

qlonglong Count(db::Database& db, const char* table) {
    return db::Statement(db, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)))
        .open()
        .value(0, 0)
        .toLongLong();
}

} // namespace

void ReportsBench(db::Database& db, ops::TDBServer& session) {
    db::Migrate(db);
    const auto started = std::chrono::steady_clock::now();
    const QString office = qEnvironmentVariable("FLEET_BENCH_OFFICE");
    if (office.isEmpty()) host::FillDemoData(db);
    {
        db::Transaction tx(db);
        if (!office.isEmpty()) CopyOffice(db, office);
        StretchToTwoYears(db);
        MultiplyVehicles(db, 8);
        tx.commit();
    }
    db.execRaw(QStringLiteral("ANALYZE"));
    std::printf("office built in %.1f s: %lld vehicles\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                Count(db, "TCar"));
    qlonglong costs = 0;
    for (const char* table : {"TJY", "TWX", "TCLBY", "TCLWF", "TBX", "TCLGF", "TCLZZ", "TCLWZ",
                              "TCLZC", "TCLPC", "TGFRL", "TYKCZ"}) {
        const qlonglong rows = Count(db, table);
        costs += rows;
        std::printf("  %-6s %8lld rows\n", table, rows);
    }
    std::printf("  cost and trip rows together: %lld (repair items %lld)\n", costs,
                Count(db, "TWXMX"));

    const QDate today = QDate::currentDate();
    const QString year =
        QStringLiteral("'%1','%2'")
            .arg(today.addYears(-1).addDays(1).toString(Qt::ISODate), today.toString(Qt::ISODate));
    const QString card = db::Statement(db, QStringLiteral("SELECT min(YKKH) FROM TYKZL"))
                             .open()
                             .value(0, 0)
                             .toString();
    const struct {
        const char* what;
        QString statement;
    } reports[] = {
        {"车辆出车报表 prQCLCC_Sel", QStringLiteral("prQCLCC_Sel '','',%1,'1000'").arg(year)},
        {"车辆加油报表 prQCLJY_Sel", QStringLiteral("prQCLJY_Sel '','',%1,'1000'").arg(year)},
        {"车辆维修报表 prQCLWX_Sel", QStringLiteral("prQCLWX_Sel '','',%1,'1000'").arg(year)},
        {"车辆费用报表 prQCLFY_Sel1", QStringLiteral("prQCLFY_Sel1 '','',%1,'1000'").arg(year)},
        {"部门费用报表 prQBMFY_Sel", QStringLiteral("prQBMFY_Sel '',%1").arg(year)},
        {"违章统计报表 prQJSYWZ_Sel", QStringLiteral("prQJSYWZ_Sel '','',%1,'1000'").arg(year)},
        {"部门出车报表 prQCLCCSYBM_Sel", QStringLiteral("prQCLCCSYBM_Sel '',%1,'1000'").arg(year)},
        {"司机出车报表 prQJSYCC_Sel", QStringLiteral("prQJSYCC_Sel '',%1,'1000'").arg(year)},
        {"司机规费报表 prQCLRLGF_Sel", QStringLiteral("prQCLRLGF_Sel '',%1,'1000'").arg(year)},
        {"车辆维修明细 prQCLWXMX_Sel", QStringLiteral("prQCLWXMX_Sel '','',%1,'1000'").arg(year)},
        {"油卡使用记录 prQYKCZ_Sel", QStringLiteral("prQYKCZ_Sel '%1',%2").arg(card, year)},
        {"油卡使用汇总 prQCLYK_Sel",
         QStringLiteral("prQCLYK_Sel '','%1','%2'").arg(today.year()).arg(today.month())},
    };
    std::printf("full-year queries (%s) through ResultData, median of 5:\n", qPrintable(year));
    for (const auto& r : reports) {
        std::vector<double> wall;
        std::size_t rows = 0, columns = 0;
        for (int i = 0; i < 5; ++i) {
            const auto start = std::chrono::steady_clock::now();
            Variant op(0), strSql(r.statement.toStdString());
            rpc::DataPacketWriter written;
            session.OpenDataPacket(op, strSql, written);
            if (!written.started()) {
                std::printf("  %s: failed: %s\n", r.what, strSql.toText().c_str());
                break;
            }
            const QByteArray encoded = written.finish({}).joined();
            rpc::DataPacket decoded;
            if (!rpc::DecodeDataPacket(rpc::AsBytes(encoded), decoded)) std::abort();
            rows = decoded.rows.size();
            columns = decoded.columns.size();
            wall.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        if (wall.empty()) continue;
        std::sort(wall.begin(), wall.end());
        std::printf("  %-36s %5zu rows x %2zu columns  %8.1f ms\n", r.what, rows, columns,
                    wall[wall.size() / 2] * 1e3);
    }
}
