// Cost of the password digest at login and of its two halves.
#include "Des.h"
#include "Keys.h"
#include "MD5.h"
#include "PasswordDigest.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The whole digest of an 8-character password, which is the DES half followed by the MD5 half
// timed below.
void BM_PasswordDigest8(benchmark::State& state) {
    const std::string password = "Fleet#24";
    for (auto _ : state)
        benchmark::DoNotOptimize(fleet::PasswordDigest(password));
}
BENCHMARK(BM_PasswordDigest8);

// The DES half alone, with the key from DefaultPasswordKey and the same 8-character password.
void BM_DesEncryptHex8(benchmark::State& state) {
    const std::string password = "Fleet#24";
    const std::string key = fleet::DefaultPasswordKey();
    for (auto _ : state)
        benchmark::DoNotOptimize(fleet::DesEncryptHex(password, key));
}
BENCHMARK(BM_DesEncryptHex8);

// The MD5 half alone, on a 16-character hex text, which is the length of one 8-byte block written
// in hex.
void BM_DigestText16(benchmark::State& state) {
    const std::string hex = "83FFCF8493532867";
    for (auto _ : state)
        benchmark::DoNotOptimize(fleet::sMD5::DigestText(hex));
}
BENCHMARK(BM_DigestText16);

// A longer settings value: throughput of the block cipher itself.
void BM_DesEncryptHex1K(benchmark::State& state) {
    // 1024 bytes under the configuration key; SetBytesProcessed turns the iteration count into a
    // bytes-per-second figure.
    const std::string text(1024, 'v');
    const std::string key = fleet::DefaultConfigurationKey();
    for (auto _ : state)
        benchmark::DoNotOptimize(fleet::DesEncryptHex(text, key));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_DesEncryptHex1K);

} // namespace
