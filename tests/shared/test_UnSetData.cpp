// Packing and unpacking of operation records, and field access through the
// layout tables.

#include "GbkCodec.h"
#include "UnSetData.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace fleet;

namespace {

// Wraps a byte array of n copies of fill in a Variant.
Variant Bytes(std::size_t n, std::uint8_t fill) {
    return Variant(ByteArray(n, fill));
}

} // namespace

// A freshly built TLoginRec is all zeros. It packs to a byte-array variant of exactly its 148-byte
// catalogue size, and RecordToVariant returns 0 on success.
TEST(RecordPacking, ZeroRecordPacksToZeroArrayOfItsSize) {
    Record rec(TLoginRec);
    Variant v;
    ASSERT_EQ(RecordToVariant(rec, v), 0);
    ASSERT_TRUE(v.isBytes());
    EXPECT_EQ(v.bytes().size(), 148u);
    EXPECT_TRUE(std::all_of(v.bytes().begin(), v.bytes().end(), [](auto b) { return b == 0; }));
}

// Unpacking copies only as many bytes as both sides have. A shorter array fills the front of the
// record and leaves the rest zero; a longer one is cut at the record size.
TEST(RecordPacking, ShortArrayFillsLeadingBytesLongArrayIsCut) {
    Record shortRec(TLoginRec);
    // Bytes 0..99 take 0xAB and bytes 100..147 stay zero. So ZYName, whose length byte sits at
    // 101, reads as empty, and ManageLevel at 144 reads 0.
    ASSERT_EQ(VariantToRecord(Bytes(100, 0xAB), shortRec), 0);
    EXPECT_EQ(shortRec.data()[99], 0xAB);
    EXPECT_EQ(shortRec.data()[100], 0);
    EXPECT_EQ(shortRec.text("ZYName"), "");
    EXPECT_EQ(shortRec.text("UserID"), "");
    EXPECT_EQ(shortRec.toInt("ManageLevel"), 0);

    Record longRec(TLoginRec);
    ByteArray big(200, 0);
    // ManageLevel is a little-endian 32-bit value at bytes 144..147, so a 3 in byte 144 with zero
    // above reads as 3. Byte 148 lies past the 148-byte record and is dropped.
    big[144] = 3; // ManageLevel
    big[147] = 0;
    big[148] = 0x7F; // beyond the record
    ASSERT_EQ(VariantToRecord(Variant(big), longRec), 0);
    EXPECT_EQ(longRec.toInt("ManageLevel"), 3);
    EXPECT_EQ(longRec.size(), 148u);
}

// Every input here fails with return value 1: an empty variant, null, text, an integer, and an
// array wrapping a byte array. A byte array must be passed directly, not inside an array.
TEST(RecordPacking, NonByteArrayFailsAndLeavesRecordUntouched) {
    const Variant cases[] = {Variant(), Variant::null(), Variant("abc"), Variant(7),
                             Variant(VariantArray{Bytes(4, 1)})};
    for (const Variant& input : cases) {
        Record rec(TLoginRec);
        // The record is given non-zero content first, so that "left untouched" can be told apart
        // from "cleared".
        rec.setText("ZYName", "张三");
        auto before = rec.image();
        EXPECT_EQ(VariantToRecord(input, rec), 1) << KindName(input.kind());
        EXPECT_EQ(rec.image(), before) << KindName(input.kind());
    }
}

// Packing and then unpacking must give the identical byte image. Texts written as UTF-8 come back
// as the same UTF-8.
TEST(RecordPacking, RoundTripKeepsEveryField) {
    Record rec(TLoginRec);
    rec.setText("Pass", "0123456789abcdef0123456789abcdef");
    rec.setText("ZYName", "系统管理员");
    rec.setText("UserID", "1000");
    rec.setInt("ManageLevel", 2);
    Variant packed;
    ASSERT_EQ(RecordToVariant(rec, packed), 0);
    Record back(TLoginRec);
    ASSERT_EQ(VariantToRecord(packed, back), 0);
    EXPECT_EQ(back.image(), rec.image());
    EXPECT_EQ(back.text("ZYName"), "系统管理员");
    EXPECT_EQ(back.toInt("ManageLevel"), 2);
    // The string[20] field holds a length byte and GBK bytes: 5 characters = 10 bytes.
    EXPECT_EQ(packed.bytes()[101], 10);
}

TEST(RecordFields, LongTextsAreCutAtCharacterBoundaries) {
    struct Case {
        const char* field;
        std::string input;
        std::string expected;
    };
    // In the third case, 'a' takes 1 byte and leaves 19. Nine two-byte characters use 18, and a
    // tenth would need 20, so it is dropped whole and the field holds 19 bytes.
    const Case cases[] = {
        // string[20]: 25 ASCII characters keep 20, length byte 20.
        {"ZYName", std::string(25, 'x'), std::string(20, 'x')},
        // 11 Chinese characters are 22 GBK bytes: 10 fit, none is split.
        {"ZYName", "一二三四五六七八九十百", "一二三四五六七八九十"},
        // An odd room of 19 after one ASCII byte still never splits a character.
        {"ZYName", "a一二三四五六七八九十", "a一二三四五六七八九"},
    };
    for (const Case& c : cases) {
        Record rec(TLoginRec);
        rec.setText(c.field, c.input);
        EXPECT_EQ(rec.text(c.field), c.expected) << c.input;
        // The length byte at the field's offset never exceeds the field's width of 20.
        EXPECT_LE(rec.data()[rec.require(c.field).offset], 20);
    }
    // char[N] keeps at most N - 1 bytes and a terminating zero.
    const FieldDef chars{"Memo", FieldType::Chars, 0, 5};
    const FieldDef fields[] = {chars};
    // This is a one-field, 5-byte layout built in place: a Chars field of width 5 at offset 0.
    const RecordLayout tiny{"Tiny", 5, fields};
    Record rec(tiny);
    // The text "中文字" is 6 GBK bytes, but only 4 fit ahead of the terminating zero. Two whole
    // characters are kept, and byte 4 holds the zero.
    rec.setValue(chars, Variant("中文字"));
    EXPECT_EQ(rec.value(chars).text(), "中文");
    EXPECT_EQ(rec.data()[4], 0);
}

