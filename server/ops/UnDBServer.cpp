#include "UnDBServer.h"

#include "ClientStatements.h"

#include "DataPacketBuilder.h"
#include "Dialect.h"
#include "OperationTable.h"
#include "SchemaV1.h"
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
    db::SetClientStatementTurns(limits.heavyReads);
}

SessionLimits TDBServer::sessionLimits() {
    std::lock_guard lock(gLimitsMutex);
    return gLimits;
}

void RefuseCredentialReads(db::Database& db, const QString& text) {
    // SQLite's authorizer hides the credential columns; PostgreSQL has no such hook, so a
    // client's read may not name their tables, nor run a text of its own inside.
    if (db.engine() != db::Engine::PostgreSQL) return;
    for (const QString& word : db::SqlWords(text))
        for (const char16_t* refused :
             {u"TLogin", u"TSendSet", u"query_to_xml", u"query_to_xml_and_xmlschema",
              u"query_to_xmlschema", u"cursor_to_xml", u"dblink"})
            if (db::SameWord(word, refused))
                throw db::DbError(
                    QStringLiteral("a statement of a client cannot read %1").arg(word));
}

TDBServer::TDBServer() = default;

TDBServer::TDBServer(const db::ConnectionSettings& settings) : ownSettings_(settings) {
    open(settings);
}

TDBServer::~TDBServer() = default;

void TDBServer::openOnDemand() {
    // Also after a failed open or a lost connection: each request tries again, so that a
    // session recovers by itself once the database is back.
    if (!db_) open(ownSettings_ ? *ownSettings_ : TConn::get().ConnectionString);
}

bool TDBServer::dropLostConnection(bool failed) {
    if (!db_ || !db_->connectionLost(failed)) return false;
    db_.reset();
    TConn::setConnectState(StateDisconnected());
    return true;
}

void TDBServer::open(const db::ConnectionSettings& settings) {
    tried_ = true;
    try {
        db_ = db::Database::open(settings);
        const SessionLimits limits = sessionLimits();
        db_->setStatementLimits(limits.statementBudget, limits.answerLimit);
        db_->setClientGoneProbe(clientGone_);
        db_->restrictSql();
        if (!userId_.isEmpty()) { // a session opening again
            db_->setUserId(userId_);
            db_->setClientAddress(peerAddress_);
        }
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
    if (db_) {
        db_->setUserId(userId);
        db_->setClientAddress(peerAddress_);
    }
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
        bool lost = false;
        try {
            handler(*this, OpZT, StrList, MS);
            lost = dropLostConnection(OpZT.toText() == "-1");
        } catch (const std::exception&) {
            if (!dropLostConnection(true)) throw;
            lost = true;
        }
        // The database went away under the request (a restart, the network): the answer
        // says so, whatever the handler made of the failure.
        if (lost) {
            OpZT = Variant(-1);
            MS = Variant(MsgConnectionDown().toStdString());
        }
    } else if (IsKnownOperation(code)) {
        // A known code whose procedure is not installed fails like a missing procedure.
        OpZT = Variant(-1);
        MS = Variant(MsgStatementFailed().toStdString());
    }
    // An unknown code answers its arguments as they came.
}

QString TDBServer::NextTableId(const QString& table, bool flag) {
    // Counters serve the schema's tables; a made-up name would add a row per call.
    if (!db::schema::FindTable(table.trimmed()))
        throw db::DbError(
            QStringLiteral("GetTableid: no identifier counter for \"%1\"").arg(table.left(64)));
    db::ResultSet rows;
    try {
        db::Statement query(database(), QStringLiteral("PrTableID_Sel :Field,:ZT"));
        query.bind(QStringLiteral("Field"), QVariant(table));
        query.bind(QStringLiteral("ZT"), QVariant(flag));
        rows = query.open();
    } catch (const std::exception&) {
        if (dropLostConnection(true)) throw db::DbError(MsgConnectionDown().toStdString());
        throw;
    }
    if (rows.isEmpty() || rows.columnCount() == 0)
        throw db::DbError("PrTableID_Sel answered no identifier");
    return rows.value(0, 0).toString();
}

void TDBServer::OpenDataPacket(Variant& OpZT, Variant& StrSql, rpc::DataPacketWriter& packet) {
    OpZT = Variant(1);
    packet = rpc::DataPacketWriter();
    try {
        const db::Database::FreeStatement free(database());
        const QString text = QString::fromStdString(StrSql.toText());
        RefuseCredentialReads(database(), text);
        db::Statement query(database(), text);
        DataPacketSink sink(packet, sessionLimits().answerLimit);
        query.openReadOnly(sink);
        // A statement that named no columns still answers a packet, an empty one.
        if (!packet.started()) sink.columns({});
    } catch (const db::LimitError&) {
        packet = rpc::DataPacketWriter();
        throw; // its own message, not the bare failure of a select
    } catch (const std::exception&) {
        dropLostConnection(true); // the next request opens a new one
        OpZT = Variant(-1);
        packet = rpc::DataPacketWriter();
    }
}

void TDBServer::OpenDataPacket(Variant& OpZT, Variant& StrSql,
                               std::optional<rpc::DataPacket>& packet) {
    rpc::DataPacketWriter written;
    OpenDataPacket(OpZT, StrSql, written);
    packet.reset();
    if (written.started()) packet = written.take();
}

} // namespace fleet::ops
