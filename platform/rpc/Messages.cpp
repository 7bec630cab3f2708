/*
 * Encodes and decodes the CBOR messages of the remote calls. A request is read by the general
 * reader only after CheckPayload has confirmed the bytes are well-formed, so a wrong shape can be
 * answered without dropping the connection. A response is read by the strict reader, which takes
 * definite lengths only, and a ResultData packet is decoded straight into its cells.
 * WriteResponseFront is shared by the in-memory encoding and by EncodeResponseFrame. That frame
 * encoder either writes the whole message after four reserved header bytes or lets the packet
 * writer finish the frame around rows it already holds.
 */
#include "Messages.h"

#include <QLatin1String>

#include <algorithm>

#include <stdexcept>

namespace fleet::rpc {

namespace {

// These are the argument counts a request must carry and a response must return. FindMethod
// matches names against this table only.
constexpr MethodInfo kMethods[] = {{kSetData, 3}, {kGetTableid, 2}, {kResultData, 2}};

// Index of the argument a data packet replaces.
constexpr std::size_t kPacketSlot = 1;

const QLatin1String kOk("ok");
const QLatin1String kError("error");

DecodeResult Result(DecodeStatus status, const QString& message) {
    return {status, message};
}

// The body of a request whose payload is known to be one well-formed item.
bool ReadRequest(CborReader& in, Request& out) {
    QCborStreamReader& r = in.stream();
    if (!r.isArray())
        return in.fail(QStringLiteral("a request must be an array [id, method, args]"));
    const bool sized = r.isLengthKnown();
    const quint64 length = sized ? r.length() : 0;
    if (!in.enterContainer(kMaxNesting)) return false;
    if (!r.hasNext() || !r.isUnsignedInteger())
        return in.fail(QStringLiteral("a request must start with an unsigned integer id"));
    out.id = r.toUnsignedInteger();
    r.next();
    // The length is checked only after the id is read, so a request of the wrong length still
    // reports its own id. An indefinite-length array is checked at its end instead.
    if (sized && length != 3)
        return in.fail(
            QStringLiteral("a request must be an array of 3 elements, not %1").arg(length));
    if (!r.hasNext() || !r.isString())
        return in.fail(QStringLiteral("the method of a request must be a text"));
    if (!in.readText(out.method)) return false;
    const MethodInfo* method = FindMethod(out.method);
    if (!method) return in.fail(QStringLiteral("unknown method \"%1\"").arg(out.method));
    if (!r.hasNext() || !r.isArray())
        return in.fail(QStringLiteral("the arguments of a request must be an array"));
    out.args.reserve(in.reserveHint());
    // The outer array uses one nesting level, so the argument array gets one less and each
    // argument two less.
    if (!in.enterContainer(kMaxNesting - 1)) return false;
    while (r.hasNext()) {
        if (!ReadVariant(in, out.args.emplace_back(), kMaxNesting - 2)) return false;
    }
    if (!in.leaveContainer()) return false;
    // This is reached only for an indefinite-length outer array that has a fourth element.
    if (r.hasNext()) return in.fail(QStringLiteral("a request must be an array of 3 elements"));
    if (!in.leaveContainer()) return false;
    // Counts must match exactly: for example, SetData with two arguments is a bad shape.
    if (out.args.size() != static_cast<std::size_t>(method->argCount))
        return in.fail(QStringLiteral("%1 takes %2 arguments, not %3")
                           .arg(out.method)
                           .arg(method->argCount)
                           .arg(out.args.size()));
    return in.finish();
}

// Responses come from our own server, which writes definite lengths only: they are read
// straight from the bytes by the strict reader, the data packet into its cells.
bool ReadResponse(StrictCborReader& in, QStringView methodName, Response& out) {
    using Major = StrictCborReader::Major;
    // This looks at the next major type without consuming it, so the packet slot can be tested
    // before a reader is chosen.
    const auto is = [&in](Major major) {
        Major next;
        return in.peekMajor(next) && next == major;
    };
    const MethodInfo* method = FindMethod(methodName);
    if (!method) return in.fail(QStringLiteral("unknown method \"%1\"").arg(methodName));
    if (!in.expect(Major::Array,
                   QStringLiteral("a response must be an array [id, status, payload]")))
        return false;
    std::uint64_t count;
    if (!in.readArrayHead(count)) return false;
    if (count != 3) return in.fail(QStringLiteral("a response must be an array of 3 elements"));
    if (!in.expect(Major::Unsigned,
                   QStringLiteral("a response must start with an unsigned integer id")))
        return false;
    std::uint64_t id;
    if (!in.readUnsigned(id)) return false;
    out.id = id;
    std::string_view status;
    if (!in.expect(Major::Text, QStringLiteral("the status of a response must be a text")) ||
        !in.readText(status))
        return false;
    if (status == "error") {
        out.status = Response::Error;
        if (!in.expect(Major::Text,
                       QStringLiteral("the payload of an error response must be a text")) ||
            !in.readText(out.error))
            return false;
    } else if (status == "ok") {
        out.status = Response::Ok;
        if (!in.expect(Major::Array,
                       QStringLiteral("the payload of an ok response must be an array")))
            return false;
        std::uint64_t args;
        if (!in.readArrayHead(args)) return false;
        out.args.reserve(in.reserveHint(args));
        for (std::uint64_t i = 0; i < args; ++i) {
            // This is true for the second argument only, because args holds one element before it
            // is added.
            const bool packetSlot = out.args.size() == kPacketSlot;
            fleet::Variant& arg = out.args.emplace_back();
            // A map in slot 1 of a ResultData answer is the packet, and args[1] stays an Empty
            // variant. A map anywhere else goes to readVariant.
            if (packetSlot && is(Major::Map) && methodName == kResultData) {
                if (!ReadDataPacket(in, out.packet.emplace(), kMaxNesting - 2)) return false;
            } else if (!in.readVariant(arg, kMaxNesting - 2)) {
                return false;
            }
        }
        // The packet slot still counts as an argument, so a ResultData answer carrying a packet
        // still has two arguments.
        if (out.args.size() != static_cast<std::size_t>(method->argCount))
            return in.fail(QStringLiteral("%1 answered %2 arguments, not %3")
                               .arg(methodName)
                               .arg(out.args.size())
                               .arg(method->argCount));
    } else {
        return in.fail(QStringLiteral("unknown response status \"%1\"")
                           .arg(QString::fromUtf8(status.data(), qsizetype(status.size()))));
    }
    return in.finish();
}

} // namespace

const MethodInfo* FindMethod(QStringView name) {
    for (const MethodInfo& m : kMethods)
        if (m.name == name) return &m;
    return nullptr;
}

QByteArray EncodeRequest(const Request& request) {
    QByteArray bytes;
    CborWriter w(&bytes);
    w.startArray(3);
    w.append(request.id);
    w.append(QStringView(request.method));
    w.startArray(request.args.size());
    for (const fleet::Variant& arg : request.args)
        WriteVariant(w, arg);
    w.endArray();
    w.endArray();
    return bytes;
}

DecodeResult DecodeRequest(std::span<const std::uint8_t> payload, Request& out) {
    // The output is reset first, so a failed decode keeps nothing from an earlier request, only
    // what was read before the fault.
    out = Request{};
    QString message;
    // Well-formedness first, so that what follows can only be a fault of shape.
    if (!CheckPayload(payload, &message)) return Result(DecodeStatus::Malformed, message);
    CborReader in(payload);
    // Beyond this many variants the request counts as a bad shape, not as malformed.
    in.setItemBudget(kMaxRequestItems);
    if (!ReadRequest(in, out)) return Result(DecodeStatus::BadShape, in.error());
    return {};
}

namespace {

/// The response up to its arguments, and those before `upTo`.
void WriteResponseFront(CborWriter& w, const Response& response, std::size_t upTo) {
    w.startArray(3);
    w.append(response.id);
    if (response.status == Response::Error) {
        w.append(kError);
        w.append(QStringView(response.error));
        return;
    }
    w.append(kOk);
    w.startArray(response.args.size());
    // The argument array's declared length covers every argument, including those the caller
    // writes after upTo.
    for (std::size_t i = 0; i < std::min(upTo, response.args.size()); ++i)
        WriteVariant(w, response.args[i]);
}

void WriteResponse(CborWriter& w, const Response& response) {
    // A packet replaces args[1], so an ok response carrying one needs at least two arguments.
    if (response.status == Response::Ok && response.packet && response.args.size() <= kPacketSlot)
        throw std::invalid_argument("a data packet needs the StrSql argument to travel in");
    // Writing stops before the packet slot, so args[1] itself is never written when a packet is
    // present.
    WriteResponseFront(w, response, response.packet ? kPacketSlot : response.args.size());
    if (response.status == Response::Error || !response.packet) return;
    WriteDataPacket(w, *response.packet);
    for (std::size_t i = kPacketSlot + 1; i < response.args.size(); ++i)
        WriteVariant(w, response.args[i]);
}

} // namespace

QByteArray EncodeResponse(const Response& response) {
    QByteArray bytes;
    CborWriter w(&bytes);
    WriteResponse(w, response);
    return bytes;
}

OutgoingFrame EncodeResponseFrame(Response& response) {
    if (response.status == Response::Error || !response.packetWriter.started()) {
        // The length goes in front once known, into room kept for it.
        QByteArray bytes(kFrameHeaderSize, '\0');
        CborWriter w(&bytes);
        WriteResponse(w, response);
        // The header counts the body alone. For example, a 20-byte message gives 00 00 00 14 in
        // the four reserved bytes.
        const QByteArray header =
            FrameHeader(static_cast<std::size_t>(bytes.size()) - kFrameHeaderSize);
        std::copy(header.begin(), header.end(), bytes.begin());
        OutgoingFrame frame;
        frame.pieces.push_back({std::move(bytes), 0});
        return frame;
    }
    // The packet is the last item of the message, so it ends the frame.
    if (response.args.size() != kPacketSlot + 1)
        throw std::invalid_argument("a written data packet must travel in the last argument");
    QByteArray front;
    CborWriter w(&front);
    WriteResponseFront(w, response, kPacketSlot);
    // The frame length is the front plus the packet as encoded now, head included; the four header
    // bytes are not part of it.
    const std::size_t payload =
        static_cast<std::size_t>(front.size()) + response.packetWriter.size();
    // The header and front go into the room kept before the rows, so the rows are not copied, and
    // the writer is left empty.
    return response.packetWriter.finish(FrameHeader(payload) + front);
}

DecodeResult DecodeResponse(std::span<const std::uint8_t> payload, QStringView method,
                            Response& out) {
    out = Response{};
    StrictCborReader in(payload);
    if (!ReadResponse(in, method, out)) return Result(DecodeStatus::Malformed, in.error());
    return {};
}

} // namespace fleet::rpc
