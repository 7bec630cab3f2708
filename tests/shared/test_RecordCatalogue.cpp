// The record catalogue: every layout must be exactly the byte image that
// natural alignment produces from its field order, with the agreed size.

#include "UnSetData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

using namespace fleet;

namespace {

struct NameSize {
    const char* name;
    std::size_t size;
};

// Names and sizes of the wire contract, in catalogue order.
constexpr NameSize kCatalogue[] = {
    {"TLoginRec", 148},    {"TClientInfoRec", 104}, {"TRoleRec", 128},      {"TRoleAuthHead", 28},
    {"TRoleAuthItem", 42}, {"TCodeRec", 128},       {"TZYRec", 1336},       {"TSJRec", 5168},
    {"TCarRec", 1960},     {"TPPXHRec", 432},       {"TBXRec", 724},        {"TBXMXRec", 344},
    {"TDWRec", 740},       {"TSGRec", 6564},        {"TWXRec", 5584},       {"TWXMXRec", 416},
    {"TWFRec", 1072},      {"TBYRec", 920},         {"TZZRec", 656},        {"TWZRec", 712},
    {"TJYRec", 688},       {"TGFRec", 592},         {"TCCRec", 896},        {"TSCRec", 440},
    {"TZCRec", 568},       {"TYKZLRec", 440},       {"TYKCZRec", 384},      {"TJZNJRec", 392},
    {"TNoteRec", 1192},    {"TFileRec", 268},       {"TPwdRec", 223},       {"TWXXMRec", 408},
    {"TSendSetRec", 452},  {"TLCXDRec", 280},       {"TLCXDQZRec", 248},    {"TCLSPQZRec", 4048},
    {"TCLSQRec", 2240},    {"TFlowRec", 584},       {"TCLSQPCSCRec", 3952}, {"TCLPCRec", 1992},
    {"TSysSetRec", 18},
};

// Rounds n up to the next multiple of align, which must be nonzero. For example, n = 13 and align
// = 8 give (13 + 7) / 8 * 8 = 16, while n = 16 stays 16.
constexpr std::size_t RoundUp(std::size_t n, std::size_t align) {
    return (n + align - 1) / align * align;
}

// Each byte goes through unsigned char before std::toupper, because passing a negative char (any
// GBK or UTF-8 byte above 0x7F) to it is undefined. In the default C locale those high bytes come
// back unchanged, so only ASCII letters change case.
std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// This is the lower-case twin of Upper, with the same unsigned char cast. The tests use it to
// check that lookups by record or field name ignore case.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Builds a failure label of the form "Record.Field @offset". Reserved spans have no name, so they
// show as "<reserved>" instead of an empty name.
std::string Where(const RecordLayout& layout, const FieldDef& f) {
    return std::string(layout.name) + "." + (f.name.empty() ? "<reserved>" : std::string(f.name)) +
           " @" + std::to_string(f.offset);
}

} // namespace

// The catalogue is compared to kCatalogue entry by entry, so both the order and the count must
// match. Lookup must give back the catalogue's own object for both the exact and the lower-cased
// name, and nullptr for an unknown one.
TEST(RecordCatalogue, HoldsEveryRecordWithItsSizeInOrder) {
    auto all = RecordCatalogue();
    // The count check is an ASSERT so that the loop below never indexes past the end of either
    // array when the counts differ.
    ASSERT_EQ(all.size(), std::size(kCatalogue));
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i]->name, kCatalogue[i].name) << "entry " << i;
        EXPECT_EQ(all[i]->size, kCatalogue[i].size) << kCatalogue[i].name;
        // This compares pointers, so FindRecordLayout must return the very layout object held in
        // the catalogue.
        EXPECT_EQ(FindRecordLayout(kCatalogue[i].name), all[i]) << kCatalogue[i].name;
        EXPECT_EQ(FindRecordLayout(Lower(kCatalogue[i].name)), all[i]) << kCatalogue[i].name;
    }
    EXPECT_EQ(FindRecordLayout("TNoSuchRec"), nullptr);
}

// Each field must sit where natural alignment puts it after the previous one;
// the size is the end rounded up to the widest alignment, unless a trailing
// reserved span already fills the record.
TEST(RecordCatalogue, EveryLayoutFollowsNaturalAlignment) {
    for (const RecordLayout* layout : RecordCatalogue()) {
        ASSERT_FALSE(layout->fields.empty()) << layout->name;
        // end holds the furthest byte any field reaches so far, not just where the last field
        // ends, because it is raised with std::max.
        std::size_t end = 0;
        // maxAlign starts at 1, so a record made only of byte-aligned fields needs no rounding.
        // Fields ending at 13 give size 13 with maxAlign 1, but size 16 with maxAlign 4.
        std::size_t maxAlign = 1;
        for (const FieldDef& f : layout->fields) {
            const std::string where = Where(*layout, f);
            // Only String, Chars and Reserved carry a width. A String width must stay within
            // 1..255, which a single length byte can count. Every other type must leave width at
            // 0, since its size follows from its type.
            switch (f.type) {
            case FieldType::String:
                EXPECT_TRUE(f.width >= 1 && f.width <= 255) << where << " width " << f.width;
                break;
            case FieldType::Chars:
            case FieldType::Reserved:
                EXPECT_GE(f.width, 1) << where;
                break;
            default:
                EXPECT_EQ(f.width, 0) << where;
            }
            // The offset must be the previous end rounded up to this field's alignment. For
            // example, after a field ending at 13, an 8-aligned field must start at 16, while a
            // byte-aligned string starts right at 13. Any gap or overlap fails here.
            EXPECT_EQ(f.offset, RoundUp(end, f.alignment()))
                << where << ": previous field ends at " << end;
            // No field may reach past the declared record size.
            EXPECT_LE(f.offset + f.byteSize(), layout->size) << where << " runs past the record";
            end = std::max<std::size_t>(end, f.offset + f.byteSize());
            // maxAlign ends up as the widest alignment of any field, which sets the record's final
            // padding.
            maxAlign = std::max(maxAlign, f.alignment());
        }
        const FieldDef& last = layout->fields.back();
        // A trailing reserved span that ends exactly at the size is accepted even when the size is
        // not a multiple of maxAlign.
        const bool reservedTail = last.type == FieldType::Reserved && end == layout->size;
        EXPECT_TRUE(reservedTail || layout->size == RoundUp(end, maxAlign))
            << layout->name << ": fields end at " << end << ", alignment " << maxAlign << ", size "
            << layout->size;
    }
}

