/*
 * Guards the three remote methods of one connection before passing them to its session. Every
 * argument is first checked for a NUL character, including texts nested inside arrays, and only
 * then is sign-in checked. SetData lets a short list of codes through before sign-in and answers
 * -1 with the not-signed-in message for any other code. GetTableid and ResultData throw instead of
 * answering.
 */
#include "UnVQServer.h"

#include "ServerTexts.h"

#include <stdexcept>

namespace fleet::ops {

// The default session holds no database connection; its first request that needs one opens it.
TVQServer::TVQServer() : session_(std::make_unique<TDBServer>()) {}

TVQServer::TVQServer(std::unique_ptr<TDBServer> session) : session_(std::move(session)) {}

TVQServer::~TVQServer() = default;

namespace {

// A NUL would end the text where the engine reads it, not where the client meant it to.
bool HoldsNul(const Variant& v) {
    // Arrays are searched recursively, so a NUL at any depth refuses the whole call.
    if (v.isText()) return v.text().find('\0') != std::string::npos;
    if (v.kind() == Variant::Kind::Array)
        for (const Variant& item : v.array())
            if (HoldsNul(item)) return true;
    return false;
}

void RefuseNul(std::initializer_list<const Variant*> args) {
    for (const Variant* v : args)
        if (HoldsNul(*v)) throw std::invalid_argument("a text argument holds a NUL character");
}

} // namespace

bool TVQServer::IsOpenBeforeSignIn(int code) {
    return code == 1 || code == 100 || code == 300 || code == 301 || code == 302;
}

void TVQServer::SetData(Variant& OpZT, Variant& StrList, Variant& MS) {
    RefuseNul({&OpZT, &StrList, &MS});
    if (!session_->isSignedIn()) {
        bool ok = false;
        // Before sign-in the code is read from the argument's text, so a text that is not an
        // integer is refused here.
        int code = QString::fromStdString(OpZT.toText()).trimmed().toInt(&ok);
        if (!ok || !IsOpenBeforeSignIn(code)) {
            OpZT = Variant(-1);
            MS = Variant(MsgNotSignedIn().toStdString());
            return;
        }
    }
    session_->ExecOperation(OpZT, StrList, MS);
}

void TVQServer::GetTableid(Variant& TempFiled, Variant& TempBZ) {
    RefuseNul({&TempFiled, &TempBZ});
    if (!session_->isSignedIn()) throw std::runtime_error(MsgNotSignedIn().toStdString());
    // TempFiled carries the table name in and the identifier out; TempBZ true reserves the
    // identifier.
    TempFiled =
        Variant(session_->NextTableId(QString::fromStdString(TempFiled.toText()), TempBZ.toBool())
                    .toStdString());
}

void TVQServer::ResultData(Variant& OpZT, Variant& StrSql, rpc::DataPacketWriter& packet) {
    RefuseNul({&OpZT, &StrSql});
    if (!session_->isSignedIn()) throw std::runtime_error(MsgNotSignedIn().toStdString());
    session_->OpenDataPacket(OpZT, StrSql, packet);
}

} // namespace fleet::ops
