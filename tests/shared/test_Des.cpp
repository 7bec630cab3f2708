// DES hex cipher: published known answers, then the padding, key and hex rules.
#include "Des.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace fleet {
namespace {

std::string FromHex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

struct KnownAnswer {
    const char* name;
    const char* keyHex;
    const char* plainHex;
    const char* cipherHex;
};

// Expected values are the published ones (FIPS 81 appendix B, the classic worked
// example, the NBS validation set), not output of this code.
constexpr KnownAnswer kKnownAnswers[] = {
    {"WorkedExample", "133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"Fips81NowIsTheTime", "0123456789ABCDEF", "4E6F77206973207468652074696D6520666F7220616C6C20",
     "3FA40E8A984D48156A271787AB8883F9893D51EC4B563B53"},
    {"StallingsExample", "0F1571C947D9E859", "02468ACEECA86420", "DA02CE3A89ECAC3B"},
    {"ZeroCipherBlock", "0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
};

class DesKnownAnswer : public testing::TestWithParam<KnownAnswer> {};

TEST_P(DesKnownAnswer, EncryptsAndDecryptsPerBlock) {
    const KnownAnswer& v = GetParam();
    const std::string key = FromHex(v.keyHex);
    const std::string plain = FromHex(v.plainHex);
    EXPECT_EQ(DesEncryptHex(plain, key), v.cipherHex);
    EXPECT_EQ(DesEncryptBytes(plain, key), FromHex(v.cipherHex));
    EXPECT_EQ(DesDecryptHex(v.cipherHex, key), plain);
    EXPECT_EQ(DesDecryptBytes(FromHex(v.cipherHex), key), plain);
}

INSTANTIATE_TEST_SUITE_P(Published, DesKnownAnswer, testing::ValuesIn(kKnownAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Des, ParityBitsOfTheKeyAreIgnored) {
    // Flipping the low bit of each key byte must not change the cipher.
    EXPECT_EQ(DesEncryptHex(FromHex("0123456789ABCDEF"), FromHex("123456789ABCDEF0")),
              "85E813540F0AB405");
}

TEST(Des, DecryptionStripsTrailingZeroBytes) {
    // NBS variable-plaintext answer: 95F8A5E5DD31D900 is 8000000000000000 under the all-zero
    // effective key; the seven trailing zero bytes go as padding.
    EXPECT_EQ(DesDecryptHex("95F8A5E5DD31D900", FromHex("0101010101010101")), "\x80");
}

TEST(Des, ShortTextIsZeroPaddedToOneBlock) {
    // Blocks are enciphered independently, so "Now is" must encrypt exactly like the
    // explicitly zero-filled first block of a longer text, and decrypt without the zeros.
    const std::string key = FromHex("0123456789ABCDEF");
    const std::string hex = DesEncryptHex("Now is", key);
    EXPECT_EQ(hex, DesEncryptHex(std::string("Now is\0\0", 8) + "x", key).substr(0, 16));
    EXPECT_EQ(DesDecryptHex(hex, key), "Now is");
}

TEST(Des, CipherLengthFollowsTextLength) {
    const struct {
        std::size_t length;
        std::size_t hexDigits;
    } cases[] = {{0, 0}, {1, 16}, {7, 16}, {8, 16}, {9, 32}, {16, 32}, {17, 48}};
    for (const auto& c : cases)
        EXPECT_EQ(DesEncryptHex(std::string(c.length, 'p'), "key").size(), c.hexDigits) << c.length;
}

TEST(Des, KeyIsCutToEightBytesAndPaddedWithZeros) {
    const std::string text = "vehicle pool 2024";
    EXPECT_EQ(DesEncryptHex(text, "abcdefgh"), DesEncryptHex(text, "abcdefghXYZ"));
    EXPECT_NE(DesEncryptHex(text, "abcdefgh"), DesEncryptHex(text, "abcdefgX"));
    EXPECT_EQ(DesEncryptHex(text, "abc"), DesEncryptHex(text, std::string("abc\0\0\0\0\0", 8)));
    EXPECT_EQ(DesEncryptHex(text, ""), DesEncryptHex(text, std::string(8, '\0')));
}

TEST(Des, RoundTripsTextsNotEndingInZero) {
    const std::string key = "\x5E\xC3\x7A";
    const std::string texts[] = {"",
                                 "a",
                                 "12345678",
                                 "123456789",
                                 std::string("mid\0dle", 7),
                                 "\xB3\xB5\xC1\xBE\xB9\xDC\xC0\xED", // GBK bytes
                                 std::string(100, '\xFF')};
    for (const std::string& text : texts) {
        EXPECT_EQ(DesDecryptHex(DesEncryptHex(text, key), key), text);
        EXPECT_EQ(DesDecryptBytes(DesEncryptBytes(text, key), key), text);
    }
}

TEST(Des, TextEndingInZeroByteIsRefused) {
    for (const std::string& text : {std::string(1, '\0'), std::string("abc\0", 4)}) {
        try {
            DesEncryptHex(text, "k");
            ADD_FAILURE() << "no error";
        } catch (const DesError& e) {
            EXPECT_STREQ(e.what(), "Error: the last char is NULL char.");
        }
        EXPECT_THROW(DesEncryptBytes(text, "k"), std::runtime_error);
    }
}

TEST(Des, HexInputRules) {
    const std::string key = FromHex("133457799BBCDFF1");
    const struct {
        const char* hex;
        const char* expected; // nullptr: "not a Hex String"
    } cases[] = {
        {"85e813540f0ab405", "\x01\x23\x45\x67\x89\xAB\xCD\xEF"},     // lowercase accepted
        {"85E813540F0AB4057", "\x01\x23\x45\x67\x89\xAB\xCD\xEF"},    // odd digit ignored
        {"85E813540F0AB405Z", "\x01\x23\x45\x67\x89\xAB\xCD\xEF"},    // even when not hex
        {"85E813540F0AB40585E8", "\x01\x23\x45\x67\x89\xAB\xCD\xEF"}, // partial block ignored
        {"85E813540F0A", ""},                                         // under one block
        {"", ""},
        {"85E813540F0AB4G5", nullptr}, // a letter after F
        {"g5E813540F0AB405", nullptr},
        {"85E8 3540F0AB405", nullptr},
        {"85E813540F0AB40585E8x3", nullptr}, // bad pair beyond the last whole block
    };
    for (const auto& c : cases) {
        if (c.expected) {
            EXPECT_EQ(DesDecryptHex(c.hex, key), c.expected) << c.hex;
            continue;
        }
        try {
            DesDecryptHex(c.hex, key);
            ADD_FAILURE() << "no error for " << c.hex;
        } catch (const DesError& e) {
            EXPECT_STREQ(e.what(), "Error: not a Hex String") << c.hex;
        }
    }
}

} // namespace
} // namespace fleet
