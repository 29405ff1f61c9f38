// Feeds any bytes to TRcfReader::Open as an archive file and touches every
// entry it yields, plus one extraction, under ASan and UBSan.
#include "core/archive/FileErrors.h"
#include "core/archive/uRcfReader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// One in-memory file for the whole run, reachable by path through /proc.
struct TMemoryFile {
    int Handle = memfd_create("fuzz-archive", 0);
    std::string Path = "/proc/self/fd/" + std::to_string(Handle);
    int OutHandle = memfd_create("fuzz-out", 0);
    std::string OutPath = "/proc/self/fd/" + std::to_string(OutHandle);
};

TMemoryFile& Files() {
    static TMemoryFile files;
    return files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TMemoryFile& files = Files();
    if (ftruncate(files.Handle, 0) != 0) return 0;
    if (size > 0 && pwrite(files.Handle, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    TRcfReader reader;
    try {
        reader.Open(files.Path);
    } catch (const ECoreError&) {
        return 0;
    }
    std::uint64_t total = 0;
    for (std::int32_t i = 0; i < reader.Count(); ++i) {
        const std::string name = reader.FileName(i);
        for (const char c : name)
            total += static_cast<unsigned char>(c);
        total += reader.FileSize(i);
    }
    if (reader.Count() > 0) {
        try {
            // Bounded by the input: entries claiming more than the file holds
            // fail with a read error after one chunk at most.
            if (reader.FileSize(0) <= size) reader.ExtractFile(0, files.OutPath);
        } catch (const ECoreError&) {
        }
    }
    return total == 0xFFFFFFFFFFFFFFFFull ? 1 : 0;
}
