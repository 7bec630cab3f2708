/*
 * Defines the ten SetData writes of vehicle use: trips, plans, trip returns, approval flows,
 * signatures, requests, flow steps, request returns, dispatch departures and dispatch returns.
 * Some binders convert dates into "YYYY-MM-DD HH:NN:SS" texts. BindDayNumbers reads numeric day
 * fields, while BindTypedTimes parses the text the user typed. Trips and plans share one parameter
 * list, as do departures and returns, through two macros. The approval flow also writes its step
 * lines through kFlowSteps. RegisterDispatchOperations installs all ten.
 */
#include "DispatchOperations.h"

#include "DayNumber.h"
#include "OperationTable.h"
#include "WriteOperation.h"

#include <initializer_list>

namespace fleet::ops {

namespace {

/// Binds the record's day-number fields as "YYYY-MM-DD HH:NN:SS" texts (0 → the date zero).
void BindDayNumbers(db::Statement& query, const Record& record,
                    std::initializer_list<const char*> names) {
    // Each name is bound as the placeholder of the same name, so it must appear in the call text.
    for (const char* name : names)
        query.bind(QString::fromLatin1(name), QVariant(QString::fromStdString(
                                                  DayNumberToDateTimeText(record.toDouble(name)))));
}

/// Binds the record's typed time texts converted to "YYYY-MM-DD HH:NN:SS" (an unparsable
/// text counts as the date zero).
void BindTypedTimes(db::Statement& query, const Record& record,
                    std::initializer_list<const char*> names) {
    for (const char* name : names) {
        // The result of find is dereferenced without a check, so each name passed here must be a
        // field of the record's layout.
        const std::string typed = record.value(*record.layout().find(name)).text();
        const double day = DayNumberFromText(typed).value_or(0.0);
        query.bind(QString::fromLatin1(name),
                   QVariant(QString::fromStdString(DayNumberToDateTimeText(day))));
    }
}

void BindTrip(db::Statement& query, const Record& record, const Variant&) {
    BindTypedTimes(query, record, {"CCDT", "FHDT"});
    // The mileage goes out as two-decimal text, so 12 becomes "12.00".
    query.bind(QStringLiteral("CCLC"), QString::number(record.toDouble("CCLC"), 'f', 2));
}
void BindTripReturn(db::Statement& query, const Record& record, const Variant&) {
    BindTypedTimes(query, record, {"SCDT"});
}
void BindRequestTimes(db::Statement& query, const Record& record, const Variant&) {
    BindDayNumbers(query, record, {"SQDT", "SQBedt", "SQEndt"});
}
void BindRequestReturnTimes(db::Statement& query, const Record& record, const Variant&) {
    BindDayNumbers(query, record, {"SCBedt", "SCEndt", "SCDT"});
}

// The steps of a flow are written for OP 1 and 2; OP 3 deletes the flow and ignores them.
const LineWrite kFlowSteps{
    " prTLCXDQZ_Add :LCID,:HJMC,:HJLX,:HJQZ ",
    "LCID",
    [](const Record& head) { return head.toInt("OP") == 1 || head.toInt("OP") == 2; },
};

// The macro text begins with a space so that, once it is joined to the procedure name, "prTCC_ADD"
// is followed by " :OPZT,…" rather than fused with it.
#define FLEET_TRIP_PARAMETERS                                                                      \
    " :OPZT,:CCCode,:CLID,:SJID,:FSJ,:CCDT,:YCLB,:YCBM,:CCYY,:YCR,:SPR,:SXRY,:MDD,:CCLC,:FHDT,"    \
    ":JBR,:Remark"
#define FLEET_ORDER_PARAMETERS                                                                     \
    " :OPZT,:CCCode,:PCCL,:PCSJMC,:PCSJDH,:PCR,:PCSPR,:YCR,:YCRDH,:YCDW,:YCBM,:YCLD,:YCRS,"        \
    ":YCBedt,:YCEndt,:YCCFD,:YCTJD,:YCMDD,:YCYY,:YCRemark"

// The trip and the vehicle plan differ only in their procedure; they share both the parameter list
// and BindTrip.
const WriteOperation kTrip{op::Trip, "prTCC_ADD" FLEET_TRIP_PARAMETERS, BindTrip};
const WriteOperation kVehiclePlan{op::VehiclePlan, "prTCLJH_ADD" FLEET_TRIP_PARAMETERS, BindTrip};
const WriteOperation kTripReturn{
    op::TripReturn,
    "prTSC_Add :OPZT,:CCCode,:YYJE,:SJTC,:LQFY,:RYFY,:QTFY, :SJSR,:SCDT,:SCLC,:TFWZ,:SCR,:Remark",
    BindTripReturn};
// The flow has no binder of its own; its failure text is fixed, and its step lines go through
// kFlowSteps after the head.
const WriteOperation kApprovalFlow{op::ApprovalFlow, "prTLCXD_Add :OP,:LCID,:LCMC,:Remark ",
                                   nullptr, FailureText::Fixed, &kFlowSteps};
// Signatures and flow steps give no binder of their own and keep the default failure text.
const WriteOperation kSignature{op::ApprovalSignature, " prTCLSPQZ_Add :CCCode,:QZR,:QZZT,:Remark"};
const WriteOperation kRequest{
    op::VehicleRequest,
    " prTCLSQ_Add :Op,:CCCode,:SQLCID,:SQLCMC,:SQBMMC,:SQR,:SQZDR,:SQZDID,:SQDT,:SQBedt,:SQEndt,"
    ":SQWZ,:SQXL,:SQDD,:SQLD,:SQRS,:SQDH,:SQYY,:SQRemark",
    BindRequestTimes};
const WriteOperation kFlowStep{
    op::FlowStep, " prTFlow_CLAdd :CCCode,:isreplace,:HJ,:isType,:isRestore,:UserID,:UserName"};
const WriteOperation kRequestReturn{op::RequestReturn,
                                    "prTCLSQPCSC_ADD :CCCode,:SCBedt,:SCEndt,:SCLX,:SCBeYL,"
                                    ":SCEnYL,:SCLC,:SCLCS,:SCR,:SCRID,:SCDT,:SCRemark",
                                    BindRequestReturnTimes};
// A departure that fails says why in the error's own words.
const WriteOperation kDeparture{op::DispatchDeparture, "prTCLPCCC_ADD" FLEET_ORDER_PARAMETERS,
                                nullptr, FailureText::Own};
// The return call is the order parameter list followed by eight fields of its own, joined by
// literal concatenation. It gives no binder of its own.
const WriteOperation kReturn{op::DispatchReturn,
                             "prTCLPCSC_ADD" FLEET_ORDER_PARAMETERS
                             ",:SCBeYL,:SCEnYL,:SCBeLC,:SCEnLC,:SCZCJE,:SCSRJE,:SCR,:SCDT"};

#undef FLEET_TRIP_PARAMETERS
#undef FLEET_ORDER_PARAMETERS

} // namespace

// All ten writes are passed as template arguments, which is why they are namespace-scope
// constants.
void RegisterDispatchOperations() {
    RegisterWrites<kTrip, kTripReturn, kVehiclePlan, kApprovalFlow, kSignature, kRequest, kFlowStep,
                   kRequestReturn, kDeparture, kReturn>();
}

} // namespace fleet::ops
