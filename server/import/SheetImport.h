#pragma once
// Writing a sheet into the database: every row through the procedures the screens use
// (prTCar_Add, prTSJ_Add, prTZY_Add, prTInBXData_Add), the whole sheet in one
// transaction. A row that a procedure refuses or that fails rolls the sheet back; the log
// names each such row and why. Rows without their required value are skipped.

#include "ImportPlan.h"

#include <functional>

namespace fleet::db {
class Database;
}

namespace fleet::import {

struct ImportOutcome {
    /// Every row written or skipped and the sheet committed (a dry run: it would be).
    bool succeeded = false;
    QStringList log;
    int written = 0;
    int skipped = 0;
    int failed = 0;
    /// What the dialog shows at the end: "数据上传成功!" or "数据传送失败!" ("" for an
    /// empty sheet).
    QString message;
};

/// Rows done so far (skipped ones included) out of the sheet's rows.
using ImportProgress = std::function<void(int done, int total)>;

/// Writes the plan's rows as the database's current user. `dryRun` writes and rolls back,
/// to show what the import would do.
ImportOutcome ImportSheet(db::Database& db, const ImportPlan& plan, bool dryRun = false,
                          const ImportProgress& progress = {});

/// Reads the sheet (the first one when `sheet` is empty) of the workbook and imports it.
/// A workbook that cannot be read gives a failed outcome with "打开Excel文件失败!" and the
/// reason in its log.
ImportOutcome RunImport(db::Database& db, ImportKind kind, const QString& file,
                        const QString& sheet = {}, const ImportProgress& progress = {});

} // namespace fleet::import
