// The workbook import through the server: a 5,000-vehicle .xlsx sheet read, then sent as
// operation 120 to a signed-in session that writes it in one transaction (every row through
// prTCar_Add, names through prTCode_ID) — first as 5,000 new vehicles, then again as 5,000
// updates of the same plates. Prints seconds and rows per second. SQLite in a temporary
// folder; PostgreSQL too when FLEET_TEST_PG names a server ("host=... port=... user=...").

#include "Migrations.h"
#include "OperationCatalogue.h"
#include "UnDBServer.h"
#include "Workbook.h"

#include <xlsxwriter.h>

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace fleet;
using Clock = std::chrono::steady_clock;

namespace {

// The number of vehicle rows in the workbook. main sets it from the first argument and keeps it at
// least 1, since atoi gives 0 for text that is not a number.
int kVehicles = 5000; // the first argument changes it

// Seconds elapsed since `start`, as a fraction; 1500 ms gives 1.5.
double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Writes one sheet: a header row at row 0 and kVehicles rows below it. Plate, engine number and
// frame number differ on every row, while the other columns repeat with a period of 3, 4, 5, 8, 12
// or 30 rows.
void WriteWorkbook(const QString& path) {
    lxw_workbook* book = workbook_new(path.toLocal8Bit().constData());
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_worksheet* ws = workbook_add_worksheet(book, "车辆");
    const char* headers[] = {"车牌号",   "单位",       "部门",           "车辆类型", "品牌型号",
                             "燃料类型", "车辆颜色",   "发动机号",       "车架号",   "购买日期",
                             "购买价格", "核定载客数", "行驶证到期日期", "备注"};
    for (int c = 0; c < 14; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), headers[c], nullptr);
    const char* types[] = {"轿车", "客车", "货车", "越野车"};
    const char* fuels[] = {"92号汽油", "95号汽油", "0号柴油"};
    for (int i = 0; i < kVehicles; ++i) {
        const auto r = lxw_row_t(i + 1);
        auto text = [&](int c, const QString& s) {
            worksheet_write_string(ws, r, lxw_col_t(c), s.toUtf8().constData(), nullptr);
        };
        // The plate number is padded to five digits, so i = 42 gives 京A00042; every i gives its
        // own plate.
        text(0, QStringLiteral("京A%1").arg(i, 5, 10, QLatin1Char('0')));
        text(1, QStringLiteral("第%1车队").arg(i % 8 + 1));
        text(2, QStringLiteral("调度%1科").arg(i % 5 + 1));
        text(3, QString::fromUtf8(types[i % 4]));
        text(4, QStringLiteral("型号%1").arg(i % 30));
        text(5, QString::fromUtf8(fuels[i % 3]));
        text(6, QStringLiteral("白色"));
        text(7, QStringLiteral("E%1").arg(100000 + i));
        text(8, QStringLiteral("LVS%1").arg(900000 + i));
        // Year, month, day, then hour, minute and second. The day stays at 28 or below, so every
        // month is valid; i = 13 gives 2018-02-14.
        lxw_datetime bought{2015 + i % 10, 1 + i % 12, 1 + i % 28, 0, 0, 0};
        // Columns 9 to 11 are real date and number cells, the date shown in the yyyy-mm-dd format.
        worksheet_write_datetime(ws, r, 9, &bought, date);
        worksheet_write_number(ws, r, 10, 100000 + i * 1.5, nullptr);
        worksheet_write_number(ws, r, 11, 5, nullptr);
        // This date goes in as dotted text rather than as a date cell; i = 0 gives 2027.1.15.
        text(12, QStringLiteral("2027.%1.15").arg(1 + i % 12));
        text(13, QStringLiteral("导入测试"));
    }
    // The workbook is written to disk only when it is closed, so ReadSheet in main must come after
    // this call.
    workbook_close(book);
}

