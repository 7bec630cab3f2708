#pragma once
// Requests [id, method, args] and responses [id, "ok", args] / [id, "error", text].

#include "DataPacket.h"
#include "DataPacketWriter.h"
#include "Frame.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>
#include <span>
#include <vector>

namespace fleet::rpc {

/// The remote methods of `IVQServer` and how many (in/out) arguments each carries.
struct MethodInfo {
    QStringView name;
    int argCount;
};
inline constexpr QStringView kSetData = u"SetData";
inline constexpr QStringView kGetTableid = u"GetTableid";
inline constexpr QStringView kResultData = u"ResultData";

/// The method of that exact name; nullptr for any other.
const MethodInfo* FindMethod(QStringView name);

struct Request {
    quint64 id = 0;
    QString method;
    std::vector<fleet::Variant> args;
};

struct Response {
    enum Status { Ok, Error };
    quint64 id = 0;
    Status status = Ok;
    std::vector<fleet::Variant> args; // Ok: every argument after the call
    QString error;                    // Error: the message of what escaped the method
    /// Ok from `ResultData` that produced rows: travels in place of args[1] (`StrSql`), since a
    /// variant has no map kind. Decoding leaves args[1] Empty then.
    std::optional<DataPacket> packet;
    /// The server's form of `packet`: written as its rows were read, when started.
    DataPacketWriter packetWriter;
};

/// The most bytes a `ResultData` answer adds around its packet when OpZT is an integer: the
/// array, an id of up to 9 bytes, "ok", the argument array and OpZT. The frame's four length
/// bytes are not counted, as the frame limit does not count them.
inline constexpr std::size_t kResultDataEnvelope = 1 + 9 + 3 + 1 + 9;

/// How reading a message went. BadShape is well-formed CBOR that is not a valid message: the
/// server answers "error" and keeps the connection. Malformed bytes close the connection.
enum class DecodeStatus { Ok, BadShape, Malformed };

struct DecodeResult {
    DecodeStatus status = DecodeStatus::Ok;
    QString message;
    bool ok() const { return status == DecodeStatus::Ok; }
};

/// Most variants a request may decode to (a request of the budget's size in one-byte items
/// would take some 40 MB decoded); more is a bad shape.
inline constexpr std::size_t kMaxRequestItems = std::size_t{1} << 20;

QByteArray EncodeRequest(const Request& request);
/// `out.id` is set whenever the request's first element is an id, so that even a badly
/// shaped request gets its answer under its own id.
DecodeResult DecodeRequest(std::span<const std::uint8_t> payload, Request& out);

/// Throws std::invalid_argument for a packet without an argument slot to travel in.
QByteArray EncodeResponse(const Response& response);
/// The whole frame of a response, its four length bytes first. A packet written by the
/// response's packetWriter is finished in place around its rows, without a copy; the
/// payload is byte for byte what EncodeResponse writes for the same packet. Throws
/// std::invalid_argument as EncodeResponse does, std::length_error as EncodeFrame does.
OutgoingFrame EncodeResponseFrame(Response& response);
/// Reads the answer to a call of `method`: argument count and the place of a packet are
/// checked against it. Every failure is Malformed, since the client cannot go on after it.
DecodeResult DecodeResponse(std::span<const std::uint8_t> payload, QStringView method,
                            Response& out);

} // namespace fleet::rpc
