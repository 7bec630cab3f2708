/*
 * Tests a set of helper functions that share MemoryStream and Variant. These cover letter-encoded
 * line lists, stream and byte-array conversion, wildcard masks with FindFiles, name=value lookup
 * in a stream, the XOR scrambler with its marker, and host-name queries. In the encoded list each
 * byte is two letters from A to P, and each line ends with CRLF. Decoding splits at any line
 * break. Several tests move the stream position first, to check whether a helper reads from the
 * start and where it leaves the position. Randomized rounds use fixed seeds, so failures can be
 * repeated.
 */
#include "QkFuction.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

using namespace fleet;
namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// The list starts with a leftover entry, so the comparisons prove that DecodeList replaces the
// list's contents rather than appending to them.
Lines Decoded(std::string_view text) {
    Lines list{"left over"};
    DecodeList(list, text);
    return list;
}

// ---- Encoded lists -------------------------------------------------------------------

TEST(EncodedList, ListsRoundTripAndEncodeAsLetters) {
    // Each byte becomes its high and low nibble as 'A' plus the nibble, and each line gets CRLF.
    // 'a' is 0x61, giving "GB"; CR is 0x0D, giving "AN"; LF is 0x0A, giving "AK". So "abc" encodes
    // as "GBGCGDANAK".
    struct Case {
        Lines list;
        std::string encoded; // checked when not empty
    } cases[] = {
        {{}, ""},
        {{"abc"}, "GBGCGDANAK"},
        {{""}, "ANAK"},
        {{"", "x", ""}, ""},
        {{"", ""}, ""},
        {{"京A12345", "用户名:", "  blanks  "}, ""},
        {{std::string("\0\xFF", 2)}, "AAPPANAK"},
    };
    for (const Case& c : cases) {
        std::string encoded = EncodeList(c.list);
        // An empty expected text is checked only for the empty list. For the other cases it means
        // that only the length, the letters and the round trip are checked.
        if (!c.encoded.empty() || c.list.empty()) {
            EXPECT_EQ(encoded, c.encoded);
        }
        std::size_t bytes = 0;
        for (const std::string& line : c.list)
            bytes += line.size() + 2;
        // Every line adds its bytes plus two for CRLF, and each byte takes two letters. So {"",
        // "x", ""} needs 2 * 7 = 14 letters.
        EXPECT_EQ(encoded.size(), 2 * bytes);
        EXPECT_EQ(encoded.find_first_not_of("ABCDEFGHIJKLMNOP"), std::string::npos) << encoded;
        EXPECT_EQ(Decoded(encoded), c.list) << encoded;
    }
}

// CR, LF and CRLF each end a line, and a final break adds no empty line. LF followed by CR counts
// as two breaks, which is why "a\n\rb" has an empty middle line.
TEST(EncodedList, DecodeSplitsAtEveryKindOfBreak) {
    struct Case {
        std::string text; // decoded text; encoded for the test
        Lines lines;
    } cases[] = {
        {"", {}},
        {"abc", {"abc"}}, // no final break
        {"a\rb\nc\r\n\r\nd", {"a", "b", "c", "", "d"}},
        {"a\n\rb", {"a", "", "b"}}, // LF CR is two breaks
        {"a\r", {"a"}},
        {"\n", {""}},
        {"\r\n\r\n", {"", ""}},
    };
    // A line that holds a break comes back as two lines, so lists round-trip only when their lines
    // are free of breaks.
    for (const Case& c : cases)
        EXPECT_EQ(Decoded(EncodeLetters(c.text)), c.lines) << EncodeLetters(c.text);

    // A line holding a break comes back as two lines.
    EXPECT_EQ(Decoded(EncodeList({"a\r\nb"})), (Lines{"a", "b"}));
}

// Each pair of characters, letters or not, gives (first * 16 + second - 1105) mod 256. Since 'A'
// is 65, 65 * 16 + 65 = 1105, so "AA" gives 0. An odd last character is dropped.
TEST(EncodedList, DecodeLettersAppliesTheFormulaToAnyCharacter) {
    struct Case {
        std::string letters;
        std::string bytes;
    } cases[] = {
        {"GBGCGD", "abc"},
        {"GBGCGDA", "abc"}, // odd trailing letter ignored
        {"A", ""},
        {"APPAPP", "\x0F\xF0\xFF"},
        {"aa", " "},                      // (97*16 + 97 - 1105) mod 256 = 32
        {std::string("\0\0", 2), "\xAF"}, // -1105 mod 256 = 175
        {"\xFF\xFF", "\x9E"},             // 3230 mod 256 = 158
        {"\xE4\xB8", "\xA7"},             // 228*16 + 184 - 1105 = 2727
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeLetters(c.letters), c.bytes) << c.letters;
}

