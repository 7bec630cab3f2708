/*
 * Splits incoming bytes into frames and builds outgoing frames. ParseFrame reads the four
 * big-endian length bytes and returns a view into the caller's buffer without copying. FrameHeader
 * writes those four bytes for a payload, and EncodeFrame puts them in front of a copy of the
 * payload. OutgoingFrame holds a frame as pieces, each counted from its own offset, so size and
 * joined skip any room left unused at the front.
 */
#include "Frame.h"

#include <limits>
#include <stdexcept>

namespace fleet::rpc {

FrameResult ParseFrame(std::span<const std::uint8_t> buffer, std::size_t limit) {
    FrameResult r;
    if (buffer.size() < kFrameHeaderSize) return r;
    // Big-endian: the bytes 00 00 01 00 give a length of 256.
    const std::uint32_t length = (std::uint32_t{buffer[0]} << 24) |
                                 (std::uint32_t{buffer[1]} << 16) |
                                 (std::uint32_t{buffer[2]} << 8) | std::uint32_t{buffer[3]};
    if (length == 0) {
        r.status = FrameResult::Error;
        r.message = "frame with an empty payload";
        return r;
    }
    // This is checked before the payload is waited for, so an over-long frame fails as soon as its
    // header is there instead of after its bytes have been buffered.
    if (length > limit) {
        r.status = FrameResult::Error;
        r.message = "frame length " + std::to_string(length) + " exceeds the limit of " +
                    std::to_string(limit) + " bytes";
        return r;
    }
    // This cannot underflow, because the buffer holds at least the header here. A partial payload
    // leaves the result at NeedMore.
    if (buffer.size() - kFrameHeaderSize < length) return r;
    r.status = FrameResult::Complete;
    r.consumed = kFrameHeaderSize + length;
    r.payload = buffer.subspan(kFrameHeaderSize, length);
    return r;
}

QByteArray FrameHeader(std::size_t payloadSize) {
    if (payloadSize == 0) throw std::length_error("frame payload is empty");
    if (payloadSize > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("frame payload does not fit a 32-bit length");
    // The cast is exact because the check above bounds the size to 32 bits.
    const auto length = static_cast<std::uint32_t>(payloadSize);
    QByteArray header;
    header.append(static_cast<char>(length >> 24));
    header.append(static_cast<char>(length >> 16));
    header.append(static_cast<char>(length >> 8));
    header.append(static_cast<char>(length));
    return header;
}

QByteArray EncodeFrame(std::span<const std::uint8_t> payload) {
    QByteArray frame = FrameHeader(payload.size());
    frame.reserve(static_cast<qsizetype>(kFrameHeaderSize + payload.size()));
    frame.append(reinterpret_cast<const char*>(payload.data()),
                 static_cast<qsizetype>(payload.size()));
    return frame;
}

QByteArray EncodeFrame(const QByteArray& payload) {
    return EncodeFrame(AsBytes(payload));
}

qsizetype OutgoingFrame::size() const {
    qsizetype total = 0;
    for (const Piece& p : pieces)
        total += p.size();
    return total;
}

// The result is reserved once at the total size, so the pieces are appended without regrowth.
QByteArray OutgoingFrame::joined() const {
    QByteArray all;
    all.reserve(size());
    for (const Piece& p : pieces)
        all.append(p.bytes.constData() + p.from, p.size());
    return all;
}

} // namespace fleet::rpc
