// Reading the million names of the reader's benchmark archive in another code
// page: decoding every name for the screen, and the tree built anew by
// SetCodePage from the names in memory. Loading in Windows-1252 is measured
// beside them, as the baseline the code pages must not slow down.
#include "bench/archive/BenchArchive.h"
#include "core/archive/NameCodec.h"
#include "core/tree/Archive.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

ECodePage PageOf(const benchmark::State& state) {
    return static_cast<ECodePage>(state.range(0));
}

void BM_TextOfEveryName1M(benchmark::State& state) {
    TRcfReader reader;
    reader.Open(MillionEntryArchive());
    const TNameCodec& names = TNameCodec::For(PageOf(state));
    std::string text;
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (std::int32_t i = 0; i < reader.Count(); ++i) {
            text.clear();
            names.AppendText(text, reader.FileNameView(i));
            bytes += text.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetLabel(std::string(CodePageKey(PageOf(state))));
}
BENCHMARK(BM_TextOfEveryName1M)
    ->Arg(1252)
    ->Arg(1251)
    ->Arg(932)
    ->Arg(936)
    ->Arg(65001)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

// Open and tree in one code page, as a window's load does it (no view).
void BM_Load1M(benchmark::State& state) {
    const std::string path = MillionEntryArchive();
    for (auto _ : state) {
        TArchive archive;
        if (PageOf(state) != ECodePage::Windows1252) archive.SetCodePage(PageOf(state));
        archive.Load(path);
        benchmark::DoNotOptimize(archive.Root());
        state.PauseTiming(); // releasing the tree is no part of a load
        archive.Close();
        state.ResumeTiming();
    }
    state.SetLabel(std::string(CodePageKey(PageOf(state))));
}
BENCHMARK(BM_Load1M)
    ->Arg(1252)
    ->Arg(932)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

// From Windows-1252 to the code page: the old tree released, the new one built.
void BM_SetCodePage1M(benchmark::State& state) {
    TArchive archive;
    archive.Load(MillionEntryArchive());
    for (auto _ : state) {
        archive.SetCodePage(PageOf(state));
        benchmark::DoNotOptimize(archive.Root());
        state.PauseTiming();
        archive.SetCodePage(ECodePage::Windows1252);
        state.ResumeTiming();
    }
    state.SetLabel(std::string(CodePageKey(PageOf(state))));
}
BENCHMARK(BM_SetCodePage1M)
    ->Arg(1251)
    ->Arg(932)
    ->Arg(65001)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
