/*
 * Implements DES in electronic code book mode over byte strings, plus a hexadecimal form.
 * MakeSchedule turns the first 8 key bytes into 16 round keys. CryptBlock runs each big-endian
 * 8-byte block through the initial permutation, 16 Feistel rounds and the final permutation. Each
 * round uses kSP, which merges the S-boxes and P into eight look-ups and is built once at compile
 * time. Encryption pads the text with bytes 0 to whole blocks, and decryption strips every
 * trailing byte 0, so a text ending in byte 0 is refused before encryption.
 */
#include "Des.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace fleet {
namespace {

// The tables of FIPS 46-3, entries as published: bit positions counted from 1 at the
// most significant bit of the input. Laid out in the published rows.
// clang-format off

constexpr std::uint8_t kIP[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7,
};

// The final permutation is the inverse of kIP, so CryptBlock ends on the same bit order the block
// started in.
constexpr std::uint8_t kFP[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25,
};

// Expands 32 bits to 48: each group of four is flanked by its neighbours' edge bits, wrapping from
// 32 to 1 at both ends.
constexpr std::uint8_t kE[48] = {
    32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
    12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
    22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1,
};

// Applied to the 32 S-box output bits, but only inside kSP, never per round.
constexpr std::uint8_t kP[32] = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25,
};

// Takes 56 of the 64 key bits and skips positions 8, 16, …, 64, so the lowest bit of every key
// byte has no effect.
constexpr std::uint8_t kPC1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
    10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4,
};

// The first 24 entries come from positions 1..28 (C) and the last 24 from 29..56 (D), so each half
// feeds its own half of the round key.
constexpr std::uint8_t kPC2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
    26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
    51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32,
};

// The shifts add up to 28, so after round 16 both C and D are back where PC1 left them.
constexpr std::uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// S1..S8, each four rows of sixteen columns.
constexpr std::uint8_t kS[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,
     0,  15, 7,  4, 14, 2,  13, 1,  10, 6,  12, 11, 9,  5,  3, 8,
     4,  1,  14, 8, 13, 6,  2,  11, 15, 12, 9,  7,  3,  10, 5, 0,
     15, 12, 8,  2, 4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6, 13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10,
     3,  13, 4,  7,  15, 2,  8,  14, 12, 0, 1,  10, 6,  9, 11, 5,
     0,  14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,  9,  3, 2,  15,
     13, 8,  10, 1,  3,  15, 4,  2,  11, 6, 7,  12, 0,  5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,
     13, 7,  0,  9,  3, 4,  6,  10, 2,  8,  5,  14, 12, 11, 15, 1,
     13, 6,  4,  9,  8, 15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,
     1,  10, 13, 0,  6, 9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3, 0,  6,  9,  10, 1,  2, 8, 5,  11, 12, 4,  15,
     13, 8,  11, 5, 6,  15, 0,  3,  4,  7, 2, 12, 1,  10, 14, 9,
     10, 6,  9,  0, 12, 11, 7,  13, 15, 1, 3, 14, 5,  2,  8,  4,
     3,  15, 0,  6, 10, 1,  13, 8,  9,  4, 5, 11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,
     14, 11, 2,  12, 4,  7,  13, 1,  5,  0,  15, 10, 3,  9, 8,  6,
     4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,  6,  3, 0,  14,
     11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4, 5,  3},
    {12, 1,  10, 15, 9, 2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11,
     10, 15, 4,  2,  7, 12, 9,  5,  6,  1,  13, 14, 0,  11, 3,  8,
     9,  14, 15, 5,  2, 8,  12, 3,  7,  0,  4,  10, 1,  13, 11, 6,
     4,  3,  2,  12, 9, 5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0, 8,  13, 3,  12, 9, 7,  5,  10, 6, 1,
     13, 0,  11, 7,  4,  9, 1,  10, 14, 3,  5, 12, 2,  15, 8, 6,
     1,  4,  11, 13, 12, 3, 7,  14, 10, 15, 6, 8,  0,  5,  9, 2,
     6,  11, 13, 8,  1,  4, 10, 7,  9,  5,  0, 15, 14, 2,  3, 12},
    {13, 2,  8,  4, 6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,
     1,  15, 13, 8, 10, 3,  7,  4,  12, 5,  6,  11, 0,  14, 9,  2,
     7,  11, 4,  1, 9,  12, 14, 2,  0,  6,  10, 13, 15, 3,  5,  8,
     2,  1,  14, 7, 4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11},
};
// clang-format on

// Output bit i (from the most significant) is input bit table[i] of an inWidth-bit value.
template <std::size_t N>
constexpr std::uint64_t Permute(std::uint64_t in, int inWidth, const std::uint8_t (&table)[N]) {
    std::uint64_t out = 0;
    // pos counts from 1 at the top of an inWidth-bit value, hence the shift by inWidth - pos: with
    // inWidth 64, pos 58 reads bit 6. The result holds N bits, most significant first.
    for (std::uint8_t pos : table)
        out = (out << 1) | ((in >> (inWidth - pos)) & 1U);
    return out;
}

// Each S-box with the permutation P applied to its output, for all 64 inputs, so a
// round is eight look-ups. Derived from the tables above at compile time.
constexpr auto kSP = [] {
    std::array<std::array<std::uint32_t, 64>, 8> sp{};
    for (int box = 0; box < 8; ++box) {
        for (int six = 0; six < 64; ++six) {
            // Worked example: six = 33 (100001) gives row (2 | 1) = 3 and column (10000 & 1111) =
            // 0, that is entry 48 of the box.
            const int row = ((six >> 4) & 2) | (six & 1); // outer bits
            const int column = (six >> 1) & 0xF;          // inner four bits
            const std::uint64_t nibble = kS[box][row * 16 + column];
            // Box 0's nibble goes to bits 31..28 and box 7's to bits 3..0. After P, the eight
            // entries for one input therefore cover disjoint bits, and Feistel can OR them
            // together.
            sp[box][six] = static_cast<std::uint32_t>(Permute(nibble << (28 - 4 * box), 32, kP));
        }
    }
    return sp;
}();