// Random texts, mostly made of the letters that matter, must decode without faults into
// lines free of breaks, and a decoded list must survive another round trip.
TEST(EncodedList, RandomTextsDecodeSanely) {
    // The repeated A, N and K make the CR and LF pairs ("AN", "AK") common. Every third round uses
    // raw bytes instead.
    std::mt19937 rng(20240611);
    const std::string letters = "ABCDEFGHIJKLMNOPAAANAK";
    for (int round = 0; round < 4000; ++round) {
        std::string text(rng() % 120, '\0');
        bool anyByte = round % 3 == 0;
        for (char& c : text)
            c = anyByte ? static_cast<char>(rng()) : letters[rng() % letters.size()];
        // The output has half as many bytes as the input, rounded down.
        ASSERT_EQ(DecodeLetters(text).size(), text.size() / 2);
        Lines lines = Decoded(text);
        std::size_t total = 0;
        for (const std::string& line : lines) {
            ASSERT_EQ(line.find_first_of("\r\n"), std::string::npos);
            total += line.size();
        }
        // Breaks are removed, so the lines together hold at most the decoded byte count.
        ASSERT_LE(total, text.size() / 2);
        // Decoded lines hold no breaks, so re-encoding and decoding them must give the same list.
        ASSERT_EQ(Decoded(EncodeList(lines)), lines);
    }
}

// ---- Streams and variants ------------------------------------------------------------

TEST(StreamVariant, ByteArraysRoundTripAndOtherKindsGiveNoStream) {
    for (std::string_view bytes : {std::string_view(""), std::string_view("a\0b\xFF", 4)}) {
        MemoryStream in(bytes);
        // The stream is read from position 1, yet the byte array has the full size, so
        // StreamToByteArray copies the whole stream.
        in.seek(1);
        Variant v = StreamToByteArray(in);
        ASSERT_TRUE(v.isBytes());
        EXPECT_EQ(v.bytes().size(), bytes.size());
        std::optional<MemoryStream> out = ByteArrayToStream(v);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->view(), bytes);
        // The rebuilt stream is left positioned at its end.
        EXPECT_EQ(out->position(), bytes.size());
    }
    // Only byte-array variants convert. Empty, null, text, integer and array variants give no
    // stream.
    for (const Variant& v : {Variant(), Variant::null(), Variant("text"), Variant(7),
                             Variant(VariantArray{Variant(1), Variant(2)})})
        EXPECT_FALSE(ByteArrayToStream(v)) << KindName(v.kind());
}

// ---- Masks and FindFiles -------------------------------------------------------------

