#include "UnDBServer.h"

#include "DataPacketBuilder.h"
#include "OperationTable.h"
#include "ServerTexts.h"
#include "StatementRunner.h"
#include "TConn.h"

#include <cmath>
#include <mutex>
#include <stdexcept>

namespace fleet::ops {

namespace {

// The operation code of a call; a code that is no number fails the call.
int OperationCode(const Variant& op) {
    switch (op.kind()) {
    case Variant::Kind::Integer:
        return static_cast<int>(op.integer());
    case Variant::Kind::Double:
        if (std::isfinite(op.dbl())) return static_cast<int>(op.dbl());
        break;
    case Variant::Kind::Text: {
        bool ok = false;
        int code = QString::fromStdString(op.text()).trimmed().toInt(&ok);
        if (ok) return code;
        break;
    }
    case Variant::Kind::Boolean:
        return op.boolean() ? 1 : 0;
    default:
        break;
    }
    throw std::invalid_argument("OpZT is not an operation code: " + op.toText());
}

} // namespace

namespace {
std::mutex gLimitsMutex;
SessionLimits gLimits;
} // namespace

void TDBServer::setSessionLimits(const SessionLimits& limits) {
    std::lock_guard lock(gLimitsMutex);
    gLimits = limits;
}

SessionLimits TDBServer::sessionLimits() {
    std::lock_guard lock(gLimitsMutex);
    return gLimits;
}

TDBServer::TDBServer() = default;

TDBServer::TDBServer(const db::ConnectionSettings& settings) {
    open(settings);
}

TDBServer::~TDBServer() = default;

void TDBServer::openOnDemand() {
    if (!db_ && !tried_) open(TConn::get().ConnectionString);
}

void TDBServer::open(const db::ConnectionSettings& settings) {
    tried_ = true;
    try {
        db_ = db::Database::open(settings);
        const SessionLimits limits = sessionLimits();
        db_->setStatementLimits(limits.statementBudget, limits.answerLimit);
        db_->setClientGoneProbe(clientGone_);
        TConn::setConnectState(StateConnected());
    } catch (const std::exception&) {
        db_.reset();
        TConn::setConnectState(StateDisconnected());
    }
}

void TDBServer::watchClient(std::function<bool()> clientGone) {
    clientGone_ = std::move(clientGone);
    if (db_) db_->setClientGoneProbe(clientGone_);
}

bool TDBServer::isConnected() const {
    return db_ && db_->isOpen();
}

db::Database& TDBServer::database() {
    openOnDemand();
    if (!db_) throw db::DbError(MsgConnectionDown().toStdString());
    return *db_;
}

void TDBServer::signIn(const QString& userId, int manageLevel) {
    userId_ = userId;
    manageLevel_ = manageLevel;
    if (db_) db_->setUserId(userId);
}

void TDBServer::ExecOperation(Variant& OpZT, Variant& StrList, Variant& MS) {
    const int code = OperationCode(OpZT);
    // The operations open before sign-in, but for the login, need no database; until the
    // session has one they answer as a failed one when the server's is known to be down.
    const bool withoutDatabase = code == 100 || code == 300 || code == 301 || code == 302;
    if (!withoutDatabase) openOnDemand();
    const bool down = tried_ ? !isConnected() : TConn::get().ConnectState == StateDisconnected();
    if (down) {
        OpZT = Variant(-1);
        MS = Variant(MsgConnectionDown().toStdString());
        return;
    }
    if (OperationHandler handler = FindOperationHandler(code)) {
        handler(*this, OpZT, StrList, MS);
    } else if (IsKnownOperation(code)) {
        // A known code whose procedure is not installed fails like a missing procedure.
        OpZT = Variant(-1);
        MS = Variant(MsgStatementFailed().toStdString());
    }
    // An unknown code answers its arguments as they came.
}

QString TDBServer::NextTableId(const QString& table, bool flag) {
    db::Statement query(database(), QStringLiteral("PrTableID_Sel :Field,:ZT"));
    query.bind(QStringLiteral("Field"), QVariant(table));
    query.bind(QStringLiteral("ZT"), QVariant(flag));
    db::ResultSet rows = query.open();
    if (rows.isEmpty() || rows.columnCount() == 0)
        throw db::DbError("PrTableID_Sel answered no identifier");
    return rows.value(0, 0).toString();
}

void TDBServer::OpenDataPacket(Variant& OpZT, Variant& StrSql,
                               std::optional<rpc::DataPacket>& packet) {
    OpZT = Variant(1);
    packet.reset();
    try {
        db::Statement query(database(), QString::fromStdString(StrSql.toText()));
        DataPacketSink sink(sessionLimits().answerLimit);
        query.openReadOnly(sink);
        packet = sink.take();
    } catch (const db::LimitError&) {
        throw; // its own message, not the bare failure of a select
    } catch (const std::exception&) {
        OpZT = Variant(-1);
        packet.reset();
    }
}

} // namespace fleet::ops