// Reads space-separated key=value items from FLEET_TEST_PG. The value is everything after the
// first '=', and unknown keys are ignored. It connects to the postgres database, creates a
// database named with 8 random hex digits, and returns settings for that database, with its name
// placed in `created` so it can be dropped later.
db::ConnectionSettings PostgresSettings(QString& created) {
    db::ConnectionSettings s;
    s.engine = db::Engine::PostgreSQL;
    s.database = QStringLiteral("postgres");
    for (const QString& item :
         qEnvironmentVariable("FLEET_TEST_PG").split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = item.section(QLatin1Char('='), 0, 0);
        const QString value = item.section(QLatin1Char('='), 1);
        // The checks are separate ifs, so when a key appears twice its later item wins.
        if (key == QLatin1String("host")) s.host = value;
        if (key == QLatin1String("port")) s.port = value.toInt();
        if (key == QLatin1String("user")) s.user = value;
        if (key == QLatin1String("password")) s.password = value;
    }
    created = QStringLiteral("fleet_import_bench_%1")
                  .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    db::Database::open(s)->execRaw(QStringLiteral("CREATE DATABASE ") + created);
    s.database = created;
    return s;
}

// Builds a four-item array: 1, false, the header texts, and the rows. Each row is an array holding
// each cell as the text ReadSheet produced.
Variant Request(const import::SheetTable& sheet) {
    VariantArray headers, rows;
    for (const QString& h : sheet.headers)
        headers.emplace_back(h.toStdString());
    for (const QStringList& row : sheet.rows) {
        VariantArray cells;
        for (const QString& cell : row)
            cells.emplace_back(cell.toStdString());
        rows.emplace_back(std::move(cells));
    }
    return Variant(VariantArray{Variant(1), Variant(false), Variant(std::move(headers)),
                                Variant(std::move(rows))});
}

// Migrates the schema through its own connection, then signs the session in as 1000 at level 1.
// Both passes send the same sheet, so by the second pass every plate is already stored from the
// first.
void Run(const char* engine, const db::ConnectionSettings& settings,
         const import::SheetTable& sheet) {
    db::Migrate(*db::Database::open(settings));
    ops::TDBServer session(settings);
    session.signIn(QStringLiteral("1000"), 1);
    for (const char* pass : {"new vehicles", "updates"}) {
        // `list` and `ms` are fresh for each pass. `op` goes in as the operation number and is
        // read back after the call as its status: 1 prints ok, anything else prints the text in
        // `ms`.
        Variant op(op::ImportSheet), list = Request(sheet), ms;
        const auto start = Clock::now();
        session.ExecOperation(op, list, ms);
        // Only ExecOperation is timed; building the request from the sheet is not.
        const double seconds = Since(start);
        std::printf("%-10s %-13s %5d rows  %6.2f s  %7.0f rows/s  %s\n", engine, pass,
                    int(sheet.rows.size()), seconds, double(sheet.rows.size()) / seconds,
                    op.toInt() == 1 ? "ok" : ms.toText().c_str());
        // Flushes each line as soon as its pass ends, even when stdout is a pipe.
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc > 1) kVehicles = std::max(1, std::atoi(argv[1]));
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("vehicles.xlsx"));
    WriteWorkbook(book);
    // Times only the reading of the workbook, since it was already written above.
    auto start = Clock::now();
    const import::SheetTable sheet = import::ReadSheet(book);
    std::printf("read .xlsx  %d rows x %d columns  %.2f s\n", int(sheet.rows.size()),
                int(sheet.headers.size()), Since(start));
    std::fflush(stdout);

    db::ConnectionSettings sqlite;
    // The SQLite file lives in the temporary directory, which is removed when `dir` goes out of
    // scope.
    sqlite.sqliteFile = dir.filePath(QStringLiteral("DB/bench.db"));
    Run("SQLite", sqlite, sheet);
    // The created database is dropped through a connection to the postgres database, because
    // PostgreSQL will not drop the database a connection is using.
    if (!qEnvironmentVariable("FLEET_TEST_PG").isEmpty()) {
        QString created;
        const db::ConnectionSettings pg = PostgresSettings(created);
        Run("PostgreSQL", pg, sheet);
        db::ConnectionSettings admin = pg;
        admin.database = QStringLiteral("postgres");
        db::Database::open(admin)->execRaw(QStringLiteral("DROP DATABASE ") + created);
    }
    return 0;
}
