// The data packet of `ResultData`: round trip, name lookup, and refusal of bad shapes with a
// reason instead of a crash.

#include "DataPacket.h"

#include "Frame.h"

#include <QCborArray>
#include <QCborMap>
#include <gtest/gtest.h>

using namespace fleet;
using namespace fleet::rpc;

namespace {

// Column order matters below: ColumnIndexIgnoresAsciiCaseOnly expects CLPH at index 2 and IsUse at
// index 4, so inserting or moving a column here changes those expected numbers. The columns cover
// every type name the tests use, with both non-ASCII and mixed-case names.
DataPacket SamplePacket() {
    DataPacket p;
    p.columns = {{QStringLiteral("编号"), QStringLiteral("integer")},
                 {QStringLiteral("车牌号"), QStringLiteral("text")},
                 {QStringLiteral("CLPH"), QStringLiteral("text")},
                 {QStringLiteral("YXLC"), QStringLiteral("float")},
                 {QStringLiteral("IsUse"), QStringLiteral("boolean")},
                 {QStringLiteral("GZRQ"), QStringLiteral("date")},
                 {QStringLiteral("LRSJ"), QStringLiteral("datetime")},
                 {QStringLiteral("ZP"), QStringLiteral("blob")}};
    // Each row has exactly one value per column, which validate requires. The first row fills
    // every type. The second row holds nulls, an empty text, 0.0 and false, so the round trip also
    // covers empty and falsy values.
    p.rows = {
        {Variant(1), Variant("京A12345"), Variant("A1"), Variant(12345.5), Variant(true),
         Variant("2026-12-14"), Variant("2026-12-14 08:30:00"), Variant(ByteArray{0, 0xFF, 7})},
        {Variant(2), Variant::null(), Variant(""), Variant(0.0), Variant(false), Variant::null(),
         Variant::null(), Variant::null()},
    };
    return p;
}

// An array holding one array. Braces cannot say it: a braced list of one QCborArray
// copies that array under some compilers instead of nesting it.
QCborArray OneRow(const QCborArray& row) {
    QCborArray rows;
    rows.append(row);
    return rows;
}

// Gives the serialized bytes of a hand-built CBOR value, used both as the exact expected output
// and as decoder input.
QByteArray Cbor(const QCborValue& v) {
    return v.toCbor();
}

TEST(DataPacket, ComesBackUnchanged) {
    // A default packet with no columns and no rows must survive the round trip too, so two empty
    // arrays are still written and read back.
    for (const DataPacket& p : {SamplePacket(), DataPacket{}}) {
        const QByteArray bytes = EncodeDataPacket(p);
        DataPacket back;
        QString error;
        // ASSERT stops this iteration on a failed decode, so a half-filled packet is never
        // compared. The decoder's reason is printed with the failure.
        ASSERT_TRUE(DecodeDataPacket(AsBytes(bytes), back, &error)) << error.toStdString();
        EXPECT_EQ(back, p);
    }
}

TEST(DataPacket, WritesTheMapOfTheProtocol) {
    DataPacket p;
    p.columns = {{QStringLiteral("编号"), QStringLiteral("integer")}};
    p.rows = {{Variant(7)}};
    // The comparison is byte for byte, so the encoder must produce the same key order and integer
    // widths that QCborValue::toCbor produces for this map.
    const QCborMap expected{
        {QStringLiteral("columns"),
         QCborArray{QCborMap{{QStringLiteral("name"), QStringLiteral("编号")},
                             {QStringLiteral("type"), QStringLiteral("integer")}}}},
        {QStringLiteral("rows"), OneRow(QCborArray{7})}};
    EXPECT_EQ(EncodeDataPacket(p), Cbor(expected));
}

TEST(DataPacket, ColumnIndexIgnoresAsciiCaseOnly) {
    DataPacket p = SamplePacket();
    p.columns.push_back({QStringLiteral("Äpfel"), QStringLiteral("text")});
    // Lowercase clph finds CLPH at index 2 and isUSE finds IsUse at index 4, so ASCII letters are
    // folded.
    EXPECT_EQ(p.columnIndex(u"clph"), 2);
    EXPECT_EQ(p.columnIndex(u"isUSE"), 4);
    // A name with no ASCII letters is still found by exact match.
    EXPECT_EQ(p.columnIndex(u"车牌号"), 1);
    // Ä and ä differ only outside ASCII, so no folding applies and -1 is expected.
    EXPECT_EQ(p.columnIndex(u"äpfel"), -1);
    // CLP is a prefix of CLPH yet gives -1, so only whole names match.
    EXPECT_EQ(p.columnIndex(u"CLP"), -1);
}

TEST(DataPacket, RefusesBadShapesWithAReason) {
    const QCborMap goodColumn{{QStringLiteral("name"), QStringLiteral("A")},
                              {QStringLiteral("type"), QStringLiteral("integer")}};
    // Builds a map that always holds both required keys, so each case below breaks just one thing.
    auto packet = [&](QCborValue columns, QCborValue rows) {
        return QCborMap{{QStringLiteral("columns"), columns}, {QStringLiteral("rows"), rows}};
    };
    const struct {
        const char* what;
        QCborValue value;
    } cases[] = {
        {"not a map", QCborArray{}},
        {"no rows", QCborMap{{QStringLiteral("columns"), QCborArray{}}}},
        {"no columns", QCborMap{{QStringLiteral("rows"), QCborArray{}}}},
        {"unknown key",
         [&] {
             // The extra key is added on top of a packet that is otherwise valid, so the refusal
             // can only come from the unknown key.
             QCborMap m = packet(QCborArray{}, QCborArray{});
             m.insert(QStringLiteral("extra"), 1);
             return QCborValue(m);
         }()},
        {"row too short", packet(QCborArray{goodColumn, goodColumn}, OneRow(QCborArray{1}))},
        {"row too long", packet(QCborArray{goodColumn}, OneRow(QCborArray{1, 2}))},
        {"row not an array", packet(QCborArray{goodColumn}, QCborArray{1})},
        {"array as a value", packet(QCborArray{goodColumn}, OneRow(OneRow(QCborArray{})))},
        {"undefined as a value", packet(QCborArray{goodColumn}, OneRow(QCborArray{QCborValue()}))},
        {"map as a value", packet(QCborArray{goodColumn}, OneRow(QCborArray{QCborMap{}}))},
        {"unknown column type",
         packet(QCborArray{QCborMap{{QStringLiteral("name"), QStringLiteral("A")},
                                    {QStringLiteral("type"), QStringLiteral("money")}}},
                QCborArray{})},
        {"column without type",
         packet(QCborArray{QCborMap{{QStringLiteral("name"), QStringLiteral("A")}}}, QCborArray{})},
        {"column name not text",
         packet(QCborArray{QCborMap{{QStringLiteral("name"), 5},
                                    {QStringLiteral("type"), QStringLiteral("text")}}},
                QCborArray{})},
        {"columns not an array", packet(goodColumn, QCborArray{})},
    };
    // Every case must both fail and fill the error text. A refusal without a reason counts as a
    // failure.
    for (const auto& c : cases) {
        const QByteArray bytes = Cbor(c.value);
        DataPacket p;
        QString error;
        EXPECT_FALSE(DecodeDataPacket(AsBytes(bytes), p, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    // A duplicated key, which QCborMap cannot hold: {"columns": [], "rows": [], "rows": []}.
    const QByteArray duplicate =
        QByteArray::fromHex("a367636f6c756d6e738064726f77738064726f777380");
    DataPacket p;
    // No error argument is passed here, so the decoder must also refuse when the caller asks for
    // no reason.
    EXPECT_FALSE(DecodeDataPacket(AsBytes(duplicate), p));
}

// Bytes the strict decoder must refuse, with the reason it gives, whatever the shape around them.
TEST(DataPacket, RefusesMalformedBytesWithAReason) {
    // {"columns": [{"name": "A", "type": "text"}], "rows": <rows>}
    const QByteArray head = QByteArray::fromHex("a267636f6c756d6e7381a2646e616d656141647479706564"
                                                "74657874") +
                            QByteArray::fromHex("64726f7773");
    // Each case changes only the bytes of the rows value. The head before it is the same
    // one-text-column prefix every time.
    const auto withRows = [&](const char* rowsHex) { return head + QByteArray::fromHex(rowsHex); };
    const struct {
        const char* what;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"indefinite rows", withRows("9f8101ff"), "indefinite"},
        {"indefinite row", withRows("819f01ff"), "indefinite"},
        {"indefinite packet map",
         QByteArray::fromHex("bf") + head.mid(1) + QByteArray::fromHex("80ff"), "indefinite"},
        {"text in chunks", withRows("81817f6161ff"), "indefinite"},
        {"tagged value", withRows("8181c101"), "tag"},
        {"reserved head", withRows("81811c"), "reserved"},
        {"lone break", withRows("8181ff"), "break"},
        {"truncated head", withRows("81811900"), "ends inside"},
        {"truncated text", withRows("81816361"), "bytes where"},
        {"truncated before a row", withRows("82816161"), "ends where"},
        {"rows announcing 2^63", withRows("9b7fffffffffffffff"), "elements where"},
        {"text announcing 2^63 bytes", withRows("81817b7fffffffffffffff61"), "bytes where"},
        {"packet announcing 2^32 pairs", QByteArray::fromHex("baffffffff") + head.mid(1),
         "pairs where"},
        {"undefined as a value", withRows("8181f7"), "undefined"},
        {"simple value 32", withRows("8181f820"), "simple value"},
        {"integer above the signed range", withRows("81811b8000000000000000"), "range"},
        {"invalid UTF-8", withRows("818162c328"), "UTF-8"},
        {"key that is no text", QByteArray::fromHex("a10180"), "text expected"},
        {"byte after the packet", withRows("80") + QByteArray::fromHex("00"), "after the item"},
        {"nothing", QByteArray(), "ends where"},
    };
    // The reason is matched as a case-insensitive substring. Messages may be reworded, as long as
    // the listed word still appears.
    for (const auto& c : cases) {
        DataPacket p;
        QString error;
        EXPECT_FALSE(DecodeDataPacket(AsBytes(c.bytes), p, &error)) << c.what;
        EXPECT_TRUE(error.contains(QLatin1String(c.reason), Qt::CaseInsensitive))
            << c.what << ": " << error.toStdString();
    }
    // The same bytes with definite lengths read, whatever the order of the two keys.
    DataPacket p;
    QString error;
    // This is the head with an ordinary definite rows value, and it must decode. So the refusals
    // above come from the marked bytes, not from the head.
    EXPECT_TRUE(DecodeDataPacket(AsBytes(withRows("81816161")), p, &error)) << error.toStdString();
    // Holds the same content with rows written before columns. q must equal p, so the decoder
    // accepts the two keys in either order.
    const QCborMap rowsFirst{
        {QStringLiteral("rows"), OneRow(QCborArray{QStringLiteral("a")})},
        {QStringLiteral("columns"),
         QCborArray{QCborMap{{QStringLiteral("name"), QStringLiteral("A")},
                             {QStringLiteral("type"), QStringLiteral("text")}}}}};
    DataPacket q;
    EXPECT_TRUE(DecodeDataPacket(AsBytes(Cbor(rowsFirst)), q, &error)) << error.toStdString();
    EXPECT_EQ(q, p);
}

TEST(DataPacket, ValidateNamesTheFaultBeforeSending) {
    DataPacket p = SamplePacket();
    // validate returns an empty text when the packet is fine, and otherwise a description of the
    // fault.
    EXPECT_TRUE(p.validate().isEmpty());
    // Row 1 becomes one value shorter than the column count.
    p.rows[1].pop_back();
    EXPECT_FALSE(p.validate().isEmpty());
    p = SamplePacket();
    // An array in a cell is refused here, just as "array as a value" is refused when decoding.
    p.rows[0][0] = Variant(VariantArray{});
    EXPECT_FALSE(p.validate().isEmpty());
}

} // namespace
