// Requests and responses: the protocol's example byte for byte, and the line between a badly
// shaped request (answered "error") and malformed bytes (connection closed).

#include "Messages.h"

#include "Frame.h"

#include <QCborArray>
#include <QCborMap>
#include <gtest/gtest.h>

using namespace fleet;
using namespace fleet::rpc;

namespace {

QByteArray Hex(const char* hex) {
    return QByteArray::fromHex(hex);
}

TEST(Messages, ProtocolExampleEncodesToTheExpectedBytes) {
    // The Variant() in the arguments is written as CBOR undefined, as the expected bytes show.
    Request request{7, QStringLiteral("SetData"), {Variant(100), Variant(), Variant("")}};
    // [7, "SetData", [100, undefined, ""]]
    EXPECT_EQ(EncodeRequest(request).toHex(), QByteArray("83076753657444617461831864f760"));

    Response response;
    response.id = 7;
    response.args = {Variant(100), Variant("2026-12-14"), Variant("")};
    // [7, "ok", [100, "2026-12-14", ""]]
    EXPECT_EQ(EncodeResponse(response).toHex(),
              QByteArray("8307626f6b8318646a323032362d31322d313460"));

    Request back;
    // Decoding the encoded request must give back the same id, method and arguments.
    ASSERT_TRUE(DecodeRequest(AsBytes(EncodeRequest(request)), back).ok());
    EXPECT_EQ(back.id, 7u);
    EXPECT_EQ(back.method, QStringLiteral("SetData"));
    EXPECT_EQ(back.args, request.args);
}

TEST(Messages, RequestFaultsAreShapeOrMalformed) {
    auto cbor = [](const QCborValue& v) { return v.toCbor(); };
    const QCborArray threeArgs{1, 2, 3};
    // Method names match case-sensitively, and each method has its own argument count: SetData
    // needs three, GetTableid takes two, and ResultData refuses three. Cut, trailing,
    // invalid-UTF-8, over-nested and empty bytes are Malformed. Too many values in a well-formed
    // request is only BadShape.
    const struct {
        const char* what;
        QByteArray bytes;
        DecodeStatus status;
        // For BadShape the decoder still reports the id it read. The id is 0 when none was
        // readable, as with the negative id or a top-level integer.
        quint64 id;
    } cases[] = {
        {"good GetTableid",
         cbor(
             QCborArray{9, QStringLiteral("GetTableid"), QCborArray{QStringLiteral("TCar"), true}}),
         DecodeStatus::Ok, 9},
        {"not an array", cbor(5), DecodeStatus::BadShape, 0},
        {"two elements", cbor(QCborArray{4, QStringLiteral("SetData")}), DecodeStatus::BadShape, 4},
        {"four elements", cbor(QCborArray{4, QStringLiteral("SetData"), threeArgs, 1}),
         DecodeStatus::BadShape, 4},
        {"negative id", cbor(QCborArray{-4, QStringLiteral("SetData"), threeArgs}),
         DecodeStatus::BadShape, 0},
        {"unknown method", cbor(QCborArray{5, QStringLiteral("Drop"), threeArgs}),
         DecodeStatus::BadShape, 5},
        {"method name in other case", cbor(QCborArray{5, QStringLiteral("setdata"), threeArgs}),
         DecodeStatus::BadShape, 5},
        {"too few arguments", cbor(QCborArray{6, QStringLiteral("SetData"), QCborArray{1, 2}}),
         DecodeStatus::BadShape, 6},
        {"too many arguments", cbor(QCborArray{6, QStringLiteral("ResultData"), threeArgs}),
         DecodeStatus::BadShape, 6},
        {"args not an array", cbor(QCborArray{6, QStringLiteral("SetData"), 1}),
         DecodeStatus::BadShape, 6},
        {"map as an argument",
         cbor(QCborArray{8, QStringLiteral("ResultData"), QCborArray{1, QCborMap{}}}),
         DecodeStatus::BadShape, 8},
        {"tag as an argument",
         cbor(
             QCborArray{8, QStringLiteral("GetTableid"),
                        QCborArray{QCborValue(QCborKnownTags::Base64, QStringLiteral("x")), true}}),
         DecodeStatus::BadShape, 8},
        {"trailing byte",
         cbor(QCborArray{1, QStringLiteral("GetTableid"), QCborArray{1, 2}}) + Hex("00"),
         DecodeStatus::Malformed, 0},
        {"truncated",
         cbor(QCborArray{1, QStringLiteral("GetTableid"), QCborArray{1, 2}}).chopped(1),
         DecodeStatus::Malformed, 0},
        {"invalid UTF-8 in an argument", Hex("83016a4765745461626c6569648262c328f5"),
         DecodeStatus::Malformed, 0},
        {"nested too deep",
         Hex("83016753657444617461") + QByteArray(kMaxNesting, '\x81') + Hex("01"),
         DecodeStatus::Malformed, 0},
        {"empty payload", QByteArray(), DecodeStatus::Malformed, 0},
        {"more values than a request may hold",
         Hex("8302675365744461746183009a00100000") + QByteArray(kMaxRequestItems, '\xf6') +
             Hex("60"),
         DecodeStatus::BadShape, 2},
    };
    for (const auto& c : cases) {
        Request r;
        const DecodeResult d = DecodeRequest(AsBytes(c.bytes), r);
        EXPECT_EQ(d.status, c.status) << c.what << ": " << d.message.toStdString();
        // The message is empty only for Ok, so every refusal, of either kind, carries a reason.
        EXPECT_EQ(d.message.isEmpty(), c.status == DecodeStatus::Ok) << c.what;
        // The id is only checked for BadShape, the kind answered with an error rather than a
        // closed connection.
        if (c.status == DecodeStatus::BadShape) {
            EXPECT_EQ(r.id, c.id) << c.what;
        }
    }
}

TEST(Messages, ResultDataPacketTravelsInPlaceOfStrSql) {
    Response response;
    response.id = 3;
    response.args = {Variant(1), Variant("select * from TCar")};
    // With a packet, the second argument (the SQL text) is not sent. It decodes back as an
    // undefined Variant and the packet arrives in its place.
    response.packet.emplace();
    response.packet->columns = {{QStringLiteral("车牌号"), QStringLiteral("text")}};
    response.packet->rows = {{Variant("京A12345")}};
    const QByteArray bytes = EncodeResponse(response);

    Response back;
    ASSERT_TRUE(DecodeResponse(AsBytes(bytes), kResultData, back).ok());
    EXPECT_EQ(back.id, 3u);
    EXPECT_EQ(back.status, Response::Ok);
    ASSERT_TRUE(back.packet.has_value());
    EXPECT_EQ(*back.packet, *response.packet);
    EXPECT_EQ(back.args, (std::vector<Variant>{Variant(1), Variant()}));

    // A map anywhere else, or from another method, is not a response.
    EXPECT_FALSE(DecodeResponse(AsBytes(bytes), kGetTableid, back).ok());
    response.args = {Variant(1), Variant(2), Variant(3)};
    response.packet.reset();
    QByteArray setData = EncodeResponse(response);
    EXPECT_TRUE(DecodeResponse(AsBytes(setData), kSetData, back).ok());
    // Three arguments fit SetData but not ResultData. The expected method decides the argument
    // count.
    EXPECT_FALSE(DecodeResponse(AsBytes(setData), kResultData, back).ok()) << "argument count";

    // A packet needs the two-argument ResultData shape, so encoding it with one argument throws
    // instead of writing a malformed response.
    response.args = {Variant(1)};
    response.packet.emplace();
    EXPECT_THROW(EncodeResponse(response), std::invalid_argument);
}

TEST(Messages, ResponsesAreReadStrictly) {
    // Our server writes definite lengths only; the client takes nothing else, nor anything cut
    // short or followed by more.
    const struct {
        const char* what;
        const char* hex;
    } cases[] = {
        {"indefinite arguments", "8307626f6b9f010203ff"}, // [7, "ok", [_ 1, 2, 3]]
        {"text in chunks", "83077f626f6bff83010203"},
        {"tagged id", "83c107626f6b83010203"},
        {"cut short", "8307626f6b830102"},
        {"byte after it", "8307626f6b8301020300"},
    };
    Response back;
    // A plain definite-length response decodes, so each refusal below comes only from the byte
    // marked in its case.
    EXPECT_TRUE(DecodeResponse(AsBytes(Hex("8307626f6b83010203")), kSetData, back).ok());
    for (const auto& c : cases) {
        const DecodeResult r = DecodeResponse(AsBytes(Hex(c.hex)), kSetData, back);
        EXPECT_EQ(r.status, DecodeStatus::Malformed) << c.what;
        EXPECT_FALSE(r.message.isEmpty()) << c.what;
    }
}

// An error response carries its id and message without arguments, and it decodes for SetData like
// an ok one.
TEST(Messages, ErrorResponseCarriesTheMessage) {
    Response response;
    response.id = 11;
    response.status = Response::Error;
    response.error = QStringLiteral("未能连接到数据库");
    Response back;
    ASSERT_TRUE(DecodeResponse(AsBytes(EncodeResponse(response)), kSetData, back).ok());
    EXPECT_EQ(back.status, Response::Error);
    EXPECT_EQ(back.id, 11u);
    EXPECT_EQ(back.error, response.error);

    // A status text other than ok or error is refused even when the rest of the array is well
    // formed.
    const QByteArray unknownStatus =
        QCborValue(QCborArray{11, QStringLiteral("maybe"), QCborArray{}}).toCbor();
    EXPECT_FALSE(DecodeResponse(AsBytes(unknownStatus), kSetData, back).ok());
}

} // namespace
