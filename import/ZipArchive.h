#pragma once
// The members of a zip file (the container of an .xlsx workbook): stored or deflated
// entries, read through zlib. A small reader of our own: QuaZip exports the minizip symbols
// that libxlsxwriter (the client's export) bundles too, and one process cannot hold both.

#include <QByteArray>
#include <QHash>
#include <QString>

namespace fleet::import::detail {

class ZipArchive {
public:
    /// Reads the archive's directory; throws WorkbookError when the file is no zip file.
    explicit ZipArchive(const QString& path);
    /// The bytes of a member (names compared without regard to case); empty when the
    /// archive has no such member. Throws WorkbookError for a damaged member.
    QByteArray member(const QString& name) const;

private:
    struct Entry {
        quint16 method = 0;
        quint32 compressedSize = 0;
        quint32 size = 0;
        quint32 localOffset = 0;
    };
    QByteArray data_;
    QHash<QString, Entry> entries_;
};

} // namespace fleet::import::detail
