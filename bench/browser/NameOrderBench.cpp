// Where the time of the archive's name order goes on the 1,000,000-entry
// archive: the file names' display texts alone, those texts and their sort
// keys, and the whole order (texts, keys and the sort), with the collator the
// window would use here; the whole order also split in two parts, one a
// thread; and a set of matches sorted by itself.
#include "bench/archive/BenchArchive.h"
#include "core/archive/NameCodec.h"
#include "core/archive/uRcfReader.h"
#include "gui/models/ArchiveNameOrder.h"
#include "gui/models/WordSort.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

const TNameCodec& kWestern = TNameCodec::For(ECodePage::Windows1252);

const TRcfReader& MillionNames() {
    static TRcfReader reader;
    if (!reader.IsOpen()) reader.Open(MillionEntryArchive());
    return reader;
}

void BM_FileNameTexts(benchmark::State& state) {
    const TRcfReader& reader = MillionNames();
    for (auto _ : state) {
        qsizetype characters = 0;
        for (std::int32_t entry = 0; entry < reader.Count(); ++entry)
            characters += FileNameText(reader.FileNameView(entry), kWestern).size();
        benchmark::DoNotOptimize(characters);
    }
}
BENCHMARK(BM_FileNameTexts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FileNameSortKeys(benchmark::State& state) {
    const TRcfReader& reader = MillionNames();
    const TWordSortCollator collator(UserCollationLocale());
    std::string keys;
    for (auto _ : state) {
        keys.clear();
        for (std::int32_t entry = 0; entry < reader.Count(); ++entry) {
            const QString text = FileNameText(reader.FileNameView(entry), kWestern);
            collator.AppendSortKey(
                {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())},
                keys);
        }
        benchmark::DoNotOptimize(keys.data());
    }
    state.counters["key_bytes_per_entry"] = static_cast<double>(keys.size()) / reader.Count();
}
BENCHMARK(BM_FileNameSortKeys)->Unit(benchmark::kMillisecond)->UseRealTime();

// The argument is the number of parts, each on a thread of its own.
void BM_ComputeNameOrder(benchmark::State& state) {
    const TRcfReader& reader = MillionNames();
    const TWordSortCollator collator(UserCollationLocale());
    for (auto _ : state) {
        const std::optional<TArchiveNameOrder> order =
            TArchiveNameOrder::Compute(reader, collator, kWestern, nullptr, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(order->Entries().data());
    }
}
BENCHMARK(BM_ComputeNameOrder)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Matches sorted by themselves, as the window sorts a set small enough while
// the archive's order is not ready: the argument is the number of matches,
// spread evenly over the archive.
void BM_SortMatchesByFileName(benchmark::State& state) {
    const TRcfReader& reader = MillionNames();
    const TWordSortCollator collator(UserCollationLocale());
    const auto wanted = static_cast<std::int32_t>(state.range(0));
    std::vector<std::int32_t> matches;
    for (std::int32_t entry = 0; entry < reader.Count(); entry += reader.Count() / wanted)
        matches.push_back(entry);
    for (auto _ : state) {
        const std::vector<std::int32_t> sorted = SortByFileName(reader, collator, kWestern, matches);
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_SortMatchesByFileName)
    ->Arg(4096)
    ->Arg(16384)
    ->Arg(65536)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
