// Open of a 1,000,000-entry archive against the floor of this machine (one
// plain read of the same header, directory and name-table bytes into one
// freshly allocated buffer), and ExtractFile of a 200 MiB entry against cp.
#include "BenchArchive.h"

#include "core/archive/RcfLayout.h"
#include "core/archive/uRcfReader.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

void BM_Open1M(benchmark::State& state) {
    const std::string path = MillionEntryArchive();
    TRcfReader reader;
    for (auto _ : state) {
        reader.Open(path);
        benchmark::DoNotOptimize(reader.Count());
        reader.Close();
    }
    state.counters["entries"] = 1000000;
}
BENCHMARK(BM_Open1M)->Unit(benchmark::kMillisecond)->MinTime(3);

// The bytes Open has to read: header + directory, and the name table.
void BM_PlainRead1M(benchmark::State& state) {
    const std::string path = MillionEntryArchive();
    const std::string bytes = rcftest::ReadBytes(path);
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::uint64_t tableAt = rcf::ReadLE32(raw + rcf::kNameTableOffsetField);
    const std::uint64_t directoryEnd = 60 + 12ull * rcf::ReadLE32(raw + rcf::kEntryCountField);
    const std::uint64_t tableBytes = bytes.size() - tableAt;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        std::unique_ptr<char[]> buffer(new char[directoryEnd + tableBytes]);
        ssize_t got = ::pread(fd, buffer.get(), directoryEnd, 0);
        got += ::pread(fd, buffer.get() + directoryEnd, tableBytes, static_cast<off_t>(tableAt));
        ::close(fd);
        benchmark::DoNotOptimize(buffer.get());
        if (got != static_cast<ssize_t>(directoryEnd + tableBytes)) state.SkipWithError("short read");
    }
}
BENCHMARK(BM_PlainRead1M)->Unit(benchmark::kMillisecond)->MinTime(3);

std::string BigEntryArchive() {
    const std::string path = "/tmp/vaultscope-bench-200m.rcf";
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return path;
    std::string data(200u << 20, '\0');
    for (std::size_t i = 0; i < data.size(); i += 4096)
        data[i] = static_cast<char>(i >> 12);
    rcftest::WriteBytes(path + ".part", rcftest::BuildSimple({{"big.bin", data}}));
    std::rename((path + ".part").c_str(), path.c_str());
    // The same bytes as a plain file, for cp.
    rcftest::WriteBytes("/tmp/vaultscope-bench-200m.bin", data);
    return path;
}

// Both sides write a new file each time. Replacing the last one instead made
// ext4 write it out first (a file cut to 0 bytes is flushed when closed), and
// the timings then swung with the disk by up to 3x from one run to the next.
void FreshOutput(benchmark::State& state) {
    state.PauseTiming();
    ::unlink("/tmp/vaultscope-bench-out.bin");
    state.ResumeTiming();
}

void BM_ExtractFile200M(benchmark::State& state) {
    TRcfReader reader;
    reader.Open(BigEntryArchive());
    for (auto _ : state) {
        FreshOutput(state);
        reader.ExtractFile(0, "/tmp/vaultscope-bench-out.bin");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (200 << 20));
    ::unlink("/tmp/vaultscope-bench-out.bin");
}
BENCHMARK(BM_ExtractFile200M)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Cp200M(benchmark::State& state) {
    BigEntryArchive();
    for (auto _ : state) {
        FreshOutput(state);
        if (std::system("cp /tmp/vaultscope-bench-200m.bin /tmp/vaultscope-bench-out.bin") != 0)
            state.SkipWithError("cp failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (200 << 20));
    ::unlink("/tmp/vaultscope-bench-out.bin");
}
BENCHMARK(BM_Cp200M)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
