/*
 * Keeps a settings file as a list of Line records, each holding its original text and line ending.
 * Every line is classified as blank, comment, section header, key or other. Lookups find a
 * section's line range with findSection, then search it with findKey, and names match without
 * regard to ASCII case. setValue edits or inserts single lines and leaves all other bytes alone,
 * so text() reproduces the file apart from that change. save writes through a temporary file and a
 * rename. WriteIni runs load, setValue and save under one process-wide mutex.
 */
#include "IniFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fleet {

namespace {

// The UTF-8 byte order mark. parse strips it, and text() writes it back when the file had it.
constexpr std::string_view Bom = "\xEF\xBB\xBF";
constexpr std::size_t npos = std::string::npos;

// Line breaks are not blanks, since parse has already split on them.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Only A..Z change, so the bytes of multibyte characters are compared exactly.
char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Names ignore ASCII case only; other bytes (Chinese names) must be equal.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != npos;
}

[[noreturn]] void ThrowErrno(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

// A missing file, or a missing folder on the path, reads as empty text. Any other failure to open
// or read throws std::system_error.
std::string ReadWholeFile(const std::string& path, bool& missing) {
    missing = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            missing = true;
            return {};
        }
        ThrowErrno(errno, "cannot read settings file " + path);
    }
    std::string data;
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried, not reported.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            ::close(fd);
            ThrowErrno(error, "cannot read settings file " + path);
        }
        if (n == 0) break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

// A crash at any moment leaves either the old file or the new one, never a mix.
void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    // When path is a symbolic link that realpath can resolve, the rename below replaces the file
    // it points to and the link stays.
    std::string target = path;
    struct stat st {};
    // Replace what a link points to, not the link itself.
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }

    std::filesystem::path parent = std::filesystem::path(target).parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
        if (ec) throw std::system_error(ec, "cannot create the folder of settings file " + path);
    }

    // Remembers an existing file's permission bits, so the fchmod below gives them to the
    // replacement. A new file gets 0666 less the umask.
    bool keepMode = ::stat(target.c_str(), &st) == 0;
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        // The temporary file sits next to the target so the rename stays on one filesystem. The
        // pid and counter keep names distinct, and O_EXCL never reuses an existing file. Attempts
        // 0..100 retry on EEXIST, and after that it throws.
        temp = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt > 100))
            ThrowErrno(errno, "cannot write settings file " + path);
    }

    // Closes and removes the temporary file and throws, so the target is never touched.
    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temp.c_str());
        ThrowErrno(error, "cannot write settings file " + path);
    };
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // write may store fewer bytes than asked, so the loop continues from where it stopped.
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(errno);
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (keepMode) ::fchmod(fd, st.st_mode & 07777);
    // The data is flushed to disk before the rename makes the name refer to it.
    if (::fsync(fd) != 0) fail(errno);
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        ThrowErrno(error, "cannot write settings file " + path);
    }
    // rename swaps the name over in one step. On failure the temporary file is removed and the old
    // file stays.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        ThrowErrno(error, "cannot write settings file " + path);
    }
    // Make the rename itself durable; a failure here loses nothing already written.
    std::string dir = parent.empty() ? std::string(".") : parent.string();
    // Errors from opening or syncing the folder are ignored.
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

// Read-modify-write of WriteIni is serialised inside the process.
std::mutex& WriteMutex() {
    static std::mutex m;
    return m;
}

} // namespace

// A missing file leaves an empty document whose path is still set, so save creates the file.
IniFile::IniFile(const std::string& path) {
    load(path);
}

void IniFile::load(const std::string& path) {
    bool missing = false;
    std::string data = ReadWholeFile(path, missing);
    // path_ is set only after the read succeeds, so a throw leaves the old path.
    parse(data);
    path_ = path;
}

