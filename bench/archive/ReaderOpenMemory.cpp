// Reports what one Open of the 1,000,000-entry archive keeps and peaks at,
// from the kernel's own counters (VmRSS, VmHWM).
#include "BenchArchive.h"
#include "bench/ProcessStatus.h"

#include "core/archive/uRcfReader.h"

#include <fstream>
#include <iostream>

int main() {
    const std::string path = MillionEntryArchive();
    // Start from a clean high-water mark once the archive is on disk.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKiB("VmRSS");
    TRcfReader reader;
    reader.Open(path);
    const long after = StatusKiB("VmRSS");
    const long peak = StatusKiB("VmHWM");
    std::uint64_t nameBytes = 0;
    for (std::int32_t i = 0; i < reader.Count(); ++i)
        nameBytes += reader.FileName(i).size();
    const double entries = reader.Count();
    std::cout << "entries " << reader.Count() << "\n"
              << "name bytes per entry " << static_cast<double>(nameBytes) / entries << "\n"
              << "kept bytes per entry " << (after - before) * 1024.0 / entries << "\n"
              << "peak bytes per entry " << (peak - before) * 1024.0 / entries << "\n"
              << "kept bytes per entry beyond the names "
              << (after - before) * 1024.0 / entries - static_cast<double>(nameBytes) / entries << "\n";
    return 0;
}
