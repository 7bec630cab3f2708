#pragma once
// The session object: one per client connection, owning that connection's own
// database connection, the signed-in user, and the dispatcher of SetData.

#include "DataPacket.h"
#include "DataPacketWriter.h"
#include "Database.h"
#include "Frame.h"
#include "Variant.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace fleet::ops {

/// What every session's statements may take (fleetserver.ini [Settings] QuerySeconds; the
/// answer is bound by the frame limit).
struct SessionLimits {
    std::chrono::milliseconds statementBudget{std::chrono::seconds(30)};
    std::size_t answerLimit = rpc::kDefaultFrameLimit;
    int heavyReads = 8; // client statements (ResultData, 5, 6, 110, 200, 201) running at once
};

/// Throws when a client's read-only statement names what holds credentials (PostgreSQL;
/// SQLite's authorizer hides the columns instead).
void RefuseCredentialReads(db::Database& db, const QString& text);

class TDBServer {
public:
    /// For sessions whose database opens afterwards; safe from any thread.
    static void setSessionLimits(const SessionLimits& limits);
    static SessionLimits sessionLimits();

    /// A session of a network connection: it opens the database named by TConn only when
    /// a client signs in (an unsigned connection holds no database connection) and records
    /// the outcome in TConn's state. A failure leaves the session without a connection:
    /// SetData then answers the connection-down message.
    TDBServer();
    /// Opens that database at once.
    explicit TDBServer(const db::ConnectionSettings& settings);
    ~TDBServer();
    TDBServer(const TDBServer&) = delete;
    TDBServer& operator=(const TDBServer&) = delete;

    bool isConnected() const;
    /// Asked while a statement runs: true stops it.
    void watchClient(std::function<bool()> clientGone);
    /// The client's address ("" when unknown), for the sign-in throttle.
    void setPeerAddress(const QString& address) { peerAddress_ = address; }
    const QString& peerAddress() const { return peerAddress_; }
    /// The session's connection; throws db::DbError when there is none.
    db::Database& database();

    bool isSignedIn() const { return !userId_.isEmpty(); }
    const QString& userId() const { return userId_; }
    int manageLevel() const { return manageLevel_; }
    /// Binds the session to a user for the rest of the connection (login).
    void signIn(const QString& userId, int manageLevel);

    /// SetData: runs the handler of the operation code in OpZT.
    void ExecOperation(Variant& OpZT, Variant& StrList, Variant& MS);
    /// GetTableid: the next identifier of a table; flag true reserves it.
    QString NextTableId(const QString& table, bool flag);
    /// ResultData: runs a read-only select and writes its rows into `packet` as they are
    /// read; `packet` is not started when the select failed (OpZT -1).
    void OpenDataPacket(Variant& OpZT, Variant& StrSql, rpc::DataPacketWriter& packet);
    /// The same, with the packet read back as a client gets it.
    void OpenDataPacket(Variant& OpZT, Variant& StrSql, std::optional<rpc::DataPacket>& packet);

private:
    void open(const db::ConnectionSettings& settings);
    /// Opens the database when this session has none (TConn's, unless it was given its own).
    void openOnDemand();
    /// Drops a PostgreSQL connection whose server has gone; answers whether it did.
    /// `failed`: the request failed, so the socket is read once to make sure.
    bool dropLostConnection(bool failed);

    std::unique_ptr<db::Database> db_;
    std::optional<db::ConnectionSettings> ownSettings_;
    bool tried_ = false;
    std::function<bool()> clientGone_;
    QString peerAddress_;
    QString userId_;
    int manageLevel_ = 0;
};

} // namespace fleet::ops
