/*
 * Gives named, typed access to the fixed-size byte images of records and moves those images in and
 * out of variants. A Record owns a zero-filled buffer of its layout's size, and every accessor
 * resolves the field name through the layout first. Text is stored as GBK: a String is a length
 * byte followed by up to N bytes, while Chars is NUL-padded within its width. Numbers are copied
 * as native little-endian bytes. The free functions copy whole images, and lists of images,
 * between raw memory, streams and variant byte arrays.
 */
#include "UnSetData.h"

#include "GbkCodec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace fleet {

namespace {

// Load and Store copy bytes in native order, so the wire format holds only on little-endian
// machines.
static_assert(std::endian::native == std::endian::little,
              "record images are little-endian; add byte swapping for this machine");

// Folds only ASCII 'a'..'z', so any byte outside that range, including GBK and UTF-8 bytes, must
// match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// memcpy is needed because many offsets are unaligned, such as a String at 5 right after a Boolean
// at 4, and a direct typed read could trap or break aliasing rules.
template <class T> T Load(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T> void Store(std::uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

} // namespace

// Skips Reserved spans, so they can never be read or written by name; when several entries match,
// the first in field order wins.
const FieldDef* RecordLayout::find(std::string_view fieldName) const {
    for (const FieldDef& f : fields)
        if (f.type != FieldType::Reserved && EqualsNoCase(f.name, fieldName)) return &f;
    return nullptr;
}

const RecordLayout* FindRecordLayout(std::string_view name) {
    for (const RecordLayout* layout : RecordCatalogue())
        if (EqualsNoCase(layout->name, name)) return layout;
    return nullptr;
}

// The image starts all zero, so every String reads as "" and every number as 0 until it is set.
Record::Record(const RecordLayout& layout) : layout_(&layout), image_(layout.size, 0) {}

void Record::clear() {
    std::fill(image_.begin(), image_.end(), std::uint8_t{0});
}

// An unknown name throws before any byte of the image is touched.
const FieldDef& Record::require(std::string_view field) const {
    const FieldDef* f = layout_->find(field);
    if (!f)
        throw std::out_of_range(std::string(layout_->name) + " has no field " + std::string(field));
    return *f;
}

void Record::setText(std::string_view field, std::string_view utf8) {
    setValue(require(field), Variant(utf8));
}

std::string Record::text(std::string_view field) const {
    return value(require(field)).toText();
}

void Record::setInt(std::string_view field, std::int64_t v) {
    setValue(require(field), Variant(v));
}

std::int64_t Record::toInt(std::string_view field) const {
    return value(require(field)).toInt();
}

void Record::setDouble(std::string_view field, double v) {
    setValue(require(field), Variant(v));
}

double Record::toDouble(std::string_view field) const {
    return value(require(field)).toDouble();
}

void Record::setBool(std::string_view field, bool v) {
    setValue(require(field), Variant(v));
}

bool Record::toBool(std::string_view field) const {
    return value(require(field)).toBool();
}

Variant Record::value(const FieldDef& f) const {
    const std::uint8_t* p = image_.data() + f.offset;
    switch (f.type) {
    // Example: a width-20 field whose length byte is 25 yields its 20 bytes only.
    case FieldType::String: {
        // A length byte beyond N (a foreign image) is read as N.
        std::size_t len = std::min<std::size_t>(p[0], f.width);
        return Variant(GbkToUtf8({reinterpret_cast<const char*>(p + 1), len}));
    }
    case FieldType::Chars: {
        const char* s = reinterpret_cast<const char*>(p);
        // A Chars field filled to its full width with no NUL is read as exactly width bytes.
        std::size_t len = strnlen(s, f.width);
        return Variant(GbkToUtf8({s, len}));
    }
    case FieldType::Int32:
        // Both integer widths are sign-extended to int64, so a stored -1 reads back as -1.
        return Variant(std::int64_t{Load<std::int32_t>(p)});
    case FieldType::Int16:
        return Variant(std::int64_t{Load<std::int16_t>(p)});
    case FieldType::Double:
        return Variant(Load<double>(p));
    case FieldType::Boolean:
        return Variant(p[0] != 0);
    case FieldType::Reserved:
        break;
    }
    return Variant();
}

void Record::setValue(const FieldDef& f, const Variant& v) {
    std::uint8_t* p = image_.data() + f.offset;
    switch (f.type) {
    case FieldType::String: {
        std::string gbk = Utf8ToGbk(v.toText());
        // Clearing width + 1 bytes wipes the length byte and every old byte, so a shorter text
        // leaves no tail of the previous one.
        std::size_t len = GbkCutLength(gbk, f.width);
        std::memset(p, 0, f.width + 1u);
        p[0] = static_cast<std::uint8_t>(len);
        std::memcpy(p + 1, gbk.data(), len);
        break;
    }
    case FieldType::Chars: {
        std::string gbk = Utf8ToGbk(v.toText());
        // Cuts at width - 1 so at least one NUL remains; a width of 0 stores nothing.
        std::size_t len = f.width ? GbkCutLength(gbk, f.width - 1u) : 0;
        std::memset(p, 0, f.width);
        std::memcpy(p, gbk.data(), len);
        break;
    }
    case FieldType::Int32:
        // The conversion keeps only the low 32 (or 16) bits, so 4294967297 is stored as 1.
        Store(p, static_cast<std::int32_t>(v.toInt()));
        break;
    case FieldType::Int16:
        Store(p, static_cast<std::int16_t>(v.toInt()));
        break;
    case FieldType::Double:
        Store(p, v.toDouble());
        break;
    case FieldType::Boolean:
        p[0] = v.toBool() ? 1 : 0;
        break;
    case FieldType::Reserved:
        break;
    }
}

void StreamToVariant(const MemoryStream& stream, Variant& out) {
    out = Variant(stream.bytes());
}

// Answers false and leaves the stream untouched when the variant is not a byte array.
bool VariantToStream(const Variant& in, MemoryStream& stream) {
    if (!in.isBytes()) return false;
    const ByteArray& b = in.bytes();
    stream.write(b.data(), b.size());
    return true;
}

int RecordToVariant(const void* record, std::size_t size, Variant& out) {
    // A null pointer is accepted only with size 0, which gives an empty byte array.
    if (!record && size) return 1;
    ByteArray bytes(size);
    if (size) std::memcpy(bytes.data(), record, size);
    out = Variant(std::move(bytes));
    return 0;
}

int RecordToVariant(const Record& record, Variant& out) {
    return RecordToVariant(record.data(), record.size(), out);
}

int VariantToRecord(const Variant& in, void* record, std::size_t size) {
    if (!in.isBytes() || (!record && size)) return 1;
    const ByteArray& b = in.bytes();
    // Copies min(size, array length) bytes. For example, a 100-byte array read into the 148-byte
    // TLoginRec leaves bytes 100..147 as they were.
    std::size_t n = std::min(size, b.size());
    if (n) std::memcpy(record, b.data(), n);
    return 0;
}

int VariantToRecord(const Variant& in, Record& record) {
    return VariantToRecord(in, record.data(), record.size());
}

Variant RecordsToVariant(std::span<const Record> rows) {
    VariantArray items;
    items.reserve(rows.size());
    // Each row becomes one byte-array element, keeping the order of rows.
    for (const Record& r : rows) {
        Variant v;
        RecordToVariant(r, v);
        items.push_back(std::move(v));
    }
    return Variant(std::move(items));
}

// Builds into a local vector so that rows is replaced only on success; one element that is not a
// byte array fails the whole call. Each element fills a fresh zeroed Record, so a short element
// leaves the tail zero.
int VariantToRecords(const Variant& in, const RecordLayout& layout, std::vector<Record>& rows) {
    if (!in.isArray()) return 1;
    std::vector<Record> result;
    result.reserve(in.array().size());
    for (const Variant& item : in.array()) {
        Record r(layout);
        if (VariantToRecord(item, r) == 1) return 1;
        result.push_back(std::move(r));
    }
    rows = std::move(result);
    return 0;
}

} // namespace fleet