void IniFile::parse(std::string_view text) {
    lines_.clear();
    bom_ = text.substr(0, Bom.size()) == Bom;
    if (bom_) text.remove_prefix(Bom.size());
    std::size_t start = 0;
    while (start < text.size()) {
        // A line ends at "\r\n", a lone "\r" or "\n". "a\r\nb" gives "a" with end "\r\n" and "b"
        // with an empty end. A final break adds no empty line.
        std::size_t brk = text.find_first_of("\r\n", start);
        Line line;
        if (brk == npos) {
            line.content = text.substr(start);
            start = text.size();
        } else {
            line.content = text.substr(start, brk - start);
            std::size_t len =
                (text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n') ? 2 : 1;
            line.eol = text.substr(brk, len);
            start = brk + len;
        }
        Classify(line);
        lines_.push_back(std::move(line));
    }
}

// Tests run in order, so a ';' line is a comment even if it holds '=', and "[a]=b" is a section
// named a. "[x=y" has no ']' and becomes a key named "[x".
void IniFile::Classify(Line& line) {
    std::string_view t = Trimmed(line.content);
    line.name.clear();
    line.value.clear();
    if (t.empty()) {
        line.kind = LineKind::Blank;
    } else if (t.front() == ';') {
        line.kind = LineKind::Comment;
    } else if (t.front() == '[' && t.rfind(']') != npos && t.rfind(']') > 0) {
        line.kind = LineKind::Section;
        // The name is the trimmed text between '[' and the last ']', so "[ Net ]" is named "Net".
        line.name = Trimmed(t.substr(1, t.rfind(']') - 1));
    } else if (std::size_t eq = t.find('='); eq != npos) {
        line.kind = LineKind::Key;
        line.name = Trimmed(t.substr(0, eq));
        // Only the first '=' splits, so "k = a=b" has name k and value "a=b".
        line.value = Trimmed(t.substr(eq + 1));
    } else {
        line.kind = LineKind::Other;
    }
}

IniFile::Line IniFile::MakeLine(std::string content, std::string eol) {
    Line line;
    line.content = std::move(content);
    line.eol = std::move(eol);
    Classify(line);
    return line;
}

std::string IniFile::text() const {
    std::string out;
    if (bom_) out += Bom;
    for (const Line& line : lines_) {
        out += line.content;
        out += line.eol;
    }
    return out;
}

// An empty section name means the lines before the first header, with header npos, and it is
// always found. Otherwise only the first matching header counts. The range ends at the next header
// of any name.
bool IniFile::findSection(std::string_view section, Range& range) const {
    section = Trimmed(section);
    std::size_t i = 0;
    if (section.empty()) {
        range.header = npos;
        range.begin = 0;
    } else {
        while (i < lines_.size() &&
               !(lines_[i].kind == LineKind::Section && SameName(lines_[i].name, section)))
            ++i;
        if (i == lines_.size()) return false;
        range.header = i;
        range.begin = ++i;
    }
    while (i < lines_.size() && lines_[i].kind != LineKind::Section)
        ++i;
    range.end = i;
    return true;
}

// The first matching key in the range wins, so later duplicates are never read or changed.
std::size_t IniFile::findKey(const Range& range, std::string_view key) const {
    key = Trimmed(key);
    for (std::size_t i = range.begin; i < range.end; ++i)
        if (lines_[i].kind == LineKind::Key && SameName(lines_[i].name, key)) return i;
    return npos;
}

// New lines reuse the first line ending in the file, or "\n" when no line has one.
std::string IniFile::lineBreak() const {
    for (const Line& line : lines_)
        if (!line.eol.empty()) return line.eol;
    return "\n";
}

std::string IniFile::value(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const {
    Range range{};
    if (!findSection(section, range)) return std::string(defaultValue);
    std::size_t i = findKey(range, key);
    return i == npos ? std::string(defaultValue) : lines_[i].value;
}

bool IniFile::contains(std::string_view section, std::string_view key) const {
    Range range{};
    return findSection(section, range) && findKey(range, key) != npos;
}

// Names are trimmed as lookups trim them. A key holding '=' or starting with ';' or '[' would be
// read back as something else, so it is refused.
void IniFile::setValue(std::string_view section, std::string_view key, std::string_view value) {
    section = Trimmed(section);
    key = Trimmed(key);
    if (HasLineBreak(section))
        throw std::invalid_argument("settings section name contains a line break");
    if (key.empty() || HasLineBreak(key) || key.find('=') != npos || key.front() == ';' ||
        key.front() == '[')
        throw std::invalid_argument("settings key name cannot be stored: \"" + std::string(key) +
                                    "\"");
    if (HasLineBreak(value)) throw std::invalid_argument("settings value contains a line break");

    Range range{};
    if (findSection(section, range)) {
        if (std::size_t i = findKey(range, key); i != npos) {
            // Keep the key's spelling and the spacing around "=" as the file has them.
            Line& line = lines_[i];
            // "Port = 80" keeps "Port = " and gets the new value after it, so the spelling and
            // spacing survive.
            std::size_t cut = line.content.find('=') + 1;
            while (cut < line.content.size() && IsBlank(line.content[cut]))
                ++cut;
            line.content.resize(cut);
            line.content += value;
            Classify(line);
            return;
        }
        // The new key goes after the section's last key, or right after its header when it has
        // none.
        std::size_t at = range.begin;
        for (std::size_t i = range.begin; i < range.end; ++i)
            if (lines_[i].kind == LineKind::Key) at = i + 1;
        std::string eol = lineBreak();
        // The line before may be the file's last line, which has no ending. Without one, the new
        // line would join it.
        if (at > 0 && lines_[at - 1].eol.empty()) lines_[at - 1].eol = eol;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at),
                      MakeLine(std::string(key) + "=" + std::string(value), eol));
        return;
    }

    // Only a named section can be missing, since the empty name always matches. The new section is
    // appended after a blank separator line.
    std::string eol = lineBreak();
    if (!lines_.empty()) {
        if (lines_.back().eol.empty()) lines_.back().eol = eol;
        if (lines_.back().kind != LineKind::Blank) lines_.push_back(MakeLine("", eol));
    }
    lines_.push_back(MakeLine("[" + std::string(section) + "]", eol));
    lines_.push_back(MakeLine(std::string(key) + "=" + std::string(value), eol));
}

