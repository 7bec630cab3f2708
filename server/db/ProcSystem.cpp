#include "ProcSystem.h"

#include "ProcAuthority.h"
#include "Procedures.h"
#include "SchemaV1.h"
#include "StatementRunner.h"

#include <QStringList>

namespace fleet::db {

namespace {

using schema::Group;

const QString kRefused = QStringLiteral("-1");
const QString kDone = QStringLiteral("1");

QString L1(const char* text) {
    return QString::fromLatin1(text);
}

/// The day of a business record that option 4 compares. `until` names a later day the
/// record stays in force to (policy end, next inspection or payment): such a record is
/// kept while that day lies after the clearing day, so reminders still find it. `open`
/// marks rows still in progress (a vehicle out or in the workshop), always kept.
struct DatedTable {
    const char* table;
    const char* day;
    const char* until = nullptr;
    const char* open = nullptr;
};

const DatedTable kDatedTables[] = {
    {"TYKCZ", "ZDDT"},
    {"TJY", "JYDT"},
    {"TWX", "SXDT", nullptr, "ZT = 1"},
    {"TCLBY", "BYDT"},
    {"TCLWF", "WFDT", "XCDt"},
    {"TBX", "JBDT", "Endt"},
    {"TCLGF", "DT", "XCDT"},
    {"TGFRL", "DT", "XCDT"},
    {"TCLWZ", "WZDT"},
    {"TSG", "SGDT"},
    {"TCLZZ", "JYDT", "XCDT"},
    {"TCLZC", "Dt"},
    {"TJZNJ", "NSDT", "XCDT"},
    {"TNote", "Dt"},
    {"TCLPC", "YCBedt", nullptr, "ISCLZT = 1"},
    {"TCC", "CCDT"},
    {"TCLSQ", "SQDT"},
    {"TSendMessage", "Dt"},
};

/// Staff who hold a login stay with their details when records are cleared: the login
/// belongs to the system and needs its staff row.
const char* KeptWithRecords(const char* table) {
    const QLatin1StringView name(table);
    if (name == QLatin1StringView("TZY")) return "ZYCode IN (SELECT ZYID FROM TLogin)";
    if (name == QLatin1StringView("TZYZL")) return "ZYID IN (SELECT ZYID FROM TLogin)";
    return nullptr;
}

const DatedTable* FindDated(const char* table) {
    for (const DatedTable& d : kDatedTables)
        if (QLatin1StringView(d.table).compare(QLatin1StringView(table), Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

/// A business table whose rows are the lines of another business table's row: they go
/// with their head (ON DELETE CASCADE), so option 4 leaves them to it.
bool IsDetailOfBusiness(const schema::Table& table) {
    for (const schema::ForeignKey& fk : table.foreignKeys) {
        const schema::Table* head = schema::FindTable(L1(fk.refTable));
        if (fk.onDelete == schema::OnDelete::Cascade && head && head->group == Group::Business)
            return true;
    }
    return false;
}

bool Clears(ClearOption option, Group group) {
    switch (group) {
    case Group::System:
        return false;
    case Group::Basic:
        return option == ClearOption::Everything;
    case Group::Records:
        return option == ClearOption::Everything || option == ClearOption::RecordsAndBusiness;
    case Group::Business:
        return true;
    }
    return false;
}

ResultSet PrTSysSet(ProcedureContext& context) {
    if (auto refused = RefuseWithoutRight(context, "prTSysSet")) return *refused;
    struct Range {
        const char* name;
        int low, high;
        const char* caption;
    };
    // The ranges the parameter dialog offers; a refresh period of 0 would make every
    // status board poll without pause.
    static const Range kRanges[] = {
        {"SysTXDay", 0, 365, "提前提醒天数"},
        {"SysBYDay", 1, 730, "保养间隔天数"},
        {"SysRefresh", 1, 3600, "车辆导航刷新频率"},
        {"SysTXJZ", 1, 3600, "行驶证扣分提醒"},
    };
    for (const Range& r : kRanges) {
        const int value = context.arg(L1(r.name)).toInt();
        if (value < r.low || value > r.high)
            return StatusAnswer(kRefused, QString(),
                                QStringLiteral("%1超出范围（%2-%3）！")
                                    .arg(QString::fromUtf8(r.caption))
                                    .arg(r.low)
                                    .arg(r.high));
    }
    // The refuelling list's consumption mark, when the caller sends it (percent above the
    // vehicle's own average).
    const QVariant limit = context.arg(u"SysYHBL");
    if (!limit.isNull() && (limit.toInt() < 1 || limit.toInt() > 1000))
        return StatusAnswer(kRefused, QString(),
                            QStringLiteral("耗油偏高比例超出范围（1-1000）！"));
    static const char* const kFlags[] = {"SysCGKey", "SysCGTX", "SysCGPrint",
                                         "SysUseQX", "SysSJQX", "SysZYQX"};
    Statement st(
        context.db,
        QStringLiteral("INSERT INTO TSysSet (ID, SysCGKey, SysCGTX, SysCGPrint, SysTXDay, "
                       "SysBYDay, SysRefresh, SysTXJZ, SysUseQX, SysSJQX, SysZYQX) "
                       "VALUES (1, :SysCGKey, :SysCGTX, :SysCGPrint, :SysTXDay, :SysBYDay, "
                       ":SysRefresh, :SysTXJZ, :SysUseQX, :SysSJQX, :SysZYQX) "
                       "ON CONFLICT (ID) DO UPDATE SET SysCGKey = excluded.SysCGKey, "
                       "SysCGTX = excluded.SysCGTX, SysCGPrint = excluded.SysCGPrint, "
                       "SysTXDay = excluded.SysTXDay, SysBYDay = excluded.SysBYDay, "
                       "SysRefresh = excluded.SysRefresh, SysTXJZ = excluded.SysTXJZ, "
                       "SysUseQX = excluded.SysUseQX, SysSJQX = excluded.SysSJQX, "
                       "SysZYQX = excluded.SysZYQX"));
    for (const char* flag : kFlags) {
        const QVariant v = context.arg(L1(flag));
        st.bind(L1(flag), QVariant(v.toString().trimmed().compare(QLatin1String("true"),
                                                                  Qt::CaseInsensitive) == 0 ||
                                   v.toInt() != 0));
    }
    for (const Range& r : kRanges)
        st.bind(L1(r.name), QVariant(context.arg(L1(r.name)).toInt()));
    st.exec();
    if (!limit.isNull()) {
        Statement set(context.db, QStringLiteral("UPDATE TSysSet SET SysYHBL = :V"));
        set.bind(QStringLiteral("V"), limit.toInt());
        set.exec();
    }
    return StatusAnswer(kDone, QStringLiteral("1"), QStringLiteral("系统参数保存成功！"));
}

ResultSet PrTDataClear(ProcedureContext& context) {
    if (auto refused = RefuseWithoutRight(context, "prTDataClear")) return *refused;
    bool ok = false;
    const int option = context.text(0).toInt(&ok);
    if (!ok || option < 1 || option > 4)
        return StatusAnswer(kRefused, QString(), QStringLiteral("清理选项无效！"));
    QDate upTo;
    if (option == int(ClearOption::BusinessUpTo)) {
        upTo = QDate::fromString(context.text(1), Qt::ISODate);
        if (!upTo.isValid())
            return StatusAnswer(kRefused, QString(), QStringLiteral("指定日期无效！"));
    }
    ClearData(context.db, ClearOption(option), upTo);
    return StatusAnswer(kDone, QString::number(option), QStringLiteral("数据清理完成！"));
}

} // namespace

void ClearData(Database& db, ClearOption option, const QDate& upTo) {
    const std::vector<schema::Table>& tables = schema::SchemaV1();
    // The schema lists every table after those it refers to: backwards, rows go before
    // what they refer to.
    for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
        const schema::Table& table = *it;
        if (!Clears(option, table.group)) continue;
        QString sql = QStringLiteral("DELETE FROM %1").arg(L1(table.name));
        QStringList conditions;
        if (option != ClearOption::Business && option != ClearOption::BusinessUpTo)
            if (const char* kept = KeptWithRecords(table.name))
                conditions << QStringLiteral("NOT (%1)").arg(L1(kept));
        if (option == ClearOption::BusinessUpTo) {
            if (IsDetailOfBusiness(table)) continue;
            const DatedTable* dated = FindDated(table.name);
            if (!dated)
                throw DbError(
                    QStringLiteral("no clearing day for business table %1").arg(L1(table.name)));
            // Dates and date-times both compare below the next day, on either engine.
            conditions << QStringLiteral("%1 < :Next").arg(L1(dated->day));
            if (dated->until)
                conditions << QStringLiteral("(%1 IS NULL OR %1 < :Next)").arg(L1(dated->until));
            if (dated->open) conditions << QStringLiteral("NOT (%1)").arg(L1(dated->open));
        }
        if (!conditions.isEmpty())
            sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
        Statement st(db, sql);
        if (option == ClearOption::BusinessUpTo)
            st.bind(QStringLiteral("Next"), upTo.addDays(1).toString(Qt::ISODate));
        st.exec();
    }
}

void RegisterSystemProcedures() {
    RegisterProcedure(QStringLiteral("prTSysSet"), PrTSysSet, ProcedureAccess::Write);
    RegisterProcedure(QStringLiteral("prTDataClear"), PrTDataClear, ProcedureAccess::Write);
}

} // namespace fleet::db
