/*
 * Defines the six SetData writes of accidents, licences, violations, fees and supplies, each
 * pairing an operation code with a stored-procedure call text and, for all but the accident write,
 * a binder of its own. The binders pass chosen amount fields through AmountText and chosen date
 * fields through DateText, binding each under its field's name. RegisterCostOperations installs
 * the six through RegisterWrites.
 */
#include "CostOperations.h"

#include "DayNumber.h"
#include "WriteOperation.h"

#include <QString>

#include <cmath>

namespace fleet::ops {

namespace {

/// The value forms of these writes: amounts as "0.00" text (points too: 3 arrive as
/// "3.00"), dates re-read and written "YYYY-MM-DD" (day zero, 1899-12-30, when empty or
/// unreadable). `Dt` is fed from the record's `DT`.
QString AmountText(double value) {
    // A NaN or infinite amount is written as "0.00" rather than as text the procedure cannot read;
    // any other value is fixed-point with two decimals, so 3.5 becomes "3.50" and a large amount
    // never takes an exponent.
    return QString::number(std::isfinite(value) ? value : 0.0, 'f', 2);
}

QString DateText(const Record& record, const char* field) {
    // value_or(0.0) makes an unreadable date the day zero, so the procedure always receives a date
    // text and never a null.
    const double day = DayNumberFromText(record.text(field)).value_or(0.0);
    return QString::fromStdString(DayNumberToDateText(day));
}

// Each listed field is bound under its own name, so every name given here must also be a
// placeholder of the operation's call text.
void BindConverted(db::Statement& query, const Record& record,
                   std::initializer_list<const char*> amounts,
                   std::initializer_list<const char*> dates) {
    for (const char* field : amounts)
        query.bind(QString::fromLatin1(field), AmountText(record.toDouble(field)));
    for (const char* field : dates)
        query.bind(QString::fromLatin1(field), DateText(record, field));
}

void BindLicence(db::Statement& query, const Record& record, const Variant&) {
    BindConverted(query, record, {"JYFY"}, {"JYDT", "XCDT", "JBDT", "ZDDT"});
}

void BindViolation(db::Statement& query, const Record& record, const Variant&) {
    // KF is not in the amount list because it is read as an integer first and only then given the
    // two-decimal form.
    query.bind(QStringLiteral("KF"), AmountText(double(record.toInt("KF"))));
    BindConverted(query, record, {"FKJE"}, {"WZDT"});
}

void BindFee(db::Statement& query, const Record& record, const Variant&) {
    BindConverted(query, record, {"JE"}, {"DT", "XCDT"});
}

void BindSupply(db::Statement& query, const Record& record, const Variant&) {
    // The date list is empty because the call's placeholder is Dt while the record's field is DT,
    // so the date is bound by hand below.
    BindConverted(query, record, {"SL", "DJ", "JE"}, {});
    query.bind(QStringLiteral("Dt"), DateText(record, "DT"));
}

// Operation 17 passes every field as the text it carries, the date and the amounts included.
const WriteOperation kAccident{
    op::Accident, "prTSG_Add :OPZT,:SGCode,:CLID,:SJID,:SGDT,:XCJJ,:SSJE,:LPJE,:SHCD,:DFCP,:DFXM,"
                  ":DFDH,:DFCX,:DFDW,:DFSH,:SGMS,:RYSS,:SGRD,:SGDD,:Remark "};
// Only JYFY and the four listed dates are converted; every other licence field is left to the
// binding outside this binder.
const WriteOperation kLicence{op::VehicleLicence,
                              "prTCLZZ_Add :Op,:ZZCode,:CLID,:ZZLB,:JYDW,:ZZHM,:JYFY,:JYDT,:XCDT,"
                              ":JFFS,:JBR,:JBDT,:ZDR,:ZDDT,:Remark",
                              BindLicence};
const WriteOperation kViolation{
    op::Violation, "prTWZ_Add :Op,:WZCode,:SJID,:CLID,:WZXM,:ZXDW,:WZDT,:KF,:FKJE,:DZ,:Remark",
    BindViolation};
const WriteOperation kVehicleFee{
    op::VehicleFee, "prTGF_Add :Op,:GFCode,:CLID,:DT,:FB,:JE,:JBR,:DWID,:JFFS,:XCDT,:Remark",
    BindFee};
const WriteOperation kSupply{
    op::Supply, "prTZC_Add :OP,:ZCCode,:CLID,:ZCMC,:GGXH,:DW,:SL,:DJ,:JE,:JBR,:Dt,:Remark ",
    BindSupply};
// The driver fee reuses BindFee because its call has the same JE, DT and XCDT placeholders as the
// vehicle fee.
const WriteOperation kDriverFee{op::DriverFee,
                                "prTGFRL_Add :Op,:GFCode,:SJID,:CLID,:DT,:FB,:JE,:JBR,:DWID,"
                                ":JFFS,:XCDT,:ZPHM,:Remark",
                                BindFee};

} // namespace

void RegisterCostOperations() {
    // The writes are template arguments, which is why they are constants at namespace scope and
    // not locals.
    RegisterWrites<kAccident, kLicence, kViolation, kVehicleFee, kSupply, kDriverFee>();
}

} // namespace fleet::ops
