/*
 * Computes the MD5 digest of a byte text and writes it as lowercase hexadecimal. PadMessage turns
 * the text into 32-bit words padded out to whole 64-byte blocks. DigestText runs four groups of 16
 * steps over each block, adds each block's result into the running state, and then prints the
 * state.
 */
#include "MD5.h"

#include <array>
#include <bit>
#include <cstddef>

namespace fleet {
namespace {

// RFC 1321, section 3.4: the sine-derived constants T[1..64] and the shift amounts.
constexpr std::array<std::uint32_t, 64> kT = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr std::array<int, 16> kShift = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};

} // namespace

arrlongword sMD5::PadMessage(std::string_view text) {
    const std::size_t length = text.size();
    // Room for the text, the 0x80 byte and the 8-byte length, rounded up to whole blocks: 55 bytes
    // fit one block of 16 words, while 56 bytes give (64/64+1)*16 = 32 words because 56+1+8
    // exceeds 64.
    arrlongword words(((length + 8) / 64 + 1) * 16, 0);
    for (std::size_t i = 0; i < length; ++i)
        words[i / 4] |= std::uint32_t{static_cast<std::uint8_t>(text[i])} << (8 * (i % 4));
    // The single 1 bit that follows the message goes in the byte just past the text; for a 5-byte
    // text that is byte 1 of word 1.
    words[length / 4] |= std::uint32_t{0x80} << (8 * (length % 4));
    // The 64-bit bit count is stored low word first, then high word; shifting the byte count right
    // by 29 equals shifting the bit count right by 32.
    words[words.size() - 2] = static_cast<std::uint32_t>(length * 8);
    words[words.size() - 1] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(length) >> 29);
    return words;
}

std::string sMD5::DigestText(std::string_view text, bool whole) {
    const arrlongword words = PadMessage(text);
    std::uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

    for (std::size_t block = 0; block < words.size(); block += 16) {
        const std::uint32_t* x = words.data() + block;
        std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        for (int i = 0; i < 64; ++i) {
            std::uint32_t f;
            int k;
            // Each group of 16 steps has its own mixing function and its own order of message
            // words; for example, i = 17 picks word (5*17+1)%16 = 6.
            switch (i / 16) {
            case 0:
                f = (b & c) | (~b & d);
                k = i;
                break;
            case 1:
                f = (b & d) | (c & ~d);
                k = (5 * i + 1) % 16;
                break;
            case 2:
                f = b ^ c ^ d;
                k = (3 * i + 5) % 16;
                break;
            default:
                f = c ^ (b | ~d);
                k = (7 * i) % 16;
                break;
            }
            const std::uint32_t rotated =
                std::rotl(a + f + x[k] + kT[i], kShift[(i / 16) * 4 + i % 4]);
            // The registers shift one place and only b takes the new value, so every step mixes
            // into a different register.
            a = d;
            d = c;
            c = b;
            b = b + rotated;
        }
        // The block's result is added into the chaining state; uint32 arithmetic wraps modulo
        // 2^32, as MD5 requires.
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
    }

    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(32);
    for (std::uint32_t word : state) {
        for (int byte = 0; byte < 4; ++byte) {
            const unsigned v = (word >> (8 * byte)) & 0xFF;
            hex.push_back(kDigits[v >> 4]);
            hex.push_back(kDigits[v & 0xF]);
        }
    }
    return whole ? hex : hex.substr(8, 16);
}

} // namespace fleet
