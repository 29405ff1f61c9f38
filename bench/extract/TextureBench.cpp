// Textures written as PNG on extraction: an extraction run with DdsToPng over
// 1,000 DXT5 textures of 256x256, on one thread per processor, beside the same
// run without conversion (the textures copied as they are) and beside
// decoding alone (DecodeDds of the same 1,000 from memory on as many threads),
// which is the part of the conversion that is not PNG's. Output goes to a
// fresh folder below the system's temporary folder.

#include "core/archive/uRcfReader.h"
#include "core/extract/ExtractEngine.h"
#include "core/formats/DdsDecoder.h"
#include "testing/DdsBuilder.h"
#include "testing/RcfBuilder.h"
#include "testing/TempDir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kTextures = 1000;
constexpr std::uint32_t kEdge = 256;
constexpr std::uint32_t kBlocksPerRow = kEdge / 4;
constexpr std::uint64_t kEveryPixel = std::uint64_t{kEdge} * kEdge;

std::uint16_t Rgb565(unsigned red, unsigned green, unsigned blue) {
    return static_cast<std::uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3));
}

// A texture as paintings are: colours that change slowly across the surface,
// with pixel-to-pixel grain from the indices, and an alpha ramp. Noise alone
// would be PNG's worst case, not a game's.
std::string PaintedDxt5(std::uint32_t seed) {
    std::string data;
    data.reserve(std::size_t{kBlocksPerRow} * kBlocksPerRow * 16);
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::uint32_t by = 0; by < kBlocksPerRow; ++by)
        for (std::uint32_t bx = 0; bx < kBlocksPerRow; ++bx) {
            state = state * 1664525 + 1013904223;
            const auto alpha = static_cast<std::uint8_t>(255 - by * 2);
            data += static_cast<char>(alpha);
            data += static_cast<char>(alpha - 16);
            // Alpha indices: mostly the first end, some grain.
            for (int i = 0; i < 6; ++i)
                data += static_cast<char>((state >> (i * 4)) & 0x11);
            const unsigned red = (bx * 4 + seed) & 0xFF, green = by * 4, blue = (bx + by) * 2 & 0xFF;
            data += ddstest::Le16(Rgb565(red, green, blue));
            data += ddstest::Le16(Rgb565(red / 2 + 64, green / 2 + 32, blue / 2));
            data += ddstest::Le32(state);
        }
    ddstest::DdsDesc desc;
    desc.Width = kEdge;
    desc.Height = kEdge;
    desc.FourCc = "DXT5";
    desc.Data = std::move(data);
    return ddstest::BuildDds(desc);
}

struct TTextureSet {
    rcftest::TempDir Dir;
    std::string ArchivePath;
    std::vector<std::string> Textures;

    TTextureSet() : ArchivePath(Dir.File("textures.rcf")) {
        std::vector<rcftest::FileDescription> files;
        for (int i = 0; i < kTextures; ++i) {
            Textures.push_back(PaintedDxt5(static_cast<std::uint32_t>(i)));
            files.push_back({"art\\t" + std::to_string(i % 20) + "\\tex" + std::to_string(i) + ".dds",
                             Textures.back(), 0});
        }
        rcftest::WriteBytes(ArchivePath, rcftest::BuildSimple(files));
    }
};

const TTextureSet& Textures() {
    static const TTextureSet set;
    return set;
}

unsigned Threads() {
    return std::max(1u, std::thread::hardware_concurrency());
}

std::uint64_t BytesBelow(const std::string& folder) {
    std::uint64_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) bytes += entry.file_size();
    return bytes;
}

template <class F> double SecondsOf(F run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Extract(benchmark::State& state, bool ddsToPng) {
    TRcfReader reader;
    reader.Open(Textures().ArchivePath);
    const rcftest::TempDir target;
    const std::string out = target.File("out");
    TExtractRunOptions options;
    options.Jobs = Threads();
    options.DdsToPng = ddsToPng;
    for (auto _ : state) {
        std::filesystem::remove_all(out);
        ::sync();
        TExtractReport report;
        const double seconds = SecondsOf([&] { ExtractFilesTo(reader, out, {}, report, options); });
        state.SetIterationTime(seconds);
        // Of the wall-clock time: a rate counter would divide by this
        // thread's CPU time alone.
        state.counters["files_per_s"] = kTextures / seconds;
        if (report.Written != kTextures || !report.Unconverted.empty())
            state.SkipWithError("not every texture was written as asked");
    }
    state.counters["out_MiB"] = static_cast<double>(BytesBelow(out)) / (1 << 20);
    state.counters["threads"] = Threads();
    std::filesystem::remove_all(out);
}

void BM_ExtractAsPng(benchmark::State& state) {
    Extract(state, true);
}

void BM_ExtractUnchanged(benchmark::State& state) {
    Extract(state, false);
}

void BM_DecodeOnly(benchmark::State& state) {
    const std::vector<std::string>& textures = Textures().Textures;
    for (auto _ : state) {
        std::atomic<int> next{0};
        std::atomic<std::uint64_t> checksum{0};
        const double seconds = SecondsOf([&] {
            std::vector<std::jthread> threads;
            for (unsigned t = 0; t < Threads(); ++t)
                threads.emplace_back([&] {
                    for (int i = next++; i < kTextures; i = next++)
                        checksum += DecodeDds(textures[static_cast<std::size_t>(i)], kEveryPixel).Pixels[0];
                });
        });
        state.SetIterationTime(seconds);
        state.counters["files_per_s"] = kTextures / seconds;
        benchmark::DoNotOptimize(checksum.load());
    }
    state.counters["threads"] = Threads();
}

void Configure(benchmark::internal::Benchmark* bench) {
    // The CPU column then counts every thread's time, not the main thread's.
    bench->MeasureProcessCPUTime()
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(9)
        ->DisplayAggregatesOnly(true);
}

BENCHMARK(BM_ExtractAsPng)->Apply(Configure);
BENCHMARK(BM_ExtractUnchanged)->Apply(Configure);
BENCHMARK(BM_DecodeOnly)->Apply(Configure);

} // namespace

BENCHMARK_MAIN();
