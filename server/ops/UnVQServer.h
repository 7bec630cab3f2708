#pragma once
// The remote object of one client connection. It forwards the three remote
// methods to its session and serves business operations only to a connection
// that has signed in.

#include "RpcServer.h"
#include "UnDBServer.h"

#include <memory>

namespace fleet::ops {

class TVQServer : public rpc::IVQServer {
public:
    /// A session on the database TConn names.
    TVQServer();
    explicit TVQServer(std::unique_ptr<TDBServer> session);
    ~TVQServer() override;

    void SetData(Variant& OpZT, Variant& StrList, Variant& MS) override;
    void GetTableid(Variant& TempFiled, Variant& TempBZ) override;
    void ResultData(Variant& OpZT, Variant& StrSql, rpc::DataPacketWriter& packet) override;
    bool isSignedIn() const override { return session_->isSignedIn(); }
    void watchClient(std::function<bool()> clientGone) override {
        session_->watchClient(std::move(clientGone));
    }
    void setPeerAddress(const QString& address) override { session_->setPeerAddress(address); }

    TDBServer& session() { return *session_; }

    /// SetData codes a connection may use before it has signed in.
    static bool IsOpenBeforeSignIn(int code);

private:
    std::unique_ptr<TDBServer> session_;
};

} // namespace fleet::ops
