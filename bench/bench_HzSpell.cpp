#include "HzSpell.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

// 10,000 characters of GB2312 level 1 (0xB0A1..0xD7F9), stepping through the block so
// that lookups do not stay in one cache line.
std::string ChineseGbkText() {
    std::string text;
    text.reserve(20000);
    unsigned lead = 0xB0, trail = 0xA1;
    for (int i = 0; i < 10000; ++i) {
        text.push_back(static_cast<char>(lead));
        text.push_back(static_cast<char>(trail));
        trail += 7;
        if (trail > 0xFE) {
            trail = 0xA1 + (trail - 0xFF);
            lead = lead == 0xD6 ? 0xB0 : lead + 1;
        }
    }
    return text;
}

void BM_InitialsOfGbk(benchmark::State& state) {
    const std::string text = ChineseGbkText();
    for (auto _ : state)
        benchmark::DoNotOptimize(fleet::THzSpell::InitialsOfGbk(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_InitialsOfGbk);

// What an edit dialog does on every keystroke in a name field.
void BM_InitialsOfName(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(fleet::THzSpell::InitialsOf("北京市车辆管理处"));
}
BENCHMARK(BM_InitialsOfName);

} // namespace
