/*
 * Tests reading and writing INI files through ReadIni, WriteIni and the IniFile model. Lookups
 * ignore the case of section and key names, and the first duplicate wins. A write replaces or
 * inserts a single line and keeps the file's mode. Failures reach the caller as system_error
 * naming the path, or as invalid_argument for texts that cannot fit on one line. A seeded random
 * round checks that parsing gives back the exact bytes and that setValue touches no other value.
 * Each fixture test works in its own mkdtemp folder, which TearDown removes.
 */
#include "IniFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

using namespace fleet;
namespace fs = std::filesystem;

namespace {

// Gives each test a fresh folder, so cases never see each other's files.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "inifileXXXXXX").string();
        // mkdtemp rewrites the XXXXXX in the string's own buffer and returns null on failure,
        // which stops the test before dir is set.
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // Owner rights are added back before removal, and the error_code overloads keep a failed
        // cleanup from throwing out of TearDown.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }

    std::string Path(const std::string& relative) const { return (dir / relative).string(); }

    // Creates missing parent folders first, so cases can write into nested paths. Binary mode
    // keeps CR, LF and BOM bytes exactly as given.
    static void Put(const std::string& path, std::string_view bytes) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Reads the whole file in binary mode, so byte comparisons also see CRs and the BOM.
    static std::string Get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    fs::path dir;
};

TEST_F(IniFileTest, ReadsWindowsIniForm) {
    const std::string path = Path("Sysdata.ini");
    // The text mixes a BOM before the first section, CRLF and LF endings, a comment, a key
    // repeated in another case, an empty value, a line without '=', a section repeated in another
    // case, a bracketed name with blanks, and a last line with no break whose value holds '='.
    Put(path, "\xEF\xBB\xBF[用户名:]\r\n"
              "; Name=commented\r\n"
              "  Name = 张三 \r\n"
              "name=second\r\n"
              "Pwd=\r\n"
              "\r\n"
              "[DB]\n"
              "Server=10.0.0.1\n"
              "a line without equals\n"
              "[db]\n"
              "Server=second section\n"
              " [ Sp ace ] \n"
              "k=v=w");
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"用户名:", "name", "张三"}, // trimmed; the first of duplicate keys wins
        {"用户名:", "NAME", "张三"},
        {"用户名:", "pwd", ""}, // present and empty is not the default
        {"用户名:", "missing", "dflt"},
        {"db", "SERVER", "10.0.0.1"}, // the first section of a name wins
        {"DB", "a line without equals", "dflt"},
        {"Sp ace", "k", "v=w"},
        {"nosection", "k", "dflt"},
    };
    // Values are trimmed, and everything after a line's first '=' is the value, so "k=v=w" reads
    // "v=w". A line without '=' is no key, so it gives the default.
    for (const Case& c : cases)
        EXPECT_EQ(ReadIni(path, c.section, c.key, "dflt"), c.value) << c.section << "/" << c.key;

    IniFile file(path);
    // Names are listed once, in file order, with their first spelling: the later "[db]" and
    // "name=" are not listed again, and the BOM and comment lines add nothing.
    EXPECT_EQ(file.sectionNames(), (std::vector<std::string>{"用户名:", "DB", "Sp ace"}));
    EXPECT_EQ(file.keyNames("用户名:"), (std::vector<std::string>{"Name", "Pwd"}));

    // A missing file or folder gives the default instead of an error.
    EXPECT_EQ(ReadIni(Path("missing.ini"), "a", "b", "dflt"), "dflt");
    EXPECT_EQ(ReadIni(Path("no/folder/x.ini"), "a", "b", "dflt"), "dflt");
}

// A write changes one line (or adds one) and leaves every other byte as it was.
TEST_F(IniFileTest, WriteKeepsEveryOtherByte) {
    const std::string crlf = "\xEF\xBB\xBF; top comment\r\n"
                             "\r\n"
                             "[用户名:]\r\n"
                             "Name = 张三\r\n"
                             "; keep me\r\n"
                             "\r\n"
                             "[DB]\r\n"
                             "Server=1\r\n";
    // The cases show the write rules. An existing key keeps its spelling and spacing and gets only
    // a new value. A new key goes after the section's last key line, ahead of a comment. A new
    // section is appended after a blank line, using the file's line ending. A missing final break
    // is added. The empty section name means the lines before the first header. Old trailing
    // blanks go with the old value. With no file, the folders and the file are created with LF
    // endings.
    struct Case {
        std::optional<std::string> before; // none: no file yet
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    } cases[] = {
        {crlf, "用户名:", "NAME", "李四",
         "\xEF\xBB\xBF; top comment\r\n\r\n[用户名:]\r\nName = 李四\r\n; keep me\r\n\r\n"
         "[DB]\r\nServer=1\r\n"},
        {crlf, "用户名:", "Pwd", "x",
         "\xEF\xBB\xBF; top comment\r\n\r\n[用户名:]\r\nName = 张三\r\nPwd=x\r\n; keep me\r\n"
         "\r\n[DB]\r\nServer=1\r\n"},
        {crlf, "New", "k", "v", crlf + "\r\n[New]\r\nk=v\r\n"},
        {"[A]\nk=1", "B", "k", "2", "[A]\nk=1\n\n[B]\nk=2\n"},
        {"[A]\n[B]\nx=1\n", "a", "k", "v", "[A]\nk=v\n[B]\nx=1\n"},
        {"[A]\r\nk=old  \r\n", "A", "K", "", "[A]\r\nk=\r\n"},
        {"top=1\n[A]\n", "", "second", "2", "top=1\nsecond=2\n[A]\n"},
        {std::nullopt, "用户名:", "Name", "张三", "[用户名:]\nName=张三\n"},
    };
    for (const Case& c : cases) {
        // Each case starts with no case folder, so WriteIni itself must create "case/sub" when
        // there is no file yet.
        fs::remove_all(dir / "case");
        const std::string path = Path("case/sub/Config.ini");
        if (c.before) Put(path, *c.before);
        WriteIni(path, c.section, c.key, c.value);
        EXPECT_EQ(Get(path), c.after) << c.section << "/" << c.key;
        // Reading back uses the same case-insensitive lookup, so "NAME" finds the "Name" line that
        // was written.
        EXPECT_EQ(ReadIni(path, c.section, c.key, "dflt"), c.value);
        // The temporary file is gone after the rename.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "case/sub"), {}), 1);
    }
}

