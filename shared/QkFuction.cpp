/*
 * Gathers helpers the programs share: a letter encoding for bytes and text lists, and file search
 * with ';'-separated wildcard masks. It also holds host name and IPv4 lookup, a repeating-key XOR
 * scrambler with a trailing marker, and lookup of "NAME=value" lines in a stream. File search
 * checks the folder, then SearchFolder lists, sorts and recurses, matching each path with
 * MatchesAnyMask. The scrambler functions leave the stream at its start.
 */
#include "QkFuction.h"

#include <algorithm>
#include <cstdio>

#include <arpa/inet.h>
#include <dirent.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fleet {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// Lines as a text list sees them: breaks are CR LF, CR or LF, and a break at the very
// end closes the last line instead of opening an empty one.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t brk = text.find_first_of("\r\n", start);
        if (brk == npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, brk - start));
        // A CR directly followed by LF is one break, and a lone CR or LF is one too, so "a\r\rb"
        // gives "a", "" and "b".
        bool crlf = text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n';
        start = brk + (crlf ? 2 : 1);
    }
    return lines;
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

std::string AsciiUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = AsciiUpper(c);
    return out;
}

// Index after the UTF-8 character that starts at i (one byte for stray bytes).
std::size_t NextChar(std::string_view s, std::size_t i) {
    // A lead byte of 0xC0 or more takes its continuation bytes with it, so a '?' in a mask
    // consumes a whole character; an ASCII byte or a stray continuation byte counts alone.
    unsigned char lead = static_cast<unsigned char>(s[i++]);
    if (lead >= 0xC0)
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            ++i;
    return i;
}

std::vector<std::string> Ipv4Addresses(const char* name) {
    std::vector<std::string> out;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &result) != 0) return out;
    for (addrinfo* p = result; p; p = p->ai_next) {
        if (p->ai_family != AF_INET || !p->ai_addr) continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(p->ai_addr);
        const auto* b = reinterpret_cast<const unsigned char*>(&in->sin_addr.s_addr);
        char text[16];
        std::snprintf(text, sizeof text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
        out.emplace_back(text);
    }
    ::freeaddrinfo(result);
    return out;
}

std::string HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

void SearchFolder(const std::string& folder, const std::vector<std::string>& masks,
                  std::vector<std::string>& list, bool recursive) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
    // Sorting gives the same listing order on every run, whatever order the directory returns.
    std::sort(names.begin(), names.end());

    for (const std::string& name : names) {
        std::string path = folder + name;
        struct stat st {};
        bool isLink = false;
        bool isDir = false;
        // lstat sees a link itself, and stat then follows it to learn whether it leads to a
        // folder; if lstat fails, the entry counts as a plain file.
        if (::lstat(path.c_str(), &st) == 0) {
            isLink = S_ISLNK(st.st_mode);
            isDir = isLink ? (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                           : S_ISDIR(st.st_mode);
        }
        if (recursive && isDir) {
            // Links to folders are neither followed nor listed, which keeps a link loop from
            // recursing without end; without recursion, folders are matched like files.
            if (!isLink) SearchFolder(path + "/", masks, list, recursive);
            continue;
        }
        // Masks are matched against the full path, so a mask such as "*.txt" covers the folder
        // part with its leading '*'.
        if (MatchesAnyMask(path, masks)) list.push_back(std::move(path));
    }
}

} // namespace

std::string EncodeLetters(std::string_view text) {
    std::string out;
    out.resize(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        // Each byte becomes two letters from 'A' to 'P', high nibble first: 0x5A gives "FK".
        out[2 * i] = static_cast<char>('A' + (b >> 4));
        out[2 * i + 1] = static_cast<char>('A' + (b & 15));
    }
    return out;
}

std::string DecodeLetters(std::string_view letters) {
    std::string out;
    // An odd trailing letter is dropped. The 1105 equals 'A'*16+'A' and undoes both offsets: "FK"
    // gives 70*16+75-1105 = 90 = 0x5A.
    out.resize(letters.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        unsigned c1 = static_cast<unsigned char>(letters[2 * i]);
        unsigned c2 = static_cast<unsigned char>(letters[2 * i + 1]);
        // Unsigned wrap-around is a multiple of 256, so the low byte is the mod-256 result.
        out[i] = static_cast<char>(static_cast<unsigned char>(c1 * 16u + c2 - 1105u));
    }
    return out;
}

std::string EncodeList(const std::vector<std::string>& list) {
    std::string joined;
    for (const std::string& line : list) {
        joined += line;
        // Every line, including the last, ends in CR LF; SplitLines treats that final break as
        // closing the last line, so {"a", ""} decodes back unchanged.
        joined += "\r\n";
    }
    return EncodeLetters(joined);
}

void DecodeList(std::vector<std::string>& list, std::string_view text) {
    list = SplitLines(DecodeLetters(text));
}

Variant StreamToByteArray(const MemoryStream& stream) {
    return Variant(ByteArray(stream.bytes()));
}

