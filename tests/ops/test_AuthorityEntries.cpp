// Every operation the dispatcher runs, every write procedure and every generic-delete table
// has an authority entry: the codes of an administration or write right, or a place on the
// list of what needs none. The server refuses what has none, so this test names the entry a
// new write forgot before anyone meets the refusal.

#include "OperationTable.h"
#include "ProcAuthority.h"
#include "WriteRights.h"
#include "procedures/DeleteById.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace fleet;

namespace {

// The comparison ignores case, and a null entry never matches.
bool Same(const char* listed, const QString& name) {
    return listed && name.compare(QLatin1String(listed), Qt::CaseInsensitive) == 0;
}

// An operation counts as listed when any of the three tables names its code; which one does not
// matter here.
bool OperationListed(int code) {
    for (const db::AdministrationRight& right : db::AdministrationRights())
        if (right.operation == code) return true;
    for (const db::WriteRight& right : db::WriteRights())
        if (right.operation == code) return true;
    for (const db::WithoutRight& free : db::WithoutRights())
        if (free.operation == code) return true;
    return false;
}

// Procedures are matched by name without regard to case, across the same three tables.
bool ProcedureListed(const QString& name) {
    for (const db::AdministrationRight& right : db::AdministrationRights())
        if (Same(right.procedure, name)) return true;
    for (const db::WriteRight& right : db::WriteRights())
        if (Same(right.procedure, name)) return true;
    for (const db::WithoutRight& free : db::WithoutRights())
        if (Same(free.procedure, name)) return true;
    return false;
}

// Each entry goes on its own indented line of the failure message.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

TEST(AuthorityEntries, EveryOperationWriteProcedureAndDeleteTableHasOne) {
    std::vector<std::string> missing;
    // Only operations that have a handler are checked; a table entry without a handler is not.
    for (const fleet::OperationInfo& operation : ops::OperationTable())
        if (ops::FindOperationHandler(operation.code) && !OperationListed(operation.code))
            missing.push_back("operation " + std::to_string(operation.code) + " (" +
                              operation.name + ")");
    // Read procedures need no entry; only those with Write access are checked.
    for (const db::ProcedureInfo* procedure : db::RegisteredProcedures())
        if (procedure->access == db::ProcedureAccess::Write && !ProcedureListed(procedure->name))
            missing.push_back("write procedure " + procedure->name.toStdString());
    // A delete table counts only if some WriteRight names it; the other two lists are not
    // searched.
    for (const int table : db::proc::RegisteredDeleteTables()) {
        bool listed = false;
        for (const db::WriteRight& right : db::WriteRights())
            listed = listed || right.deleteTable == table;
        if (!listed) missing.push_back("prTDeleteID table " + std::to_string(table));
    }
    // Every missing entry is collected before the single expectation, so one run names them all.
    EXPECT_TRUE(missing.empty())
        << "no authority entry (db::WriteRights, db::AdministrationRights or "
           "db::WithoutRights) for:"
        << Lines(missing);
}

TEST(AuthorityEntries, EveryEntryNamesWhatTheServerHasAndNothingIsBothGuardedAndFree) {
    std::vector<std::string> wrong;
    // A null name means the entry has no procedure. With `write`, the procedure must also have
    // Write access; administration rights may name read-only procedures.
    const auto checkProcedure = [&](const char* name, bool write) {
        if (!name) return;
        const db::ProcedureInfo* procedure = db::FindProcedure(QString::fromLatin1(name));
        if (!procedure)
            wrong.push_back(std::string("no procedure ") + name);
        else if (write && procedure->access != db::ProcedureAccess::Write)
            wrong.push_back(std::string("listed as a write but read-only: ") + name);
    };
    // Code 0 means the entry names no operation.
    const auto checkOperation = [&](int code) {
        if (code != 0 && !ops::FindOperationHandler(code))
            wrong.push_back("no operation " + std::to_string(code));
    };
    const std::vector<int> tables = db::proc::RegisteredDeleteTables();
    const std::set<int> deletes(tables.begin(), tables.end());
    for (const db::WriteRight& right : db::WriteRights()) {
        checkProcedure(right.procedure, true);
        checkOperation(right.operation);
        // A deleteTable of 0 means the right names no delete table.
        if (right.deleteTable != 0 && !deletes.count(right.deleteTable))
            wrong.push_back("no prTDeleteID table " + std::to_string(right.deleteTable));
        // Each write right must yield at least one code.
        if (db::WriteRightCodes(right).isEmpty())
            wrong.push_back("a write right without codes: " +
                            std::string(right.procedure ? right.procedure : ""));
    }
    for (const db::AdministrationRight& right : db::AdministrationRights()) {
        checkProcedure(right.procedure, false);
        checkOperation(right.operation);
    }
    for (const db::WithoutRight& free : db::WithoutRights()) {
        checkProcedure(free.procedure, true);
        checkOperation(free.operation);
        // Operation 0 never matches, so an entry without an operation is compared only by
        // procedure name.
        bool guarded = false;
        for (const db::AdministrationRight& right : db::AdministrationRights())
            guarded = guarded || (free.operation != 0 && right.operation == free.operation) ||
                      (free.procedure && Same(right.procedure, QLatin1String(free.procedure)));
        for (const db::WriteRight& right : db::WriteRights())
            guarded = guarded || (free.operation != 0 && right.operation == free.operation) ||
                      (free.procedure && Same(right.procedure, QLatin1String(free.procedure)));
        if (guarded)
            wrong.push_back("both guarded and free: " + (free.procedure
                                                             ? std::string(free.procedure)
                                                             : std::to_string(free.operation)));
    }
    // Every wrong entry is listed in the single failure message.
    EXPECT_TRUE(wrong.empty()) << Lines(wrong);
}

} // namespace
