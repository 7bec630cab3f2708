/*
 * Handles saving the gateway account (53) and querying it (111), owns the process's SMS sender,
 * and wraps operations 62 and 63 so each one wakes the sender. RegisterSmsOperations writes
 * straight into the dispatcher's map. It moves the handlers already registered for 62 and 63 into
 * QueueingHandlers and puts WakingHandler in their place, so each call runs the moved handler and
 * then wakes the sender. It therefore has to run after those handlers are registered, as
 * InstallHandlers does, before the authority guard wraps the map.
 */
#include "SmsOperations.h"

#include "ServerTexts.h"
#include "SmsAccount.h"
#include "SmsSender.h"
#include "TConn.h"
#include "UnDBServer.h"
#include "UnSetData.h"
#include "WriteOperation.h"

namespace fleet::ops {

namespace {

Variant WireText(const QString& s) {
    return Variant(s.toStdString());
}

QString Text(const Record& record, const char* field) {
    return QString::fromStdString(record.text(field)).trimmed();
}

void SaveAccount(TDBServer& session, Variant& OpZT, Variant& StrList, Variant& MS) {
    static const WriteOperation write{
        op::SmsSettings, "prTSendSet_Add :SendServer,:SendID,:SendNo,:SendPass,:SendStatus"};
    Record record(TSendSetRec);
    // The in-memory account changes only when the record unpacks, before the database write and
    // regardless of its result; the write runs in every case.
    if (VariantToRecord(StrList, record) == 0)
        sms::SmsAccount::set({Text(record, "SendServer"), Text(record, "SendID"),
                              Text(record, "SendNo"), Text(record, "SendPass")});
    RunWriteOperation(session, write, OpZT, StrList, MS);
}

// Operation 111 blocks its own client only, for at most the gateway's time-outs.
void QueryAccount(TDBServer&, Variant& OpZT, Variant&, Variant& MS) {
    // Status 0 on success; any failure, including a gateway that does not answer, gives -1 and a
    // fixed text.
    OpZT = Variant(0);
    try {
        const TConnValues conn = TConn::get();
        sms::AccountKeys account;
        {
            // The password is read on a connection of the server's own: a client's never
            // sees it.
            const auto db = db::Database::open(conn.ConnectionString);
            account = sms::SmsAccount::load(*db);
        }
        sms::SmsGateway gateway(sms::GatewaySettings::read(conn.ProgramPath));
        const sms::GatewayReply reply = gateway.queryAccount(account);
        if (!reply) throw std::runtime_error("the gateway did not answer");
        MS = WireText(sms::AccountQueryText(*reply));
    } catch (const std::exception&) {
        OpZT = Variant(-1);
        MS = WireText(QStringLiteral("验证失败！"));
    }
}

// The moved handlers for 62 and 63, keyed by code; only RegisterSmsOperations fills this map.
std::map<int, OperationHandler>& QueueingHandlers() {
    static std::map<int, OperationHandler> handlers;
    return handlers;
}

// Runs the vehicle-use operation, then wakes the sender for what it may have queued.
void WakingHandler(TDBServer& session, Variant& OpZT, Variant& StrList, Variant& MS) {
    // Finds the moved handler by the code OpZT holds on entry; a code with no handler only wakes
    // the sender. If the handler throws, the sender is not woken.
    const int code = static_cast<int>(OpZT.toInt());
    const auto handler = QueueingHandlers().find(code);
    if (handler != QueueingHandlers().end()) handler->second(session, OpZT, StrList, MS);
    ProcessSmsSender().wake();
}

} // namespace

sms::SmsSender& ProcessSmsSender() {
    // Built on first call; the sender receives a function that reads TConn each time it is
    // invoked, instead of values fixed here.
    static sms::SmsSender sender([] {
        const TConnValues conn = TConn::get();
        return sms::SmsSender::Source{conn.ConnectionString, conn.ProgramPath};
    });
    return sender;
}

void StartSmsSender() {
    ProcessSmsSender().start();
}

void StopSmsSender() {
    ProcessSmsSender().stop();
}

void RegisterSmsOperations(std::map<int, OperationHandler>& handlers) {
    handlers[op::SmsSettings] = SaveAccount;
    handlers[op::SmsBalance] = QueryAccount;
    // Missing codes are skipped, and a handler that is already WakingHandler is left alone, so a
    // second call cannot make WakingHandler find itself and call itself.
    for (const int code : {int(op::VehicleRequest), int(op::FlowStep)}) {
        auto it = handlers.find(code);
        if (it == handlers.end() || it->second == WakingHandler) continue;
        QueueingHandlers()[code] = it->second;
        it->second = WakingHandler;
    }
}

} // namespace fleet::ops