TEST(Masks, WildcardsIgnoreAsciiCaseAndMatchTheFullPath) {
    // Masks match the full path and ignore ASCII case. '*' covers any run, including '/'. '?' is
    // one UTF-8 character. "*.*" matches names without a dot, and an empty mask matches nothing.
    // The last case stacks many stars over a long run of 'a', where the missing final 'c' must
    // make the match fail.
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {
        {"/d/a.txt", "*.txt", true},
        {"/d/A.TXT", "*.txt", true},
        {"/d/a.txt", "*.ini", false},
        {"/d/noext", "*.*", true}, // as on Windows
        {"/d/noext", "*.", false},
        {"/d/sub/x.txt", "/d/*.txt", true}, // '*' crosses folders: the mask sees the path
        {"/d/中.txt", "/d/?.txt", true},    // '?' is one character, not one byte
        {"/d/中文.txt", "/d/?.txt", false},
        {"/d/中文.txt", "/d/??.TXT", true},
        {"/d/用户名.ini", "*户*", true},
        {"abc", "a*c", true},
        {"ab", "a*c", false},
        {"abc", "", false},
        {"", "*", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*a*c", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;

    // Splitting is at ';' only, so " *.ini" keeps its leading blank and then cannot match a path
    // starting with '/'. An empty mask list matches nothing.
    EXPECT_EQ(SplitMasks("*.txt; *.ini"), (Lines{"*.txt", " *.ini"})); // blanks stay
    EXPECT_TRUE(MatchesAnyMask("/d/x.txt", SplitMasks("*.ini;*.txt")));
    EXPECT_FALSE(MatchesAnyMask("/d/x.ini", SplitMasks("*.txt; *.ini")));
    EXPECT_FALSE(MatchesAnyMask("/d/x.ini", {}));
}

class FindFilesTest : public ::testing::Test {
protected:
    // The tree holds top-level files with and without an extension, an uppercase extension in
    // "sub", a file two folders down, an empty folder and a link to "sub".
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "findfilesXXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        root = pattern;
        for (const char* file : {"b.txt", "a.ini", "noext", "sub/c.TXT", "sub/deeper/d.txt"}) {
            fs::create_directories((fs::path(root) / file).parent_path());
            std::ofstream(fs::path(root) / file) << "x";
        }
        fs::create_directories(fs::path(root) / "empty");
        // The recursive results below hold no "link/..." paths, so the link is not descended into.
        // Without recursion it is listed as an entry.
        fs::create_directory_symlink(fs::path(root) / "sub", fs::path(root) / "link");
    }
    void TearDown() override { fs::remove_all(root); }

    Lines Under(const Lines& relative) const {
        Lines out;
        for (const std::string& r : relative)
            out.push_back(root + "/" + r);
        return out;
    }

    std::string root;
};

TEST_F(FindFilesTest, ListsMatchingEntriesInNameOrder) {
    struct Case {
        std::string folder;
        const char* masks;
        bool recursive;
        Lines expected; // relative to root
    } cases[] = {
        {root, "*.*", true, {"a.ini", "b.txt", "noext", "sub/c.TXT", "sub/deeper/d.txt"}},
        {root + "/", "*.txt", true, {"b.txt", "sub/c.TXT", "sub/deeper/d.txt"}},
        {root, "*.ini;*/deeper/*", true, {"a.ini", "sub/deeper/d.txt"}},
        // Without the flag sub-folders are entries like files; a linked folder too.
        {root, "*.*", false, {"a.ini", "b.txt", "empty", "link", "noext", "sub"}},
        {root + "/sub", "*.txt", false, {"sub/c.TXT"}},
        {root, "*.doc", true, {}},
    };
    for (const Case& c : cases) {
        Lines list{"kept"};
        FindFiles(c.folder, c.masks, list, c.recursive);
        Lines expected{"kept"};
        for (const std::string& p : Under(c.expected))
            expected.push_back(p);
        EXPECT_EQ(list, expected) << c.folder << " " << c.masks << " " << c.recursive;
    }
}

TEST_F(FindFilesTest, MissingFolderOrAFileLeavesTheListUnchanged) {
    // A missing folder, a plain file or an empty path adds nothing and raises no error.
    for (std::string folder : {root + "/missing", root + "/b.txt", std::string()}) {
        Lines list{"kept"};
        FindFiles(folder, "*.*", list, true);
        EXPECT_EQ(list, Lines{"kept"}) << folder;
    }
}

// ---- ReadStreamValue -----------------------------------------------------------------

TEST(ReadStreamValue, FindsTheFirstLineHoldingTheNameAndEquals) {
    MemoryStream stream(std::string_view("; Server=commented\r\n"
                                         "user=张三\n"
                                         "Port=211\r"
                                         "Empty=\r\n"
                                         "A=B NAME=x\r\n"
                                         "Server = spaced\r\n"
                                         "name=second"));
    // The position is set to 5 and checked afterwards, showing that the lookup reads from the
    // start and restores the position.
    stream.seek(5);
    struct Case {
        const char* name;
        const char* value;
    } cases[] = {
        {"server", "commented"}, // the name may stand anywhere in the line
        {"USER", "张三"},        {"port", "211"},
        {"empty", ""},           {"name", "B NAME=x"}, // text after the line's first "="
        {"missing", ""},         {"Serve", ""},        // "SERVE=" is not in "SERVER="
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadStreamValue(stream, c.name), c.value) << c.name;
    EXPECT_EQ(stream.position(), 5u);
    EXPECT_EQ(ReadStreamValue(MemoryStream(), "a"), "");
}

// ---- Scrambler -----------------------------------------------------------------------

TEST(Scrambler, XorCyclesTheKeyAndIsItsOwnInverse) {
    MemoryStream zeros(std::string_view("\0\0\0\0\0", 5));
    // XOR with zero bytes exposes the key cycling over the stream: 'a', 'b', 'a', 'b', 'a'.
    XorScramble(zeros, "ab");
    EXPECT_EQ(zeros.view(), "ababa");

    MemoryStream letter(std::string_view("A"));
    // 'A' (0x41) XOR blank (0x20) gives 'a' (0x61).
    XorScramble(letter, "");
    EXPECT_EQ(letter.view(), "a"); // an empty key acts as one blank

    const std::string original = "[DB]\r\nServer=10.0.0.1\r\n用户名=张三\r\n";
    // Scrambling twice with the same key restores the text, and each call leaves the position at 0
    // whatever it was before.
    for (std::string key : {std::string(), std::string("k"), DefaultConfigurationKey()}) {
        MemoryStream s(original);
        s.seek(3);
        XorScramble(s, key);
        EXPECT_NE(s.view(), original);
        EXPECT_EQ(s.position(), 0u);
        XorScramble(s, key);
        EXPECT_EQ(s.view(), original);
    }
}

TEST(Scrambler, MarkerRoundTrip) {
    const std::string original = "Server=10.0.0.1\r\n用户名=张三";
    MemoryStream s(original);
    EXPECT_FALSE(HasScrambleMarker(s));

    s.seek(4);
    // The marker adds four bytes, and the check for it reads from the start and then rewinds.
    EXPECT_TRUE(ScrambleWithMarker(s));
    EXPECT_EQ(s.size(), original.size() + 4);
    EXPECT_EQ(s.position(), 0u);
    s.seek(2);
    EXPECT_TRUE(HasScrambleMarker(s));
    EXPECT_EQ(s.position(), 0u);

    // The copy keeps the scrambled bytes, so it can be unscrambled with another key.
    MemoryStream other = s;
    EXPECT_TRUE(UnscrambleFile(s));
    EXPECT_EQ(s.view(), original);
    EXPECT_EQ(s.position(), 0u);

    // The key is a setting: another key gives other bytes.
    EXPECT_TRUE(UnscrambleFile(other, "another key"));
    EXPECT_NE(other.view(), original);

    MemoryStream custom(original);
    ScrambleWithMarker(custom, "another key");
    UnscrambleFile(custom, "another key");
    EXPECT_EQ(custom.view(), original);
}

TEST(Scrambler, StreamsShorterThanTheMarkerAreLeftAlone) {
    // Streams shorter than the four-byte marker have no marker, cannot be unscrambled and keep
    // their bytes, yet are still rewound to 0.
    for (std::size_t n = 0; n < 4; ++n) {
        const std::string bytes(n, 'x');
        MemoryStream s(bytes);
        s.seek(n);
        EXPECT_FALSE(HasScrambleMarker(s));
        EXPECT_FALSE(UnscrambleFile(s));
        EXPECT_EQ(s.view(), bytes);
        EXPECT_EQ(s.position(), 0u);
    }
}

// ---- Host ----------------------------------------------------------------------------

TEST(Host, ResolvesLocalhostAndRefusesAnInvalidName) {
    std::string address = "unchanged";
    // Success writes a dotted loopback address.
    ASSERT_TRUE(ResolveHostAddress("localhost", address));
    EXPECT_EQ(address.rfind("127.", 0), 0u) << address;

    address = "unchanged";
    // A name in the reserved ".invalid" domain never resolves, and failure must leave the output
    // string untouched.
    EXPECT_FALSE(ResolveHostAddress("no-such-host.invalid", address));
    EXPECT_EQ(address, "unchanged");
}

TEST(Host, ComputerNameAndLocalAddressHaveTheirForms) {
    // The computer name is a short name: not empty, at most 15 characters and without a domain
    // part.
    std::string name = GetComputerNameText();
    EXPECT_FALSE(name.empty());
    EXPECT_LE(name.size(), 15u);
    EXPECT_EQ(name.find('.'), std::string::npos);

    // The host name may not resolve on every machine; when it does the form is dotted.
    std::string local = GetLocalAddress();
    in_addr parsed{};
    // An empty result is allowed. Any other result must parse as an IPv4 address, where inet_pton
    // returns 1.
    if (!local.empty()) {
        EXPECT_EQ(::inet_pton(AF_INET, local.c_str(), &parsed), 1) << local;
    }
}

} // namespace
