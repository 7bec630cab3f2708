// Variants in CBOR: every kind both ways, the exact bytes the protocol table fixes, and
// refusal of whatever a variant cannot be.

#include "VariantCbor.h"

#include "Frame.h"
#include "UnSetData.h"

#include <QCborArray>
#include <QCborMap>
#include <gtest/gtest.h>

#include <limits>

using namespace fleet;
using namespace fleet::rpc;

namespace {

// Checks the Variant–CBOR codec. Each value is encoded both with EncodeVariant and through
// VariantToCbor, the two byte outputs must match, and both decoders must give back an equal value.
// Table tests pin exact output bytes and accept other valid encodings of the same values. Inputs
// that are not exactly one Variant must be refused, and each refusal must leave a non-empty error
// text. Hex and PackedRecord only build inputs.
QByteArray Hex(const char* hex) {
    return QByteArray::fromHex(hex);
}

// A packed record as operations send it: GBK texts and little-endian numbers in a byte image.
Variant PackedRecord() {
    // Every field of a TCarRec record is filled according to its type, reserved fields stay
    // untouched, and the record is converted. A return of 0 from RecordToVariant is treated as
    // success.
    Record rec(TCarRec);
    for (const FieldDef& f : rec.layout().fields) {
        switch (f.type) {
        case FieldType::String:
        case FieldType::Chars:
            rec.setText(f.name, "京A12345");
            break;
        case FieldType::Int32:
        case FieldType::Int16:
            rec.setInt(f.name, -7);
            break;
        case FieldType::Double:
            rec.setDouble(f.name, 46000.25);
            break;
        case FieldType::Boolean:
            rec.setBool(f.name, true);
            break;
        case FieldType::Reserved:
            break;
        }
    }
    Variant v;
    EXPECT_EQ(RecordToVariant(rec, v), 0);
    return v;
}

TEST(VariantCbor, EveryKindComesBackUnchangedByBothPaths) {
    // 23 and 24 straddle the CBOR limit for integers held in the initial byte. The int64 extremes
    // test the ends of the signed range.
    const Variant values[] = {
        Variant(),
        Variant::null(),
        Variant(0),
        Variant(23),
        Variant(24),
        Variant(-1),
        Variant(std::numeric_limits<std::int64_t>::max()),
        Variant(std::numeric_limits<std::int64_t>::min()),
        Variant(46000.0), // a day number
        Variant(-0.5),
        Variant(true),
        Variant(false),
        Variant(""),
        Variant("车牌号 京A12345 “引号”"),
        Variant(ByteArray{}),
        PackedRecord(),
        Variant(VariantArray{}),
        Variant(VariantArray{PackedRecord(), PackedRecord()}), // detail rows
        Variant(VariantArray{1, VariantArray{"二", VariantArray{Variant::null(), Variant()}}, 2.5}),
    };
    for (const Variant& v : values) {
        // Labels any failure with the name of the value's kind.
        SCOPED_TRACE(KindName(v.kind()));
        const QByteArray bytes = EncodeVariant(v);
        Variant back;
        QString error;
        ASSERT_TRUE(DecodeVariant(AsBytes(bytes), back, &error)) << error.toStdString();
        EXPECT_EQ(back, v);

        const QCborValue tree = VariantToCbor(v);
        // The tree path must produce byte for byte what the direct encoder wrote.
        EXPECT_EQ(tree.toCbor(), bytes); // both paths write the same bytes
        Variant fromTree;
        ASSERT_TRUE(CborToVariant(tree, fromTree, &error)) << error.toStdString();
        EXPECT_EQ(fromTree, v);
    }
}

TEST(VariantCbor, WritesTheBytesOfTheProtocolTable) {
    const struct {
        Variant value;
        const char* hex;
    } cases[] = {
        {Variant(), "f7"},
        {Variant::null(), "f6"},
        {Variant(100), "1864"},
        {Variant(-1), "20"},
        {Variant(1.0), "fb3ff0000000000000"}, // doubles always as float64
        {Variant(true), "f5"},
        {Variant(""), "60"},
        {Variant("车"), "63e8bda6"},
        {Variant(ByteArray{1, 2}), "420102"},
        {Variant(VariantArray{Variant(), 1}), "82f701"},
    };
    // toHex gives lowercase output, so every expected string must be lowercase.
    for (const auto& c : cases)
        EXPECT_EQ(EncodeVariant(c.value).toHex(), QByteArray(c.hex)) << c.hex;
}

// Decoding is looser than encoding: shorter floats, chunked strings and indefinite arrays must all
// read as the same Variant.
TEST(VariantCbor, ReadsOtherEncodingsOfTheSameValues) {
    const struct {
        const char* hex;
        Variant value;
    } cases[] = {
        {"3b7fffffffffffffff", Variant(std::numeric_limits<std::int64_t>::min())},
        {"f93c00", Variant(1.0)},           // half float
        {"fa3fc00000", Variant(1.5)},       // single float
        {"7f6161626263ff", Variant("abc")}, // text in chunks
        {"5f4101420203ff", Variant(ByteArray{1, 2, 3})},
        {"9f01ff", Variant(VariantArray{1})}, // indefinite array
    };
    for (const auto& c : cases) {
        const QByteArray bytes = Hex(c.hex);
        Variant v;
        QString error;
        EXPECT_TRUE(DecodeVariant(AsBytes(bytes), v, &error))
            << c.hex << ": " << error.toStdString();
        EXPECT_EQ(v, c.value) << c.hex;
    }
}

TEST(VariantCbor, RefusesWhatIsNotExactlyOneVariant) {
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"nothing", QByteArray()},
        {"trailing byte", Hex("0101")},
        {"two items", Hex("60f6")},
        {"map", Hex("a0")},
        {"map inside an array", Hex("8201a0")},
        {"tag", Hex("c11a5c295f00")},
        {"simple value 16", Hex("f0")},
        {"simple value 32", Hex("f820")},
        {"lone break", Hex("ff")},
        {"truncated text", Hex("6361")},
        {"truncated array", Hex("8301")},
        {"truncated length", Hex("1a0000")},
        {"byte string announcing 2^63 bytes", Hex("5b7fffffffffffffff00")},
        {"text announcing 1 GiB", Hex("7a4000000061")},
        {"integer above the signed range", Hex("1b8000000000000000")},
        {"integer below the signed range", Hex("3b8000000000000000")},
        {"-2^64", Hex("3bffffffffffffffff")},
        {"invalid UTF-8", Hex("62c328")},
        {"overlong UTF-8", Hex("62c080")},
        {"UTF-16 surrogate in UTF-8", Hex("63eda080")},
        {"65 nested arrays", QByteArray(kMaxNesting + 1, '\x81') + Hex("01")},
        {"a million nested arrays", QByteArray(1'000'000, '\x81') + Hex("01")},
    };
    // Every case must fail and leave an error text. The nesting cases use one-element arrays,
    // kMaxNesting + 1 deep and a million deep.
    for (const auto& c : cases) {
        Variant v;
        QString error;
        EXPECT_FALSE(DecodeVariant(AsBytes(c.bytes), v, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    // The deepest nesting that is allowed still reads.
    Variant v;
    // Exactly kMaxNesting levels is the limit and must still decode.
    EXPECT_TRUE(DecodeVariant(AsBytes(QByteArray(kMaxNesting, '\x81') + Hex("01")), v));
}

TEST(VariantCbor, QCborValueThatIsNoVariantIsRefused) {
    Variant v;
    QString error;
    EXPECT_FALSE(CborToVariant(QCborValue(QCborMap()), v, &error));
    EXPECT_FALSE(CborToVariant(QCborValue(QCborKnownTags::DateTimeString, QStringLiteral("x")), v));
    EXPECT_FALSE(CborToVariant(QCborValue(QCborSimpleType(16)), v));
    QCborValue deep(1);
    for (int i = 0; i <= kMaxNesting; ++i)
        deep = QCborArray{deep};
    EXPECT_FALSE(CborToVariant(deep, v));
}

TEST(VariantCbor, InvalidUtf8TextGoesOutRepaired) {
    // The literal is split after \xff because a hex escape consumes every following hex digit, and
    // 'b' is one. On the way out the invalid byte becomes the UTF-8 replacement character EF BF
    // BD.
    const QByteArray bytes = EncodeVariant(Variant(std::string("a\xff"
                                                               "b")));
    Variant v;
    ASSERT_TRUE(DecodeVariant(AsBytes(bytes), v));
    EXPECT_EQ(v.text(), "a\xEF\xBF\xBD"
                        "b");
}

} // namespace