TEST(RecordFields, NumbersAndNamesByKind) {
    Record rec(TLoginRec);
    // The field name is accepted in lower case, and the text "3" is converted to the integer 3
    // when stored. It reads back as an integer variant and lands in byte 144.
    rec.setValue("managelevel", Variant("3")); // names ignore case, texts convert
    EXPECT_EQ(rec.value("ManageLevel"), Variant(3));
    EXPECT_EQ(rec.data()[144], 3);
    rec.setInt("ManageLevel", -2);
    // -2 as a 32-bit little-endian value is FE FF FF FF, so the top byte at 147 is 0xFF.
    EXPECT_EQ(rec.data()[147], 0xFF); // little-endian two's complement
    // Writing to a field name the layout lacks throws std::out_of_range instead of being ignored.
    EXPECT_THROW(rec.setText("NoSuchField", "x"), std::out_of_range);
    EXPECT_EQ(FindRecordLayout("tloginrec"), &TLoginRec);
    EXPECT_EQ(FindRecordLayout("TNoSuchRec"), nullptr);
}

// Detail rows pack into an array variant holding one byte array per record, and unpack in the same
// order. Here the third row's UserID reads back as "1002".
TEST(RecordArrays, DetailRowsTravelAsArrayOfPackedRecords) {
    std::vector<Record> rows;
    for (int i = 0; i < 3; ++i) {
        Record r(TPwdRec);
        r.setText("UserID", std::to_string(1000 + i));
        rows.push_back(r);
    }
    Variant packed = RecordsToVariant(rows);
    ASSERT_TRUE(packed.isArray());
    ASSERT_EQ(packed.array().size(), 3u);
    std::vector<Record> back;
    ASSERT_EQ(VariantToRecords(packed, TPwdRec, back), 0);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[2].text("UserID"), "1002");

    std::vector<Record> none;
    // An empty array unpacks successfully into no records.
    EXPECT_EQ(VariantToRecords(Variant(VariantArray{}), TPwdRec, none), 0);
    EXPECT_TRUE(none.empty());
    // A non-array or an element that is not a byte array fails and yields nothing.
    EXPECT_EQ(VariantToRecords(Variant("x"), TPwdRec, none), 1);
    EXPECT_EQ(VariantToRecords(Variant(VariantArray{Variant(1)}), TPwdRec, none), 1);
    EXPECT_TRUE(none.empty());
}

// StreamToVariant copies the whole stream from position 0 no matter where the stream is
// positioned. VariantToStream writes at the current position and returns false for anything but a
// byte array.
TEST(RecordStreams, StreamAndVariantCopyWholeContents) {
    MemoryStream s(std::string_view("abcdef"));
    s.seek(3);
    Variant v;
    StreamToVariant(s, v); // copies from position 0, whatever the position
    ASSERT_TRUE(v.isBytes());
    EXPECT_EQ(v.bytes().size(), 6u);

    MemoryStream target(std::string_view("XY"));
    target.seek(1);
    // Writing 6 bytes at position 1 of "XY" overwrites the 'Y' and extends the stream, giving "X"
    // followed by "abcdef".
    ASSERT_TRUE(VariantToStream(v, target)); // writes at the position
    EXPECT_EQ(target.view(), "Xabcdef");
    // A text variant is refused, and the target keeps its earlier contents.
    EXPECT_FALSE(VariantToStream(Variant("text"), target));
    EXPECT_EQ(target.view(), "Xabcdef");
}

// Characters that GBK cannot hold, and broken UTF-8, each become one '?' when encoding. A
// truncated GBK sequence decodes to U+FFFD.
TEST(GbkCodec, ConvertsBothWaysAndReplacesWhatCannotBeHeld) {
    EXPECT_EQ(Utf8ToGbk("车"), "\xB3\xB5");
    EXPECT_EQ(GbkToUtf8("\xB3\xB5"), "车");
    EXPECT_EQ(Utf8ToGbk("a😀b"), "a?b"); // outside GBK
    EXPECT_EQ(Utf8ToGbk("a\xFF"
                        "b"),
              "a?b");                               // broken UTF-8
    // A lead byte with no trail byte becomes U+FFFD, whose UTF-8 form is EF BF BD.
    EXPECT_EQ(GbkToUtf8("a\x81"), "a\xEF\xBF\xBD"); // lone lead byte
    // GbkCutLength gives the longest prefix, no longer than the limit, that splits no two-byte
    // character. Four bytes holding two characters with a limit of 3 give 2. With "a" and one
    // character and a limit of 2, the answer is 1, since the character needs bytes 1 and 2.
    EXPECT_EQ(GbkCutLength("\xB3\xB5\xB3\xB5", 3), 2u);
    EXPECT_EQ(GbkCutLength("a\xB3\xB5", 2), 1u);
}