// The file is set to 0640 before the write, and the check shows the rewritten file keeps exactly
// those permission bits.
TEST_F(IniFileTest, WriteKeepsTheFileMode) {
    const std::string path = Path("ClientSet.ini");
    Put(path, "[A]\nk=1\n");
    ::chmod(path.c_str(), 0640);
    WriteIni(path, "A", "k", "2");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(IniFileTest, ErrorsReachTheCaller) {
    Put(Path("plain.txt"), "x");
    fs::create_directories(dir / "adir");
    // A path under a plain file and a path that is a folder must both fail, and the message must
    // contain the path.
    for (std::string path : {Path("plain.txt/x.ini"), Path("adir")}) {
        try {
            WriteIni(path, "A", "k", "v");
            ADD_FAILURE() << "no error writing " << path;
        } catch (const std::system_error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
    // Unlike a missing file, which gives the default, reading a folder throws.
    EXPECT_THROW(ReadIni(Path("adir"), "A", "k"), std::system_error);

    if (::geteuid() != 0) { // root writes anywhere
        fs::create_directories(dir / "locked");
        // The folder is readable and searchable but not writable, so no file can be created in it.
        fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_THROW(WriteIni(Path("locked/x.ini"), "A", "k", "v"), std::system_error);
    }

    // Texts that cannot live in one line are refused before anything is written.
    const std::string path = Path("args.ini");
    // A break in the value, '=' in the key, a CR in the section and a blank-only key are each
    // refused, and the last check shows that no file was created.
    EXPECT_THROW(WriteIni(path, "A", "k", "two\nlines"), std::invalid_argument);
    EXPECT_THROW(WriteIni(path, "A", "k=1", "v"), std::invalid_argument);
    EXPECT_THROW(WriteIni(path, "A\r", "k", "v"), std::invalid_argument);
    EXPECT_THROW(WriteIni(path, "A", " ", "v"), std::invalid_argument);
    EXPECT_FALSE(fs::exists(path));
}

// Random files: parsing keeps the bytes, and a write sets its value without changing
// any other value.
TEST(IniFileRandom, ArbitraryBytesParseAndWriteSanely) {
    // The pieces target parser edges: brackets, '=', ';', blanks and tabs, a lone CR, a BOM in
    // mid-text, bytes that are not valid UTF-8, NUL, and a ready-made header and key line.
    const std::vector<std::string> pieces = {
        "[",
        "]",
        "=",
        ";",
        " ",
        "\t",
        "\r",
        "\n",
        "\r\n",
        "s",
        "S",
        "k",
        "K",
        "v",
        "用",
        "\xEF\xBB\xBF",
        "\xE4",
        "\xFF",
        std::string(1, '\0'),
        "[s]",
        "k=",
    };
    // The fixed seed makes the 3000 rounds repeatable. Every fourth round uses raw random bytes
    // instead of the pieces.
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        std::size_t n = rng() % 40;
        for (std::size_t i = 0; i < n; ++i)
            text += round % 4 == 0 ? std::string(1, static_cast<char>(rng()))
                                   : pieces[rng() % pieces.size()];
        IniFile file;
        file.parse(text);
        // text() must give back the exact input, so the model keeps every byte, including lines it
        // cannot read as keys.
        ASSERT_EQ(file.text(), text);

        // Every readable value is recorded before the write, for comparison after the reparse.
        std::map<std::pair<std::string, std::string>, std::string> before;
        for (const std::string& section : file.sectionNames())
            for (const std::string& key : file.keyNames(section)) {
                ASSERT_TRUE(file.contains(section, key));
                before[{section, key}] = file.value(section, key);
            }

        // After setValue the text is parsed again. "s"/"k" must read "v", and every other pair
        // must be unchanged. Pairs spelled s/S and k/K are skipped because the case-insensitive
        // match makes them the target.
        file.setValue("s", "k", "v");
        IniFile reread;
        reread.parse(file.text());
        ASSERT_EQ(reread.value("s", "k", "#"), "v") << text;
        for (const auto& [name, value] : before) {
            bool target = (name.first == "s" || name.first == "S") &&
                          (name.second == "k" || name.second == "K");
            if (!target) {
                ASSERT_EQ(reread.value(name.first, name.second, "#"), value) << text;
            }
        }
    }
}

} // namespace
