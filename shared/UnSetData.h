#pragma once
// Operation records: fixed byte images (little-endian, natural alignment) that
// carry every write between client and server. Each layout is declared once as
// data (RecordCatalogue.cpp); packing, unpacking, field access, the server's
// parameter binding and the tests are all driven from those tables.

#include "MemoryStream.h"
#include "Variant.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fleet {

enum class FieldType : std::uint8_t {
    String,   // string[N]: length byte, then N bytes of GBK text (N + 1 bytes)
    Chars,    // char[N]: GBK text ended by a zero byte, at most N - 1 bytes of text
    Int32,    // signed, little-endian
    Int16,    // signed, little-endian
    Double,   // IEEE binary64, little-endian; dates as day numbers
    Boolean,  // 0 / 1
    Reserved, // unnamed bytes the layout keeps zero
};

struct FieldDef {
    std::string_view name;
    FieldType type;
    std::uint16_t offset;
    std::uint16_t width; // N of string[N] / char[N]; byte count of Reserved; 0 otherwise

    constexpr std::size_t byteSize() const {
        switch (type) {
        case FieldType::String:
            return width + 1u;
        case FieldType::Chars:
        case FieldType::Reserved:
            return width;
        case FieldType::Int32:
            return 4;
        case FieldType::Int16:
            return 2;
        case FieldType::Double:
            return 8;
        case FieldType::Boolean:
            return 1;
        }
        return 0;
    }
    constexpr std::size_t alignment() const {
        switch (type) {
        case FieldType::Int32:
            return 4;
        case FieldType::Int16:
            return 2;
        case FieldType::Double:
            return 8;
        default:
            return 1;
        }
    }
};

struct RecordLayout {
    std::string_view name;
    std::size_t size;
    std::span<const FieldDef> fields;

    // Case-insensitive lookup; nullptr when the layout has no such field.
    const FieldDef* find(std::string_view fieldName) const;
};

// The catalogue: every record type that crosses the wire.
extern const RecordLayout TLoginRec, TClientInfoRec, TRoleRec, TRoleAuthHead, TRoleAuthItem,
    TCodeRec, TZYRec, TSJRec, TCarRec, TPPXHRec, TBXRec, TBXMXRec, TDWRec, TSGRec, TWXRec, TWXMXRec,
    TWFRec, TBYRec, TZZRec, TWZRec, TJYRec, TGFRec, TCCRec, TSCRec, TZCRec, TYKZLRec, TYKCZRec,
    TJZNJRec, TNoteRec, TFileRec, TPwdRec, TWXXMRec, TSendSetRec, TLCXDRec, TLCXDQZRec, TCLSPQZRec,
    TCLSQRec, TFlowRec, TCLSQPCSCRec, TCLPCRec, TSysSetRec;

std::span<const RecordLayout* const> RecordCatalogue();
const RecordLayout* FindRecordLayout(std::string_view name);

// One record: a zero-filled image of its layout with typed access by field name.
// Unknown field names are programming errors and throw std::out_of_range.
class Record {
public:
    explicit Record(const RecordLayout& layout);

    const RecordLayout& layout() const { return *layout_; }
    std::size_t size() const { return image_.size(); }
    std::uint8_t* data() { return image_.data(); }
    const std::uint8_t* data() const { return image_.data(); }
    const std::vector<std::uint8_t>& image() const { return image_; }
    void clear();

    // Texts are UTF-8 here and GBK in the image, cut at a character boundary:
    // string[N] keeps at most N bytes, char[N] at most N - 1.
    void setText(std::string_view field, std::string_view utf8);
    std::string text(std::string_view field) const;
    void setInt(std::string_view field, std::int64_t value); // Int32, Int16, Boolean
    std::int64_t toInt(std::string_view field) const;
    void setDouble(std::string_view field, double value);
    double toDouble(std::string_view field) const;
    void setBool(std::string_view field, bool value);
    bool toBool(std::string_view field) const;

    // Generic access by the field's kind: text, integer, double or boolean.
    Variant value(const FieldDef& field) const;
    void setValue(const FieldDef& field, const Variant& value);
    Variant value(std::string_view field) const { return value(require(field)); }
    void setValue(std::string_view field, const Variant& v) { setValue(require(field), v); }

    const FieldDef& require(std::string_view field) const;

private:
    const RecordLayout* layout_;
    std::vector<std::uint8_t> image_;
};

// The two base routines of the byte-array variant.
void StreamToVariant(const MemoryStream& stream, Variant& out);
// Appends the array's bytes at the stream's position; false (stream untouched)
// when the variant is not a byte array.
bool VariantToStream(const Variant& in, MemoryStream& stream);

// Pack: 0 on success, 1 on failure (the caller's variant is then left as it was).
int RecordToVariant(const void* record, std::size_t size, Variant& out);
int RecordToVariant(const Record& record, Variant& out);
// Unpack: copies up to size bytes from the start of the array; a shorter array
// leaves the rest of the record as it was. 1 (record untouched) when the variant
// is not a byte array.
int VariantToRecord(const Variant& in, void* record, std::size_t size);
int VariantToRecord(const Variant& in, Record& record);

// Detail rows: a variant array with one packed record per element.
Variant RecordsToVariant(std::span<const Record> rows);
// 1 when the variant is not an array or an element is not a byte array.
int VariantToRecords(const Variant& in, const RecordLayout& layout, std::vector<Record>& rows);

} // namespace fleet
