#include "FuelOperations.h"

#include "WriteOperation.h"

#include "DayNumber.h"

namespace fleet::ops {

namespace {

const QStringList kDateFields = {QStringLiteral("Bedt"), QStringLiteral("Endt"),
                                 QStringLiteral("JYDT"), QStringLiteral("JBDT"),
                                 QStringLiteral("ZDDT")};

/// Amounts reach the procedure as text with two decimals, dates as "YYYY-MM-DD" (an empty
/// or unreadable text as the day zero, 1899-12-30).
void BindAmountsAndDates(db::Statement& query, const Record& record) {
    const QStringList& names = query.parameterNames();
    for (const FieldDef& field : record.layout().fields) {
        const QString name = QString::fromLatin1(field.name.data(), qsizetype(field.name.size()));
        if (!names.contains(name, Qt::CaseInsensitive)) continue;
        if (field.type == FieldType::Double) {
            query.bind(name, QString::number(record.value(field).dbl(), 'f', 2));
        } else if (kDateFields.contains(name)) {
            const double day = DayNumberFromText(record.value(field).text()).value_or(0.0);
            query.bind(name, QString::fromStdString(DayNumberToDateText(day)));
        }
    }
}

void BindConverted(db::Statement& query, const Record& record, const Variant&) {
    BindAmountsAndDates(query, record);
}

// The record carries no identifier of a recharge: an edit from the recharge list names the
// recharge it replaces in MS (empty for a new recharge).
void BindRecharge(db::Statement& query, const Record& record, const Variant& MS) {
    BindAmountsAndDates(query, record);
    query.bind(QStringLiteral("CZCode"), MS.kind() == Variant::Kind::Text
                                             ? QString::fromStdString(MS.text()).trimmed()
                                             : QString());
}

const WriteOperation kRefuelling{
    op::Refuelling,
    "prTJY_Add :Op,:JYID,:CLID,:Bedt,:Endt,:JYDT,:YLPZ,:SL,:DJ,:JYJE,:JBR,:DWID,"
    ":JYLC,:SCLC,:SCXC,:SCJY,:SCYH,:YKID,:Remark",
    BindConverted};
const WriteOperation kFuelCard{
    op::FuelCard,
    " prTYKZL_Add :Op,:YKCode,:YKKH,:DW,:JBR,:JBDT,:GBF,:CSJE,:YJ,:LJJE,:YKYE,:ZT,:Remark",
    BindConverted};
const WriteOperation kRecharge{op::FuelCardRecharge,
                               "prTYKCZ_Add :YKID, :JBR, :ZDDT, :CZDD, :CZJE,:Remark,:CZCode",
                               BindRecharge,
                               FailureText::Fixed,
                               nullptr,
                               AnswerShape::StatusMessage};

} // namespace

void RegisterFuelOperations() {
    RegisterWrites<kRefuelling, kFuelCard, kRecharge>();
}

} // namespace fleet::ops