// Per record, every named field must be unique without regard to case, and find must return the
// field itself under any spelling.
TEST(RecordCatalogue, FieldNamesAreUniqueAndFoundWithoutRegardToCase) {
    for (const RecordLayout* layout : RecordCatalogue()) {
        // Names are stored upper-cased, so "Remark" and "REMARK" in the same record count as a
        // duplicate.
        std::set<std::string> seen;
        for (const FieldDef& f : layout->fields) {
            const std::string where = Where(*layout, f);
            // Reserved spans must be unnamed and are left out of the lookup checks.
            if (f.type == FieldType::Reserved) {
                EXPECT_TRUE(f.name.empty()) << where << " reserved spans carry no name";
                continue;
            }
            ASSERT_FALSE(f.name.empty()) << where;
            EXPECT_TRUE(seen.insert(Upper(f.name)).second) << where << " duplicate name";
            // This compares addresses, so find must return the FieldDef stored in the layout,
            // whether the name is given as stored, upper-cased or lower-cased.
            EXPECT_EQ(layout->find(f.name), &f) << where;
            EXPECT_EQ(layout->find(Upper(f.name)), &f) << where;
            EXPECT_EQ(layout->find(Lower(f.name)), &f) << where;
        }
        // Reserved spans do have empty names, yet find("") must still return nullptr rather than
        // match one of them.
        EXPECT_EQ(layout->find(""), nullptr) << layout->name;
        EXPECT_EQ(layout->find("NoSuchField"), nullptr) << layout->name;
    }
}

// Offsets deep inside the long records, where one mistyped width would shift
// everything after it without breaking the alignment rule.
TEST(RecordCatalogue, SpotOffsetsOfLongRecords) {
    // Each spot gives the type, offset and width expected for one named field of one record.
    struct Spot {
        const RecordLayout* layout;
        const char* field;
        FieldType type;
        std::uint16_t offset;
        std::uint16_t width;
    };
    using enum FieldType;
    const Spot spots[] = {
        {&TCarRec, "GMJG", String, 1296, 20},
        {&TCarRec, "SPDT", String, 1485, 20},
        {&TCarRec, "WKCC", String, 1708, 50},
        {&TCarRec, "Remark", String, 1759, 200},
        {&TSJRec, "CYZDt", Double, 144, 0},
        {&TSJRec, "JSZDt", Double, 152, 0},
        {&TSJRec, "YB", String, 467, 10},
        {&TSJRec, "GZJL", Chars, 963, 4000},
        {&TSJRec, "Remark", String, 4963, 200},
        {&TZYRec, "Remark", String, 1132, 200},
        {&TPPXHRec, "PRid", String, 26, 121},
        {&TWXXMRec, "Remark", String, 401, 6},
        {&TCLPCRec, "YCRemark", Chars, 1388, 501},
        {&TCLPCRec, "SCZCJE", Double, 1936, 0},
        {&TCLPCRec, "SCR", String, 1952, 20},
        {&TCLPCRec, "SCDT", Double, 1976, 0},
        {&TCLSQPCSCRec, "SCRemark", Chars, 640, 501},
        {&TCCRec, "CCLC", Double, 680, 0},
        {&TSGRec, "SGMS", Chars, 758, 5001},
        {&TSGRec, "Remark", String, 6362, 200},
        {&TWXRec, "GZMS", Chars, 376, 5001},
        {&TWXRec, "ItemCount", Int32, 5580, 0},
        {&TBXRec, "ItemCount", Int32, 720, 0},
        {&TYKZLRec, "ZT", Int16, 232, 0},
        {&TLCXDRec, "Remark", String, 46, 233},
        {&TSysSetRec, "SysRefresh", Int16, 14, 0},
    };
    // A missing field stops the test with ASSERT before it is dereferenced. The spelling check
    // matters because find ignores case, so a field stored with different casing would still be
    // found.
    for (const Spot& s : spots) {
        const std::string where = std::string(s.layout->name) + "." + s.field;
        const FieldDef* f = s.layout->find(s.field);
        ASSERT_NE(f, nullptr) << where;
        EXPECT_EQ(f->name, s.field) << where << " spelling";
        EXPECT_EQ(f->type, s.type) << where;
        EXPECT_EQ(f->offset, s.offset) << where;
        EXPECT_EQ(f->width, s.width) << where;
    }
}
