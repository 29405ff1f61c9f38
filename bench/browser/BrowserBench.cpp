// LoadArchive of the 1,000,000-entry archive in the offscreen window against
// the reader's Open alone, and selecting a folder of 100,000 files against
// sorting its names with the same collation alone.
#include "BrowserBench.h"

#include "core/tree/Archive.h"
#include "gui/models/DirectoryTreeModel.h"
#include "gui/models/FileListModel.h"
#include "gui/models/WordSort.h"
#include "gui/window/FileListPane.h"
#include "gui/window/Main.h"
#include "gui/window/TreePane.h"

#include <QApplication>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <numeric>

namespace {

std::string ArchiveOf(const benchmark::State& state) {
    return state.range(0) == 0 ? MillionEntryArchive() : browserbench::GroupedMillionEntryArchive();
}

// Argument 0: the reader benchmark's archive (folders dealt out in turn);
// 1: the same names with each folder's files together.
void BM_ReaderOpen1M(benchmark::State& state) {
    const std::string path = ArchiveOf(state);
    TRcfReader reader;
    for (auto _ : state) {
        reader.Open(path);
        benchmark::DoNotOptimize(reader.Count());
        state.PauseTiming();
        reader.Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReaderOpen1M)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

// The loading walk without any window: where the window's share starts.
void BM_ModelLoadArchive1M(benchmark::State& state) {
    const std::string path = ArchiveOf(state);
    TArchive archive;
    for (auto _ : state) {
        archive.Load(path);
        state.PauseTiming();
        archive.Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ModelLoadArchive1M)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

void BM_WindowLoadArchive1M(benchmark::State& state) {
    const std::string path = ArchiveOf(state);
    TfrmMain window;
    window.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        window.LoadArchive(path);
        browserbench::WaitUntilIdle(window);
        state.PauseTiming();
        if (window.StatusText() != "1000000 files") state.SkipWithError("load did not complete");
        window.CloseArchive();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WindowLoadArchive1M)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

// The measure itself: the window's LoadArchive over the reader's Open
// alone, both timed in every iteration one after the other, so that a machine
// busy with other work slows both alike. Counters: the two means in ms and
// their ratio, for wall and processor time.
void BM_WindowLoadOverOpen1M(benchmark::State& state) {
    using TClock = std::chrono::steady_clock;
    const auto cpuNow = [] {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    };
    const auto msSince = [](TClock::time_point start) {
        return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
    };
    const std::string path = ArchiveOf(state);
    TRcfReader reader;
    TfrmMain window;
    window.show();
    QCoreApplication::processEvents();
    double openWall = 0, openCpu = 0, loadWall = 0, loadCpu = 0;
    for (auto _ : state) {
        auto wall = TClock::now();
        double cpu = cpuNow();
        reader.Open(path);
        openWall += msSince(wall);
        openCpu += cpuNow() - cpu;
        reader.Close();

        wall = TClock::now();
        cpu = cpuNow();
        window.LoadArchive(path);
        browserbench::WaitUntilIdle(window);
        const double loaded = msSince(wall);
        loadWall += loaded;
        loadCpu += cpuNow() - cpu;
        state.SetIterationTime(loaded / 1e3);
        if (window.StatusText() != "1000000 files") state.SkipWithError("load did not complete");
        window.CloseArchive();
        QCoreApplication::processEvents();
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["open_ms"] = openWall / iterations;
    state.counters["load_ms"] = loadWall / iterations;
    state.counters["ratio"] = loadWall / openWall;
    state.counters["open_cpu_ms"] = openCpu / iterations;
    state.counters["load_cpu_ms"] = loadCpu / iterations;
    state.counters["cpu_ratio"] = loadCpu / openCpu;
}
BENCHMARK(BM_WindowLoadOverOpen1M)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3)
    ->UseManualTime();

// Selecting the big folder: the selection handler fills the list, then the
// view lays out and paints once.
void BM_WindowSelectFolder100k(benchmark::State& state) {
    TfrmMain window;
    window.show();
    window.LoadArchive(browserbench::BigFolderArchive());
    browserbench::WaitUntilIdle(window);
    TDirectoryTreeModel* tree = &window.TreePane().Model();
    QTreeView& tvDirectories = window.TreePane().View();
    const QModelIndex root = tree->index(0, 0);
    const QModelIndex small = tree->index(0, 0, root);
    const QModelIndex big = tree->index(1, 0, root);
    for (auto _ : state) {
        state.PauseTiming();
        tvDirectories.setCurrentIndex(small);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        tvDirectories.setCurrentIndex(big);
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = window.FileListPane().Model().rowCount();
}
BENCHMARK(BM_WindowSelectFolder100k)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

// The floor: the same 100,000 names, already decoded, put in order with the
// same collation (sort keys, then one sort of the keys).
void BM_CollationSort100k(benchmark::State& state) {
    std::vector<QString> names;
    for (const std::string& name : browserbench::BigFolderNames())
        names.push_back(QString::fromStdString(name));
    const TWordSortCollator collator(UserCollationLocale());
    for (auto _ : state) {
        std::vector<std::string> keys(names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
            collator.AppendSortKey({reinterpret_cast<const char16_t*>(names[i].utf16()),
                                    static_cast<std::size_t>(names[i].size())},
                                   keys[i]);
        std::vector<std::uint32_t> order(names.size());
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(),
                  [&keys](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(BM_CollationSort100k)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

} // namespace
