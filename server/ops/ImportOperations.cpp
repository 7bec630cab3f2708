#include "ImportOperations.h"

#include "OperationCatalogue.h"
#include "OperationTable.h"
#include "SheetImport.h"
#include "UnDBServer.h"

namespace fleet::ops {

namespace {

QString Text(const Variant& v) {
    return QString::fromStdString(v.toText());
}

/// StrList: [kind 1-4, dry run, [headers], [[cells] per row]] as the client read the sheet.
std::optional<import::ImportPlan> PlanOf(const Variant& StrList) {
    if (!StrList.isArray() || StrList.array().size() != 4) return std::nullopt;
    const VariantArray& parts = StrList.array();
    const auto kind = import::KindFromNumber(int(parts[0].toInt()));
    if (!kind || !parts[2].isArray() || !parts[3].isArray()) return std::nullopt;
    import::SheetTable sheet;
    for (const Variant& header : parts[2].array())
        sheet.headers << Text(header).trimmed();
    for (const Variant& row : parts[3].array()) {
        if (!row.isArray()) return std::nullopt;
        QStringList cells;
        for (const Variant& cell : row.array())
            cells << Text(cell);
        cells.resize(sheet.headers.size());
        sheet.rows << cells;
    }
    return import::PlanImport(*kind, sheet);
}

// The rows go through the procedures in one transaction: a refused or failing row leaves
// nothing of the sheet written. Answers OpZT 1 (written, or a dry run that would write) or
// -1, StrList the memo lines, MS the closing message.
void ImportWorkbookSheet(TDBServer& session, Variant& OpZT, Variant& StrList, Variant& MS) {
    OpZT = Variant(-1);
    const std::optional<import::ImportPlan> plan = PlanOf(StrList);
    if (!plan) {
        MS = Variant(std::string("数据传送失败!导入的数据格式不正确"));
        return;
    }
    const bool dryRun = StrList.array()[1].toBool();
    import::ImportOutcome outcome;
    try {
        outcome = import::ImportSheet(session.database(), *plan, dryRun);
    } catch (const std::exception& e) {
        outcome.log << QStringLiteral("数据传送失败!") + QString::fromUtf8(e.what());
        outcome.message = QStringLiteral("数据传送失败!");
    }
    VariantArray lines;
    lines.reserve(size_t(outcome.log.size()));
    for (const QString& line : outcome.log)
        lines.emplace_back(line.toStdString());
    StrList = Variant(std::move(lines));
    MS = Variant(outcome.message.toStdString());
    OpZT = Variant(outcome.succeeded ? 1 : -1);
}

} // namespace

void RegisterImportOperations() {
    RegisterOperation(op::ImportSheet, ImportWorkbookSheet);
}

} // namespace fleet::ops
