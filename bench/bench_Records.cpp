// Pack + unpack round trips of the two records the client sends most, and the
// cost of filling one from texts.

#include "UnSetData.h"

#include <benchmark/benchmark.h>

using namespace fleet;

namespace {

// Gives each String or Chars field the same text and every other field except Reserved the value
// 1, so every field the layout declares carries data when it is packed.
Record Filled(const RecordLayout& layout) {
    Record rec(layout);
    for (const FieldDef& f : layout.fields) {
        switch (f.type) {
        case FieldType::String:
        case FieldType::Chars:
            rec.setValue(f, Variant("京A12345 车辆管理"));
            break;
        case FieldType::Reserved:
            break;
        default:
            rec.setValue(f, Variant(1));
        }
    }
    return rec;
}

// `rec` and `back` are built once, outside the loop, so each iteration times only the pack and the
// unpack; the throughput counts layout.size bytes for each round trip.
void RoundTrip(benchmark::State& state, const RecordLayout& layout) {
    Record rec = Filled(layout);
    Record back(layout);
    for (auto _ : state) {
        Variant packed;
        RecordToVariant(rec, packed);
        VariantToRecord(packed, back);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * layout.size));
}

// Unlike RoundTrip, this times building a Record and writing every field, with the record
// constructed anew on each iteration.
void Fill(benchmark::State& state, const RecordLayout& layout) {
    for (auto _ : state) {
        Record rec = Filled(layout);
        benchmark::DoNotOptimize(rec.data());
    }
}

} // namespace

// BENCHMARK_CAPTURE passes the layout as the extra argument and names each case after it, for
// example RoundTrip/TSJRec.
BENCHMARK_CAPTURE(RoundTrip, TSJRec, TSJRec);
BENCHMARK_CAPTURE(RoundTrip, TJYRec, TJYRec);
BENCHMARK_CAPTURE(Fill, TSJRec, TSJRec);
BENCHMARK_CAPTURE(Fill, TJYRec, TJYRec);
