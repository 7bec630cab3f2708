/*
 * Loads a whole zip file into memory, finds its end-of-directory record and builds a table from
 * each central-directory entry's name to its method, sizes and local-header offset. member() looks
 * a name up in that table and checks the entry's local header. It then returns stored bytes as
 * they are, or inflates deflated bytes with zlib into a buffer of the declared size. Every
 * structural problem is thrown as a WorkbookError.
 */
#include "ZipArchive.h"

#include "Workbook.h"

#include <QFile>

#include <zlib.h>

namespace fleet::import::detail {

namespace {

/// A member larger than this is refused (a workbook of a fleet is far smaller).
constexpr quint32 kMaxMemberSize = 512u * 1024 * 1024;

// Little-endian reads, as the zip format stores its numbers; each caller first checks that the
// bytes at `at` exist.
quint32 Read32(const QByteArray& d, qsizetype at) {
    const auto* p = reinterpret_cast<const uchar*>(d.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
quint16 Read16(const QByteArray& d, qsizetype at) {
    const auto* p = reinterpret_cast<const uchar*>(d.constData() + at);
    return quint16(p[0] | p[1] << 8);
}

[[noreturn]] void NotAZip() {
    throw WorkbookError(QStringLiteral("不能读取 Excel 工作簿：文件不是 .xlsx 格式"));
}

} // namespace

ZipArchive::ZipArchive(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw WorkbookError(QStringLiteral("不能打开文件：%1").arg(file.errorString()));
    data_ = file.readAll();
    const qsizetype size = data_.size();
    // The end-of-directory record: 22 bytes and a comment of up to 64 KiB at the end.
    qsizetype end = -1;
    // Scans backwards from the last offset where the record can start. Example: a 100,000-byte
    // file is searched from offset 99,978 down to 34,443. A file shorter than 22 bytes is never
    // searched and is refused.
    for (qsizetype at = size - 22; at >= 0 && at >= size - 22 - 65535; --at)
        if (Read32(data_, at) == 0x06054b50) {
            end = at;
            break;
        }
    if (end < 0) NotAZip();
    // The total entry count and the directory's start offset, read from the record's fields at
    // offsets 10 and 16.
    const quint16 count = Read16(data_, end + 10);
    qsizetype at = Read32(data_, end + 16);
    for (int i = 0; i < count; ++i) {
        if (at + 46 > size || Read32(data_, at) != 0x02014b50) NotAZip();
        Entry e;
        e.method = Read16(data_, at + 10);
        e.compressedSize = Read32(data_, at + 20);
        e.size = Read32(data_, at + 24);
        const quint16 nameLength = Read16(data_, at + 28);
        const quint16 extra = Read16(data_, at + 30);
        const quint16 comment = Read16(data_, at + 32);
        e.localOffset = Read32(data_, at + 42);
        if (at + 46 + nameLength > size) NotAZip();
        const QString name = QString::fromUtf8(data_.constData() + at + 46, nameLength);
        // Keys are lower case, so lookups ignore case. Of two names that differ only in case, the
        // later entry replaces the earlier.
        entries_.insert(name.toLower(), e);
        // Steps over the fixed 46 bytes and the entry's three variable-length fields to reach the
        // next entry.
        at += 46 + nameLength + extra + comment;
    }
}

// An absent member and a stored member of zero length both return an empty array.
QByteArray ZipArchive::member(const QString& name) const {
    const auto it = entries_.constFind(name.toLower());
    if (it == entries_.constEnd()) return {};
    const Entry& e = *it;
    const auto damaged = [&name] {
        return WorkbookError(QStringLiteral("工作簿的“%1”已损坏").arg(name));
    };
    const qsizetype local = e.localOffset;
    if (local + 30 > data_.size() || Read32(data_, local) != 0x04034b50) throw damaged();
    // Data begins after the 30-byte local header and that header's own name and extra lengths.
    // These can differ from the central entry's lengths, so they are read here.
    const qsizetype start = local + 30 + Read16(data_, local + 26) + Read16(data_, local + 28);
    // The size cap is checked before the output buffer is allocated.
    if (start + qsizetype(e.compressedSize) > data_.size() || e.size > kMaxMemberSize)
        throw damaged();
    if (e.method == 0) return data_.mid(start, e.compressedSize);
    if (e.method != 8) throw damaged();
    QByteArray out(qsizetype(e.size), Qt::Uninitialized);
    z_stream z{};
    // Negative window bits select raw deflate with no zlib header, which is how zip entries store
    // deflated data.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw damaged();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data_.constData() + start));
    z.avail_in = e.compressedSize;
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = e.size;
    const int rc = inflate(&z, Z_FINISH);
    const uLong produced = z.total_out;
    inflateEnd(&z);
    // One call must end the stream and fill the buffer exactly. Data that inflates past the
    // declared size stops with the buffer full and no stream end, so it is refused.
    if (rc != Z_STREAM_END || produced != e.size) throw damaged();
    return out;
}

} // namespace fleet::import::detail
