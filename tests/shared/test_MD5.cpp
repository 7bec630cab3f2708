// MD5 digest text and the password digest built on it.
#include "Des.h"
#include "Keys.h"
#include "MD5.h"
#include "PasswordDigest.h"

#include <gtest/gtest.h>

#include <string>

namespace fleet {
namespace {

// This is the digest of no input. It is reused below as the password digest of passwords made only
// of blanks.
constexpr const char* kEmptyMd5 = "d41d8cd98f00b204e9800998ecf8427e";

TEST(sMD5, Rfc1321TestSuite) {
    const struct {
        const char* text;
        const char* digest;
    } suite[] = {
        {"", kEmptyMd5},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // Each digest text is 32 lowercase hex digits.
    for (const auto& c : suite)
        EXPECT_EQ(sMD5::DigestText(c.text), c.digest) << c.text;
}

TEST(sMD5, PaddingBoundaries) {
    // From 56 bytes on the length words need a second block; bytes above 0x7F must not
    // be sign-extended. Expected digests from coreutils md5sum.
    EXPECT_EQ(sMD5::DigestText(std::string(55, 'a')), "ef1772b6dff9a122358552954ad0df65");
    EXPECT_EQ(sMD5::DigestText(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
    // 64 bytes fill a block exactly, so all of the padding goes into a second block.
    EXPECT_EQ(sMD5::DigestText(std::string(64, 'a')), "014842d480b571495a4a0363793f7367");
    // The input holds a NUL, so its length must come from the string and not from a terminator.
    EXPECT_EQ(sMD5::DigestText(std::string("\x80\xFF\x00\x01", 4)),
              "cad647d54e65feb95ae478f0cbaa5479");
}

TEST(sMD5, ShortFormIsTheMiddleSixteenDigits) {
    // The short form drops the first and last eight digits of the full "abc" digest:
    // "900150983cd24fb0d6963f7d28e17f72" keeps "3cd24fb0d6963f7d".
    EXPECT_EQ(sMD5::DigestText("abc", false), "3cd24fb0d6963f7d");
}

// Expected digests computed with openssl des-ecb (zero padded) and md5sum.
TEST(PasswordDigest, MatchesIndependentComputation) {
    // Tab, CR, LF and the bytes 0x01 and 0x1F are trimmed like blanks, so the padded "admin" gives
    // the plain "admin" digest. A password that is all such bytes trims to empty, its DES hex is
    // empty, and the digest is that of no input.
    const struct {
        const char* password;
        const char* digest;
    } cases[] = {
        {"abc12345", "404788837b66d3bbf01ced4ca601e280"},  // DES hex 83FFCF8493532867
        {"admin", "cce5b4615c539eec7006d4c1c6c9125e"},     // DES hex AF1DF4E786C5C878
        {"123456789", "56a012ae885c4315378dd5be811af443"}, // two blocks
        {" \tadmin\r\n ", "cce5b4615c539eec7006d4c1c6c9125e"},
        {"", kEmptyMd5},
        {" \x01\x1F ", kEmptyMd5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PasswordDigest(c.password), c.digest) << c.password;
}

TEST(PasswordDigest, IsTheDigestOfTheDesHexOfTheTrimmedPassword) {
    const std::string key = DefaultPasswordKey();
    // Lengths 1 and 8 give one DES block (16 hex digits), and 9 gives two (32).
    for (int length : {1, 8, 9}) {
        const std::string password(length, 'x');
        const std::string hex = DesEncryptHex(password, key);
        EXPECT_EQ(hex.size(), length == 9 ? 32U : 16U);
        // The digest is taken over the DES hex text, not over the raw cipher bytes, and the blanks
        // around the password are dropped first.
        EXPECT_EQ(PasswordDigest("  " + password + " "), sMD5::DigestText(hex));
    }
    // Bytes above 0x7F are not blanks.
    EXPECT_NE(PasswordDigest("pass\xA0"), PasswordDigest("pass"));
}

// The key counts only through its first eight bytes: shorter keys act as if zero-filled and longer
// keys as if cut. The last check shows that the default key differs from "k3y" padded this way.
TEST(PasswordDigest, KeyCountsOnlyByItsFirstEightBytes) {
    const std::string key = DefaultPasswordKey();
    EXPECT_EQ(PasswordDigest("secret", key), PasswordDigest("secret", key.substr(0, 8)));
    EXPECT_EQ(PasswordDigest("secret", key), PasswordDigest("secret", key.substr(0, 8) + "xyz"));
    EXPECT_EQ(PasswordDigest("secret", "k3y"),
              PasswordDigest("secret", std::string("k3y\0\0\0\0\0", 8)));
    EXPECT_NE(PasswordDigest("secret", "k3y"), PasswordDigest("secret"));
}

// Whatever the input, including high bytes and a password longer than two blocks, the output is 32
// lowercase hex digits.
TEST(PasswordDigest, AlwaysThirtyTwoLowercaseDigits) {
    for (const char* password :
         {"", "a", "Zz9!", "\xB9\xDC\xC0\xED\xD4\xB1", "0123456789abcdefg"}) {
        const std::string digest = PasswordDigest(password);
        ASSERT_EQ(digest.size(), 32U);
        EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos) << digest;
    }
}

TEST(Setting, EncipheredUnderTheConfigurationKeyAndBack) {
    // openssl des-ecb under the first 8 configuration key bytes, "sa" zero padded.
    EXPECT_EQ(EncipherSetting("sa"), "ACA1BC4C07D58D82");
    for (const char* value : {"", "sa", "Server=db1;Port=5432", "\xC3\xDC\xC2\xEB"})
        EXPECT_EQ(DecipherSetting(EncipherSetting(value)), value);
    // Input that is not hex fails inside the DES decoding and reaches the caller as DesError.
    EXPECT_THROW(DecipherSetting("not hex!"), DesError);
}

} // namespace
} // namespace fleet
