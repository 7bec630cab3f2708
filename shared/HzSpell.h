#pragma once
// Pinyin spelling and initials of Chinese texts. The initials, upper-cased, are the
// mnemonic codes (助记码) that let users find a master data row by typing them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fleet {

// The reading tables, generated into HzSpellTable.cpp by tools/gen_hzspell_table.py.
namespace hzspell_table {

inline constexpr unsigned kFirstLead = 0x81;  // rows: lead bytes 0x81..0xFE
inline constexpr unsigned kFirstTrail = 0x40; // cells: trail bytes 0x40..0xFE
inline constexpr std::size_t kRowCount = 126;
inline constexpr std::size_t kCellCount = 191;

// Toneless lowercase syllables, sorted; numbered from 1, entry 0 is the empty text so
// that an index cell can be used as a subscript directly.
extern const std::size_t kSyllableCount;
extern const std::string_view kSyllables[];

// The syllable number of each two-byte code, 0 when the character has no reading.
extern const std::uint16_t kIndex[kRowCount][kCellCount];

} // namespace hzspell_table

/// Spells a text in pinyin, one reading per character. `HzSpell` and `PyHead` are
/// worked out on first read and kept until `HzText` changes.
class THzSpell {
public:
    THzSpell() = default;
    explicit THzSpell(std::string_view hzText) : hzText_(hzText) {}

    // The input text, UTF-8.
    void setHzText(std::string_view hzText);
    const std::string& HzText() const { return hzText_; }

    // Full spelling: the spellings of the characters joined by single blanks.
    const std::string& HzSpell() const;
    // Initials: the first letter of each character's spelling.
    const std::string& PyHead() const;

    // Initials of a UTF-8 text.
    static std::string InitialsOf(std::string_view utf8);

    // The same on GBK bytes, where the spelling rules are defined.
    static std::string InitialsOfGbk(std::string_view gbk);
    static std::string SpellingOfGbk(std::string_view gbk);

    // Spelling of one character: two bytes (a lead byte 0x81 or above with a trail byte
    // 0x40 or above) or a single byte; any other pair is read as its first byte alone.
    // Empty when the character has no spelling. The view refers to static storage.
    static std::string_view SpellingOfChar(std::string_view ch);

private:
    std::string hzText_;
    mutable std::optional<std::string> hzSpell_;
    mutable std::optional<std::string> pyHead_;
};

// What edit dialogs store in the code column: the initials of a name in upper case.
std::string MnemonicCode(std::string_view utf8);

} // namespace fleet
