// The frame parser: a pure function over whatever bytes have arrived so far.

#include "Frame.h"

#include <gtest/gtest.h>

#include <vector>

using namespace fleet::rpc;

namespace {

using Bytes = std::vector<std::uint8_t>;

// limit is the largest payload length passed to ParseFrame. consumed is the number of bytes the
// parser reports as used, 0 unless the frame is complete.
struct FrameCase {
    const char* name;
    Bytes buffer;
    std::size_t limit;
    FrameResult::Status status;
    std::size_t consumed;
    Bytes payload;
};

TEST(Frame, ParsesTheFrameAtTheStartOfTheBuffer) {
    // Each buffer starts with a four-byte big-endian length followed by that many payload bytes. A
    // length at the limit is accepted. A length one above it, or a length of zero, is an error
    // even before the body arrives.
    const FrameCase cases[] = {
        {"one frame", {0, 0, 0, 2, 0x82, 0x01}, 100, FrameResult::Complete, 6, {0x82, 0x01}},
        {"frame followed by part of the next",
         {0, 0, 0, 1, 0xF6, 0, 0, 0},
         100,
         FrameResult::Complete,
         5,
         {0xF6}},
        {"length exactly at the limit",
         {0, 0, 0, 3, 1, 2, 3},
         3,
         FrameResult::Complete,
         7,
         {1, 2, 3}},
        {"length one above the limit, body not yet there",
         {0, 0, 0, 4, 1},
         3,
         FrameResult::Error,
         0,
         {}},
        {"zero length", {0, 0, 0, 0, 0xF6}, 100, FrameResult::Error, 0, {}},
        // Refused from the header alone: nothing is waited for or reserved.
        {"4 GiB announced",
         {0xFF, 0xFF, 0xFF, 0xFF},
         kDefaultFrameLimit,
         FrameResult::Error,
         0,
         {}},
        {"64 MiB + 1 announced",
         {0x04, 0x00, 0x00, 0x01},
         kDefaultFrameLimit,
         FrameResult::Error,
         0,
         {}},
        {"empty buffer", {}, 100, FrameResult::NeedMore, 0, {}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameResult r = ParseFrame(c.buffer, c.limit);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.consumed, c.consumed);
        EXPECT_EQ(Bytes(r.payload.begin(), r.payload.end()), c.payload);
        // The message is empty exactly when the status is not Error.
        EXPECT_EQ(r.message.empty(), c.status != FrameResult::Error);
    }
}

TEST(Frame, EveryProperPrefixNeedsMore) {
    const QByteArray frame = EncodeFrame(QByteArray(300, 'x')); // length needs two bytes
    const auto bytes = AsBytes(frame);
    // Every cut from 0 up to one byte short, including the empty buffer and a header with part of
    // the body, must report NeedMore rather than an error.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_EQ(ParseFrame(bytes.first(cut)).status, FrameResult::NeedMore) << "cut at " << cut;
    EXPECT_EQ(ParseFrame(bytes).status, FrameResult::Complete);
}

TEST(Frame, TwoFramesInOneBufferComeOutInTurn) {
    const QByteArray both =
        EncodeFrame(QByteArray("\x01", 1)) + EncodeFrame(QByteArray("\x82\x02\x03", 3));
    auto rest = AsBytes(both);
    const FrameResult first = ParseFrame(rest);
    ASSERT_EQ(first.status, FrameResult::Complete);
    EXPECT_EQ(Bytes(first.payload.begin(), first.payload.end()), Bytes{0x01});
    // Advancing by consumed puts the next header at the front. The second frame's consumed equals
    // the rest, so no bytes are left over.
    rest = rest.subspan(first.consumed);
    const FrameResult second = ParseFrame(rest);
    ASSERT_EQ(second.status, FrameResult::Complete);
    EXPECT_EQ(Bytes(second.payload.begin(), second.payload.end()), (Bytes{0x82, 0x02, 0x03}));
    EXPECT_EQ(second.consumed, rest.size());
}

TEST(Frame, EncodeWritesABigEndianLength) {
    // A payload of 0x010203 bytes makes the header read 00 01 02 03, most significant byte first.
    const QByteArray frame = EncodeFrame(QByteArray(0x010203, 'a'));
    EXPECT_EQ(frame.left(4), QByteArray("\x00\x01\x02\x03", 4));
    EXPECT_EQ(frame.size(), 4 + 0x010203);
    // An empty payload cannot be encoded, matching the parser's refusal of a zero length.
    EXPECT_THROW(EncodeFrame(QByteArray()), std::length_error);
}

} // namespace
