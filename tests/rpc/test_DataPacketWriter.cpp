// A data packet written row by row into its answer frame: the frame must be byte for byte the
// one the whole packet encodes to, so that clients read it as before, whatever the row
// count, the column names, types learnt late or damaged texts.

#include "DataPacketWriter.h"
#include "Frame.h"
#include "Messages.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace fleet;
using namespace fleet::rpc;

namespace {

// Integers of different widths, a negative one and one of 2^40, sit next to non-ASCII text, float,
// boolean, datetime and blob. The writer's per-value encoding must match the whole-packet encoder
// for each kind.
DataPacket AllKinds() {
    DataPacket p;
    p.columns = {{QStringLiteral("编号"), QStringLiteral("integer")},
                 {QStringLiteral("车牌号"), QStringLiteral("text")},
                 {QStringLiteral("YXLC"), QStringLiteral("float")},
                 {QStringLiteral("IsUse"), QStringLiteral("boolean")},
                 {QStringLiteral("LRSJ"), QStringLiteral("datetime")},
                 {QStringLiteral("ZP"), QStringLiteral("blob")}};
    p.rows = {{Variant(-70000), Variant("京A12345"), Variant(12345.5), Variant(true),
               Variant("2026-12-14 08:30:00"), Variant(ByteArray{0, 0xFF, 7})},
              {Variant(std::int64_t{1} << 40), Variant::null(), Variant(0.0), Variant(false),
               Variant::null(), Variant::null()}};
    return p;
}

// A single integer column holding 0 to count-1. The row count alone sets the packet's size and its
// array-length header.
DataPacket Rows(int count, const QString& name = QStringLiteral("N")) {
    DataPacket p;
    p.columns = {{name, QStringLiteral("integer")}};
    for (int i = 0; i < count; ++i)
        p.rows.push_back({Variant(i)});
    return p;
}

/// Writes the packet as a session does, its types first all "text" and learnt after
/// `learnAfter` rows (as from a column whose type the engine did not say).
void Write(DataPacketWriter& out, const DataPacket& p, std::size_t learnAfter, std::size_t room) {
    std::vector<DataPacket::Column> columns = p.columns;
    // When learnAfter is 0 the real types are used from the start. Otherwise every column begins
    // as "text" and is corrected later.
    for (auto& c : columns)
        c.type = learnAfter > 0 ? QStringLiteral("text") : c.type;
    out.start(columns, room);
    for (std::size_t r = 0; r < p.rows.size(); ++r) {
        // The types are corrected just before row learnAfter begins. With learnAfter 1, only row 0
        // is written under the placeholder types.
        if (r == learnAfter && learnAfter > 0)
            for (std::size_t c = 0; c < p.columns.size(); ++c)
                out.setColumnType(c, p.columns[c].type);
        out.beginRow();
        for (const Variant& v : p.rows[r])
            out.add(v);
        out.endRow();
    }
    // Covers learnAfter at or past the row count, such as 300 with Rows(300), where the types
    // arrive after the last row. It also runs when learnAfter is 0 and there are no rows, setting
    // again the types given at start.
    if (learnAfter >= p.rows.size())
        for (std::size_t c = 0; c < p.columns.size(); ++c)
            out.setColumnType(c, p.columns[c].type);
}

TEST(DataPacketWriter, WritesTheFrameTheWholePacketEncodesTo) {
    struct Case {
        const char* what;
        DataPacket packet;
        Variant opzt = Variant(1);
        quint64 id = 7;
        std::size_t learnAfter = 0;
        // By default the room is the frame header plus kResultDataEnvelope.
        std::size_t room = kFrameHeaderSize + kResultDataEnvelope;
    };
    DataPacket damaged;
    damaged.columns = {{QStringLiteral("Remark"), QStringLiteral("text")}};
    damaged.rows = {{Variant(std::string("ok\xff\xfe"
                                         "end"))},
                    {Variant(std::string("\xe4\xb8"))}};
    DataPacket wide;
    for (int c = 0; c < 30; ++c)
        wide.columns.push_back(
            {QString(300, QChar(0x8F66)) + QString::number(c), QStringLiteral("datetime")});
    wide.rows = {std::vector<Variant>(30, Variant("2026-12-14 08:30:00"))};
    // 23 and 24 straddle the point where a CBOR array count stops fitting in the initial byte. 256
    // and 65536 straddle the next widths. 700000 rows is meant to span several blocks.
    const Case cases[] = {
        {"every kind of value", AllKinds()},
        {"no columns and no rows", DataPacket{}},
        {"23 rows", Rows(23)},
        {"24 rows: the count takes a byte more", Rows(24)},
        {"256 rows", Rows(256)},
        {"65536 rows", Rows(65536)},
        {"rows in several blocks", Rows(700000)},
        {"types learnt after the first rows", AllKinds(), Variant(1), 7, 1},
        {"types learnt after the last row", Rows(300), Variant(1), 7, 300},
        {"damaged UTF-8 mended as a whole packet mends it", damaged},
        {"long Chinese column names", wide},
        {"a large id", Rows(3), Variant(1), ~quint64{0}},
        {"no room kept: the rows move", Rows(100), Variant(1), 7, 0, 0},
        {"a front far longer than the room", Rows(100), Variant(std::string(5000, 'x'))},
    };
    for (const Case& c : cases) {
        Response whole;
        whole.id = c.id;
        whole.args = {c.opzt, Variant("select ...")};
        whole.packet = c.packet;
        // The expected bytes come from the ordinary whole-packet path. The written response must
        // join to exactly the same frame.
        const QByteArray expected = EncodeFrame(EncodeResponse(whole));

        Response written;
        written.id = c.id;
        written.args = whole.args;
        Write(written.packetWriter, c.packet, c.learnAfter, c.room);
        // The writer's size must equal the packet's standalone encoding before the frame is
        // assembled.
        EXPECT_EQ(written.packetWriter.size(),
                  static_cast<std::size_t>(EncodeDataPacket(c.packet).size()))
            << c.what;
        const QByteArray frame = EncodeResponseFrame(written).joined();
        ASSERT_TRUE(frame == expected) << c.what; // not ASSERT_EQ: megabytes
        // The test expects EncodeResponseFrame to leave the writer not started.
        EXPECT_FALSE(written.packetWriter.started()) << c.what << ": the bytes were handed over";

        Response back;
        // Equal bytes alone are not enough: the frame must also parse and decode on the client
        // path, with the same row count.
        const FrameResult parsed = ParseFrame(AsBytes(frame));
        ASSERT_EQ(parsed.status, FrameResult::Complete) << c.what;
        ASSERT_TRUE(DecodeResponse(parsed.payload, kResultData, back).ok()) << c.what;
        ASSERT_TRUE(back.packet) << c.what;
        EXPECT_EQ(back.packet->rows.size(), c.packet.rows.size()) << c.what;
    }
}

TEST(DataPacketWriter, AnAnswerWithoutAWrittenPacketIsItsEncodingBehindItsLength) {
    Response r;
    r.id = 9;
    r.args = {Variant(1), Variant("K1"), Variant("操作成功!")};
    // Without a written packet, the frame must match plain EncodeFrame, for both an ok answer and
    // an error answer.
    EXPECT_EQ(EncodeResponseFrame(r).joined(), EncodeFrame(EncodeResponse(r)));
    r.status = Response::Error;
    r.error = QStringLiteral("提交数据异常！");
    EXPECT_EQ(EncodeResponseFrame(r).joined(), EncodeFrame(EncodeResponse(r)));
}

TEST(DataPacketWriter, RefusesRowsOfAnotherWidthAndValuesNoPacketHolds) {
    DataPacketWriter out;
    out.start({{QStringLiteral("A"), QStringLiteral("integer")},
               {QStringLiteral("B"), QStringLiteral("text")}});
    out.beginRow();
    out.addInteger(1);
    // The short row throws without closing it, so the addText that follows completes the same row.
    EXPECT_THROW(out.endRow(), std::logic_error) << "one value short";
    out.addText("x");
    // The row is still open here, so starting another one throws.
    EXPECT_THROW(out.beginRow(), std::logic_error) << "a row inside a row";
    out.endRow();
    out.beginRow();
    // Arrays and undefined are refused with invalid_argument, which is a different exception from
    // the logic_error of a row-order mistake.
    EXPECT_THROW(out.add(Variant(std::vector<Variant>{Variant(1)})), std::invalid_argument);
    EXPECT_THROW(out.add(Variant()), std::invalid_argument);
    out.addNull();
    // A one-byte string literal, so the cell reads back as ByteArray{1}.
    out.addBytes("\x01");
    out.endRow();
    // varchar is not a type name the packet accepts, so validate reports it. blob is accepted.
    out.setColumnType(1, u"varchar");
    EXPECT_NE(out.validate(), QString());
    out.setColumnType(1, u"blob");
    EXPECT_EQ(out.validate(), QString());
    // take returns both rows, including the one finished after the refused calls.
    const DataPacket back = out.take();
    ASSERT_EQ(back.rows.size(), 2u);
    EXPECT_EQ(back.rows[1][1], Variant(ByteArray{1}));
}

} // namespace
