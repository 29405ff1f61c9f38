// Finding a needle in 16 MiB of text-like bytes (lower-case letters, spaces
// and line breaks, with upper-case letters sprinkled in), as one block of a
// content search sees it: our needle search (sixteen windows at a time, then
// Horspool's skips for the rest) exact and folded for ASCII case, against std::boyer_moore_horspool_searcher,
// std::search and a memchr on the first byte followed by a memcmp. The needle is planted once near the end,
// so every search reads nearly all the bytes.
#include "core/search/ContentPattern.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>

namespace {

constexpr std::size_t kDataSize = std::size_t{16} << 20;
constexpr unsigned kSeed = 2027;

const std::string& Data(const std::string& needle) {
    static std::string data;
    if (data.empty()) {
        std::mt19937 random(kSeed);
        const std::string letters = "etaoinshrdlucmfwypvbgkjqxz      \n";
        data.resize(kDataSize);
        for (char& c : data) {
            c = letters[random() % letters.size()];
            if (random() % 16 == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
    }
    data.replace(kDataSize - 1000, needle.size(), needle);
    return data;
}

// The underscore never occurs in the random text, so each needle is found
// where it was planted and nowhere before.
const char* const kNeedles[] = {"texture_1", "id_", "player_health_maximum"};

std::size_t Expected(const std::string& data, const std::string& needle) {
    return data.find(needle);
}

void ReportBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kDataSize));
}

void Ours(benchmark::State& state, bool ignoreCase) {
    const std::string needleText = kNeedles[state.range(0)];
    const std::string& data = Data(needleText);
    const TContentNeedle needle(needleText, ignoreCase);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    std::size_t found = 0;
    for (auto _ : state) {
        found = needle.Find(bytes, 0, data.size());
        benchmark::DoNotOptimize(found);
    }
    if (found != Expected(data, needleText)) state.SkipWithError("wrong offset");
    ReportBytes(state);
}

template <class TSearcher> void Standard(benchmark::State& state) {
    const std::string needle = kNeedles[state.range(0)];
    const std::string& data = Data(needle);
    const TSearcher searcher(needle.begin(), needle.end());
    std::size_t found = 0;
    for (auto _ : state) {
        found = static_cast<std::size_t>(std::search(data.begin(), data.end(), searcher) - data.begin());
        benchmark::DoNotOptimize(found);
    }
    if (found != Expected(data, needle)) state.SkipWithError("wrong offset");
    ReportBytes(state);
}

void MemchrFirstByte(benchmark::State& state) {
    const std::string needle = kNeedles[state.range(0)];
    const std::string& data = Data(needle);
    std::size_t found = 0;
    for (auto _ : state) {
        const char* at = data.data();
        const char* const last = data.data() + data.size() - needle.size();
        found = std::string::npos;
        while (at <= last) {
            at =
                static_cast<const char*>(std::memchr(at, needle[0], static_cast<std::size_t>(last - at) + 1));
            if (at == nullptr) break;
            if (std::memcmp(at, needle.data(), needle.size()) == 0) {
                found = static_cast<std::size_t>(at - data.data());
                break;
            }
            ++at;
        }
        benchmark::DoNotOptimize(found);
    }
    if (found != Expected(data, needle)) state.SkipWithError("wrong offset");
    ReportBytes(state);
}

void NeedleExact(benchmark::State& state) {
    Ours(state, false);
}
void NeedleFolded(benchmark::State& state) {
    Ours(state, true);
}

BENCHMARK(NeedleExact)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(NeedleFolded)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Standard, std::boyer_moore_horspool_searcher<std::string::const_iterator>)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Standard, std::default_searcher<std::string::const_iterator>)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(MemchrFirstByte)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