using KeySchedule = std::array<std::uint64_t, 16>; // 48-bit round keys

// Key bytes are read most significant first, like text blocks, and bytes past the eighth are
// ignored.
KeySchedule MakeSchedule(std::string_view key) {
    // Short keys count as padded with bytes 0; only the first 8 bytes take part.
    std::uint64_t k = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const std::uint8_t byte = i < key.size() ? static_cast<std::uint8_t>(key[i]) : 0;
        k = (k << 8) | byte;
    }
    const std::uint64_t cd = Permute(k, 64, kPC1);
    // C is the upper 28 of the 56 PC1 bits and D the lower 28.
    std::uint32_t c = static_cast<std::uint32_t>(cd >> 28);
    std::uint32_t d = static_cast<std::uint32_t>(cd & 0xFFFFFFF);
    const auto rotate28 = [](std::uint32_t v, int n) {
        // Rotates left inside 28 bits. n is 1 or 2 here, so both shift counts stay in range.
        return ((v << n) | (v >> (28 - n))) & 0xFFFFFFFU;
    };
    KeySchedule schedule{};
    for (int round = 0; round < 16; ++round) {
        c = rotate28(c, kShifts[round]);
        d = rotate28(d, kShifts[round]);
        schedule[round] = Permute((std::uint64_t{c} << 28) | d, 56, kPC2);
    }
    return schedule;
}

std::uint32_t Feistel(std::uint32_t r, std::uint64_t roundKey) {
    // E gives 48 bits, which are XORed with the 48-bit round key.
    const std::uint64_t x = Permute(r, 32, kE) ^ roundKey;
    std::uint32_t out = 0;
    for (int box = 0; box < 8; ++box)
        out |= kSP[box][(x >> (42 - 6 * box)) & 0x3F];
    return out;
}

std::uint64_t CryptBlock(std::uint64_t block, const KeySchedule& schedule, bool decrypt) {
    const std::uint64_t ip = Permute(block, 64, kIP);
    std::uint32_t l = static_cast<std::uint32_t>(ip >> 32);
    std::uint32_t r = static_cast<std::uint32_t>(ip);
    for (int round = 0; round < 16; ++round) {
        // Decryption is the same network with the round keys in reverse order.
        const std::uint32_t next = l ^ Feistel(r, schedule[decrypt ? 15 - round : round]);
        l = r;
        r = next;
    }
    // The last round's halves go out swapped.
    return Permute((std::uint64_t{r} << 32) | l, 64, kFP);
}

// The first byte becomes the most significant, and p must have 8 readable bytes. StoreBlock writes
// the same order back.
std::uint64_t LoadBlock(const char* p) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | static_cast<std::uint8_t>(p[i]);
    return v;
}

void StoreBlock(std::uint64_t v, char* p) {
    for (int i = 7; i >= 0; --i) {
        p[i] = static_cast<char>(v & 0xFF);
        v >>= 8;
    }
}

// Accepts either letter case and returns -1 for anything else.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

std::string DesEncryptBytes(std::string_view text, std::string_view key) {
    // The zero padding could not be told apart from a trailing byte 0 on decryption.
    if (!text.empty() && text.back() == '\0') throw DesError("Error: the last char is NULL char.");
    const KeySchedule schedule = MakeSchedule(key);
    // Rounds up to whole blocks: 13 bytes give 16, and an empty text gives an empty result without
    // a loop pass.
    std::string out((text.size() + 7) / 8 * 8, '\0');
    for (std::size_t pos = 0; pos < out.size(); pos += 8) {
        char block[8] = {};
        // pos is always below text.size() here, so substr cannot throw. A short last block gets
        // only its remaining bytes, and the zeros from the initialiser pad the rest.
        text.substr(pos, 8).copy(block, 8);
        StoreBlock(CryptBlock(LoadBlock(block), schedule, false), out.data() + pos);
    }
    return out;
}

std::string DesDecryptBytes(std::string_view bytes, std::string_view key) {
    const KeySchedule schedule = MakeSchedule(key);
    // Only complete blocks count: 20 input bytes decrypt 16, and the last 4 are dropped.
    std::string out(bytes.size() / 8 * 8, '\0');
    for (std::size_t pos = 0; pos < out.size(); pos += 8)
        StoreBlock(CryptBlock(LoadBlock(bytes.data() + pos), schedule, true), out.data() + pos);
    // Every trailing byte 0 is removed, padding or not, and an all-zero result becomes empty.
    const std::size_t end = out.find_last_not_of('\0');
    out.resize(end == std::string::npos ? 0 : end + 1);
    return out;
}

std::string DesEncryptHex(std::string_view text, std::string_view key) {
    // Upper-case digits, two per byte, high nibble first.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const std::string bytes = DesEncryptBytes(text, key);
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        hex.push_back(kDigits[b >> 4]);
        hex.push_back(kDigits[b & 0xF]);
    }
    return hex;
}

std::string DesDecryptHex(std::string_view hex, std::string_view key) {
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    // The test i + 1 < size drops a lone last digit, so "ABC" yields the single byte 0xAB.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int high = HexValue(hex[i]);
        const int low = HexValue(hex[i + 1]);
        // A bad pair throws before anything is decrypted.
        if (high < 0 || low < 0) throw DesError("Error: not a Hex String");
        bytes.push_back(static_cast<char>(high << 4 | low));
    }
    return DesDecryptBytes(bytes, key);
}

} // namespace fleet
