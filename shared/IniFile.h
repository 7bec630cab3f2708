#pragma once
// Settings files in Windows INI form ("[section]", "key=value", ";" comments), UTF-8 with or
// without a byte-order mark. Section and key names compare without regard to ASCII case, so
// Chinese names such as "用户名:" compare byte for byte. Writing rewrites only the line that
// changes and keeps every other byte of the file, and replaces the file atomically.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fleet {

/// One settings file held in memory as its original lines. Lookups follow the Windows
/// rules: the first section of a name counts, and within it the first key of a name.
/// Keys that stand before any section header belong to the section with the empty name.
class IniFile {
public:
    IniFile() = default;
    /// Loads the file; see load().
    explicit IniFile(const std::string& path);

    /// Reads the file at path and remembers the path for save(). A missing file (or a
    /// missing folder on the way) gives an empty file; any other error throws
    /// std::system_error naming the path.
    void load(const std::string& path);
    /// Replaces the content by the given bytes (any bytes; nothing is rejected).
    void parse(std::string_view text);
    /// The file's bytes as save() would write them.
    std::string text() const;
    const std::string& path() const { return path_; }

    /// The trimmed text after the first "=" of the key's line; defaultValue when the
    /// section or key is missing. A key present with an empty value gives "".
    std::string value(std::string_view section, std::string_view key,
                      std::string_view defaultValue = {}) const;
    bool contains(std::string_view section, std::string_view key) const;
    /// Sets the value: rewrites the key's line, or adds "key=value" after the last key of
    /// the section, or adds the section at the end of the file. Throws
    /// std::invalid_argument for names or values that cannot be stored in a line (line
    /// breaks, "=" in a key, an empty key).
    void setValue(std::string_view section, std::string_view key, std::string_view value);

    /// Section names in file order, each name once.
    std::vector<std::string> sectionNames() const;
    /// Key names of the section in file order, each name once.
    std::vector<std::string> keyNames(std::string_view section) const;

    /// Writes to the loaded path / to the given path: temporary file beside it, flushed,
    /// then renamed over the old one; missing folders are created. Errors throw
    /// std::system_error naming the path.
    void save() const;
    void save(const std::string& path) const;

private:
    enum class LineKind : unsigned char { Other, Blank, Comment, Section, Key };
    struct Line {
        std::string content; // without the line break
        std::string eol;     // "\r\n", "\n", "\r" or "" (last line)
        LineKind kind = LineKind::Other;
        std::string name;  // section or key name, trimmed
        std::string value; // key value, trimmed
    };
    struct Range {
        std::size_t header; // index of the section header; npos for the unnamed top
        std::size_t begin;  // first line after the header
        std::size_t end;    // next section header or the end
    };

    static void Classify(Line& line);
    static Line MakeLine(std::string content, std::string eol);
    bool findSection(std::string_view section, Range& range) const;
    std::size_t findKey(const Range& range, std::string_view key) const;
    std::string lineBreak() const;

    std::string path_;
    bool bom_ = false;
    std::vector<Line> lines_;
};

/// Value of key in section of the settings file at path; defaultValue when the file,
/// section or key is missing. Read errors other than a missing file throw.
std::string ReadIni(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view defaultValue = {});

/// Writes one value into the settings file at path, creating the folder, file, section or
/// key as needed. Errors (for example no write permission) throw std::system_error.
void WriteIni(const std::string& path, std::string_view section, std::string_view key,
              std::string_view value);

} // namespace fleet
