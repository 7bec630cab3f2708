#pragma once
// Frames on the wire: a 4-byte big-endian payload length, then the payload (one CBOR item).

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fleet::rpc {

/// Largest payload a receiver accepts unless told otherwise (a server setting).
inline constexpr std::size_t kDefaultFrameLimit = std::size_t{64} * 1024 * 1024;
inline constexpr std::size_t kFrameHeaderSize = 4;

/// What ParseFrame found at the start of a buffer.
struct FrameResult {
    enum Status { Complete, NeedMore, Error };
    Status status = NeedMore;
    std::string message;                   // why, when Error
    std::size_t consumed = 0;              // header + payload, when Complete
    std::span<const std::uint8_t> payload; // points into the buffer, when Complete
};

/// Looks for one frame at the start of `buffer`. Pure: it neither allocates nor keeps
/// anything, so a hostile length costs nothing. A length of 0 or above `limit` is an Error
/// as soon as the four length bytes are there; a short buffer is NeedMore (whether a
/// truncated frame is final is for the connection to decide at end of stream).
FrameResult ParseFrame(std::span<const std::uint8_t> buffer,
                       std::size_t limit = kDefaultFrameLimit);

/// Header + payload. Throws std::length_error for an empty payload or one that a 32-bit
/// length cannot describe.
QByteArray EncodeFrame(std::span<const std::uint8_t> payload);
QByteArray EncodeFrame(const QByteArray& payload);
/// The four length bytes alone, for a payload written after them without a copy; the same
/// checks as EncodeFrame.
QByteArray FrameHeader(std::size_t payloadSize);

/// One frame ready to go out, in pieces: the bytes of each from its `from` on (a frame built
/// in place may keep unused room in front of it).
struct OutgoingFrame {
    struct Piece {
        QByteArray bytes;
        qsizetype from = 0;
        qsizetype size() const { return bytes.size() - from; }
    };
    std::vector<Piece> pieces;

    qsizetype size() const;
    /// The frame in one array (a copy).
    QByteArray joined() const;
};

/// The bytes of a QByteArray as the span the parsers take.
inline std::span<const std::uint8_t> AsBytes(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

} // namespace fleet::rpc
