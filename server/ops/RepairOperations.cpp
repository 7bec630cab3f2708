#include "RepairOperations.h"

#include "DayNumber.h"
#include "WriteOperation.h"

#include <QString>

#include <cmath>
#include <cstdlib>

namespace fleet::ops {

namespace {

QString Name(const char* field) {
    return QString::fromLatin1(field);
}

/// A number as the amount text the procedures receive ("0.00").
QString AmountText(double value) {
    return QString::number(std::isfinite(value) ? value : 0.0, 'f', 2);
}

/// A text field read as a number: 0 when it is none.
double TextNumber(const Record& record, const char* field) {
    const std::string text = record.text(field);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    const bool whole = !text.empty() && end && *end == '\0';
    return whole && std::isfinite(value) ? value : 0.0;
}

/// A text field read as a date and written "YYYY-MM-DD"; empty or unreadable gives day zero.
QString DateText(const Record& record, const char* field) {
    const double day = DayNumberFromText(record.text(field)).value_or(0.0);
    return QString::fromStdString(DayNumberToDateText(day));
}

void BindAmounts(db::Statement& query, const Record& record,
                 std::initializer_list<const char*> fields) {
    for (const char* field : fields)
        query.bind(Name(field), AmountText(record.toDouble(field)));
}

void BindDates(db::Statement& query, const Record& record,
               std::initializer_list<const char*> fields) {
    for (const char* field : fields)
        query.bind(Name(field), DateText(record, field));
}

// Operation 15: the premiums and the levy are typed texts passed as numbers, the days of
// cover as dates; the date handled stays text.
void BindPolicy(db::Statement& query, const Record& record, const Variant&) {
    for (const char* field : {"BXCCS", "JQX", "SYX"})
        query.bind(Name(field), TextNumber(record, field));
    BindDates(query, record, {"Bedt", "Endt"});
}

// Operation 18: amounts as "0.00" texts; the dates go through as received.
void BindRepair(db::Statement& query, const Record& record, const Variant&) {
    BindAmounts(query, record, {"WXFY", "CLFY", "QTFY", "JSJE"});
}

void BindSecondLevel(db::Statement& query, const Record& record, const Variant&) {
    BindDates(query, record, {"WFDT", "XCDt", "JBDT"});
    BindAmounts(query, record, {"WFJE"});
}

void BindMaintenance(db::Statement& query, const Record& record, const Variant&) {
    BindDates(query, record, {"BYDT"});
    BindAmounts(query, record, {"BYJE", "BYLC"});
}

// An insurance head writes its items when added or edited (and items came); a repair head
// when the vehicle is picked up (3), sent and picked up at once (5) or such an order is
// edited (6).
const LineWrite kPolicyItems{
    "prTBXMX_Add :BXID,:XZID,:TBJE,:Remark",
    "BXID",
    [](const Record& head) { return head.toInt("OPZT") < 3 && head.toInt("ItemCount") > 0; },
    nullptr,
    false,
};
const LineWrite kRepairItems{
    "prTWXMX_Add :WXID,:XMMC,:GSFY,:CLSL,:CLDJ,:CLJE,:SM",
    "WXID",
    [](const Record& head) {
        const auto mode = head.toInt("OPZT");
        return (mode == 3 || mode == 5 || mode == 6) && head.toInt("ItemCount") > 0;
    },
};

const WriteOperation kPolicy{op::Insurance,
                             "prTBX_ADD :OPZT,:BXType,:BXCode,:CLID,:BDBH,:BXLXDH,:BXLXR,:BXCCS,"
                             ":DWID,:Bedt,:Endt,:BXR,:JQX,:SYX,:JBR,:JBDT,:Remark",
                             BindPolicy, FailureText::Fixed, &kPolicyItems};
const WriteOperation kRepair{op::Repair,
                             "prTWX_Add :OPZT,:WXCode,:CLID,:WXDW,:SXDT,:YJDT,:SXLC,:JCR,:SXR,"
                             ":SXDH,:QCR,:QCDT,:WXFY,:CLFY,:QTFY,:JSJE,:GZMS,:Remark",
                             BindRepair, FailureText::Fixed, &kRepairItems};
const WriteOperation kSecondLevel{
    op::SecondLevelMaintenance,
    "prTWF_Add :Op,:WFCode,:CLid,:PDDJ,:WFDT,:XCDt,:WFJE,:WFDW,:JBDT,:JBR,:WFMS,:Remark",
    BindSecondLevel};
const WriteOperation kMaintenance{
    op::Maintenance, "prTBY_Add :Op,:BYCode,:CLID,:BYDT,:BYJE,:BYXM,:BYLC,:JBR,:BYDW,:Remark",
    BindMaintenance};

} // namespace

void RegisterRepairOperations() {
    RegisterWrites<kPolicy, kRepair, kSecondLevel, kMaintenance>();
}

} // namespace fleet::ops