// The empty name is listed first, once, when any key precedes the first header. Case-only
// duplicates keep their first spelling.
std::vector<std::string> IniFile::sectionNames() const {
    std::vector<std::string> names;
    auto add = [&names](const std::string& name) {
        for (const std::string& n : names)
            if (SameName(n, name)) return;
        names.push_back(name);
    };
    for (const Line& line : lines_) {
        if (line.kind == LineKind::Section) break;
        if (line.kind == LineKind::Key) {
            add(std::string());
            break;
        }
    }
    for (const Line& line : lines_)
        if (line.kind == LineKind::Section) add(line.name);
    return names;
}

// Keys are listed in the order they appear, and case-only repeats are left out.
std::vector<std::string> IniFile::keyNames(std::string_view section) const {
    std::vector<std::string> names;
    Range range{};
    if (!findSection(section, range)) return names;
    for (std::size_t i = range.begin; i < range.end; ++i) {
        if (lines_[i].kind != LineKind::Key) continue;
        bool seen = false;
        for (const std::string& n : names)
            seen = seen || SameName(n, lines_[i].name);
        if (!seen) names.push_back(lines_[i].name);
    }
    return names;
}

void IniFile::save() const {
    save(path_);
}

void IniFile::save(const std::string& path) const {
    // An empty path throws before anything is written.
    if (path.empty()) throw std::invalid_argument("settings file has no path");
    WriteFileAtomically(path, text());
}

// Reads and parses the whole file on every call.
std::string ReadIni(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view defaultValue) {
    return IniFile(path).value(section, key, defaultValue);
}

void WriteIni(const std::string& path, std::string_view section, std::string_view key,
              std::string_view value) {
    // The lock spans load to save, so two threads of this process cannot lose each other's change.
    // Other processes are not covered.
    std::lock_guard lock(WriteMutex());
    IniFile file(path);
    file.setValue(section, key, value);
    file.save();
}

} // namespace fleet
