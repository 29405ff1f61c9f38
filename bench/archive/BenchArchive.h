#pragma once

#include "testing/RcfBuilder.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>

// The archive the reader benchmarks open: 1,000,000 entries with names of
// about 40 bytes in 20,000 folders (200 areas x 100 zones), written once.
inline std::string MillionEntryArchive() {
    const std::string path = "/tmp/vaultscope-bench-1m.rcf";
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return path;
    std::vector<rcftest::FileDescription> files;
    files.reserve(1000000);
    char name[64];
    for (int i = 0; i < 1000000; ++i) {
        const int folder = i % 20000;
        std::snprintf(name, sizeof name, "data\\area%03d\\zone%02d\\object_%06d.dat", folder / 100,
                      folder % 100, i);
        files.push_back({name, "", static_cast<std::uint32_t>(i)});
    }
    const std::string temp = path + ".part";
    rcftest::WriteBytes(temp, rcftest::BuildSimple(files));
    std::rename(temp.c_str(), path.c_str());
    return path;
}
