// Finding entries by name among the 1,000,000 entries of the reader
// benchmark's archive ("data\areaNNN\zoneNN\object_NNNNNN.dat"), with queries
// that match about 10, 10,000 and all entries; and, when Qt is there, a
// QSortFilterProxyModel with a fixed string over a QStringListModel of the
// same names, as a window built on Qt's models alone would filter.
#include "bench/archive/BenchArchive.h"
#include "core/archive/NameCodec.h"
#include "core/archive/uRcfReader.h"
#include "core/search/NameSearch.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <memory>
#include <vector>

#ifdef VS_SEARCH_BENCH_QT
#include <QCoreApplication>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QStringListModel>
#endif

namespace {

struct TQuery {
    const char* Text;
    std::int64_t Expected; // matches
};

// Mixed case on purpose: every query goes through case folding.
constexpr TQuery kPlainQueries[] = {
    {"Object_00001", 10},     // object_000010 .. object_000019
    {"ZONE07/object", 10000}, // one zone in a hundred, the slash as separator
    {".DAT", 1000000},
};
constexpr TQuery kGlobQueries[] = {
    {"*_00001?.Dat", 10},
    {"*/Zone07/*.dat", 10000},
    {"*.DAT", 1000000},
};

const TRcfReader& Reader() {
    static TRcfReader reader;
    if (!reader.IsOpen()) reader.Open(MillionEntryArchive());
    return reader;
}

void RunSearch(benchmark::State& state, const TQuery& query) {
    const TRcfReader& reader = Reader();
    const TNamePattern pattern = TNamePattern::Compile(query.Text);
    std::vector<std::int32_t> matches;
    for (auto _ : state) {
        matches.clear();
        FindMatchingEntries(reader, pattern, 0, reader.Count(), matches);
        benchmark::DoNotOptimize(matches.data());
    }
    if (static_cast<std::int64_t>(matches.size()) != query.Expected) state.SkipWithError("wrong match count");
    state.counters["matches"] = static_cast<double>(matches.size());
}

void BM_SearchPlain(benchmark::State& state) {
    RunSearch(state, kPlainQueries[state.range(0)]);
}
BENCHMARK(BM_SearchPlain)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SearchGlob(benchmark::State& state) {
    RunSearch(state, kGlobQueries[state.range(0)]);
}
BENCHMARK(BM_SearchGlob)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same plain queries delivered in slices of 65,536 entries, as a window
// that shows results while the search goes would take them.
void BM_SearchPlainInSlices(benchmark::State& state) {
    const TQuery& query = kPlainQueries[state.range(0)];
    const TRcfReader& reader = Reader();
    const TNamePattern pattern = TNamePattern::Compile(query.Text);
    std::int64_t found = 0;
    for (auto _ : state) {
        found = 0;
        SearchEntries(reader, pattern, 65536, [&found](const TSearchSlice& slice) {
            found += static_cast<std::int64_t>(slice.Matches.size());
            return true;
        });
    }
    if (found != query.Expected) state.SkipWithError("wrong match count");
}
BENCHMARK(BM_SearchPlainInSlices)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

std::size_t HeapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Heap a search takes per entry, the compiled pattern and the list of matches
// included, when every entry matches.
void BM_SearchMemoryPerEntry(benchmark::State& state) {
    for (auto _ : state) {
    }
    const TRcfReader& reader = Reader();
    const std::size_t before = HeapInUse();
    {
        const TNamePattern pattern = TNamePattern::Compile(kPlainQueries[2].Text);
        std::vector<std::int32_t> matches;
        FindMatchingEntries(reader, pattern, 0, reader.Count(), matches);
        state.counters["search_bytes_per_entry"] = static_cast<double>(HeapInUse() - before) / reader.Count();
    }
}
BENCHMARK(BM_SearchMemoryPerEntry)->Iterations(1);

#ifdef VS_SEARCH_BENCH_QT

std::unique_ptr<QStringListModel> BuildNameModel() {
    const TRcfReader& reader = Reader();
    QStringList names;
    names.reserve(reader.Count());
    for (std::int32_t i = 0; i < reader.Count(); ++i)
        names.push_back(QString::fromStdString(Cp1252ToUtf8(reader.FileNameView(i))));
    return std::make_unique<QStringListModel>(std::move(names));
}

QStringListModel& NameModel() {
    static const std::unique_ptr<QStringListModel> model = BuildNameModel();
    return *model;
}

// A fresh proxy each time, so that every run filters all rows, as the first
// filtering after a load does.
void BM_QtProxyFixedString(benchmark::State& state) {
    const TQuery& query = kPlainQueries[state.range(0)];
    QStringListModel& model = NameModel();
    const QString text = QString::fromUtf8(query.Text).replace('/', '\\');
    int rows = 0;
    for (auto _ : state) {
        auto proxy = std::make_unique<QSortFilterProxyModel>();
        proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
        proxy->setSourceModel(&model);
        proxy->setFilterFixedString(text);
        rows = proxy->rowCount();
        state.PauseTiming(); // the proxy's destruction is not filtering
        proxy.reset();
        state.ResumeTiming();
    }
    if (rows != query.Expected) state.SkipWithError("wrong match count");
    state.counters["matches"] = rows;
}
BENCHMARK(BM_QtProxyFixedString)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Heap taken per entry by the name model and by a proxy filtered to all rows;
// the core's search takes none beyond 4 bytes per match.
void BM_QtMemoryPerEntry(benchmark::State& state) {
    for (auto _ : state) {
    }
    Reader();
    const std::size_t before = HeapInUse();
    std::unique_ptr<QStringListModel> model = BuildNameModel();
    const std::size_t withModel = HeapInUse();
    QSortFilterProxyModel proxy;
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.setSourceModel(model.get());
    proxy.setFilterFixedString(".dat");
    benchmark::DoNotOptimize(proxy.rowCount());
    const std::size_t withProxy = HeapInUse();
    const double count = Reader().Count();
    state.counters["model_bytes_per_entry"] = static_cast<double>(withModel - before) / count;
    state.counters["proxy_bytes_per_entry"] = static_cast<double>(withProxy - withModel) / count;
}
BENCHMARK(BM_QtMemoryPerEntry)->Iterations(1);

#endif

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
#ifdef VS_SEARCH_BENCH_QT
    QCoreApplication app(argc, argv);
#endif
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
