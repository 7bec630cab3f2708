// Outside bytes through the whole receive path: frames cut from a stream, then each payload
// (and the raw input as a payload of its own) through every decoder. Nothing may crash, and
// whatever decodes must encode, decode and encode to the same bytes again.

#include "DataPacket.h"
#include "Frame.h"
#include "Messages.h"
#include "VariantCbor.h"

#include <cstddef>
#include <cstdint>
#include <span>

using namespace fleet::rpc;

namespace {

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

// Compared through their encoding: a NaN decodes to a value unequal to itself.
void DecodeEverything(std::span<const std::uint8_t> payload) {
    Request request;
    const DecodeResult r = DecodeRequest(payload, request);
    Require(r.ok() == r.message.isEmpty());
    if (r.ok()) {
        const QByteArray bytes = EncodeRequest(request);
        Request again;
        Require(DecodeRequest(AsBytes(bytes), again).ok() && EncodeRequest(again) == bytes);
    }

    for (QStringView method : {kSetData, kGetTableid, kResultData}) {
        Response response;
        if (DecodeResponse(payload, method, response).ok()) {
            const QByteArray bytes = EncodeResponse(response);
            Response again;
            Require(DecodeResponse(AsBytes(bytes), method, again).ok() &&
                    EncodeResponse(again) == bytes);
        }
    }

    fleet::Variant v;
    if (DecodeVariant(payload, v)) {
        const QByteArray bytes = EncodeVariant(v);
        fleet::Variant again;
        Require(DecodeVariant(AsBytes(bytes), again) && EncodeVariant(again) == bytes);
    }

    DataPacket packet;
    if (DecodeDataPacket(payload, packet)) {
        const QByteArray bytes = EncodeDataPacket(packet);
        DataPacket again;
        Require(DecodeDataPacket(AsBytes(bytes), again) && EncodeDataPacket(again) == bytes);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> input(data, size);
    DecodeEverything(input);

    // The same bytes as a stream, under a small limit so that lengths matter.
    std::span<const std::uint8_t> rest = input;
    for (;;) {
        const FrameResult f = ParseFrame(rest, 4096);
        if (f.status != FrameResult::Complete) break;
        Require(f.consumed == kFrameHeaderSize + f.payload.size() && f.consumed <= rest.size());
        DecodeEverything(f.payload);
        rest = rest.subspan(f.consumed);
    }
    return 0;
}
