#include "HzSpell.h"

#include "GbkCodec.h"

#include <array>

namespace fleet {

namespace {

// Every byte value, so that a one-character spelling can be a view into static storage.
constexpr std::array<char, 256> kBytes = [] {
    std::array<char, 256> a{};
    for (int i = 0; i < 256; ++i)
        a[i] = static_cast<char>(i);
    return a;
}();

std::string_view ByteText(unsigned char c) {
    return {&kBytes[c], 1};
}

constexpr std::string_view kNumbers[] = {"",   "1",  "2",  "3",  "4",  "5",  "6",
                                         "7",  "8",  "9",  "10", "11", "12", "13",
                                         "14", "15", "16", "17", "18", "19", "20"};

// Row 0xA2, trail bytes 0xA1..0xFE: small Roman numerals, numbers with full stop,
// parenthesised, circled and ideographic parenthesised numbers, capital Roman numerals.
constexpr std::array<std::string_view, 0x5E> kRowA2 = [] {
    struct Run {
        unsigned first, count;
    };
    constexpr Run runs[] = {{0xA1, 10}, {0xB1, 20}, {0xC5, 20}, {0xD9, 10}, {0xE5, 10}, {0xF1, 10}};
    std::array<std::string_view, 0x5E> a{};
    for (const Run& r : runs)
        for (unsigned k = 1; k <= r.count; ++k)
            a[r.first + k - 1 - 0xA1] = kNumbers[k];
    return a;
}();

// Row 0xA6: Greek capitals at 0xA1..0xB8, small letters at 0xC1..0xD8.
constexpr std::string_view kGreek[24] = {"a", "b", "g", "d", "e",  "z",  "e",  "th",
                                         "i", "k", "l", "m", "n",  "x",  "o",  "p",
                                         "r", "s", "t", "u", "ph", "kh", "ps", "o"};

// The ASCII characters that spell themselves: brackets, digits and letters.
constexpr bool SpellsItself(unsigned char c) {
    return c == '(' || c == ')' || c == '[' || c == ']' || (c >= '0' && c <= '9') ||
           (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string_view SpellingOfPair(unsigned char lead, unsigned char trail) {
    switch (lead) {
    case 0xA2:
        return trail > 0xA0 && trail < 0xFF ? kRowA2[trail - 0xA1] : std::string_view{};
    case 0xA3: {
        // Full-width ASCII sits at the ASCII code + 128; only the self-spelling ones count.
        unsigned char c = static_cast<unsigned char>(trail - 0x80);
        return trail >= 0xA1 && SpellsItself(c) ? ByteText(c) : std::string_view{};
    }
    case 0xA6:
        if (trail >= 0xA1 && trail <= 0xB8) return kGreek[trail - 0xA1];
        if (trail >= 0xC1 && trail <= 0xD8) return kGreek[trail - 0xC1];
        return {};
    default:
        if (lead > 0xFE || trail > 0xFE) return {};
        return hzspell_table::kSyllables[hzspell_table::kIndex[lead - hzspell_table::kFirstLead]
                                                              [trail - hzspell_table::kFirstTrail]];
    }
}

// Walks a GBK text character by character: a byte above 0x80 takes the next byte with it
// even when the pair is no character, so a stray lead byte swallows what follows.
template <class OnSpelling> void WalkGbk(std::string_view gbk, OnSpelling onSpelling) {
    const std::size_t n = gbk.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(gbk[i]);
        if (c > 0x80 && i + 1 < n) {
            unsigned char trail = static_cast<unsigned char>(gbk[i + 1]);
            onSpelling(trail >= 0x40 ? SpellingOfPair(c, trail) : std::string_view{});
            i += 2;
        } else {
            onSpelling(SpellsItself(c) ? ByteText(c) : std::string_view{});
            ++i;
        }
    }
}

} // namespace

std::string_view THzSpell::SpellingOfChar(std::string_view ch) {
    if (ch.empty()) return {};
    unsigned char lead = static_cast<unsigned char>(ch[0]);
    if (ch.size() >= 2 && lead >= 0x81) {
        unsigned char trail = static_cast<unsigned char>(ch[1]);
        if (trail >= 0x40) return SpellingOfPair(lead, trail);
    }
    return SpellsItself(lead) ? ByteText(lead) : std::string_view{};
}

std::string THzSpell::InitialsOfGbk(std::string_view gbk) {
    std::string out;
    out.reserve(gbk.size());
    WalkGbk(gbk, [&out](std::string_view s) {
        if (!s.empty()) out.push_back(s.front());
    });
    return out;
}

std::string THzSpell::SpellingOfGbk(std::string_view gbk) {
    std::string out;
    out.reserve(gbk.size() * 3);
    WalkGbk(gbk, [&out](std::string_view s) {
        if (s.empty()) return;
        if (!out.empty()) out.push_back(' ');
        out.append(s);
    });
    return out;
}

std::string THzSpell::InitialsOf(std::string_view utf8) {
    return InitialsOfGbk(Utf8ToGbk(utf8));
}

void THzSpell::setHzText(std::string_view hzText) {
    if (hzText == hzText_) return;
    hzText_.assign(hzText);
    hzSpell_.reset();
    pyHead_.reset();
}

const std::string& THzSpell::HzSpell() const {
    if (!hzSpell_) hzSpell_ = SpellingOfGbk(Utf8ToGbk(hzText_));
    return *hzSpell_;
}

const std::string& THzSpell::PyHead() const {
    if (!pyHead_) pyHead_ = InitialsOf(hzText_);
    return *pyHead_;
}

std::string MnemonicCode(std::string_view utf8) {
    std::string code = THzSpell::InitialsOf(utf8);
    for (char& c : code)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return code;
}

} // namespace fleet
