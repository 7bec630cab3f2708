/*
 * Keeps one process-wide map from table numbers to delete handlers, filled by RegisterDeleteTable.
 * prTDeleteID looks up the handler under the mutex, refuses an unknown number, checks the caller's
 * delete right and only then runs the handler.
 */
#include "DeleteById.h"

#include "ProcedureKit.h"
#include "WriteRights.h"

#include <map>
#include <mutex>

namespace fleet::db::proc {

namespace {

struct DeleteTables {
    std::mutex mutex;
    std::map<int, DeleteById> byNumber;
};

// A function-local static is built on first use, so registrations made from any file's code find
// it ready.
DeleteTables& Tables() {
    static DeleteTables tables;
    return tables;
}

} // namespace

// prTDeleteID :Op,:Code — values arrive by position (operation 200).
static ResultSet PrTDeleteID(ProcedureContext& c) {
    const int table = c.arg(0).toInt();
    const QString code = Arg(c, 1);
    DeleteById remove;
    {
        std::lock_guard lock(Tables().mutex);
        auto it = Tables().byNumber.find(table);
        // The handler is copied out so it runs after the lock is released.
        if (it != Tables().byNumber.end()) remove = it->second;
    }
    // An unknown number is refused before the rights check.
    if (!remove) return Refuse(code, QStringLiteral("对不起，无效的删除类型！"));
    if (auto refused = RefuseDeleteWithoutRight(c, table)) return *refused;
    return remove(c, code);
}

void RegisterDeleteTable(int table, DeleteById remove) {
    std::lock_guard lock(Tables().mutex);
    // Registering the same number again replaces the earlier handler.
    Tables().byNumber[table] = std::move(remove);
}

std::vector<int> RegisteredDeleteTables() {
    FindProcedure(u"prTDeleteID"); // the areas register their tables with the procedures
    std::lock_guard lock(Tables().mutex);
    std::vector<int> tables;
    // std::map iterates its keys in ascending order, so the numbers come back sorted, for example
    // 45 then 46.
    for (const auto& [table, remove] : Tables().byNumber)
        tables.push_back(table);
    return tables;
}

} // namespace fleet::db::proc

namespace fleet::db {

void RegisterDeleteByIdProcedure() {
    RegisterProcedure(QStringLiteral("prTDeleteID"), proc::PrTDeleteID, ProcedureAccess::Write);
}

} // namespace fleet::db
