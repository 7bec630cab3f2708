#include "GbkCodec.h"
#include "HzSpell.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using fleet::THzSpell;
namespace table = fleet::hzspell_table;

namespace {

std::string Spelling(std::string_view utf8) {
    return THzSpell::SpellingOfGbk(fleet::Utf8ToGbk(utf8));
}

std::uint16_t Cell(unsigned lead, unsigned trail) {
    return table::kIndex[lead - table::kFirstLead][trail - table::kFirstTrail];
}

struct TextCase {
    const char* text; // UTF-8
    const char* initials;
    const char* spelling;
};

TEST(HzSpell, TextsGiveInitialsAndFullSpelling) {
    const TextCase cases[] = {
        {"车辆管理", "clgl", "che liang guan li"},
        {"京A12345", "jA12345", "jing A 1 2 3 4 5"},
        {"北京-朝阳", "bjcy", "bei jing chao yang"},
        {"北京， 朝阳\\", "bjcy", "bei jing chao yang"},
        {"中国", "zg", "zhong guo"},
        {"ＡＢ１", "AB1", "A B 1"},
        {"（甲）[b]", "(j)[b]", "( jia ) [ b ]"},
        {"", "", ""},
        {" -,.", "", ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(THzSpell::InitialsOf(c.text), c.initials);
        EXPECT_EQ(Spelling(c.text), c.spelling);
    }
}

TEST(HzSpell, MnemonicCodeIsUpperCaseInitials) {
    EXPECT_EQ(fleet::MnemonicCode("车辆管理"), "CLGL");
    EXPECT_EQ(fleet::MnemonicCode("京A12345"), "JA12345");
    EXPECT_EQ(fleet::MnemonicCode("ⅹ号θ"), "1HT");
}

struct GbkCase {
    const char* name;
    std::string gbk;
    const char* initials;
};

// Byte-level walking, including texts no UTF-8 conversion produces.
TEST(HzSpell, GbkWalk) {
    // ASCII bytes are written as hex too, so that no escape runs into the next letter.
    const GbkCase cases[] = {
        {"lone high byte at the end is ignored", "\xB3\xB5\xC1", "c"},
        {"0x80 is a single byte", "\x80\x41", "A"},
        {"a high byte swallows a following ASCII byte", "\xB3\x31\x32", "2"},
        {"part-4 code without a reading contributes nothing", "\xB3\xB5\xAD\x97\xC1\xBE", "cl"},
        {"trail 0x7F is no character", "\xB0\x7F\x61", "a"},
        {"trail 0xFF is no character", "\xB0\xFF\xA2\xFF\xA6\xFF\x61", "a"},
        {"lead 0xFF", "\xFF\xA1\x61", "a"},
    };
    for (const GbkCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(THzSpell::InitialsOfGbk(c.gbk), c.initials);
    }
    EXPECT_EQ(Cell(0xAD, 0x97), 0) << "the part-4 case above needs a cell without a reading";
}

// Polyphonic characters have one reading, and the cells at the edges of the GBK parts
// are where an off-by-one in the index would show first.
TEST(HzSpell, TellingCells) {
    const std::pair<const char*, const char*> chars[] = {
        {"行", "hang"}, {"长", "zhang"}, {"重", "zhong"}, {"乐", "le"},    {"啊", "a"},
        {"阿", "a"},    {"中", "zhong"}, {"车", "che"},   {"辆", "liang"}, {"管", "guan"},
        {"理", "li"},   {"鑫", "xin"},   {"犇", "ben"},   {"丂", "yu"},    {"亍", "chu"},
    };
    for (const auto& [ch, syllable] : chars) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(Spelling(ch), syllable);
    }
    EXPECT_EQ(THzSpell::SpellingOfChar("\x81\x40"), "yu");  // first GBK code
    EXPECT_EQ(THzSpell::SpellingOfChar("\xB0\xA1"), "a");   // first GB2312 character
    EXPECT_EQ(THzSpell::SpellingOfChar("\xD8\xA1"), "chu"); // first of GB2312 level 2
}

TEST(HzSpell, SpecialRows) {
    const std::pair<const char*, const char*> chars[] = {
        // row 0xA2: numerals spell their decimal value
        {"ⅰ", "1"},
        {"ⅹ", "10"},
        {"⒈", "1"},
        {"⒛", "20"},
        {"⑴", "1"},
        {"⒇", "20"},
        {"①", "1"},
        {"⑩", "10"},
        {"㈠", "1"},
        {"㈩", "10"},
        {"Ⅰ", "1"},
        {"Ⅹ", "10"},
        {"Ⅺ", ""},
        // row 0xA3: full-width brackets, digits and letters, nothing else
        {"（）［］", "( ) [ ]"},
        {"０９ＡＺａｚ", "0 9 A Z a z"},
        {"！，＠＼｛｝", ""},
        // row 0xA6: Greek letters in Latin transcription
        {"ΑΩαω", "a o a o"},
        {"Θθ", "th th"},
        {"ηξφχψ", "e x ph kh ps"},
    };
    for (const auto& [text, spelling] : chars) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Spelling(text), spelling);
    }
    EXPECT_EQ(THzSpell::InitialsOf("⑩"), "1");
    EXPECT_EQ(THzSpell::InitialsOf("θ"), "t");
    // Row 0xA2 spells only trail bytes above 0xA0; gaps in the Greek row spell nothing.
    EXPECT_EQ(THzSpell::SpellingOfChar("\xA2\x50"), "");
    EXPECT_EQ(THzSpell::SpellingOfChar("\xA2\xE3"), "");
    EXPECT_EQ(THzSpell::SpellingOfChar("\xA6\xB9"), "");
    EXPECT_EQ(THzSpell::SpellingOfChar("\xA6\xE0"), "");
}

TEST(HzSpell, PropertiesFollowHzText) {
    THzSpell hz("车辆");
    EXPECT_EQ(hz.PyHead(), "cl");
    EXPECT_EQ(hz.HzSpell(), "che liang");
    hz.setHzText("管理");
    EXPECT_EQ(hz.HzText(), "管理");
    EXPECT_EQ(hz.PyHead(), "gl");
    EXPECT_EQ(hz.HzSpell(), "guan li");
}

TEST(HzSpellTable, SymbolRowsHaveNoCells) {
    for (unsigned lead = 0xA1; lead <= 0xA9; ++lead)
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail)
            EXPECT_EQ(Cell(lead, trail), 0) << std::hex << lead << trail;
}

TEST(HzSpellTable, SyllablesAndIndexAreConsistent) {
    ASSERT_EQ(table::kSyllables[0], "");
    for (std::size_t i = 1; i <= table::kSyllableCount; ++i) {
        std::string_view s = table::kSyllables[i];
        EXPECT_TRUE(!s.empty() && s.size() <= 6) << s;
        EXPECT_EQ(s.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), s.npos) << s;
        if (i > 1) {
            EXPECT_LT(table::kSyllables[i - 1], s);
        }
    }

    std::set<std::uint16_t> used;
    std::size_t filled = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        EXPECT_EQ(Cell(lead, 0x7F), 0) << std::hex << lead;
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            std::uint16_t n = Cell(lead, trail);
            ASSERT_LE(n, table::kSyllableCount);
            if (n != 0) {
                ++filled;
                used.insert(n);
            }
        }
    }
    // Every listed syllable is some character's reading, and GBK's ~21,000 characters
    // nearly all have one.
    EXPECT_EQ(used.size(), table::kSyllableCount);
    EXPECT_GT(filled, 20000u);
}

} // namespace
