// Unpacking arbitrary bytes into every record layout and reading every field
// must never crash or read outside the record.

#include "UnSetData.h"

#include <cstddef>
#include <cstdint>

using namespace fleet;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Variant input(ByteArray(data, data + size));
    for (const RecordLayout* layout : RecordCatalogue()) {
        Record rec(*layout);
        if (VariantToRecord(input, rec) != 0) __builtin_trap();
        for (const FieldDef& f : layout->fields)
            if (f.type != FieldType::Reserved) (void)rec.value(f);
    }
    // The same bytes as detail rows: split into elements at every zero byte.
    VariantArray rows;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i)
        if (i == size || data[i] == 0) {
            rows.push_back(Variant(ByteArray(data + start, data + i)));
            start = i + 1;
        }
    std::vector<Record> out;
    (void)VariantToRecords(Variant(std::move(rows)), TLoginRec, out);
    return 0;
}
