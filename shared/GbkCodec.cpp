#include "GbkCodec.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace fleet {

namespace {

// One converter per thread and direction: iconv_open is far too slow per call
// and an iconv_t must not be shared between threads.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts, calling onBad for each input position iconv rejects; onBad
    // appends a replacement and answers how many input bytes to skip.
    template <class OnBad> std::string run(std::string_view in, OnBad onBad) {
        std::string out;
        out.reserve(in.size() * 2 + 4);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char buf[1024];
        while (srcLeft > 0) {
            char* dst = buf;
            std::size_t dstLeft = sizeof buf;
            std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf, static_cast<std::size_t>(dst - buf));
            if (r == static_cast<std::size_t>(-1)) {
                if (errno == E2BIG) continue;
                // EILSEQ or EINVAL (truncated sequence at the end)
                std::size_t skip = onBad(std::string_view(src, srcLeft), out);
                if (skip == 0 || skip > srcLeft) skip = 1;
                src += skip;
                srcLeft -= skip;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

private:
    iconv_t cd_;
};

bool IsAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

std::size_t Utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

} // namespace

std::string Utf8ToGbk(std::string_view utf8) {
    if (IsAscii(utf8)) return std::string(utf8);
    thread_local Converter conv("GBK", "UTF-8");
    return conv.run(utf8, [](std::string_view rest, std::string& out) {
        out.push_back('?');
        std::size_t n = Utf8SequenceLength(static_cast<unsigned char>(rest.front()));
        // Skip a whole unmappable character, but only one byte of a broken one.
        for (std::size_t i = 1; i < n; ++i)
            if (i >= rest.size() || (static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80)
                return std::size_t{1};
        return n;
    });
}

std::string GbkToUtf8(std::string_view gbk) {
    if (IsAscii(gbk)) return std::string(gbk);
    thread_local Converter conv("UTF-8", "GBK");
    return conv.run(gbk, [](std::string_view rest, std::string& out) {
        out.append("\xEF\xBF\xBD");
        unsigned char lead = static_cast<unsigned char>(rest.front());
        // A lead byte with a valid trail byte is one unknown character.
        if (lead >= 0x81 && lead <= 0xFE && rest.size() >= 2) {
            unsigned char trail = static_cast<unsigned char>(rest[1]);
            if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) return std::size_t{2};
        }
        return std::size_t{1};
    });
}

std::size_t GbkCutLength(std::string_view gbk, std::size_t maxBytes) {
    std::size_t i = 0;
    while (i < gbk.size()) {
        unsigned char c = static_cast<unsigned char>(gbk[i]);
        std::size_t n = (c >= 0x81 && c <= 0xFE && i + 1 < gbk.size()) ? 2 : 1;
        if (i + n > maxBytes) break;
        i += n;
    }
    return i;
}

} // namespace fleet
