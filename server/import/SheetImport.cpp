/*
 * Imports a planned sheet by writing each row through the kind's RowWriter. Each row runs in its
 * own nested transaction inside one transaction for the whole sheet. ImportSheet first tries
 * without savepoints and, if any row fails or the quick mode is spoiled, repeats the sheet with a
 * savepoint per row so the log names every failing row. The sheet is committed only when no row
 * failed and the run is not a dry run. RunImport reads and plans the workbook first.
 */
#include "SheetImport.h"

#include "SheetWriters.h"

#include "Database.h"
#include "Transaction.h"

#include <optional>

namespace fleet::import {

namespace {

const QString kSucceeded = QStringLiteral("数据上传成功!");
const QString kFailed = QStringLiteral("数据传送失败!");

/// Writes the rows in one transaction. The first try makes no savepoints and gives up
/// (nothing) at the first row that fails, as the engine may then have ended the
/// transaction; the second gives each row a savepoint, so that the log names every
/// failing row before the sheet is rolled back.
std::optional<ImportOutcome> WriteSheet(db::Database& db, const ImportPlan& plan, bool dryRun,
                                        const ImportProgress& progress, bool firstTry) {
    ImportOutcome outcome;
    const int total = int(plan.rows.size());
    // The count includes rows that will be skipped.
    outcome.log << QStringLiteral("搜索到数据源\"%1\"条记录").arg(total);
    db::Transaction sheet(db);
    std::optional<db::WithoutSavepoints> quick;
    if (firstTry) quick.emplace(db);
    const std::unique_ptr<RowWriter> writer = MakeRowWriter(db, plan.kind);
    for (int i = 0; i < total; ++i) {
        const PlannedRow& row = plan.rows[i];
        if (progress) progress(i, total);
        outcome.log << row.notes;
        // A row with a skip reason is logged and counted but never reaches the writer.
        if (!row.skip.isEmpty()) {
            outcome.log << row.skip;
            ++outcome.skipped;
            continue;
        }
        db::Transaction rowWrite(db);
        QString reason;
        QString done = QStringLiteral("行数据导入成功!");
        QStringList notes;
        try {
            // Database errors thrown by the writer become the row's reason, so the loop goes on
            // with the next row.
            reason = writer->write(row, notes, done);
        } catch (const std::exception& e) {
            reason = QString::fromUtf8(e.what());
        }
        // In the quick pass any failure abandons the pass, and ImportSheet repeats the sheet with
        // savepoints.
        if (quick && (!reason.isEmpty() || quick->spoiled())) return std::nullopt;
        outcome.log << notes;
        if (reason.isEmpty()) {
            rowWrite.commit();
            ++outcome.written;
            outcome.log << QStringLiteral("第: %1").arg(row.number) + done;
        } else {
            rowWrite.rollback();
            // A rolled-back row may have taught the writer codes or plates that no longer exist.
            writer->forget();
            ++outcome.failed;
            outcome.log << QStringLiteral("第: %1行;").arg(row.number) + reason;
        }
    }
    // Also catches a spoiled state that arose on the last row.
    if (quick && quick->spoiled()) return std::nullopt;
    if (progress) progress(total, total);
    // A single failed row rolls back the whole sheet, in a dry run as well, and succeeded stays
    // false.
    if (outcome.failed > 0) {
        sheet.rollback();
        outcome.log
            << QStringLiteral("共%1行未能导入,本工作表的全部数据均未保存.").arg(outcome.failed);
        outcome.message = kFailed;
        return outcome;
    }
    // A clean dry run rolls back too and leaves the message empty.
    if (dryRun) {
        sheet.rollback();
        outcome.log << QStringLiteral("预检结束: %1行可以导入, %2行将被跳过.")
                           .arg(outcome.written)
                           .arg(outcome.skipped);
    } else {
        sheet.commit();
        outcome.log << QStringLiteral("数据源传送结束.");
        outcome.message = kSucceeded;
    }
    outcome.succeeded = true;
    return outcome;
}

} // namespace

ImportOutcome ImportSheet(db::Database& db, const ImportPlan& plan, bool dryRun,
                          const ImportProgress& progress) {
    const int total = int(plan.rows.size());
    // An empty sheet succeeds with no message; a sheet missing a required header fails before any
    // write.
    if (total == 0 || !plan.missingHeader.isEmpty()) {
        ImportOutcome outcome;
        outcome.log << QStringLiteral("搜索到数据源\"%1\"条记录").arg(total);
        outcome.succeeded = total == 0;
        if (total > 0) {
            outcome.log << plan.missingHeaderText();
            outcome.message = kFailed;
        }
        return outcome;
    }
    if (std::optional<ImportOutcome> outcome = WriteSheet(db, plan, dryRun, progress, true))
        return *outcome;
    // Only the quick pass returns nullopt, so this second pass always has an outcome.
    return *WriteSheet(db, plan, dryRun, progress, false);
}

ImportOutcome RunImport(db::Database& db, ImportKind kind, const QString& file,
                        const QString& sheet, const ImportProgress& progress) {
    SheetTable table;
    try {
        // Only WorkbookError is turned into an outcome; any other exception reaches the caller.
        table = ReadSheet(file, sheet);
    } catch (const WorkbookError& e) {
        ImportOutcome failed;
        failed.message = QStringLiteral("打开Excel文件失败!") + e.message();
        failed.log << failed.message;
        return failed;
    }
    return ImportSheet(db, PlanImport(kind, table), false, progress);
}

} // namespace fleet::import
