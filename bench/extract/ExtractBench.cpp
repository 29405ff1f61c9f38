// ExtractFilesTo against the plain way of writing the same files (open, write,
// close, the same folders, the data already in memory): the second is what
// this machine can do at best, so the ratio of the two is the engine's
// overhead. Output goes to a fresh folder below the system's temporary folder.

#include "bench/extract/TurnTimer.h"
#include "core/archive/RcfLayout.h"
#include "core/archive/uRcfReader.h"
#include "core/extract/ExtractEngine.h"
#include "testing/RcfBuilder.h"
#include "testing/TempDir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class TRandom {
  public:
    explicit TRandom(std::uint64_t seed) : FState(seed) {}
    std::uint64_t Next() {
        FState ^= FState << 13;
        FState ^= FState >> 7;
        FState ^= FState << 17;
        return FState;
    }

  private:
    std::uint64_t FState;
};

std::string RandomBytes(TRandom& random, std::size_t size) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; i += 8) {
        const std::uint64_t word = random.Next();
        for (std::size_t k = 0; k < 8 && i + k < size; ++k)
            data[i + k] = static_cast<char>(word >> (8 * k));
    }
    return data;
}

// One archive on disk plus, for the plain side, the same files as host paths
// with their data in memory.
struct TDataSet {
    rcftest::TempDir Dir;
    std::string ArchivePath;
    std::vector<std::string> Paths;   // relative host paths, entry-index order
    std::vector<std::string> Folders; // relative, each after its parent
    rcftest::ArchiveDesc Desc;        // Blobs[i] holds entry i's data
    std::uint64_t Bytes = 0;

    explicit TDataSet(std::vector<rcftest::FileDescription> files) {
        ArchivePath = Dir.File("bench.rcf");
        std::set<std::string> seen;
        for (const rcftest::FileDescription& file : files) {
            Paths.push_back(HostRelativePath(file.Name));
            Bytes += file.Data.size();
            const std::string& path = Paths.back();
            for (std::size_t slash = path.find('/'); slash != std::string::npos;
                 slash = path.find('/', slash + 1))
                if (seen.insert(path.substr(0, slash)).second) Folders.push_back(path.substr(0, slash));
        }
        Desc = rcftest::DescribeSimple(files);
        files.clear();
        rcftest::WriteBytes(ArchivePath, rcftest::Build(Desc));
    }
    const std::string& Data(std::size_t index) const { return Desc.Blobs[index].second; }
};

const TDataSet& SmallFiles() {
    static const TDataSet set = [] {
        TRandom random(1);
        std::vector<rcftest::FileDescription> files;
        char name[64];
        for (int i = 0; i < 100000; ++i) {
            const int folder = i % 2000;
            std::snprintf(name, sizeof name, "d%02d\\s%02d\\f%06d.bin", folder / 50, folder % 50, i);
            files.push_back({name, RandomBytes(random, random.Next() % 8193), 0});
        }
        return TDataSet(std::move(files));
    }();
    return set;
}

const TDataSet& LargeFiles() {
    static const TDataSet set = [] {
        TRandom random(2);
        std::vector<rcftest::FileDescription> files;
        for (int i = 0; i < 20; ++i)
            files.push_back({"movies\\part" + std::to_string(i) + ".bin", RandomBytes(random, 50u << 20), 0});
        return TDataSet(std::move(files));
    }();
    return set;
}

// In pieces of the reader's copy size: on this kind of host one write of
// tens of MiB is at times several times slower than the same bytes in small
// pieces, which would make the reference slower than the engine.
void WriteAll(int handle, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const std::size_t piece = std::min<std::size_t>(data.size() - done, rcf::kCopyChunkSize);
        const ssize_t put = ::write(handle, data.data() + done, piece);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) throw std::runtime_error("write failed");
        done += static_cast<std::size_t>(put);
    }
}

void PlainWrite(const TDataSet& set, const std::string& out) {
    ::mkdir(out.c_str(), 0777);
    for (const std::string& folder : set.Folders)
        ::mkdir((out + "/" + folder).c_str(), 0777);
    for (std::size_t i = 0; i < set.Paths.size(); ++i) {
        const int handle =
            ::open((out + "/" + set.Paths[i]).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (handle < 0) throw std::runtime_error("open failed");
        WriteAll(handle, set.Data(i));
        ::close(handle);
    }
}

// The engine and the plain writer in turns (TimeInTurns).
void RunSideBySide(benchmark::State& state, const TDataSet& set) {
    TRcfReader reader;
    reader.Open(set.ArchivePath);
    const rcftest::TempDir target;
    const std::string out = target.File("out");
    std::int64_t announced = 0;
    const TStepProgress step = [&announced](const std::string&) {
        ++announced;
        return false;
    };
    const auto engine = [&] {
        TExtractReport report;
        ExtractFilesTo(reader, out, step, report);
        if (report.Written != reader.Count()) state.SkipWithError("not every file was written");
    };
    const auto plain = [&] { PlainWrite(set, out); };
    extractbench::TimeInTurns(state, out, "engine", engine, "plain", plain);
    state.counters["files"] = static_cast<double>(set.Paths.size());
    state.counters["MiB"] = static_cast<double>(set.Bytes) / (1 << 20);
    benchmark::DoNotOptimize(announced);
}

void BM_SmallFiles(benchmark::State& state) {
    RunSideBySide(state, SmallFiles());
}
void BM_LargeFiles(benchmark::State& state) {
    RunSideBySide(state, LargeFiles());
}

BENCHMARK(BM_SmallFiles)->Apply(extractbench::Configure);
BENCHMARK(BM_LargeFiles)->Apply(extractbench::Configure);

} // namespace

BENCHMARK_MAIN();