std::optional<MemoryStream> ByteArrayToStream(const Variant& value) {
    // Gives nothing for a value that holds no bytes; the position is left at the end, so further
    // writes append.
    if (!value.isBytes()) return std::nullopt;
    MemoryStream stream(value.bytes());
    stream.seek(stream.size());
    return stream;
}

std::vector<std::string> SplitMasks(std::string_view masks) {
    std::vector<std::string> out;
    for (;;) {
        std::size_t semi = masks.find(';');
        // An empty text gives one empty mask, and a trailing ';' adds an empty mask, which matches
        // only an empty name.
        out.emplace_back(masks.substr(0, semi));
        if (semi == npos) return out;
        masks.remove_prefix(semi + 1);
    }
}

bool MatchesMask(std::string_view name, std::string_view mask) {
    // "*.*" matches every name, even one with no dot; letters compare without regard to case, for
    // ASCII only.
    if (mask == "*.*") return true;
    // Greedy match remembering the last '*'; on a mismatch that '*' takes one more
    // character. Quadratic at worst, never exponential.
    std::size_t n = 0, m = 0;
    std::size_t starMask = npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = ++m;
            starName = n;
        } else if (m < mask.size() && mask[m] == '?') {
            ++m;
            n = NextChar(name, n);
        } else if (m < mask.size() && AsciiLower(mask[m]) == AsciiLower(name[n])) {
            ++m;
            ++n;
        } else if (starMask != npos) {
            // On a mismatch after a '*', the mask restarts after that '*', which then covers one
            // more character; for "ab.txt" against "*.txt", the '*' grows until it covers "ab".
            m = starMask;
            n = starName = NextChar(name, starName);
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

bool MatchesAnyMask(std::string_view name, const std::vector<std::string>& masks) {
    return std::any_of(masks.begin(), masks.end(),
                       [name](const std::string& mask) { return MatchesMask(name, mask); });
}

void FindFiles(std::string folder, std::string_view masks, std::vector<std::string>& list,
               bool recursive) {
    struct stat st {};
    // Does nothing unless folder is an existing directory; found paths are appended to list, which
    // is never cleared.
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    if (folder.back() != '/') folder += '/';
    SearchFolder(folder, SplitMasks(masks), list, recursive);
}

std::string GetLocalAddress() {
    std::string host = HostName();
    if (host.empty()) return {};
    std::vector<std::string> addresses = Ipv4Addresses(host.c_str());
    return addresses.empty() ? std::string() : addresses.back();
}

std::string GetComputerNameText() {
    std::string name = HostName();
    name = name.substr(0, name.find('.'));
    if (name.size() > 15) name.resize(15);
    return name;
}

bool ResolveHostAddress(const std::string& name, std::string& address) {
    std::vector<std::string> addresses = Ipv4Addresses(name.c_str());
    if (addresses.empty()) return false;
    address = addresses.front();
    return true;
}

void XorScramble(MemoryStream& stream, std::string_view key) {
    // An empty key becomes a single space. XOR with the same key undoes itself, so this one call
    // both scrambles and unscrambles.
    if (key.empty()) key = " ";
    std::size_t k = 0;
    for (std::uint8_t& b : stream.bytes()) {
        b ^= static_cast<std::uint8_t>(key[k]);
        if (++k == key.size()) k = 0;
    }
    stream.seek(0);
}

bool HasScrambleMarker(MemoryStream& stream) {
    const auto& bytes = stream.bytes();
    // True only when the stream ends with the marker bytes; the position returns to the start
    // whatever the answer.
    bool found = bytes.size() >= ScrambleMarker.size() &&
                 std::equal(ScrambleMarker.begin(), ScrambleMarker.end(),
                            bytes.end() - static_cast<std::ptrdiff_t>(ScrambleMarker.size()));
    stream.seek(0);
    return found;
}

bool ScrambleWithMarker(MemoryStream& stream, std::string_view key) {
    XorScramble(stream, key);
    stream.seek(stream.size());
    // The marker is appended after scrambling, so HasScrambleMarker can find it in plain form; the
    // result is always true.
    stream.write(ScrambleMarker.data(), ScrambleMarker.size());
    stream.seek(0);
    return true;
}

bool UnscrambleFile(MemoryStream& stream, std::string_view key) {
    if (stream.size() < ScrambleMarker.size()) {
        stream.seek(0);
        return false;
    }
    // The last marker-length bytes are cut without being compared, and the rest is XORed back.
    stream.truncate(stream.size() - ScrambleMarker.size());
    XorScramble(stream, key);
    return true;
}

std::string ReadStreamValue(const MemoryStream& stream, std::string_view name) {
    std::string needle = AsciiUpper(name) + "=";
    for (const std::string& line : SplitLines(stream.view()))
        if (AsciiUpper(line).find(needle) != npos) return line.substr(line.find('=') + 1);
    return {};
}

} // namespace fleet
