// Feeds any bytes to TRcfReader::Open as an archive file and touches every
// entry it yields, plus the copy of one entry, under ASan and UBSan.
#include "core/archive/FileErrors.h"
#include "core/archive/uRcfReader.h"
#include "fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// One archive file for the whole run, reached by an ordinary path: a path
// through /proc costs more to open than the rest of a small input. The
// output never needs a name.
struct TMemoryFile {
    std::string Path = fuzzscratch::ScratchPath("open");
    int Handle = ::open(Path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int OutHandle = memfd_create("fuzz-out", 0);
    std::size_t Size = 0;
};

TMemoryFile& Files() {
    static TMemoryFile files;
    return files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TMemoryFile& files = Files();
    // Each system call costs about as much as parsing a small input: a longer
    // input overwrites the whole file, only a shorter one needs it cut.
    if (size > 0 && pwrite(files.Handle, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    if (size < files.Size && ftruncate(files.Handle, static_cast<off_t>(size)) != 0) return 0;
    files.Size = size;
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
            // What the output holds is never read, so it is not cut first.
            if (reader.FileSize(0) <= size && lseek(files.OutHandle, 0, SEEK_SET) == 0)
                reader.WriteEntryTo(0, files.OutHandle);
        } catch (const ECoreError&) {
        }
    }
    return total == 0xFFFFFFFFFFFFFFFFull ? 1 : 0;
}
